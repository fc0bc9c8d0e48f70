// The SDTS DEM reader on small transfers built by the test: where every cell lands,
// units, datum, refusals of incomplete or broken transfers, merging, and the archive path.
#include "terrain_generator/input/sdts/sdts_dem_reader.h"

#include <unistd.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "platform/progress.h"
#include "platform/prompts.h"
#include "terrain_generator/input/grid/grid_merge.h"
#include "terrain_generator/input/sdts/tar_sdts_extract.h"
#include "tools/fixtures/elevation/tar_writer.h"

#include "sdts_test_support.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using sdts_test::DemFixture;

// The reader's messages, word for word: a changed text must fail here.
constexpr std::string_view kCoarserSpacing =
    "Grid spacing is greater than existing DEM,\nthe DEMs can not be merged.";
// The reader asks this as a question. The prompter's answer decides whether the merge goes on, and
// MergeRules answers Cancel to it.
constexpr std::string_view kFinerSpacing =
    "Grid spacing is less than existing DEM,\nthe merged DEM will be resampled.\nContinue?";
// Expected when LDEF claims 65536 rows by 65536 columns, before any cell is read.
constexpr std::string_view kNoMemory = "Insufficient memory.";
// Follows the own message of a missing LDEF, XREF, IREF or SPDM module. It stands alone for zero
// or negative rows, zone 0, and a resolution of 0 or nan.
constexpr std::string_view kSdtsIncomplete =
    "The SDTS transfer lacks valid rows, columns, resolution, zone or corners.";
// Shown when the grid already holds data with isGeographic set, and the transfer is in UTM.
constexpr std::string_view kUtmOnGeographic =
    "UTM coordinate DEM cannot be merged with geographic coordinates.";

// Each Read writes its transfer into a fresh subfolder of one temporary folder and replaces the
// prompter, so messages and modules never carry over from an earlier read in the same test.
class SdtsTest : public ::testing::Test {
protected:
    // Reads the transfer written from `fixture`; every message is answered with `answer`.
    int Read(const DemFixture& fixture, ravok::ElevationGrid& grid,
             plat::Answer answer = plat::Answer::Ok, ravok::ReaderSettings options = {}) {
        // The counter gives folders t0, t1 and so on, so a later read never sees modules left by
        // an earlier one.
        const fs::path folder = root_ / ("t" + std::to_string(reads_++));
        sdts_test::WriteDem(folder, fixture);
        // A new prompter per read means Messages() reports only the texts raised by this read.
        prompter_ = std::make_unique<plat::ScriptedPrompter>();
        // Eight answers are queued, more than the at most two messages any case here expects.
        for (int i = 0; i < 8; ++i) prompter_->ExpectMessage(answer);
        return ravok::ReadSdtsDem(folder, fixture.prefix, fixture.cell, grid, *prompter_, progress_,
                                  options);
    }
    // Needs a prior Read, since prompter_ is empty until then.
    std::vector<std::string> Messages() const { return prompter_->MessageTexts(); }

    // Heights 100 to 111 for the default 3 x 4 transfer, in file order. The cell in file row r and
    // column c holds 100 + r * 4 + c, so every value names its cell.
    static DemFixture Numbered() {
        DemFixture d;
        for (int i = 0; i < d.rows * d.columns; ++i) d.heights.push_back(100.0f + i);
        return d;
    }

    // folder_ must stay declared before root_: members initialise in declaration order, and root_
    // reads folder_.path().
    const test_support::TempFolder folder_{"ravok_sdts_test"};
    const fs::path root_ = folder_.path();
    int reads_ = 0;
    std::unique_ptr<plat::ScriptedPrompter> prompter_;
    plat::RecordingProgress progress_;
};

// Trace: the first cell sits at (666030, 5040720). Three rows at 30 m put south at 5040720 - 60 =
// 5040660, and four columns put east at 666030 + 90 = 666120.
TEST_F(SdtsTest, CellsLandOnTheLatticeOfTheFirstCell) {
    ravok::ElevationGrid grid;
    ASSERT_EQ(Read(Numbered(), grid), 1);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(grid.isGeographic, 0);
    EXPECT_EQ(grid.utmZone, 13);
    EXPECT_EQ(grid.rows, 3);
    EXPECT_EQ(grid.columns, 4);
    EXPECT_DOUBLE_EQ(grid.spacing, 30.0);
    // The first cell is the north-west one: the lattice's west column and north row.
    EXPECT_DOUBLE_EQ(grid.west, 666030.0);
    EXPECT_DOUBLE_EQ(grid.north, 5040720.0);
    EXPECT_DOUBLE_EQ(grid.south, 5040720.0 - 2 * 30.0);
    EXPECT_DOUBLE_EQ(grid.east, 666030.0 + 3 * 30.0);
    // File order: northern row first, west to east.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(grid.At(c, 2 - r), 100.0f + r * 4 + c) << r << "," << c;
    // One progress text, ending at 100, for a read that needs no resampling.
    EXPECT_EQ(progress_.texts, std::vector<std::string>{"Reading Elevation Data"});
    EXPECT_EQ(progress_.position(), 100);
}

// After every module name is lowered, the reader is still called with the upper-case prefix "1234"
// and cell "01" and must find them.
TEST_F(SdtsTest, ModulesAreFoundWhateverTheCaseOfTheirNames) {
    const fs::path folder = root_ / "lower";
    sdts_test::WriteDem(folder, Numbered());
    for (const auto& e : fs::directory_iterator(folder)) {
        std::string name = e.path().filename().string();
        // The cast to unsigned char keeps tolower defined for bytes above 127.
        for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        fs::rename(e.path(), folder / name);
    }
    ravok::ElevationGrid grid;
    plat::ScriptedPrompter prompter;
    // This prompter has no queued answers, so an empty shown() proves the read raised no prompt at
    // all.
    EXPECT_EQ(ravok::ReadSdtsDem(folder, "1234", "01", grid, prompter, progress_), 1);
    EXPECT_TRUE(prompter.shown().empty());
    EXPECT_FLOAT_EQ(grid.At(0, 2), 100.0f);
}

// Without the SADR field, the 30 m lattice of the first cell is not used. The origin then comes
// out 10 m west of the one in the first test.
TEST_F(SdtsTest, WithoutTheFirstCellTheDomainCornersGiveTheOrigin) {
    DemFixture d = Numbered();
    d.firstCell.reset();
    ravok::ElevationGrid grid;
    ASSERT_EQ(Read(d, grid), 1);
    EXPECT_DOUBLE_EQ(grid.west, 666020.0);    // the smaller of the first two corners' x
    EXPECT_DOUBLE_EQ(grid.south, 5026585.0);  // the smaller of corners 1 and 4's y
}

TEST_F(SdtsTest, ValuesUnitsAndSettings) {
    struct Case {
        const char* what;
        std::string unit;
        bool floats;
        bool mark0;
        std::vector<float> heights;   // first row (north), 4 cells
        std::vector<float> expected;  // the grid's north row, west to east
        std::vector<std::string> messages;
    };
    const float E = ravok::kEmptyCell;
    // The cases show that -32767 m, -32768 as a float, and -1001 ft become empty, while -1000 m is
    // kept. Feet are multiplied by 0.3048, so 1000 ft gives 304.8 m. With mark0, 0, 0.05 and -0.05
    // are emptied but 0.1 stays.
    const Case cases[] = {
        {"metres", "METERS", false, false, {10, -2, -32767, -1000}, {10, -2, E, -1000}, {}},
        {"feet", "FEET", false, false, {1000, 0, -1001, 1}, {304.8f, 0, E, 0.3048f}, {}},
        {"unknown unit keeps metres",
         "FATHOMS",
         false,
         false,
         {5, 6, 7, 8},
         {5, 6, 7, 8},
         {"Unknown elevation units."}},
        {"floats",
         "METERS",
         true,
         false,
         {1.5f, -0.25f, 2000.75f, -32768},
         {1.5f, -0.25f, 2000.75f, E},
         {}},
        {"mark0 skips heights near 0",
         "METERS",
         true,
         true,
         {0, 0.05f, 0.1f, -0.05f},
         {E, E, 0.1f, E},
         {}},
    };
    // Each case starts from Numbered and overwrites only the first four heights, the north row.
    // The other two rows keep 104 to 111.
    for (const auto& c : cases) {
        DemFixture d = Numbered();
        d.unit = c.unit;
        d.floatCells = c.floats;
        std::copy(c.heights.begin(), c.heights.end(), d.heights.begin());
        ravok::ElevationGrid grid;
        ravok::ReaderSettings options;
        options.mark0 = c.mark0;
        ASSERT_EQ(Read(d, grid, plat::Answer::Ok, options), 1) << c.what;
        for (int col = 0; col < 4; ++col)
            EXPECT_FLOAT_EQ(grid.At(col, 2), c.expected[col]) << c.what << col;
        // The message list must match exactly. Only the unknown unit raises one, and its heights
        // are still read as metres.
        EXPECT_EQ(Messages(), c.messages) << c.what;
    }
}

// Unknown codes such as "XYZ", and the lower-case "nas", give the same row as WGS 84 (118). So
// only the exact upper-case codes listed choose another shift.
TEST_F(SdtsTest, DatumCodesChooseTheShift) {
    const struct {
        const char* hdat;
        int row;
    } rows[] = {{"NAS", 78},  {"WGS72", 117}, {"WGC", 117}, {"WGS84", 118},
                {"WGE", 118}, {"NAX", 77},    {"XYZ", 118}, {"nas", 118}};
    for (const auto& c : rows) {
        DemFixture d = Numbered();
        d.hdat = c.hdat;
        // Every iteration writes into the same "xref" folder; WriteDem overwrites the modules of
        // the previous code.
        const fs::path folder = root_ / "xref";
        sdts_test::WriteDem(folder, d);
        ravok::SdtsTransfer t;
        t.folder = folder;
        t.prefix = d.prefix;
        plat::ScriptedPrompter prompter;
        // Only the XREF module is read here, filling the transfer's datum code and zone without
        // building a grid.
        ravok::ReadSdtsXref(t, prompter);
        EXPECT_EQ(ravok::SdtsDatumRow(t), c.row) << c.hdat;
        EXPECT_EQ(t.zone, 13);
    }
    // NAD 27 moves the raster by tens of metres; WGS 84 leaves it where it is.
    for (const char* hdat : {"NAS", "WGE"}) {
        DemFixture d = Numbered();
        d.hdat = hdat;
        ravok::ElevationGrid grid;
        ASSERT_EQ(Read(d, grid), 1) << hdat;
        // The distance from the lattice position the transfer has without a shift, (666030,
        // 5040660).
        const double moved = std::hypot(grid.west - 666030.0, grid.south - 5040660.0);
        if (std::string(hdat) == "NAS") {
            EXPECT_GT(moved, 10.0);
            EXPECT_LT(moved, 300.0);
        } else {
            EXPECT_EQ(moved, 0.0);
        }
    }
}

// Transfers the reader must refuse with a message, never loading them with values of
// an earlier transfer or of nowhere.
TEST_F(SdtsTest, BrokenOrIncompleteTransfersAreRefused) {
    // Builds a copy of the numbered fixture with one change applied, so each case differs in a
    // single field.
    auto with = [](auto change) {
        DemFixture d = Numbered();
        change(d);
        return d;
    };
    const std::string incomplete(kSdtsIncomplete);
    struct Case {
        const char* what;
        DemFixture fixture;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"no cell module",
         with([](DemFixture& d) { d.omit = {"CE01"}; }),
         {"Can't open DEM CELL file"}},
        {"no DDSH module",
         with([](DemFixture& d) { d.omit = {"DDSH"}; }),
         {"Can't open DDSH file."}},
        {"no LDEF module",
         with([](DemFixture& d) { d.omit = {"LDEF"}; }),
         {"Can't open 'dem' LDEF file.", incomplete}},
        {"no XREF module",
         with([](DemFixture& d) { d.omit = {"XREF"}; }),
         {"Can't open file.", incomplete}},
        {"no IREF module",
         with([](DemFixture& d) { d.omit = {"IREF"}; }),
         {"Can't open IREF file.", incomplete}},
        {"no SPDM module",
         with([](DemFixture& d) { d.omit = {"SPDM"}; }),
         {"Can't open SPDM file.", incomplete}},
        {"zero rows", with([](DemFixture& d) { d.rows = 0; }), {incomplete}},
        {"zone 0", with([](DemFixture& d) { d.zone = "0"; }), {incomplete}},
        {"resolution 0", with([](DemFixture& d) { d.xres = d.yres = "0.0"; }), {incomplete}},
        {"resolution not a number",
         with([](DemFixture& d) { d.xres = d.yres = "nan"; }),
         {incomplete}},
        {"not square", with([](DemFixture& d) { d.yres = "30.0000001"; }), {"Not a square grid."}},
        {"too many cells",
         with([](DemFixture& d) { d.extraCells = 1; }),
         {"Too many cells in DEM."}},
        {"negative rows", with([](DemFixture& d) { d.ldefRows = "-3"; }), {incomplete}},
        {"more cells than any grid may hold",
         with([](DemFixture& d) { d.ldefRows = d.ldefColumns = "65536"; }),
         {std::string(kNoMemory)}},
    };
    for (const auto& c : cases) {
        ravok::ElevationGrid grid;
        EXPECT_EQ(Read(c.fixture, grid), 0) << c.what;
        EXPECT_EQ(Messages(), c.messages) << c.what;
        // Missing CE01 or DDSH (both messages start with "Can't open D"), incomplete values, and
        // the memory refusal happen before a grid is built. For these the grid must stay empty
        // with zero columns; "not square" and "too many cells" are not checked this way.
        const bool beforeTheGrid = c.messages[0].rfind("Can't open D", 0) == 0 ||
                                   c.messages.back() == incomplete ||
                                   c.messages.back() == kNoMemory;
        if (beforeTheGrid) {
            EXPECT_FALSE(grid.IsLoaded()) << c.what;
            EXPECT_EQ(grid.columns, 0) << c.what;
        }
    }

    // A complete transfer read first leaves nothing that a broken second one could use.
    ravok::ElevationGrid grid;
    // A complete read into one grid first, so a second broken transfer into a fresh grid could
    // only succeed by reusing values from that read.
    ASSERT_EQ(Read(Numbered(), grid), 1);
    ravok::ElevationGrid second;
    EXPECT_EQ(Read(with([](DemFixture& d) { d.omit = {"LDEF", "XREF"}; }), second), 0);
    EXPECT_FALSE(second.IsLoaded());
}

// Three records of four cells each give exactly the twelve cells LDEF claims. Compare "too many
// cells", where one extra cell in the last row is refused.
TEST_F(SdtsTest, ExactlyAllCellsEndingWithTheFileLoad) {
    DemFixture d = Numbered();
    ravok::ElevationGrid grid;
    EXPECT_EQ(Read(d, grid), 1);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(SdtsTest, MergeRules) {
    // The existing 2 x 2 grid starts 600 m west of the transfer's first cell and shares its south
    // edge. mergeMode 1 makes the read merge into it instead of replacing it.
    auto loaded = [](int isGeographic, double spacing, int zone) {
        ravok::ElevationGrid g;
        g.isGeographic = isGeographic;
        g.utmZone = zone;
        g.spacing = spacing;
        g.columns = 2;
        g.rows = 2;
        g.west = 666030.0 - 600;
        g.south = 5040660.0;
        g.east = g.west + spacing;
        g.north = g.south + spacing;
        g.samples.assign(4, 1.0f);
        g.mergeMode = 1;
        return g;
    };
    {
        // The grid is refused unchanged, still two columns wide.
        auto g = loaded(1, 30, 13);
        EXPECT_EQ(Read(Numbered(), g), 0);
        EXPECT_EQ(Messages(), std::vector<std::string>{std::string(kUtmOnGeographic)});
        EXPECT_EQ(g.columns, 2);
    }
    {
        // The existing 10 m spacing is finer than the transfer's 30 m, so the transfer is the
        // coarser one and is refused.
        auto g = loaded(0, 10, 13);
        EXPECT_EQ(Read(Numbered(), g), 0);
        EXPECT_EQ(Messages(), std::vector<std::string>{std::string(kCoarserSpacing)});
    }
    {
        // The existing grid is 60 m, so the 30 m transfer is finer. Cancelling the question leaves
        // the grid untouched.
        auto g = loaded(0, 60, 13);
        EXPECT_EQ(Read(Numbered(), g, plat::Answer::Cancel), 0);
        EXPECT_EQ(Messages(), std::vector<std::string>{std::string(kFinerSpacing)});
        EXPECT_EQ(g.columns, 2);
    }
    {
        // Same zone: the grid grows east to take the transfer, the old cells stay.
        auto g = loaded(0, 30, 13);
        // Trace: west 665430 to the transfer's east 666120 gives 690 / 30 + 1 = 24 columns. South
        // 5040660 to north 5040720 gives 3 rows. The transfer's first cell lands in column (666030
        // - 665430) / 30 = 20, north row 2.
        ASSERT_EQ(Read(Numbered(), g), 1);
        EXPECT_DOUBLE_EQ(g.west, 666030.0 - 600);
        EXPECT_EQ(g.columns, 24);
        EXPECT_EQ(g.rows, 3);
        EXPECT_FLOAT_EQ(g.At(0, 0), 1.0f);
        EXPECT_FLOAT_EQ(g.At(20, 2), 100.0f);
        // Column 23, row 0 is the transfer's south-east cell: file row 2, column 3, which is 100 +
        // 8 + 3.
        EXPECT_FLOAT_EQ(g.At(23, 0), 111.0f);
    }
    {
        // Another zone: the transfer is resampled into the grid's zone; its cells get
        // heights from the transfer's range.
        DemFixture d = Numbered();
        // A zone-12 transfer merged into a zone-13 grid whose west edge is moved to easting
        // 260000.
        d.zone = "12";
        auto g = loaded(0, 30, 13);
        g.west = 260000;
        g.east = g.west + 30;
        ASSERT_EQ(Read(d, g), 1);
        EXPECT_EQ(progress_.text(), "Resampling to adjacent UTM zone");
        int inRange = 0;
        // Counts grid cells whose value lies within the transfer's heights, 100 to 111.
        for (float v : g.samples) inRange += v >= 100.0f && v <= 111.0f;
        EXPECT_GT(inRange, 0);
    }
}

// The modules are packed under "transfer/". One more member's name climbs out of the extraction
// folder, and it must not be written beside that folder.
TEST_F(SdtsTest, ArchivePathLoadsTheSameAndRemovesItsFolder) {
    const fs::path modules = root_ / "modules";
    sdts_test::WriteDem(modules, Numbered());
    std::vector<fixtures::TarMember> members;
    for (const auto& e : fs::directory_iterator(modules)) {
        std::ifstream in(e.path(), std::ios::binary);
        members.emplace_back("transfer/" + e.path().filename().string(),
                             std::string(std::istreambuf_iterator<char>(in), {}));
    }
    members.emplace_back("../1234CE01.DDF", "evil");

    // Writes the archive into ravok_temp, extracts it with four queued answers, and requires that
    // the folder is gone afterwards whatever the result.
    auto load = [&](const std::string& bytes, ravok::ElevationGrid& grid) {
        const fs::path folder = root_ / "ravok_temp";
        fs::create_directories(folder);
        fixtures::WriteBytes(folder / "dem.tar", bytes);
        std::FILE* archive = std::fopen((folder / "dem.tar").c_str(), "rb");
        unsigned char header[ravok::kTarBlockSize];
        prompter_ = std::make_unique<plat::ScriptedPrompter>();
        for (int i = 0; i < 4; ++i) prompter_->ExpectMessage(plat::Answer::Ok);
        const int result =
            ravok::ExtractSdtsTar(archive, header, grid, *prompter_, progress_, folder);
        EXPECT_FALSE(fs::exists(folder));
        return result;
    };
    ravok::ElevationGrid direct, tarred;
    ASSERT_EQ(Read(Numbered(), direct), 1);
    // ExtractSdtsTar returns 0 when the transfer loads and 1 on each failure shown here, the
    // reverse of ReadSdtsDem.
    ASSERT_EQ(load(fixtures::TarArchive(members), tarred), 0);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(tarred.samples, direct.samples);
    EXPECT_DOUBLE_EQ(tarred.west, direct.west);
    EXPECT_DOUBLE_EQ(tarred.south, direct.south);
    // Nothing named by the climbing member may appear in the parent folder.
    EXPECT_FALSE(fs::exists(root_ / "1234CE01.DDF"));

    // A member whose data runs past the archive: the message, and still no folder left.
    std::vector<fixtures::TarMember> cutMembers = members;
    cutMembers.emplace_back("1234EXTR.DDF", "x");
    // The header declares 5000 bytes for a member that holds one byte.
    cutMembers.back().declaredSize = 5000;
    const std::string cut = fixtures::TarArchive(cutMembers, fixtures::TarDialect::Ustar, false);
    ravok::ElevationGrid failed;
    EXPECT_EQ(load(cut, failed), 1);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Error reading TAR header."});

    // Lower-case names are not the catalogue: the reader finds no cell module.
    std::vector<fixtures::TarMember> lower;
    // Each member is copied by value, so the original list keeps its upper-case names.
    for (auto m : members) {
        for (char& ch : m.name)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        lower.push_back(m);
    }
    EXPECT_EQ(load(fixtures::TarArchive(lower), failed), 1);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Can't open DEM CELL file"});
}

}  // namespace
