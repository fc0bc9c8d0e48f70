#include "terrain_generator/app/runs/create_terrain_run.h"

#include <cctype>
#include <memory>
#include <optional>
#include <set>

#include "msts/route_folders.h"
#include "msts/tile_name.h"
#include "platform/files.h"
#include "platform/progress.h"
#include "platform/prompts.h"
#include "terrain_generator/app/route/route_chooser.h"
#include "terrain_generator/app/route/route_loading.h"
#include "terrain_generator/app/runs/tile_run.h"
#include "terrain_generator/app/state/ravok2_app.h"
#include "terrain_generator/input/grid/terrain_document.h"

namespace ravok {
namespace {

namespace fs = std::filesystem;

void ShowCounts(plat::Progress& progress, const TileRunCounters& c, int total) {
    progress.SetText(TileCountsText(c.updatedTileCount, c.skippedTileCount));
    progress.SetPos(RunPosition(c.updatedTileCount + c.skippedTileCount, total));
}

void Report(CRavok2App& app, CRavok2Doc& document) {
    document.prompter().Message(TileCountsText(app.updatedTileCount, app.skippedTileCount),
                                plat::MessageButtons::Ok, plat::MessageIcon::None, kReportCaption);
}

// The run's tiles go through one batch of file replacements, committed every
// kTilesPerCommit tiles and whenever the run ends, so a long run waits for the disk a
// few times instead of once per tile. A commit is one unit (see FileReplacementBatch):
// after a crash, a kill or a failing call every tile of it is wholly old or wholly new.
// A tile whose name (without regard to case) is already queued commits the batch
// first: its writer must read the files the earlier write left.
class TileCommits {
public:
    static constexpr int kTilesPerCommit = 32;

    TileCommits(const fs::path& folder, TileRunCounters& counters, CRavok2App& app,
                plat::Prompter& prompter)
        : folder_(folder), counters_(counters), app_(app), prompter_(prompter), batch_(folder) {}

    // The batch for the tile `heightFileName`, or nothing when a commit it needed failed
    // (its message shown).
    plat::FileReplacementBatch* Before(const std::string& heightFileName) {
        std::string key = heightFileName;
        for (char& ch : key) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (queued_.contains(key) && !Commit()) return nullptr;
        queued_.insert(std::move(key));
        names_.push_back(heightFileName);
        return &batch_;
    }

    // After a tile: commits when enough tiles are queued.
    bool After() {
        return counters_.updatedTileCount - committedUpdates_ < kTilesPerCommit || Commit();
    }

    // Writes what is queued. On failure the queued tiles are taken off the updated count
    // (their files are as they were) and a message says which file failed, why, and that
    // the tiles were kept.
    bool Commit() {
        queued_.clear();
        const bool ok = batch_.Commit();
        if (!ok) {
            const int tiles = counters_.updatedTileCount - committedUpdates_;
            counters_.updatedTileCount = committedUpdates_;
            prompter_.Message(CommitFailureText(folder_, *batch_.Failure(), tiles),
                              plat::MessageButtons::Ok, plat::MessageIcon::Error);
        }
        names_.clear();
        committedUpdates_ = counters_.updatedTileCount;
        PublishCounts(app_, counters_);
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
    std::vector<std::string> names_;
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

    // What an earlier run that was killed half-way left is put back first.
    if (!RecoverTileFolder(tileFolder, document.prompter()) ||
        (app.backup == 1 &&
         !RecoverTileFolder(plat::ResolvePath(route, kBackupFolder), document.prompter())))
        return RunOutcome::Stopped;
    const std::unique_ptr<plat::Progress> progress =
        document.statusWindows().OpenStatus(kStatusUpdatingTiles);
    TileRunCounters counters;
    PublishCounts(app, counters);
    progress->SetText(kStatusReadingTerrain);
    progress->SetPos(0);

    std::vector<std::string> selected;
    for (const RouteTile& tile : tiles)
        if (tile.selected == 1) selected.push_back(tile.fileName);
    if (app.backup == 1) {
        progress->SetText(kStatusBackingUp);
        progress->SetPos(0);
        if (auto failed =
                BackUpTiles(tileFolder, plat::ResolvePath(route, kBackupFolder), selected)) {
            document.prompter().Message(*failed, plat::MessageButtons::Ok,
                                        plat::MessageIcon::Error);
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
            const int written =
                GenerateTileTerrain(tileFolder, name, document, 0, settings, counters, batch);
            PublishCounts(app, counters);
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

    const std::optional<fs::path> chosen = ChooseTileFolder(app, prompter, kTileChooserTitle);
    if (!chosen) return RunOutcome::Cancelled;
    const fs::path& folder = *chosen;

    LongCommandScope running(app);
    if (!RecoverTileFolder(folder, prompter) ||
        (app.backup == 1 && !RecoverTileFolder(plat::ResolvePath(folder, kBackupFolder), prompter)))
        return RunOutcome::Stopped;
    const std::unique_ptr<plat::Progress> progress =
        document.statusWindows().OpenStatus(kStatusGeneratingTiles);
    TileRunCounters counters;
    PublishCounts(app, counters);
    progress->SetText(kStatusReadingTerrain);
    progress->SetPos(0);
    const fs::path backupFolder = plat::ResolvePath(folder, kBackupFolder);
    if (app.backup == 1) {
        progress->SetText(kStatusBackingUp);
        progress->SetPos(0);
    }

    const std::optional<FolderTiles> listed =
        ListTilesForRun(app, prompter, folder, backupFolder, counters);
    if (!listed) return RunOutcome::Stopped;

    const TileWriterSettings settings = TileWriterSettingsOf(app);
    const int total = listed->total;
    TileCommits commits(folder, counters, app, prompter);
    for (const msts::HeightFile& entry : listed->tiles) {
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
        const int written =
            GenerateTileTerrain(folder, name, document, 0, settings, counters, batch);
        PublishCounts(app, counters);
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
