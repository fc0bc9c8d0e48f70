/*
 * Table-driven test of ParseCommandLine: each case gives an argument list and the expected
 * track-editor flag, shell command and file name, and the loop parses each and compares all three.
 * StartsEmpty is checked against the shell command in every case. A last parse of a print-to line
 * checks the printer, driver and port names.
 */
#include "editor/app/start/command_line.h"

#include <gtest/gtest.h>

namespace tilvane {
namespace {

using Shell = CTilvaneCommandLineInfo::ShellCommand;

TEST(CommandLine, TheTrackEditorSwitchIsExactAndOnlyABareStartMakesAWindow) {
    struct Case {
        std::vector<std::string> arguments;
        // Expected trackEditorRequested: 1 only for an exact lower-case "/qadri" or "-qadri", 0
        // otherwise.
        int trackEditor;
        Shell shell;
        std::string fileName;
    };
    const Case cases[] = {
        {{}, 0, Shell::FileNew, ""},
        {{"/qadri"}, 1, Shell::FileNew, ""},
        {{"-qadri"}, 1, Shell::FileNew, ""},
        {{"/QADRI"}, 0, Shell::FileNew, ""},
        {{"-Qadri"}, 0, Shell::FileNew, ""},
        {{"/qadrix"}, 0, Shell::FileNew, ""},
        {{"-qadr"}, 0, Shell::FileNew, ""},
        {{"--qadri"}, 0, Shell::FileNew, ""},
        // Without "/" or "-" the letters are a document's name.
        {{"qadri"}, 0, Shell::FileOpen, "qadri"},
        // An absolute path is a file name, not a switch.
        {{"/home/me/routes/demo.trk"}, 0, Shell::FileOpen, "/home/me/routes/demo.trk"},
        {{"/qadri", "/srv/msts/x.trk"}, 1, Shell::FileOpen, "/srv/msts/x.trk"},
        // Print requests, which the framework compares without regard to case.
        {{"/p", "route"}, 0, Shell::FilePrint, "route"},
        {{"-P"}, 0, Shell::FilePrint, ""},
        {{"/pt", "route", "printer", "driver", "port"}, 0, Shell::FilePrintTo, "route"},
        // The framework's other switches do nothing here.
        {{"-nologo", "/dde", "/Automation", "-qadri"}, 1, Shell::FileNew, ""},
        {{"-"}, 0, Shell::FileNew, ""},
    };
    for (const Case& c : cases) {
        // The arguments joined with spaces label each failure; for example, the print case reads
        // "/p route ".
        std::string line;
        for (const std::string& a : c.arguments) line += a + " ";
        SCOPED_TRACE(line);
        const CTilvaneCommandLineInfo info = ParseCommandLine(c.arguments);
        EXPECT_EQ(info.trackEditorRequested, c.trackEditor);
        EXPECT_EQ(info.shellCommand, c.shell);
        EXPECT_EQ(info.fileName, c.fileName);
        // StartsEmpty must hold exactly for FileNew, so a file name given after "/qadri" does not
        // start empty.
        EXPECT_EQ(info.StartsEmpty(), c.shell == Shell::FileNew);
    }
    // The three names after the file name become printer, driver and port, in that order.
    const CTilvaneCommandLineInfo printTo =
        ParseCommandLine({"/pt", "route", "printer", "driver", "port"});
    EXPECT_EQ(printTo.printerName, "printer");
    EXPECT_EQ(printTo.driverName, "driver");
    EXPECT_EQ(printTo.portName, "port");
}

}  // namespace
}  // namespace tilvane
