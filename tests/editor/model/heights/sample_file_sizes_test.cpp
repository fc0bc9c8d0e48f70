// A tile's terrain file says how many samples its grids hold; its sample files may hold
// fewer. The claim is checked against the files before any memory is taken for the
// grids, so a claim of the largest grid beside a short height file costs nothing, and
// the tiles beside such a tile answer as they would beside a tile that is not loaded.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/model/heights/height_samples.h"
#include "editor/model/terrain/terrain_file_reader.h"
#include "editor/model/terrain/tile_list.h"
#include "editor/model/textures/texture_record.h"
#include "tests/editor/model/terrain/terrain_test_support.h"
#include "tests/support/allocation_watch.h"
#include "tools/fixtures/installation/terrain_file_writer.h"
#include "tools/fixtures/installation/tile_names.h"

namespace tilvane {
namespace {

using namespace terrain_test;

constexpr std::size_t kNone = SIZE_MAX;  // no such file

// A standard tile at (x, 0) whose terrain file claims `grid` samples a side, with
// `heightBytes` of heights (every sample 100) and `shadingBytes` of shading indices.
CTerrainTile WriteTile(const fs::path& route, int x, int grid, std::size_t heightBytes,
                       std::size_t shadingBytes) {
    const std::string name = fixtures::EncodeTileName(x, 0, 1, fixtures::TileKind::Standard);
    const fs::path tiles = route / "tiles";
    fixtures::TerrainFileLayout layout;
    layout.gridCount = grid;
    WriteBytes(tiles / (name + ".t"), fixtures::EncodeTerrainFile(layout));
    std::vector<std::uint8_t> heights(heightBytes == kNone ? 0 : heightBytes);
    for (std::size_t i = 0; i < heights.size(); ++i) heights[i] = i % 2 == 0 ? 100 : 0;
    if (heightBytes != kNone) WriteBytes(tiles / (name + "_y.raw"), heights);
    if (shadingBytes != kNone)
        WriteBytes(tiles / (name + "_n.raw"), std::vector<std::uint8_t>(shadingBytes, 0));
    CTerrainTile tile;
    tile.tileName = name;
    tile.heightFile = tiles / (name + "_y.raw");
    ReadTerrainFile(tiles / (name + ".t"), tile);
    // Where the tile lies, as the route's scan would place it.
    tile.x = x;
    tile.z = 0;
    return tile;
}

TEST(SampleFileSizes, AClaimIsCheckedAgainstTheFilesBeforeMemoryIsTaken) {
    constexpr std::size_t kBig = 4096u * 4096u;  // the largest grid a terrain file may claim
    constexpr std::size_t kSmall = 64u * 64u;
    struct Case {
        const char* what;
        int grid;
        std::size_t heightBytes, shadingBytes;
        bool loads;
        const char* problemEnd;  // the end of the problem's text, after the file's path
    } cases[] = {
        {"largest claim, 2-byte heights", 4096, 2, kNone, false,
         "_y.raw is shorter than the tile's 33554432 bytes"},
        {"largest claim, empty heights", 4096, 0, kBig, false,
         "_y.raw is shorter than the tile's 33554432 bytes"},
        {"largest claim, 2-byte heights, whole shading", 4096, 2, kBig, false,
         "_y.raw is shorter than the tile's 33554432 bytes"},
        {"heights one byte short", 64, 2 * kSmall - 1, kNone, false,
         "_y.raw is shorter than the tile's 8192 bytes"},
        {"whole heights, shading one byte short", 64, 2 * kSmall, kSmall - 1, false,
         "_n.raw is shorter than the tile's 4096 bytes"},
        {"whole heights, empty shading", 64, 2 * kSmall, 0, false,
         "_n.raw is shorter than the tile's 4096 bytes"},
        {"whole heights, no shading: shaded from the heights", 64, 2 * kSmall, kNone, true, ""},
        {"whole files", 64, 2 * kSmall, kSmall, true, ""},
        {"longer files", 64, 2 * kSmall + 9, kSmall + 9, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder temp;
        CTileList list;
        // A whole neighbour to the west, loaded first.
        list.tiles.push_back(WriteTile(temp.path(), 0, 64, 2 * kSmall, kSmall));
        list.tiles.push_back(WriteTile(temp.path(), 1, c.grid, c.heightBytes, c.shadingBytes));
        CTerrainTile& neighbour = list.tiles[0];
        CTerrainTile& tile = list.tiles[1];
        ASSERT_TRUE(tile.readable);
        ASSERT_EQ(tile.gridCount, c.grid);
        ASSERT_EQ(tile.x, neighbour.x + 1);
        ASSERT_EQ(tile.z, neighbour.z);
        const double west = tile.x * 2048.0, south = tile.z * 2048.0;
        ASSERT_TRUE(LoadSamples(neighbour, temp.path(), kSeasonSummer));

        test_support::largestRequest = 0;
        const bool loaded = LoadSamples(tile, temp.path(), kSeasonSummer);
        const std::size_t largest = test_support::largestRequest;
        EXPECT_EQ(loaded, c.loads);
        EXPECT_EQ(tile.loaded, c.loads);
        const std::size_t count = std::size_t(c.grid) * std::size_t(c.grid);
        if (c.loads) {
            EXPECT_EQ(tile.heights.size(), count);
            EXPECT_EQ(tile.normals.size(), count);
            EXPECT_TRUE(tile.sampleProblem.empty()) << tile.sampleProblem;
            // The grids, once each; the heights' bytes are never all held beside them.
            EXPECT_LE(largest, 2 * count);
        } else {
            EXPECT_TRUE(tile.heights.empty());
            EXPECT_TRUE(tile.normals.empty());
            const std::string& p = tile.sampleProblem;
            const std::string end = c.problemEnd;
            ASSERT_GE(p.size(), end.size()) << p;
            EXPECT_EQ(p.substr(p.size() - end.size()), end);
            // Nothing the size of a grid was asked for: a path and a message.
            EXPECT_LT(largest, 4096u) << "largest allocation " << largest;
        }

        // On the tile: every sample is 100 × scale 1 + floor 0 when it loaded, else no
        // tile answers. Its western edge interpolates with the neighbour's east column,
        // which needs the tile's samples too.
        const double inside = GetTerrainElevation(west + 1024, south + 1024, list);
        const double across = GetTerrainElevation(west - 1, south + 1024, list);
        const double beside = GetTerrainElevation(west - 1024, south + 1024, list);
        EXPECT_DOUBLE_EQ(inside, c.loads ? 100.0 : kNoElevation);
        EXPECT_DOUBLE_EQ(across, c.loads ? 100.0 : kNoElevation);
        EXPECT_DOUBLE_EQ(beside, 100.0);
        EXPECT_EQ(GetTerrainSample(west + 1024, south + 1024, list, 0, 0, nullptr, nullptr),
                  c.loads ? 100.0 : kNoTileSample);

        // A second try reads the files again and answers the same.
        EXPECT_EQ(LoadSamples(tile, temp.path(), kSeasonSummer), c.loads);
        ReleaseTileTextures(tile);
        ReleaseTileTextures(neighbour);
    }
}

}  // namespace
}  // namespace tilvane
