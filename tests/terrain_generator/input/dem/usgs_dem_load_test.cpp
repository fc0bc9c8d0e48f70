// USGS ASCII DEMs loaded into a new grid: every sample where the format puts it, in
// every record layout, and points on NAD 27 and WGS 72 moved to WGS 84 as PROJ's
// standard Molodensky moves them.
#include <clocale>
#include <cmath>

#include <gtest/gtest.h>

#include "tools/fixtures/elevation/dem_fixtures.h"

#include "dem_test_support.h"

namespace {

using dem_test::Format;
using fixtures::DemLineEnds;

// Height grows with both column and row, so the smallest value sits at (0, 0) and the largest at
// the last column and row, which the range checks below rely on; for example, (2, 3) gives 100 +
// 14 + 3 = 117.
int Height(int i, int j) {
    return 100 + 7 * i + j;
}

// Every cell of the grid holds Height(i, j) of the file's sample (i, j) placed at
// column i + dc, row j + dr, and every other cell is empty.
void ExpectSamplesAt(const ravok::ElevationGrid& g, int columns, int rows, int dc = 0, int dr = 0) {
    // Counts every mismatch but prints only the first five, so a badly shifted grid does not flood
    // the output; the final check still sees the full count.
    int wrong = 0;
    for (int c = 0; c < g.columns; ++c)
        for (int r = 0; r < g.rows; ++r) {
            // Maps a grid cell back to the file's sample indices; with dc = 2, grid column 2 must
            // hold file column 0 and columns 0 and 1 must be empty.
            const int i = c - dc, j = r - dr;
            const bool inFile = i >= 0 && i < columns && j >= 0 && j < rows;
            const float want = inFile ? static_cast<float>(Height(i, j)) : ravok::kEmptyCell;
            // Exact float comparison is sound here because the expected heights are small
            // integers, which a float holds exactly.
            if (g.At(c, r) != want && ++wrong <= 5)
                ADD_FAILURE() << "cell (" << c << ", " << r << ") holds " << g.At(c, r)
                              << ", expected " << want;
        }
    EXPECT_EQ(wrong, 0);
}

// A referenceSystem of 0 means a geographic grid in arc-seconds; any other value is treated as UTM
// in metres with zone 14.
struct LayoutCase {
    const char* name;
    int referenceSystem;
    int rows;  // elevations per profile: 146 fill one record, 316 exactly two
    DemLineEnds lineEnds;
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

class UsgsLayouts : public testing::TestWithParam<LayoutCase> {};

// Each layout (one or more records per profile, each line-end style) must give the same grid,
// header fields and final progress state.
TEST_P(UsgsLayouts, EverySampleLandsInItsCell) {
    const LayoutCase& c = GetParam();
    const bool geographic = c.referenceSystem == 0;
    // Geographic origins are in arc-seconds: -100 * 3600 = -360000 is 100 W and 40 * 3600 = 144000
    // is 40 N, with a spacing of 3 arc-seconds; UTM uses metres and 30 m.
    const double x0 = geographic ? -100 * 3600.0 : 600000.0;
    const double y0 = geographic ? 40 * 3600.0 : 4400000.0;
    const double d = geographic ? 3.0 : 30.0;
    constexpr int kColumns = 5;
    fixtures::UsgsDemFixture fixture = fixtures::UsgsGridFixture(
        c.referenceSystem, geographic ? 0 : 14, x0, y0, d, d, kColumns, c.rows, Height);
    fixture.lineEnds = c.lineEnds;

    dem_test::Session s;
    // On failure, the reader's messages are printed to show why the file was refused.
    ASSERT_EQ(s.Read(Format::Usgs, fixtures::UsgsDemBytes(fixture)), 0)
        << testing::PrintToString(s.Messages());
    EXPECT_TRUE(s.Messages().empty());
    const ravok::ElevationGrid& g = s.grid();
    EXPECT_EQ(g.isGeographic, geographic ? 1 : 0);
    EXPECT_EQ(g.utmZone, geographic ? 0 : 14);
    EXPECT_EQ(g.columns, kColumns);
    EXPECT_EQ(g.rows, c.rows);
    EXPECT_EQ(g.spacing, d);
    EXPECT_EQ(g.west, x0);
    EXPECT_EQ(g.south, y0);
    // The extent spans spacings, not samples: five columns at 3 arc-seconds give east = -360000 +
    // 4 * 3 = -359988.
    EXPECT_EQ(g.east, x0 + (kColumns - 1) * d);
    EXPECT_EQ(g.north, y0 + (c.rows - 1) * d);
    ExpectSamplesAt(g, kColumns, c.rows);
    EXPECT_EQ(g.maxElevation, Height(kColumns - 1, c.rows - 1));
    EXPECT_EQ(g.minElevation, Height(0, 0));
    // Only the first 11 characters of the header's file-name field are compared.
    EXPECT_EQ(std::string(s.header.fileName.data(), 11), "FIXTURE DEM");
    EXPECT_EQ(s.header.profileColumns, kColumns);
    EXPECT_EQ(s.progress.text(), "Reading Elevation Data");
    EXPECT_EQ(s.progress.position(), 100);
}

// The row counts sit on and around record boundaries: 146 fills the first record, 316 fills
// exactly two, 317 spills one elevation into a third, and 120, 200 and 400 end partway through a
// record.
INSTANTIATE_TEST_SUITE_P(
    Layouts, UsgsLayouts,
    testing::Values(LayoutCase{"GeographicOneRecord", 0, 120, DemLineEnds::None},
                    LayoutCase{"GeographicTwoRecordsLf", 0, 200, DemLineEnds::Lf},
                    LayoutCase{"GeographicThreeRecordsCrLf", 0, 400, DemLineEnds::CrLf},
                    LayoutCase{"GeographicTrimmedLf", 0, 200, DemLineEnds::TrimmedLf},
                    LayoutCase{"UtmFullFirstRecordTrimmedCrLf", 1, 146, DemLineEnds::TrimmedCrLf},
                    LayoutCase{"UtmTwoFullRecords", 1, 316, DemLineEnds::None},
                    LayoutCase{"UtmOneMoreThanTwoRecordsLf", 1, 317, DemLineEnds::Lf}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

// Expected WGS 84 corners from PROJ:
//   cct -d 12 +proj=molodensky +a=<a> +rf=<rf> +da=.. +df=.. +dx=.. +dy=.. +dz=..
// with the program's own rows for NAD 27 mean (Clarke 1866, -8 160 176) and WGS 72
// (6378135, 298.26, 0 0 5).
struct DatumCase {
    const char* name;
    bool optionalFields;
    int horizontalDatum;
    double southWestLatitude, southWestLongitude, northEastLatitude, northEastLongitude;
};

void PrintTo(const DatumCase& c, std::ostream* os) {
    *os << c.name;
}

class UsgsDatums : public testing::TestWithParam<DatumCase> {};

// A one-degree DEM of 3 arc-seconds: four profiles of 1201 elevations from 40 to 41 N.
TEST_P(UsgsDatums, OneDegreeDemKeepsEveryRowAfterTheShift) {
    const DatumCase& c = GetParam();
    constexpr int kColumns = 4, kRows = 1201;
    fixtures::UsgsDemFixture fixture =
        fixtures::UsgsGridFixture(0, 0, -100 * 3600.0, 40 * 3600.0, 3, 3, kColumns, kRows, Height);
    fixture.optionalFields = c.optionalFields;
    fixture.horizontalDatum = c.horizontalDatum;

    dem_test::Session s;
    ASSERT_EQ(s.Read(Format::Usgs, fixtures::UsgsDemBytes(fixture)), 0)
        << testing::PrintToString(s.Messages());
    const ravok::ElevationGrid& g = s.grid();
    constexpr double kArcSecondTolerance = 1e-4;  // 3 mm
    // The expected corners are given in degrees and are turned into the grid's arc-seconds here.
    EXPECT_NEAR(g.south, c.southWestLatitude * 3600, kArcSecondTolerance);
    EXPECT_NEAR(g.west, c.southWestLongitude * 3600, kArcSecondTolerance);
    EXPECT_NEAR(g.north, c.northEastLatitude * 3600, kArcSecondTolerance);
    EXPECT_NEAR(g.east, c.northEastLongitude * 3600, kArcSecondTolerance);
    // The spacing stays at 3 after the shift, so only the corners move.
    EXPECT_EQ(g.spacing, 3.0);
    // The shifted extent is a little short of 1200 spacings; the northern row of every
    // profile still has its row.
    ASSERT_EQ(g.rows, kRows);
    ASSERT_EQ(g.columns, kColumns);
    ExpectSamplesAt(g, kColumns, kRows);
}

// In the WGS 84 case the corners are unshifted: the east edge is three spacings of 3 arc-seconds,
// 9 arc-seconds or 0.0025 degrees, east of -100. The old layout without optional fields is read as
// WGS 72.
INSTANTIATE_TEST_SUITE_P(
    Datums, UsgsDatums,
    testing::Values(DatumCase{"Nad27", true, 1, 40.000009467649, -100.000417608888, 40.999998236376,
                              -99.997923775097},
                    DatumCase{"OldLayoutIsWgs72", false, 0, 40.000036319758, -100.0,
                              41.000035813443, -99.9975},
                    DatumCase{"Wgs84NotShifted", true, 3, 40.0, -100.0, 41.0, -99.9975}),
    [](const testing::TestParamInfo<DatumCase>& info) { return info.param.name; });

TEST(UsgsDatums, Nad27UtmDemMovesCornersAndSamplesTogether) {
    // Expected from PROJ: +proj=pipeline +step +inv +proj=utm +zone=14 +ellps=clrk66
    // +step <NAD 27 Molodensky> +step +proj=utm +zone=14 +ellps=WGS84. The program's
    // UTM uses its own rounded constants, hence the tolerance of a metre against a
    // shift of some 200 m.
    constexpr int kColumns = 21, kRows = 25;
    fixtures::UsgsDemFixture fixture =
        fixtures::UsgsGridFixture(1, 14, 600000, 4400000, 30, 30, kColumns, kRows, Height);
    fixture.horizontalDatum = 1;
    dem_test::Session s;
    ASSERT_EQ(s.Read(Format::Usgs, fixtures::UsgsDemBytes(fixture)), 0)
        << testing::PrintToString(s.Messages());
    const ravok::ElevationGrid& g = s.grid();
    // The expected box is still 600 m by 720 m (20 and 24 spacings of 30 m), moved about 32 m west
    // and 211 m north as a whole.
    EXPECT_NEAR(g.west, 599967.641543, 1.0);
    EXPECT_NEAR(g.south, 4400211.319641, 1.0);
    EXPECT_NEAR(g.east, 600567.644890, 1.0);
    EXPECT_NEAR(g.north, 4400931.323679, 1.0);
    EXPECT_EQ(g.spacing, 30.0);
    ASSERT_EQ(g.columns, kColumns);
    ASSERT_EQ(g.rows, kRows);
    ExpectSamplesAt(g, kColumns, kRows);
}

// raw is the integer stored in the file; expected is what the grid must hold after units,
// resolution and local datum are applied.
struct ElevationCase {
    const char* name;
    int units;  // 1 feet, 2 metres
    double zResolution, localDatum;
    bool mark0;
    int raw;
    float expected;  // kEmptyCell: not placed
};

void PrintTo(const ElevationCase& c, std::ostream* os) {
    *os << c.name;
}

class UsgsElevations : public testing::TestWithParam<ElevationCase> {};

TEST_P(UsgsElevations, ScaledOrSkipped) {
    const ElevationCase& c = GetParam();
    fixtures::UsgsDemFixture fixture = fixtures::UsgsGridFixture(
        1, 14, 600000, 4400000, 30, 30, 1, 2, [&](int, int j) { return j == 0 ? c.raw : 7; });
    fixture.elevationUnits = c.units;
    fixture.zResolution = c.zResolution;
    fixture.profiles[0].localDatum = c.localDatum;
    dem_test::Session s;
    s.settings.mark0 = c.mark0;
    ASSERT_EQ(s.Read(Format::Usgs, fixtures::UsgsDemBytes(fixture)), 0);
    EXPECT_EQ(s.grid().At(0, 0), c.expected);
    // The control is computed the same way as the reader's scaling. In feet with resolution 1 and
    // datum 0, it is 7 * 0.3048 = 2.1336 m, which confirms that scaling still applies to the
    // neighbouring sample.
    const float control = static_cast<float>(
        (7 * static_cast<float>(c.zResolution) + static_cast<float>(c.localDatum)) *
        (c.units == 1 ? 0.3048 : 1.0));
    EXPECT_EQ(s.grid().At(0, 1), control);
}

INSTANTIATE_TEST_SUITE_P(
    Elevations, UsgsElevations,
    testing::Values(ElevationCase{"FeetToMetres", 1, 1, 0, false, 3281, 1000.04883f},
                    ElevationCase{"VoidInFeetIsNoPit", 1, 1, 0, false, -32767, ravok::kEmptyCell},
                    ElevationCase{"FillInFeet", 1, 1, 0, false, -32768, ravok::kEmptyCell},
                    ElevationCase{"VoidWithTenthResolution", 2, 0.1, 0, false, -32767,
                                  ravok::kEmptyCell},
                    ElevationCase{"LowestRealValueKept", 2, 1, 0, false, -32766, -32766.0f},
                    ElevationCase{"TenthResolution", 2, 0.1, 0, false, 12345, 1234.5f},
                    ElevationCase{"LocalDatumAdded", 2, 1, 250, false, 10, 260.0f},
                    ElevationCase{"ZeroSkippedWithMark0", 2, 1, 0, true, 0, ravok::kEmptyCell},
                    ElevationCase{"ZeroKeptWithoutMark0", 2, 1, 0, false, 0, 0.0f}),
    [](const testing::TestParamInfo<ElevationCase>& info) { return info.param.name; });

// The D exponent is the Fortran form of E, so D+01 must read as 15.0; the dates, datum and edition
// checked afterwards come from the fixture's unpatched fields.
TEST(UsgsHeader, FortranExponentsAndBlankFields) {
    fixtures::UsgsDemFixture fixture =
        fixtures::UsgsGridFixture(0, 0, -360000, 144000, 3, 3, 2, 3, Height);
    fixture.headerPatches = {{168, "   1.500000000000000D+01"},  // first projection parameter
                             {738, std::string(24, ' ')},        // minimum elevation blank: -1
                             {810, std::string(6, ' ')}};        // accuracy blank: 0
    dem_test::Session s;
    ASSERT_EQ(s.Read(Format::Usgs, fixtures::UsgsDemBytes(fixture)), 0);
    EXPECT_EQ(s.header.projectionParameters[0], 15.0);
    EXPECT_EQ(s.header.minElevation, -1.0);
    EXPECT_EQ(s.header.accuracyCode, 0);
    EXPECT_EQ(s.header.sourceDate[0], 1999);
    EXPECT_EQ(s.header.revisionDate[0], 2001);
    EXPECT_EQ(s.header.horizontalDatum, 3);
    EXPECT_EQ(s.header.dataEdition, 1);
}

}  // namespace

namespace {

// A program that installs a locale with a decimal comma must read the same DEM.
TEST(UsgsHeader, DecimalCommaLocaleReadsTheSame) {
    // The locale name is copied into a string because a later setlocale call may overwrite the
    // buffer that the returned pointer refers to.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    // Two common spellings of the German locale are tried; if neither is installed, the test is
    // skipped rather than failed.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE.utf8"))
        GTEST_SKIP() << "no German locale installed";
    fixtures::UsgsDemFixture fixture =
        fixtures::UsgsGridFixture(1, 14, 600000.5, 4400000.25, 30, 30, 2, 2, Height);
    fixture.zResolution = 0.5;
    dem_test::Session s;
    const int result = s.Read(Format::Usgs, fixtures::UsgsDemBytes(fixture));
    // The locale is restored before any assertion, so a failed ASSERT cannot leave the comma
    // locale in place for later tests.
    std::setlocale(LC_NUMERIC, saved.c_str());
    ASSERT_EQ(result, 0);
    EXPECT_EQ(s.grid().west, 600000.5);
    EXPECT_EQ(s.grid().south, 4400000.25);
    // Height(1, 1) = 100 + 7 + 1 = 108, and scaling by 0.5 gives 54.
    EXPECT_EQ(s.grid().At(1, 1), Height(1, 1) * 0.5f);
}

}  // namespace
