#include "terrain_generator/app/runs/create_terrain_run.h"

#include "msts/route_folders.h"
#include "msts/tile_name.h"
#include "platform/files.h"
#include "platform/progress.h"
#include "platform/prompts.h"
#include "terrain_generator/app/state/ravok2_app.h"
#include "terrain_generator/app/route/route_chooser.h"
#include "terrain_generator/app/route/route_loading.h"
#include "terrain_generator/input/terrain_document.h"

#include <cctype>
#include <memory>
#include <optional>
#include <set>

namespace ravok {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kHeightSuffixLength = 6;  // "_y.raw"
// A message box with thousands of names is no use to anyone; the rest are counted.
constexpr std::size_t kListedNamesAtMost = 20;

std::string TerrainFileNameOf(const std::string& heightFileName) {
    return heightFileName.substr(0, heightFileName.size() - kHeightSuffixLength) + ".t";
}

// Copies each tile's height file and terrain file into the backup folder, replacing
// older copies. The first copy that fails (or the folder that cannot be made) stops the
// pass: its message says which file, and that no tile has been written yet.
std::optional<std::string> BackUpTiles(const fs::path& tileFolder, const fs::path& backupFolder,
                                       const std::vector<std::string>& heightFileNames) {
    const auto failure = [](const fs::path& from, const fs::path& to) {
        return std::string(kMsgBackupFailed) + " " + from.string() + "\nto " + to.string() +
               ".\n" + std::string(kMsgBackupNothingWritten);
    };
    if (!plat::MakeFolder(backupFolder)) return failure(tileFolder, backupFolder);
    for (const std::string& name : heightFileNames) {
        for (const std::string& file : {name, TerrainFileNameOf(name)}) {
            const fs::path from = plat::ResolvePath(tileFolder, file);
            const fs::path to = backupFolder / file;
            if (!plat::CopyFile(from, to)) return failure(from, to);
        }
    }
    return std::nullopt;
}

void Publish(CRavok2App& app, const TileRunCounters& counters) {
    app.updatedTileCount = counters.updatedTileCount;
    app.skippedTileCount = counters.skippedTileCount;
}

void ShowCounts(plat::Progress& progress, const TileRunCounters& c, int total) {
    progress.SetText(TileCountsText(c.updatedTileCount, c.skippedTileCount));
    progress.SetPos(RunPosition(c.updatedTileCount + c.skippedTileCount, total));
}

void Report(CRavok2App& app, CRavok2Doc& document) {
    document.prompter().Message(TileCountsText(app.updatedTileCount, app.skippedTileCount),
                                plat::MessageButtons::Ok, plat::MessageIcon::None,
                                kReportCaption);
}

std::string NotTilesMessage(const std::vector<std::string>& names) {
    std::string text(kMsgNotTileFiles);
    for (std::size_t i = 0; i < names.size() && i < kListedNamesAtMost; ++i) text += "\n" + names[i];
    if (names.size() > kListedNamesAtMost)
        text += "\n... and " + std::to_string(names.size() - kListedNamesAtMost) + " more";
    return text;
}

// The run's tiles go through one batch of file replacements, committed every
// kTilesPerCommit tiles and whenever the run ends, so a long run waits for the disk a
// few times instead of once per tile while each tile is still old or new after a crash.
// A tile whose name (without regard to case) is already queued commits the batch
// first: its writer must read the files the earlier write left.
class TileCommits {
public:
    static constexpr int kTilesPerCommit = 32;

    TileCommits(const fs::path& folder, TileRunCounters& counters, CRavok2App& app,
                plat::Prompter& prompter)
        : folder_(folder), counters_(counters), app_(app), prompter_(prompter) {}

    // The batch for the tile `heightFileName`, or nothing when a commit it needed failed
    // (its message shown).
    plat::FileReplacementBatch* Before(const std::string& heightFileName) {
        std::string key = heightFileName;
        for (char& ch : key) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (queued_.contains(key) && !Commit()) return nullptr;
        queued_.insert(std::move(key));
        return &batch_;
    }

    // After a tile: commits when enough tiles are queued.
    bool After() {
        return counters_.updatedTileCount - committedUpdates_ < kTilesPerCommit || Commit();
    }

    // Writes what is queued. On failure the queued tiles are taken off the updated count
    // (their files are as they were) and a message says so.
    bool Commit() {
        queued_.clear();
        const bool ok = batch_.Commit();
        if (!ok) {
            counters_.updatedTileCount = committedUpdates_;
            prompter_.Message("can't write the tiles in " + folder_.string(),
                              plat::MessageButtons::Ok, plat::MessageIcon::Error);
        }
        committedUpdates_ = counters_.updatedTileCount;
        Publish(app_, counters_);
        return ok;
    }

    // Ends the run with `outcome`, or Stopped when the last commit fails.
    RunOutcome Finish(RunOutcome outcome) { return Commit() ? outcome : RunOutcome::Stopped; }

private:
    fs::path folder_;
    TileRunCounters& counters_;
    CRavok2App& app_;
    plat::Prompter& prompter_;
    plat::FileReplacementBatch batch_;
    std::set<std::string> queued_;
    int committedUpdates_ = 0;
};

}  // namespace

std::string TileCountsText(int updated, int skipped) {
    return std::to_string(updated) + " tiles updated, " + std::to_string(skipped) +
           " tiles skipped";
}

int RunPosition(int done, int total) {
    if (total <= 0) return 0;
    return int(std::int64_t(done) * 100 / total);
}

TileWriterSettings TileWriterSettingsOf(const CRavok2App& app) {
    TileWriterSettings s;
    s.latoffset = app.latoffset;
    s.longoffset = app.longoffset;
    s.east = app.east;
    s.north = app.north;
    s.elev = app.elev;
    s.retaindata = app.retaindata;
    s.ignore = app.ignore;
    s.fillseams = app.fillseams;
    s.tileseams = app.tileseams;
    s.deleteBuffers = app.deleteBuffers;
    s.selectiveOffsetEnabled = app.selectiveOffsetEnabled;
    s.selectiveThreshold = app.selectiveThreshold;
    s.selectiveElevation = app.selectiveElevation;
    return s;
}

RunOutcome CreateRouteTerrain(CRavok2App& app, CRavok2Doc& document) {
    if (app.busy() || app.routeTiles.empty() || !document.grid().IsLoaded())
        return RunOutcome::NotReady;
    LongCommandScope running(app);
    const std::vector<RouteTile> tiles = app.routeTiles;
    const fs::path route(app.routeFolder);
    const fs::path tileFolder = plat::ResolvePath(route, msts::kStandardTileFolder);

    const std::unique_ptr<plat::Progress> progress =
        document.statusWindows().OpenStatus(kStatusUpdatingTiles);
    TileRunCounters counters;
    Publish(app, counters);
    progress->SetText(kStatusReadingTerrain);
    progress->SetPos(0);

    std::vector<std::string> selected;
    for (const RouteTile& tile : tiles)
        if (tile.selected == 1) selected.push_back(tile.fileName);
    if (app.backup == 1) {
        progress->SetText(kStatusBackingUp);
        progress->SetPos(0);
        if (auto failed = BackUpTiles(tileFolder, plat::ResolvePath(route, kBackupFolder), selected)) {
            document.prompter().Message(*failed, plat::MessageButtons::Ok, plat::MessageIcon::Error);
            return RunOutcome::Stopped;
        }
    }

    const TileWriterSettings settings = TileWriterSettingsOf(app);
    const int total = int(selected.size());
    TileCommits commits(tileFolder, counters, app, document.prompter());
    for (const RouteTile& tile : tiles) {
        if (tile.selected == 1) {
            std::string name = tile.fileName;
            plat::FileReplacementBatch* batch = commits.Before(name);
            if (!batch) return RunOutcome::Stopped;
            const int written = GenerateTileTerrain(tileFolder, name, document, 0, settings, counters, batch);
            Publish(app, counters);
            if (!written) return commits.Finish(RunOutcome::Stopped);
            if (!commits.After()) return RunOutcome::Stopped;
        }
        ShowCounts(*progress, counters, total);
        progress->Pump();
    }
    if (commits.Finish(RunOutcome::Reported) != RunOutcome::Reported) return RunOutcome::Stopped;
    Report(app, document);
    return RunOutcome::Reported;
}

RunOutcome CreateTerrainToDirectory(CRavok2App& app, CRavok2Doc& document) {
    if (app.busy() || !document.grid().IsLoaded()) return RunOutcome::NotReady;
    plat::Prompter& prompter = document.prompter();

    plat::OpenFileRequest request;
    request.title = std::string(kTileChooserTitle);
    request.defaultExtension = std::string(kTileChooserExtension);
    request.filters = plat::ParseFilterList(kTileChooserFilter);
    request.initialFolder = RoutesFolder(app.mstsPath);
    request.mustExist = true;
    const auto picked = prompter.OpenFiles(request);
    if (!picked || picked->empty() || picked->front().empty()) return RunOutcome::Cancelled;
    const fs::path folder = fs::path(picked->front()).parent_path();

    LongCommandScope running(app);
    const std::unique_ptr<plat::Progress> progress =
        document.statusWindows().OpenStatus(kStatusGeneratingTiles);
    TileRunCounters counters;
    Publish(app, counters);
    progress->SetText(kStatusReadingTerrain);
    progress->SetPos(0);
    const fs::path backupFolder = plat::ResolvePath(folder, kBackupFolder);
    if (app.backup == 1) {
        progress->SetText(kStatusBackingUp);
        progress->SetPos(0);
    }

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
        if (auto failed = BackUpTiles(folder, backupFolder, names)) {
            prompter.Message(*failed, plat::MessageButtons::Ok, plat::MessageIcon::Error);
            return RunOutcome::Stopped;
        }
    }

    const TileWriterSettings settings = TileWriterSettingsOf(app);
    const int total = int(tiles.size() + notTiles.size());
    TileCommits commits(folder, counters, app, prompter);
    for (const msts::HeightFile& entry : tiles) {
        if (entry.size != kStandardHeightFileBytes) {
            // The tiles done so far are on disk before the user is asked.
            if (!commits.Commit()) return RunOutcome::Stopped;
            if (prompter.Message(kMsgWrongTileSize, plat::MessageButtons::OkCancel,
                                 plat::MessageIcon::Warning) != plat::Answer::Ok)
                return RunOutcome::Cancelled;
        }
        std::string name = entry.fileName;
        plat::FileReplacementBatch* batch = commits.Before(name);
        if (!batch) return RunOutcome::Stopped;
        const int written = GenerateTileTerrain(folder, name, document, 0, settings, counters, batch);
        Publish(app, counters);
        if (!written) return commits.Finish(RunOutcome::Stopped);
        if (!commits.After()) return RunOutcome::Stopped;
        progress->Pump();
        ShowCounts(*progress, counters, total);
    }
    if (commits.Finish(RunOutcome::Reported) != RunOutcome::Reported) return RunOutcome::Stopped;
    Report(app, document);
    return RunOutcome::Reported;
}

}  // namespace ravok
