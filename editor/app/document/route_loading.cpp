// The route load: the tiles of both folders, the route file with its marker file and
// start tile, the route's own track sections and the track and road networks, then the
// map size. Each ".t" file is read once; heights, shading and textures wait until a
// tile is first drawn.
#include <charconv>
#include <optional>
#include <string>

#include "editor/app/document/tilvane_doc.h"
#include "editor/app/state/tilvane_app.h"
#include "editor/track/sections/tsection_reader.h"
#include "msts/route_folders.h"
#include "msts/stf_text_reader.h"
#include "platform/files.h"

namespace tilvane {

namespace {

// A route file's base name must name a file beside it: a name that reaches into
// another folder is not used.
bool IsPlainFileBase(const std::string& base) {
    return !base.empty() && base.find_first_of("/\\:") == std::string::npos && base != "." &&
           base != ".." && plat::IsContainedRelative(base);
}

std::optional<int> ParseTileNumber(const std::string& token) {
    int value = 0;
    const char* end = token.data() + token.size();
    const auto [ptr, ec] = std::from_chars(token.data(), end, value);
    if (ec != std::errc() || ptr == token.data()) return std::nullopt;
    return value;
}

// The route file: "<folder name>.trk", else the first ".trk" the folder lists.
bool LoadRouteFile(const std::filesystem::path& routeFolder, msts::StfTextReader& text) {
    const std::string own = routeFolder.filename().string() + ".trk";
    if (msts::LoadStfText(plat::ResolvePath(routeFolder, own), text)) return true;
    const auto found = plat::FindFiles(routeFolder, "*.trk");
    if (!found) return false;
    for (const plat::DirEntry& entry : *found)
        if (!entry.isDirectory) return msts::LoadStfText(routeFolder / entry.name, text) != 0;
    return false;
}

}  // namespace

int CTilvaneDoc::LoadRoute() {
    ResetTileExtent();
    routeStartRead = false;
    int& maxX = tileExtent[kExtentMaxX];
    int& maxZ = tileExtent[kExtentMaxZ];
    int& minZ = tileExtent[kExtentMinZ];
    int& minX = tileExtent[kExtentMinX];
    // A terrain run or a save that was killed half-way leaves its tiles to be put back by
    // the folder's next user: so the editor never shows a tile's heights beside a floor
    // and scale of another run, and no temporary file outlives the open.
    for (const std::string_view folder : {msts::kStandardTileFolder, msts::kDistantTileFolder})
        plat::RecoverReplacements(plat::ResolvePath(routeFolder, folder));
    // And a texture the converter was writing when the editor was killed.
    for (const int season : {kSeasonSummer, kSeasonSnow})
        plat::RecoverReplacements(SeasonTextureFolder(routeFolder, season));
    routeData.tiles.Load(plat::ResolvePath(routeFolder, msts::kStandardTileFolder), minX, minZ,
                         maxX, maxZ, textures);
    routeData.loTiles.Load(plat::ResolvePath(routeFolder, msts::kDistantTileFolder), minX, minZ,
                           maxX, maxZ, textures);

    // The map size and the centre come from the tiles alone, so a route without its
    // route file is still shown where its tiles are and at their size.
    // A route without tiles gets the size of no route rather than a negative one.
    const bool haveTiles = minX <= maxX && minZ <= maxZ;
    mapSize = haveTiles ? std::array<int, 2>{(maxX - minX) * 2048 / 8, (maxZ - minZ) * 2048 / 8}
                        : std::array<int, 2>{800, 900};
    bool startRead = false;
    auto centreWithoutStart = [&] {
        if (!startRead && haveTiles)
            routeStart = {minZ + (maxZ - minZ) / 2, minX + (maxX - minX) / 2};
    };

    msts::StfTextReader text;
    if (!LoadRouteFile(routeFolder, text)) {
        centreWithoutStart();
        return 0;
    }
    std::string base;
    if (msts::FindStfKeyword(u"tr_routefile", text)) {
        // Rewinding from inside "filename" returns to where its search began: the start
        // of the route file block's contents. Without it the cursor is still there.
        if (msts::FindStfKeyword(u"filename", text)) {
            const std::string token = msts::ReadStfToken(text);
            if (IsPlainFileBase(token)) base = token;
            msts::RewindStfBlock(text);
        }
        if (msts::FindStfKeyword(u"routestart", text)) {
            const std::optional<int> x = ParseTileNumber(msts::ReadStfToken(text));
            if (x) {
                routeStart[1] = *x;
                startRead = true;
                routeStartRead = true;
                if (const std::optional<int> z = ParseTileNumber(msts::ReadStfToken(text)))
                    routeStart[0] = *z;
            }
        }
    }
    msts::FreeStfText(text);
    centreWithoutStart();

    // Without a base name there is nothing to look up; the missing parts stay empty.
    if (!base.empty()) routeData.markers.Load(plat::ResolvePath(routeFolder, base + ".mkr"));

    firstRouteSectionId = TheApp().trackSectionCount;
    if (!LoadRouteTrackSections(routeFolder, firstRouteSectionId, routeSections)) return 0;
    firstRouteSectionId = routeSections.firstRouteSectionId;

    if (!base.empty()) {
        routeData.tracks.LoadDatabase(routeFolder, base + ".tdb");
        routeData.roads.LoadDatabase(routeFolder, base + ".rdb");
    }
    return 1;
}

}  // namespace tilvane
