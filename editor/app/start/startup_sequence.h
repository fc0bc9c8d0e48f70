// The editor's start-up and exit without a display: the log, the MSTS installation's
// entry, the settings, the checks for train.exe and the texture converter, the global
// track sections, the command line, the display depth and the end of start-up, in the
// program's order. The windows, the settings store and the questions to the user come
// in from outside, so every road through start-up runs in a test.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "editor/app/start/command_line.h"

namespace plat {
class Prompter;
class SettingsStore;
}  // namespace plat

namespace tilvane {

class CTilvaneApp;

// The texts start-up shows.
inline constexpr std::string_view kMsgOleInitFailed =
    "OLE initialization failed.  Make sure that the OLE libraries are the correct version.";
inline constexpr std::string_view kMsgNoMstsRegistryEntry =
    "Error - Can't locate the MSTS Registry Entry.";
// Follows the registry's error code in decimal.
inline constexpr std::string_view kMsgRegistryErrorTail = " registry error - note this number.";
inline constexpr std::string_view kMsgMakeaceDefaultUsed =
    "Tilvane could not locate MAKEACE.EXE in designated location.\n The default installation "
    "will be used instead.";
inline constexpr std::string_view kMsgMakeaceNotFound =
    "Tilvane could not locate MAKEACE.EXE\n Texture changes will not be saved until the MAKEACE "
    "location\n is set in Tilvane Properties.";
inline constexpr std::string_view kMsgLowColourDepth =
    "Tilvane must be run in an unpaletted resolution of 16, 24 or 32 bits per pixel.\nPlease "
    "adjust your Control Panel display settings and restart Tilvane.";

// The framework's text when the document's window or its views cannot be made.
inline constexpr std::string_view kMsgFailedToCreateWindow = "Failed to create empty document.";

// The registry's code for a value that is not there.
inline constexpr int kRegistryErrorFileNotFound = 2;

// The installation's registry entry as start-up finds it.
struct MstsRegistryEntry {
    enum class Status { Found, NoKey, ReadError };
    Status status = Status::NoKey;
    std::string path;   // with Found
    int errorCode = 0;  // with ReadError
};
MstsRegistryEntry ReadMstsRegistryEntry(const plat::SettingsStore& store);

// "<folder>/utils/makeace.exe", spelled as the installation spells it when it is there.
std::string DefaultMakeacePath(const std::string& mstsFolder);

// What start-up drives around it: the windows and the display.
class StartupShell {
public:
    virtual ~StartupShell() = default;
    // The stand-in of OLE's start; nothing needs starting here.
    virtual bool InitOle() { return true; }
    // Runs the parsed command line as the framework does: a bare start makes the
    // document, the main window with its views and the empty first route. False, with
    // nothing shown, for any other request or a window that cannot be made.
    virtual bool ProcessShellCommand(const CTilvaneCommandLineInfo& info) = 0;
    // Bits per pixel of the display.
    virtual int ScreenBitsPerPixel() = 0;
    // Tells the main window that start-up is done, so it finishes its bars and pages.
    virtual void FinishUserInterface() = 0;
};

struct StartupEnvironment {
    plat::SettingsStore& store;  // the registry: the MSTS entry and the profile
    plat::Prompter& prompter;
    StartupShell& shell;
    std::string currentFolder;           // where the log and the temporary folder go
    std::vector<std::string> arguments;  // the command line after the program's name
};

// The start-up sequence: true when the program runs, false when it ends at once.
bool InitInstance(CTilvaneApp& app, StartupEnvironment& env);

// The end of the program, after every start-up, also one that failed: writes the
// settings back when they were read. Answers the program's exit code, 0.
int ExitInstance(CTilvaneApp& app, plat::SettingsStore& store);

}  // namespace tilvane
