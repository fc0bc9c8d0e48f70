// Elevation queries over loaded tiles, and the hill-shade palette.
#include "editor/model/heights/height_samples.h"

#include <bit>
#include <cmath>
#include <iomanip>
#include <numbers>
#include <random>

#include <gtest/gtest.h>

#include "editor/model/heights/shade_palette.h"
#include "editor/model/terrain/tile_list.h"

namespace tilvane {
namespace {

constexpr int kGrid = 4;
constexpr double kSpacing = 2048.0 / kGrid;

// A block of 2 × 2 loaded tiles with south-west tile (10, 20). Samples follow one plane
// across the block, value = 1000 + global column + 100 × global row (rows from the
// block's north edge), so interpolation is exact and each answer can be predicted.
// Each tile adds its own floor, when asked, so the answering tile can be told apart.
CTileList Block(bool distinctFloors) {
    CTileList list;
    int index = 0;
    for (int dz = 1; dz >= 0; --dz)
        for (int dx = 0; dx < 2; ++dx, ++index) {
            CTerrainTile t;
            t.x = 10 + dx;
            t.z = 20 + dz;
            t.gridCount = kGrid;
            t.readable = t.loaded = true;
            t.scale = 1;
            t.floor = distinctFloors ? float(index * 10000) : 0;
            for (int r = 0; r < kGrid; ++r)
                for (int c = 0; c < kGrid; ++c)
                    t.heights.push_back(
                        std::uint16_t(1000 + dx * kGrid + c + 100 * ((1 - dz) * kGrid + r)));
            list.tiles.push_back(std::move(t));
        }
    return list;
}

constexpr double kWest = 10 * 2048.0;
constexpr double kNorth = 22 * 2048.0;

double Plane(double x, double z) {
    return 1000 + (x - kWest) / kSpacing + 100 * (kNorth - z) / kSpacing;
}

TEST(HeightSamples, SampleLookupFollowsTheEdgeRules) {
    const CTileList list = Block(true);
    struct Case {
        const char* name;
        double x, z;
        int columnOffset, rowOffset;
        double value;   // expected answer
        double sx, sz;  // and its sample's position
    };
    const double midZ = 21 * 2048.0, midX = 11 * 2048.0;
    const Case cases[] = {
        {"north-west corner", kWest, kNorth, 0, 0, 1000, kWest, kNorth},
        {"inside a sample cell", kWest + 700, kNorth - 100, 0, 0, 1001, kWest + kSpacing, kNorth},
        // On the edge between the northern and southern tiles: row 0 of the southern one.
        {"on a northern edge", kWest + 10, midZ, 0, 0, 20000 + 1000 + 400, kWest, midZ},
        {"just north of it", kWest + 10, midZ + 1, 0, 0, 1000 + 300, kWest, midZ + kSpacing},
        {"on a western edge", midX, kNorth - 10, 0, 0, 10000 + 1004, midX, kNorth},
        // Offsets past the east and south edges move onto the neighbours' first samples.
        {"east of the last column", midX - 10, kNorth - 10, 1, 0, 10000 + 1004, midX, kNorth},
        {"south of the last row", kWest + 10, midZ + 10, 0, 1, 20000 + 1400, kWest, midZ},
        {"beyond the corner", midX - 10, midZ + 10, 1, 1, 30000 + 1404, midX, midZ},
        {"within 0.01 m north of the block", kWest + 10, kNorth + 0.005, 0, 0, 1000, kWest, kNorth},
        {"north of the block", kWest + 10, kNorth + 1, 0, 0, kNoTileSample, 0, 0},
        {"east of the block", 12 * 2048.0, kNorth - 10, 0, 0, kNoTileSample, 0, 0},
        {"past the block's east edge", 12 * 2048.0 - 10, kNorth - 10, 1, 0, kNoTileSample, 0, 0},
        {"past the block's south edge", kWest + 10, 20 * 2048.0 + 10, 0, 1, kNoTileSample, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double sx = -1, sz = -1;
        EXPECT_DOUBLE_EQ(GetTerrainSample(c.x, c.z, list, c.columnOffset, c.rowOffset, &sx, &sz),
                         c.value);
        if (c.value != kNoTileSample) {
            EXPECT_DOUBLE_EQ(sx, c.sx);
            EXPECT_DOUBLE_EQ(sz, c.sz);
        }
    }
}

TEST(HeightSamples, ElevationInterpolatesAcrossTileEdgesAndCorners) {
    CTileList list = Block(false);
    const double points[][2] = {
        {kWest + 100, kNorth - 100},
        {kWest + 2048 - 100, kNorth - 2048 + 100},  // south-east corner area: four tiles
        {kWest + 2048, kNorth - 2048},              // the block's centre
        {kWest + 2048 - 1e-3, kNorth - 3000},
        {kWest + 3000, kNorth - 1000},
    };
    for (const auto& p : points)
        EXPECT_NEAR(GetTerrainElevation(p[0], p[1], list), Plane(p[0], p[1]), 1e-6)
            << p[0] << " " << p[1];
    // The corner area of the north-west tile needs the tile to the south-east.
    list.tiles[3].loaded = false;
    EXPECT_EQ(GetTerrainElevation(kWest + 2048 - 100, kNorth - 2048 + 100, list), kNoElevation);
    EXPECT_NEAR(GetTerrainElevation(kWest + 100, kNorth - 100, list),
                Plane(kWest + 100, kNorth - 100), 1e-6);
    // Samples east of the whole block are missing.
    EXPECT_EQ(GetTerrainElevation(kWest + 4096 - 100, kNorth - 100, list), kNoElevation);
    EXPECT_EQ(GetTerrainElevation(0, 0, CTileList()), kNoElevation);
}

TEST(HeightSamples, FloorAndScaleGiveMetres) {
    CTileList list = Block(false);
    for (CTerrainTile& t : list.tiles) {
        t.floor = 100;
        t.scale = 0.5f;
        std::fill(t.heights.begin(), t.heights.end(), 0);
    }
    EXPECT_DOUBLE_EQ(GetTerrainElevation(kWest + 300, kNorth - 700, list), 100);
    list.tiles[0].heights[0] = 65535;
    double sx, sz;
    EXPECT_DOUBLE_EQ(GetTerrainSample(kWest + 1, kNorth - 1, list, 0, 0, &sx, &sz), 100 + 32767.5);
}

// A tile with its own sample pattern, so the answering tile shows in every value.
CTerrainTile PatternTile(int x, int z, int size, int grid, float floor) {
    CTerrainTile t;
    t.x = x;
    t.z = z;
    t.size = size;
    t.gridCount = grid;
    t.readable = t.loaded = true;
    t.scale = 0.25f;
    t.floor = floor;
    for (int i = 0; i < grid * grid; ++i) t.heights.push_back(std::uint16_t((i * 7919) % 65521));
    return t;
}

// Everything that decides which tile answers: list order among overlapping tiles, a
// tile too large for the index that comes before a small one, unloaded tiles, a tile
// without its grid, samples far below any terrain, and edges between tiles.
CTileList MixedTiles() {
    CTileList list = Block(true);
    list.tiles[3].loaded = false;                            // (11, 20): tile 4 answers there
    list.tiles.push_back(PatternTile(10, 20, 2, 8, 50000));  // under the whole block
    list.tiles.push_back(PatternTile(0, 0, 128, 16, 0));     // large, before tile 6
    list.tiles.push_back(PatternTile(3, 3, 1, 4, 70000));    // hidden by the large tile
    list.tiles.push_back(PatternTile(12, 21, 1, 4, -30000));
    CTerrainTile noGrid = PatternTile(13, 21, 1, 4, 0);
    noGrid.heights.clear();
    list.tiles.push_back(noGrid);
    return list;
}

std::uint64_t Bits(double v) {
    return std::bit_cast<std::uint64_t>(v);
}

std::vector<std::pair<double, double>> ProbePoints() {
    std::vector<std::pair<double, double>> points;
    std::mt19937 random(27);
    std::uniform_real_distribution<double> blockX(9 * 2048.0, 14 * 2048.0),
        blockZ(19 * 2048.0, 23 * 2048.0);
    std::uniform_real_distribution<double> farX(-2048.0, 130 * 2048.0), farZ(-2048.0, 130 * 2048.0);
    for (int i = 0; i < 4000; ++i) points.emplace_back(blockX(random), blockZ(random));
    for (int i = 0; i < 1000; ++i) points.emplace_back(farX(random), farZ(random));
    // Sample lines, tile edges and the 0.01 m band north of an edge.
    for (double x : {10 * 2048.0, 11 * 2048.0, 11 * 2048.0 - 1e-9, 12 * 2048.0,
                     10 * 2048.0 + kSpacing, 3 * 2048.0})
        for (double z : {20 * 2048.0, 21 * 2048.0, 21 * 2048.0 + 0.005, 22 * 2048.0,
                         22 * 2048.0 + 0.005, 22 * 2048.0 - kSpacing, 4 * 2048.0 - 0.001})
            points.emplace_back(x, z);
    return points;
}

TEST(HeightSamples, TheIndexedFinderAnswersExactlyAsTheListSearch) {
    const CTileList list = MixedTiles();
    CTerrainElevationFinder finder(list);
    for (const auto& [x, z] : ProbePoints()) {
        SCOPED_TRACE(testing::Message() << std::setprecision(17) << x << " " << z);
        EXPECT_EQ(Bits(finder.Elevation(x, z)), Bits(GetTerrainElevation(x, z, list)));
        for (int offset = 0; offset < 4; ++offset) {
            double sx1 = 0, sz1 = 0, sx2 = 0, sz2 = 0;
            const double a = finder.Sample(x, z, offset & 1, offset >> 1, &sx1, &sz1);
            const double b = GetTerrainSample(x, z, list, offset & 1, offset >> 1, &sx2, &sz2);
            EXPECT_EQ(Bits(a), Bits(b));
            EXPECT_EQ(Bits(sx1), Bits(sx2));
            EXPECT_EQ(Bits(sz1), Bits(sz2));
        }
    }
}

TEST(HeightSamples, ARowOfPointsAnswersAsEachPointAlone) {
    CTileList list = MixedTiles();
    // Screen-like rows: one z, x stepping by a fraction of a sample across tile edges.
    for (double step : {1.25, 37.0}) {
        std::vector<double> xs;
        for (double x = 10 * 2048.0 - 300.25; x < 13 * 2048.0 + 300; x += step) xs.push_back(x);
        CTerrainElevationFinder::Columns columns(xs);
        std::vector<double> row(xs.size());
        for (int pass = 0; pass < 2; ++pass) {
            // The second pass meets columns worked out for other tiles, after a tile was
            // unloaded in between.
            if (pass == 1) list.tiles[1].loaded = false;
            CTerrainElevationFinder finder(list);
            std::vector<double> zs = {20 * 2048.0, 21 * 2048.0,         21 * 2048.0 + 0.005,
                                      22 * 2048.0, 22 * 2048.0 + 0.005, 22 * 2048.0 - kSpacing};
            for (double z = 19 * 2048.0 + 1.5; z < 23 * 2048.0; z += 211.5) zs.push_back(z);
            for (double z : zs) {
                finder.ElevationRow(z, columns, row.data());
                for (std::size_t i = 0; i < xs.size(); ++i)
                    ASSERT_EQ(Bits(row[i]), Bits(GetTerrainElevation(xs[i], z, list)))
                        << std::setprecision(17) << xs[i] << " " << z << " step " << step;
            }
        }
        list.tiles[1].loaded = true;
    }
    CTerrainElevationFinder::Columns one({100.0});
    double out = 0;
    CTerrainElevationFinder(CTileList()).ElevationRow(5, one, &out);
    EXPECT_EQ(out, kNoElevation);
}

TEST(HeightSamples, TheIndexFollowsTilesThatMoveOrComeAndGo) {
    CTileList list = Block(true);
    const double x = kWest + 100, z = kNorth - 100;
    EXPECT_EQ(Bits(CTerrainElevationFinder(list).Elevation(x, z)),
              Bits(GetTerrainElevation(x, z, list)));
    list.tiles[0].x = 40;  // the north-west tile moves away: the point has no tile now
    EXPECT_EQ(CTerrainElevationFinder(list).Elevation(x, z), kNoElevation);
    EXPECT_EQ(CTerrainElevationFinder(list).Elevation(40 * 2048.0 + 100, z),
              GetTerrainElevation(40 * 2048.0 + 100, z, list));
    list.tiles.insert(list.tiles.begin(), PatternTile(10, 21, 1, 4, 9000));
    EXPECT_EQ(Bits(CTerrainElevationFinder(list).Elevation(x, z)),
              Bits(GetTerrainElevation(x, z, list)));
    EXPECT_GT(CTerrainElevationFinder(list).Elevation(x, z), 9000);
    list.Free();
    EXPECT_EQ(CTerrainElevationFinder(list).Elevation(x, z), kNoElevation);
}

TEST(ShadePalette, SunOverheadLightsByTheNormalsTilt) {
    const ShadePalette p = BuildShadePalette(0.3, std::numbers::pi / 2);
    EXPECT_EQ(p.brightness[0], 255);  // 256 clamped
    const int ringElevation[9] = {85, 80, 72, 64, 55, 45, 35, 25, 15};
    for (int i = 1; i < 256; ++i) {
        const int expected = std::min(
            255,
            int(std::floor(std::sin(ringElevation[(i - 1) / 30] * std::numbers::pi / 180) * 256)));
        EXPECT_NEAR(p.brightness[std::size_t(i)], expected, 1) << i;
    }
    EXPECT_EQ(p.brightness[241], 66);
    EXPECT_EQ(p.brightness[255], 66);
    EXPECT_EQ(p.Colour(255), plat::Rgb(66, 66, 66));
}

TEST(ShadePalette, LowSunLightsTheSlopesFacingIt) {
    // Sun low in the east: of the ring tilted 65°, the normal at azimuth 84° (its entry 7)
    // is bright, the one at 264° (entry 22) faces away.
    const ShadePalette p = BuildShadePalette(std::numbers::pi / 2, 10 * std::numbers::pi / 180);
    const std::size_t ring7 = 211;
    EXPECT_GT(p.brightness.at(ring7 + 7), 200);
    EXPECT_EQ(p.brightness.at(ring7 + 22), 0);
    EXPECT_LT(p.brightness[0], 50);
}

}  // namespace
}  // namespace tilvane
