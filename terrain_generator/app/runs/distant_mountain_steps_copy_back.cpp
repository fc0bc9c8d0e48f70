// Step 5: the distant-mountain tiles and the terrain buffers that MSTS's route editor
// made for them move from the temporary route's "tiles" back into the route's lo_tiles.
#include <optional>

#include "msts/route_folders.h"
#include "msts/tile_name.h"
#include "platform/files.h"
#include "platform/prompts.h"
#include "terrain_generator/app/route/route_loading.h"
#include "terrain_generator/app/runs/distant_mountain_steps.h"
#include "terrain_generator/app/runs/tile_run.h"
#include "terrain_generator/app/state/ravok2_app.h"
#include "terrain_generator/input/grid/terrain_document.h"

namespace ravok {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kListedNamesAtMost = 20;

std::string ListOf(std::string_view heading, const std::vector<std::string>& names) {
    std::string text(heading);
    for (std::size_t i = 0; i < names.size() && i < kListedNamesAtMost; ++i)
        text += "\n" + names[i];
    if (names.size() > kListedNamesAtMost)
        text += "\n... and " + std::to_string(names.size() - kListedNamesAtMost) + " more";
    return text;
}

// "<file>: <reason>" of a failed copy.
std::string Why(const plat::ReplacementFailure& failure) {
    return failure.file.string() + ": " + plat::SystemErrorText(failure.error);
}

}  // namespace

RunOutcome CopyDistantMountainTilesBack(CRavok2App& app, CRavok2Doc& document,
                                        RouteChooser& chooser, const CopyBackFileOps& ops) {
    if (app.busy() || app.routeFolder.empty()) return RunOutcome::NotReady;
    plat::Prompter& prompter = document.prompter();
    const std::optional<fs::path> temporary = TemporaryRouteFolder(app, chooser);
    if (!temporary) return RunOutcome::Cancelled;
    LongCommandScope running(app);

    const fs::path temporaryTiles = plat::ResolvePath(*temporary, msts::kStandardTileFolder);
    auto [tiles, notTiles] = msts::SplitByTileName(msts::ListHeightFiles(temporaryTiles));
    if (!notTiles.empty()) prompter.Message(ListOf(kMsgNotTileFiles, notTiles));
    if (tiles.empty()) {
        prompter.Message(kMsgNoTemporaryTiles);
        return RunOutcome::Stopped;
    }

    // Whatever stops the copy is found before the first file moves.
    const fs::path loTiles = plat::ResolvePath(fs::path(app.routeFolder), msts::kDistantTileFolder);
    std::error_code ec;
    if (!fs::is_directory(loTiles, ec)) {
        prompter.Message(std::string(kMsgNoLoTilesFolder) + "\n" + loTiles.string() + "\n" +
                         std::string(kMsgTileCopyingAborted));
        return RunOutcome::Stopped;
    }
    for (const msts::HeightFile& entry : tiles)
        if (entry.size != kDistantHeightFileBytes) {
            prompter.Message(kMsgWrongTemporaryTileSize);
            return RunOutcome::Stopped;
        }

    // What a move killed half-way left is put back first, in both folders.
    if (!RecoverTileFolder(loTiles, prompter) || !RecoverTileFolder(temporaryTiles, prompter))
        return RunOutcome::Stopped;

    struct Companion {
        std::string_view suffix;
        std::string_view question;
        bool shading;  // made for the tile's heights: never kept beside other heights
    };
    static constexpr Companion kCompanions[] = {{"_e.raw", kMsgNeedEFile, true},
                                                {"_n.raw", kMsgNeedNFile, true},
                                                {".t", kMsgNeedTFile, false}};
    int moved = 0;
    std::vector<std::string> notMoved, leftBehind;
    for (const msts::HeightFile& entry : tiles) {
        const std::string& stem = *entry.tileName;
        // A tile's files reach the route as one (see FileReplacementBatch): after a kill
        // or a failing call the route's tile is wholly the old one or wholly the new.
        plat::FileReplacementBatch batch(loTiles);
        std::vector<fs::path> copied;
        std::optional<std::string> failed;
        for (const Companion& companion : kCompanions) {
            const std::string name = stem + std::string(companion.suffix);
            const fs::path from = plat::ResolvePath(temporaryTiles, name);
            const fs::path to = plat::ResolvePath(loTiles, name);
            if (batch.AddCopy(from, to)) {
                copied.push_back(from);
                continue;
            }
            if (batch.Failure()->file != from) {
                failed = Why(*batch.Failure());  // the route's side cannot be written
                break;
            }
            if (prompter.Message(companion.question, plat::MessageButtons::OkCancel,
                                 plat::MessageIcon::Question) != plat::Answer::Ok)
                return RunOutcome::Cancelled;
            // The route's own shading was made for the heights this move replaces.
            if (companion.shading) batch.AddRemoval(to);
        }
        const fs::path heightsFrom = plat::ResolvePath(temporaryTiles, entry.fileName);
        if (!failed) {
            if (batch.AddCopy(heightsFrom, plat::ResolvePath(loTiles, entry.fileName)))
                copied.push_back(heightsFrom);
            else
                failed = Why(*batch.Failure());
        }
        if (!failed && !batch.Commit()) failed = Why(*batch.Failure());
        if (failed) {
            notMoved.push_back(entry.fileName + " (" + *failed +
                               "; the route's tile was kept "
                               "as it was)");
            continue;
        }
        bool complete = true;  // every file that was moved left no copy behind
        for (const fs::path& from : copied)
            if (!ops.remove(from)) {
                leftBehind.push_back(from.filename().string());
                complete = false;
            }
        if (complete) ++moved;
    }
    if (!notMoved.empty() || !leftBehind.empty()) {
        std::string text = std::to_string(moved) + std::string(kMsgLoTilesCopiedOnly);
        if (!notMoved.empty()) text += "\n\n" + ListOf(kMsgTilesNotCopied, notMoved);
        if (!leftBehind.empty()) text += "\n\n" + ListOf(kMsgTemporaryNotRemoved, leftBehind);
        prompter.Message(text, plat::MessageButtons::Ok, plat::MessageIcon::Error);
        return RunOutcome::Stopped;
    }
    prompter.Message(std::to_string(moved) + std::string(kMsgLoTilesCopied));
    return RunOutcome::Reported;
}

}  // namespace ravok
