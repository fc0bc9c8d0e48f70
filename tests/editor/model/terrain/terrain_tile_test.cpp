/*
 * Builds tiles from fixture-encoded terrain bytes and checks how unused shaders are removed and
 * where patches lie in the world. TileWith parses a file of patchesPerSide squared patches whose
 * texture indices cycle through the given list, over four textures t0 to t3. ShaderTextures
 * reduces each shader to the first letter of its name and its first slot's file, which is what the
 * cases compare. The cases expect a tile of 4 patches per side to have one shader per texture and
 * a tile of 16 to have a pair per texture, with both members of a used pair surviving.
 */
#include <gtest/gtest.h>

#include "editor/model/terrain/terrain_file_reader.h"
#include "tools/fixtures/installation/terrain_file_writer.h"

namespace tilvane {
namespace {

CTerrainTile TileWith(int patchesPerSide, const std::vector<int>& patchTextures) {
    fixtures::TerrainFileLayout fixture;
    fixture.patchesPerSide = patchesPerSide;
    fixture.textures = {"t0.ace", "t1.ace", "t2.ace", "t3.ace"};
    // The product is taken in int before widening; 16 per side gives 256 patches.
    const std::size_t count = std::size_t(patchesPerSide * patchesPerSide);
    for (std::size_t i = 0; i < count; ++i) {
        fixtures::TerrainPatchLayout p;
        // Index i modulo the list length repeats the list over the tile, so the list must not be
        // empty.
        p.texture = patchTextures[i % patchTextures.size()];
        fixture.patches.push_back(p);
    }
    const std::vector<std::uint8_t> bytes = fixtures::EncodeTerrainFile(fixture);
    CTerrainTile tile;
    // A parse failure reports the tile's problem text but still returns the tile.
    EXPECT_TRUE(ParseTerrainFile(bytes.data(), bytes.size(), tile)) << tile.problem;
    return tile;
}

std::vector<std::string> ShaderTextures(const CTerrainTile& t) {
    std::vector<std::string> names;
    for (const TerrainShader& s : t.shaders)
        names.push_back(s.name.utf8.substr(0, 1) + ":" + s.slots[0].fileName.utf8);
    return names;
}

TEST(TerrainTile, UnusedShadersAndTheirPartnersDisappear) {
    struct Case {
        const char* name;
        int patchesPerSide;
        std::vector<int> used;  // shader of each patch, repeated over the tile
        std::vector<std::string> shadersAfter;
        // These indices cover only the first patches; the loop further on checks every patch
        // through its texture.
        std::vector<int> indicesAfter;  // of the first patches, in the same order
    };
    const Case cases[] = {
        {"distant mountain, two neighbours unused", 4, {0, 3}, {"T:t0.ace", "T:t3.ace"}, {0, 1}},
        {"distant mountain, the first unused",
         4,
         {2, 1, 3},
         {"T:t1.ace", "T:t2.ace", "T:t3.ace"},
         {1, 0, 2}},
        {"distant mountain, all used",
         4,
         {3, 2, 1, 0},
         {"T:t0.ace", "T:t1.ace", "T:t2.ace", "T:t3.ace"},
         {3, 2, 1, 0}},
        {"standard, pairs go together",
         16,
         {0, 3},
         {"D:t0.ace", "D:t3.ace", "A:t0.ace", "A:t3.ace"},
         {0, 1}},
        {"standard, only the last used", 16, {3}, {"D:t3.ace", "A:t3.ace"}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTerrainTile tile = TileWith(c.patchesPerSide, c.used);
        tile.DropUnusedShaders();
        EXPECT_EQ(ShaderTextures(tile), c.shadersAfter);
        for (std::size_t i = 0; i < c.indicesAfter.size(); ++i)
            EXPECT_EQ(tile.patches[i].shaderIndex, c.indicesAfter[i]) << i;
        // Every patch still shows the texture it showed.
        for (std::size_t i = 0; i < tile.patches.size(); ++i)
            EXPECT_EQ(tile.shaders[std::size_t(tile.patches[i].shaderIndex)].slots[0].fileName.utf8,
                      std::string("t").append(std::to_string(c.used[i % c.used.size()])) + ".ace");
    }
}

// With x 3, z -2 and size 2, the tile spans x 6144 to 10240 and y -4096 up to 0, so each of its 4
// patches per side is 1024 wide. Patch 0 touches the west edge x0 and the north edge y1, patch 15
// touches the east and south edges, and patch 4 starts the second row, 1024 below the top.
TEST(TerrainTile, PatchZeroIsTheNorthWestPatch) {
    CTerrainTile tile = TileWith(4, {0});
    tile.x = 3;
    tile.z = -2;
    tile.size = 2;
    const DRect world = tile.GetWorldRect();
    EXPECT_EQ(world.x0, 3 * 2048.0);
    EXPECT_EQ(world.y1, 0.0);
    const DRect first = tile.GetPatchRect(0);
    EXPECT_EQ(first.x0, 3 * 2048.0);
    EXPECT_EQ(first.y1, 0.0);
    EXPECT_EQ(first.x1 - first.x0, 1024.0);
    const DRect last = tile.GetPatchRect(15);
    EXPECT_EQ(last.x1, 5 * 2048.0);
    EXPECT_EQ(last.y0, -2 * 2048.0);
    const DRect row1 = tile.GetPatchRect(4);
    EXPECT_EQ(row1.x0, 3 * 2048.0);
    EXPECT_EQ(row1.y1, -1024.0);
}

}  // namespace
}  // namespace tilvane
