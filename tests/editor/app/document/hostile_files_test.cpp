// Hostile and damaged input files through the editor's own entry points: the start-up's
// read of the global tsection.dat and of the settings file, New Edit Session's reads of
// a route's files, and the first drawing's read of a tile's samples. Each is refused at
// once or read within bounds, and where the user is told, the message is checked as
// written. The files are small (or sparse: the oversized ones take no disk space).
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "editor/app/start/startup_sequence.h"
#include "editor/model/heights/height_samples.h"
#include "editor/model/log/log_file.h"
#include "platform/settings/settings_store.h"

#include "doc_test_support.h"
#include "support/pipe_stand_in.h"

namespace tilvane {
namespace {

namespace fs = std::filesystem;
using doc_test::Doc;

// A file of `size` bytes that holds a hole: big to every reader, nothing on the disk.
void MakeSparseFile(const fs::path& file, std::uintmax_t size, const std::string& head = {}) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << head;
    fs::resize_file(file, size);
}

// Start-up with the installation at `msts`, the settings in `store`.
struct Startup {
    struct Shell : StartupShell {
        bool InitOle() override { return true; }
        bool ProcessShellCommand(const CTilvaneCommandLineInfo&) override { return true; }
        int ScreenBitsPerPixel() override { return 24; }
        void FinishUserInterface() override {}
    };
    doc_test::AppScope scope;
    plat::ScriptedPrompter prompter{[](const std::string&) {}};
    Shell shell;
    fs::path savedLog = LogFilePath();
    ~Startup() { SetLogFilePath(savedLog); }

    bool Run(plat::SettingsStore& store, const fs::path& cwd) {
        StartupEnvironment env{store, prompter, shell, cwd.string(), {}};
        return InitInstance(scope.app, env);
    }
};

TEST(HostileFiles, APipeInPlaceOfAnyFileTheEditorReadsIsRefusedAtOnce) {
    struct Case {
        const char* what;
        std::string relative;  // below the installation
    };
    const std::string route = "Routes/Demo/";
    const Case cases[] = {
        {"the global tsection.dat", "global/tsection.dat"},
        {"the route's tsection.dat", route + "tsection.dat"},
        {"the track database", route + "Demo.tdb"},
        {"the route file", route + "Demo.trk"},
        {"a tile's terrain file", ""},
        {"a tile's heights", ""},
        {"a tile's shading", ""},
    };
    // One installation for every case: each puts its pipe in place of one file and
    // puts the file back afterwards.
    test_support::TempFolder dir("hostile_pipes");
    const fixtures::Installation inst = doc_test::BuildDemo(dir.path());
    const std::string tile = inst.tiles.at(0).name;
    const std::string tileFiles[] = {tile + ".t", tile + "_y.raw", tile + "_n.raw"};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const fs::path file =
            c.relative.empty() ? inst.routeFolder / "tiles" / tileFiles[i - 4] : dir / c.relative;
        ASSERT_TRUE(fs::exists(file)) << c.what;
        const fs::path kept = file.string() + ".kept";
        fs::rename(file, kept);
        ASSERT_TRUE(test_support::MakePipeAt(file)) << c.what;
        struct PutBack {
            fs::path file, kept;
            ~PutBack() {
                fs::remove(file);
                fs::rename(kept, file);
            }
        } putBack{file, kept};

        Doc d;
        d.app().settings.mstsPath = dir.path().string();
        bool opened = false;
        const bool returned = test_support::ReturnsWithoutWaitingOn(file, [&] {
            if (i == 0) {
                EXPECT_EQ(d.app().LoadGlobalTrackSections(), 0) << c.what;
                return;
            }
            opened = d.Open(dir.path(), "Demo");
            if (i < 5) return;
            CTerrainTile* t = nullptr;
            for (CTerrainTile& each : d.doc.routeData.tiles.tiles)
                if (each.tileName == tile) t = &each;
            ASSERT_NE(t, nullptr);
            EXPECT_FALSE(LoadSamples(*t, inst.routeFolder, 0)) << c.what;
            EXPECT_EQ(t->sampleProblem, "cannot open " + file.string()) << c.what;
        });
        EXPECT_TRUE(returned) << c.what << " held the editor";
        if (i == 4) {
            bool refused = false;
            for (const CTerrainTile& each : d.doc.routeData.tiles.tiles)
                if (each.tileName == tile) refused = !each.readable;
            EXPECT_TRUE(refused) << c.what;
        }
        if (i > 0) {
            EXPECT_TRUE(opened || i == 3) << c.what << ": the route still loads";
        }
    }
}

// The start-up's global tsection.dat: a file far larger than any real one is refused
// before it is read, and the user is told which file it was.
TEST(HostileFiles, AnOversizedGlobalTsectionIsNamedAtStartUp) {
    test_support::TempFolder dir("hostile_tsection");
    doc_test::BuildDemo(dir.path());
    const fs::path file = dir / "global" / "tsection.dat";
    MakeSparseFile(file, (std::uintmax_t(64) << 20) + 2, std::string("\xFF\xFE", 2));
    const fs::path cwd = dir / "work";
    fs::create_directories(cwd);
    plat::MemorySettingsStore store;
    store.Set(plat::kMstsKey, plat::kMstsPathValue,
              plat::RegValue::FromString(dir.path().string()));
    Startup s;
    ASSERT_TRUE(s.Run(store, cwd));
    // After the converter's message (the demo has none): the file, named.
    const std::vector<std::string> shown = s.prompter.MessageTexts();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(),
              file.string() +
                  " is larger than 64 MB, more than any MSTS text file holds, and was not read.");
    EXPECT_EQ(s.scope.app.trackSectionCount, 0);
    EXPECT_TRUE(s.scope.app.globalTracks.trackShapes.empty());
}

// The settings file both programs share, damaged or far too large: start-up says what is
// wrong with it, naming it (and the line), instead of claiming that MSTS is not installed.
TEST(HostileFiles, ADamagedOrOversizedSettingsFileIsNamedNotTakenForAMissingEntry) {
    test_support::TempFolder dir("hostile_settings");
    doc_test::BuildDemo(dir.path());
    const fs::path cwd = dir / "work";
    fs::create_directories(cwd);
    const fs::path file = dir / "registry.reg";
    const std::string entry =
        "[HKLM\\Software\\Microsoft\\Microsoft Games\\Train Simulator\\1.0]\n"
        "\"Path\"=\"" +
        dir.path().string() + "\"\n";
    const std::string noEntry = "Error - Can't locate the MSTS Registry Entry.";
    struct Case {
        const char* what;
        std::function<void()> write;
        std::string message;
        bool mstsFound;
    };
    const Case cases[] = {
        {"one line that cannot be read",
         [&] {
             std::ofstream(file, std::ios::binary) << "; kept by hand\n"
                                                   << entry << "\"broken\"=dword:1\n";
         },
         "The settings file " + file.string() +
             " has a line that cannot be read (line 4). It is kept as written; every other "
             "setting was read and is saved as usual.",
         true},
        {"larger than the reader takes",
         [&] { MakeSparseFile(file, (std::uintmax_t(16) << 20) + 1, entry); },
         "The settings file " + file.string() +
             " is larger than 16 MB and cannot be read: no settings are read from it or "
             "saved to it until it is repaired or removed.",
         false},
    };
    for (const Case& c : cases) {
        c.write();
        plat::FileSettingsStore store(file);
        Startup s;
        ASSERT_TRUE(s.Run(store, cwd)) << c.what;
        const std::vector<std::string> shown = s.prompter.MessageTexts();
        ASSERT_FALSE(shown.empty()) << c.what;
        EXPECT_EQ(shown[0], c.message) << c.what;
        for (const std::string& m : shown) EXPECT_NE(m, noEntry) << c.what;
        EXPECT_EQ(s.scope.app.settings.defaultMstsPath == dir.path().string(), c.mstsFound)
            << c.what;
    }
}

}  // namespace
}  // namespace tilvane
