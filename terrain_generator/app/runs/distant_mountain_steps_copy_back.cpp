// Step 5: the distant-mountain tiles and the terrain buffers that MSTS's route editor
// made for them move from the temporary route's "tiles" back into the route's lo_tiles.
#include "terrain_generator/app/runs/distant_mountain_steps.h"

#include <optional>

#include "msts/route_folders.h"
#include "msts/tile_name.h"
#include "platform/files.h"
#include "platform/prompts.h"
#include "terrain_generator/app/state/ravok2_app.h"
#include "terrain_generator/app/route/route_loading.h"
#include "terrain_generator/input/terrain_document.h"

namespace ravok {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kListedNamesAtMost = 20;

std::string ListOf(std::string_view heading, const std::vector<std::string>& names) {
    std::string text(heading);
    for (std::size_t i = 0; i < names.size() && i < kListedNamesAtMost; ++i) text += "\n" + names[i];
    if (names.size() > kListedNamesAtMost)
        text += "\n... and " + std::to_string(names.size() - kListedNamesAtMost) + " more";
    return text;
}

// Copies one file over the route's and removes the temporary one once it is there.
bool Move(const fs::path& fromFolder, const fs::path& toFolder, const std::string& name) {
    const fs::path from = plat::ResolvePath(fromFolder, name);
    if (!plat::CopyFile(from, plat::ResolvePath(toFolder, name))) return false;
    plat::DeleteFile(from);
    return true;
}

}  // namespace

RunOutcome CopyDistantMountainTilesBack(CRavok2App& app, CRavok2Doc& document, RouteChooser& chooser) {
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
    std::vector<std::string> notMoved;
    for (const msts::HeightFile& entry : tiles) {
        const std::string& stem = *entry.tileName;
        for (const Companion& companion : kCompanions) {
            if (Move(temporaryTiles, loTiles, stem + std::string(companion.suffix))) continue;
            if (prompter.Message(companion.question, plat::MessageButtons::OkCancel,
                                 plat::MessageIcon::Question) != plat::Answer::Ok)
                return RunOutcome::Cancelled;
        }
        if (Move(temporaryTiles, loTiles, entry.fileName))
            ++moved;
        else
            notMoved.push_back(entry.fileName);
    }

    if (!notMoved.empty()) {
        prompter.Message(std::to_string(moved) + std::string(kMsgLoTilesCopiedOnly) + "\n\n" +
                             ListOf(kMsgTilesNotCopied, notMoved),
                         plat::MessageButtons::Ok, plat::MessageIcon::Error);
        return RunOutcome::Stopped;
    }
    prompter.Message(std::to_string(moved) + std::string(kMsgLoTilesCopied));
    return RunOutcome::Reported;
}

}  // namespace ravok
