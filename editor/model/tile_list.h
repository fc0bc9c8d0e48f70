// A route's tile set: its standard tiles ("tiles" folder) or its distant-mountain tiles
// ("lo_tiles"), one per height file found there.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "editor/model/terrain_tile.h"

namespace tilvane {

class CTextureList;

// The number of files in `folder` whose names match `pattern` without regard to case; 0
// when none or the folder cannot be read.
int CountMatchingFiles(const std::filesystem::path& folder, std::string_view pattern);

class CTileList {
public:
    // The tiles in folder order (names sorted without regard to case). Their addresses
    // stay fixed until the next Load or Free.
    std::vector<CTerrainTile> tiles;

    // Reads every tile whose "*_y.raw" file lies in `tileFolder` (already resolved): its
    // name gives its place, its ".t" file (found without regard to case) its contents,
    // and each slot's texture gets its record in `textures`. A height file whose name is
    // no tile name is skipped; a tile whose ".t" cannot be read stays in the list,
    // unreadable. The extent grows to cover every tile: min of x and z, max of x + size
    // and z + size. 0 when no file matches or the folder cannot be read, else 1.
    int Load(const std::filesystem::path& tileFolder, int& minX, int& minZ, int& maxX,
             int& maxZ, CTextureList& textures);

    // Patches of the list whose main texture is `name`.
    int CountTextureUses(const std::string& name) const;

    void Free() { tiles.clear(); }
    std::size_t Count() const { return tiles.size(); }
};

// True when the standard and distant-mountain tiles together have fewer than two patches
// whose main texture is `name`, so a change to that texture affects one patch at most.
bool IsTextureUnshared(const std::string& name, const CTileList& standardTiles,
                       const CTileList& distantTiles);

}  // namespace tilvane
