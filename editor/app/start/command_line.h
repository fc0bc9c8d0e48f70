// The editor's command line, parsed by the framework's rules with one switch of the
// editor's own: "qadri" after "/" or "-" (exactly so, case-sensitive) makes the track
// editor available. Documents are never opened by name, so a file name or a print
// request on the command line makes start-up fail; other switches are ignored.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tilvane {

class CTilvaneCommandLineInfo {
public:
    // What the framework does with the command line once it is parsed.
    enum class ShellCommand { FileNew, FileOpen, FilePrint, FilePrintTo };

    // 1 when the command line carried the track editor's switch.
    int trackEditorRequested = 0;
    ShellCommand shellCommand = ShellCommand::FileNew;
    std::string fileName;
    std::string printerName;
    std::string driverName;
    std::string portName;

    // One argument: `isFlag` when it began with "/" or "-", which the caller has
    // stripped; `isLast` for the last argument.
    void ParseParam(std::string_view text, bool isFlag, bool isLast);
    void ParseParamFlag(std::string_view text);

    // Only a bare start makes the program's window; every other request fails it.
    bool StartsEmpty() const { return shellCommand == ShellCommand::FileNew; }

private:
    void ParseParamNotFlag(std::string_view text);
    void ParseLast(bool isLast);
};

// True when the argument is a switch. On Windows every argument that begins with "/" or
// "-" is one; here an absolute path begins with "/" too, so an argument holding a
// further "/" ("/home/me/route.trk") is a file name, while "/qadri" stays a switch.
bool IsCommandLineFlag(std::string_view argument);

// Parses the arguments after the program's name.
CTilvaneCommandLineInfo ParseCommandLine(const std::vector<std::string>& arguments);

}  // namespace tilvane
