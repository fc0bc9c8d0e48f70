// Merging USGS DEMs into a loaded grid: refusals leave the grid as it was, a
// neighbour widens it, and a DEM of the next UTM zone is resampled into it.
#include <cmath>

#include <gtest/gtest.h>

#include "terrain_generator/input/geodesy/utm.h"
#include "terrain_generator/input/grid/grid_merge.h"
#include "tools/fixtures/elevation/dem_fixtures.h"

#include "dem_test_support.h"

namespace {

using dem_test::Format;

// The merge messages, word for word: a changed text must fail here.
constexpr std::string_view kCoarserSpacing =
    "Grid spacing is greater than existing DEM,\nthe DEMs can not be merged.";
constexpr std::string_view kFinerSpacing =
    "Grid spacing is less than existing DEM,\nthe merged DEM will be resampled.\nContinue?";
constexpr std::string_view kGeographicOnUtm =
    "Geographic coordinate DEM cannot be merged with UTM coordinates.";

int Height(int i, int j) {
    return 300 + 10 * i + j;
}

std::string Utm(int zone, double x0, double y0, double d, int columns, int rows,
                const std::function<int(int, int)>& value = Height) {
    return fixtures::UsgsDemBytes(
        fixtures::UsgsGridFixture(1, zone, x0, y0, d, d, columns, rows, value));
}

struct RefusedMergeCase {
    const char* name;
    std::string file;
    plat::Answer answer;  // to the question, when one is asked
    std::vector<std::string> messages;
};
void PrintTo(const RefusedMergeCase& c, std::ostream* os) {
    *os << c.name;
}

class UsgsRefusedMerges : public testing::TestWithParam<RefusedMergeCase> {};

TEST_P(UsgsRefusedMerges, GridUnchanged) {
    const RefusedMergeCase& c = GetParam();
    dem_test::Session s;
    ASSERT_EQ(s.Read(Format::Usgs, Utm(14, 600000, 4400000, 30, 6, 5)), 0);
    const ravok::ElevationGrid before = s.grid();
    s.prompter.ExpectMessage(c.answer);
    EXPECT_EQ(s.Read(Format::Usgs, c.file, true), 1);
    EXPECT_EQ(s.Messages(), c.messages);
    const ravok::ElevationGrid& g = s.grid();
    EXPECT_EQ(g.samples, before.samples);
    EXPECT_EQ(g.columns, before.columns);
    EXPECT_EQ(g.west, before.west);
    EXPECT_EQ(g.isGeographic, 0);
    EXPECT_EQ(g.utmZone, 14);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, UsgsRefusedMerges,
    testing::Values(RefusedMergeCase{"GeographicIntoUtm",
                                     fixtures::UsgsDemBytes(fixtures::UsgsGridFixture(
                                         0, 0, -360000, 144000, 3, 3, 3, 3, Height)),
                                     plat::Answer::Ok,
                                     {std::string(kGeographicOnUtm)}},
                    RefusedMergeCase{"CoarserSpacing",
                                     Utm(14, 600000, 4400000, 90, 3, 3),
                                     plat::Answer::Ok,
                                     {std::string(kCoarserSpacing)}},
                    RefusedMergeCase{"FinerSpacingCancelled",
                                     Utm(14, 600000, 4400000, 10, 3, 3),
                                     plat::Answer::Cancel,
                                     {std::string(kFinerSpacing)}}),
    [](const testing::TestParamInfo<RefusedMergeCase>& info) { return info.param.name; });

// A file near the south pole whose box runs out to thousands of km east of its zone:
// the corners a datum shift or a zone move takes through the projection come back as a
// box of millions of km (or as no number), which once widened a 3 by 3 grid to 44,000
// rows. The merge is refused and the grid left as it was.
TEST(UsgsMerge, CornersOffTheEarthAreRefusedAndLeaveTheGrid) {
    constexpr double kSpacing = 300000;
    const struct {
        const char* name;
        int zone, horizontalDatum;  // 1 NAD 27, 3 WGS 84
    } cases[] = {{"shifted from NAD 27", 14, 1}, {"moved from the next zone", 15, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dem_test::Session s;
        ASSERT_EQ(s.Read(Format::Usgs, Utm(14, -500000, 360000, kSpacing, 3, 3)), 0);
        s.grid().hemisphere = 'S';  // the grid starts 360 km from the south pole
        const ravok::ElevationGrid before = s.grid();
        fixtures::UsgsDemFixture f = fixtures::UsgsGridFixture(1, c.zone, 100000, 360000, kSpacing,
                                                               kSpacing, 16, 14, Height);
        f.horizontalDatum = c.horizontalDatum;
        s.prompter.ExpectMessage(plat::Answer::Ok);
        EXPECT_EQ(s.Read(Format::Usgs, fixtures::UsgsDemBytes(f), true), 1);
        EXPECT_EQ(s.Messages(), (std::vector<std::string>{
                                    "The file's corners do not lie on the earth in the grid's "
                                    "UTM zone, so it can't be merged."}));
        EXPECT_EQ(s.grid().samples, before.samples);
        EXPECT_EQ(s.grid().rows, before.rows);
        EXPECT_EQ(s.grid().columns, before.columns);
    }
}

TEST(UsgsMerge, NeighbourToTheWestWidensTheGrid) {
    dem_test::Session s;
    ASSERT_EQ(s.Read(Format::Usgs, Utm(14, 600000, 4400000, 30, 6, 5)), 0);
    ASSERT_EQ(
        s.Read(Format::Usgs,
               Utm(14, 599910, 4400000, 30, 3, 5, [](int i, int j) { return 900 + 10 * i + j; }),
               true),
        0);
    EXPECT_TRUE(s.Messages().empty());
    const ravok::ElevationGrid& g = s.grid();
    EXPECT_EQ(g.west, 599910);
    ASSERT_EQ(g.columns, 9);
    ASSERT_EQ(g.rows, 5);
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 3; ++c) EXPECT_EQ(g.At(c, r), 900 + 10 * c + r);
        for (int c = 3; c < 9; ++c) EXPECT_EQ(g.At(c, r), Height(c - 3, r));
    }
}

TEST(UsgsMerge, FinerSpacingAcceptedIsPlacedAtTheGridSpacing) {
    dem_test::Session s;
    ASSERT_EQ(s.Read(Format::Usgs, Utm(14, 600000, 4400000, 30, 6, 5)), 0);
    s.prompter.ExpectMessage(plat::Answer::Ok);
    ASSERT_EQ(
        s.Read(Format::Usgs, Utm(14, 600000, 4400000, 10, 4, 4, [](int, int) { return 5; }), true),
        0);
    EXPECT_EQ(s.Messages(), std::vector<std::string>{std::string(kFinerSpacing)});
    // Samples 0, 10, 20, 30 m east land in cells 0, 0, 1, 1 (nearest).
    EXPECT_EQ(s.grid().At(0, 0), 5.0f);
    EXPECT_EQ(s.grid().At(1, 1), 5.0f);
    EXPECT_EQ(s.grid().At(2, 0), Height(2, 0));
    EXPECT_EQ(s.grid().columns, 6);
}

TEST(UsgsMerge, NextZoneIsResampledIntoTheGrid) {
    // A grid of zone 14 just west of 96 W and a DEM of zone 15 over its centre.
    double northing = 0, easting = 0;
    ravok::LatLongToUtm(ravok::kUtmWgs84, 40.0, -96.01, northing, easting, 14);
    const double x0 = std::floor(easting / 30) * 30, y0 = std::floor(northing / 30) * 30;
    dem_test::Session s;
    ASSERT_EQ(s.Read(Format::Usgs, Utm(14, x0, y0, 30, 60, 60, [](int, int) { return 100; })), 0);

    double n15 = 0, e15 = 0;
    ravok::LatLongToUtm(ravok::kUtmWgs84, 40.003, -96.005, n15, e15, 15);
    ASSERT_EQ(
        s.Read(Format::Usgs,
               Utm(15, std::floor(e15), std::floor(n15), 30, 20, 20, [](int, int) { return 777; }),
               true),
        0)
        << testing::PrintToString(s.Messages());
    EXPECT_EQ(s.progress.text(), "Resampling to adjacent UTM zone");
    const ravok::ElevationGrid& g = s.grid();
    EXPECT_EQ(g.utmZone, 14);
    int replaced = 0, kept = 0;
    for (float v : g.samples) {
        if (v == 777.0f) ++replaced;
        if (v == 100.0f) ++kept;
    }
    // The DEM covers about 20 x 20 cells of the 60 x 60 grid.
    EXPECT_GT(replaced, 300);
    EXPECT_LT(replaced, 441);
    EXPECT_EQ(replaced + kept, 3600);
}

}  // namespace
