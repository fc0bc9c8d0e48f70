// Step 3 and its alternative (heights into the route's selected lo_tiles, then copies
// into the temporary route), and Create Distant Mountain Terrain to Specified Directory.
#include "terrain_generator/app/runs/distant_mountain_steps.h"

#include <functional>
#include <memory>
#include <optional>

#include "msts/route_folders.h"
#include "msts/tile_name.h"
#include "platform/files.h"
#include "platform/progress.h"
#include "platform/prompts.h"
#include "terrain_generator/app/tile_writing/distant_mountain_clone.h"
#include "terrain_generator/app/state/ravok2_app.h"
#include "terrain_generator/app/route/route_chooser.h"
#include "terrain_generator/app/route/route_loading.h"
#include "terrain_generator/input/terrain_document.h"

namespace ravok {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kHeightSuffixLength = 6;  // "_y.raw"
constexpr std::size_t kListedNamesAtMost = 20;

std::string TerrainFileNameOf(const std::string& heightFileName) {
    return heightFileName.substr(0, heightFileName.size() - kHeightSuffixLength) + ".t";
}

void Publish(CRavok2App& app, const TileRunCounters& counters) {
    app.updatedTileCount = counters.updatedTileCount;
    app.skippedTileCount = counters.skippedTileCount;
}

std::string CopyFailure(const fs::path& from, const fs::path& to) {
    return from.string() + "\nto " + to.string() + ".";
}

// Copies each tile's height file and terrain file into the backup folder, replacing
// older copies; the first failure (or a folder that cannot be made) stops the pass
// with a message that says which file, and that no tile has been written yet.
std::optional<std::string> BackUpTiles(const fs::path& tileFolder, const fs::path& backupFolder,
                                       const std::vector<std::string>& heightFileNames) {
    const auto failure = [](const fs::path& from, const fs::path& to) {
        return std::string(kMsgBackupFailed) + " " + CopyFailure(from, to) + "\n" +
               std::string(kMsgBackupNothingWritten);
    };
    if (!plat::MakeFolder(backupFolder)) return failure(tileFolder, backupFolder);
    for (const std::string& name : heightFileNames)
        for (const std::string& file : {name, TerrainFileNameOf(name)}) {
            const fs::path from = plat::ResolvePath(tileFolder, file);
            const fs::path to = backupFolder / file;
            if (!plat::CopyFile(from, to)) return failure(from, to);
        }
    return std::nullopt;
}

std::string NotTilesMessage(const std::vector<std::string>& names) {
    std::string text(kMsgNotTileFiles);
    for (std::size_t i = 0; i < names.size() && i < kListedNamesAtMost; ++i) text += "\n" + names[i];
    if (names.size() > kListedNamesAtMost)
        text += "\n... and " + std::to_string(names.size() - kListedNamesAtMost) + " more";
    return text;
}

// The temporary route's "tiles" folder, when it exists and is empty (entries whose
// names begin with "." do not count). Otherwise the reason has been shown.
std::optional<fs::path> EmptyTemporaryTiles(const fs::path& temporary, plat::Prompter& prompter) {
    const fs::path tiles = plat::ResolvePath(temporary, msts::kStandardTileFolder);
    const auto entries = plat::FindFiles(tiles, "*.*");
    std::error_code ec;
    if (!entries || !fs::is_directory(tiles, ec)) {
        prompter.Message(std::string(kMsgTemporaryTilesMissing) + "\n" + tiles.string() + "\n" +
                         std::string(kMsgCreationAborted));
        return std::nullopt;
    }
    for (const plat::DirEntry& entry : *entries)
        if (!entry.name.empty() && entry.name.front() != '.') {
            prompter.Message(kMsgTemporaryTilesNotEmpty);
            return std::nullopt;
        }
    return tiles;
}

// Writes one tile; 0 stops the run (after the writer's own message).
using TileStep = std::function<int(const fs::path& folder, std::string& fileName, TileRunCounters&)>;

// Step 3 with the given tile step. The window repaints once it is up and after every
// tile; the pump lets no command through, so the grid-free clone runs the same way.
RunOutcome RunStep3(CRavok2App& app, CRavok2Doc& document, RouteChooser& chooser,
                    const TileStep& writeTile) {
    plat::Prompter& prompter = document.prompter();
    const std::optional<fs::path> temporary = TemporaryRouteFolder(app, chooser);
    if (!temporary) return RunOutcome::Cancelled;
    const std::optional<fs::path> temporaryTiles = EmptyTemporaryTiles(*temporary, prompter);
    if (!temporaryTiles) return RunOutcome::Stopped;

    LongCommandScope running(app);
    const std::vector<RouteTile> tiles = app.distantTiles;
    const fs::path route(app.routeFolder);
    const fs::path loTiles = plat::ResolvePath(route, msts::kDistantTileFolder);
    const std::unique_ptr<plat::Progress> progress =
        document.statusWindows().OpenStatus(kStatusUpdatingLoTiles);
    progress->Pump();
    progress->SetText(kStatusReadingTerrain);
    progress->SetPos(0);
    TileRunCounters counters;
    Publish(app, counters);

    std::vector<std::string> selected;
    for (const RouteTile& tile : tiles)
        if (tile.selected == 1) selected.push_back(tile.fileName);
    if (app.backup == 1) {
        progress->SetText(kStatusBackingUpLoTiles);
        if (auto failed = BackUpTiles(loTiles, plat::ResolvePath(route, kLoTilesBackupFolder), selected)) {
            prompter.Message(*failed, plat::MessageButtons::Ok, plat::MessageIcon::Error);
            return RunOutcome::Stopped;
        }
    }

    const int total = int(selected.size());
    std::string counts = LoTileCountsText(0, 0);
    for (const RouteTile& tile : tiles) {
        if (tile.selected == 1) {
            if (plat::FileSize(plat::ResolvePath(loTiles, tile.fileName)).value_or(0) !=
                    kDistantHeightFileBytes &&
                prompter.Message(kMsgWrongDistantTileSize, plat::MessageButtons::OkCancel,
                                 plat::MessageIcon::Warning) != plat::Answer::Ok)
                return RunOutcome::Cancelled;
            std::string name = tile.fileName;
            const int written = writeTile(loTiles, name, counters);
            Publish(app, counters);
            if (!written) return RunOutcome::Stopped;
        }
        counts = LoTileCountsText(counters.updatedTileCount, counters.skippedTileCount);
        progress->Pump();
        progress->SetPos(RunPosition(counters.updatedTileCount + counters.skippedTileCount, total));
        progress->SetText(counts);
    }

    // Every copy is tried; the first that fails is named, and none that failed is
    // taken for done.
    std::optional<std::string> firstFailure;
    int failures = 0;
    for (const std::string& name : selected)
        for (const std::string& file : {name, TerrainFileNameOf(name)}) {
            const fs::path from = plat::ResolvePath(loTiles, file);
            const fs::path to = plat::ResolvePath(*temporaryTiles, file);
            if (plat::CopyFile(from, to)) continue;
            ++failures;
            if (!firstFailure) firstFailure = CopyFailure(from, to);
        }
    if (firstFailure) {
        prompter.Message(std::string(kMsgCreationComplete) + counts + "\n\n" +
                             std::string(kMsgCopyToTemporaryFailed) + "\n" + *firstFailure + "\n" +
                             std::to_string(failures) + " of " + std::to_string(2 * total) +
                             " files were not copied.",
                         plat::MessageButtons::Ok, plat::MessageIcon::Error);
        return RunOutcome::Stopped;
    }
    prompter.Message(std::string(kMsgCreationComplete) + counts + std::string(kMsgCompleteStep4));
    return RunOutcome::Reported;
}

}  // namespace

std::string LoTileCountsText(int updated, int skipped) {
    return std::to_string(updated) + " lo_tiles updated, " + std::to_string(skipped) +
           " lo_tiles skipped";
}

RunOutcome CreateDistantMountainTerrain(CRavok2App& app, CRavok2Doc& document, RouteChooser& chooser) {
    if (app.busy() || app.distantTiles.empty() || !document.grid().IsLoaded())
        return RunOutcome::NotReady;
    const TileWriterSettings settings = TileWriterSettingsOf(app);
    return RunStep3(app, document, chooser,
                    [&](const fs::path& folder, std::string& name, TileRunCounters& counters) {
                        return GenerateTileTerrain(folder, name, document, 1, settings, counters);
                    });
}

RunOutcome CloneDistantMountainTerrain(CRavok2App& app, CRavok2Doc& document, RouteChooser& chooser) {
    if (app.busy() || app.distantTiles.empty()) return RunOutcome::NotReady;
    const TileWriterSettings settings = TileWriterSettingsOf(app);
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

    plat::OpenFileRequest request;
    request.title = std::string(kLoTileChooserTitle);
    request.defaultExtension = std::string(kTileChooserExtension);
    request.filters = plat::ParseFilterList(kTileChooserFilter);
    request.initialFolder = RoutesFolder(app.mstsPath);
    request.mustExist = true;
    const auto picked = prompter.OpenFiles(request);
    if (!picked || picked->empty() || picked->front().empty()) return RunOutcome::Cancelled;
    const fs::path folder = fs::path(picked->front()).parent_path();

    LongCommandScope running(app);
    const std::unique_ptr<plat::Progress> progress =
        document.statusWindows().OpenStatus(kStatusGeneratingLoTiles);
    progress->SetText(kStatusReadingTerrain);
    progress->SetPos(0);
    TileRunCounters counters;
    Publish(app, counters);
    if (app.backup == 1) progress->SetText(kStatusBackingUpLoTiles);

    // One search: the list is fixed here, whatever appears in the folder later.
    auto [tiles, notTiles] = msts::SplitByTileName(msts::ListHeightFiles(folder));
    if (tiles.empty() && notTiles.empty()) {
        prompter.Message((folder / msts::kHeightFilePattern).string() + std::string(kMsgNoTileFiles));
        return RunOutcome::Stopped;
    }
    if (!notTiles.empty()) {
        counters.skippedTileCount += int(notTiles.size());
        Publish(app, counters);
        prompter.Message(NotTilesMessage(notTiles));
    }
    if (app.backup == 1) {
        std::vector<std::string> names;
        for (const msts::HeightFile& entry : tiles) names.push_back(entry.fileName);
        if (auto failed = BackUpTiles(folder, plat::ResolvePath(folder, kLoTilesBackupFolder), names)) {
            prompter.Message(*failed, plat::MessageButtons::Ok, plat::MessageIcon::Error);
            return RunOutcome::Stopped;
        }
    }

    const TileWriterSettings settings = TileWriterSettingsOf(app);
    const int total = int(tiles.size() + notTiles.size());
    std::string counts = LoTileCountsText(counters.updatedTileCount, counters.skippedTileCount);
    for (const msts::HeightFile& entry : tiles) {
        if (entry.size != kDistantHeightFileBytes &&
            prompter.Message(kMsgWrongDistantTileSize, plat::MessageButtons::OkCancel,
                             plat::MessageIcon::Warning) != plat::Answer::Ok)
            return RunOutcome::Cancelled;
        std::string name = entry.fileName;
        const int written = GenerateTileTerrain(folder, name, document, 1, settings, counters);
        Publish(app, counters);
        if (!written) return RunOutcome::Stopped;
        counts = LoTileCountsText(counters.updatedTileCount, counters.skippedTileCount);
        progress->Pump();
        progress->SetPos(RunPosition(counters.updatedTileCount + counters.skippedTileCount, total));
        progress->SetText(counts);
    }
    prompter.Message(std::string(kMsgCreationComplete) + counts);
    return RunOutcome::Reported;
}

}  // namespace ravok
