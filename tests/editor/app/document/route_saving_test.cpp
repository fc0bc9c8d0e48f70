/*
 * Tests Save Route Edits on the demo route. Each test loads the route through SavedRoute, marks
 * textures or terrain tiles changed, then checks the files the save writes, the converter runs it
 * starts and their arguments, the messages it shows, and what stays marked modified. Converter
 * runs go through the document's fake process runner, whose scripted callbacks read the temporary
 * BMP while it exists; two tests use the built makeace tool instead. PermissionsBindRoot and
 * CannotWriteIn make read-only folders hold even under root, and the kill tests run saves in child
 * processes that die mid-save.
 */
#include <unistd.h>

#include <functional>

#include <linux/capability.h>
#include <linux/securebits.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>

#include "editor/model/terrain/terrain_file_reader.h"
#include "editor/model/textures/texture_record.h"

#include "doc_test_support.h"
#include "support/write_step_kill.h"

namespace doc_test {
namespace {

// Path of the built converter; tests that need it skip when it is missing.
const fs::path kMakeace = PROJECT_BINARY_DIR "/tools/makeace";

// Folder permissions bind root too while this lives: the test process loses its
// override of file permissions, and programs it starts gain none, so a read-only folder
// behaves for the test as it does for a route builder.
class PermissionsBindRoot {
public:
    // Acts only for root. It saves the current capabilities, sets SECBIT_NOROOT so programs
    // started later get no full set, and then clears three capabilities from the effective set.
    // Each early return leaves lowered_ false, or bits_ at -1, so the destructor undoes only the
    // steps that took effect.
    PermissionsBindRoot() {
        if (::geteuid() != 0) return;
        if (::syscall(SYS_capget, &header_, saved_) != 0) return;
        bits_ = ::prctl(PR_GET_SECUREBITS);
        if (bits_ < 0 || ::prctl(PR_SET_SECUREBITS, bits_ | SECBIT_NOROOT) != 0) return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        // All three capability numbers are below 32, so they sit in the first data word; the
        // second word is copied unchanged.
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            lowered[0].effective &= ~(1u << cap);
        // Records whether the lowered set took effect, so the destructor restores saved_ only
        // then.
        lowered_ = ::syscall(SYS_capset, &header_, lowered) == 0;
    }
    // Undoes the steps in reverse: capabilities first, then the securebits value read in the
    // constructor.
    ~PermissionsBindRoot() {
        if (lowered_) ::syscall(SYS_capset, &header_, saved_);
        if (bits_ >= 0) ::prctl(PR_SET_SECUREBITS, bits_);
    }

private:
    // Version 3 of the capability interface uses two data words, which is why saved_ has two
    // entries; pid 0 means the calling thread.
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    int bits_ = -1;
    bool lowered_ = false;
};

// True when a file cannot be made in `folder` (so the test shows what it means to).
bool CannotWriteIn(const fs::path& folder) {
    // Creates and removes a file named probe. If that works, the folder is still writable, and
    // callers skip the test rather than asserting on a save that could write.
    const fs::path probe = folder / "probe";
    std::FILE* f = std::fopen(probe.c_str(), "wb");
    if (!f) return true;
    std::fclose(f);
    fs::remove(probe);
    return false;
}

// Every pixel is derived from its position and the seed, with the uint8_t casts wrapping, so
// different seeds give different pictures. Example: seed 1 at (0,0) gives Rgb(1, 3, 1).
plat::PixelBuffer Picture(int w, int h, int seed) {
    plat::PixelBuffer p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.SetPixel(x, y,
                       plat::Rgb(std::uint8_t(x * 7 + seed), std::uint8_t(y * 5 + seed * 3),
                                 std::uint8_t(x ^ y ^ seed)));
    return p;
}

::testing::AssertionResult SamePixels(const plat::PixelBuffer& a, const plat::PixelBuffer& b) {
    // Sizes are compared first so the pixel loop stays inside both buffers; the first differing
    // pixel is reported in hex.
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return ::testing::AssertionFailure()
               << a.Width() << "x" << a.Height() << " against " << b.Width() << "x" << b.Height();
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.GetPixel(x, y) != b.GetPixel(x, y))
                return ::testing::AssertionFailure()
                       << "pixel " << x << "," << y << ": " << std::hex << a.GetPixel(x, y)
                       << " against " << b.GetPixel(x, y);
    return ::testing::AssertionSuccess();
}

// The demo route loaded into a document, its converter at `converter`.
struct SavedRoute {
    // Declared first, so the folder exists before inst and d are built and is removed only after
    // they are destroyed.
    test_support::TempFolder dir{"doc_save"};
    fixtures::Installation inst;
    Doc d;
    // With no converter given, the fake runner stays and makeacePath points into the
    // installation's utils folder, where the file may not exist. A given path switches the
    // document to the real converter. A failed Open is recorded, but construction continues.
    explicit SavedRoute(const fs::path& converter = {}) {
        inst = BuildDemo(dir / "MSTS");
        if (!converter.empty()) d.UseRealConverter();
        d.app().settings.makeacePath = converter.empty()
                                           ? (dir / "MSTS" / "utils" / "makeace.exe").string()
                                           : converter.string();
        d.app().settings.tempBaseDirectory = (dir / "work").string();
        fs::create_directories(dir / "work");
        EXPECT_TRUE(d.Open(inst.root, "Demo"));
    }
    // Finds the record of the demo's i-th texture; at() throws if the installation has fewer
    // textures.
    CTextureRecord& Record(std::size_t i) {
        CTextureRecord* r = d.doc.textures.FindTexture(inst.textures.at(i));
        EXPECT_TRUE(r);
        return *r;
    }
    // The season's picture is replaced, as a bitmap paste does.
    void Change(CTextureRecord& r, int season, int seed) {
        // A 64 x 32 picture, so its 24-bit BMP is 54 + 6144 bytes, as the first test checks. The
        // document is also marked modified.
        const plat::PixelBuffer p = Picture(64, 32, seed);
        ASSERT_TRUE(SetTextureBitmap(0, 0, 64, 32, p, r, season));
        d.doc.SetModified(true);
    }
    // Season 0 maps to terrtex; any other season maps to terrtex/snow.
    fs::path Target(const CTextureRecord& r, int season) const {
        return season == 0 ? inst.routeFolder / "terrtex" / r.name
                           : inst.routeFolder / "terrtex" / "snow" / r.name;
    }
};

// The converter's sizes and the arguments they get.
TEST(SaveRouteEdits, TheConverterGetsItsArgumentsPerChangedSeasonSummerFirst) {
    struct Case {
        const char* what;
        std::uintmax_t converterSize;  // 0: no converter file
        bool zlib;
    };
    // Each case pairs a converter file size with whether the runs are expected to carry -zlib.
    for (const Case& c :
         {Case{"an ordinary converter", 4096, true}, Case{"the old converter", 155648, false},
          Case{"no converter file", 0, true}}) {
        SCOPED_TRACE(c.what);
        SavedRoute route;
        const fs::path converter = route.d.app().settings.makeacePath;
        // The file holds converterSize filler bytes, so only its presence and size differ between
        // the cases.
        if (c.converterSize) {
            fs::create_directories(converter.parent_path());
            std::FILE* f = std::fopen(converter.c_str(), "wb");
            ASSERT_TRUE(f);
            std::vector<char> bytes(c.converterSize, 'x');
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        CTextureRecord& both = route.Record(0);
        CTextureRecord& snowOnly = route.Record(1);
        // Three changed seasons: both seasons of record 0 and only the snow season of record 1, so
        // three converter runs.
        route.Change(both, 1, 3);
        route.Change(both, 0, 1);
        route.Change(snowOnly, 1, 5);
        std::vector<std::vector<std::uint8_t>> bmps;
        // Answers any run beyond the three scripted ones.
        route.d.converter.SetDefault(plat::ProcessResult::Exited(0));
        // Each scripted callback copies the temporary BMP while the converter would be reading it,
        // and checks that its folder has mode 0700.
        for (int i = 0; i < 3; ++i)
            route.d.converter.Script(
                plat::ProcessResult::Exited(0), [&](const plat::FakeProcessRunner::Call& call) {
                    bmps.push_back(FileBytes(call.argv.at(1)));
                    struct stat st {};
                    ASSERT_EQ(::lstat(fs::path(call.argv.at(1)).parent_path().c_str(), &st), 0);
                    EXPECT_EQ(st.st_mode & 0777, 0700u) << "the temporary folder is the user's own";
                });

        // A full success shows no message, clears the modified flag and drops the "*" from the
        // title.
        EXPECT_TRUE(route.d.doc.SaveRouteEdits());
        EXPECT_TRUE(route.d.prompter.shown().empty());
        EXPECT_FALSE(route.d.doc.IsModified());
        EXPECT_EQ(route.d.doc.GetTitle(), "Demo");

        const auto& calls = route.d.converter.Calls();
        ASSERT_EQ(calls.size(), 3u);
        // Records are saved in list order, each summer before snow.
        std::vector<std::pair<const CTextureRecord*, int>> expected;
        // Builds the expected order from the record list rather than from the indexes 0 and 1.
        for (const auto& r : route.d.doc.textures.Records()) {
            if (r.get() == &both) expected.insert(expected.end(), {{&both, 0}, {&both, 1}});
            if (r.get() == &snowOnly) expected.push_back({&snowOnly, 1});
        }
        std::vector<std::string> temps;
        for (std::size_t i = 0; i < calls.size(); ++i) {
            const auto& argv = calls[i].argv;
            // Expected argv: converter path, temporary BMP, target .ace file, then -zlib only in
            // the zlib cases.
            std::vector<std::string> want{
                converter.string(), argv.at(1),
                route.Target(*expected[i].first, expected[i].second).string()};
            if (c.zlib) want.push_back("-zlib");
            EXPECT_EQ(argv, want);
            EXPECT_EQ(fs::path(argv[1]).parent_path(), route.dir / "work" / "tilvanetextemp");
            EXPECT_FALSE(fs::exists(argv[1])) << "the temporary file is removed";
            temps.push_back(argv[1]);
            // The BMP: 24-bit, bottom-up, sizes filled in.
            const std::vector<std::uint8_t>& bmp = bmps.at(i);
            // 54 header bytes plus 32 rows of 64 pixels at 3 bytes each, 6198 in all; a 192-byte
            // row needs no padding.
            ASSERT_EQ(bmp.size(), 54u + 64 * 3 * 32);
            EXPECT_EQ(bmp[0], 'B');
            // BMP header fields: offset 28 is bits per pixel, offset 2 is the file size, offset 34
            // is the image size, all little-endian. Three bytes are enough for these sizes.
            EXPECT_EQ(bmp[28], 24);
            EXPECT_EQ(bmp[2] | bmp[3] << 8 | bmp[4] << 16, int(bmp.size()));
            EXPECT_EQ(bmp[34] | bmp[35] << 8 | bmp[36] << 16, 64 * 3 * 32);
        }
        // All three runs used the same temporary path, and it was removed after each run.
        for (const std::string& temp : temps)
            EXPECT_EQ(temp, (route.dir / "work" / "tilvanetextemp" / "tilvanetest.bmp").string())
                << "every texture goes through the one temporary file";
        // After success no season of either record is marked changed; snowOnly's summer season was
        // never changed.
        for (int s : {0, 1}) {
            EXPECT_EQ(both.status[s], kTextureLoaded);
            EXPECT_EQ(snowOnly.status[s] & kTextureChanged, 0);
        }
    }
}

TEST(SaveRouteEdits, AFailedRunIsRetriedWithoutZlibAndASecondFailureKeepsTheSeasonMarked) {
    SavedRoute route;
    CTextureRecord& first = route.Record(0);
    CTextureRecord& second = route.Record(1);
    route.Change(first, 0, 1);
    route.Change(first, 1, 2);
    route.Change(second, 0, 3);
    // Whichever record comes first in the list fails twice; the other's first run fails.
    const bool firstIsFirst = [&] {
        for (const auto& r : route.d.doc.textures.Records()) {
            if (r.get() == &first) return true;
            if (r.get() == &second) return false;
        }
        return false;
    }();
    CTextureRecord& failing = firstIsFirst ? first : second;
    CTextureRecord& retried = firstIsFirst ? second : first;
    // In call order: the first record's -zlib run exits 3 and its retry exits 7; the other
    // record's first run exits 1; later runs get the default 0.
    route.d.converter.Script(plat::ProcessResult::Exited(3));
    route.d.converter.Script(plat::ProcessResult::Exited(7));
    route.d.converter.Script(plat::ProcessResult::Exited(1));
    route.d.converter.SetDefault(plat::ProcessResult::Exited(0));
    route.d.prompter.ExpectMessage(plat::Answer::Ok);

    // One failed season makes the whole save return false, even though other seasons were saved.
    EXPECT_FALSE(route.d.doc.SaveRouteEdits());
    const auto& calls = route.d.converter.Calls();
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0].argv.back(), "-zlib");
    // The retry's argv is the first run's argv without the trailing -zlib.
    std::vector<std::string> withoutZlib(calls[0].argv.begin(), calls[0].argv.end() - 1);
    EXPECT_EQ(calls[1].argv, withoutZlib) << "the retry drops -zlib only";
    const std::string converter = route.d.app().settings.makeacePath;
    ASSERT_EQ(route.d.prompter.MessageTexts().size(), 1u);
    // One message for the failing season. It quotes the retry's code 7, the converter, the
    // temporary BMP and the summer target, each in quotes on its own line.
    EXPECT_EQ(
        route.d.prompter.MessageTexts()[0],
        "Error saving textures - Unable to locate MAKEACE.EXE or MAKEACE returned error: 7\n\"" +
            converter + "\"\n\"" + calls[0].argv[1] + "\" \n\"" +
            route.Target(failing, 0).string() + "\"");
    EXPECT_EQ(failing.status[0], kTextureLoadedChanged);
    // When the failing record also had a snow change, that season stays marked as well.
    if (&failing == &first) {
        EXPECT_EQ(failing.status[1], kTextureLoadedChanged) << "the snow season waits too";
    }
    // The next record is still saved, its second run without -zlib succeeding.
    EXPECT_EQ(retried.status[0], kTextureLoaded);
    EXPECT_EQ(calls[2].argv.back(), "-zlib");
    EXPECT_NE(calls[3].argv.back(), "-zlib");
    EXPECT_TRUE(route.d.doc.IsModified())
        << "Save Route Edits stays enabled and the exit question asks";
    // The title keeps its "*" while the document stays modified.
    EXPECT_EQ(route.d.doc.GetTitle(), "Demo*");

    // Yes at the question after such a save stays in the program.
    route.d.converter.SetDefault(plat::ProcessResult::CannotStart("no such file"));
    route.d.prompter.ExpectMessage(plat::Answer::Yes);
    route.d.prompter.ExpectMessage(plat::Answer::Ok);
    // Yes answers the exit question by saving; that save fails and reports, so SaveModified
    // returns false and the program stays open.
    EXPECT_FALSE(route.d.doc.SaveModified());
    EXPECT_EQ(
        route.d.prompter.MessageTexts().back().rfind(
            "Error saving textures - Unable to locate MAKEACE.EXE or MAKEACE returned error: -1\n",
            0),
        0u);
    EXPECT_TRUE(route.d.doc.IsModified());
}

// With nothing changed, the save succeeds without starting the converter and clears the modified
// flag.
TEST(SaveRouteEdits, UnsafeNamesAreRefusedAndNothingChangedSavesNothing) {
    SavedRoute route;
    EXPECT_TRUE(route.d.doc.SaveRouteEdits());
    EXPECT_TRUE(route.d.converter.Calls().empty());
    EXPECT_FALSE(route.d.doc.IsModified());

    // A name with parent-folder steps is refused before any conversion, with one message, and the
    // document stays modified.
    CTextureRecord* evil = route.d.doc.textures.AddTexture("../../evil.ace");
    route.Change(*evil, 0, 1);
    route.d.prompter.ExpectMessage(plat::Answer::Ok);
    EXPECT_FALSE(route.d.doc.SaveRouteEdits());
    EXPECT_TRUE(route.d.converter.Calls().empty());
    ASSERT_EQ(route.d.prompter.MessageTexts().size(), 1u);
    EXPECT_EQ(
        route.d.prompter.MessageTexts()[0],
        "Error saving textures - the texture name \"../../evil.ace\" cannot be a file name in the "
        "route's texture folder.");
    EXPECT_TRUE(route.d.doc.IsModified());
}

TEST(SaveRouteEdits, TheRealConverterWritesACEFilesThatReadBackWithTheEditedPixels) {
    // The real converter is needed here: its .ace files are read back and compared pixel by pixel
    // with the edits.
    if (!fs::exists(kMakeace)) GTEST_SKIP() << "build the makeace target first";
    SavedRoute route(kMakeace);
    CTextureRecord& r = route.Record(0);
    route.Change(r, 0, 11);
    route.Change(r, 1, 42);
    // Copies taken before the save, so the comparison does not rest on the record's buffers after
    // saving.
    const plat::PixelBuffer summer = r.bitmap[0];
    const plat::PixelBuffer snow = r.bitmap[1];
    EXPECT_TRUE(route.d.doc.SaveRouteEdits())
        << ::testing::PrintToString(route.d.prompter.MessageTexts());
    for (int s : {0, 1}) {
        CTextureRecord back(r.name);
        ASSERT_TRUE(LoadAceTexture(SeasonTextureFolder(route.inst.routeFolder, s), back, s));
        ASSERT_EQ(back.status[s], kTextureLoaded);
        EXPECT_TRUE(SamePixels(back.bitmap[s], s == 0 ? summer : snow)) << "season " << s;
    }
    EXPECT_FALSE(route.d.doc.IsModified());
}

TEST(SaveRouteEdits, OnlyChangedTilesAreRewrittenAndAReadOnlyFolderKeepsEverything) {
    SavedRoute route(kMakeace);
    std::vector<CTerrainTile>& tiles = route.d.doc.routeData.tiles.tiles;
    ASSERT_GE(tiles.size(), 3u);
    // Every tile file's bytes before any save, to show untouched tiles stay byte for byte.
    std::vector<std::vector<std::uint8_t>> before;
    for (const CTerrainTile& t : tiles) before.push_back(FileBytes(t.terrainFile));

    // One tile changed: it alone is written, and reads back with the change.
    tiles[0].patches[5].u = 0.25f;
    tiles[0].modified = true;
    route.d.doc.SetModified(true);
    EXPECT_TRUE(route.d.doc.SaveRouteEdits());
    EXPECT_FALSE(tiles[0].modified);
    CTerrainTile back;
    ASSERT_TRUE(ReadTerrainFile(tiles[0].terrainFile, back));
    EXPECT_EQ(back.patches[5].u, 0.25f);
    for (std::size_t i = 1; i < tiles.size(); ++i)
        EXPECT_EQ(FileBytes(tiles[i].terrainFile), before[i])
            << tiles[i].tileName << " stays byte for byte";
    // Tile 0's saved bytes become its expected content for the checks below.
    before[0] = FileBytes(tiles[0].terrainFile);

    // A tile whose file could not be read is never written over it.
    tiles[2].readable = false;
    tiles[2].patches.clear();
    tiles[2].modified = true;
    route.d.doc.SetModified(true);
    EXPECT_TRUE(route.d.doc.SaveRouteEdits());
    EXPECT_EQ(FileBytes(tiles[2].terrainFile), before[2]);
    tiles[2].modified = false;

    // Read-only tile and texture folders: nothing is lost, everything stays marked.
    if (!fs::exists(kMakeace)) GTEST_SKIP() << "build the makeace target first";
    // Lives to the end of the test, covering the save and the permission restore after it.
    PermissionsBindRoot bind;
    const fs::path tileFolder = fs::path(tiles[0].terrainFile).parent_path();
    const fs::path terrtex = route.inst.routeFolder / "terrtex";
    CTextureRecord& r = route.Record(0);
    const std::vector<std::uint8_t> oldAce = FileBytes(route.Target(r, 0));
    // Owner read and search only: files can be opened, but none can be created, renamed or removed
    // in these folders.
    fs::permissions(tileFolder, fs::perms::owner_read | fs::perms::owner_exec);
    fs::permissions(terrtex, fs::perms::owner_read | fs::perms::owner_exec);
    // If a probe file can still be made, permissions do not bind here; they are restored before
    // skipping.
    if (!CannotWriteIn(tileFolder) || !CannotWriteIn(terrtex)) {
        fs::permissions(tileFolder, fs::perms::owner_all);
        fs::permissions(terrtex, fs::perms::owner_all);
        GTEST_SKIP() << "folder permissions do not bind this test";
    }
    // Tile 1 and record 0's summer change while the folders are read-only; two Ok answers are
    // queued, one per expected message.
    tiles[1].patches[0].v = 0.5f;
    tiles[1].modified = true;
    route.Change(r, 0, 9);
    route.d.prompter.ExpectMessage(plat::Answer::Ok);
    route.d.prompter.ExpectMessage(plat::Answer::Ok);
    const bool saved = route.d.doc.SaveRouteEdits();
    // Permissions are restored before any check, so the temporary folder can be removed even if an
    // assertion ends the test early.
    fs::permissions(tileFolder, fs::perms::owner_all);
    fs::permissions(terrtex, fs::perms::owner_all);

    EXPECT_FALSE(saved);
    const std::vector<std::string> texts = route.d.prompter.MessageTexts();
    ASSERT_EQ(texts.size(), 2u) << "one message for the tiles, one for the texture: "
                                << ::testing::PrintToString(texts);
    // rfind(text, 0) == 0 tests that the message starts with the given text.
    EXPECT_EQ(
        texts[0].rfind("Error saving terrain tiles - unable to write:\n" + tiles[1].terrainFile, 0),
        0u)
        << texts[0];
    EXPECT_EQ(
        texts[1].rfind(
            "Error saving textures - Unable to locate MAKEACE.EXE or MAKEACE returned error: 1\n",
            0),
        0u)
        << texts[1];
    EXPECT_TRUE(tiles[1].modified);
    EXPECT_EQ(r.status[0], kTextureLoadedChanged);
    EXPECT_TRUE(route.d.doc.IsModified());
    // Nothing was written anywhere: every tile and the old .ace are unchanged, and no .tmp file is
    // left in the tile folder.
    for (std::size_t i = 0; i < tiles.size(); ++i)
        EXPECT_EQ(FileBytes(tiles[i].terrainFile), before[i]);
    EXPECT_EQ(FileBytes(route.Target(r, 0)), oldAce);
    for (const auto& e : fs::directory_iterator(tileFolder))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

// A tile file that cannot be written is named once with the reason; one the user made
// read-only is not written at all. Either way the tile and the document stay modified.
TEST(SaveRouteEdits, AReadOnlyTerrainFileIsNotWrittenAndTheSaveSaysWhichAndWhy) {
    // arrange prepares the failure and returns the path the message must name.
    struct Case {
        const char* what;
        std::function<fs::path(CTerrainTile& tile)> arrange;  // answers the path to report
        const char* reason;
    };
    const Case cases[] = {
        {"a read-only file",
         [](CTerrainTile& tile) {
             // Mode 0444 on the tile file itself, while its folder stays writable.
             fs::permissions(tile.terrainFile, fs::perms::owner_read | fs::perms::group_read |
                                                   fs::perms::others_read);
             return tile.terrainFile;
         },
         "the file is read-only"},
        {"a folder where the file should be",
         [](CTerrainTile& tile) {
             // Repoints the tile at a folder, given a child so it is not empty. The real tile file
             // stays untouched and is checked unchanged, and the reason quotes the system's "Is a
             // directory".
             tile.terrainFile = (fs::path(tile.terrainFile).parent_path() / "in_the_way").string();
             fs::create_directories(fs::path(tile.terrainFile) / "x");
             return tile.terrainFile;
         },
         "the file cannot be written (Is a directory); the tile was kept as it was"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SavedRoute route;
        CTerrainTile& tile = route.d.doc.routeData.tiles.tiles.at(0);
        const std::vector<std::uint8_t> before = FileBytes(tile.terrainFile);
        const fs::path original = tile.terrainFile;
        const fs::path reported = c.arrange(tile);
        tile.patches[3].u = 0.5f;
        tile.modified = true;
        route.d.doc.SetModified(true);
        route.d.prompter.ExpectMessage(plat::Answer::Ok);
        EXPECT_FALSE(route.d.doc.SaveRouteEdits());
        EXPECT_EQ(route.d.prompter.MessageTexts(),
                  std::vector<std::string>{"Error saving terrain tiles - unable to write:\n" +
                                           reported.string() + ": " + c.reason});
        EXPECT_EQ(FileBytes(original), before);
        EXPECT_TRUE(tile.modified);
        EXPECT_TRUE(route.d.doc.IsModified());
        EXPECT_EQ(route.d.doc.GetTitle(), "Demo*");
        // Gives the real file its write permission back, so the temporary folder can be removed.
        fs::permissions(original, fs::perms::owner_read | fs::perms::owner_write);
    }
}

// Renamed, a texture whose snow file is missing gets one under its new name: the save
// writes its summer picture into both seasons' folders.
TEST(SaveRouteEdits, ARenamedTextureWithoutASnowFileIsWrittenForBothSeasons) {
    SavedRoute route;
    CTextureRecord& r = route.Record(0);
    // The snow .ace is removed before the rename, so only the summer picture exists for the
    // renamed texture.
    ASSERT_TRUE(fs::remove(route.Target(r, 1)));
    ASSERT_TRUE(route.d.doc.editOps().RenameTexture(r, "renamed.ace").renamed);
    std::vector<std::vector<std::uint8_t>> bmps;
    // Two scripted runs capture the BMP each conversion receives, to compare the seasons.
    for (int i = 0; i < 2; ++i)
        route.d.converter.Script(plat::ProcessResult::Exited(0),
                                 [&](const plat::FakeProcessRunner::Call& call) {
                                     bmps.push_back(FileBytes(call.argv.at(1)));
                                 });
    EXPECT_TRUE(route.d.doc.SaveRouteEdits());
    const auto& calls = route.d.converter.Calls();
    ASSERT_EQ(calls.size(), 2u);
    // The targets carry the new name, summer first and then snow.
    EXPECT_EQ(calls[0].argv.at(2), (route.inst.routeFolder / "terrtex" / "renamed.ace").string());
    EXPECT_EQ(calls[1].argv.at(2),
              (route.inst.routeFolder / "terrtex" / "snow" / "renamed.ace").string());
    ASSERT_EQ(bmps.size(), 2u);
    EXPECT_FALSE(bmps[0].empty());
    EXPECT_EQ(bmps[1], bmps[0]) << "the snow season shows the summer picture";
    EXPECT_EQ(r.status[kSeasonSnow], kTextureLoaded);
}

// What saves of editors that were killed left in the temporary folder.
std::set<std::string> TemporaryFiles(const fs::path& folder) {
    // A missing folder gives an empty set, so checks also hold before any save has created it.
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return {};
    return test_support::NamesIn(folder);
}

// An editor killed while the converter runs leaves its temporary BMP behind: the next
// killed one reuses the name, and the next save that gets through leaves nothing.
TEST(SaveRouteEdits, ASaveKilledDuringTheConversionLeavesNothingForTheNextSave) {
    SavedRoute route;
    route.Change(route.Record(0), kSeasonSummer, 3);
    route.Change(route.Record(1), kSeasonSnow, 4);
    const fs::path temp = route.dir / "work" / "tilvanetextemp";
    // Each round runs a save in a child process whose converter callback kills it with SIGKILL
    // inside the first conversion, after the temporary BMP is written.
    for (int kill = 1; kill <= 4; ++kill) {
        SCOPED_TRACE("killed save " + std::to_string(kill));
        const test_support::ChildEnd end = test_support::RunKilledAtStep(1 << 30, [&] {
            route.d.converter.Script(
                plat::ProcessResult::Exited(0),
                [](const plat::FakeProcessRunner::Call&) { ::kill(::getpid(), SIGKILL); });
            return route.d.doc.SaveRouteEdits();
        });
        ASSERT_EQ(end, test_support::ChildEnd::Killed);
        // Every killed save leaves the same single name, so kills do not pile up files.
        EXPECT_EQ(TemporaryFiles(temp), std::set<std::string>{"tilvanetest.bmp"});
    }
    // As an earlier version left them: a name of its own per save.
    test_support::PutFileBytes(temp / "tilvanetest-Ab3xYz.bmp", {'B', 'M'});

    // The parent's own save converts both changed records, two calls, and clears both the shared
    // name and the older-style name.
    route.d.converter.SetDefault(plat::ProcessResult::Exited(0));
    EXPECT_TRUE(route.d.doc.SaveRouteEdits());
    EXPECT_EQ(route.d.converter.Calls().size(), 2u);
    EXPECT_EQ(TemporaryFiles(temp), std::set<std::string>{});
    // A later save with nothing to convert still clears what a kill left.
    test_support::PutFileBytes(temp / "tilvanetest.bmp", {'B', 'M'});
    // With only the flag set and nothing to convert, the save still empties the temporary folder.
    route.d.doc.SetModified(true);
    EXPECT_TRUE(route.d.doc.SaveRouteEdits());
    EXPECT_EQ(TemporaryFiles(temp), std::set<std::string>{});
}

// Killed at any write step of a save that converts a texture, at most the one temporary
// file stays, and the next save removes it.
TEST(SaveRouteEdits, ASaveKilledAtAnyWriteStepLeavesAtMostOneTemporaryFile) {
    SavedRoute route;
    route.Change(route.Record(0), kSeasonSummer, 5);
    route.d.converter.SetDefault(plat::ProcessResult::Exited(0));
    const fs::path temp = route.dir / "work" / "tilvanetextemp";
    // Kills the save at each of its write steps. After each kill, at most the one temporary file
    // may remain; no reset is needed between runs.
    const int steps =
        test_support::KillAtEveryStep([] {}, [&] { return route.d.doc.SaveRouteEdits(); },
                                      [&](int) { EXPECT_LE(TemporaryFiles(temp).size(), 1u); });
    EXPECT_GE(steps, 3) << "create, write and close the temporary file";
    // An uninterrupted save afterwards removes whatever the last kill left.
    EXPECT_TRUE(route.d.doc.SaveRouteEdits());
    EXPECT_EQ(TemporaryFiles(temp), std::set<std::string>{});
}

// A second editor saving into the same temporary folder at the same time keeps its file:
// this save takes a name of its own and removes only that.
TEST(SaveRouteEdits, ASecondRunningEditorsTemporaryFileIsLeftAlone) {
    SavedRoute route;
    route.Change(route.Record(0), kSeasonSummer, 6);
    const fs::path temp = route.dir / "work" / "tilvanetextemp";
    // inConverter tells the parent that the child is inside its conversion; release lets the child
    // finish.
    int inConverter[2], release[2];
    ASSERT_EQ(::pipe(inConverter), 0);
    ASSERT_EQ(::pipe(release), 0);
    // Flushes buffered output so the forked child cannot print it a second time.
    std::fflush(nullptr);
    const pid_t other = ::fork();
    // The child plays the other editor. Its save blocks inside the converter callback until
    // released, and _exit reports the save's result as exit status 0 or 1 without running the
    // parent's test teardown.
    if (other == 0) {
        // The other editor: its save waits inside the conversion until it is let go.
        route.d.converter.Script(plat::ProcessResult::Exited(0),
                                 [&](const plat::FakeProcessRunner::Call&) {
                                     char c = 'x';
                                     (void)!::write(inConverter[1], &c, 1);
                                     (void)!::read(release[0], &c, 1);
                                 });
        ::_exit(route.d.doc.SaveRouteEdits() ? 0 : 1);
    }
    ASSERT_GT(other, 0);
    char c = 0;
    // Blocks until the child has written its BMP and entered the conversion.
    ASSERT_EQ(::read(inConverter[0], &c, 1), 1);
    const fs::path othersFile = temp / "tilvanetest.bmp";
    ASSERT_TRUE(fs::exists(othersFile));
    const std::vector<unsigned char> othersBytes = test_support::FileBytesOf(othersFile);

    std::vector<std::uint8_t> mine;
    // This save must use a name other than the child's file and remove only its own.
    route.d.converter.Script(plat::ProcessResult::Exited(0),
                             [&](const plat::FakeProcessRunner::Call& call) {
                                 EXPECT_NE(call.argv.at(1), othersFile.string());
                                 mine = FileBytes(call.argv.at(1));
                             });
    EXPECT_TRUE(route.d.doc.SaveRouteEdits());
    EXPECT_FALSE(mine.empty());
    // After this save, the child's file is still there with the same bytes.
    EXPECT_EQ(TemporaryFiles(temp), std::set<std::string>{"tilvanetest.bmp"});
    EXPECT_EQ(test_support::FileBytesOf(othersFile), othersBytes);

    // Lets the child finish; its successful save removes its own file, leaving the folder empty.
    ASSERT_EQ(::write(release[1], &c, 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(other, &status, 0), other);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(TemporaryFiles(temp), std::set<std::string>{});
    for (int fd : {inConverter[0], inConverter[1], release[0], release[1]}) ::close(fd);
}

}  // namespace
}  // namespace doc_test
