#include "editor/app/start/command_line.h"

#include "platform/text.h"

namespace tilvane {

bool IsCommandLineFlag(std::string_view argument) {
    if (argument.empty()) return false;
    if (argument[0] == '-') return true;
    // "/" alone is the root folder, a path like any other.
    return argument[0] == '/' && argument.size() > 1 &&
           argument.find('/', 1) == std::string_view::npos;
}

void CTilvaneCommandLineInfo::ParseParam(std::string_view text, bool isFlag, bool isLast) {
    if (isFlag)
        ParseParamFlag(text);
    else
        ParseParamNotFlag(text);
    ParseLast(isLast);
}

void CTilvaneCommandLineInfo::ParseParamFlag(std::string_view text) {
    if (text == "qadri") trackEditorRequested = 1;
    // The framework's own switches, which it compares without regard to case. Of them
    // only the print requests matter here: the others (DDE, automation, registration)
    // have nothing to talk to on this system and are ignored.
    if (plat::EqualNoCase(text, "pt"))
        shellCommand = ShellCommand::FilePrintTo;
    else if (plat::EqualNoCase(text, "p"))
        shellCommand = ShellCommand::FilePrint;
}

void CTilvaneCommandLineInfo::ParseParamNotFlag(std::string_view text) {
    // The framework's order: the file name first, then the printer, driver and port of
    // a print-to request.
    if (fileName.empty())
        fileName = text;
    else if (shellCommand == ShellCommand::FilePrintTo && printerName.empty())
        printerName = text;
    else if (shellCommand == ShellCommand::FilePrintTo && driverName.empty())
        driverName = text;
    else if (shellCommand == ShellCommand::FilePrintTo && portName.empty())
        portName = text;
}

void CTilvaneCommandLineInfo::ParseLast(bool isLast) {
    if (isLast && shellCommand == ShellCommand::FileNew && !fileName.empty())
        shellCommand = ShellCommand::FileOpen;
}

CTilvaneCommandLineInfo ParseCommandLine(const std::vector<std::string>& arguments) {
    CTilvaneCommandLineInfo info;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        const bool flag = IsCommandLineFlag(a);
        info.ParseParam(flag ? std::string_view(a).substr(1) : std::string_view(a), flag,
                        i + 1 == arguments.size());
    }
    return info;
}

}  // namespace tilvane
