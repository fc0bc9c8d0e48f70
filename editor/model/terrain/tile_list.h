// A route's tile set: its standard tiles ("tiles" folder) or its distant-mountain tiles
// ("lo_tiles"), one per height file found there.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "editor/model/terrain/terrain_tile.h"

namespace tilvane {

class CTextureList;

// The number of files in `folder` whose names match `pattern` without regard to case; 0
// when none or the folder cannot be read.
int CountMatchingFiles(const std::filesystem::path& folder, std::string_view pattern);

// Which tiles of a list cover a tile cell, by the cell's tile coordinate, so a lookup
// of a world point's tile costs the same for 4 tiles as for 4000. Holds list positions
// in list order, so "the first tile of the list that covers the cell" comes out as a
// search of the list would find it. Built from the tiles' places only: loading or
// releasing a tile's samples leaves it valid.
class CTileIndex {
public:
    void Build(const std::vector<CTerrainTile>& tiles);
    // True while every tile still has the place and size it was built with.
    bool Matches(const std::vector<CTerrainTile>& tiles) const;

    // List positions of the tiles covering cell (tx, tz), in list order; tiles larger than
    // kLargeTile tiles a side are not among them (see LargeTiles).
    std::span<const int> TilesAt(int tx, int tz) const;
    // List positions, in order, of the tiles too large to enter cell by cell (a route's
    // tile names allow sides of thousands of tiles); the caller tests them itself.
    const std::vector<int>& LargeTiles() const { return large_; }
    static constexpr int kLargeTile = 64;

private:
    struct Place {
        int x, z, size;
        bool operator==(const Place&) const = default;
    };
    static std::uint64_t Key(int tx, int tz) {
        return (std::uint64_t(std::uint32_t(tx)) << 32) | std::uint32_t(tz);
    }
    std::vector<Place> places_;
    std::vector<int> positions_;  // the cells' lists one after another
    std::unordered_map<std::uint64_t, std::pair<int, int>> cells_;  // key -> (first, count)
    std::vector<int> large_;
};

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
    int Load(const std::filesystem::path& tileFolder, int& minX, int& minZ, int& maxX, int& maxZ,
             CTextureList& textures);

    // Patches of the list whose main texture is `name`.
    int CountTextureUses(const std::string& name) const;

    void Free() {
        tiles.clear();
        patchArena_.reset();
    }
    std::size_t Count() const { return tiles.size(); }

    // The index of the tiles as they are placed now; rebuilt when tiles were added,
    // removed or moved since the last call. Checking costs a pass over the list, so
    // callers that look up many points take it once.
    const CTileIndex& Index() const;

private:
    std::shared_ptr<PatchArena> patchArena_;  // the patches of the tiles of the last Load
    mutable CTileIndex index_;
    mutable bool indexBuilt_ = false;
};

// True when the standard and distant-mountain tiles together have fewer than two patches
// whose main texture is `name`, so a change to that texture affects one patch at most.
bool IsTextureUnshared(const std::string& name, const CTileList& standardTiles,
                       const CTileList& distantTiles);

}  // namespace tilvane
