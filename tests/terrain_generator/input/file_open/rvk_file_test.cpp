// RVK grid files: save and load give the same grid, the bytes follow the documented
// layout (checked against a file written from the layout alone and read through GDAL's
// raw band), every header variant loads, and hostile headers are refused cleanly.
#include "terrain_generator/input/file_open/rvk_file.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "terrain_generator/input/geodesy/grid_datum_shift.h"
#include "tools/fixtures/elevation/elevation_fixtures.h"

#include "elevation_reader_support.h"

namespace ravok {
namespace {

using testing::ReaderHarness;
using testing::TempFolder;
namespace fs = std::filesystem;

// The reader's and the merge's messages, word for word: a changed text must fail here.
constexpr std::string_view kCoarserSpacing =
    "Grid spacing is greater than existing DEM,\nthe DEMs can not be merged.";
constexpr std::string_view kFinerSpacing =
    "Grid spacing is less than existing DEM,\nthe merged DEM will be resampled.\nContinue?";
constexpr std::string_view kLoadFailed = "Loading DEM data failed";
constexpr std::string_view kMergeFailed = "Merging DEM data failed";
constexpr std::string_view kNoMemory = "Insufficient memory.";
constexpr std::string_view kNotRvk = "Not a valid RVK file.";
constexpr std::string_view kRvkReadError = "Error reading RVK file.";
constexpr std::string_view kUtmOnGeographic =
    "UTM coordinate DEM cannot be merged with geographic coordinates.";

std::string FileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The grid formula.rvk holds: UTM zone 33 south, 6 x 5 at 30 m, c * 10 + r + 0.5 with
// one empty cell.
ElevationGrid FormulaGrid() {
    ElevationGrid g;
    g.spacing = 30.0;
    g.reserved = 7;
    g.utmZone = 33;
    g.west = 500000.5;
    g.south = 4000000.25;
    g.columns = 6;
    g.rows = 5;
    g.hemisphere = 'S';
    g.isGeographic = 0;
    for (int c = 0; c < 6; ++c)
        for (int r = 0; r < 5; ++r)
            g.samples.push_back(c == 2 && r == 3 ? -32766.0f : c * 10.0f + r + 0.5f);
    return g;
}

ReaderHarness RvkHarness() {
    return ReaderHarness(ReadRvkFile);
}

fixtures::RvkFields Fields(std::int32_t columns, std::int32_t rows, double west = 0,
                           double south = 0, double spacing = 1.0) {
    fixtures::RvkFields f;
    f.columns = columns;
    f.rows = rows;
    f.west = west;
    f.south = south;
    f.spacing = spacing;
    for (int i = 0; i < columns * rows; ++i) f.samples.push_back(100.0f + i);
    return f;
}

TEST(RvkFile, SaveThenLoadGivesTheSameGridInTheDocumentedLayout) {
    TempFolder tmp;
    const ElevationGrid saved = FormulaGrid();
    const fs::path file = tmp / "grid.rvk";
    ASSERT_EQ(SaveRvkFile(file.string(), saved), 1);

    // Byte for byte the file written from the layout alone: 55 + 4 x columns x rows.
    const std::string bytes = FileBytes(file);
    EXPECT_EQ(bytes.size(), 55u + 4u * 30u);
    EXPECT_EQ(bytes, FileBytes(testing::kElevationFiles / "formula.rvk"));

    ReaderHarness h = RvkHarness();
    ASSERT_TRUE(h.Open(file)) << ::testing::PrintToString(h.Messages());
    const ElevationGrid& g = h.grid();
    EXPECT_EQ(g.spacing, saved.spacing);
    EXPECT_EQ(g.reserved, 7);
    EXPECT_EQ(g.utmZone, 33);
    EXPECT_EQ(g.west, saved.west);
    EXPECT_EQ(g.south, saved.south);
    EXPECT_EQ(g.columns, 6);
    EXPECT_EQ(g.rows, 5);
    EXPECT_EQ(g.hemisphere, 'S');
    EXPECT_EQ(g.isGeographic, 0);
    EXPECT_EQ(g.samples, saved.samples);
    EXPECT_EQ(g.east, saved.west + 5 * 30.0);
    EXPECT_EQ(g.north, saved.south + 4 * 30.0);
    EXPECT_EQ(g.maxElevation, 54.5f);
    EXPECT_EQ(g.minElevation, 0.5f);

    // Saving over an existing file replaces it whole.
    ElevationGrid smaller = saved;
    smaller.columns = 1;
    smaller.samples.resize(5);
    ASSERT_EQ(SaveRvkFile(file.string(), smaller), 1);
    EXPECT_EQ(FileBytes(file).size(), 55u + 4u * 5u);
}

TEST(RvkFile, SamplesReadThroughGdalsRawBandMatchOurs) {
    ReaderHarness h = RvkHarness();
    ASSERT_TRUE(h.Open(testing::kElevationFiles / "formula.rvk"));
    std::ifstream in(testing::kElevationFiles / "rvk_values.txt");
    std::string line;
    int checked = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        int column = 0, scanLine = 0;
        float value = 0;
        ASSERT_TRUE(fields >> column >> scanLine >> value) << line;
        EXPECT_EQ(h.grid().At(column, h.grid().rows - 1 - scanLine), value) << line;
        ++checked;
    }
    EXPECT_EQ(checked, 30);
}

TEST(RvkFile, EveryHeaderLengthLoadsItsFields) {
    struct Case {
        std::int32_t headerLength;
        char hemisphere;
        std::int32_t isGeographic;
    };
    // After File Open's reset a file without the fields is UTM in the north.
    const Case cases[] = {{40, 'N', 0}, {41, 'S', 0}, {45, 'S', 1}, {50, 'S', 1}};
    for (const Case& c : cases) {
        TempFolder tmp;
        fixtures::RvkFields f = Fields(3, 2, 3600.0, 7200.0, 3.0);
        f.headerLength = c.headerLength;
        f.hemisphere = 'S';
        f.isGeographic = 1;
        const std::string bytes = fixtures::RvkBytes(f);
        ASSERT_EQ(bytes.size(), 10u + c.headerLength + 24u);
        ReaderHarness h = RvkHarness();
        ASSERT_TRUE(h.Open(tmp.Write("h.rvk", bytes))) << c.headerLength;
        EXPECT_EQ(h.grid().hemisphere, c.hemisphere) << c.headerLength;
        EXPECT_EQ(h.grid().isGeographic, c.isGeographic) << c.headerLength;
        EXPECT_EQ(h.grid().samples, f.samples) << c.headerLength;
        EXPECT_EQ(h.grid().east, 3600.0 + 2 * 3.0);
        EXPECT_EQ(h.grid().north, 7200.0 + 1 * 3.0);
    }
}

TEST(RvkFile, HostileFilesAreRefusedWithTheirMessage) {
    const std::string notRvk(kNotRvk), readError(kRvkReadError), noMemory(kNoMemory);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        std::function<void(fixtures::RvkFields&)> edit;
        std::string message;
        std::size_t cut = 0;             // bytes removed from the end
        std::uint32_t headerLength = 0;  // written over the stored length when not 0
    };
    const std::vector<Case> cases = {
        {"letters without the zero", [](auto& f) { f.magic = "RAVOK "; }, notRvk},
        {"other magic", [](auto& f) { f.magic = std::string("RAVEN\0", 6); }, notRvk},
        {"header length 39", [](auto& f) { f.headerLength = 39; }, notRvk},
        {"negative header length", [](auto& f) { f.headerLength = -1; }, notRvk},
        {"kind cut in half", [](auto& f) { f.headerLength = 43; }, notRvk},
        {"no columns", [](auto& f) { f.columns = 0; }, notRvk},
        {"negative rows", [](auto& f) { f.rows = -3; }, notRvk},
        {"zero spacing", [](auto& f) { f.spacing = 0; }, notRvk},
        {"negative spacing", [](auto& f) { f.spacing = -30; }, notRvk},
        {"NaN spacing", [=](auto& f) { f.spacing = nan; }, notRvk},
        {"infinite west", [=](auto& f) { f.west = inf; }, notRvk},
        {"unknown kind", [](auto& f) { f.isGeographic = 2; }, notRvk},
        {"UTM west far off the earth",
         [](auto& f) {
             f.isGeographic = 0;
             f.utmZone = 14;
             f.west = -7.7e97;
         },
         notRvk},
        {"geographic north beyond the pole", [](auto& f) { f.south = 90 * 3600.0; }, notRvk},
        {"header cut short", [](auto&) {}, notRvk, 20 + 24},
        {"one sample short", [](auto&) {}, readError, 1},
        {"65536 x 65536 in a small file", [](auto& f) { f.columns = f.rows = 65536; }, readError},
        {"largest counts", [](auto& f) { f.columns = f.rows = 0x7fffffff; }, readError},
        {"header running past the end", [](auto&) {}, readError, 0, 0x7fffffff},
    };
    for (const Case& c : cases) {
        TempFolder tmp;
        fixtures::RvkFields f = Fields(3, 2);
        c.edit(f);
        std::string bytes = fixtures::RvkBytes(f);
        bytes.resize(bytes.size() - std::min(c.cut, bytes.size()));
        if (c.headerLength != 0)
            for (int i = 0; i < 4; ++i) bytes[6 + i] = static_cast<char>(c.headerLength >> (8 * i));
        ReaderHarness h = RvkHarness();
        h.Expect();
        h.Expect();
        EXPECT_FALSE(h.Open(tmp.Write("bad.rvk", bytes))) << c.what;
        EXPECT_EQ(h.Messages(), (std::vector<std::string>{c.message, std::string(kLoadFailed)}))
            << c.what;
        EXPECT_FALSE(h.grid().IsLoaded()) << c.what;
        EXPECT_EQ(h.grid().columns, 0) << c.what;
    }

    // A file that cannot be opened: no message of the reader's own.
    ReaderHarness missing = RvkHarness();
    missing.Expect();
    missing.Open("/nonexistent/folder/grid.rvk");
    EXPECT_EQ(missing.Messages(), std::vector<std::string>{std::string(kLoadFailed)});
}

TEST(RvkFile, GridsOverTheSampleCapAskForNoMemory) {
    // A sparse file long enough for its header: only the cap stops the allocation.
    TempFolder tmp;
    fixtures::RvkFields f = Fields(1, 1);
    f.columns = 1 << 15;
    f.rows = (1 << 13) + 1;
    const fs::path file = tmp.Write("huge.rvk", fixtures::RvkBytes(f));
    fs::resize_file(file, 55 + 4ull * f.columns * f.rows);
    ReaderHarness h = RvkHarness();
    h.Expect();
    h.Expect();
    EXPECT_FALSE(h.Open(file));
    EXPECT_EQ(h.Messages(),
              (std::vector<std::string>{std::string(kNoMemory), std::string(kLoadFailed)}));
    EXPECT_FALSE(h.grid().IsLoaded());
}

TEST(RvkFile, SaveFailuresAnswerZeroAndLeaveNothingBehind) {
    TempFolder tmp;
    ElevationGrid empty;
    EXPECT_EQ(SaveRvkFile((tmp / "empty.rvk").string(), empty), 0);
    ElevationGrid inconsistent = FormulaGrid();
    inconsistent.samples.pop_back();
    EXPECT_EQ(SaveRvkFile((tmp / "short.rvk").string(), inconsistent), 0);
    EXPECT_EQ(SaveRvkFile((tmp / "no" / "such" / "folder.rvk").string(), FormulaGrid()), 0);
    EXPECT_TRUE(fs::is_empty(tmp.path()));
}

// ---- merging ----

// A loaded geographic grid of 10 x 10 at 1" from (0, 0), every sample 5.
void LoadBase(ReaderHarness& h, TempFolder& tmp, std::int32_t isGeographic = 1, int zone = -1) {
    fixtures::RvkFields base = Fields(10, 10, 0, 0, 1.0);
    base.isGeographic = isGeographic;
    base.utmZone = zone;
    std::fill(base.samples.begin(), base.samples.end(), 5.0f);
    ASSERT_TRUE(h.Open(tmp.Write("base.rvk", fixtures::RvkBytes(base))));
}

TEST(RvkFile, MergePlacesSamplesInsideAndSkipsMissingOnes) {
    TempFolder tmp;
    ReaderHarness h = RvkHarness();
    LoadBase(h, tmp);
    const float* before = h.grid().samples.data();

    fixtures::RvkFields f = Fields(2, 3, 4, 5, 1.0);
    f.hemisphere = 'S';  // a geographic file's letter changes nothing
    f.samples = {-19999.0f, -20000.0f, std::numeric_limits<float>::quiet_NaN(),
                 -20000.5f, 7.0f,      0.05f};
    ASSERT_TRUE(h.Merge(tmp.Write("inside.rvk", fixtures::RvkBytes(f))));
    const ElevationGrid& g = h.grid();
    EXPECT_EQ(g.samples.data(), before) << "a file inside the grid keeps the array";
    EXPECT_EQ(g.columns, 10);
    EXPECT_EQ(g.hemisphere, 'N');
    EXPECT_EQ(g.At(4, 5), -19999.0f);
    EXPECT_EQ(g.At(4, 6), 5.0f);  // -20000 is missing
    EXPECT_EQ(g.At(4, 7), 5.0f);  // NaN is never placed
    EXPECT_EQ(g.At(5, 5), 5.0f);
    EXPECT_EQ(g.At(5, 6), 7.0f);
    EXPECT_EQ(g.At(5, 7), 0.05f);
    EXPECT_EQ(g.minElevation, -19999.0f);

    // mark0 drops near-zero samples.
    h.settings.mark0 = true;
    f.samples = {1, 1, 1, 1, 1, -0.01f};
    f.west = 0;
    ASSERT_TRUE(h.Merge(tmp.Write("zero.rvk", fixtures::RvkBytes(f))));
    EXPECT_EQ(h.grid().At(0, 5), 1.0f);
    EXPECT_EQ(h.grid().At(1, 7), 5.0f);
}

TEST(RvkFile, MergeWidensTheGridWithoutShiftingOldSamples) {
    TempFolder tmp;
    ReaderHarness h = RvkHarness();
    LoadBase(h, tmp);
    fixtures::RvkFields f = Fields(3, 2, -2, 9, 1.0);  // west and north of the grid
    ASSERT_TRUE(h.Merge(tmp.Write("nw.rvk", fixtures::RvkBytes(f))));
    const ElevationGrid& g = h.grid();
    EXPECT_EQ(g.west, -2);
    EXPECT_EQ(g.north, 10);
    EXPECT_EQ(g.columns, 12);
    EXPECT_EQ(g.rows, 11);
    EXPECT_EQ(g.At(2, 0), 5.0f);     // the old south-west sample, two columns east
    EXPECT_EQ(g.At(11, 9), 5.0f);    // the old north-east sample
    EXPECT_EQ(g.At(0, 9), 100.0f);   // the file's first sample
    EXPECT_EQ(g.At(2, 10), 105.0f);  // and its last
    EXPECT_EQ(g.At(5, 10), kEmptyCell);
}

// A UTM file of no known zone (a grid read from XYZ text keeps -100, a reset grid -1) is
// merged in the grid's own coordinates, as XYZ text is, instead of being moved by a zone
// that gives no numbers. (Other numbers outside UTM's zones are refused as no RVK file.)
TEST(RvkFile, UtmFilesWithoutAKnownZoneMergeInTheGridsCoordinates) {
    for (int zone : {-100, -1}) {
        SCOPED_TRACE(zone);
        TempFolder tmp;
        ReaderHarness h = RvkHarness();
        LoadBase(h, tmp, 0, 14);
        fixtures::RvkFields f = Fields(3, 2, 2, 3, 1.0);
        f.isGeographic = 0;
        f.utmZone = zone;
        ASSERT_TRUE(h.Merge(tmp.Write("nozone.rvk", fixtures::RvkBytes(f))));
        const ElevationGrid& g = h.grid();
        EXPECT_EQ(g.columns, 10);
        EXPECT_EQ(g.utmZone, 14);
        EXPECT_EQ(g.At(2, 3), 100.0f);  // the file's first sample where the file puts it
        EXPECT_EQ(g.At(4, 4), 105.0f);
    }
}

TEST(RvkFile, RefusedMergesLeaveTheGridAsItWas) {
    struct Case {
        const char* what;
        std::int32_t isGeographic;
        double spacing;
        plat::Answer answer;
        std::string message;
    };
    const Case cases[] = {
        {"UTM file on a geographic grid", 0, 1.0, plat::Answer::Ok, std::string(kUtmOnGeographic)},
        {"coarser file", 1, 2.0, plat::Answer::Ok, std::string(kCoarserSpacing)},
        {"finer file, cancelled", 1, 0.5, plat::Answer::Cancel, std::string(kFinerSpacing)},
    };
    for (const Case& c : cases) {
        TempFolder tmp;
        ReaderHarness h = RvkHarness();
        LoadBase(h, tmp);
        const std::vector<float> before = h.grid().samples;
        fixtures::RvkFields f = Fields(30, 30, -20, -20, c.spacing);
        f.isGeographic = c.isGeographic;
        f.hemisphere = 'S';
        h.Expect(c.answer);
        h.Expect();
        EXPECT_FALSE(h.Merge(tmp.Write("m.rvk", fixtures::RvkBytes(f)))) << c.what;
        EXPECT_EQ(h.Messages(), (std::vector<std::string>{c.message, std::string(kMergeFailed)}))
            << c.what;
        EXPECT_EQ(h.grid().samples, before) << c.what;
        EXPECT_EQ(h.grid().west, 0) << c.what;
        EXPECT_EQ(h.grid().hemisphere, 'N') << c.what;
    }

    // Finer and accepted: placed at the grid's spacing, the last sample of a cell winning.
    TempFolder tmp;
    ReaderHarness h = RvkHarness();
    LoadBase(h, tmp);
    h.Expect(plat::Answer::Ok);
    fixtures::RvkFields f = Fields(2, 2, 3, 3, 0.5);
    ASSERT_TRUE(h.Merge(tmp.Write("fine.rvk", fixtures::RvkBytes(f))));
    EXPECT_EQ(h.grid().At(3, 3), 103.0f);
    EXPECT_EQ(h.grid().spacing, 1.0);
}

TEST(RvkFile, MergeOfTheOtherHemisphereMovesTheFilesNorthings) {
    // A northern UTM grid on the equator; the southern file's northing 9 999 990 m is
    // 10 m south of it.
    TempFolder tmp;
    ReaderHarness h = RvkHarness();
    fixtures::RvkFields base = Fields(4, 4, 500000, 0, 10.0);
    base.isGeographic = 0;
    base.utmZone = 33;
    base.hemisphere = 'N';
    ASSERT_TRUE(h.Open(tmp.Write("north.rvk", fixtures::RvkBytes(base))));

    fixtures::RvkFields f = Fields(1, 2, 500000, 9999990, 10.0);
    f.isGeographic = 0;
    f.utmZone = 33;
    f.hemisphere = 'S';
    f.samples = {1.0f, 2.0f};
    ASSERT_TRUE(h.Merge(tmp.Write("south.rvk", fixtures::RvkBytes(f))));
    const ElevationGrid& g = h.grid();
    EXPECT_EQ(g.hemisphere, 'N');
    EXPECT_EQ(g.south, -10.0);
    EXPECT_EQ(g.rows, 5);
    EXPECT_EQ(g.At(0, 0), 1.0f);
    EXPECT_EQ(g.At(0, 1), 2.0f);
    EXPECT_EQ(g.At(1, 1), 104.0f);  // the old (1, 0), one row up
}

TEST(RvkFile, MergeFromAnotherZoneIsResampled) {
    TempFolder tmp;
    ReaderHarness h = RvkHarness();
    fixtures::RvkFields base = Fields(20, 20, 755000, 4429000, 100.0);
    base.isGeographic = 0;
    base.utmZone = 16;
    std::fill(base.samples.begin(), base.samples.end(), 5.0f);
    ASSERT_TRUE(h.Open(tmp.Write("z16.rvk", fixtures::RvkBytes(base))));

    // The grid's centre in zone 17 coordinates, and a flat file of 123 m around it.
    double northing = 4429000 + 1000, easting = 755000 + 1000;
    int zone = 16;
    MoveUtmPointToZone(northing, easting, zone, 'N', 0, 17);
    fixtures::RvkFields f = Fields(10, 10, easting - 450, northing - 450, 100.0);
    f.isGeographic = 0;
    f.utmZone = 17;
    std::fill(f.samples.begin(), f.samples.end(), 123.0f);
    ASSERT_TRUE(h.Merge(tmp.Write("z17.rvk", fixtures::RvkBytes(f))));
    EXPECT_NEAR(h.grid().At(10, 10), 123.0f, 1e-3);
    EXPECT_EQ(h.grid().At(0, 0), 5.0f);
    EXPECT_EQ(h.grid().utmZone, 16);
    const auto& texts = h.progress.texts;
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Resampling to adjacent UTM zone"),
              texts.end());
}

}  // namespace
}  // namespace ravok

namespace ravok {
namespace {

// A grid with no known zone (the XYZ reader's -100, kept in an RVK file saved from it)
// takes a UTM file as it is, and from then on has the file's zone.
// A header whose corners lie off the earth (an easting at the zone's western reach, a
// southern northing a few hundred kilometres from the pole) moves into the next zone as
// a box of hundreds of kilometres: a few cells would widen the grid by hundreds of MB.
TEST(RvkFile, AMergeFromAnotherZoneOffTheEarthIsRefusedAndLeavesTheGrid) {
    TempFolder tmp;
    ReaderHarness h = RvkHarness();
    fixtures::RvkFields base = Fields(8, 8, 0, 135000, 30.0);
    base.isGeographic = 0;
    base.utmZone = 34;
    base.hemisphere = 'S';
    ASSERT_TRUE(h.Open(tmp.Write("z34.rvk", fixtures::RvkBytes(base))));
    const std::vector<float> before = h.grid().samples;
    fixtures::RvkFields f = Fields(6, 5, 0, 135000, 30.0);
    f.isGeographic = 0;
    f.utmZone = 33;
    f.hemisphere = 'S';
    h.Expect();
    h.Expect();
    EXPECT_FALSE(h.Merge(tmp.Write("z33.rvk", fixtures::RvkBytes(f))));
    EXPECT_EQ(h.Messages(),
              (std::vector<std::string>{"The file's corners do not lie on the earth in the grid's "
                                        "UTM zone, so it can't be merged.",
                                        std::string(kMergeFailed)}));
    EXPECT_EQ(h.grid().samples, before);
    EXPECT_EQ(h.grid().columns, 8);
}

TEST(RvkFile, MergeOfAUtmFileIntoAGridOfNoKnownZoneTakesItAsItIs) {
    for (const std::int32_t unknown : {-100, -1}) {
        SCOPED_TRACE(unknown);
        TempFolder tmp;
        ReaderHarness h = RvkHarness();
        fixtures::RvkFields base = Fields(4, 3, 500000, 4000000, 30.0);
        base.isGeographic = 0;
        base.utmZone = unknown;
        ASSERT_TRUE(h.Open(tmp.Write("xyz.rvk", fixtures::RvkBytes(base))));
        fixtures::RvkFields f = Fields(3, 3, 500060, 4000030, 30.0);
        f.isGeographic = 0;
        f.utmZone = 13;
        std::fill(f.samples.begin(), f.samples.end(), 77.0f);
        ASSERT_TRUE(h.Merge(tmp.Write("z13.rvk", fixtures::RvkBytes(f))))
            << ::testing::PrintToString(h.Messages());
        const ElevationGrid& g = h.grid();
        EXPECT_EQ(g.utmZone, 13);
        EXPECT_EQ(g.columns, 5);
        EXPECT_EQ(g.rows, 4);
        EXPECT_EQ(g.At(0, 0), 100.0f);  // the grid's own samples stay put
        EXPECT_EQ(g.At(2, 1), 77.0f);   // the file's first sample at its own easting
        EXPECT_EQ(g.At(4, 3), 77.0f);
        const auto& texts = h.progress.texts;
        EXPECT_EQ(std::find(texts.begin(), texts.end(), "Resampling to adjacent UTM zone"),
                  texts.end());
    }
}

}  // namespace
}  // namespace ravok
