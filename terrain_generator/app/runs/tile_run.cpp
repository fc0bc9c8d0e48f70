/*
 * Shared helpers for tile runs: naming a height file's terrain file, backing up tiles as one
 * committed batch of copies, putting back replacements that a killed run left, wording failures,
 * publishing counters to the app, choosing a tile folder and listing its tiles. ListTilesForRun
 * lists height files once, counts non-tile names and duplicate spellings as skipped, backs up the
 * remaining tiles when backup == 1, and returns those tiles with a total covering all three
 * groups. The run steps call RecoverTileFolder on a folder before listing or writing it.
 */
#include "terrain_generator/app/runs/tile_run.h"

#include <cerrno>

#include "msts/tile_name.h"
#include "platform/files.h"
#include "platform/prompts.h"
#include "terrain_generator/app/route/route_chooser.h"
#include "terrain_generator/app/runs/create_terrain_run.h"
#include "terrain_generator/app/state/ravok2_app.h"

namespace ravok {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kHeightSuffixLength = 6;  // "_y.raw"
// A message box with thousands of names is no use to anyone; the rest are counted.
constexpr std::size_t kListedNamesAtMost = 20;

}  // namespace

// Expects a name ending in the 6-character height suffix; for example, "abc_y.raw" gives "abc.t".
std::string TerrainFileNameOf(const std::string& heightFileName) {
    return heightFileName.substr(0, heightFileName.size() - kHeightSuffixLength) + ".t";
}

std::string CopyFailure(const fs::path& from, const fs::path& to) {
    return from.string() + "\nto " + to.string() + ".";
}

std::optional<std::string> BackUpTiles(const fs::path& tileFolder, const fs::path& backupFolder,
                                       const std::vector<std::string>& heightFileNames) {
    // Every failure ends with the nothing-written text. The system error is added only when the
    // batch recorded a failure.
    const auto failure = [](const fs::path& from, const fs::path& to,
                            const plat::ReplacementFailure* why = nullptr) {
        std::string text = std::string(kMsgBackupFailed) + " " + CopyFailure(from, to) + "\n";
        if (why) text += why->file.string() + ": " + plat::SystemErrorText(why->error) + ".\n";
        return text + std::string(kMsgBackupNothingWritten);
    };
    // If the backup folder cannot be made, the failure names the tile folder and the backup
    // folder.
    if (!plat::MakeFolder(backupFolder)) return failure(tileFolder, backupFolder);
    // The copies are committed as one: a backup folder never holds a tile's heights from
    // this run beside its terrain file from an earlier one.
    plat::FileReplacementBatch copies(backupFolder);
    for (const std::string& name : heightFileNames)
        for (const std::string& file : {name, TerrainFileNameOf(name)}) {
            const fs::path from = plat::ResolvePath(tileFolder, file);
            const fs::path to = backupFolder / file;
            // The first copy that fails to add returns at once, before Commit, so nothing from
            // this backup is committed.
            if (!copies.AddCopy(from, to)) return failure(from, to, &*copies.Failure());
        }
    if (!copies.Commit()) return failure(tileFolder, backupFolder, &*copies.Failure());
    return std::nullopt;
}

bool RecoverTileFolder(const fs::path& folder, plat::Prompter& prompter) {
    // Nothing and PutBack both leave the folder as it was before the killed run, so the run may go
    // on.
    const plat::Recovery recovery = plat::RecoverReplacements(folder);
    switch (recovery.outcome) {
    case plat::RecoveryOutcome::Nothing:
    case plat::RecoveryOutcome::PutBack:
        return true;
    case plat::RecoveryOutcome::InUse:
        prompter.Message("Another program is writing the tiles in " + folder.string() +
                             " now.\nNo tile has been written.",
                         plat::MessageButtons::Ok, plat::MessageIcon::Error);
        return false;
    case plat::RecoveryOutcome::Failed:
        break;
    }
    const plat::ReplacementFailure failure =
        recovery.failure.value_or(plat::ReplacementFailure{folder, EIO, false});
    prompter.Message("can't put back the tiles that an earlier run left half-written in " +
                         folder.string() + ": " + failure.file.string() + ": " +
                         plat::SystemErrorText(failure.error) + ".\nNo tile has been written.",
                     plat::MessageButtons::Ok, plat::MessageIcon::Error);
    return false;
}

std::string CommitFailureText(const fs::path& folder, const plat::ReplacementFailure& failure,
                              int tiles) {
    // The tile the failing file belongs to, when it is one of a tile's files.
    const std::string name = failure.file.filename().string();
    // Each tile file suffix is tried without regard to case. For example, "abc.T" gives the stem
    // "abc", and the failure is worded per tile only if "abc_y.raw" parses as a tile name.
    for (std::string_view suffix : {"_y.raw", ".t", "_n.raw", "_e.raw"}) {
        // A name no longer than the suffix cannot have a stem, so it is skipped.
        if (name.size() <= suffix.size()) continue;
        const std::string stem = name.substr(0, name.size() - suffix.size());
        if (plat::NameEqualNoCase(name.substr(stem.size()), suffix) &&
            msts::TileNameOfHeightFile(stem + "_y.raw"))
            return TileWriteFailureText(stem, failure, tiles);
    }
    std::string text = "can't write the tiles in " + folder.string() + ": " +
                       failure.file.string() + ": " + plat::SystemErrorText(failure.error) + ".\n";
    // If the files could not be put back, the text says they will be restored later instead of
    // claiming the last tiles were kept.
    if (!failure.putBack)
        return text +
               "The tiles could not be put back yet: the next run, or opening the route in the "
               "editor, puts them back as they were.";
    // For example, tiles = 1 gives "The 1 tile written last was kept as they were".
    return text + "The " + std::to_string(tiles) +
           (tiles == 1 ? " tile written last was" : " tiles written last were") +
           " kept as they were; they are not counted as updated.";
}

// Copies the counters into the app's fields, which is where they are shown outside the run.
void PublishCounts(CRavok2App& app, const TileRunCounters& counters) {
    app.updatedTileCount = counters.updatedTileCount;
    app.skippedTileCount = counters.skippedTileCount;
}

std::string NotTilesMessage(const std::vector<std::string>& names) {
    std::string text(kMsgNotTileFiles);
    // At most 20 names are listed; for example, 25 names give 20 lines and then "... and 5 more".
    for (std::size_t i = 0; i < names.size() && i < kListedNamesAtMost; ++i)
        text += "\n" + names[i];
    if (names.size() > kListedNamesAtMost)
        text += "\n... and " + std::to_string(names.size() - kListedNamesAtMost) + " more";
    return text;
}

std::string PassedOverMessage(const std::vector<msts::PassedOverHeightFile>& files) {
    std::string text(kMsgPassedOverTileFiles);
    for (std::size_t i = 0; i < files.size() && i < kListedNamesAtMost; ++i)
        text += "\n" + files[i].fileName + " (" + files[i].keptName + " is used)";
    if (files.size() > kListedNamesAtMost)
        text += "\n... and " + std::to_string(files.size() - kListedNamesAtMost) + " more";
    return text;
}

std::optional<fs::path> ChooseTileFolder(const CRavok2App& app, plat::Prompter& prompter,
                                         std::string_view title) {
    plat::OpenFileRequest request;
    request.title = std::string(title);
    request.defaultExtension = std::string(kTileChooserExtension);
    request.filters = plat::ParseFilterList(kTileChooserFilter);
    request.initialFolder = RoutesFolder(app.mstsPath);
    request.mustExist = true;
    const auto picked = prompter.OpenFiles(request);
    // A cancelled dialog, an empty selection or an empty first name all count as no choice.
    if (!picked || picked->empty() || picked->front().empty()) return std::nullopt;
    return fs::path(picked->front()).parent_path();
}

std::optional<FolderTiles> ListTilesForRun(CRavok2App& app, plat::Prompter& prompter,
                                           const fs::path& folder, const fs::path& backupFolder,
                                           TileRunCounters& counters) {
    // One search: the list is fixed here, whatever appears in the folder later.
    std::vector<msts::PassedOverHeightFile> twins;
    // Duplicate spellings of a tile are collected into twins while the files are listed, and the
    // files are then split into tiles and non-tiles.
    auto [tiles, notTiles] = msts::SplitByTileName(msts::ListHeightFiles(folder, &twins));
    // An error is shown only when the folder has no height files of any kind; only non-tiles still
    // goes on with no tiles.
    if (tiles.empty() && notTiles.empty()) {
        prompter.Message((folder / msts::kHeightFilePattern).string() +
                         std::string(kMsgNoTileFiles));
        return std::nullopt;
    }
    if (!notTiles.empty()) {
        // Non-tiles are counted as skipped at once, so the run's counts already include them
        // before any tile is written.
        counters.skippedTileCount += int(notTiles.size());
        PublishCounts(app, counters);
        prompter.Message(NotTilesMessage(notTiles));
    }
    // A tile in two spellings is written once, under the name a lookup finds.
    if (!twins.empty()) {
        counters.skippedTileCount += int(twins.size());
        PublishCounts(app, counters);
        prompter.Message(PassedOverMessage(twins));
    }
    if (app.backup == 1) {
        std::vector<std::string> names;
        for (const msts::HeightFile& entry : tiles) names.push_back(entry.fileName);
        // Only real tiles are backed up; non-tiles and passed-over spellings are not copied.
        if (auto failed = BackUpTiles(folder, backupFolder, names)) {
            prompter.Message(*failed, plat::MessageButtons::Ok, plat::MessageIcon::Error);
            return std::nullopt;
        }
    }
    FolderTiles result;
    // For example, 10 tiles, 2 non-tiles and 1 twin give a total of 13, with 3 already counted as
    // skipped.
    result.total = int(tiles.size() + notTiles.size() + twins.size());
    result.tiles = std::move(tiles);
    return result;
}

}  // namespace ravok
