// The tile list's patch arena: arrays of any size come out aligned and whole, copies of
// a tile leave the arena alone and outlive it, and a list's tiles keep their patches
// there.
#include "editor/model/terrain/patch_arena.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "editor/model/terrain/terrain_tile.h"

namespace tilvane {
namespace {

TEST(PatchArena, HandsOutAlignedArraysOfAnySizeThatDoNotOverlap) {
    PatchArena arena;
    std::vector<std::pair<unsigned char*, std::size_t>> arrays;
    // Small ones, one larger than any block, then small ones again.
    for (std::size_t bytes : {std::size_t(1), std::size_t(104 * 256), std::size_t(3),
                              std::size_t(40) << 20, std::size_t(104 * 16), std::size_t(0)}) {
        auto* p = static_cast<unsigned char*>(arena.Allocate(bytes, 8));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(std::uintptr_t(p) % 8, 0u) << bytes;
        for (std::size_t i = 0; i < bytes; i += 4096) p[i] = 0x5A;
        if (bytes > 0) p[bytes - 1] = 0x5A;
        arrays.emplace_back(p, bytes);
    }
    for (std::size_t i = 0; i < arrays.size(); ++i)
        for (std::size_t j = i + 1; j < arrays.size(); ++j) {
            const auto [a, an] = arrays[i];
            const auto [b, bn] = arrays[j];
            EXPECT_TRUE(a + an <= b || b + bn <= a) << i << " and " << j << " overlap";
        }
    EXPECT_GE(arena.BytesInUse(), (std::size_t(40) << 20) + 104 * 272);
}

TEST(PatchArena, CopiedTilesTakeTheHeapAndOutliveTheArena) {
    CTerrainTile copy;
    std::size_t inUse = 0;
    {
        auto arena = std::make_shared<PatchArena>();
        CTerrainTile tile;
        tile.patches = PatchArray(PatchAllocator<TerrainPatch>(arena));
        tile.patches.resize(256);
        tile.patches[255].u = 0.5f;
        inUse = arena->BytesInUse();
        EXPECT_GE(inUse, 256 * sizeof(TerrainPatch));
        copy = tile;
        CTerrainTile constructed(tile);
        EXPECT_EQ(constructed.patches.get_allocator().Arena(), nullptr);
        EXPECT_EQ(arena->BytesInUse(), inUse);  // neither copy grew it
        EXPECT_EQ(constructed.patches[255].u, 0.5f);
        // A tile moved out keeps the arena alive for its patches.
        CTerrainTile moved(std::move(tile));
        arena.reset();
        EXPECT_EQ(moved.patches[255].u, 0.5f);
        moved.patches[0].v = 0.25f;
    }
    ASSERT_EQ(copy.patches.size(), 256u);
    EXPECT_EQ(copy.patches[255].u, 0.5f);
}

}  // namespace
}  // namespace tilvane
