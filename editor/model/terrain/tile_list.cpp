#include "editor/model/terrain/tile_list.h"

#include <algorithm>

#include "editor/model/log/log_file.h"
#include "editor/model/terrain/terrain_file_reader.h"
#include "msts/route_folders.h"
#include "msts/tile_name.h"
#include "platform/files.h"
#include "platform/memory/large_blocks.h"

namespace tilvane {

int CountMatchingFiles(const std::filesystem::path& folder, std::string_view pattern) {
    auto found = plat::FindFiles(folder, pattern);
    if (!found) return 0;
    return int(std::count_if(found->begin(), found->end(),
                             [](const plat::DirEntry& e) { return !e.isDirectory; }));
}

int CTileList::Load(const std::filesystem::path& tileFolder, int& minX, int& minZ, int& maxX,
                    int& maxZ, CTextureList& textures) {
    tiles.clear();
    patchArena_ = std::make_shared<PatchArena>();
    // One search: the list is exactly what it found, however the folder changes meanwhile.
    std::vector<msts::PassedOverHeightFile> passedOver;
    const std::vector<msts::HeightFile> found = msts::ListHeightFiles(tileFolder, &passedOver);
    // A name in two spellings is one tile where the route comes from: one is read, and
    // the log says which file was not.
    for (const msts::PassedOverHeightFile& twin : passedOver)
        WriteLogMessage("Height file " + (tileFolder / twin.fileName).string() +
                        " passed over: " + twin.keptName +
                        " has the same name but for letter case and is read instead\n");
    if (found.empty()) return 0;
    tiles.reserve(found.size());
    // Written once, tile by tile, like the arena: in large pages where the list is big
    // enough to hold some.
    plat::AdviseLargePages(tiles.data(), tiles.capacity() * sizeof(CTerrainTile));
    // The ".t" files are beside the height files: one more listing of the folder resolves
    // all their names, in place of a look-up on the disk for each.
    const plat::FolderNames names(tileFolder, "*.t");
    const std::string inFolder = (tileFolder / "").string();  // ends in the separator
    for (const msts::HeightFile& entry : found) {
        if (!entry.tileName) {
            WriteLogMessage("Height file " + (tileFolder / entry.fileName).string() +
                            " skipped: its name is no tile name\n");
            continue;
        }
        CTerrainTile& tile = tiles.emplace_back();
        tile.fileName = entry.fileName;
        tile.tileName = *entry.tileName;
        tile.size = msts::DecodeTileName(tile.x, tile.z, tile.tileName);
        tile.patches = PatchArray(PatchAllocator<TerrainPatch>(patchArena_));
        tile.shaders = TileArray<TerrainShader>(PatchAllocator<TerrainShader>(patchArena_));
        tile.heightFile = inFolder + entry.fileName;
        tile.terrainFile = inFolder + names.Resolve(tile.tileName + ".t");
        if (ReadTerrainFile(tile.terrainFile, tile)) BindTextureRecords(tile, textures);
        minX = std::min(minX, tile.x);
        minZ = std::min(minZ, tile.z);
        maxX = std::max(maxX, tile.x + tile.size);
        maxZ = std::max(maxZ, tile.z + tile.size);
    }
    return tiles.empty() ? 0 : 1;
}

void CTileIndex::Build(const std::vector<CTerrainTile>& tiles) {
    places_.clear();
    positions_.clear();
    cells_.clear();
    large_.clear();
    places_.reserve(tiles.size());
    std::unordered_map<std::uint64_t, std::vector<int>> lists;
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const CTerrainTile& t = tiles[i];
        places_.push_back({t.x, t.z, t.size});
        if (t.size <= 0) continue;  // covers no cell
        if (t.size > kLargeTile) {
            large_.push_back(int(i));
            continue;
        }
        for (int dz = 0; dz < t.size; ++dz)
            for (int dx = 0; dx < t.size; ++dx) lists[Key(t.x + dx, t.z + dz)].push_back(int(i));
    }
    cells_.reserve(lists.size());
    for (const auto& [key, list] : lists) {
        cells_[key] = {int(positions_.size()), int(list.size())};
        positions_.insert(positions_.end(), list.begin(), list.end());
    }
}

bool CTileIndex::Matches(const std::vector<CTerrainTile>& tiles) const {
    if (tiles.size() != places_.size()) return false;
    for (std::size_t i = 0; i < tiles.size(); ++i)
        if (!(places_[i] == Place{tiles[i].x, tiles[i].z, tiles[i].size})) return false;
    return true;
}

std::span<const int> CTileIndex::TilesAt(int tx, int tz) const {
    const auto found = cells_.find(Key(tx, tz));
    if (found == cells_.end()) return {};
    return std::span<const int>(positions_)
        .subspan(std::size_t(found->second.first), std::size_t(found->second.second));
}

const CTileIndex& CTileList::Index() const {
    if (!indexBuilt_ || !index_.Matches(tiles)) {
        index_.Build(tiles);
        indexBuilt_ = true;
    }
    return index_;
}

int CTileList::CountTextureUses(const std::string& name) const {
    int count = 0;
    for (const CTerrainTile& tile : tiles) count += tile.CountTextureUses(name);
    return count;
}

bool IsTextureUnshared(const std::string& name, const CTileList& standardTiles,
                       const CTileList& distantTiles) {
    return standardTiles.CountTextureUses(name) + distantTiles.CountTextureUses(name) < 2;
}

}  // namespace tilvane
