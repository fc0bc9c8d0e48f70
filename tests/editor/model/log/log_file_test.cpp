/*
 * Tests the log file through a process-wide path. Each test sets the path with SetLogFilePath,
 * starts the file with CreateLogFile, appends with WriteLogMessage, and then reads the bytes back
 * to compare them. The fixture saves the path in SetUp and restores it in TearDown, so a path set
 * in one test never carries into the next. Each test works inside its own temporary folder.
 */
#include "editor/model/log/log_file.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/temp_folder.h"

namespace tilvane {
namespace {

namespace fs = std::filesystem;

class LogFileTest : public ::testing::Test {
protected:
    // The log path is global state, so putting it back in TearDown keeps later tests and the
    // program's default path unaffected by the paths set here.
    void SetUp() override { saved_ = LogFilePath(); }
    void TearDown() override { SetLogFilePath(saved_); }
    static std::string Contents(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        // Reads the file in binary mode so line breaks compare byte for byte.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Declared before dir_ because members are built in declaration order and dir_ takes its path
    // from this folder.
    const test_support::TempFolder folder_{"tilvane-log"};
    const fs::path dir_ = folder_.path();
    fs::path saved_;
};

TEST_F(LogFileTest, HoldsTheFirstLineAndTheMessagesExactly) {
    const fs::path log = dir_ / "tilvane.log";
    {
        // Leftover text from an earlier run. The expected contents show that CreateLogFile starts
        // the file over with its own first line instead of appending.
        std::ofstream old(log);
        old << "a previous run\n";
    }
    SetLogFilePath(log);
    CreateLogFile();
    WriteLogMessage("Initialization complete\n");
    // Messages go out exactly as given with no separator added, so these three pieces join into
    // one line and the empty message adds nothing.
    WriteLogMessage("MSTS path:");
    WriteLogMessage("/srv/msts");
    WriteLogMessage("\n");
    WriteLogMessage("");
    WriteLogMessage("sectioncount:12 shapecount:3\n");
    EXPECT_EQ(Contents(log),
              "Tilvane log\nInitialization complete\nMSTS path:/srv/msts\n"
              "sectioncount:12 shapecount:3\n");
}

TEST_F(LogFileTest, AnUnwritableLogIsSilentlySkipped) {
    // The parent folder does not exist, so creating the log fails. The calls after it must return
    // quietly and must not create the folder.
    SetLogFilePath(dir_ / "no-such-folder" / "tilvane.log");
    CreateLogFile();
    WriteLogMessage("lost\n");
    EXPECT_FALSE(fs::exists(dir_ / "no-such-folder"));

    SetLogFilePath({});
    CreateLogFile();  // no path set: nothing happens
    WriteLogMessage("lost\n");
}

// The log sits in the current folder, which may be shared: whatever was planted under
// its name, the log writes nowhere else and never waits.
TEST_F(LogFileTest, SomethingPlantedUnderTheLogsNameIsLeftAlone) {
    const fs::path victim = dir_ / "victim";
    const fs::path log = dir_ / "tilvane.log";
    struct Case {
        const char* what;
        void (*plant)(const fs::path& log, const fs::path& victim);
    };
    const Case cases[] = {
        {"a link to another file",
         [](const fs::path& l, const fs::path& v) { fs::create_symlink(v, l); }},
        {"a link to a file not there yet",
         [](const fs::path& l, const fs::path& v) { fs::create_symlink(v.string() + "-new", l); }},
        {"a second name of another file",
         [](const fs::path& l, const fs::path& v) { fs::create_hard_link(v, l); }},
        {"a pipe",
         [](const fs::path& l, const fs::path&) { ASSERT_EQ(::mkfifo(l.c_str(), 0600), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // fs::remove deletes the planted link, second name or pipe itself, not what it points at,
        // so each case plants onto a free name.
        fs::remove(log);
        fs::remove(victim.string() + "-new");
        { std::ofstream(victim) << "the user's own file\n"; }
        c.plant(log, victim);
        SetLogFilePath(log);
        // With a pipe planted, an open that waited for a reader would hang here, so the loop
        // finishing shows that no call blocks.
        CreateLogFile();
        WriteLogMessage("Initialization complete\n");
        EXPECT_EQ(Contents(victim), "the user's own file\n");
        EXPECT_FALSE(fs::exists(victim.string() + "-new"));
    }
    fs::remove(log);
    SetLogFilePath(log);
    CreateLogFile();
    // A log created on a free name gets owner read and write only, so nobody else sharing the
    // folder can read it.
    EXPECT_EQ(fs::status(log).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(LogFileTest, DefaultPathIsInTheCurrentFolder) {
    const fs::path before = fs::current_path();
    fs::current_path(dir_);
    const fs::path p = DefaultLogFilePath();
    // Restored at once so that later tests run in the folder they started in.
    fs::current_path(before);
    EXPECT_EQ(p.filename(), "tilvane.log");
    // equivalent compares the folders themselves, so a differently spelled parent path still
    // matches.
    EXPECT_TRUE(fs::equivalent(p.parent_path(), dir_));
}

}  // namespace
}  // namespace tilvane
