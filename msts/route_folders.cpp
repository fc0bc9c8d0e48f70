#include "msts/route_folders.h"

#include "msts/tile_name.h"
#include "platform/files.h"

#include <utility>

namespace msts {

std::vector<HeightFile> ListHeightFiles(const std::filesystem::path& folder) {
    std::vector<HeightFile> files;
    const auto found = plat::FindFiles(folder, kHeightFilePattern);
    if (!found) return files;
    files.reserve(found->size());
    for (const plat::DirEntry& entry : *found) {
        if (entry.isDirectory) continue;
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

}  // namespace msts
