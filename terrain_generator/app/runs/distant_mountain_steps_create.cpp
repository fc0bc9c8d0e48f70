// Step 3 and its alternative (heights into the route's selected lo_tiles, then copies
// into the temporary route), and Create Distant Mountain Terrain to Specified Directory.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "msts/route_folders.h"
#include "msts/tile_name.h"
#include "platform/files.h"
#include "platform/progress.h"
#include "platform/prompts.h"
#include "terrain_generator/app/route/route_chooser.h"
#include "terrain_generator/app/route/route_loading.h"
#include "terrain_generator/app/runs/distant_mountain_steps.h"
#include "terrain_generator/app/runs/tile_run.h"
#include "terrain_generator/app/state/ravok2_app.h"
#include "terrain_generator/app/tile_writing/distant_mountain_clone.h"
#include "terrain_generator/input/grid/terrain_document.h"

namespace ravok {
namespace {

namespace fs = std::filesystem;

// Steps the status window on after a tile and shows the counts so far; returns them for
// the run's closing message.
std::string ShowLoTileCounts(plat::Progress& progress, const TileRunCounters& c, int total) {
    // Uses the same wording as the run's closing message, so the window and the final report
    // agree.
    std::string counts = LoTileCountsText(c.updatedTileCount, c.skippedTileCount);
    progress.Pump();
    // Counts both updated and skipped tiles as done; for example, 3 updated and 1 skipped out of 8
    // gives RunPosition(4, 8).
    progress.SetPos(RunPosition(c.updatedTileCount + c.skippedTileCount, total));
    progress.SetText(counts);
    return counts;
}

// The temporary route's "tiles" folder, when it exists and is empty (entries whose
// names begin with "." do not count). Otherwise the reason has been shown.
std::optional<fs::path> EmptyTemporaryTiles(const fs::path& temporary, plat::Prompter& prompter) {
    // The folder checked is the standard tile folder under the temporary route, which is where the
    // copies are made later.
    const fs::path tiles = plat::ResolvePath(temporary, msts::kStandardTileFolder);
    const auto entries = plat::FindFiles(tiles, "*.*");
    std::error_code ec;
    // A listing that fails and a path that is not a folder both abort the run. Passing the error
    // code keeps is_directory from throwing.
    if (!entries || !fs::is_directory(tiles, ec)) {
        prompter.Message(std::string(kMsgTemporaryTilesMissing) + "\n" + tiles.string() + "\n" +
                         std::string(kMsgCreationAborted));
        return std::nullopt;
    }
    // Any visible entry, such as "a.t", makes the folder count as not empty. Copying into a folder
    // that holds other tiles would mix this run's files with leftovers.
    for (const plat::DirEntry& entry : *entries)
        if (!entry.name.empty() && entry.name.front() != '.') {
            prompter.Message(kMsgTemporaryTilesNotEmpty);
            return std::nullopt;
        }
    return tiles;
}

// Writes one tile; 0 stops the run (after the writer's own message).
using TileStep =
    std::function<int(const fs::path& folder, std::string& fileName, TileRunCounters&)>;

// Step 3 with the given tile step. The window repaints once it is up and after every
// tile; the pump lets no command through, so the grid-free clone runs the same way.
RunOutcome RunStep3(CRavok2App& app, CRavok2Doc& document, RouteChooser& chooser,
                    const TileStep& writeTile) {
    plat::Prompter& prompter = document.prompter();
    const std::optional<fs::path> temporary = TemporaryRouteFolder(app, chooser);
    // No temporary route means the user cancelled the choice, and nothing has been touched yet.
    if (!temporary) return RunOutcome::Cancelled;
    // A copy into the temporary route that was killed half-way is taken back first.
    if (!RecoverTileFolder(plat::ResolvePath(*temporary, msts::kStandardTileFolder), prompter))
        return RunOutcome::Stopped;
    // This check comes before the long command and before any lo_tile is written, so a temporary
    // folder that is not empty stops the run with the route unchanged.
    const std::optional<fs::path> temporaryTiles = EmptyTemporaryTiles(*temporary, prompter);
    if (!temporaryTiles) return RunOutcome::Stopped;

    // The scope object lives until the function returns, on every return path below.
    LongCommandScope running(app);
    // A copy of the tile list, so the loop works on the list as it stood when the run began.
    const std::vector<RouteTile> tiles = app.distantTiles;
    const fs::path route(app.routeFolder);
    const fs::path loTiles = plat::ResolvePath(route, msts::kDistantTileFolder);
    // What a run killed half-way left is put back first.
    if (!RecoverTileFolder(loTiles, prompter) ||
        (app.backup == 1 &&
         !RecoverTileFolder(plat::ResolvePath(route, kLoTilesBackupFolder), prompter)))
        return RunOutcome::Stopped;
    const std::unique_ptr<plat::Progress> progress =
        document.statusWindows().OpenStatus(kStatusUpdatingLoTiles);
    progress->Pump();
    progress->SetText(kStatusReadingTerrain);
    progress->SetPos(0);
    TileRunCounters counters;
    // Publishes zeros at once, so the app stops showing the previous run's counts.
    PublishCounts(app, counters);

    // Only tiles whose selected value is exactly 1 are included. This list drives the backup, the
    // total and the copies.
    std::vector<std::string> selected;
    for (const RouteTile& tile : tiles)
        if (tile.selected == 1) selected.push_back(tile.fileName);
    // The backup is made before any tile is written. A failure stops the run with no lo_tile
    // changed.
    if (app.backup == 1) {
        progress->SetText(kStatusBackingUpLoTiles);
        if (auto failed =
                BackUpTiles(loTiles, plat::ResolvePath(route, kLoTilesBackupFolder), selected)) {
            prompter.Message(*failed, plat::MessageButtons::Ok, plat::MessageIcon::Error);
            return RunOutcome::Stopped;
        }
    }

    // The total counts only the selected tiles. The position comes from the counters, so
    // unselected tiles below only repaint the window.
    const int total = int(selected.size());
    std::string counts = LoTileCountsText(0, 0);
    for (const RouteTile& tile : tiles) {
        if (tile.selected == 1) {
            // A missing file reads as size 0 and so also gets the warning. Ok goes on; any other
            // answer cancels, and tiles already written stay written.
            if (plat::FileSize(plat::ResolvePath(loTiles, tile.fileName)).value_or(0) !=
                    kDistantHeightFileBytes &&
                prompter.Message(kMsgWrongDistantTileSize, plat::MessageButtons::OkCancel,
                                 plat::MessageIcon::Warning) != plat::Answer::Ok)
                return RunOutcome::Cancelled;
            // The writer takes a non-const name, so it gets a copy, not the tile's own field.
            std::string name = tile.fileName;
            const int written = writeTile(loTiles, name, counters);
            // Counts are published before the result is checked, so a tile that stops the run
            // still shows in the app's counts.
            PublishCounts(app, counters);
            if (!written) return RunOutcome::Stopped;
        }
        // This runs for every route tile, selected or not, and keeps the latest text for the
        // closing message.
        counts = ShowLoTileCounts(*progress, counters, total);
    }

    // The copies are committed as one (see FileReplacementBatch): the temporary route
    // never holds a tile's heights without its terrain file, nor one from another run.
    plat::FileReplacementBatch copies(*temporaryTiles);
    std::optional<std::string> failure;
    for (const std::string& name : selected) {
        // Each selected tile adds two copies, its height file and its terrain file (for example
        // "abc_y.raw" and "abc.t"). The first copy that fails to add ends both loops.
        for (const std::string& file : {name, TerrainFileNameOf(name)}) {
            const fs::path from = plat::ResolvePath(loTiles, file);
            const fs::path to = plat::ResolvePath(*temporaryTiles, file);
            if (copies.AddCopy(from, to)) continue;
            failure = CopyFailure(from, to);
            break;
        }
        if (failure) break;
    }
    // A commit failure names only the temporary tiles folder; the file involved comes from the
    // batch's failure record.
    if (!failure && !copies.Commit()) failure = temporaryTiles->string() + ".";
    if (failure) {
        const plat::ReplacementFailure& why = *copies.Failure();
        // putBack selects the message: either nothing was copied, or the copies will be put back
        // later.
        prompter.Message(std::string(kMsgCreationComplete) + counts + "\n\n" +
                             std::string(kMsgCopyToTemporaryFailed) + "\n" + *failure + "\n" +
                             why.file.string() + ": " + plat::SystemErrorText(why.error) + ".\n" +
                             std::string(why.putBack ? kMsgNothingCopied : kMsgCopiesPutBackLater),
                         plat::MessageButtons::Ok, plat::MessageIcon::Error);
        return RunOutcome::Stopped;
    }
    // The success message adds the step-4 text, which the failure message does not include.
    prompter.Message(std::string(kMsgCreationComplete) + counts + std::string(kMsgCompleteStep4));
    return RunOutcome::Reported;
}

}  // namespace

// For example, (3, 1) gives "3 lo_tiles updated, 1 lo_tiles skipped".
std::string LoTileCountsText(int updated, int skipped) {
    return std::to_string(updated) + " lo_tiles updated, " + std::to_string(skipped) +
           " lo_tiles skipped";
}

RunOutcome CreateDistantMountainTerrain(CRavok2App& app, CRavok2Doc& document,
                                        RouteChooser& chooser) {
    // This run needs an idle app, a non-empty distant tile list and a loaded grid.
    if (app.busy() || app.distantTiles.empty() || !document.grid().IsLoaded())
        return RunOutcome::NotReady;
    // The settings are read once, before the run, and the lambda uses this same value for every
    // tile.
    const TileWriterSettings settings = TileWriterSettingsOf(app);
    return RunStep3(app, document, chooser,
                    [&](const fs::path& folder, std::string& name, TileRunCounters& counters) {
                        return GenerateTileTerrain(folder, name, document, 1, settings, counters);
                    });
}

RunOutcome CloneDistantMountainTerrain(CRavok2App& app, CRavok2Doc& document,
                                       RouteChooser& chooser) {
    // Cloning reads no grid, so unlike creation it does not require a loaded grid.
    if (app.busy() || app.distantTiles.empty()) return RunOutcome::NotReady;
    const TileWriterSettings settings = TileWriterSettingsOf(app);
    // The clone reads from the route folder and the route's standard tile list.
    const CloneSources sources{fs::path(app.routeFolder), app.routeTiles};
    return RunStep3(app, document, chooser,
                    [&](const fs::path& folder, std::string& name, TileRunCounters& counters) {
                        return CloneDistantMountainTile(folder, name, sources, document.prompter(),
                                                        settings, counters);
                    });
}

RunOutcome CreateDistantMountainTerrainToDirectory(CRavok2App& app, CRavok2Doc& document) {
    if (app.busy() || !document.grid().IsLoaded()) return RunOutcome::NotReady;
    plat::Prompter& prompter = document.prompter();

    // The folder is the parent of the first file the user picked, so any tile file in the folder
    // selects it.
    const std::optional<fs::path> chosen = ChooseTileFolder(app, prompter, kLoTileChooserTitle);
    if (!chosen) return RunOutcome::Cancelled;
    const fs::path& folder = *chosen;

    LongCommandScope running(app);
    // Leftovers from a killed run are put back before the folder is listed, so the listing sees
    // the tiles as they were.
    if (!RecoverTileFolder(folder, prompter) ||
        (app.backup == 1 &&
         !RecoverTileFolder(plat::ResolvePath(folder, kLoTilesBackupFolder), prompter)))
        return RunOutcome::Stopped;
    const std::unique_ptr<plat::Progress> progress =
        document.statusWindows().OpenStatus(kStatusGeneratingLoTiles);
    progress->SetText(kStatusReadingTerrain);
    progress->SetPos(0);
    TileRunCounters counters;
    PublishCounts(app, counters);
    // The backup is made inside ListTilesForRun; this text is set first so the window shows it
    // during the backup.
    if (app.backup == 1) progress->SetText(kStatusBackingUpLoTiles);

    // Listing can already add skipped counts for non-tile names and duplicate spellings, which is
    // why the counts text starts from the counters.
    const std::optional<FolderTiles> listed = ListTilesForRun(
        app, prompter, folder, plat::ResolvePath(folder, kLoTilesBackupFolder), counters);
    if (!listed) return RunOutcome::Stopped;

    const TileWriterSettings settings = TileWriterSettingsOf(app);
    // The total includes non-tiles and duplicate spellings. For example, 10 tiles and 2 non-tiles
    // start with 2 skipped, and after all 10 are written the position is 12 of 12.
    const int total = listed->total;
    std::string counts = LoTileCountsText(counters.updatedTileCount, counters.skippedTileCount);
    for (const msts::HeightFile& entry : listed->tiles) {
        // The size comes from the listing, not from reading the file again.
        if (entry.size != kDistantHeightFileBytes &&
            prompter.Message(kMsgWrongDistantTileSize, plat::MessageButtons::OkCancel,
                             plat::MessageIcon::Warning) != plat::Answer::Ok)
            return RunOutcome::Cancelled;
        std::string name = entry.fileName;
        const int written = GenerateTileTerrain(folder, name, document, 1, settings, counters);
        PublishCounts(app, counters);
        // A writer result of 0 stops the run after its own message; the counts published above
        // remain.
        if (!written) return RunOutcome::Stopped;
        counts = ShowLoTileCounts(*progress, counters, total);
    }
    prompter.Message(std::string(kMsgCreationComplete) + counts);
    return RunOutcome::Reported;
}

}  // namespace ravok
