// Step 5: the distant-mountain tiles and the terrain buffers that MSTS's route editor
// made for them move from the temporary route's "tiles" back into the route's lo_tiles.
#include <optional>

#include "msts/route_folders.h"
#include "msts/tile_name.h"
#include "platform/files.h"
#include "platform/prompts.h"
#include "terrain_generator/app/route/route_loading.h"
#include "terrain_generator/app/runs/distant_mountain_steps.h"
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

enum class MoveResult { Moved, NotCopied, LeftBehind };

// Copies one file over the route's and removes the temporary one once it is there. A
// copy that stays behind is a failure too: the next Step 3 refuses a temporary route
// whose tiles folder is not empty.
MoveResult Move(const CopyBackFileOps& ops, const fs::path& fromFolder, const fs::path& toFolder,
                const std::string& name) {
    const fs::path from = plat::ResolvePath(fromFolder, name);
    if (!ops.copy(from, plat::ResolvePath(toFolder, name))) return MoveResult::NotCopied;
    return ops.remove(from) ? MoveResult::Moved : MoveResult::LeftBehind;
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

    struct Companion {
        std::string_view suffix;
        std::string_view question;
    };
    static constexpr Companion kCompanions[] = {
        {"_e.raw", kMsgNeedEFile}, {"_n.raw", kMsgNeedNFile}, {".t", kMsgNeedTFile}};
    int moved = 0;
    std::vector<std::string> notMoved, leftBehind;
    for (const msts::HeightFile& entry : tiles) {
        const std::string& stem = *entry.tileName;
        bool complete = true;  // every file that was moved left no copy behind
        for (const Companion& companion : kCompanions) {
            const std::string name = stem + std::string(companion.suffix);
            const MoveResult result = Move(ops, temporaryTiles, loTiles, name);
            if (result == MoveResult::Moved) continue;
            if (result == MoveResult::LeftBehind) {
                leftBehind.push_back(name);
                complete = false;
                continue;
            }
            if (prompter.Message(companion.question, plat::MessageButtons::OkCancel,
                                 plat::MessageIcon::Question) != plat::Answer::Ok)
                return RunOutcome::Cancelled;
        }
        switch (Move(ops, temporaryTiles, loTiles, entry.fileName)) {
        case MoveResult::Moved:
            if (complete) ++moved;
            break;
        case MoveResult::LeftBehind:
            leftBehind.push_back(entry.fileName);
            break;
        case MoveResult::NotCopied:
            notMoved.push_back(entry.fileName);
            break;
        }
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
