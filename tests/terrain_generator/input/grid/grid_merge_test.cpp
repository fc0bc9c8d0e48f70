// The merge rules every reader shares: kind and spacing checks, union and widening,
// cell placement, and the index tolerance that keeps exact multiples in their cell.
#include "terrain_generator/input/grid/grid_merge.h"

#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/progress.h"
#include "platform/prompts.h"

namespace ravok {
namespace {

// columns x rows grid at (west, south) whose sample (c, r) holds 100 c + r.
ElevationGrid NumberedGrid(double west, double south, int columns, int rows, double spacing) {
    ElevationGrid g;
    g.west = west;
    g.south = south;
    g.spacing = spacing;
    g.columns = columns;
    g.rows = rows;
    g.east = west + (columns - 1) * spacing;
    g.north = south + (rows - 1) * spacing;
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r) g.samples.push_back(static_cast<float>(100 * c + r));
    return g;
}

plat::ScriptedPrompter StrictPrompter() {
    return plat::ScriptedPrompter{[](const std::string& m) { ADD_FAILURE() << m; }};
}

TEST(GridMerge, CellIndexKeepsExactMultiplesInTheirCell) {
    struct Case {
        double v;
        CellRule rule;
        std::int64_t cell;
    };
    const Case cases[] = {
        {3599.999999999997, CellRule::Truncated, 3600},  // noise below an exact multiple
        {3599.9999, CellRule::Truncated, 3599},
        {0.9999999999, CellRule::Truncated, 1},
        {-0.5, CellRule::Truncated, 0},  // toward zero: just west of the grid is column 0
        {2.5, CellRule::Nearest, 3},
        {2.4999, CellRule::Nearest, 2},
        {-0.5, CellRule::Nearest, 0},
        {-0.51, CellRule::Nearest, -1},
        {NAN, CellRule::Truncated, -1},
        {INFINITY, CellRule::Nearest, -1},
        {1e30 / 30, CellRule::Truncated, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CellIndex(c.v, c.rule), c.cell) << c.v << " " << static_cast<int>(c.rule);

    // Points every 0.1 m, by multiplication or by accumulation: all 1000 keep a cell
    // of their own, and the extent gives 1000 columns.
    std::set<std::int64_t> byProduct, bySum;
    double x = 0;
    for (int k = 0; k < 1000; ++k, x += 0.1) {
        byProduct.insert(CellIndex(k * 0.1 / 0.1, CellRule::Truncated));
        bySum.insert(CellIndex(x / 0.1, CellRule::Truncated));
    }
    EXPECT_EQ(byProduct.size(), 1000u);
    EXPECT_EQ(bySum.size(), 1000u);
    EXPECT_EQ(*bySum.rbegin(), 999);
    EXPECT_EQ(AxisSampleCount(999 * 0.1, 0.1), 1000);
}

TEST(GridMerge, AxisSampleCounts) {
    struct Case {
        double extent, spacing;
        CellRule rule;
        std::optional<std::int32_t> count;
    };
    const Case cases[] = {
        {3600, 1, CellRule::Truncated, 3601},
        {3599.999999999997, 1, CellRule::Truncated, 3601},
        {1199.9908, 1, CellRule::Nearest, 1201},  // corners after separate datum shifts
        {1199.9908, 1, CellRule::Truncated, 1200},
        {0, 30, CellRule::Truncated, 1},
        {-30, 30, CellRule::Truncated, std::nullopt},
        {1e30, 30, CellRule::Truncated, std::nullopt},
        {100, 0, CellRule::Truncated, std::nullopt},
        {100, -1, CellRule::Truncated, std::nullopt},
        {100, NAN, CellRule::Truncated, std::nullopt},
        {NAN, 1, CellRule::Truncated, std::nullopt},
        {4294967296.0, 1, CellRule::Truncated, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AxisSampleCount(c.extent, c.spacing, c.rule), c.count)
            << c.extent << " / " << c.spacing;
}

TEST(GridMerge, KindMustMatchTheGrid) {
    struct Case {
        int gridGeographic, fileGeographic;
        bool accepted;
        const char* message;
    };
    const Case cases[] = {
        {1, 1, true, nullptr},
        {0, 0, true, nullptr},
        {0, 1, false, "Geographic coordinate DEM cannot be merged with UTM coordinates."},
        {1, 0, false, "UTM coordinate DEM cannot be merged with geographic coordinates."},
    };
    for (const Case& c : cases) {
        plat::ScriptedPrompter prompter = StrictPrompter();
        if (c.message) prompter.ExpectMessage(plat::Answer::Ok);
        ElevationGrid grid;
        grid.isGeographic = c.gridGeographic;
        EXPECT_EQ(CheckMergeKind(grid, c.fileGeographic, prompter), c.accepted);
        EXPECT_EQ(prompter.MessageTexts(),
                  c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    }
}

TEST(GridMerge, SpacingFinerAsksCoarserRefuses) {
    const std::string ask =
        "Grid spacing is less than existing DEM,\nthe merged DEM will be resampled.\nContinue?";
    const std::string refuse =
        "Grid spacing is greater than existing DEM,\nthe DEMs can not be merged.";
    struct Case {
        double fileSpacing;
        std::optional<plat::Answer> answer;
        bool accepted;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {1.0, std::nullopt, true, {}},
        {1.0000000000000009, std::nullopt, true, {}},  // a spacing derived from a scale
        {0.9999999999999991, std::nullopt, true, {}},
        {0.5, plat::Answer::Ok, true, {ask}},
        {0.5, plat::Answer::Cancel, false, {ask}},
        {1.0001, plat::Answer::Ok, false, {refuse}},
        {3.0, plat::Answer::Ok, false, {refuse}},
    };
    for (const Case& c : cases) {
        plat::ScriptedPrompter prompter = StrictPrompter();
        if (c.answer) prompter.ExpectMessage(*c.answer);
        ElevationGrid grid;
        grid.spacing = 1.0;
        EXPECT_EQ(CheckMergeSpacing(grid, c.fileSpacing, prompter), c.accepted) << c.fileSpacing;
        EXPECT_EQ(prompter.MessageTexts(), c.messages) << c.fileSpacing;
        if (!c.messages.empty() && c.messages[0] == ask) {
            EXPECT_EQ(prompter.shown()[0].buttons, plat::MessageButtons::OkCancel);
        }
    }
}

TEST(GridMerge, FileInsideTheGridKeepsTheArray) {
    ElevationGrid grid = NumberedGrid(0, 0, 4, 3, 30);
    const float* array = grid.samples.data();
    plat::ScriptedPrompter prompter = StrictPrompter();
    plat::RecordingProgress progress;
    ASSERT_TRUE(WidenGridToInclude(grid, {30, 0, 60, 30}, prompter, &progress));
    EXPECT_EQ(grid.samples.data(), array);
    EXPECT_EQ(progress.texts, std::vector<std::string>{"Allocating new merged DEM."});
    EXPECT_TRUE(PlaceSample(grid, 60, 30, 7.5f, CellRule::Nearest, false));
    EXPECT_EQ(grid.At(2, 1), 7.5f);
    EXPECT_EQ(grid.At(1, 1), 101.0f);

    // Asked to rebuild, the same samples come back in a new array.
    const std::vector<float> before = grid.samples;
    ASSERT_TRUE(WidenGridToInclude(grid, {30, 0, 60, 30}, prompter, nullptr, WidenMode::Always));
    EXPECT_EQ(grid.samples, before);
    EXPECT_EQ(grid.columns, 4);
}

TEST(GridMerge, UnionGrowsEveryEdgeAndMovesOldSamples) {
    struct Case {
        GridExtent file;
        int columns, rows, columnShift, rowShift;
    };
    const Case cases[] = {
        {{-30, 0, 0, 60}, 5, 3, 1, 0},      // one spacing west: old samples one column east
        {{0, -60, 90, 0}, 4, 5, 0, 2},      // two spacings south
        {{-60, -30, 150, 90}, 8, 5, 2, 1},  // every edge grows
        {{120, 90, 150, 120}, 6, 5, 0, 0},  // north-east, not touching
    };
    for (const Case& c : cases) {
        ElevationGrid grid = NumberedGrid(0, 0, 4, 3, 30);
        plat::ScriptedPrompter prompter = StrictPrompter();
        ASSERT_TRUE(WidenGridToInclude(grid, c.file, prompter, nullptr));
        ASSERT_EQ(grid.columns, c.columns);
        ASSERT_EQ(grid.rows, c.rows);
        EXPECT_EQ(grid.samples.size(), static_cast<std::size_t>(c.columns * c.rows));
        EXPECT_EQ(grid.west, std::min(0.0, c.file.west));
        EXPECT_EQ(grid.north, std::max(60.0, c.file.north));
        EXPECT_EQ(grid.spacing, 30);
        int empty = 0;
        for (int col = 0; col < grid.columns; ++col)
            for (int row = 0; row < grid.rows; ++row) {
                const int oc = col - c.columnShift, orow = row - c.rowShift;
                const bool old = oc >= 0 && oc < 4 && orow >= 0 && orow < 3;
                EXPECT_EQ(grid.At(col, row), old ? 100.0f * oc + orow : kEmptyCell)
                    << col << "," << row;
                empty += !old;
            }
        EXPECT_EQ(empty, c.columns * c.rows - 12);
    }
}

TEST(GridMerge, OldSamplesGoToTheirNearestCellAndAllFit) {
    // Datum-shifted edges leave the old grid a hair off the new lattice; truncation
    // would move the whole old grid a cell against the newly placed samples, or cut
    // off its last column.
    for (double noise : {-1e-2, -1e-4, -1e-9, 0.0, 1e-9, 1e-4, 1e-2}) {
        ElevationGrid grid = NumberedGrid(90 + noise * 30, 0, 4, 3, 30);
        plat::ScriptedPrompter prompter = StrictPrompter();
        ASSERT_TRUE(WidenGridToInclude(grid, {0, 0, 30, 60}, prompter, nullptr));
        ASSERT_EQ(grid.columns, 7) << noise;
        EXPECT_EQ(grid.At(3, 1), 1.0f) << noise;
        EXPECT_EQ(grid.At(6, 2), 302.0f) << noise;
    }
}

TEST(GridMerge, NearestReadersCountTheirFarEdgeByNearest) {
    // A file whose shifted corners lie 1199.9908 spacings apart keeps its north row.
    ElevationGrid grid = NumberedGrid(0, 0, 2, 2, 1);
    for (CellRule rule : {CellRule::Truncated, CellRule::Nearest}) {
        ElevationGrid g = grid;
        plat::ScriptedPrompter prompter = StrictPrompter();
        ASSERT_TRUE(WidenGridToInclude(g, {0, 0, 1, 1199.9908}, prompter, nullptr,
                                       WidenMode::WhenGrown, rule));
        EXPECT_EQ(g.rows, rule == CellRule::Nearest ? 1201 : 1200);
        // Its samples are placed at the nearest cell: the north row needs row 1200.
        EXPECT_EQ(PlaceSample(g, 0, 1199.9908, 5, CellRule::Nearest, false),
                  rule == CellRule::Nearest);
    }
}

TEST(GridMerge, OversizedUnionIsRefusedAndLeavesTheGrid) {
    for (const GridExtent& file :
         {GridExtent{0, 0, 30.0 * (1 << 20), 30.0 * (1 << 10)},  // 2^30 samples
          GridExtent{0, 0, 1e30, 60}, GridExtent{-1e300, 0, 90, 60}}) {
        ElevationGrid grid = NumberedGrid(0, 0, 4, 3, 30);
        const ElevationGrid before = grid;
        plat::ScriptedPrompter prompter = StrictPrompter();
        prompter.ExpectMessage(plat::Answer::Ok);
        EXPECT_FALSE(WidenGridToInclude(grid, file, prompter, nullptr));
        EXPECT_EQ(prompter.MessageTexts(),
                  std::vector<std::string>{"Insufficient memory to merge DEMs."});
        EXPECT_EQ(grid.samples, before.samples);
        EXPECT_EQ(grid.columns, 4);
        EXPECT_EQ(grid.east, before.east);
    }
}

TEST(GridMerge, TiedTilesMeetWithoutAColumnLost) {
    // Two one-degree tiles whose corners are tied at -107.000555555556 and
    // -106.000555555556 with a scale of 0.000277777777777778 degrees.
    const double spacing = 0.000277777777777778 * 3600;
    ElevationGrid grid = NumberedGrid(-107.000555555556 * 3600, 0, 3601, 2, spacing);
    const double tileWest = -106.000555555556 * 3600;
    plat::ScriptedPrompter prompter = StrictPrompter();
    ASSERT_TRUE(CheckMergeSpacing(grid, spacing, prompter));
    ASSERT_TRUE(WidenGridToInclude(grid, {tileWest, 0, tileWest + 3600 * spacing, spacing},
                                   prompter, nullptr));
    EXPECT_EQ(grid.columns, 7201);
    for (int c = 0; c <= 3600; ++c)
        ASSERT_TRUE(
            PlaceSample(grid, tileWest + c * spacing, 0, -1.0f, CellRule::Truncated, false));
    EXPECT_EQ(grid.At(3599, 0), 359900.0f);  // the old tile's last-but-one column stays
    EXPECT_EQ(grid.At(3600, 0), -1.0f);      // the new tile starts on the shared column
    EXPECT_EQ(grid.At(7200, 0), -1.0f);
}

TEST(GridMerge, PlacementRules) {
    struct Case {
        double x, y;
        float value;
        CellRule rule;
        bool skipNearZero;
        int column, row;  // -1: not placed
    };
    const Case cases[] = {
        {44, 0, 5, CellRule::Truncated, false, 1, 0},
        {44, 0, 5, CellRule::Nearest, false, 1, 0},
        {46, 0, 5, CellRule::Nearest, false, 2, 0},
        {59.99999999, 29.99999999, 5, CellRule::Truncated, false, 2, 1},
        {-10, 0, 5, CellRule::Truncated, false, 0, 0},  // toward zero
        {-20, 0, 5, CellRule::Nearest, false, -1, -1},
        {120, 0, 5, CellRule::Truncated, false, -1, -1},
        {30, 30, 0.05f, CellRule::Truncated, true, -1, -1},  // mark0 drops near-zero
        {30, 30, -0.05f, CellRule::Truncated, false, 1, 1},
        {30, 30, 0.1f, CellRule::Truncated, true, 1, 1},
        {NAN, 30, 5, CellRule::Truncated, false, -1, -1},
    };
    for (const Case& c : cases) {
        ElevationGrid grid = NumberedGrid(0, 0, 4, 3, 30);
        const std::vector<float> before = grid.samples;
        const bool placed = PlaceSample(grid, c.x, c.y, c.value, c.rule, c.skipNearZero);
        EXPECT_EQ(placed, c.column >= 0) << c.x << "," << c.y;
        std::vector<float> expected = before;
        if (c.column >= 0) expected[static_cast<std::size_t>(c.column * 3 + c.row)] = c.value;
        EXPECT_EQ(grid.samples, expected) << c.x << "," << c.y;
    }
}

}  // namespace
}  // namespace ravok

namespace ravok {
namespace {

// After a union the grid's east and north are its last samples' positions, as after a
// load, not the file's outer extremes: the tile writer's overlap test uses them.
TEST(GridMerge, UnionEdgesAreTheLastSamplesPositions) {
    struct Case {
        GridExtent file;
        double east, north;
    };
    const Case cases[] = {
        {{0, 0, 100, 60}, 90, 60},  // 100 lies between samples 3 and 4
        // West -45: the old east column (90) lands nearest to column 5, which must fit.
        {{-45, -10, 20, 75}, 105, 50},
        {{10, 10, 140, 130}, 120, 120},  // north-east
    };
    for (const Case& c : cases) {
        ElevationGrid grid = NumberedGrid(0, 0, 4, 3, 30);
        plat::ScriptedPrompter prompter = StrictPrompter();
        ASSERT_TRUE(WidenGridToInclude(grid, c.file, prompter, nullptr));
        EXPECT_DOUBLE_EQ(grid.east, grid.west + (grid.columns - 1) * grid.spacing);
        EXPECT_DOUBLE_EQ(grid.north, grid.south + (grid.rows - 1) * grid.spacing);
        EXPECT_DOUBLE_EQ(grid.east, c.east);
        EXPECT_DOUBLE_EQ(grid.north, c.north);
    }
}

}  // namespace
}  // namespace ravok

namespace ravok {
namespace {

// A UTM grid's northings lie on the earth within the poles' northing of its equator:
// 0 in the northern frame, 10,000 km in the southern one, either for a letter that names
// no hemisphere.
TEST(GridMerge, UtmNorthingsOnTheEarth) {
    const struct Case {
        char hemisphere;
        double northing;
        bool onTheEarth;
    } cases[] = {
        {'N', 9997964.0, true},   {'N', 9997966.0, false}, {'N', -9997964.0, true},
        {'N', -9997966.0, false}, {'n', 9997966.0, false}, {'N', 0.0, true},
        {'S', 2036.0, true},      {'S', 2034.0, false},    {'S', 19997964.0, true},
        {'S', 19997966.0, false}, {'s', 0.0, false},       {'S', 10000000.0, true},
        {'X', 19997964.0, true},  {'X', -9997964.0, true}, {'\0', 19997966.0, false},
        {'X', -9997966.0, false}, {'N', NAN, false},       {'S', INFINITY, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UtmNorthingOnTheEarth(c.hemisphere, c.northing), c.onTheEarth)
            << "'" << c.hemisphere << "' " << c.northing;
}

// The earth test is the widening's own, for UTM grids: the same numbers widen a grid of
// arc-seconds, whose spacing here keeps the widened grid small.
TEST(GridMerge, WideningTowardsCornersOffTheEarthIsRefusedOnUtmGrids) {
    const struct Case {
        const char* what;
        GridExtent file;
        char hemisphere;
    } cases[] = {
        {"north of the north pole", {0, 9e6, 1e6, 1.1e7}, 'N'},
        {"south of the south pole", {0, -1.1e7, 1e6, 0}, 'N'},
        {"a southern frame's northing below 0", {0, -1e6, 1e6, 0}, 'S'},
        {"an easting of no number", {NAN, 0, 1e6, 1e6}, 'N'},
        {"an infinite northing", {0, 0, 1e6, INFINITY}, 'S'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ElevationGrid utm = NumberedGrid(0, 0, 4, 3, 1e6);
        utm.isGeographic = 0;
        utm.hemisphere = c.hemisphere;
        const ElevationGrid before = utm;
        plat::ScriptedPrompter prompter = StrictPrompter();
        prompter.ExpectMessage(plat::Answer::Ok);
        EXPECT_FALSE(WidenGridToInclude(utm, c.file, prompter, nullptr));
        EXPECT_EQ(prompter.MessageTexts(),
                  std::vector<std::string>{"The file's corners do not lie on the earth in the "
                                           "grid's UTM zone, so it can't be merged."});
        EXPECT_EQ(utm.samples, before.samples);
        EXPECT_EQ(utm.south, before.south);
        EXPECT_EQ(utm.north, before.north);

        if (!std::isfinite(c.file.west) || !std::isfinite(c.file.north)) continue;
        ElevationGrid geographic = NumberedGrid(0, 0, 4, 3, 1e6);
        plat::ScriptedPrompter quiet = StrictPrompter();
        EXPECT_TRUE(WidenGridToInclude(geographic, c.file, quiet, nullptr));
    }
}

// A widening to more than 4 Mi samples that would be more than four times the cells the
// grid and the file cover asks first, with the size; at either bound it does not.
TEST(GridMerge, AMostlyEmptyWideningAsksFirst) {
    const struct Case {
        const char* what;
        int side;  // of the square grid at (0, 0), spacing 1
        GridExtent file;
        std::optional<plat::Answer> answer;  // to the question, when it is asked
        std::string question;
        bool widened;
        std::int32_t columns, rows;
    } cases[] = {
        {"one cell to exactly 4 Mi samples", 1, {2047, 2047, 2047, 2047}, {}, "", true, 2048, 2048},
        {"one cell to one column more",
         1,
         {2048, 2047, 2048, 2047},
         plat::Answer::No,
         "Merging this file would make the DEM 2049 x 2048 samples (16 MB), most of them "
         "empty.\nMerge it anyway?",
         false,
         1,
         1},
        {"one cell to one column more, confirmed",
         1,
         {2048, 2047, 2048, 2047},
         plat::Answer::Yes,
         "Merging this file would make the DEM 2049 x 2048 samples (16 MB), most of them "
         "empty.\nMerge it anyway?",
         true,
         2049,
         2048},
        // A 1024-high strip beside a 1024 x 1024 grid: 4 x (1 Mi + 1024) cells is the bound.
        {"a strip to exactly four times the cells covered",
         1024,
         {4099, 0, 4099, 1023},
         {},
         "",
         true,
         4100,
         1024},
        {"a strip a column further",
         1024,
         {4100, 0, 4100, 1023},
         plat::Answer::No,
         "Merging this file would make the DEM 4101 x 1024 samples (16 MB), most of them "
         "empty.\nMerge it anyway?",
         false,
         1024,
         1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int geographic = 0; geographic < 2; ++geographic) {
            ElevationGrid grid = NumberedGrid(0, 0, c.side, c.side, 1);
            grid.isGeographic = geographic;
            plat::ScriptedPrompter prompter = StrictPrompter();
            if (c.answer) prompter.ExpectMessage(*c.answer);
            EXPECT_EQ(WidenGridToInclude(grid, c.file, prompter, nullptr), c.widened);
            EXPECT_EQ(prompter.MessageTexts(),
                      c.answer ? std::vector<std::string>{c.question} : std::vector<std::string>{});
            if (c.answer) {
                EXPECT_EQ(prompter.shown()[0].buttons, plat::MessageButtons::YesNo);
            }
            EXPECT_EQ(grid.columns, c.columns);
            EXPECT_EQ(grid.rows, c.rows);
            EXPECT_EQ(grid.samples.size(), static_cast<std::size_t>(c.columns) * c.rows);
            EXPECT_EQ(grid.At(0, 0), 0.0f);
        }
    }
}

}  // namespace
}  // namespace ravok
