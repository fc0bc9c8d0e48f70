// XYZ text: column-major files load with every point in its cell whatever their line
// ends, blanks and number forms; row-major files, header lines and commas are refused
// without reading on; fractional spacings keep every row; units, mark0 and merges.
#include "terrain_generator/input/file_open/xyz_reader.h"

#include <clocale>
#include <cstdio>

#include "elevation_reader_support.h"

namespace ravok {
namespace {

using testing::ReaderHarness;
using testing::TempFolder;
namespace fs = std::filesystem;

// The reader's messages, word for word: a changed text must fail here.
constexpr std::string_view kCoarserSpacing =
    "Grid spacing is greater than existing DEM,\nthe DEMs can not be merged.";
constexpr std::string_view kFinerSpacing =
    "Grid spacing is less than existing DEM,\nthe merged DEM will be resampled.\nContinue?";
constexpr std::string_view kInvalidXyz = "Invalid XYZ data format or order";
constexpr std::string_view kNoMemory = "Insufficient memory.";

ReaderHarness XyzHarness() {
    return ReaderHarness(
        [](const std::string& path, CRavok2Doc& doc, plat::Progress& progress,
           const ReaderSettings& settings) { return ReadXyzFile(path, doc, progress, settings); });
}

// Points column by column from the south-west: x = x0 + c*dx, y = y0 + r*dy,
// z = 100*c + r, each line written by `line` (the separators and line end under test).
std::string ColumnMajor(int columns, int rows, double x0, double y0, double dx, double dy,
                        const char* line = "%.10g %.10g %.10g\n") {
    std::string text;
    char buffer[128];
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r) {
            std::snprintf(buffer, sizeof buffer, line, x0 + c * dx, y0 + r * dy, 100.0 * c + r);
            text += buffer;
        }
    return text;
}

// Every cell of the grid holds 100*c + r for a file made by ColumnMajor.
void ExpectEveryCell(const ElevationGrid& g, int columns, int rows) {
    ASSERT_EQ(g.columns, columns);
    ASSERT_EQ(g.rows, rows);
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r)
            ASSERT_EQ(g.At(c, r), static_cast<float>(100 * c + r))
                << "column " << c << " row " << r;
}

TEST(XyzReader, ColumnMajorFilesLoadWithEveryPointInItsCell) {
    struct Case {
        const char* what;
        std::string text;
        int columns, rows;
        double spacing;
    };
    const Case cases[] = {
        {"one point a line", ColumnMajor(3, 4, 500000, 4000000, 30, 30), 3, 4, 30},
        {"CRLF and tabs", ColumnMajor(3, 4, 500000, 4000000, 30, 30, "%.10g\t%.10g\t%.10g\r\n"), 3,
         4, 30},
        {"blanks around, signs and exponents",
         ColumnMajor(3, 4, 500000, 4000000, 30, 30, "  +%.6e   %.10g %.10g  \n\n"), 3, 4, 30},
        // The numbers are one stream, however the lines break it.
        {"all points on one line", ColumnMajor(3, 4, 500000, 4000000, 30, 30, "%.10g %.10g %.10g "),
         3, 4, 30},
        {"one number a line", ColumnMajor(3, 4, 500000, 4000000, 30, 30, "%.10g\n%.10g\n%.10g\n"),
         3, 4, 30},
        {"two points a line", ColumnMajor(2, 4, 10, 20, 5, 5, "%.10g %.10g %.10g ") + "\n", 2, 4,
         5},
        {"no final line end",
         ColumnMajor(3, 4, 500000, 4000000, 30, 30)
             .substr(0, ColumnMajor(3, 4, 500000, 4000000, 30, 30).size() - 1),
         3, 4, 30},
        // 0.1 is no binary fraction: y/0.1 of the top rows comes out as k - 1e-13.
        {"decimal fraction spacing", ColumnMajor(2, 1000, 0, 0, 0.1, 0.1, "%.1f %.1f %.10g\n"), 2,
         1000, 0.1},
        {"binary fraction spacing", ColumnMajor(5, 7, 5000.5, -20.75, 0.25, 0.25), 5, 7, 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder tmp;
        ReaderHarness h = XyzHarness();
        ASSERT_TRUE(h.Open(tmp.Write("area.txt", c.text)))
            << ::testing::PrintToString(h.Messages());
        const ElevationGrid& g = h.grid();
        EXPECT_DOUBLE_EQ(g.spacing, c.spacing);
        EXPECT_EQ(g.utmZone, -100);
        EXPECT_EQ(g.isGeographic, 0);
        EXPECT_DOUBLE_EQ(g.east - g.west, (c.columns - 1) * c.spacing);
        EXPECT_DOUBLE_EQ(g.north - g.south, (c.rows - 1) * c.spacing);
        ExpectEveryCell(g, c.columns, c.rows);
        EXPECT_EQ(g.maxElevation, static_cast<float>(100 * (c.columns - 1) + c.rows - 1));
        EXPECT_EQ(g.minElevation, 0.0f);
    }
}

TEST(XyzReader, FilesNotInColumnOrderOrNotPlainNumbersAreRefused) {
    const std::string good = ColumnMajor(3, 4, 500000, 4000000, 30, 30);
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"row-major", "0 0 1\n30 0 2\n60 0 3\n0 30 4\n30 30 5\n60 30 6\n"},
        {"row-major from the north", "0 30 1\n30 30 2\n0 0 3\n30 0 4\n"},
        {"column with y decreasing", "0 30 1\n0 0 2\n30 30 3\n30 0 4\n"},
        {"header line", "x y z\n" + good},
        {"commas", ColumnMajor(3, 4, 500000, 4000000, 30, 30, "%.10g,%.10g,%.10g\n")},
        {"comma after each number",
         ColumnMajor(3, 4, 500000, 4000000, 30, 30, "%.10g, %.10g, %.10g\n")},
        {"decimal commas", "0 0,5 1\n0 1,5 2\n"},
        {"two numbers a line", "0 0\n0 30\n"},
        {"not a number", "nan 0 1\nnan 30 2\n"},
        {"infinite step", "0 -1e308 1\n0 1e308 2\n"},
        {"a single point", "0 0 1\n"},
        {"empty", ""},
        {"binary bytes", std::string("\x01\x02\x03\0\xff 1 2\n", 10) + good},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder tmp;
        ReaderHarness h = XyzHarness();
        h.Expect();
        h.Expect();
        h.Open(tmp.Write("area.xyz", c.text));
        EXPECT_EQ(h.Messages(),
                  (std::vector<std::string>{std::string(kInvalidXyz), "Loading DEM data failed"}));
        EXPECT_TRUE(h.grid().samples.empty());
    }
}

TEST(XyzReader, EveryPassEndsAtTheFirstLineThatIsNotAPoint) {
    TempFolder tmp;
    ReaderHarness h = XyzHarness();
    // What follows the trailer is not read: neither its far point nor its height.
    const std::string text = ColumnMajor(2, 3, 0, 0, 10, 10) + "end of data\n" + "90 90 5000\n";
    ASSERT_TRUE(h.Open(tmp.Write("area.xyz", text))) << ::testing::PrintToString(h.Messages());
    ExpectEveryCell(h.grid(), 2, 3);
    EXPECT_EQ(h.grid().north, 20.0);
    EXPECT_EQ(h.grid().maxElevation, 102.0f);
}

TEST(XyzReader, HeightsAreDividedByTheUnitAndMark0TestsThemAsRead) {
    struct Case {
        std::int32_t units;
        bool mark0;
        double z;
        float stored;  // kEmptyCell: not placed
    };
    const Case cases[] = {
        {kHeightMetres, false, 1234.5, 1234.5f},
        {kHeightDecimetres, false, 1234.0, 123.4f},
        {kHeightCentimetres, false, 1234.0, 12.34f},
        {kHeightFeet, false, 3280.8, 1000.0f},
        {7, false, 12.0, 12.0f},                      // an unknown unit is metres
        {kHeightMetres, false, -25000.0, -25000.0f},  // no missing-data test for XYZ
        {kHeightCentimetres, true, 0.05, kEmptyCell},
        {kHeightCentimetres, true, 0.5, 0.005f},  // 0.5 cm passes: tested before division
        {kHeightMetres, true, -0.09, kEmptyCell},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "units " << c.units << " z " << c.z);
        TempFolder tmp;
        ReaderHarness h = XyzHarness();
        h.grid().heightUnits = c.units;
        h.settings.mark0 = c.mark0;
        const std::string text = "0 0 " + std::to_string(c.z) + "\n0 10 1000\n";
        ASSERT_TRUE(h.Open(tmp.Write("area.xyz", text))) << ::testing::PrintToString(h.Messages());
        EXPECT_FLOAT_EQ(h.grid().At(0, 0), c.stored);
    }
}

TEST(XyzReader, NumbersReadTheSameUnderADecimalCommaLocale) {
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
    TempFolder tmp;
    ReaderHarness h = XyzHarness();
    const bool opened = h.Open(tmp.Write("area.xyz", "0.5 0.25 10.75\n0.5 0.5 11.5\n"));
    std::setlocale(LC_ALL, saved.c_str());
    ASSERT_TRUE(opened) << ::testing::PrintToString(h.Messages());
    EXPECT_EQ(h.grid().spacing, 0.25);
    EXPECT_EQ(h.grid().At(0, 0), 10.75f);
    EXPECT_EQ(h.grid().At(0, 1), 11.5f);
}

TEST(XyzReader, AnExtentNoGridCanHoldIsRefusedAsNoMemory) {
    TempFolder tmp;
    ReaderHarness h = XyzHarness();
    h.Expect();
    h.Expect();
    h.Open(tmp.Write("area.xyz", "0 0 1\n0 1 1\n1e30 0 1\n"));
    EXPECT_EQ(h.Messages(),
              (std::vector<std::string>{std::string(kNoMemory), "Loading DEM data failed"}));
    EXPECT_TRUE(h.grid().samples.empty());
    EXPECT_FALSE(h.grid().IsLoaded());
}

// Points that fill less than one cell in 256 of their extent (plus 2^20 cells that any
// file may ask for) are no grid: a mistyped coordinate in a nine-point file asked for 160
// million cells. They are refused before anything is allocated; a sparse corridor along a
// diagonal, one cell in a hundred, still loads.
TEST(XyzReader, PointsFarTooFewForTheirExtentAreRefusedBeforeAllocation) {
    std::string corridor;
    for (int c = 0; c < 1000; ++c)
        for (int r = 2 * c; r < 2 * c + 20; ++r)
            corridor +=
                std::to_string(500000 + 30 * c) + " " + std::to_string(4000000 + 30 * r) + " 7\n";
    const struct {
        const char* what;
        std::string text;
        bool refused;
    } cases[] = {
        {"one x mistyped in nine points",
         "-360000 144000 0\n-360000 144003 10\n-360000 144006 20\n-719800 144000 10\n"
         "-553267 144003 20\n-359997 144006 30\n-359994 140000 20\n-359994 144003 30\n"
         "-359994 144006 40\n",
         true},
        {"two points a kilometre apart at 1 m", "0 0 1\n0 1 2\n1000 1000 3\n", false},
        {"two points ten kilometres apart at 1 m", "0 0 1\n0 1 2\n10000 10000 3\n", true},
        {"a diagonal corridor", corridor, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder tmp;
        ReaderHarness h = XyzHarness();
        h.Expect();
        h.Expect();
        const bool loaded = h.Open(tmp.Write("area.xyz", c.text));
        if (c.refused) {
            EXPECT_FALSE(loaded);
            EXPECT_EQ(h.Messages(), (std::vector<std::string>{std::string(kInvalidXyz),
                                                              "Loading DEM data failed"}));
            EXPECT_TRUE(h.grid().samples.empty());
        } else {
            EXPECT_TRUE(loaded);
            EXPECT_TRUE(h.grid().IsLoaded());
        }
    }
}

TEST(XyzReader, UnreadableFileFailsWithoutAMessageOfItsOwn) {
    TempFolder tmp;
    ReaderHarness h = XyzHarness();
    h.Expect();
    h.Open(tmp / "missing.xyz");
    EXPECT_EQ(h.Messages(), (std::vector<std::string>{"Loading DEM data failed"}));
}

TEST(XyzReader, MergesFollowTheGridsSpacing) {
    // The loaded grid: 3 x 4 samples 10 apart from (0, 0), each 100*c + r.
    struct Case {
        const char* what;
        std::string second;
        std::vector<plat::Answer> answers;  // one for each message shown
        std::vector<std::string> messages;
        int columns;  // after the merge
        double west;
        float at10_10, at40_10;  // the cells holding (10, 10) and (40, 10), when inside
    };
    const std::string failed = "Merging DEM data failed";
    const Case cases[] = {
        {"one column further west", ColumnMajor(1, 4, -10, 0, 10, 10), {}, {}, 4, -10, 101, 0},
        {"inside the grid, a new array all the same",
         ColumnMajor(1, 2, 10, 10, 10, 10),
         {},
         {},
         3,
         0,
         0,
         0},
        {"finer, declined",
         ColumnMajor(2, 4, 40, 0, 5, 5),
         {plat::Answer::Cancel, plat::Answer::Ok},
         {std::string(kFinerSpacing), failed},
         3,
         0,
         101,
         0},
        {"finer, resampled",
         ColumnMajor(2, 4, 40, 0, 5, 5),
         {plat::Answer::Ok},
         {std::string(kFinerSpacing)},
         5,
         0,
         101,
         103},
        {"coarser",
         ColumnMajor(2, 4, 40, 0, 20, 20),
         {plat::Answer::Ok, plat::Answer::Ok},
         {std::string(kCoarserSpacing), failed},
         3,
         0,
         101,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder tmp;
        ReaderHarness h = XyzHarness();
        ASSERT_TRUE(h.Open(tmp.Write("first.xyz", ColumnMajor(3, 4, 0, 0, 10, 10))));
        h.grid().isGeographic = 1;  // an XYZ file takes the grid's kind
        for (plat::Answer a : c.answers) h.Expect(a);
        h.Merge(tmp.Write("second.xyz", c.second));
        EXPECT_EQ(h.Messages(), c.messages);
        const ElevationGrid& g = h.grid();
        EXPECT_EQ(g.columns, c.columns);
        EXPECT_EQ(g.rows, 4);
        EXPECT_EQ(g.west, c.west);
        EXPECT_EQ(g.spacing, 10.0);
        EXPECT_EQ(g.isGeographic, 1);
        EXPECT_EQ(g.utmZone, -100);
        EXPECT_EQ(testing::CellValueAt(g, 10, 10), c.at10_10);
        EXPECT_EQ(testing::CellValueAt(g, 20, 30), 203.0f);  // an old sample, never covered
        if (c.columns == 5) {
            EXPECT_EQ(testing::CellValueAt(g, 40, 10), c.at40_10);
        }
        if (c.west < 0) {
            EXPECT_EQ(testing::CellValueAt(g, -10, 10), 1.0f);
            EXPECT_EQ(g.At(1, 0), 0.0f);  // the old first column moved east by one
        }
    }
}

}  // namespace
}  // namespace ravok
