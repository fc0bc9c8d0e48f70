// Renaming a texture: the record, every slot that refers to it, and the marks that make
// the next save write its pictures under the new name.
//
// The new name becomes a file in the route's texture folders and a string in terrain
// files, so names that would leave the folder, break the converter's command line, not
// read back from a terrain file, or overwrite another texture's file are refused.
#include <filesystem>
#include <system_error>

#include "editor/app/edit_ops/route_edit_ops.h"
#include "editor/model/terrain/terrain_tile.h"
#include "editor/model/terrain/tile_list.h"
#include "editor/model/textures/texture_record.h"
#include "platform/files.h"

namespace tilvane {

namespace {

constexpr const char* kTextureFolders[2] = {"terrtex", "terrtex/snow"};
constexpr const char* kTextureFolderNames[2] = {"terrtex", "terrtex\\snow"};  // as users know them

bool FileExists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

}  // namespace

TextureRenameResult CRouteEditOps::RenameTexture(CTextureRecord& record,
                                                 const std::string& newName) {
    if (newName == record.name) return {true, {}};
    if (!IsSafeTextureName(newName))
        return {false,
                "A texture name cannot contain \\, /, :, quotes or control characters, "
                "and cannot be \".\" or \"..\"."};
    if (!FitsTerrainString(newName))
        return {false, "A texture name can have at most 99 characters."};
    // Windows, where the route is used, does not tell names apart by case: a second
    // record or file of that name would be overwritten by the save. The record's own
    // file (a rename that only changes case) is no other texture.
    const bool ownName = plat::NameEqualNoCase(newName, record.name);
    for (const auto& other : parts_.textures.Records())
        if (other.get() != &record && plat::NameEqualNoCase(other->name, newName))
            return {false, "The route already has a texture named " + newName + "."};
    if (!ownName)
        for (int season = 0; season < 2; ++season)
            if (FileExists(plat::ResolvePath(parts_.routeFolder,
                                             std::string(kTextureFolders[season]) + "/" + newName)))
                return {false, "The file " + newName + " already exists in the route's " +
                                   kTextureFolderNames[season] + " folder."};

    // Both seasons' pictures must be in memory to be written under the new name.
    for (int season = 0; season < 2; ++season) {
        if (record.status[season] == kTextureNotLoaded)
            LoadAceTexture(plat::ResolvePath(parts_.routeFolder, kTextureFolders[season]), record,
                           season);
        if (record.status[season] & kTextureLoaded)
            record.status[season] = TextureStatus(record.status[season] | kTextureChanged);
    }
    // A texture with no snow file would have none under its new name either, and the
    // snow season would show nothing there: the summer picture is written as the snow
    // one too, so the renamed texture is whole in both seasons.
    if (record.status[kSeasonSnow] == kTextureMissing &&
        (record.status[kSeasonSummer] & kTextureLoaded) && !record.bitmap[kSeasonSummer].Empty() &&
        !FileExists(plat::ResolvePath(
            parts_.routeFolder, std::string(kTextureFolders[kSeasonSnow]) + "/" + record.name))) {
        record.bitmap[kSeasonSnow] = record.bitmap[kSeasonSummer];
        record.scaledBitmap[kSeasonSnow] = plat::PixelBuffer();
        record.cachedWidth[kSeasonSnow] = record.cachedHeight[kSeasonSnow] = 0;
        record.status[kSeasonSnow] = kTextureLoadedChanged;
    }
    parts_.textures.RenameTexture(record, newName);
    for (CTileList* list : {&parts_.tiles, &parts_.distantTiles})
        for (CTerrainTile& tile : list->tiles) {
            bool uses = false;
            for (TerrainShader& shader : tile.shaders)
                for (TextureSlot& slot : shader.slots)
                    if (slot.record == &record) {
                        slot.fileName = TerrainString::FromUtf8(newName);
                        uses = true;
                    }
            if (uses) tile.modified = true;
        }
    parts_.setModified(true);
    return {true, {}};
}

}  // namespace tilvane
