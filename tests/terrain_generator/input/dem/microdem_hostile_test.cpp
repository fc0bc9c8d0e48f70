// MICRODEM files that cannot be placed are refused with their message and nothing
// allocated; a sample block that ends early keeps what was read and reports failure;
// mutated files end cleanly under the sanitizers.
#include <cmath>
#include <functional>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "terrain_generator/input/grid/grid_merge.h"
#include "tools/fixtures/elevation/dem_fixtures.h"

#include "dem_test_support.h"

namespace {

using dem_test::Format;

// The reader's messages, word for word: a changed text must fail here.
constexpr std::string_view kDemFirstRecord = "Error reading first record of file";
constexpr std::string_view kDemPrematureEof = "Read error or premature EOF on input";
constexpr std::string_view kMicrodemElevationUnits = "Invalid Microdem elevation units.";
constexpr std::string_view kMicrodemSpacing = "Invalid Microdem data spacing.";
constexpr std::string_view kNotMicrodemFormat = "Data cannot be interpreted in Microdem format";

std::int16_t Height(int k, int j) {
    return static_cast<std::int16_t>(200 + 10 * k + j);
}

fixtures::MicrodemFixture Good(int columns = 10, int rows = 10) {
    fixtures::MicrodemFixture s;
    s.columns = static_cast<std::int16_t>(columns);
    s.rows = static_cast<std::int16_t>(rows);
    s.xSpacing = s.ySpacing = 30;
    s.west = 500000;
    s.south = 4000000;
    s.zone = 33;
    for (int k = 0; k < columns; ++k)
        for (int j = 0; j < rows; ++j) s.samples.push_back(Height(k, j));
    return s;
}

struct RefusalCase {
    const char* name;
    std::function<std::string()> bytes;
    std::string_view message;
};
void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class MicrodemRefusals : public testing::TestWithParam<RefusalCase> {};

TEST_P(MicrodemRefusals, RefusedWithItsMessage) {
    dem_test::Session s;
    EXPECT_EQ(s.Read(Format::Microdem, GetParam().bytes()), 1);
    EXPECT_EQ(s.Messages(), std::vector<std::string>{std::string(GetParam().message)});
    EXPECT_FALSE(s.grid().IsLoaded());
}

std::string With(const std::function<void(fixtures::MicrodemFixture&)>& change) {
    fixtures::MicrodemFixture s = Good();
    change(s);
    return fixtures::MicrodemBytes(s);
}

std::string Cut(std::string bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Header, MicrodemRefusals,
    testing::Values(
        RefusalCase{"EmptyFile", [] { return std::string(); }, kDemFirstRecord},
        RefusalCase{"ShortFirstLine",
                    [] { return With([](auto& s) { s.firstLine = "MICRODEM\n"; }); },
                    kNotMicrodemFormat},
        RefusalCase{"DataOffsetBeyondTheLine",
                    [] { return With([](auto& s) { s.firstLine = "MICRODEM DEM     64\n"; }); },
                    kNotMicrodemFormat},
        RefusalCase{"HeaderOffsetNotANumber",
                    [] {
                        return With([](auto& s) {
                            s.firstLine = "MICRODEM DEM  abcde                  192\n";
                        });
                    },
                    kNotMicrodemFormat},
        RefusalCase{"NegativeHeaderOffset",
                    [] { return With([](auto& s) { s.headerOffset = -5; }); }, kNotMicrodemFormat},
        RefusalCase{"HeaderBeyondTheEnd", [] { return Cut(With([](auto&) {}), 64 + 40); },
                    kNotMicrodemFormat},
        RefusalCase{"HeaderFarBeyondTheEnd",
                    [] { return Cut(With([](auto& s) { s.headerOffset = 30000; }), 400); },
                    kNotMicrodemFormat},
        RefusalCase{"NoColumns", [] { return With([](auto& s) { s.columns = 0; }); },
                    kNotMicrodemFormat},
        RefusalCase{"NegativeRows", [] { return With([](auto& s) { s.rows = -10; }); },
                    kNotMicrodemFormat},
        RefusalCase{"NegativeSpacing", [] { return With([](auto& s) { s.ySpacing = -30; }); },
                    kNotMicrodemFormat},
        RefusalCase{"FloatSpacingNotANumber",
                    [] {
                        return With([](auto& s) {
                            s.xSpacing = s.ySpacing = 0;
                            s.xFloatSpacing = std::numeric_limits<float>::quiet_NaN();
                            s.yFloatSpacing = 30;
                        });
                    },
                    kNotMicrodemFormat},
        RefusalCase{"FloatSpacingZero",
                    [] { return With([](auto& s) { s.xSpacing = s.ySpacing = 0; }); },
                    kNotMicrodemFormat},
        RefusalCase{"CornerOffTheEarth", [] { return With([](auto& s) { s.west = 2000000000; }); },
                    kNotMicrodemFormat},
        RefusalCase{"ElevationUnits", [] { return With([](auto& s) { s.elevationUnits = 2; }); },
                    kMicrodemElevationUnits},
        RefusalCase{"UtmSpacingInDegrees", [] { return With([](auto& s) { s.spacingUnits = 7; }); },
                    kMicrodemSpacing},
        RefusalCase{"GeographicSpacingInMetres",
                    [] {
                        return With([](auto& s) {
                            s.kind = 1;
                            s.spacingUnits = 0;
                        });
                    },
                    kMicrodemSpacing},
        RefusalCase{"TooManySamples",
                    [] {
                        return With([](auto& s) {
                            s.columns = s.rows = 32767;
                            s.xSpacing = s.ySpacing = 1;
                        });
                    },
                    kDemPrematureEof}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

TEST(MicrodemShortBlock, StopsKeepsWhatWasPlacedAndFails) {
    fixtures::MicrodemFixture fixture = Good();
    fixture.samples.resize(45);  // four columns and half of the fifth
    dem_test::Session s;
    EXPECT_EQ(s.Read(Format::Microdem, fixtures::MicrodemBytes(fixture)), 1);
    EXPECT_EQ(s.Messages(), std::vector<std::string>{std::string(kDemPrematureEof)});
    const ravok::ElevationGrid& g = s.grid();
    ASSERT_EQ(g.columns, 11);
    for (int c = 0; c < 11; ++c)
        for (int r = 0; r < 11; ++r) {
            const bool read = c * 10 + r < 45 && r < 10;
            EXPECT_EQ(g.At(c, r), read ? Height(c, r) : ravok::kEmptyCell) << c << "," << r;
        }
    EXPECT_EQ(g.minElevation, Height(0, 0));
    EXPECT_EQ(g.maxElevation, Height(4, 4));
}

// A header that claims far more samples than the file holds is refused before any grid
// is allocated: the line is 16 cells for every sample held, and 65536 cells that any
// file may claim. A file cut to an eighth of its samples is read as far as it goes.
TEST(MicrodemShortBlock, GridsTheFileCannotFillAreRefusedBeforeAllocation) {
    struct Case {
        const char* name;
        int columns, rows;
        std::size_t samplesWritten;
        bool refused;
    };
    const Case cases[] = {
        {"no samples, 300 x 300", 300, 300, 0, true},
        {"four samples, 32767 x 32767", 32767, 32767, 4, true},
        {"no samples, 250 x 250", 250, 250, 0, false},  // within the small-grid allowance
        {"an eighth of the samples, 300 x 300", 300, 300, 300 * 300 / 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::MicrodemFixture spec =
            Good(c.columns > 1000 ? 2 : c.columns, c.columns > 1000 ? 2 : c.rows);
        spec.columns = static_cast<std::int16_t>(c.columns);
        spec.rows = static_cast<std::int16_t>(c.rows);
        spec.xSpacing = spec.ySpacing = 1;
        spec.samples.resize(c.samplesWritten, 7);
        dem_test::Session s;
        EXPECT_EQ(s.Read(Format::Microdem, fixtures::MicrodemBytes(spec)), 1);
        EXPECT_EQ(s.Messages(), std::vector<std::string>{std::string(kDemPrematureEof)});
        if (c.refused) {
            EXPECT_FALSE(s.grid().IsLoaded());
            EXPECT_TRUE(s.grid().samples.empty());
        } else {
            EXPECT_EQ(s.grid().columns, c.columns + 1);
        }
    }
}

TEST(MicrodemShortBlock, DataOffsetBeyondTheEnd) {
    fixtures::MicrodemFixture fixture = Good();
    fixture.samples.clear();
    fixture.dataOffset = 5000;
    dem_test::Session s;
    EXPECT_EQ(s.Read(Format::Microdem, Cut(fixtures::MicrodemBytes(fixture), 300)), 1);
    EXPECT_EQ(s.Messages(), std::vector<std::string>{std::string(kDemPrematureEof)});
}

TEST(MicrodemFuzz, MutatedFilesEndCleanly) {
    fixtures::MicrodemFixture fixture = Good(12, 9);
    fixture.kind = 1;
    fixture.spacingUnits = 1;
    fixture.west = -360000;
    fixture.south = 144000;
    const std::string base = fixtures::MicrodemBytes(fixture);
    dem_test::Session s;
    ASSERT_EQ(s.Read(Format::Microdem, base), 0);
    std::mt19937 random(799);
    int loaded = 0;
    for (int round = 0; round < 1500; ++round) {
        std::string bytes = base;
        const int edits = 1 + static_cast<int>(random() % 3);
        for (int e = 0; e < edits && !bytes.empty(); ++e) {
            // The first line and the header decide everything; samples only values.
            const std::size_t at = random() % std::min<std::size_t>(bytes.size(), 192);
            switch (random() % 4) {
            case 0:
                bytes[at] = static_cast<char>(random());
                break;
            case 1:
                bytes[at] = "0123456789 -\n\0\x7f\x80"[random() % 16];
                break;
            case 2:
                bytes.resize(at);
                break;
            default:
                bytes[at] = static_cast<char>(bytes[at] ^ (1 << (random() % 8)));
            }
        }
        const int result = s.Read(Format::Microdem, bytes);
        ASSERT_TRUE(result == 0 || result == 1) << "round " << round;
        if (result == 0) {
            ++loaded;
            ASSERT_TRUE(s.grid().IsLoaded()) << "round " << round;
        }
    }
    EXPECT_GT(loaded, 0);
}

}  // namespace
