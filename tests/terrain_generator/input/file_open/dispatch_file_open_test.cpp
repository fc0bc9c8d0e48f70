// File Open through the document: every reader is reached by the file's name (in
// either case) and, for DEM files and archives, by its contents, also from inside a
// .gz; refusals show the reader's message, "Aborting Processing" after the DEM
// readers, then "Loading DEM data failed"; every load works in a private folder of its
// own and leaves nothing behind.
#include <zlib.h>

#include <deque>

#include <sys/stat.h>

#include "terrain_generator/input/archives/tar_extract.h"
#include "terrain_generator/input/dem/usgs_dem_reader.h"
#include "terrain_generator/input/file_open/elevation_dispatch.h"
#include "terrain_generator/input/file_open/rvk_file.h"
#include "terrain_generator/input/file_open/xyz_reader.h"
#include "tests/terrain_generator/input/archives/gzip_test_support.h"
#include "tests/terrain_generator/input/sdts/sdts_test_support.h"
#include "tools/fixtures/elevation/dem_fixtures.h"
#include "tools/fixtures/elevation/elevation_fixtures.h"
#include "tools/fixtures/elevation/tar_writer.h"

#include "elevation_reader_support.h"

namespace ravok {
namespace {

using testing::GzipMember;
using testing::InFolder;
using testing::ReadAll;
using testing::TempFolder;
namespace fs = std::filesystem;

const std::string kLoadFailed = "Loading DEM data failed";

// The readers' messages, word for word: a changed text must fail here.
constexpr std::string_view kAbortingProcessing = "Aborting Processing";
constexpr std::string_view kDemOpenError = "Error opening input DEM file";
constexpr std::string_view kInvalidXyz = "Invalid XYZ data format or order";
constexpr std::string_view kNotDemFormat = "Data cannot be interpreted in DEM format";
constexpr std::string_view kNotRvk = "Not a valid RVK file.";

// The height-unit question answered from a script; every status window opened reports
// to one recording.
class ScriptedWindows : public StatusWindows {
public:
    std::optional<std::int32_t> AskHeightScale() override {
        ++asked;
        if (units.empty()) {
            ADD_FAILURE() << "unexpected height-unit question";
            return std::nullopt;
        }
        const std::optional<std::int32_t> unit = units.front();
        units.pop_front();
        return unit;
    }
    std::unique_ptr<plat::Progress> OpenStatus(std::string_view text) override {
        opened.emplace_back(text);
        return std::make_unique<Forward>(progress);
    }

    std::deque<std::optional<std::int32_t>> units;
    int asked = 0;
    std::vector<std::string> opened;
    plat::RecordingProgress progress;

private:
    // Every call of a reader on its status window runs the recording's onPump.
    struct Forward : plat::Progress {
        explicit Forward(plat::RecordingProgress& to) : to(to) {}
        void SetText(std::string_view t) override {
            to.SetText(t);
            to.Pump();
        }
        void SetPos(int p) override {
            to.SetPos(p);
            to.Pump();
        }
        void Pump() override { to.Pump(); }
        plat::RecordingProgress& to;
    };
};

// The document as the program wires it. Every message must be scripted.
struct App {
    App() {
        doc.SetFileLoader(MakeElevationFileLoader([this] { return settings; }));
        doc.SetStatusWindows(&windows);
    }
    std::vector<std::string> Open(const fs::path& file, int messages = 0) {
        for (int i = 0; i < messages; ++i) prompter.ExpectMessage(plat::Answer::Ok);
        opened = doc.OnOpenDocument(file.string());
        return prompter.MessageTexts();
    }

    plat::ScriptedPrompter prompter{
        [](const std::string& m) { ADD_FAILURE() << "unexpected prompt: " << m; }};
    CRavok2Doc doc{prompter};
    ScriptedWindows windows;
    ReaderSettings settings;
    bool opened = false;
};

std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::vector<fs::path> LoadFolders(const fs::path& folder) {
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().rfind("ravok_temp.", 0) == 0) found.push_back(e.path());
    return found;
}

// One small file of each format, with what the grid looks like after it loads.
struct Format {
    std::string what;
    std::string name;
    std::string bytes;
    bool asksUnit = false;
    std::int32_t isGeographic;
    double spacing;
    std::int32_t columns, rows;
    std::int32_t column, row;  // a cell that identifies the file
    float value;
    bool gzipped = true;  // also tried as .gz
};

// `extraCells` cells more than the transfer declares make its read fail at the end.
std::string SdtsTar(int extraCells = 0) {
    TempFolder modules;
    sdts_test::DemFixture d;
    d.extraCells = extraCells;
    for (int i = 0; i < d.rows * d.columns; ++i) d.heights.push_back(100.0f + i);
    sdts_test::WriteDem(modules.path(), d);
    std::vector<fixtures::TarMember> members;
    for (const auto& e : fs::directory_iterator(modules.path()))
        members.emplace_back(e.path().filename().string(), ReadAll(e.path()));
    return fixtures::TarArchive(members);
}

std::string GeoTiff() {
    TempFolder tmp;
    fixtures::GeoTiffFixture fixture;
    fixture.value = [](std::uint32_t c, std::uint32_t line) { return 500.0f + c + 10.0f * line; };
    EXPECT_TRUE(fixtures::WriteGeoTiff(tmp / "t.tif", fixture));
    return ReadAll(tmp / "t.tif");
}

std::vector<Format> Formats() {
    fixtures::RvkFields rvk;
    rvk.spacing = 10;
    rvk.utmZone = 13;
    rvk.west = 500000;
    rvk.south = 4000000;
    rvk.columns = 3;
    rvk.rows = 2;
    rvk.isGeographic = 0;
    rvk.samples = {1, 2, 3, 4, 5, 6};

    fixtures::MicrodemFixture microdem;
    microdem.columns = 20;  // a DEM file has at least 512 bytes
    microdem.rows = 20;
    microdem.xSpacing = microdem.ySpacing = 30;
    microdem.west = 500000;
    microdem.south = 4000000;
    microdem.zone = 33;
    for (int i = 0; i < 400; ++i) microdem.samples.push_back(static_cast<std::int16_t>(200 + i));

    const auto usgs = fixtures::UsgsGridFixture(0, 0, -106 * 3600.0, 40 * 3600.0, 3, 3, 3, 4,
                                                [](int i, int j) { return 700 + 10 * i + j; });
    return {
        {"SRTM tile", "N45W122.hgt",
         fixtures::HgtBytes(1201, [](int c, int r) { return c == 0 && r == 1200 ? 1234 : 0; }),
         false, 1, 3, 1201, 1201, 0, 0, 1234},
        {"RVK grid", "area.rvk", fixtures::RvkBytes(rvk), false, 0, 10, 3, 2, 1, 1, 4},
        {"GeoTIFF", "area.tif", GeoTiff(), false, 1, 1, 4, 3, 1, 2, 501},
        {"USGS ASCII DEM", "area.dem", fixtures::UsgsDemBytes(usgs), false, 1, 3, 3, 4, 2, 3, 723},
        {"MICRODEM DEM", "micro.dem", fixtures::MicrodemBytes(microdem), false, 0, 30, 21, 21, 1, 0,
         220},
        {"SDTS transfer", "area.sdts.tar", SdtsTar(), false, 0, 30, 4, 3, 0, 2, 100},
        {"SDTS transfer named .dem", "sdts.dem", SdtsTar(), false, 0, 30, 4, 3, 0, 2, 100},
        {"XYZ text", "area.xyz", "10 20 5\n10 27 6\n10 34 7\n17 20 8\n17 27 9\n17 34 10\n", true, 0,
         7, 2, 3, 1, 2, 10},
        // Inside a .gz only an "xyz" name is text; any other goes by its contents.
        {"XYZ text of another name", "points.txt", "10 20 5\n10 27 6\n", false, 0, 7, 1, 2, 0, 1, 6,
         false},
    };
}

TEST(DispatchFileOpen, EveryReaderIsReachedByNameAndContentsPlainOrGzipped) {
    TempFolder tmp;
    InFolder here(tmp.path());
    for (const Format& f : Formats()) {
        const struct {
            std::string name, bytes;
        } variants[] = {
            {f.name, f.bytes},
            {Upper(f.name), f.bytes},
            {f.name + ".gz", GzipMember(f.bytes)},
            {Upper(f.name) + ".GZ", GzipMember(f.bytes)},
        };
        for (const auto& v : variants) {
            if (!f.gzipped && &v - variants > 1) break;
            SCOPED_TRACE(f.what + ": " + v.name);
            App app;
            if (f.asksUnit) app.windows.units.push_back(kHeightMetres);
            bool folderDuringLoad = false;
            app.windows.progress.onPump = [&] {
                folderDuringLoad |= !LoadFolders(tmp.path()).empty();
            };
            const fs::path file = tmp.Write(v.name, v.bytes);
            EXPECT_EQ(app.Open(file), std::vector<std::string>{});
            EXPECT_TRUE(app.opened);
            EXPECT_EQ(app.windows.asked, f.asksUnit ? 1 : 0);
            EXPECT_EQ(app.windows.opened, std::vector<std::string>{"Beginning"});
            const ElevationGrid& g = app.doc.grid();
            EXPECT_EQ(g.isGeographic, f.isGeographic);
            EXPECT_DOUBLE_EQ(g.spacing, f.spacing);
            ASSERT_EQ(g.columns, f.columns);
            ASSERT_EQ(g.rows, f.rows);
            ASSERT_TRUE(g.IsLoaded());
            EXPECT_EQ(g.At(f.column, f.row), f.value);
            EXPECT_GE(g.maxElevation, f.value);
            // Only an expansion needs a folder; it is gone once the load is over.
            EXPECT_EQ(folderDuringLoad,
                      Upper(v.name).ends_with(".GZ") || f.what.rfind("SDTS", 0) == 0);
            EXPECT_TRUE(LoadFolders(tmp.path()).empty());
            EXPECT_EQ(ReadAll(file), v.bytes);  // the input is never touched
            fs::remove(file);
        }
    }
}

TEST(DispatchFileOpen, GdalShippedGzipAndBareNamesOpen) {
    TempFolder tmp;
    const std::string gz = ReadAll(testing::kElevationFiles / "N45W122.hgt.gz");
    tmp.Write("N45W122.hgt.gz", gz);
    ASSERT_TRUE(fixtures::GunzipFile(tmp / "N45W122.hgt.gz", tmp / "N45W122.hgt"));
    InFolder here(tmp.path());
    // A name with no folder part, as the command line gives it, is its own name.
    for (const char* name : {"N45W122.hgt", "N45W122.hgt.gz"}) {
        SCOPED_TRACE(name);
        App app;
        EXPECT_EQ(app.Open(name), std::vector<std::string>{});
        EXPECT_EQ(app.doc.grid().west, -122 * 3600.0);
        EXPECT_EQ(app.doc.grid().south, 45 * 3600.0);
        EXPECT_EQ(app.doc.grid().columns, 1201);
        EXPECT_EQ(app.doc.grid().At(0, 1200), 30000.0f);
    }
}

TEST(DispatchFileOpen, RefusalsShowTheReasonThenLoadingFailed) {
    TempFolder tmp;
    InFolder here(tmp.path());
    const std::string dem = fixtures::UsgsDemBytes(fixtures::UsgsGridFixture(
        0, 0, -106 * 3600.0, 40 * 3600.0, 3, 3, 3, 4, [](int, int) { return 1; }));
    const std::string demGz = GzipMember(dem);
    std::string badCrc = demGz;
    badCrc[badCrc.size() - 6] ^= 0x40;
    std::vector<fixtures::TarMember> cut{{"1234CATD.DDF", "x"}};
    cut.back().declaredSize = 5000;
    const std::string open(kDemOpenError), abort(kAbortingProcessing);
    // An earlier load's leftover of the same name must never be read in place of the file.
    fs::create_directory("ravok_temp");
    tmp.Write("ravok_temp/cut.dem", dem);

    struct Case {
        std::string name, bytes;
        std::vector<std::string> messages;
        bool asksUnit = false;
    };
    const Case cases[] = {
        {"short.dem", dem.substr(0, 511), {open, kLoadFailed}},
        {"short.sdts.tar", std::string(300, '\0'), {open, kLoadFailed}},
        {"plain.dem.gz", dem, {open, kLoadFailed}},
        {"cut.dem.gz", demGz.substr(0, demGz.size() - 100), {open, kLoadFailed}},
        {"crc.dem.gz", badCrc, {open, kLoadFailed}},
        {"text.dem", std::string(600, 'x'), {std::string(kNotDemFormat), abort, kLoadFailed}},
        {"broken.sdts.tar",
         fixtures::TarArchive(cut, fixtures::TarDialect::Ustar, false),
         {"Error reading TAR header.", abort, kLoadFailed}},
        {"row.xyz",
         "0 0 1\n30 0 2\n0 30 3\n30 30 4\n",
         {std::string(kInvalidXyz), kLoadFailed},
         true},
        {"bad.rvk", "RAVOK", {std::string(kNotRvk), kLoadFailed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        App app;
        if (c.asksUnit) app.windows.units.push_back(kHeightMetres);
        const std::vector<std::string> shown =
            app.Open(tmp.Write(c.name, c.bytes), static_cast<int>(c.messages.size()));
        EXPECT_EQ(shown, c.messages);
        EXPECT_TRUE(app.opened);
        EXPECT_FALSE(app.doc.grid().IsLoaded());
        EXPECT_TRUE(LoadFolders(tmp.path()).empty());
    }
    // A file that cannot be opened at all is said to be so, with the system's reason,
    // before any reader (or the height question of an XYZ name) blames its contents;
    // the document then names no file. Pipes are never waited on.
    ASSERT_EQ(::mkfifo((tmp / "pipe.dem").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((tmp / "pipe.sdts.tar.gz").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((tmp / "pipe.txt").c_str(), 0600), 0);
    fs::create_directory(tmp / "folder.hgt");
    const struct {
        const char* name;
        const char* reason;
    } unopenable[] = {
        {"missing.dem", "No such file or directory"},
        {"missing.tar", "No such file or directory"},
        {"missing.dem.gz", "No such file or directory"},
        {"missing.txt", "No such file or directory"},
        {"missing.xyz", "No such file or directory"},
        {"nowhere/missing.hgt", "No such file or directory"},
        {"folder.hgt", "Is a directory"},
        {"pipe.dem", "Not a regular file"},
        {"pipe.sdts.tar.gz", "Not a regular file"},
        {"pipe.txt", "Not a regular file"},
    };
    for (const auto& u : unopenable) {
        SCOPED_TRACE(u.name);
        App app;
        const fs::path file = tmp / u.name;
        EXPECT_EQ(app.Open(file, 1), std::vector<std::string>{"The file cannot be opened:\n" +
                                                              file.string() + "\n" + u.reason});
        EXPECT_FALSE(app.opened);
        EXPECT_EQ(app.windows.asked, 0);
        EXPECT_FALSE(app.doc.grid().IsLoaded());
    }
    EXPECT_TRUE(
        fs::exists(tmp / "ravok_temp" / "cut.dem"));  // a user's folder of that name is left alone
}

TEST(DispatchFileOpen, DeclinedHeightUnitReadsNothing) {
    TempFolder tmp;
    const fs::path file = tmp.Write("area.xyz.gz", GzipMember("0 0 1\n0 1 2\n"));
    App app;
    app.windows.units = {std::nullopt};
    EXPECT_EQ(app.Open(file), std::vector<std::string>{});
    EXPECT_FALSE(app.opened);
    EXPECT_TRUE(app.windows.opened.empty());
    EXPECT_FALSE(app.doc.grid().IsLoaded());

    // The unit chosen stays for XYZ text of other names; a merge asks again.
    app.windows.units = {kHeightFeet};
    ASSERT_EQ(app.Open(tmp.Write("a.xyz", "0 0 3280.8\n0 1 1\n")), std::vector<std::string>{});
    EXPECT_FLOAT_EQ(app.doc.grid().At(0, 0), 1000.0f);
    ASSERT_EQ(app.Open(tmp.Write("b.txt", "0 0 32.808\n0 1 1\n")), std::vector<std::string>{});
    EXPECT_FLOAT_EQ(app.doc.grid().At(0, 0), 10.0f);
    app.windows.units = {std::nullopt};
    EXPECT_EQ(app.doc.MergeElevationFile(tmp.Write("c.XYZ", "0 0 1\n0 1 1\n").string()),
              LoadOutcome::Cancelled);
    app.doc.EndMerge();
    EXPECT_EQ(app.prompter.MessageTexts(), std::vector<std::string>{});
    EXPECT_EQ(app.windows.asked, 3);
}

TEST(DispatchFileOpen, ARangeIsKeptForSamplesOfAReadThatFailedPartWay) {
    TempFolder tmp;
    App app;
    app.doc.grid().maxElevation = 5000;  // an earlier grid's range must not colour this one
    const std::vector<std::string> shown = app.Open(tmp.Write("part.sdts.tar", SdtsTar(1)), 3);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1], std::string(kAbortingProcessing));
    ASSERT_FALSE(app.doc.grid().samples.empty());
    EXPECT_EQ(app.doc.grid().maxElevation, 111.0f);
    EXPECT_EQ(app.doc.grid().minElevation, 100.0f);
}

TEST(DispatchFileOpen, NamesAndFirstBytesChooseThePath) {
    EXPECT_EQ(FormatForName("Area.HGT"), ElevationFormat::Srtm);
    EXPECT_EQ(FormatForName("area.sdts.tar.gz"), ElevationFormat::ArchiveOrDem);
    EXPECT_EQ(FormatForName("area.TAR"), ElevationFormat::ArchiveOrDem);
    EXPECT_EQ(FormatForName("a.Rvk"), ElevationFormat::Rvk);
    EXPECT_EQ(FormatForName("x.tiff"), ElevationFormat::Xyz);
    EXPECT_EQ(FormatForName("gz"), ElevationFormat::Xyz);
    EXPECT_EQ(FormatForName(""), ElevationFormat::Xyz);
    EXPECT_TRUE(AsksHeightUnit("a.XyZ"));
    EXPECT_TRUE(AsksHeightUnit("a.xyz.GZ"));
    EXPECT_FALSE(AsksHeightUnit("a.txt"));

    std::array<unsigned char, kDemClassifyBytes> head;
    head.fill(' ');
    EXPECT_EQ(ClassifyDemHeader(head), DemContent::UsgsAscii);
    for (const int odd : {'\n' + 0, '\r' + 0, '\t' + 0, 0, 0x80, 0xE9, 0x7F}) {
        head[511] = static_cast<unsigned char>(odd);
        EXPECT_EQ(ClassifyDemHeader(head), DemContent::Microdem) << odd;
    }
    std::memcpy(head.data() + 257, "ustar", 5);
    EXPECT_EQ(ClassifyDemHeader(head), DemContent::SdtsTar);
}

}  // namespace
}  // namespace ravok

namespace ravok {
namespace {

// An archive expands into the load's folder under its own name less ".gz"; one named
// "members.gz" must not collide with the folder its members are extracted into.
TEST(DispatchFileOpen, AnSdtsArchiveNamedMembersGzOpens) {
    TempFolder tmp;
    InFolder here(tmp.path());
    for (const char* name : {"members.gz", "MEMBERS.GZ", "members_1.gz"}) {
        SCOPED_TRACE(name);
        App app;
        const fs::path file = tmp.Write(name, GzipMember(SdtsTar()));
        EXPECT_EQ(app.Open(file), std::vector<std::string>{});
        ASSERT_TRUE(app.doc.grid().IsLoaded());
        EXPECT_EQ(app.doc.grid().At(0, 2), 100.0f);
        EXPECT_TRUE(LoadFolders(tmp.path()).empty());
    }
}

}  // namespace
}  // namespace ravok
