// Shading worked out from the heights when a tile's "_n.raw" is gone. The expected palette
// entries come from the palette's layout written out here: entry 0 level, entries 1..255
// on rings of 30 directions 12 degrees apart, the rings' normals at 85, 80, 72, 64, 55,
// 45, 35, 25 and 15 degrees above the horizon, the last ring holding only 15 entries.
#include "editor/model/heights/derived_normals.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>

#include <gtest/gtest.h>

#include "editor/model/heights/height_samples.h"
#include "editor/model/heights/shade_index_search.h"
#include "editor/model/heights/shade_palette.h"
#include "editor/model/terrain/terrain_file_reader.h"
#include "tests/editor/model/terrain/terrain_test_support.h"
#include "tools/fixtures/installation/terrain_file_writer.h"
#include "tools/fixtures/installation/tile_names.h"

namespace tilvane {
namespace {

using namespace terrain_test;

// The ways of working out a row's quick answers; a test asks each the processor has.
using Pass = ShadeIndexSearch::RowPass;
constexpr Pass kPasses[] = {Pass::Sixteen, Pass::Eight, Pass::Plain};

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
    const fs::path tiles = temp.path() / "tiles";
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
    ASSERT_TRUE(LoadSamples(tile, temp.path(), 0)) << tile.sampleProblem;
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

// The shading worked out from a tile's heights as it was first written, step by step:
// the reference that the faster code must match to the last sample.
namespace reference {

constexpr double kDegree = std::numbers::pi / 180.0;
constexpr double kRingElevation[9] = {85, 80, 72, 64, 55, 45, 35, 25, 15};

Vec3 PaletteNormal(int index) {
    if (index <= 0 || index > 255) return Vec3{0, 1, 0};
    const double e = kRingElevation[(index - 1) / 30] * kDegree;
    const double azimuth = ((index - 1) % 30) * 12 * kDegree;
    Vec3 normal{std::cos(e) * std::sin(azimuth), std::sin(e), std::cos(e) * std::cos(azimuth)};
    normal.Normalize();
    return normal;
}

int NearestIndex(const Vec3& normal) {
    Vec3 n = normal;
    n.Normalize();
    double azimuth = std::atan2(n.x, n.z) / kDegree;
    if (!std::isfinite(azimuth) || !std::isfinite(n.y)) return 0;
    if (azimuth < 0) azimuth += 360;
    int best = 0;
    double bestDot = n.Dot(PaletteNormal(0));
    const auto consider = [&](int index) {
        const double dot = n.Dot(PaletteNormal(index));
        if (dot > bestDot || (dot == bestDot && index < best)) {
            best = index;
            bestDot = dot;
        }
    };
    const int below = int(azimuth / 12) % 30;
    for (int ring = 0; ring < 8; ++ring) {
        consider(1 + ring * 30 + below);
        consider(1 + ring * 30 + (below + 1) % 30);
    }
    for (int index = 241; index < 256; ++index) consider(index);
    return best;
}

double Slope(const std::vector<std::uint16_t>& heights, std::size_t at, std::size_t step, int i,
             int n, double spacing, double scale) {
    if (n < 2) return 0;
    const std::size_t before = i > 0 ? at - step : at;
    const std::size_t after = i < n - 1 ? at + step : at;
    const double span = spacing * ((i > 0 ? 1 : 0) + (i < n - 1 ? 1 : 0));
    return (double(heights[after]) - double(heights[before])) * scale / span;
}

std::vector<std::uint8_t> Indices(const std::vector<std::uint16_t>& heights, int n, double spacing,
                                  double scale) {
    std::vector<std::uint8_t> out(heights.size());
    for (int row = 0; row < n; ++row)
        for (int column = 0; column < n; ++column) {
            const std::size_t at = std::size_t(row) * std::size_t(n) + std::size_t(column);
            const double east = Slope(heights, at, 1, column, n, spacing, scale);
            const double south = Slope(heights, at, std::size_t(n), row, n, spacing, scale);
            out[at] = std::uint8_t(NearestIndex(Vec3{-east, 1.0, south}));
        }
    return out;
}

}  // namespace reference

// Height grids of several kinds, drawn from one seed: smooth hills, noise over the whole
// range, terraces (level ground and slopes straight along the axes), planes facing the
// directions halfway between two palette azimuths, and the like at many scales and
// spacings, small grids among them.
struct RandomGrid {
    std::string kind;
    int n = 0;
    double spacing = 8, scale = 0.05;
    std::vector<std::uint16_t> heights;
};

RandomGrid MakeGrid(std::mt19937& random, int kindNumber) {
    std::uniform_real_distribution<double> unit(0, 1);
    RandomGrid g;
    const int sizes[] = {1, 2, 3, 5, 17, 64, 130};
    g.n = sizes[random() % std::size(sizes)];
    const double spacings[] = {0.5, 2, 8, 16, 128, 2048};
    g.spacing = spacings[random() % std::size(spacings)];
    const double scales[] = {0.001, 0.01, 0.05, 0.25, 1, 3, -0.05, 0};
    g.scale = scales[random() % std::size(scales)];
    g.heights.resize(std::size_t(g.n) * std::size_t(g.n));
    const double f1 = 0.02 + unit(random) * 0.5, f2 = 0.02 + unit(random) * 0.5;
    const double amp = unit(random) * 20000, turn = unit(random) * 360;
    for (int r = 0; r < g.n; ++r)
        for (int c = 0; c < g.n; ++c) {
            double h = 0;
            switch (kindNumber % 5) {
            case 0:
                g.kind = "hills";
                h = 30000 + amp * std::sin(c * f1) * std::cos(r * f2) + unit(random) * 20;
                break;
            case 1:
                g.kind = "noise";
                h = unit(random) * 65535;
                break;
            case 2:
                g.kind = "terraces";
                h = 20000 + 37 * std::floor((c + 2 * r) * f1 * 3) + (r % 7 == 0 ? 500 : 0);
                break;
            case 3: {
                // A plane facing halfway between two azimuths, 30 ± 0.5 degrees steep.
                g.kind = "halfway plane";
                const double a = (6 + 12 * std::floor(turn / 12)) * kDeg;
                const double rise = amp / 20000 * 3;
                h = 30000 + rise * (std::sin(a) * c - std::cos(a) * r) * 40;
                break;
            }
            default:
                g.kind = "plane";
                h = 30000 + amp / 1000 * (std::sin(turn * kDeg) * c + std::cos(turn * kDeg) * r);
                break;
            }
            g.heights[std::size_t(r) * std::size_t(g.n) + std::size_t(c)] =
                std::uint16_t(std::clamp(std::lround(h), 0L, 65535L));
        }
    return g;
}

TEST(DerivedNormals, TheShadingOfRandomGridsIsTheReferencesToTheLastSample) {
    for (std::uint32_t seed = 1; seed <= 200; ++seed) {
        std::mt19937 random(seed);
        const RandomGrid g = MakeGrid(random, int(seed));
        std::vector<std::uint8_t> out(g.heights.size(), 77);
        DeriveNormalIndices(g.heights, g.n, g.spacing, g.scale, out);
        const std::vector<std::uint8_t> expected =
            reference::Indices(g.heights, g.n, g.spacing, g.scale);
        for (std::size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(int(out[i]), int(expected[i]))
                << "seed " << seed << " (" << g.kind << ", " << g.n << " samples a side, spacing "
                << g.spacing << ", scale " << g.scale << "), sample " << i;
        // Every pass, row by row as the derivation asks for them.
        const std::size_t n = std::size_t(g.n);
        for (const Pass pass : kPasses) {
            if (!ShadeIndexSearch::HasRowPass(pass) || n < 2) continue;
            ShadeIndexSearch::SearchedRises searched;
            for (std::size_t row = 0; row < n; ++row) {
                const std::uint16_t* here = g.heights.data() + row * n;
                std::vector<std::uint8_t> rowOut(n, 77);
                ShadeIndexSearch::Shared().NearestOfRow(pass, row > 0 ? here - n : here, here,
                                                        row + 1 < n ? here + n : here, n,
                                                        row > 0 && row + 1 < n ? 1 : 2, g.scale,
                                                        g.spacing * 2, rowOut.data(), searched);
                for (std::size_t c = 0; c < n; ++c)
                    ASSERT_EQ(int(rowOut[c]), int(expected[row * n + c]))
                        << "seed " << seed << " (" << g.kind << "), pass " << int(pass) << ", row "
                        << row << ", sample " << c;
            }
        }
    }
}

// Where the quick answer ends: slopes just either side of the lines halfway between two
// palette azimuths, of the elevations between two rings, of steep slopes, and level.
TEST(DerivedNormals, SlopesAtTheTablesEdgesGetTheReferencesEntry) {
    const ShadeIndexSearch& search = ShadeIndexSearch::Shared();
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> unit(0, 1);
        std::vector<double> easts, souths;
        for (int i = 0; i < 4000; ++i) {
            double azimuth = unit(random) * 360, tilt = unit(random) * 80;
            const double hair = std::pow(10.0, -2 - 14 * unit(random)) * (i % 2 ? 1 : -1);
            switch (i % 4) {
            case 0:
                azimuth = 6 + 12 * std::floor(azimuth / 12) + hair;
                break;
            case 1:
                tilt = (i / 4) % 2 ? 60 + hair * 100 : 51 + hair * 100;
                break;
            case 2:
                tilt = std::floor(tilt / 5) * 5 + 2.5 + hair * 10;
                break;
            default:
                break;
            }
            const double rise = std::tan(tilt * kDeg);
            easts.push_back(-rise * std::sin(azimuth * kDeg));
            souths.push_back(rise * std::cos(azimuth * kDeg));
        }
        easts.push_back(0);
        souths.push_back(0);
        easts.push_back(-0.0);
        souths.push_back(1e-300);
        for (std::size_t i = 0; i < easts.size(); ++i) {
            const int expected = reference::NearestIndex(Vec3{-easts[i], 1.0, souths[i]});
            ASSERT_EQ(search.NearestOfSlope(easts[i], souths[i]), expected)
                << "seed " << seed << " slope " << i << ": east " << easts[i] << " south "
                << souths[i];
        }
        // A row of integer rises as a tile's inside gives them, asked together.
        std::vector<std::int32_t> eastRise, southRise;
        for (int i = 0; i < 3000; ++i) {
            const int reach = i % 3 == 0 ? 3 : i % 3 == 1 ? 400 : 65535;
            eastRise.push_back(int(random() % (2 * reach + 1)) - reach);
            southRise.push_back(i % 7 == 0 ? 0 : int(random() % (2 * reach + 1)) - reach);
        }
        const double scales[] = {0.05, 0.001, 2, -0.3, 0};
        for (double scale : scales) {
            std::vector<std::uint8_t> out(eastRise.size());
            search.NearestOfRises(eastRise.data(), southRise.data(), eastRise.size(), scale, 16,
                                  out.data());
            for (std::size_t i = 0; i < out.size(); ++i) {
                const double east = double(eastRise[i]) * scale / 16;
                const double south = double(southRise[i]) * scale / 16;
                ASSERT_EQ(int(out[i]), reference::NearestIndex(Vec3{-east, 1.0, south}))
                    << "seed " << seed << " scale " << scale << " rise " << i << ": " << eastRise[i]
                    << ", " << southRise[i];
            }
        }
    }
}

// Slopes a hair either side of where one ring gives way to the next (the elevations
// halfway between two rings' and the level entry's 90 degrees) and of the lines halfway
// between two palette azimuths, one at a time and as a row of integer rises.
TEST(DerivedNormals, SlopesAtTheRingsAndAzimuthsChangesGetTheReferencesEntry) {
    // Tilts from level at which the nearest ring changes.
    constexpr double kChanges[] = {2.5, 7.5, 14, 22, 30.5, 40, 50, 60, 70};
    const ShadeIndexSearch& search = ShadeIndexSearch::Shared();
    std::mt19937 random(5);
    std::uniform_real_distribution<double> unit(0, 1);
    constexpr double kScale = 1e-4, kSpan = 16;
    std::vector<std::int32_t> eastRise, southRise;
    for (int i = 0; i < 40000; ++i) {
        const double hair = std::pow(10.0, -1 - 12 * unit(random)) * (i % 2 ? 1 : -1);
        double tilt = kChanges[std::size_t(i / 2) % std::size(kChanges)] + hair;
        double azimuth = unit(random) * 360;
        if (i % 3 == 0) azimuth = 6 + 12 * std::floor(azimuth / 12) + hair;
        if (i % 3 == 1) tilt = unit(random) * 72;
        const double rise = std::tan(tilt * kDeg);
        const double east = -rise * std::sin(azimuth * kDeg),
                     south = rise * std::cos(azimuth * kDeg);
        ASSERT_EQ(search.NearestOfSlope(east, south),
                  reference::NearestIndex(Vec3{-east, 1.0, south}))
            << "tilt " << tilt << " azimuth " << azimuth;
        eastRise.push_back(std::int32_t(std::lround(east * kSpan / kScale)));
        southRise.push_back(std::int32_t(std::lround(south * kSpan / kScale)));
    }
    std::vector<std::uint8_t> out(eastRise.size());
    search.NearestOfRises(eastRise.data(), southRise.data(), eastRise.size(), kScale, kSpan,
                          out.data());
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double east = double(eastRise[i]) * kScale / kSpan;
        const double south = double(southRise[i]) * kScale / kSpan;
        ASSERT_EQ(int(out[i]), reference::NearestIndex(Vec3{-east, 1.0, south}))
            << "rises " << eastRise[i] << ", " << southRise[i];
    }
}

// A row of a tile's inside, worked out many samples at a time, at slopes that step across
// each value of t where one ring gives way to the next, the values the quick answer takes
// as clear of it either side, the last ring's reach, and the lines halfway between two
// azimuths: along every palette azimuth, between them, and due east and west. The rises are laid
// out in groups of four samples so that any pair of rises can be asked for: the second sample of a
// group rises `east` across its neighbours, every sample of it `south`.
TEST(DerivedNormals, RowsOfSlopesAcrossEachChangeOfRingGetTheReferencesEntry) {
    constexpr double kChanges[] = {2.5, 7.5, 14, 22, 30.5, 40, 50, 60, 70};
    const ShadeIndexSearch& search = ShadeIndexSearch::Shared();
    const ShadeIndexSearch::RingOctaves& octaves = search.Octaves();
    std::vector<double> limits;
    for (double tilt : kChanges) limits.push_back(std::tan(tilt * kDeg));
    for (int o = 0; o < ShadeIndexSearch::kOctaves; ++o)
        for (float limit :
             {octaves.belowA[o], octaves.aboveA[o], octaves.belowB[o], octaves.aboveB[o]})
            if (std::isfinite(limit) && limit > 0) limits.push_back(limit);
    constexpr double kSpan = 16, kReach = 30000;  // the largest rise of a slope
    constexpr std::int32_t kMiddle = 32768;
    std::mt19937 random(11);
    std::uniform_real_distribution<double> unit(0, 1);
    // One for every row asked: what it keeps of one scale is never answered for another.
    ShadeIndexSearch::SearchedRises searched;
    for (const double limit : limits) {
        // Rises of kReach are slopes of `limit`; one rise more or less moves t by 1/30000.
        const double scale = limit * kSpan / kReach;
        std::vector<std::uint16_t> north, here, south;
        for (int step = -45; step <= 45; ++step) {
            for (int turn = 0; turn < 64; ++turn) {
                // Palette azimuths, the lines halfway between them, any other, and due east
                // and west (no south rise: exactly halfway).
                const double azimuth = turn < 30   ? turn * 12
                                       : turn < 60 ? turn * 12 + 6 + (step % 2 ? 1e-3 : -1e-3)
                                       : turn < 62 ? unit(random) * 360
                                                   : 90 + 180 * (turn - 62);
                const double reach = kReach + step;
                const auto east = std::int32_t(std::lround(-reach * std::sin(azimuth * kDeg)));
                const auto rise = std::int32_t(std::lround(reach * std::cos(azimuth * kDeg)));
                const auto low = std::uint16_t(kMiddle - rise / 2);
                const auto high = std::uint16_t(low + rise);
                for (int i = 0; i < 4; ++i) {
                    north.push_back(low);
                    south.push_back(high);
                }
                const auto base = std::uint16_t(kMiddle);
                here.insert(here.end(), {base, base, std::uint16_t(kMiddle + east), base});
            }
        }
        // Whole rows, and rows about one block of the widest pass long (the last few of a
        // row are taken again as a block of their own, or the row goes a narrower way).
        for (std::size_t count : {here.size(), here.size() - 3, std::size_t(19), std::size_t(18),
                                  std::size_t(17), std::size_t(10)}) {
            std::vector<std::int32_t> eastRises(count), expected(count);
            for (std::size_t c = 0; c < count; ++c) {
                eastRises[c] = c == 0           ? 2 * (here[1] - here[0])
                               : c + 1 == count ? 2 * (here[c] - here[c - 1])
                                                : here[c + 1] - here[c - 1];
                const double e = double(eastRises[c]) * scale / kSpan;
                const double s = double(std::int32_t(south[c]) - north[c]) * scale / kSpan;
                expected[c] = reference::NearestIndex(Vec3{-e, 1.0, s});
            }
            for (const Pass pass : kPasses) {
                if (!ShadeIndexSearch::HasRowPass(pass)) continue;
                std::vector<std::uint8_t> out(count, 77);
                search.NearestOfRow(pass, north.data(), here.data(), south.data(), count, 1, scale,
                                    kSpan, out.data(), searched);
                for (std::size_t c = 0; c < count; ++c)
                    ASSERT_EQ(int(out[c]), expected[c])
                        << "pass " << int(pass) << ", t " << limit << ", sample " << c << " of "
                        << count << ": rises " << eastRises[c] << ", "
                        << std::int32_t(south[c]) - north[c];
            }
        }
    }
}

// A terrain file may give any scale: one that makes every slope a cliff, or level, or no
// number at all, shades as the reference does.
TEST(DerivedNormals, TilesOfExtremeScalesAreShadedAsTheReferenceShadesThem) {
    const double scales[] = {1e30,
                             3.4e38,
                             -3.4e38,
                             1e-30,
                             1e-45,
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
    for (double scale : scales) {
        std::mt19937 random(3);
        RandomGrid g = MakeGrid(random, 1);  // noise over the whole range
        for (int n : {2, 3, 40}) {
            g.n = n;
            g.heights.resize(std::size_t(n) * std::size_t(n));
            std::vector<std::uint8_t> out(g.heights.size(), 77);
            DeriveNormalIndices(g.heights, n, 8, scale, out);
            const std::vector<std::uint8_t> expected = reference::Indices(g.heights, n, 8, scale);
            for (std::size_t i = 0; i < out.size(); ++i)
                ASSERT_EQ(int(out[i]), int(expected[i]))
                    << "scale " << scale << ", " << n << " samples a side, sample " << i;
        }
    }
}

}  // namespace
}  // namespace tilvane
