/*
 * Tests for the tile height writer. Each test builds an elevation grid over a test tile, writes
 * the tile's terrain and height files into a temporary folder, runs the writer through
 * `GenerateTileTerrain`, then reads the files back. Read-back heights are checked against the
 * function that filled the grid, within one quantisation step. Other tests cover floor and scale,
 * patch records, the route check stamp, shifts, partial and holed grids, and the seam, retain and
 * ignore options. The rest check that tiles outside the grid are skipped and that bad files and
 * names are refused with a message while every file stays unchanged.
 */
#include "terrain_generator/app/tile_writing/tile_height_writer.h"

#include <gtest/gtest.h>

#include "editor/model/heights/height_samples.h"
#include "editor/model/textures/texture_record.h"
#include "platform/prompts.h"
#include "terrain_generator/app/tile_writing/route_check_stamp.h"
#include "terrain_generator/app/tile_writing/terrain_tokens.h"
#include "terrain_generator/app/tile_writing/tile_work_buffer.h"
#include "tests/terrain_generator/app/tile_writing/tile_writer_test_support.h"

namespace {

using namespace writer_test;
using ravok::TileRunCounters;
using ravok::TileWriterSettings;
using Id = msts::TerrainTokenId;

constexpr double kLon = 8.6, kLat = 46.6;  // the Alps, near Andermatt

// Any message the writer shows records a test failure. Tests that expect a message declare it with
// `ExpectMessage` before the run.
plat::ScriptedPrompter QuietPrompter() {
    return plat::ScriptedPrompter(
        [](const std::string& m) { ADD_FAILURE() << "unexpected: " << m; });
}

// Runs the writer on the tile; answers its result.
int Write(const TileFiles& f, const ravok::ElevationGrid& grid, const TilePlace& t,
          const TileWriterSettings& settings, TileRunCounters& counters, plat::Prompter& prompter) {
    // The writer takes the file name by reference and trims it in place, so a copy is passed and
    // the caller's `TileFiles` keeps the full name.
    std::string name = f.fileName;
    // The distant flag is passed as 1 or 0. The writer's return value is 1 when the run may go on
    // (written or skipped tile) and 0 when it showed a message and stopped, as the tests below
    // expect.
    const int result = ravok::GenerateTileTerrain(f.folder, name, grid, prompter, t.distant ? 1 : 0,
                                                  settings, counters);
    EXPECT_EQ(name, t.name);  // the suffix is cut off in place
    return result;
}

// Planes: arc-seconds for geographic grids, metres for UTM grids.
double GeoPlane(double x, double y) {
    // Gives 1000 m at (31000, 167700) arc-seconds, which is close to kLon, kLat (8.6 × 3600 =
    // 30960, 46.6 × 3600 = 167760). It rises 0.5 m per arc-second east and 0.3 m per arc-second
    // north, so no sample near the tile comes close to zero.
    return 1000 + 0.5 * (x - 31000) + 0.3 * (y - 167700);
}
// Gives 800 m at easting 460000, northing 5160000, rising 1 cm per metre east and 2 cm per metre
// north.
double UtmPlane(double e, double n) {
    return 800 + 0.01 * (e - 460000) + 0.02 * (n - 5160000);
}

// One combination of tile kind (distant or standard) and grid kind (geographic or UTM). `name`
// becomes the generated test name.
struct PlaneCase {
    const char* name;
    bool distant;
    bool geographic;
};

class PlanarGrid : public testing::TestWithParam<PlaneCase> {};

// Because a plane is linear, any interpolation the writer uses between grid cells must reproduce
// it. Any error larger than one height step therefore points at the sampling or the quantisation.
TEST_P(PlanarGrid, HeightsReadBackMatchThePlaneWithinOneStep) {
    const PlaneCase& pc = GetParam();
    const TilePlace t = TileAt(kLon, kLat, pc.distant);
    ravok::ElevationGrid grid;
    // The same function fills the grid and later gives the expected heights. Its arguments are in
    // the grid's own units.
    writer_test::HeightFn plane = pc.geographic ? GeoPlane : UtmPlane;
    if (pc.geographic) {
        grid = GeoGridOver(t, 1.0, 20, plane);
    } else {
        // A UTM grid of 30 m reaching 300 m beyond the tile's corners in zone 32.
        const GeoBox b = TileGeoBox(t);
        // The south-west and north-east corners are converted to UTM zone 32, then the smaller and
        // larger of each coordinate are taken, because meridians lean in UTM and either corner may
        // hold the extreme.
        double n0 = 0, e0 = 0, n1 = 0, e1 = 0;
        ravok::LatLongToUtm(ravok::kUtmWgs84, b.south, b.west, n0, e0, 32);
        ravok::LatLongToUtm(ravok::kUtmWgs84, b.north, b.east, n1, e1, 32);
        // West and south are floored to whole metres so grid cells fall on whole-metre positions.
        const double west = std::floor(std::min(e0, e1) - 300),
                     south = std::floor(std::min(n0, n1) - 300);
        // Cell count is span / 30 + 1 so the last cell reaches at least 300 m past the far corner;
        // for example a 9000 m span gives 301 columns.
        grid = MakeGrid(false, west, south, 30, int((std::max(e0, e1) + 300 - west) / 30) + 1,
                        int((std::max(n0, n1) + 300 - south) / 30) + 1, plane);
    }
    terrain_test::TempFolder dir("plane");
    const TileFiles f =
        WriteTileFiles(dir.path(), t, RouteTerrainFile(t), FlatHeightFile(t.n, 5000));
    TileRunCounters counters;
    auto prompter = QuietPrompter();
    TileWriterSettings settings;
    // Keeps the shading and buffer files, which `LoadSamples` below needs.
    settings.deleteBuffers = 0;
    ASSERT_EQ(Write(f, grid, t, settings, counters, prompter), 1);
    EXPECT_EQ(counters.updatedTileCount, 1);
    EXPECT_EQ(counters.skippedTileCount, 0);

    // `ReadTile` parses the written terrain and height files; `rb.raw` holds the stored 16-bit
    // samples.
    ReadBack rb = ReadTile(f);
    ASSERT_EQ(rb.n, t.n);
    // The editor loads the same samples (its shading file was kept).
    rb.tile.heightFile = f.height;
    ASSERT_TRUE(tilvane::LoadSamples(rb.tile, dir.path(), tilvane::kSeasonSummer))
        << rb.tile.sampleProblem;
    ASSERT_EQ(rb.tile.heights, rb.raw);
    // One raw unit is one scale in metres, so the scale is the quantisation step used in every
    // tolerance.
    const double step = rb.tile.scale;
    // Collect the true height range over all samples; the expected floor and scale are derived
    // from it.
    double lo = 1e9, hi = -1e9;
    for (int row = 1; row <= t.n; ++row)
        for (int column = 1; column <= t.n; ++column) {
            const auto [x, y] = GridXY(grid, SamplePosition(t, column, row));
            const double want = plane(x, y);
            lo = std::min(lo, want);
            hi = std::max(hi, want);
            // Raw 0 marks a missing height, so every covered sample must be positive.
            ASSERT_GT(rb.Raw(column, row), 0);
            // Tolerance is one step plus a hair, allowing for rounding to the nearest raw value.
            ASSERT_NEAR(rb.Height(column, row), want, step * 1.001 + 1e-3)
                << "column " << column << " row " << row;
        }
    // Floor and scale leave 20 m of room (to whole metres) on either side.
    EXPECT_EQ(rb.tile.floor, float(std::trunc(lo - 20)));
    // The span from floor to top is spread over 65536 raw values, e.g. a floor of 792 and a top of
    // 1300 give a scale of 508 / 65536.
    EXPECT_NEAR(rb.tile.scale, (std::trunc(hi + 20) - std::trunc(lo - 20)) / 65536.0, 1e-6);

    // Every patch's range covers its samples; record k from the end is patch column
    // p - 1 - k mod p (from the west), patch row k div p (from the south).
    const int m = t.n / t.p;
    // One record per patch: p × p records in all.
    ASSERT_EQ(int(rb.tile.patches.size()), t.p * t.p);
    for (int k = 0; k < t.p * t.p; ++k) {
        // Records are visited from the end: k = 0 is the last record.
        const auto& patch = rb.tile.patches[std::size_t(t.p * t.p - 1 - k)];
        const float middle = ReadBack::Bits(patch.kept1), half = ReadBack::Bits(patch.kept2);
        // With p = 16, k = 0 is patch column 15 (east), row 0 (south); k = 16 is patch column 15,
        // row 1.
        const int pcol = t.p - 1 - k % t.p, prow = k / t.p;
        double plo = 1e9, phi = -1e9;
        for (int row = prow * m + 1; row <= prow * m + m; ++row)
            for (int column = pcol * m + 1; column <= pcol * m + m; ++column) {
                plo = std::min(plo, rb.Height(column, row));
                phi = std::max(phi, rb.Height(column, row));
            }
        // Each record's middle ± half must reach the patch's highest and lowest sample within two
        // steps.
        EXPECT_NEAR(middle + half, phi, 2 * step + 1e-3) << "patch " << k;
        EXPECT_NEAR(middle - half, plo, 2 * step + 1e-3) << "patch " << k;
    }
    // The rest of the terrain file is as it was: the editor still reads its shaders.
    EXPECT_EQ(rb.tile.shaders.size(), t.p == 16 ? 4u : 2u);
    EXPECT_TRUE(rb.tile.hasWater);

    // The route check recognises the tile.
    ravok::TileWorkBuffer back(t.n);
    // Reads the stored heights back as the route check does, using the tile's new floor and scale.
    ravok::ReadExistingTileHeights(f.height, rb.tile.floor, rb.tile.scale, back);
    EXPECT_TRUE(ravok::HasRouteCheckStamp(back, t.name, rb.tile.floor, rb.tile.scale));
}

// All four combinations of tile kind and grid kind; the name field becomes the test name suffix.
INSTANTIATE_TEST_SUITE_P(Tiles, PlanarGrid,
                         testing::Values(PlaneCase{"StandardGeographic", false, true},
                                         PlaneCase{"StandardUtm", false, false},
                                         PlaneCase{"DistantGeographic", true, true},
                                         PlaneCase{"DistantUtm", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The east and north settings must move every sampled position by whole samples, not by fractions.
TEST(TileHeightWriter, EastAndNorthShiftMoveTheSampledPositionByWholeSamples) {
    // `dc` and `dr` are the sample offsets in column and row that the shift is expected to
    // produce.
    struct Case {
        int east, north, dc, dr;
    };
    const TilePlace t = TileAt(kLon, kLat, false);
    const auto grid = GeoGridOver(t, 1.0, 20, GeoPlane);
    // A positive east shift is expected to move the sampled column by −1 and a positive north
    // shift the row by +1. East 7 is expected to move nothing, and −7 east with 9 north only the
    // row.
    for (const Case& c : {Case{12, 0, -1, 0}, Case{-12, 0, 1, 0}, Case{7, 0, 0, 0},
                          Case{0, 12, 0, 1}, Case{0, -20, 0, -2}, Case{-7, 9, 0, 1}}) {
        SCOPED_TRACE(testing::Message() << "east " << c.east << " north " << c.north);
        terrain_test::TempFolder dir("shift");
        const TileFiles f =
            WriteTileFiles(dir.path(), t, RouteTerrainFile(t), FlatHeightFile(t.n, 1));
        TileRunCounters counters;
        auto prompter = QuietPrompter();
        TileWriterSettings settings;
        settings.east = c.east;
        settings.north = c.north;
        // A fresh folder and fresh files per case, so one case cannot see another's output.
        ASSERT_EQ(Write(f, grid, t, settings, counters, prompter), 1);
        const ReadBack rb = ReadTile(f);
        const double step = rb.tile.scale;
        for (auto [column, row] : {std::pair{1, 1}, std::pair{128, 77}, std::pair{256, 256}}) {
            const auto [x, y] = GridXY(grid, SamplePosition(t, column, row, c.dc, c.dr));
            EXPECT_NEAR(rb.Height(column, row), GeoPlane(x, y), step * 1.001 + 1e-3);
            // Where a shift is expected, the height must also differ clearly (more than five
            // steps) from the unshifted position, proving the shift took effect.
            if (c.dc || c.dr) {
                const auto [x0, y0] = GridXY(grid, SamplePosition(t, column, row));
                EXPECT_GT(std::fabs(rb.Height(column, row) - GeoPlane(x0, y0)), 5 * step);
            }
        }
    }
}

// A tile the grid doesn't touch counts as skipped and keeps its files byte for byte, and the run
// still goes on.
TEST(TileHeightWriter, ATileOutsideTheGridIsSkippedWithItsFilesUntouched) {
    const TilePlace t = TileAt(kLon, kLat, false);
    // 0.2 degrees east is far enough that a grid with a margin of 5 around that tile cannot reach
    // the tested tile.
    const TilePlace far = TileAt(kLon + 0.2, kLat, false);
    const auto grid = GeoGridOver(far, 1.0, 5, GeoPlane);
    for (bool utmStyle : {false, true}) {
        terrain_test::TempFolder dir("outside");
        const TileFiles f =
            WriteTileFiles(dir.path(), t, RouteTerrainFile(t), FlatHeightFile(t.n, 900));
        const auto before = f.Snapshot();
        // Counters start non-zero so the test sees an increment of the skipped count, not just its
        // value.
        TileRunCounters counters{4, 2};
        auto prompter = QuietPrompter();
        TileWriterSettings settings;
        settings.tileseams = utmStyle;
        settings.fillseams = !utmStyle;
        // Both seam modes are tried, so neither seam filling can invent data for a tile with no
        // grid overlap.
        EXPECT_EQ(Write(f, grid, t, settings, counters, prompter), 1);
        EXPECT_EQ(counters.updatedTileCount, 4);
        EXPECT_EQ(counters.skippedTileCount, 3);
        // `Snapshot` compares every file of the tile before and after, so a rewrite with equal
        // content would still pass but any change would not.
        EXPECT_EQ(f.Snapshot(), before);
    }
}

TEST(TileHeightWriter, AUtmGridMeetingOnlyTheTilesSouthEastCornerIsUsed) {
    // East of the zone's central meridian the meridians lean towards it going north, so
    // the largest easting of a tile lies at its south-east corner, not at the corner of
    // largest latitude and longitude. A grid beginning just east of the latter still
    // holds some of the tile.
    const TilePlace t = TileAt(9.6, 46.6, false);  // zone 32, central meridian 9
    // Corner eastings are computed in zone 32 for the north-east and south-east corners.
    const GeoBox b = TileGeoBox(t);
    double nNE = 0, eNE = 0, nSE = 0, eSE = 0;
    ravok::LatLongToUtm(ravok::kUtmWgs84, b.north, b.east, nNE, eNE, 32);
    ravok::LatLongToUtm(ravok::kUtmWgs84, b.south, b.east, nSE, eSE, 32);
    // Guards the premise that the south-east corner lies more than 10 m east of the north-east one
    // at this spot.
    ASSERT_GT(eSE, eNE + 10);
    // A UTM grid with 1 m cells starts 2 m east of the north-east corner and reaches 100 m below
    // the south-east corner's northing, so only the tile's eastern strip near its south end can
    // fall inside.
    const auto grid = MakeGrid(false, eNE + 2, nSE - 100, 1.0, 200, 3000, UtmPlane);
    terrain_test::TempFolder dir("utmcorner");
    const TileFiles f =
        WriteTileFiles(dir.path(), t, RouteTerrainFile(t), FlatHeightFile(t.n, 5000));
    TileRunCounters counters;
    auto prompter = QuietPrompter();
    ASSERT_EQ(Write(f, grid, t, {}, counters, prompter), 1);
    EXPECT_EQ(counters.updatedTileCount, 1);
    const ReadBack rb = ReadTile(f);
    // `Raw(column, row)` counts columns from the west and rows from the south, so (n, 1) is the
    // south-east sample.
    EXPECT_GT(rb.Raw(t.n, 1), 0);    // the south-east sample
    EXPECT_EQ(rb.Raw(t.n, t.n), 0);  // the north-east one lies west of the grid
    EXPECT_EQ(rb.Raw(1, 1), 0);
}

// A tile whose grid covers only its western part (or only its south-west corner).
struct PartialCase {
    const char* name;
    double eastFraction, northFraction;  // of the tile's box the grid reaches
    bool retaindata, fillseams, tileseams;
};

class PartialGrid : public testing::TestWithParam<PartialCase> {};

// Samples inside the grid must follow the plane. Samples clearly outside must keep the old height
// with `retaindata`, and stay missing when seams are not filled.
TEST_P(PartialGrid, WritesWhereTheGridHasDataAndReadsNothingOutsideIt) {
    const PartialCase& pc = GetParam();
    const TilePlace t = TileAt(kLon, kLat, false);
    const GeoBox b = TileGeoBox(t);
    // Grid west and south lie 10 arc-seconds outside the tile box, floored to whole arc-seconds,
    // so the western and southern edges are fully covered.
    const double west = std::floor(b.west * 3600 - 10), south = std::floor(b.south * 3600 - 10);
    const double east = (b.west + (b.east - b.west) * pc.eastFraction) * 3600;
    // A fraction of 1 or more extends the grid 10 arc-seconds past the tile's north edge; smaller
    // fractions stop it inside the tile.
    const double north = pc.northFraction >= 1
                             ? b.north * 3600 + 10
                             : (b.south + (b.north - b.south) * pc.northFraction) * 3600;
    // Column and row counts are span + 1 at 1 arc-second spacing, so the last cell reaches the
    // eastern and northern limits.
    const auto grid =
        MakeGrid(true, west, south, 1.0, int(east - west) + 1, int(north - south) + 1, GeoPlane);

    terrain_test::TempFolder dir("partial");
    // Existing heights: 700 m everywhere (floor 600, scale 0.02, raw 5000).
    const TileFiles f =
        WriteTileFiles(dir.path(), t, RouteTerrainFile(t, 600, 0.02f), FlatHeightFile(t.n, 5000));
    TileRunCounters counters;
    auto prompter = QuietPrompter();
    TileWriterSettings settings;
    settings.retaindata = pc.retaindata;
    settings.fillseams = pc.fillseams;
    settings.tileseams = pc.tileseams;
    ASSERT_EQ(Write(f, grid, t, settings, counters, prompter), 1);
    ASSERT_EQ(counters.updatedTileCount, 1);
    const ReadBack rb = ReadTile(f);
    const double step = rb.tile.scale;
    int covered = 0, uncovered = 0;
    for (int row = 1; row <= t.n; ++row)
        for (int column = 1; column <= t.n; ++column) {
            const auto [x, y] = GridXY(grid, SamplePosition(t, column, row));
            // Uses the grid's own bounds, which may differ slightly from the requested limits
            // after the +1 cell count.
            const bool inside =
                x >= grid.west && x < grid.east && y >= grid.south && y < grid.north;
            if (inside) {
                ++covered;
                ASSERT_NEAR(rb.Height(column, row), GeoPlane(x, y), step * 1.001 + 1e-3);
            } else if (x > grid.east + 1 || y > grid.north + 1) {
                ++uncovered;
                if (pc.retaindata) {
                    ASSERT_NEAR(rb.Height(column, row), 700.0, step * 1.001 + 1e-3);
                } else if (!pc.fillseams) {
                    // Seams are filled only between two valid samples: none lie east.
                    ASSERT_EQ(rb.Raw(column, row), 0) << column << "," << row;
                }
            }
        }
    // Both counts above 1000 ensure each case really exercised covered and uncovered samples.
    EXPECT_GT(covered, 1000);
    EXPECT_GT(uncovered, 1000);
    if (!pc.retaindata && !pc.fillseams) {
        // The north-east patch has no height at all: middle at the floor, no extent.
        const auto& ne = rb.tile.patches[std::size_t(t.p - 1)];
        EXPECT_EQ(ReadBack::Bits(ne.kept1), rb.tile.floor);
        EXPECT_EQ(ReadBack::Bits(ne.kept2), 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tiles, PartialGrid,
    testing::Values(PartialCase{"WestHalf", 0.5, 1, false, false, false},
                    PartialCase{"WestHalfRetained", 0.5, 1, true, false, false},
                    PartialCase{"WestHalfFillSeams", 0.5, 1, false, true, false},
                    PartialCase{"WestHalfTileSeams", 0.5, 1, false, false, true},
                    PartialCase{"CornerOnly", 0.3, 0.3, false, false, false},
                    PartialCase{"CornerFillSeams", 0.3, 0.3, false, true, false},
                    PartialCase{"CornerRetainedFillSeams", 0.3, 0.3, true, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Emptied grid cells leave missing samples unless fillseams or tileseams is set. With either set,
// the hole is bridged by interpolating between valid samples on each side.
TEST(TileHeightWriter, SeamFillingBridgesAHoleInTheGrid) {
    struct Case {
        int fillseams, tileseams;
        bool filled;
    };
    const TilePlace t = TileAt(kLon, kLat, false);
    auto grid = GeoGridOver(t, 1.0, 20, GeoPlane);
    // Empty cells over a band of columns crossing the tile.
    const int first = grid.columns / 2 - 6;
    for (int c = first; c < first + 12; ++c)
        for (int r = 0; r < grid.rows; ++r) grid.At(c, r) = ravok::kEmptyCell;
    // `filled` is the expected outcome: no fill with both options off, a fill with either option
    // on.
    for (const Case& c : {Case{0, 0, false}, Case{1, 0, true}, Case{0, 1, true}}) {
        SCOPED_TRACE(testing::Message() << c.fillseams << c.tileseams);
        terrain_test::TempFolder dir("hole");
        const TileFiles f =
            WriteTileFiles(dir.path(), t, RouteTerrainFile(t), FlatHeightFile(t.n, 5000));
        TileRunCounters counters;
        auto prompter = QuietPrompter();
        TileWriterSettings settings;
        settings.fillseams = c.fillseams;
        settings.tileseams = c.tileseams;
        ASSERT_EQ(Write(f, grid, t, settings, counters, prompter), 1);
        const ReadBack rb = ReadTile(f);
        int inHole = 0;
        // Every 15th row is enough to cover the band while keeping the loop short.
        for (int row = 1; row <= t.n; row += 15)
            for (int column = 1; column <= t.n; ++column) {
                const auto [x, y] = GridXY(grid, SamplePosition(t, column, row));
                // Converts the sample's x to a fractional grid column to tell whether it falls in
                // the hole.
                const double gc = (x - grid.west) / grid.spacing;
                // Only samples at least one column inside the band are checked, so interpolation
                // between the last valid cell and the first empty one is not tested.
                if (gc < first + 1 || gc > first + 10) continue;
                ++inHole;
                if (!c.filled) {
                    ASSERT_EQ(rb.Raw(column, row), 0);
                } else {
                    // A plane interpolates onto itself along any line.
                    ASSERT_NEAR(rb.Height(column, row), GeoPlane(x, y), 0.05);
                }
            }
        EXPECT_GT(inHole, 100);
    }
}

// With `ignore` set, heights already in the file are kept and only missing samples are written. A
// stored height of 1.0 m counts as missing, while 1.5 m does not.
TEST(TileHeightWriter, IgnoreKeepsEveryExistingHeightAndFillsOnlyTheMissingOnes) {
    const TilePlace t = TileAt(kLon, kLat, false);
    const auto grid = GeoGridOver(t, 1.0, 20, GeoPlane);
    // Existing: floor 600, scale 0.02. Column 1 holds raw 0 (missing), column 2 a height
    // of 1.0 m (read as missing), column 3 a height of 1.5 m (kept), the rest 700 m.
    std::vector<std::uint8_t> heights;
    for (int k = 0; k < t.n * t.n; ++k) {
        const int column = k % t.n + 1;
        const std::uint16_t raw = column == 1 ? 0 : column == 2 ? 0 : column == 3 ? 0 : 5000;
        heights.push_back(std::uint8_t(raw));
        heights.push_back(std::uint8_t(raw >> 8));
    }
    // 1.0 m and 1.5 m need a floor below them: floor -10, scale 0.5.
    const float floor = -10, scale = 0.5f;
    // Floor −10, scale 0.5: raw 22 gives −10 + 22 × 0.5 = 1.0 m, raw 23 gives 1.5 m, raw 1420
    // gives 700 m, and raw 0 is missing.
    for (int k = 0; k < t.n * t.n; ++k) {
        const int column = k % t.n + 1;
        const std::uint16_t raw = column == 1 ? 0 : column == 2 ? 22 : column == 3 ? 23 : 1420;
        heights[2 * k] = std::uint8_t(raw);
        heights[2 * k + 1] = std::uint8_t(raw >> 8);
    }
    // Retaining existing data must not change the outcome when `ignore` already keeps every valid
    // height.
    for (int retain : {0, 1}) {
        terrain_test::TempFolder dir("ignore");
        const TileFiles f =
            WriteTileFiles(dir.path(), t, RouteTerrainFile(t, floor, scale), heights);
        TileRunCounters counters;
        auto prompter = QuietPrompter();
        TileWriterSettings settings;
        // `ignore` and `retaindata` are plain ints here, set to 1 or 0.
        settings.ignore = 1;
        settings.retaindata = retain;
        ASSERT_EQ(Write(f, grid, t, settings, counters, prompter), 1);
        const ReadBack rb = ReadTile(f);
        const double step = rb.tile.scale;
        for (int row : {1, 100, 256}) {
            for (int column : {1, 2}) {
                const auto [x, y] = GridXY(grid, SamplePosition(t, column, row));
                EXPECT_NEAR(rb.Height(column, row), GeoPlane(x, y), step * 1.001 + 1e-3);
            }
            // Column 3 keeps its 1.5 m even though the plane gives about 1000 m there.
            EXPECT_NEAR(rb.Height(3, row), 1.5, step * 1.001);
            EXPECT_NEAR(rb.Height(4, row), 700.0, step * 1.001);
            EXPECT_NEAR(rb.Height(200, row), 700.0, step * 1.001);
        }
    }
}

// The floor is the height minus 20, truncated to whole metres. The expected top is the height plus
// 20, truncated, but the cases never expect a top below 20 m.
TEST(TileHeightWriter, FloorAndScaleFollowTheRange) {
    struct Case {
        float height;
        float floor, top;
    };
    const TilePlace t = TileAt(kLon, kLat, false);
    // E.g. 100.7 gives floor trunc(80.7) = 80 and top trunc(120.7) = 120. For −3.2, trunc(16.8) =
    // 16, yet the expected top is 20. For −50, the floor is −70 and the expected top is 20.
    for (const Case& c : {Case{100.7f, 80, 120}, Case{-3.2f, -23, 20}, Case{-50, -70, 20},
                          Case{0, -20, 20}, Case{2400.25f, 2380, 2420}}) {
        SCOPED_TRACE(c.height);
        // A constant grid makes every sample's true height equal to `c.height`.
        const auto grid = GeoGridOver(t, 2.0, 10, [&](double, double) { return c.height; });
        terrain_test::TempFolder dir("floor");
        const TileFiles f =
            WriteTileFiles(dir.path(), t, RouteTerrainFile(t), FlatHeightFile(t.n, 5000));
        TileRunCounters counters;
        auto prompter = QuietPrompter();
        ASSERT_EQ(Write(f, grid, t, {}, counters, prompter), 1);
        float floor = 0, scale = 0;
        // Floor and scale are read as tokens straight from the terrain file, independent of
        // `ReadTile`.
        ASSERT_EQ(ravok::ReadTerrainToken(f.terrain, Id::Floor, &floor, nullptr), 1);
        ASSERT_EQ(ravok::ReadTerrainToken(f.terrain, Id::Scale, &scale, nullptr), 1);
        EXPECT_EQ(floor, c.floor);
        // For 100.7: (120 − 80) / 65536 m per raw unit.
        EXPECT_EQ(scale, (c.top - c.floor) / 65536.0f);
        const ReadBack rb = ReadTile(f);
        for (std::uint16_t raw : rb.raw) ASSERT_GT(raw, 0);  // a valid height is never 0
        EXPECT_NEAR(rb.Height(100, 100), c.height, scale * 1.001);
    }
}

// The shading file and buffer are removed only when deleteBuffers is set. A missing file is no
// reason for a message.
TEST(TileHeightWriter, DeleteRemovesTheShadingFilesAndMissingOnesAreNoFault) {
    const TilePlace t = TileAt(kLon, kLat, false);
    const auto grid = GeoGridOver(t, 2.0, 10, GeoPlane);
    // Mode 0 keeps the files, mode 1 deletes them, and mode 2 asks for deletion when they are
    // already gone.
    for (int mode = 0; mode < 3; ++mode) {
        terrain_test::TempFolder dir("delete");
        const TileFiles f =
            WriteTileFiles(dir.path(), t, RouteTerrainFile(t), FlatHeightFile(t.n, 5000));
        if (mode == 2) {
            std::filesystem::remove(f.shading);
            std::filesystem::remove(f.buffer);
        }
        TileRunCounters counters;
        auto prompter = QuietPrompter();
        TileWriterSettings settings;
        // Any mode other than 0 asks for deletion.
        settings.deleteBuffers = mode == 0 ? 0 : 1;
        ASSERT_EQ(Write(f, grid, t, settings, counters, prompter), 1);
        EXPECT_EQ(std::filesystem::exists(f.shading), mode == 0);
        EXPECT_EQ(std::filesystem::exists(f.buffer), mode == 0);
        // Even in mode 2 no message is shown for the files that were not there.
        EXPECT_TRUE(prompter.shown().empty());
    }
}

// Tile files renamed to upper case must still be found, written and, for the shading file,
// deleted.
TEST(TileHeightWriter, FilesOfAnyCaseAreFound) {
    const TilePlace t = TileAt(kLon, kLat, false);
    const auto grid = GeoGridOver(t, 2.0, 10, GeoPlane);
    terrain_test::TempFolder dir("case");
    TileFiles f = WriteTileFiles(dir.path(), t, RouteTerrainFile(t), FlatHeightFile(t.n, 5000));
    std::string upper = t.name;
    for (char& ch : upper) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    // The file is renamed to an upper-case name with an upper-case suffix, so the lookup cannot
    // rely on lower case anywhere.
    std::filesystem::rename(f.height, dir.path() / (upper + "_Y.RAW"));
    std::filesystem::rename(f.terrain, dir.path() / (upper + ".T"));
    std::filesystem::rename(f.shading, dir.path() / (upper + "_N.RAW"));
    // `f` is updated so later reads use the new names.
    f.fileName = upper + "_Y.RAW";
    f.height = dir.path() / f.fileName;
    f.terrain = dir.path() / (upper + ".T");
    TileRunCounters counters;
    auto prompter = QuietPrompter();
    std::string name = f.fileName;
    // Called directly rather than through `Write`, because the upper-case name no longer matches
    // `t.name` for the check there.
    ASSERT_EQ(ravok::GenerateTileTerrain(f.folder, name, grid, prompter, 0, {}, counters), 1);
    EXPECT_EQ(counters.updatedTileCount, 1);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / (upper + "_N.RAW")));
    const ReadBack rb = ReadTile(f);
    EXPECT_GT(rb.Raw(5, 5), 0);
    // The shading files went, whatever their case; no temporary file stays behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

// Tiles the writer must refuse, leaving every file of the tile as it was.
struct RefusalCase {
    // Name used as the generated test name.
    const char* name;
    terrain_test::TerrainFileLayout fixture;
    std::string message;  // "%s" stands for the tile name, "%t" for the terrain file
    int retaindata = 0;
    bool heightIsFolder = false;
    bool noTerrainFile = false;
};

// Starts from the default fixture layout and lets the lambda change only the fields a case needs.
terrain_test::TerrainFileLayout FileLayout(auto&& change) {
    terrain_test::TerrainFileLayout s;
    change(s);
    return s;
}

// Each case breaks one thing about the tile and gives the exact single message the writer must
// show.
std::vector<RefusalCase> RefusalCases() {
    using S = terrain_test::TerrainFileLayout;
    // Completed per case with the gridcount and subtilecount values the writer reports.
    const std::string layout = "can't use tile %s: gridcount ";
    const std::string patches = "can't use tile %s: its patch records are not at the end of %t";
    const std::string damaged = "can't read damaged terrain file %t";
    // Cases whose file is damaged beyond reading share the `damaged` message, whichever value is
    // wrong.
    return {
        {"NoGridCount", FileLayout([](S& s) { s.omit = {Id::GridCount}; }),
         "can't find tile gridcount"},
        {"NoGridSpacing", FileLayout([](S& s) { s.omit = {Id::GridSpacing}; }),
         "can't find tile gridspacing"},
        // Files the editor refuses as damaged are named so, whichever value they lack.
        {"NoSubtileCount", FileLayout([](S& s) { s.omit = {Id::PatchesPerSide}; }), damaged},
        {"NoFloor", FileLayout([](S& s) { s.omit = {Id::Floor}; }), "can't find tile floor"},
        {"NoScale", FileLayout([](S& s) { s.omit = {Id::Scale}; }), "can't find tile floor"},
        {"NoScaleRetaining", FileLayout([](S& s) { s.omit = {Id::Scale}; }),
         "can't find tile floor", 1},
        {"FloorOfWrongLength", FileLayout([](S& s) { s.floorLength = 9; }),
         "can't find tile floor"},
        {"NoTerrainFile", {}, "can't find tile gridcount", 0, false, true},
        {"GridCountTooLarge", FileLayout([](S& s) { s.gridCount = 512; }),
         layout + "512 with subtilecount 16"},
        {"GridCountZero", FileLayout([](S& s) { s.gridCount = 0; }),
         layout + "0 with subtilecount 16"},
        {"GridCountNegative", FileLayout([](S& s) { s.gridCount = -256; }), damaged},
        {"GridCountNotDividing", FileLayout([](S& s) {
             // 96 is not a multiple of 4 patches per side.
             s.gridCount = 96;
             s.patchesPerSide = 4;
         }),
         layout + "96 with subtilecount 4"},
        {"SubtileCountZero", FileLayout([](S& s) {
             s.patchesPerSide = 0;
             s.patchRecords = 0;
         }),
         damaged},
        {"SubtileCountNotDividing", FileLayout([](S& s) { s.patchesPerSide = 5; }),
         layout + "256 with subtilecount 5"},
        {"PatchRecordShort", FileLayout([](S& s) { s.patchRecords = 255; }), damaged},
        {"RecordAfterPatches", FileLayout([](S& s) { s.trailingRecord = true; }), patches},
        {"SubtileCountAboveRecords", FileLayout([](S& s) {
             s.patchesPerSide = 32;
             s.patchRecords = 256;
         }),
         damaged},
        {"HeightFileNotWritable",
         {},
         "can't write tile %s: %h: Is a directory.\nThe tile was kept as it was.",
         0,
         true},
    };
}

// Each `RefusalCases` entry runs as its own named test.
class Refusal : public testing::TestWithParam<RefusalCase> {};

// A refusal shows exactly one message, returns 0 and leaves the counters and every file of the
// tile unchanged.
TEST_P(Refusal, ShowsTheMessageStopsTheRunAndChangesNoFile) {
    const RefusalCase& rc = GetParam();
    const TilePlace t = TileAt(kLon, kLat, false);
    const auto grid = GeoGridOver(t, 2.0, 10, GeoPlane);
    terrain_test::TempFolder dir("refuse");
    TileFiles f = WriteTileFiles(dir.path(), t, terrain_test::BuildTerrainFile(rc.fixture).bytes,
                                 FlatHeightFile(t.n, 5000));
    // Removed after writing, so the case sees a tile with its height file but no terrain file.
    if (rc.noTerrainFile) std::filesystem::remove(f.terrain);
    // A directory in place of the height file makes writing it fail. The `keep` file inside checks
    // that the directory's contents survive too.
    if (rc.heightIsFolder) {
        std::filesystem::remove(f.height);
        std::filesystem::create_directory(f.height);
        terrain_test::WriteBytes(f.height / "keep", {1, 2, 3});
    }
    const auto before = f.Snapshot();
    // Non-zero counters show that a refusal neither counts the tile as updated nor as skipped.
    TileRunCounters counters{2, 3};
    auto prompter = QuietPrompter();
    // Exactly one message is expected, answered with Ok.
    prompter.ExpectMessage(plat::Answer::Ok);
    TileWriterSettings settings;
    settings.retaindata = rc.retaindata;
    EXPECT_EQ(Write(f, grid, t, settings, counters, prompter), 0);
    std::string message = rc.message;
    // Replaces the first occurrence of a two-character placeholder with its value and leaves the
    // message alone if the key is absent.
    auto put = [&](const std::string& key, const std::string& value) {
        if (auto at = message.find(key); at != std::string::npos) message.replace(at, 2, value);
    };
    put("%s", t.name);
    put("%t", f.terrain.string());
    put("%h", f.height.string());
    // Compares the full list of shown messages, so any extra message fails as well.
    EXPECT_EQ(prompter.MessageTexts(), std::vector<std::string>{message});
    EXPECT_EQ(counters.updatedTileCount, 2);
    EXPECT_EQ(counters.skippedTileCount, 3);
    // `Snapshot` covers the terrain, height and other files of the tile, so a partial write would
    // show here.
    EXPECT_EQ(f.Snapshot(), before);
    if (rc.heightIsFolder) {
        EXPECT_TRUE(std::filesystem::exists(f.height / "keep"));
    }
}

INSTANTIATE_TEST_SUITE_P(Tiles, Refusal, testing::ValuesIn(RefusalCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// File names that cannot be read as tile names are refused with a message naming them, and the run
// stops.
TEST(TileHeightWriter, NamesThatAreNoTileNamesAreRefused) {
    const TilePlace t = TileAt(kLon, kLat, false);
    const auto grid = GeoGridOver(t, 2.0, 10, GeoPlane);
    terrain_test::TempFolder dir("badname");
    // Includes a name of no recognised form, a name with letters where digits are expected, a
    // suffix alone, a bare suffix and an empty name.
    for (std::string name : {"readme_y.raw", "-0000zz00_y.raw", "_y.raw", "y.raw", ""}) {
        TileRunCounters counters;
        auto prompter = QuietPrompter();
        prompter.ExpectMessage(plat::Answer::Ok);
        const std::string shown = "can't decode tile name " + name;
        // Unlike `Write`, this call checks no trimmed name, since nothing valid is left to
        // compare.
        EXPECT_EQ(ravok::GenerateTileTerrain(dir.path(), name, grid, prompter, 0, {}, counters), 0);
        EXPECT_EQ(prompter.MessageTexts(), std::vector<std::string>{shown});
    }
}

}  // namespace

namespace {

// Every tile the writer writes is recognised by the route check, also where the grid
// leaves only part of the tile with heights, and with the tile seams filled after the
// sampling (the check reads the heights as stored, after that fill).
TEST(TileHeightWriter, EveryWrittenTileCarriesTheRouteCheckStamp) {
    // `what` labels the case in the trace; `tileseams` is passed to the settings unchanged.
    struct Case {
        const char* what;
        bool distant;
        int tileseams;
        // Grid cells are emptied where this answers true, given the cell's position, the
        // position of tile column `k`'s west-most sample and the grid column.
        std::function<bool(double x, double cutAt, int column)> empty;
        // Tile column whose westernmost sample sets the cut position passed to `empty`.
        int cutColumn;
    };
    // Three cases leave the east of the tile without data, with cut columns 27, 20 and 12. The
    // first instead punches holes every fifth grid column in the west and relies on seam filling.
    const Case cases[] = {
        // Holes in every 32-sample run west of column 190, none east of it: before the
        // fill the only full runs are in the east, after it the name's first place is
        // one, and that is where the check looks.
        {"seams filled after a hole-ridden west", false, 1,
         [](double x, double cut, int c) { return c % 5 == 0 && x < cut; }, 190},
        {"a strip of data narrower than a run", false, 0,
         [](double x, double cut, int) { return x > cut; }, 27},
        {"a distant-mountain tile at the grid's edge", true, 0,
         [](double x, double cut, int) { return x > cut; }, 20},
        {"a distant-mountain strip with seams filled", true, 1,
         [](double x, double cut, int) { return x > cut; }, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TilePlace t = TileAt(kLon, kLat, c.distant);
        ravok::ElevationGrid grid = GeoGridOver(t, 1.0, 20, GeoPlane);
        // `cut` is the smallest longitude, in arc-seconds, of any sample in the cut column.
        // Because columns lean, the minimum across all rows ensures every sample of that column
        // lies at or east of it.
        double cut = 1e18;
        for (int row = 1; row <= t.n; ++row)
            cut = std::min(cut, SamplePosition(t, c.cutColumn, row).lon * 3600);
        // Empties every grid cell whose x satisfies the case's rule, turning those cells into gaps
        // the writer must treat as missing.
        for (int col = 0; col < grid.columns; ++col)
            for (int r = 0; r < grid.rows; ++r)
                if (c.empty(grid.west + col * grid.spacing, cut, col))
                    grid.At(col, r) = ravok::kEmptyCell;

        terrain_test::TempFolder dir("stamp_everywhere");
        const TileFiles f =
            WriteTileFiles(dir.path(), t, RouteTerrainFile(t), FlatHeightFile(t.n, 5000));
        TileRunCounters counters;
        auto prompter = QuietPrompter();
        TileWriterSettings settings;
        settings.tileseams = c.tileseams;
        ASSERT_EQ(Write(f, grid, t, settings, counters, prompter), 1);
        ASSERT_EQ(counters.updatedTileCount, 1);

        const ReadBack rb = ReadTile(f);
        ravok::TileWorkBuffer back(t.n);
        ravok::ReadExistingTileHeights(f.height, rb.tile.floor, rb.tile.scale, back);
        // `withHeight` counts samples that hold a height; `widest` is the longest east-west run of
        // consecutive samples with heights in any row.
        int withHeight = 0, widest = 0;
        for (int row = 1; row <= t.n; ++row)
            for (int column = 1, run = 0; column <= t.n; ++column) {
                // A sample counts as having a height when it is at least `kNoHeightBelow`. Any
                // lower value resets the run to 0.
                run = back.At(column, row) >= ravok::kNoHeightBelow ? run + 1 : 0;
                withHeight += run > 0;
                widest = std::max(widest, run);
            }
        // Without tile seams some row must contain a missing sample, or the case would not test a
        // partial tile.
        if (c.tileseams == 0) {
            EXPECT_LT(widest, t.n) << "the grid was meant to leave some samples without height";
        }
        EXPECT_GT(withHeight, 0);
        // The stamp is checked on the heights as stored, with the floor and scale written to the
        // terrain file.
        EXPECT_TRUE(ravok::HasRouteCheckStamp(back, t.name, rb.tile.floor, rb.tile.scale));
    }
}

}  // namespace
