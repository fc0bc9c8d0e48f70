// Handing a page to the user's desktop to show, as the shell's "open" does: first the
// desktop's launcher (xdg-open), and when that is missing or fails, the command the
// desktop has registered for web pages ("text/html": the default application's Exec
// line, with the page in place of its file argument). Which commands to try, and in
// what order; running them is the window layer's (platform/wx/wx_desktop_open.h), since
// a browser may run for as long as the user reads.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

inline constexpr std::string_view kDesktopLauncher = "xdg-open";
inline constexpr std::string_view kWebPageType = "text/html";

// Where the desktop keeps its settings, in the order they count: the user's own first.
struct DesktopDirs {
    std::vector<std::filesystem::path> configDirs;  // $XDG_CONFIG_HOME, then $XDG_CONFIG_DIRS
    std::vector<std::filesystem::path> dataDirs;    // $XDG_DATA_HOME, then $XDG_DATA_DIRS
    // From the environment, with the usual defaults (~/.config, /etc/xdg,
    // ~/.local/share, /usr/local/share:/usr/share) for what is unset or empty.
    static DesktopDirs FromEnvironment();
};

// The program `name` in the folders of `searchPath` (separated by ':'): the first
// executable regular file of that name. A name with a '/' is taken as it is.
std::optional<std::filesystem::path> FindProgram(std::string_view name,
                                                 std::string_view searchPath);

// A desktop entry's Exec value as a command for `file`: split into arguments by its
// quoting rules, cut at the file or address argument (%f, %F, %u or %U) with everything
// after it, and `file` appended; the other field codes are dropped and "%%" is a '%'.
// A value without a file argument is kept whole, with `file` appended. nullopt when the
// value is empty or its quotes do not close.
std::optional<std::vector<std::string>> ExecCommandFor(std::string_view exec,
                                                       const std::string& file);

// The command the desktop registers for `type`, for `file`: the first installed
// application that the "mimeapps.list" files name as the default, else one they add,
// else one the applications' "mimeinfo.cache" lists. nullopt when there is none.
std::optional<std::vector<std::string>> RegisteredCommandFor(std::string_view type,
                                                             const std::string& file,
                                                             const DesktopDirs& dirs);

// The commands that open `page`, in the order to try them: the launcher when it is on
// `searchPath`, then the registered web-page command when its program is there. Empty
// when the desktop has nothing that opens a page.
std::vector<std::vector<std::string>> PageOpenCommands(const std::string& page,
                                                       const DesktopDirs& dirs,
                                                       std::string_view searchPath);

}  // namespace plat
