// MICRODEM DEMs loaded and merged: corners and spacings in every unit, elevations
// scaled with their base, missing samples, and merges in the same zone, the next zone
// and the other hemisphere.
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "terrain_generator/input/geodesy/utm.h"
#include "tools/fixtures/elevation/dem_fixtures.h"

#include "dem_test_support.h"

namespace {

using dem_test::Format;

std::int16_t Height(int k, int j) {
    return static_cast<std::int16_t>(200 + 10 * k + j);
}

fixtures::MicrodemFixture Utm(int columns, int rows, std::int32_t west, std::int32_t south,
                              const std::function<std::int16_t(int, int)>& value = Height) {
    fixtures::MicrodemFixture s;
    s.columns = static_cast<std::int16_t>(columns);
    s.rows = static_cast<std::int16_t>(rows);
    s.xSpacing = s.ySpacing = 30;
    s.west = west;
    s.south = south;
    s.zone = 33;
    s.kind = 0;
    s.spacingUnits = 0;
    for (int k = 0; k < columns; ++k)
        for (int j = 0; j < rows; ++j) s.samples.push_back(value(k, j));
    return s;
}

TEST(MicrodemLoad, UtmGridHasOneEmptyColumnAndRowMore) {
    fixtures::MicrodemFixture fixture = Utm(10, 10, 500000, 4000000);
    fixture.hemisphere = 'S';
    dem_test::Session s;
    ASSERT_EQ(s.Read(Format::Microdem, fixtures::MicrodemBytes(fixture)), 0)
        << testing::PrintToString(s.Messages());
    EXPECT_TRUE(s.Messages().empty());
    const ravok::ElevationGrid& g = s.grid();
    EXPECT_EQ(g.isGeographic, 0);
    EXPECT_EQ(g.utmZone, 33);
    EXPECT_EQ(g.hemisphere, 'S');
    EXPECT_EQ(g.spacing, 30.0);
    EXPECT_EQ(g.west, 500000.0);
    EXPECT_EQ(g.south, 4000000.0);
    EXPECT_EQ(g.east, 500300.0);
    EXPECT_EQ(g.north, 4000300.0);
    ASSERT_EQ(g.columns, 11);
    ASSERT_EQ(g.rows, 11);
    for (int c = 0; c < 11; ++c)
        for (int r = 0; r < 11; ++r)
            EXPECT_EQ(g.At(c, r), c < 10 && r < 10 ? Height(c, r) : ravok::kEmptyCell)
                << c << "," << r;
    EXPECT_EQ(s.progress.text(), "Reading Elevation Data");
}

struct FrameCase {
    const char* name;
    std::function<void(fixtures::MicrodemFixture&)> change;
    int isGeographic;
    double spacing, west, south;
    int columns, rows;
    int lastRow = 2;  // where the file's last row of samples lands
};
void PrintTo(const FrameCase& c, std::ostream* os) {
    *os << c.name;
}

class MicrodemFrames : public testing::TestWithParam<FrameCase> {};

TEST_P(MicrodemFrames, SpacingAndCornerInTheirUnits) {
    const FrameCase& c = GetParam();
    fixtures::MicrodemFixture fixture = Utm(4, 3, 500000, 4000000);
    c.change(fixture);
    dem_test::Session s;
    ASSERT_EQ(s.Read(Format::Microdem, fixtures::MicrodemBytes(fixture)), 0)
        << testing::PrintToString(s.Messages());
    const ravok::ElevationGrid& g = s.grid();
    EXPECT_EQ(g.isGeographic, c.isGeographic);
    EXPECT_DOUBLE_EQ(g.spacing, c.spacing);
    EXPECT_DOUBLE_EQ(g.west, c.west);
    EXPECT_DOUBLE_EQ(g.south, c.south);
    EXPECT_EQ(g.columns, c.columns);
    EXPECT_EQ(g.rows, c.rows);
    EXPECT_EQ(g.At(0, 0), Height(0, 0));
    EXPECT_EQ(g.At(3, c.lastRow), Height(3, 2));
}

void FloatFrame(fixtures::MicrodemFixture& s, float dy, float dx, float west, float south) {
    s.xSpacing = s.ySpacing = 0;
    s.yFloatSpacing = dy;
    s.xFloatSpacing = dx;
    s.westFloat = west;
    s.southFloat = south;
    s.west = s.south = 0;
}

INSTANTIATE_TEST_SUITE_P(
    Frames, MicrodemFrames,
    testing::Values(FrameCase{"FloatCornerInKilometres",
                              [](auto& s) {
                                  FloatFrame(s, 0.03f, 0.03f, 500.0f, 4000.0f);
                                  s.spacingUnits = 3;
                              },
                              0, 0.03f * 1000.0, 500000, 4000000, 5, 4},
                    FrameCase{"SpacingInFeet",
                              [](auto& s) {
                                  s.xSpacing = s.ySpacing = 100;
                                  s.spacingUnits = 5;
                              },
                              0, 30.48, 500000, 4000000, 5, 4},
                    FrameCase{"IntegerCornerIsNotScaled",
                              [](auto& s) {
                                  s.spacingUnits = 4;
                                  s.xSpacing = s.ySpacing = 1;
                              },
                              0, 100, 500000, 4000000, 5, 4},
                    FrameCase{"GeographicArcSeconds",
                              [](auto& s) {
                                  s.kind = 1;
                                  s.spacingUnits = 1;
                                  s.xSpacing = s.ySpacing = 3;
                                  s.west = -360000;
                                  s.south = 144000;
                              },
                              1, 3, -360000, 144000, 5, 4},
                    FrameCase{"GeographicFloatMinutes",
                              [](auto& s) {
                                  s.kind = 1;
                                  s.spacingUnits = 2;
                                  FloatFrame(s, 0.25f, 0.25f, -6000.0f, 2400.0f);
                              },
                              1, 15, -360000, 144000, 5, 4},
                    FrameCase{"CoarserXSpacingSetsTheGrid", [](auto& s) { s.xSpacing = 60; }, 0, 60,
                              500000, 4000000, 5, 2, 1}),
    [](const testing::TestParamInfo<FrameCase>& info) { return info.param.name; });

struct ElevationCase {
    const char* name;
    std::uint8_t units;
    std::int16_t base, raw;
    float expected;
};
void PrintTo(const ElevationCase& c, std::ostream* os) {
    *os << c.name;
}

class MicrodemElevations : public testing::TestWithParam<ElevationCase> {};

TEST_P(MicrodemElevations, ScaledWithTheBase) {
    const ElevationCase& c = GetParam();
    fixtures::MicrodemFixture fixture =
        Utm(1, 2, 500000, 4000000, [&](int, int j) { return j == 0 ? c.raw : std::int16_t{0}; });
    fixture.elevationUnits = c.units;
    fixture.elevationBase = c.base;
    dem_test::Session s;
    ASSERT_EQ(s.Read(Format::Microdem, fixtures::MicrodemBytes(fixture)), 0);
    EXPECT_EQ(s.grid().At(0, 0), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Elevations, MicrodemElevations,
    testing::Values(ElevationCase{"FeetWithBase", 1, 100, 1000, 404.8f},
                    ElevationCase{"Metres", 0, 0, 1234, 1234.0f},
                    ElevationCase{"Decimetres", 5, 0, 1234, static_cast<float>(1234 * 0.1)},
                    ElevationCase{"TenthsOfFeet", 8, 0, 1000, static_cast<float>(1000 * 0.03048)},
                    ElevationCase{"Centimetres", 9, 0, 150, 1.5f},
                    ElevationCase{"MissingLeavesTheCellEmpty", 0, 0, 32767, ravok::kEmptyCell},
                    ElevationCase{"LowestValueIsStored", 0, 0, -32768, -32768.0f}),
    [](const testing::TestParamInfo<ElevationCase>& info) { return info.param.name; });

TEST(MicrodemMerge, SameZoneNeighbourIsPlacedDirectly) {
    dem_test::Session s;
    ASSERT_EQ(s.Read(Format::Microdem, fixtures::MicrodemBytes(Utm(4, 3, 500000, 4000000))), 0);
    ASSERT_EQ(s.Read(Format::Microdem,
                     fixtures::MicrodemBytes(
                         Utm(2, 3, 500150, 4000000, [](int, int) { return std::int16_t{9}; })),
                     true),
              0);
    const ravok::ElevationGrid& g = s.grid();
    EXPECT_EQ(g.west, 500000);
    ASSERT_EQ(g.columns, 8);  // to the new east edge 500210
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) EXPECT_EQ(g.At(c, r), Height(c, r));
        EXPECT_EQ(g.At(5, r), 9.0f);
        EXPECT_EQ(g.At(6, r), 9.0f);
    }
}

TEST(MicrodemMerge, NextZoneIsResampled) {
    double n32 = 0, e32 = 0, n33 = 0, e33 = 0;
    ravok::LatLongToUtm(ravok::kUtmWgs84, 45.0, 11.99, n32, e32, 32);
    ravok::LatLongToUtm(ravok::kUtmWgs84, 45.002, 11.996, n33, e33, 33);
    fixtures::MicrodemFixture grid =
        Utm(60, 60, static_cast<std::int32_t>(e32), static_cast<std::int32_t>(n32),
            [](int, int) { return std::int16_t{100}; });
    grid.zone = 32;
    dem_test::Session s;
    ASSERT_EQ(s.Read(Format::Microdem, fixtures::MicrodemBytes(grid)), 0);
    fixtures::MicrodemFixture file =
        Utm(15, 15, static_cast<std::int32_t>(e33), static_cast<std::int32_t>(n33),
            [](int, int) { return std::int16_t{555}; });
    ASSERT_EQ(s.Read(Format::Microdem, fixtures::MicrodemBytes(file), true), 0)
        << testing::PrintToString(s.Messages());
    EXPECT_EQ(s.progress.text(), "Resampling to adjacent UTM zone");
    EXPECT_EQ(s.grid().utmZone, 32);
    int replaced = 0;
    for (float v : s.grid().samples) replaced += v == 555.0f;
    EXPECT_GT(replaced, 120);
    EXPECT_LE(replaced, 225);
}

TEST(MicrodemMerge, OtherHemisphereKeepsTheGridsFrame) {
    // A northern grid reaching 900 m south of the equator, and a southern file of the
    // same place: its northings are 10 000 000 m greater in its own frame.
    dem_test::Session s;
    ASSERT_EQ(s.Read(Format::Microdem, fixtures::MicrodemBytes(Utm(4, 4, 500000, -900))), 0);
    ASSERT_EQ(s.grid().hemisphere, 'N');
    fixtures::MicrodemFixture file =
        Utm(2, 2, 500030, 10000000 - 870, [](int, int) { return std::int16_t{7}; });
    file.hemisphere = 'S';
    ASSERT_EQ(s.Read(Format::Microdem, fixtures::MicrodemBytes(file), true), 0);
    const ravok::ElevationGrid& g = s.grid();
    EXPECT_EQ(g.hemisphere, 'N');
    EXPECT_EQ(g.south, -900);
    EXPECT_EQ(g.rows, 5);
    EXPECT_EQ(g.At(1, 1), 7.0f);
    EXPECT_EQ(g.At(2, 2), 7.0f);
    EXPECT_EQ(g.At(0, 0), Height(0, 0));
}

}  // namespace
