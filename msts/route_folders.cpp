#include "msts/route_folders.h"

#include <utility>

#include "msts/tile_name.h"
#include "platform/files.h"

namespace msts {

std::vector<HeightFile> ListHeightFiles(const std::filesystem::path& folder,
                                        std::vector<PassedOverHeightFile>* passedOver) {
    std::vector<HeightFile> files;
    const auto found = plat::FindFiles(folder, kHeightFilePattern);
    if (!found) return files;
    files.reserve(found->size());
    // The listing sorts names without regard to case, ties by their bytes: names that
    // differ only in case stand side by side, the one to keep first.
    for (const plat::DirEntry& entry : *found) {
        if (entry.isDirectory) continue;
        if (!files.empty() && plat::NameEqualNoCase(files.back().fileName, entry.name)) {
            if (passedOver) passedOver->push_back({entry.name, files.back().fileName});
            continue;
        }
        files.push_back({entry.name, TileNameOfHeightFile(entry.name), entry.size});
    }
    return files;
}

TileHeightFiles SplitByTileName(std::vector<HeightFile> files) {
    TileHeightFiles split;
    for (HeightFile& file : files) {
        if (file.tileName)
            split.tiles.push_back(std::move(file));
        else
            split.notTiles.push_back(std::move(file.fileName));
    }
    return split;
}

namespace {

// "folder/pattern" split at its last separator of either kind; a bare pattern searches
// the current folder.
void SplitPattern(std::string_view full, std::string& folder, std::string& pattern) {
    const std::size_t cut = full.find_last_of("/\\");
    if (cut == std::string_view::npos) {
        folder = ".";
        pattern = std::string(full);
        return;
    }
    folder = cut == 0 ? std::string(1, '/') : std::string(full.substr(0, cut));
    pattern = std::string(full.substr(cut + 1));
}

}  // namespace

std::optional<RouteFolderSearch> SearchRouteFolders(std::string_view searchPattern) {
    std::string folder, pattern;
    SplitPattern(searchPattern, folder, pattern);
    const std::filesystem::path resolved = !folder.empty() && folder.front() == '/'
                                               ? plat::ResolvePath({}, folder)
                                               : plat::ResolvePath(".", folder);
    const auto found = plat::FindFiles(resolved, pattern);
    if (!found) return std::nullopt;
    RouteFolderSearch search;
    // FindFiles leaves out "." and "..", which the installation's own search finds too.
    search.foundAnything = !found->empty() || plat::MatchesPattern(".", pattern) ||
                           plat::MatchesPattern("..", pattern);
    // FindFiles already sorts as the installation's own listing does.
    for (const plat::DirEntry& entry : *found)
        if (entry.isDirectory && !entry.name.empty() && entry.name.front() != '.')
            search.routes.push_back(entry.name);
    return search;
}

std::optional<std::vector<std::string>> ListRouteFolders(std::string_view searchPattern) {
    std::optional<RouteFolderSearch> search = SearchRouteFolders(searchPattern);
    if (!search) return std::nullopt;
    return std::move(search->routes);
}

}  // namespace msts
