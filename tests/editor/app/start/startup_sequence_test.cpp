/*
 * Tests InitInstance and ExitInstance against a memory settings store, a scripted prompter and a
 * fake shell, over a temporary folder that holds a small installation. SetUp and each loop case
 * call Fresh, which rebuilds the folder, puts the installation's entry in the store and sets a new
 * CTilvaneApp as TheApp. Start then runs InitInstance with an environment made from these members.
 * Afterwards the tests check the log in the work folder, the texts the prompter recorded, the
 * app's settings and what ExitInstance writes back. A case that expects message boxes queues one
 * Ok answer per message before Start.
 */
#include "editor/app/start/startup_sequence.h"

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

#include <gtest/gtest.h>

#include "editor/app/state/tilvane_app.h"
#include "editor/model/log/log_file.h"
#include "platform/files/write_steps.h"
#include "platform/prompts.h"
#include "platform/settings/settings_store.h"
#include "tools/fixtures/installation/msts_text.h"

#include "support/temp_folder.h"

namespace tilvane {
namespace {

namespace fs = std::filesystem;
using plat::MemorySettingsStore;
using plat::RegValue;

// The windows as start-up sees them: a bare start makes them, as the program's do.
struct FakeShell : StartupShell {
    // InitOle returns this; the last test sets it false so that start-up stops before the settings
    // are read.
    bool ole = true;
    // ScreenBitsPerPixel returns this; the command-line cases set it to test which display depths
    // are refused.
    int depth = 24;
    bool windowMade = false;
    bool finished = false;
    // Stays -1 unless ProcessShellCommand is called; it then holds the app's initialising flag at
    // that moment.
    int initialisingWhileMade = -1;
    bool InitOle() override { return ole; }
    // Returns whether the command line asked for an empty start, so a document name, a print
    // request or a bare word makes start-up end, as the command-line cases expect.
    bool ProcessShellCommand(const CTilvaneCommandLineInfo& info) override {
        initialisingWhileMade = TheApp().initialising;
        windowMade = info.StartsEmpty();
        return windowMade;
    }
    int ScreenBitsPerPixel() override { return depth; }
    void FinishUserInterface() override { finished = true; }
};

// A file that cannot be opened reads as an empty string.
std::string Contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates the parent folders first, so a nested path such as MSTS/utils/makeace.exe can be written
// in one call; an empty byte list gives an empty file.
void WriteFile(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class StartupTest : public ::testing::Test {
public:
    // The current app is cleared and kept so that TearDown can restore it; the log path is kept
    // because start-up writes its log into the work folder.
    void SetUp() override {
        savedLog_ = LogFilePath();
        previous_ = SetTheApp(nullptr);
        Fresh();
    }
    void TearDown() override {
        SetTheApp(previous_);
        SetLogFilePath(savedLog_);
    }
    // An installation with everything, an entry pointing at it, an empty profile and a
    // new application, as before a first start.
    void Fresh() {
        // remove_all wipes what an earlier case left behind, so each case starts from the same
        // installation. The tsection fixture is the one behind the counts of 5 sections and 3
        // shapes in the log.
        msts = dir / "MSTS";
        fs::remove_all(dir.path());
        WriteFile(msts / "train.exe", {});
        WriteFile(msts / "utils" / "makeace.exe", {'#', '!'});
        WriteFile(msts / "global" / "tsection.dat",
                  fixtures::MstsUnicodeText(fixtures::GlobalTsectionText()));
        cwd = dir / "work";
        fs::create_directories(cwd);
        // The store is cleared before the entry is set, so profile values written by an earlier
        // case are gone.
        store.Clear();
        store.Set(plat::kMstsKey, plat::kMstsPathValue, RegValue::FromString(msts.string()));
        appHolder = std::make_unique<CTilvaneApp>();
        SetTheApp(appHolder.get());
        // The shell and the prompter are replaced too, which resets the depth to 24, turns OLE
        // back on and drops the expected answers and recorded texts.
        shell = FakeShell();
        prompter = plat::ScriptedPrompter([](const std::string& m) { ADD_FAILURE() << m; });
    }

    // The environment passes the work folder as a string and moves the arguments in; InitInstance
    // reads the store, the prompter and the shell through it.
    bool Start(std::vector<std::string> arguments = {}) {
        StartupEnvironment env{store, prompter, shell, cwd.string(), std::move(arguments)};
        return InitInstance(app(), env);
    }
    std::string Log() const { return Contents(cwd / "tilvane.log"); }
    plat::Profile Profile() { return plat::Profile(store, "Tilvane"); }

    // Declared first, so the folder exists before Fresh builds paths inside it.
    test_support::TempFolder dir{"tilvane_startup"};
    fs::path msts, cwd;
    MemorySettingsStore store;
    plat::ScriptedPrompter prompter{[](const std::string& m) { ADD_FAILURE() << "shown: " << m; }};
    FakeShell shell;
    std::unique_ptr<CTilvaneApp> appHolder;
    CTilvaneApp& app() { return *appHolder; }

private:
    // savedLog_ and previous_ hold what SetUp replaced, so that TearDown can put both back.
    fs::path savedLog_;
    CTilvaneApp* previous_ = nullptr;
};

TEST_F(StartupTest, ANormalStartLogsEachStepAndFindsTheInstallation) {
    ASSERT_TRUE(Start());
    EXPECT_EQ(Log(),
              "Tilvane log\n"
              "Initialization complete\n"
              "Registry data located\n"
              "MSTS path:" +
                  msts.string() +
                  "\n"
                  "tsection.dat loaded\n"
                  "sectioncount:5 shapecount:3\n"
                  "\n"
                  "shell processed\n"
                  "UI initialized\n");
    EXPECT_TRUE(prompter.MessageTexts().empty());
    const CTilvaneAppSettings& s = app().settings;
    EXPECT_EQ(s.mstsPath, msts.string());
    EXPECT_EQ(s.defaultMstsPath, msts.string());
    EXPECT_EQ(s.makeacePath, (msts / "utils" / "makeace.exe").string());
    EXPECT_EQ(s.defaultMakeacePath, s.makeacePath);
    EXPECT_EQ(s.tempBaseDirectory, cwd.string());
    EXPECT_TRUE(s.Loaded());
    EXPECT_EQ(app().trackSectionCount, 5);
    EXPECT_EQ(app().trackShapeCount, 3);
    EXPECT_NE(app().globalTracks.FindShape(0), nullptr);
    // The app's initialising flag is 1 while the shell command runs and 0 once start-up ends.
    EXPECT_EQ(shell.initialisingWhileMade, 1) << "the first document loads no route";
    EXPECT_EQ(app().initialising, 0);
    EXPECT_EQ(app().editorMode, kEditorModeTexture);
    EXPECT_EQ(app().terrainSet, kTerrainSetStandard);
    EXPECT_EQ(app().screenBitsPerPixel, 32);
    EXPECT_TRUE(shell.finished);
    EXPECT_EQ(s.trackEditorEnabled, 0);
}

// Each road where the installation is not found says so and goes on.
TEST_F(StartupTest, EachMissingPieceOfTheInstallationGivesItsMessageAndItsFallback) {
    const std::string noMsts =
        "Tilvane could not locate MSTS.\n The MSTS installation location must be set in "
        "Tilvane Properties\n before a route may be edited.";
    const std::string noMakeace =
        "Tilvane could not locate MAKEACE.EXE\n Texture changes will not be saved until the "
        "MAKEACE location\n is set in Tilvane Properties.";
    struct Case {
        const char* what;
        std::function<void(StartupTest&)> arrange;
        std::vector<std::string> messages;
        // registryPath false means the log's "MSTS path:" line is empty; mstsPath and makeacePath
        // are the expected settings, relative to the test folder.
        std::string logAfterPath;  // the lines between "MSTS path:..." and the counts
        bool registryPath;         // the log's path is the registry's
        std::string mstsPath;      // relative to the test folder; "" for none
        std::string makeacePath;
    };
    // A missing entry and an entry without its value give different first messages but the same
    // fallbacks. A stored folder without train.exe falls back to the entry's installation and
    // writes no "Cant locate" line. Empty stored paths count as no location: with the entry
    // present there is no message, and without it the result is the same as having no entry.
    const Case cases[] = {
        {"no installation entry",
         [](StartupTest& t) { t.store.Clear(); },
         {"Error - Can't locate the MSTS Registry Entry.", noMsts, noMakeace},
         "Cant locate MSTS\nCant locate MAKEACE\n",
         false,
         "",
         ""},
        {"an entry without its path",
         [](StartupTest& t) { t.store.Delete(plat::kMstsKey, plat::kMstsPathValue); },
         {"2 registry error - note this number.", noMsts, noMakeace},
         "Cant locate MSTS\nCant locate MAKEACE\n",
         false,
         "",
         ""},
        {"no train.exe",
         [](StartupTest& t) { fs::remove(t.msts / "train.exe"); },
         {noMsts},
         "Cant locate MSTS\n",
         true,
         "MSTS",
         "MSTS/utils/makeace.exe"},
        {"no converter",
         [](StartupTest& t) { fs::remove(t.msts / "utils" / "makeace.exe"); },
         {noMakeace},
         "Cant locate MAKEACE\n",
         true,
         "MSTS",
         "MSTS/utils/makeace.exe"},
        {"a stored folder without train.exe",
         [](StartupTest& t) {
             fs::create_directories(t.dir / "old");
             t.Profile().WriteProfileString("generalsettings", "mstspath",
                                            (t.dir / "old").string());
         },
         {"Tilvane could not locate MSTS in designated location.\n The default installation "
          "will be used."},
         "",
         true,
         "MSTS",
         "MSTS/utils/makeace.exe"},
        // What a first start with nothing found stores at its end: no location at all.
        {"empty stored paths",
         [](StartupTest& t) {
             t.Profile().WriteProfileString("generalsettings", "mstspath", "");
             t.Profile().WriteProfileString("generalsettings", "makeacepath", "");
         },
         {},
         "",
         true,
         "MSTS",
         "MSTS/utils/makeace.exe"},
        {"empty stored paths and no installation entry",
         [](StartupTest& t) {
             t.store.Clear();
             t.Profile().WriteProfileString("generalsettings", "mstspath", "");
             t.Profile().WriteProfileString("generalsettings", "makeacepath", "");
         },
         {"Error - Can't locate the MSTS Registry Entry.", noMsts, noMakeace},
         "Cant locate MSTS\nCant locate MAKEACE\n",
         false,
         "",
         ""},
        {"a stored converter that is gone",
         [](StartupTest& t) {
             t.Profile().WriteProfileString("generalsettings", "makeacepath",
                                            (t.dir / "gone.exe").string());
         },
         {"Tilvane could not locate MAKEACE.EXE in designated location.\n The default "
          "installation will be used instead."},
         "",
         true,
         "MSTS",
         "MSTS/utils/makeace.exe"},
    };
    // Fresh runs on each pass, so each arrange step changes a clean installation and the prompter
    // only holds this case's answers.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        c.arrange(*this);
        for (std::size_t i = 0; i < c.messages.size(); ++i)
            prompter.ExpectMessage(plat::Answer::Ok);
        ASSERT_TRUE(Start()) << "start-up goes on";
        EXPECT_EQ(prompter.MessageTexts(), c.messages);
        // The track tables are loaded only when start-up settles on an MSTS path; otherwise the
        // log shows zero counts.
        const bool tables = !c.mstsPath.empty();
        EXPECT_EQ(Log(),
                  "Tilvane log\nInitialization complete\nRegistry data located\nMSTS path:" +
                      (c.registryPath ? msts.string() : std::string()) + "\n" + c.logAfterPath +
                      "tsection.dat loaded\n" +
                      (tables ? "sectioncount:5 shapecount:3\n" : "sectioncount:0 shapecount:0\n") +
                      "\nshell processed\nUI initialized\n");
        // For example, "MSTS/utils/makeace.exe" becomes dir/MSTS/utils/makeace.exe, and an empty
        // field expects an empty path.
        EXPECT_EQ(app().settings.mstsPath, c.mstsPath.empty() ? "" : (dir / c.mstsPath).string());
        EXPECT_EQ(app().settings.makeacePath,
                  c.makeacePath.empty() ? "" : (dir / c.makeacePath).string());
        // What start-up settled on is what the next start finds.
        ExitInstance(app(), store);
        // For the empty-path cases this reads back an empty string, which a later start treats as
        // no location.
        EXPECT_EQ(Profile().GetProfileString("generalsettings", "mstspath"),
                  app().settings.mstsPath);
    }
}

TEST_F(StartupTest, TheInstallationsPathIsTakenWholeHoweverLong) {
    // substr cuts the joined path to exactly 1500 characters. The folder is never created, so the
    // start shows messages, and the three Ok answers are queued for them.
    const std::string longFolder = (dir / std::string(1500, 'm')).string().substr(0, 1500);
    store.Set(plat::kMstsKey, plat::kMstsPathValue, RegValue::FromString(longFolder));
    for (int i = 0; i < 3; ++i) prompter.ExpectMessage(plat::Answer::Ok);
    ASSERT_TRUE(Start());
    // The default paths must keep every character of the entry, and the converter path is built by
    // appending to it.
    EXPECT_EQ(app().settings.defaultMstsPath, longFolder);
    EXPECT_EQ(app().settings.defaultMakeacePath, longFolder + "/utils/makeace.exe");
    EXPECT_NE(Log().find("MSTS path:" + longFolder + "\n"), std::string::npos);
}

// The cases show that only "/qadri" or "-qadri" enable the track editor, and "/Qadri" does not. A
// bare "qadri" is taken as a document name and ends start-up. Depths of 16 and above run; 15 and 8
// show the low-depth message and log "resolution failure" after the shell step.
TEST_F(StartupTest, TheCommandLineAndTheDisplayDecideWhetherTheProgramRuns) {
    const std::string lowDepth =
        "Tilvane must be run in an unpaletted resolution of 16, 24 or 32 bits per pixel.\n"
        "Please adjust your Control Panel display settings and restart Tilvane.";
    struct Case {
        std::vector<std::string> arguments;
        int depth;
        bool runs;
        int trackEditor;
        std::vector<std::string> messages;
        std::string logTail;  // after the empty line
    };
    const Case cases[] = {
        {{}, 16, true, 0, {}, "shell processed\nUI initialized\n"},
        {{"/qadri"}, 32, true, 1, {}, "shell processed\nUI initialized\n"},
        {{"-qadri"}, 24, true, 1, {}, "shell processed\nUI initialized\n"},
        {{"/Qadri"}, 24, true, 0, {}, "shell processed\nUI initialized\n"},
        // A document's name or a print request ends start-up without a word.
        {{"route.trk"}, 24, false, 0, {}, ""},
        {{"/home/me/route.trk"}, 24, false, 0, {}, ""},
        {{"/p"}, 24, false, 0, {}, ""},
        {{"qadri"}, 24, false, 0, {}, ""},
        {{"/qadri"}, 15, false, 1, {lowDepth}, "shell processed\nresolution failure\n"},
        {{}, 8, false, 0, {lowDepth}, "shell processed\nresolution failure\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? std::string("(none)") : c.arguments[0]);
        SCOPED_TRACE(c.depth);
        Fresh();
        shell.depth = c.depth;
        for (std::size_t i = 0; i < c.messages.size(); ++i)
            prompter.ExpectMessage(plat::Answer::Ok);
        EXPECT_EQ(Start(c.arguments), c.runs);
        EXPECT_EQ(prompter.MessageTexts(), c.messages);
        EXPECT_EQ(app().settings.trackEditorEnabled, c.trackEditor);
        EXPECT_EQ(shell.finished, c.runs);
        EXPECT_EQ(app().initialising, 0);
        const std::string log = Log();
        // The pattern includes the empty line after the counts, so the substring that follows is
        // exactly the tail the case names.
        const std::string counts = "sectioncount:5 shapecount:3\n\n";
        ASSERT_NE(log.find(counts), std::string::npos);
        EXPECT_EQ(log.substr(log.find(counts) + counts.size()), c.logTail);
        // The settings were read, so the end writes them back however start-up ended.
        ExitInstance(app(), store);
        // distunits reads 2, the default, which shows the loaded settings were saved even when
        // start-up refused to run.
        EXPECT_EQ(Profile().GetProfileInt("generalsettings", "distunits", -1), 2);
    }
}

// The end writes its some fifty settings into the settings file as one replacement of the
// file, not one replacement (and wait for the disk) per value.
TEST_F(StartupTest, TheEndWritesTheSettingsFileOnce) {
    ASSERT_TRUE(Start());
    plat::FileSettingsStore file(dir / "registry.reg");
    ASSERT_TRUE(file.Set(plat::kMstsKey, plat::kMstsPathValue, RegValue::FromString("/msts")));
    // Static, so the lambda can count without a capture.
    static int steps = 0;
    const plat::WriteStepObserver old = plat::SetWriteStepObserver([] { ++steps; });
    // The first Set above has already created the file, so this measures the write steps of one
    // replacement of an existing file.
    ASSERT_TRUE(file.Set(plat::kMstsKey, plat::kMstsPathValue, RegValue::FromString("/m")));
    const int oneValue = steps;
    steps = 0;
    ExitInstance(app(), file);
    // The old observer is restored before the checks, so a failed expectation cannot leave the
    // counter installed.
    plat::SetWriteStepObserver(old);
    EXPECT_EQ(steps, oneValue);
    plat::Profile stored(file, "Tilvane");
    EXPECT_EQ(stored.GetProfileInt("generalsettings", "distunits", -1), 2);
    EXPECT_EQ(stored.GetProfileInt("viewsettings", "view 10", -1), 0);
    EXPECT_EQ(stored.GetProfileInt("colorsettings", "color 13", -1), 0xD0E040);
}

// With OLE failing, start-up stops after its first log line and makes no window. ExitInstance then
// returns 0 and adds, removes and changes no stored value.
TEST_F(StartupTest, AStartThatEndsBeforeTheSettingsAreReadLeavesTheStoredOnesAlone) {
    Profile().WriteProfileInt("generalsettings", "distunits", 1);
    Profile().WriteProfileInt("colorsettings", "color 12", 0x123456);
    std::size_t before = 0;
    for (const auto& k : store.Keys()) before += k.values.size();
    shell.ole = false;
    prompter.ExpectMessage(plat::Answer::Ok);
    EXPECT_FALSE(Start());
    EXPECT_EQ(prompter.MessageTexts(),
              std::vector<std::string>{"OLE initialization failed.  Make sure that the OLE "
                                       "libraries are the correct version."});
    EXPECT_EQ(Log(), "Tilvane log\n");
    EXPECT_FALSE(shell.windowMade);
    EXPECT_EQ(ExitInstance(app(), store), 0);
    std::size_t after = 0;
    for (const auto& k : store.Keys()) after += k.values.size();
    EXPECT_EQ(after, before);
    EXPECT_EQ(Profile().GetProfileInt("generalsettings", "distunits", -1), 1);
    EXPECT_EQ(Profile().GetProfileInt("colorsettings", "color 12", -1), 0x123456);
}

}  // namespace
}  // namespace tilvane
