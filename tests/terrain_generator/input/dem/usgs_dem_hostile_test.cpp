// USGS DEMs that cannot be placed: each refused with its message and nothing
// allocated, profiles that go wrong part way (the samples read so far stay, with their
// own elevation range), and mutated files that must end cleanly under the sanitizers.
#include <functional>
#include <random>

#include <gtest/gtest.h>

#include "terrain_generator/input/grid/grid_merge.h"
#include "tools/fixtures/elevation/dem_fixtures.h"

#include "dem_test_support.h"

namespace {

using dem_test::Format;

// The reader's messages, word for word: a changed text must fail here.
constexpr std::string_view kDemBadProfile = "Bad profile number in B record header.";
constexpr std::string_view kDemCornerMissing =
    "Corner coordinate for corner not specified -- cannot get array dimensions";
constexpr std::string_view kDemFirstRecord = "Error reading first record of file";
constexpr std::string_view kDemNoSpacing =
    "Grid spacing not specified -- cannot determine array dimensions";
constexpr std::string_view kDemPrematureEof = "Read error or premature EOF on input";
constexpr std::string_view kDemProfileBelow = "Profile starts below image frame.";
constexpr std::string_view kDemRandomPattern = "Random data patterns are not supported";
constexpr std::string_view kDemRectangular = "Rectangular patches are not supported";
constexpr std::string_view kDemUnits = "Invalid units field -- not DEM format";
constexpr std::string_view kNotDemFormat = "Data cannot be interpreted in DEM format";

int Height(int i, int j) {
    return 500 + 10 * i + j;
}

fixtures::UsgsDemFixture Geographic(int columns = 4, int rows = 6) {
    return fixtures::UsgsGridFixture(0, 0, -360000, 144000, 3, 3, columns, rows, Height);
}

struct RefusalCase {
    const char* name;
    std::function<void(fixtures::UsgsDemFixture&)> change;
    std::string_view message;
};
void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class UsgsRefusals : public testing::TestWithParam<RefusalCase> {};

TEST_P(UsgsRefusals, HeaderRefusedWithItsMessage) {
    fixtures::UsgsDemFixture fixture = Geographic();
    GetParam().change(fixture);
    dem_test::Session s;
    EXPECT_EQ(s.Read(Format::Usgs, fixtures::UsgsDemBytes(fixture)), 1);
    EXPECT_EQ(s.Messages(), std::vector<std::string>{std::string(GetParam().message)});
    EXPECT_FALSE(s.grid().IsLoaded());
}

const std::string kBlank24(24, ' ');

INSTANTIATE_TEST_SUITE_P(
    Header, UsgsRefusals,
    testing::Values(
        RefusalCase{"LevelCodeNotANumber",
                    [](auto& s) {
                        s.headerPatches = {{144, "  ABCD"}};
                    },
                    kNotDemFormat},
        RefusalCase{"StatePlane",
                    [](auto& s) {
                        s.referenceSystem = 2;
                        s.zone = 3101;
                    },
                    kNotDemFormat},
        RefusalCase{"ReferenceSystemBlank",
                    [](auto& s) {
                        s.headerPatches = {{156, "      "}};
                    },
                    kNotDemFormat},
        RefusalCase{"CornerBlank",
                    [](auto& s) {
                        s.headerPatches = {{642, kBlank24}};
                    },
                    kDemCornerMissing},
        RefusalCase{"CornerNotANumber",
                    [](auto& s) {
                        s.headerPatches = {{546, "              corner-x  "}};
                    },
                    kDemCornerMissing},
        RefusalCase{"XResolutionZero", [](auto& s) { s.xResolution = 0; }, kDemNoSpacing},
        RefusalCase{"YResolutionNegative",
                    [](auto& s) {
                        s.headerPatches = {{828, "-3.00000E+00"}};
                    },
                    kDemNoSpacing},
        RefusalCase{"ResolutionInfinite",
                    [](auto& s) {
                        s.headerPatches = {{816, "         inf"}};
                    },
                    kDemNoSpacing},
        RefusalCase{"ResolutionBlank",
                    [](auto& s) {
                        s.headerPatches = {{828, std::string(12, ' ')}};
                    },
                    kDemNoSpacing},
        RefusalCase{"RandomPattern", [](auto& s) { s.pattern = 2; }, kDemRandomPattern},
        RefusalCase{"ElevationUnits", [](auto& s) { s.elevationUnits = 3; }, kDemUnits},
        RefusalCase{"TwoRowsOfProfiles", [](auto& s) { s.profileRows = 2; }, kDemRectangular},
        RefusalCase{"NoProfiles", [](auto& s) { s.profileColumns = 0; }, kNotDemFormat},
        RefusalCase{"UtmZoneBeyond60",
                    [](auto& s) {
                        s = fixtures::UsgsGridFixture(1, 61, 600000, 4400000, 30, 30, 3, 3, Height);
                    },
                    kNotDemFormat},
        RefusalCase{"CornerFarOffTheEarth", [](auto& s) { s.corners[2][0] = 1e30; }, kNotDemFormat},
        RefusalCase{"CornerOverflows",
                    [](auto& s) {
                        s.headerPatches = {{690, "   1.000000000000000D+999"}};
                    },
                    kNotDemFormat},
        // A datum shift near the pole of a box thousands of km east of its zone
        // throws the box off the earth; read, a 1 KB file took 900 MB.
        RefusalCase{"ShiftedOffTheEarthNearThePole",
                    [](auto& s) {
                        s = fixtures::UsgsGridFixture(1, 14, 100000, 9600000, 300000, 300000, 16,
                                                      2, Height);
                        s.horizontalDatum = 1;
                    },
                    kNotDemFormat},
        RefusalCase{"TooManySamples",
                    [](auto& s) {
                        s.xResolution = s.yResolution = 0.0001;
                        s.corners[2] = {-356400, 147600};
                    },
                    kDemPrematureEof}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

// A header that claims a grid the rest of its file cannot fill is refused before the
// grid is allocated; a file that holds a fair part of its grid is read as far as it goes.
// The line: 16 cells for every elevation the file's bytes could hold at two bytes each,
// and 65536 cells that any file may claim.
TEST(UsgsRefusals, GridsTheFileCannotFillAreRefusedBeforeAllocation) {
    struct Case {
        const char* name;
        int columns, rows;    // of the header's grid (3 arc-seconds apart)
        int profilesWritten;  // of `columns`
        bool refused;
    };
    const Case cases[] = {
        {"header alone, 301 x 301 grid", 301, 301, 0, true},
        {"header alone, 8000 x 8000 grid", 8000, 8000, 0, true},
        {"header alone, 255 x 255 grid", 255, 255, 0, false},  // within the small-grid allowance
        {"a tenth of the profiles of a 301 x 301 grid", 301, 301, 30, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The profiles written are those of a grid of the claimed width; the corners
        // then claim the whole grid.
        fixtures::UsgsDemFixture spec =
            Geographic(std::max(c.profilesWritten, 2), std::min(c.rows, 301));
        spec.profiles.resize(static_cast<std::size_t>(c.profilesWritten));
        spec.profileColumns = c.columns;
        const double x0 = -360000, y0 = 144000, x1 = x0 + 3.0 * (c.columns - 1),
                     y1 = y0 + 3.0 * (c.rows - 1);
        spec.corners = {{{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}}};
        dem_test::Session s;
        EXPECT_EQ(s.Read(Format::Usgs, fixtures::UsgsDemBytes(spec)), 1);
        EXPECT_EQ(s.Messages(), std::vector<std::string>{std::string(kDemPrematureEof)});
        if (c.refused) {
            EXPECT_FALSE(s.grid().IsLoaded());
            EXPECT_TRUE(s.grid().samples.empty());
        } else {
            ASSERT_EQ(s.grid().columns, c.columns);
            if (c.profilesWritten > 0) {
                EXPECT_EQ(s.grid().At(0, 0), Height(0, 0));
            }
        }
    }
}

TEST(UsgsRefusals, EmptyFileHasNoFirstRecord) {
    dem_test::Session s;
    EXPECT_EQ(s.Read(Format::Usgs, ""), 1);
    EXPECT_EQ(s.Messages(), std::vector<std::string>{std::string(kDemFirstRecord)});
}

struct ProfileCase {
    const char* name;
    std::function<void(fixtures::UsgsDemFixture&)> change;
    std::function<void(std::string&)> cut;  // applied to the file's bytes
    std::string_view message;
    int columnsPlaced;  // whole profiles that stay in the grid
};
void PrintTo(const ProfileCase& c, std::ostream* os) {
    *os << c.name;
}

class UsgsProfileFailures : public testing::TestWithParam<ProfileCase> {};

TEST_P(UsgsProfileFailures, KeepWhatWasPlacedAndReportFailure) {
    const ProfileCase& c = GetParam();
    constexpr int kRows = 200;  // two records a profile
    fixtures::UsgsDemFixture fixture = Geographic(4, kRows);
    fixture.lineEnds = fixtures::DemLineEnds::CrLf;
    if (c.change) c.change(fixture);
    std::string bytes = fixtures::UsgsDemBytes(fixture);
    if (c.cut) c.cut(bytes);

    dem_test::Session s;
    EXPECT_EQ(s.Read(Format::Usgs, bytes), 1);
    EXPECT_EQ(s.Messages(), std::vector<std::string>{std::string(c.message)});
    const ravok::ElevationGrid& g = s.grid();
    ASSERT_EQ(g.columns, 4);
    for (int i = 0; i < 4; ++i) {
        const bool placed = i < c.columnsPlaced;
        EXPECT_EQ(g.At(i, kRows - 1), placed ? Height(i, kRows - 1) : ravok::kEmptyCell) << i;
    }
    // The range is this grid's, not the previous one's.
    EXPECT_EQ(g.minElevation, Height(0, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, UsgsProfileFailures,
    testing::Values(ProfileCase{"NumberedOneTwoFour", [](auto& s) { s.profiles[2].column = 4; },
                                nullptr, kDemBadProfile, 2},
                    ProfileCase{"FileEndsAfterThreeProfiles",
                                [](auto& s) {
                                    s.profiles.pop_back();
                                    s.profileColumns = 4;
                                },
                                nullptr, kDemPrematureEof, 3},
                    ProfileCase{"FileEndsInsideAProfile", nullptr,
                                [](std::string& b) { b.resize(b.size() - 1500); }, kDemPrematureEof,
                                3},
                    ProfileCase{"ProfileStartsBelowTheFrame", [](auto& s) { s.profiles[1].y -= 6; },
                                nullptr, kDemProfileBelow, 1}),
    [](const testing::TestParamInfo<ProfileCase>& info) { return info.param.name; });

// Random edits of a NAD 27 UTM DEM with line ends, so that every field, the datum
// shift and the record reader see broken input. Each read must end with a result;
// the sanitizers watch the rest.
TEST(UsgsFuzz, MutatedFilesEndCleanly) {
    fixtures::UsgsDemFixture fixture =
        fixtures::UsgsGridFixture(1, 14, 600000, 4400000, 30, 30, 4, 160, Height);
    fixture.horizontalDatum = 1;
    fixture.lineEnds = fixtures::DemLineEnds::TrimmedLf;
    const std::string base = fixtures::UsgsDemBytes(fixture);
    std::mt19937 random(1024);
    const char interesting[] = "0123456789 -+.DE\n\r\0";
    dem_test::Session s;
    ASSERT_EQ(s.Read(Format::Usgs, base), 0);
    int loaded = 0;
    for (int round = 0; round < 600; ++round) {
        std::string bytes = base;
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            // Most edits go to the header, where a byte decides the most.
            const std::size_t span =
                random() % 3 != 0 ? std::min<std::size_t>(1024, bytes.size()) : bytes.size();
            const std::size_t at = random() % span;
            switch (random() % 4) {
            case 0:
                bytes[at] = static_cast<char>(random());
                break;
            case 1:
                bytes[at] = interesting[random() % (sizeof interesting - 1)];
                break;
            case 2:
                bytes.resize(at);
                break;
            default:
                bytes.insert(at, 1, interesting[random() % (sizeof interesting - 1)]);
            }
            if (bytes.empty()) break;
        }
        const int result = s.Read(Format::Usgs, bytes);
        ASSERT_TRUE(result == 0 || result == 1) << "round " << round;
        if (result == 0) {
            ++loaded;
            ASSERT_TRUE(s.grid().IsLoaded()) << "round " << round;
        }
    }
    EXPECT_GT(loaded, 0);
}

}  // namespace
