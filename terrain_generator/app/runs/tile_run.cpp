#include "terrain_generator/app/runs/tile_run.h"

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

std::string TerrainFileNameOf(const std::string& heightFileName) {
    return heightFileName.substr(0, heightFileName.size() - kHeightSuffixLength) + ".t";
}

std::string CopyFailure(const fs::path& from, const fs::path& to) {
    return from.string() + "\nto " + to.string() + ".";
}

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

void PublishCounts(CRavok2App& app, const TileRunCounters& counters) {
    app.updatedTileCount = counters.updatedTileCount;
    app.skippedTileCount = counters.skippedTileCount;
}

std::string NotTilesMessage(const std::vector<std::string>& names) {
    std::string text(kMsgNotTileFiles);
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
    if (!picked || picked->empty() || picked->front().empty()) return std::nullopt;
    return fs::path(picked->front()).parent_path();
}

std::optional<FolderTiles> ListTilesForRun(CRavok2App& app, plat::Prompter& prompter,
                                           const fs::path& folder, const fs::path& backupFolder,
                                           TileRunCounters& counters) {
    // One search: the list is fixed here, whatever appears in the folder later.
    std::vector<msts::PassedOverHeightFile> twins;
    auto [tiles, notTiles] = msts::SplitByTileName(msts::ListHeightFiles(folder, &twins));
    if (tiles.empty() && notTiles.empty()) {
        prompter.Message((folder / msts::kHeightFilePattern).string() +
                         std::string(kMsgNoTileFiles));
        return std::nullopt;
    }
    if (!notTiles.empty()) {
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
        if (auto failed = BackUpTiles(folder, backupFolder, names)) {
            prompter.Message(*failed, plat::MessageButtons::Ok, plat::MessageIcon::Error);
            return std::nullopt;
        }
    }
    FolderTiles result;
    result.total = int(tiles.size() + notTiles.size() + twins.size());
    result.tiles = std::move(tiles);
    return result;
}

}  // namespace ravok
