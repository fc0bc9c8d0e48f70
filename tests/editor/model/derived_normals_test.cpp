// Shading worked out from the heights when a tile's "_n.raw" is gone. The expected palette
// entries come from the palette's layout written out here: entry 0 level, entries 1..255
// on rings of 30 directions 12 degrees apart, the rings' normals at 85, 80, 72, 64, 55,
// 45, 35, 25 and 15 degrees above the horizon, the last ring holding only 15 entries.
#include "editor/model/derived_normals.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include <gtest/gtest.h>

#include "editor/model/height_samples.h"
#include "editor/model/shade_palette.h"
#include "editor/model/terrain_file_reader.h"
#include "tools/fixtures/terrain_file_writer.h"
#include "tools/fixtures/tile_names.h"

#include "terrain_test_support.h"

namespace tilvane {
namespace {

using namespace terrain_test;

constexpr double kDeg = std::numbers::pi / 180;

struct Dir {
    double x, y, z;
};

Dir Unit(Dir d) {
    const double l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    return {d.x / l, d.y / l, d.z / l};
}

// The palette's layout, from its definition.
Dir LayoutNormal(int index) {
    if (index == 0) return {0, 1, 0};
    static constexpr double kRings[9] = {85, 80, 72, 64, 55, 45, 35, 25, 15};
    const double e = kRings[(index - 1) / 30] * kDeg;
    const double a = ((index - 1) % 30) * 12 * kDeg;
    return {std::cos(e) * std::sin(a), std::sin(e), std::cos(e) * std::cos(a)};
}

// The nearest of all 256 entries, asked one by one.
int NearestByLayout(Dir d) {
    d = Unit(d);
    int best = 0;
    double bestDot = -2;
    for (int i = 0; i < 256; ++i) {
        const Dir n = Unit(LayoutNormal(i));
        const double dot = d.x * n.x + d.y * n.y + d.z * n.z;
        if (dot > bestDot) {
            bestDot = dot;
            best = i;
        }
    }
    return best;
}

// A surface tilted `tilt` degrees from level whose normal leans towards `azimuth`
// (degrees from north, turning east): it falls away in that direction.
struct Slope {
    double tilt, azimuth;
    Dir Normal() const {
        return {std::sin(tilt * kDeg) * std::sin(azimuth * kDeg), std::cos(tilt * kDeg),
                std::sin(tilt * kDeg) * std::cos(azimuth * kDeg)};
    }
};

constexpr int kGrid = 16;
constexpr double kSpacing = 8;
constexpr double kScale = 0.02;

// The plane's heights as stored samples, row 0 north, column 0 west.
std::vector<std::uint16_t> PlaneHeights(const Slope& s) {
    const double east = -std::tan(s.tilt * kDeg) * std::sin(s.azimuth * kDeg);  // rise a metre
    const double north = -std::tan(s.tilt * kDeg) * std::cos(s.azimuth * kDeg);
    std::vector<std::uint16_t> h;
    for (int r = 0; r < kGrid; ++r)
        for (int c = 0; c < kGrid; ++c) {
            const double metres =
                600 + east * (c - kGrid / 2) * kSpacing - north * (r - kGrid / 2) * kSpacing;
            h.push_back(std::uint16_t(std::lround(metres / kScale)));
        }
    return h;
}

TEST(DerivedNormals, AKnownSlopeGetsItsPaletteEntry) {
    struct Case {
        Slope slope;
        int entry;  // worked out by hand from the layout
    } cases[] = {
        {{0, 0}, 0},       // level
        {{10, 0}, 31},     // ring 1 (80 degrees up), facing north
        {{35, 96}, 129},   // ring 4 (55 degrees up), the ninth direction: 1 + 4 × 30 + 8
        {{75, 168}, 255},  // the last ring's last entry
        {{75, 300}, 236},  // the last ring has no entry that way: ring 7 at 300 degrees
        {{2, 200}, 0},     // nearer level than ring 0's 5 degrees
        {{42, 99}, -1},    // between rings and directions: the layout decides
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("tilt " + std::to_string(c.slope.tilt) + " azimuth " +
                     std::to_string(c.slope.azimuth));
        const int expected = NearestByLayout(c.slope.Normal());
        if (c.entry >= 0) {
            ASSERT_EQ(expected, c.entry) << "the hand-worked entry";
        }
        const std::vector<std::uint16_t> heights = PlaneHeights(c.slope);
        std::vector<std::uint8_t> out(heights.size(), 77);
        DeriveNormalIndices(heights, kGrid, kSpacing, kScale, out);
        // Every sample, the tile's edges included, lies on the plane.
        for (std::size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(int(out[i]), expected) << "sample " << i;
    }
}

TEST(DerivedNormals, EveryDirectionGetsTheNearestOfAllEntries) {
    std::mt19937 random(41);
    std::uniform_real_distribution<double> tilt(0, 89), azimuth(0, 360);
    for (int i = 0; i < 3000; ++i) {
        const Slope s{tilt(random), azimuth(random)};
        const Dir d = s.Normal();
        ASSERT_EQ(NearestShadeIndex(Vec3{d.x, d.y, d.z}), NearestByLayout(d))
            << "tilt " << s.tilt << " azimuth " << s.azimuth;
    }
    // Each entry's own direction finds that entry.
    for (int i = 0; i < 256; ++i) {
        const Dir d = LayoutNormal(i);
        EXPECT_EQ(NearestShadeIndex(Vec3{d.x, d.y, d.z}), i);
    }
}

// A tile whose shading file is gone loads, shaded from its heights, and nothing is
// written to the route.
TEST(DerivedNormals, ATileWithoutItsShadingFileLoadsShadedFromItsHeights) {
    TempFolder temp;
    const std::string name = fixtures::EncodeTileName(0, 0, 1, fixtures::TileKind::Standard);
    const fs::path tiles = temp.Path() / "tiles";
    fixtures::TerrainFileLayout layout;
    layout.gridCount = kGrid;
    layout.scale = float(kScale);
    layout.floor = 100;
    WriteBytes(tiles / (name + ".t"), fixtures::EncodeTerrainFile(layout));
    const Slope slope{35, 96};
    std::vector<std::uint8_t> raw;
    for (std::uint16_t h : PlaneHeights(slope))
        raw.insert(raw.end(), {std::uint8_t(h), std::uint8_t(h >> 8)});
    WriteBytes(tiles / (name + "_y.raw"), raw);

    CTerrainTile tile;
    tile.tileName = name;
    tile.heightFile = tiles / (name + "_y.raw");
    ReadTerrainFile(tiles / (name + ".t"), tile);
    ASSERT_TRUE(tile.readable);
    // A standard tile's 2048 metres over 16 samples: 128 metres apart, so the plane's
    // slope is read at that spacing.
    const double spacing = 2048.0 / kGrid;
    ASSERT_TRUE(LoadSamples(tile, temp.Path(), 0)) << tile.sampleProblem;
    ASSERT_EQ(tile.normals.size(), std::size_t(kGrid * kGrid));
    std::vector<std::uint8_t> expected(tile.normals.size());
    DeriveNormalIndices(tile.heights, kGrid, spacing, double(tile.scale), expected);
    EXPECT_EQ(tile.normals, expected);
    // The plane rises 128 / 8 = 16 times less steeply at that spacing.
    const double east = -std::tan(35 * kDeg) * std::sin(96 * kDeg) * kSpacing / spacing;
    const double north = -std::tan(35 * kDeg) * std::cos(96 * kDeg) * kSpacing / spacing;
    EXPECT_EQ(int(tile.normals[5 * kGrid + 7]), NearestByLayout({-east, 1, -north}));

    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(tiles))
        files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{name + ".t", name + "_y.raw"}));
}

}  // namespace
}  // namespace tilvane
