/*
 * Counts, for a chosen route, how many standard tiles and then how many lo_tiles carry the
 * route-check stamp, using the run counters so that "updated" means stamped and "skipped" means
 * unstamped. CheckRoute lists each folder's height files once. For every tile, CheckTileStamp
 * reads the floor and scale from the tile's terrain file, loads the heights into a work buffer and
 * tests them for the stamp. The counters are cleared between the two passes and published to the
 * app after every tile, while the status text shows the running summary. RegisterRouteCheck binds
 * the command and keeps it disabled while the app is busy.
 */
#include "terrain_generator/app/runs/route_check.h"

#include <memory>
#include <optional>
#include <vector>

#include "msts/route_folders.h"
#include "msts/tile_name.h"
#include "platform/command_router.h"
#include "platform/files.h"
#include "platform/progress.h"
#include "platform/prompts.h"
#include "terrain_generator/app/route/route_chooser.h"
#include "terrain_generator/app/route/route_loading.h"
#include "terrain_generator/app/runs/create_terrain_run.h"
#include "terrain_generator/app/runs/tile_run.h"
#include "terrain_generator/app/state/command_ids.h"
#include "terrain_generator/app/state/ravok2_app.h"
#include "terrain_generator/app/tile_writing/route_check_stamp.h"
#include "terrain_generator/app/tile_writing/terrain_tokens.h"
#include "terrain_generator/app/tile_writing/tile_work_buffer.h"
#include "terrain_generator/input/grid/terrain_document.h"

namespace ravok {
namespace {

namespace fs = std::filesystem;

// The side lengths of the height grids: 256 samples for a standard tile and 64 for a lo_tile.
constexpr int kStandardSide = 256;
constexpr int kDistantSide = 64;

// The "*_y.raw" files of a folder that are tiles, in the listing's order. One search,
// so files added meanwhile cannot disturb the pass.
std::vector<std::string> TileHeightFiles(const fs::path& folder) {
    std::vector<std::string> names;
    for (msts::HeightFile& file : msts::ListHeightFiles(folder))
        if (file.tileName) names.push_back(std::move(file.fileName));
    return names;
}

}  // namespace

int CheckTileStamp(const fs::path& folder, std::string_view fileName, int isDistantMountain,
                   TileRunCounters& counters) {
    const auto tileName = msts::TileNameOfHeightFile(fileName);
    // This path, and the missing-token path below, return without counting the tile, so stamped
    // plus unstamped can be less than the number listed.
    if (!tileName) return 1;
    const fs::path terrainFile = plat::ResolvePath(folder, *tileName + ".t");
    float floor = 0, scale = 0;
    if (!ReadTerrainToken(terrainFile, TerrainTokenId::Floor, &floor, nullptr) ||
        !ReadTerrainToken(terrainFile, TerrainTokenId::Scale, &scale, nullptr))
        return 1;

    // A short or unreadable height file gives missing samples, which read as unmarked.
    TileWorkBuffer heights(isDistantMountain == 1 ? kDistantSide : kStandardSide);
    ReadExistingTileHeights(plat::ResolvePath(folder, fileName), floor, scale, heights);
    // The stamp test uses the tile's name together with its floor and scale, as well as the
    // heights read.
    if (HasRouteCheckStamp(heights, *tileName, floor, scale))
        ++counters.updatedTileCount;
    else
        ++counters.skippedTileCount;
    // The function returns 1 on every path, so it never stops a pass.
    return 1;
}

std::string StandardCheckSummary(int stamped, int unstamped) {
    return std::to_string(stamped) + std::string(kStampedTiles) + std::to_string(unstamped) +
           std::string(kUnstampedTiles);
}

std::string DistantCheckSummary(int stamped, int unstamped) {
    return std::to_string(stamped) + std::string(kStampedLoTiles) + std::to_string(unstamped) +
           std::string(kUnstampedLoTiles);
}

bool CheckRoute(CRavok2App& app, CRavok2Doc& document, RouteChooser& chooser) {
    if (app.busy()) return false;
    const RouteChoice choice = chooser.Choose(kCaptionCheckRoute, RouteSearchPattern(app.mstsPath));
    const std::optional<std::string> chosen = ChosenRouteFolder(choice, app.mstsPath);
    if (!chosen) return false;
    const fs::path route(*chosen);

    LongCommandScope running(app);
    plat::Prompter& prompter = document.prompter();
    const std::unique_ptr<plat::Progress> progress =
        document.statusWindows().OpenStatus(kStatusCheckingStandard);
    TileRunCounters counters;
    PublishCounts(app, counters);
    progress->SetPos(0);
    progress->Pump();

    const fs::path tiles = plat::ResolvePath(route, msts::kStandardTileFolder);
    const std::vector<std::string> standard = TileHeightFiles(tiles);
    // Only an empty standard folder ends the check. An empty lo_tiles folder just gives a distant
    // summary that stays empty.
    if (standard.empty()) {
        prompter.Message((route / msts::kStandardTileFolder / msts::kHeightFilePattern).string() +
                         std::string(kMsgNoTileFiles));
        return false;
    }
    std::string standardSummary;
    for (const std::string& name : standard) {
        CheckTileStamp(tiles, name, 0, counters);
        PublishCounts(app, counters);
        standardSummary =
            StandardCheckSummary(counters.updatedTileCount, counters.skippedTileCount);
        progress->SetText(standardSummary);
        progress->Pump();  // repaint only: the check lets no command through
    }

    progress->SetText(kStatusCheckingDistant);
    // The counters are cleared so that the distant summary counts only lo_tiles.
    counters = TileRunCounters{};
    PublishCounts(app, counters);
    progress->SetPos(0);
    progress->Pump();
    const fs::path loTiles = plat::ResolvePath(route, msts::kDistantTileFolder);
    std::string distantSummary;
    for (const std::string& name : TileHeightFiles(loTiles)) {
        CheckTileStamp(loTiles, name, 1, counters);
        PublishCounts(app, counters);
        distantSummary = DistantCheckSummary(counters.updatedTileCount, counters.skippedTileCount);
        progress->SetText(distantSummary);
        progress->Pump();
    }

    // Both summaries come from the last tile of each pass.
    prompter.Message(std::string(kMsgRouteCheckComplete) + standardSummary + distantSummary + "\n");
    return true;
}

void RegisterRouteCheck(plat::CommandMap& map, CRavok2App& app, CRavok2Doc& document,
                        RouteChooser& chooser, std::function<void()> afterRun) {
    // The handler holds references to app, document and chooser, so these must outlive the map.
    map.On(ids::kCheckRoute, [&app, &document, &chooser, afterRun] {
        CheckRoute(app, document, chooser);
        // afterRun is called only when it is set and the app is no longer busy after the check.
        if (afterRun && !app.busy()) afterRun();
    });
    map.OnUpdate(ids::kCheckRoute, [&app](plat::CommandUi& ui) { ui.Enable(!app.busy()); });
}

}  // namespace ravok
