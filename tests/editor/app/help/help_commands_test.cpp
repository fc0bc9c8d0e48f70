// The help commands: the help file beside the program, opened when it is there, and the
// user told when it is not or cannot be opened.
#include "editor/app/help/help_commands.h"

#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "editor/app/state/command_ids.h"

#include "support/temp_folder.h"

namespace {

using namespace tilvane;

// The help file is the program's path with its extension replaced by ".htm", or with ".htm" added
// when the path has no extension.
TEST(HelpCommands, TheHelpFileIsNamedAfterTheProgramBesideIt) {
    EXPECT_EQ(HelpFileFor("/opt/msts-tools/bin/tilvane"), "/opt/msts-tools/bin/tilvane.htm");
    EXPECT_EQ(HelpFileFor("/opt/Tilvane.exe"), "/opt/Tilvane.htm");
}

TEST(HelpCommands, OpensAnExistingFileAndReportsAMissingOrUnopenedOne) {
    test_support::TempFolder dir("help_commands");
    const std::filesystem::path present = dir.path() / "tilvane.htm";
    // Writes a real file, so the "present" cases find one.
    std::ofstream(present) << "help";
    // Lies inside a folder that does not exist.
    const std::filesystem::path missing = dir.path() / "gone" / "tilvane.htm";
    struct Case {
        const char* what;
        std::filesystem::path file;
        bool opens;
        std::vector<std::string> opened;
        std::vector<std::string> messages;
    };
    // A folder of the help file's name counts as missing. When the file exists but cannot be
    // opened, the user is told to open it in a browser instead.
    const Case cases[] = {
        {"present and opened", present, true, {present.string()}, {}},
        {"present, no opener for it",
         present,
         false,
         {present.string()},
         {"Failed to launch help.\nOpen this page in a web browser:\n" + present.string()}},
        {"missing", missing, true, {}, {"Cannot find the help file \"" + missing.string() + "\"."}},
        {"a folder of that name",
         dir.path(),
         true,
         {},
         {"Cannot find the help file \"" + dir.path().string() + "\"."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> told;
        std::vector<std::string> opened;
        // The opener gets the file path and a callback that it calls to report failure. The last
        // callback receives each message meant for the user.
        OpenHelpFile(
            c.file,
            [&](const std::string& f, const std::function<void()>& failed) {
                opened.push_back(f);
                // Calling failed() inside the opener is how an opener reports that it could not
                // open the file.
                if (!c.opens) failed();
            },
            [&](const std::string& message) { told.push_back(message); });
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(told, c.messages);
    }
}

TEST(HelpCommands, HelpTopicsHelpContextAndDefaultHelpEachOpenIt) {
    plat::CommandMap map;
    int runs = 0;
    AddHelpCommands(map, [&] { ++runs; });
    // Each of these four ids must be handled by the map, and each one runs the same open action.
    for (int id : {57667, 57669, 57670, 57671}) EXPECT_TRUE(map.OnCommand(id)) << id;
    EXPECT_EQ(runs, 4);
}

}  // namespace
