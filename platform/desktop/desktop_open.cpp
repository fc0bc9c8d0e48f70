/*
 * Works out, from the desktop's settings files, which commands can open a page, without running
 * any of them. FromEnvironment builds the ordered config and data folders. RegisteredCommandFor
 * reads the mimeapps.list files and mimeinfo.cache under them, finds each named application's
 * desktop entry in the data folders, and turns its Exec value into an argument list with
 * ExecCommandFor. PageOpenCommands puts the launcher first and the registered command second, each
 * only when FindProgram locates its program. Every settings file is read through ReadWholeFile
 * with a 1 MiB cap, so an oversized or unreadable one counts as absent.
 */
#include "platform/desktop/desktop_open.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "platform/files.h"

namespace plat {
namespace {

namespace fs = std::filesystem;

// A settings file of the desktop is small; anything larger is not one.
constexpr std::uintmax_t kMaxDesktopFileBytes = 1u << 20;

// Empty entries, as in "a::b" or a trailing ':', are skipped rather than taken as the current
// folder: "a::b" gives {a, b}.
std::vector<fs::path> SplitFolders(std::string_view list) {
    std::vector<fs::path> folders;
    while (!list.empty()) {
        const std::size_t colon = list.find(':');
        const std::string_view one = list.substr(0, colon);
        if (!one.empty()) folders.emplace_back(std::string(one));
        if (colon == std::string_view::npos) break;
        list.remove_prefix(colon + 1);
    }
    return folders;
}

std::string Environment(const char* name) {
    // An unset variable and one set to empty both give an empty string, which the callers treat
    // alike.
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    // Trailing '\r' is removed too, so files with CRLF line ends read like LF ones.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// The value of `key` in the group `group` of a desktop settings file, unescaped as such
// files escape their values ("\s", "\n", "\t", "\r", "\\").
std::optional<std::string> ValueOf(const fs::path& file, std::string_view group,
                                   std::string_view key) {
    // Missing, unreadable and too-large files all give nullopt, the same as a file without the
    // key.
    const FileBytes read = ReadWholeFile(file, kMaxDesktopFileBytes);
    if (read.status != ReadStatus::Ok) return std::nullopt;
    const std::string_view text(reinterpret_cast<const char*>(read.bytes.data()),
                                read.bytes.size());
    bool inGroup = false;
    std::size_t at = 0;
    while (at < text.size()) {
        // The last line need not end with '\n': find then gives npos and the min clamps it to the
        // end of the text.
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = Trim(text.substr(at, end - at));
        at = end + 1;
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            // Each header switches inGroup, so keys count only until the next header; the header
            // must match exactly, with no spaces inside the brackets.
            inGroup = line == "[" + std::string(group) + "]";
            continue;
        }
        const std::size_t equals = line.find('=');
        // The first matching key in the group is returned, so later duplicates are never reached.
        if (!inGroup || equals == std::string_view::npos || Trim(line.substr(0, equals)) != key)
            continue;
        const std::string_view raw = Trim(line.substr(equals + 1));
        std::string value;
        for (std::size_t i = 0; i < raw.size(); ++i) {
            // A lone backslash at the very end of the value is kept as is.
            if (raw[i] != '\\' || i + 1 == raw.size()) {
                value += raw[i];
                continue;
            }
            // An unknown escape keeps just the following character: "\;" gives ";" and "\\" gives
            // one backslash.
            const char next = raw[++i];
            value += next == 's'   ? ' '
                     : next == 'n' ? '\n'
                     : next == 't' ? '\t'
                     : next == 'r' ? '\r'
                                   : next;
        }
        return value;
    }
    return std::nullopt;
}

std::vector<std::string> SplitList(std::string_view list) {
    std::vector<std::string> items;
    while (!list.empty()) {
        const std::size_t semicolon = list.find(';');
        // Items are trimmed and empty ones dropped, so "a.desktop;;b.desktop;" gives two ids.
        const std::string_view one = Trim(list.substr(0, semicolon));
        if (!one.empty()) items.emplace_back(one);
        if (semicolon == std::string_view::npos) break;
        list.remove_prefix(semicolon + 1);
    }
    return items;
}

bool IsFileArgument(std::string_view code) {
    return code == "%f" || code == "%F" || code == "%u" || code == "%U";
}

// The command of the installed application `id` ("firefox-esr.desktop") for `file`.
std::optional<std::vector<std::string>> ApplicationCommand(const std::string& id,
                                                           const std::string& file,
                                                           const DesktopDirs& dirs) {
    // An id with a '/' or a leading '.' is refused, so it cannot name a path such as "../x"
    // outside the applications folder.
    if (id.find('/') != std::string::npos || id.starts_with(".")) return std::nullopt;
    for (const fs::path& data : dirs.dataDirs) {
        const fs::path entry = data / "applications" / id;
        // FileSize is nullopt for a missing entry and for anything that is not a regular file, so
        // those pass on to the next data folder.
        if (!FileSize(entry)) continue;
        // The first entry of that name hides the others, also when it is hidden itself.
        if (ValueOf(entry, "Desktop Entry", "Hidden") == "true") return std::nullopt;
        const std::optional<std::string> exec = ValueOf(entry, "Desktop Entry", "Exec");
        if (!exec) return std::nullopt;
        return ExecCommandFor(*exec, file);
    }
    return std::nullopt;
}

}  // namespace

DesktopDirs DesktopDirs::FromEnvironment() {
    // HOME is only needed for the user's own folders; when it and the matching XDG_*_HOME are both
    // empty, the list starts with the system folders.
    const std::string home = Environment("HOME");
    DesktopDirs dirs;
    const std::string configHome = Environment("XDG_CONFIG_HOME");
    if (!configHome.empty())
        dirs.configDirs.emplace_back(configHome);
    else if (!home.empty())
        dirs.configDirs.push_back(fs::path(home) / ".config");
    const std::string configDirs = Environment("XDG_CONFIG_DIRS");
    // A non-empty XDG_CONFIG_DIRS replaces /etc/xdg entirely rather than adding to it.
    for (const fs::path& f : SplitFolders(configDirs.empty() ? "/etc/xdg" : configDirs))
        dirs.configDirs.push_back(f);
    const std::string dataHome = Environment("XDG_DATA_HOME");
    if (!dataHome.empty())
        dirs.dataDirs.emplace_back(dataHome);
    else if (!home.empty())
        dirs.dataDirs.push_back(fs::path(home) / ".local" / "share");
    const std::string dataDirs = Environment("XDG_DATA_DIRS");
    for (const fs::path& f :
         SplitFolders(dataDirs.empty() ? "/usr/local/share:/usr/share" : dataDirs))
        dirs.dataDirs.push_back(f);
    return dirs;
}

std::optional<fs::path> FindProgram(std::string_view name, std::string_view searchPath) {
    const auto runnable = [](const fs::path& file) {
        std::error_code ec;
        // is_regular_file follows symbolic links and, with the error code, gives false instead of
        // throwing; access with X_OK asks whether this process may execute the file.
        return fs::is_regular_file(file, ec) && ::access(file.c_str(), X_OK) == 0;
    };
    if (name.empty()) return std::nullopt;
    // A name with a slash, relative or absolute, is checked as a path and the search path is not
    // consulted.
    if (name.find('/') != std::string_view::npos) {
        const fs::path file{std::string(name)};
        return runnable(file) ? std::optional<fs::path>(file) : std::nullopt;
    }
    for (const fs::path& folder : SplitFolders(searchPath)) {
        const fs::path file = folder / std::string(name);
        if (runnable(file)) return file;
    }
    return std::nullopt;
}

std::optional<std::vector<std::string>> ExecCommandFor(std::string_view exec,
                                                       const std::string& file) {
    // The arguments, quoted ones with their escapes taken; each keeps its field codes.
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    // A shell-like tokenizer: spaces and tabs separate words outside quotes, a quote may begin
    // mid-word, and inside quotes a backslash escapes only '"', '`', '$' and '\'. Example: prog "a
    // b" c gives prog, a b, c.
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else if (c == '\\' && i + 1 < exec.size() &&
                       std::string_view("\"`$\\").find(exec[i + 1]) != std::string_view::npos) {
                word += exec[++i];
            } else {
                word += c;
            }
        } else if (c == ' ' || c == '\t') {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else if (c == '"') {
            // An empty pair of quotes still sets inWord, so "" yields an empty argument.
            quoted = inWord = true;
        } else {
            word += c;
            inWord = true;
        }
    }
    // An unclosed quote makes the whole value unusable.
    if (quoted) return std::nullopt;
    if (inWord) words.push_back(word);

    // As the registered command's "%1" is cut off with what follows it and the address
    // appended, the file argument goes where the first file code stood.
    std::vector<std::string> command;
    for (const std::string& w : words) {
        std::string kept;
        bool cut = false, hadCode = false;
        // Example: "firefox %u" gives the words firefox and %u. The second is cut with nothing
        // kept and so is not added, and the command becomes firefox, file.
        for (std::size_t i = 0; i < w.size(); ++i) {
            if (w[i] != '%' || i + 1 == w.size()) {
                kept += w[i];
                continue;
            }
            const std::string code = w.substr(i, 2);
            ++i;
            if (code == "%%") {
                kept += '%';
            } else if (IsFileArgument(code)) {
                cut = true;
                break;
            } else {
                hadCode = true;  // %i, %c, %k and the deprecated codes: nothing here
            }
        }
        // A word made only of dropped codes, such as "%i", vanishes; text around such codes is
        // kept.
        if (!kept.empty() || !hadCode) {
            // A word cut at its start, like "%U", adds nothing; "--url=%u" keeps "--url=", and the
            // file then becomes the next, separate argument.
            if (!(cut && kept.empty())) command.push_back(kept);
        }
        // Everything after the first file code, in this word and in later words, is dropped.
        if (cut) break;
    }
    // The program name must survive: a value made only of codes, or whose first word is empty,
    // gives nullopt.
    if (command.empty() || command.front().empty()) return std::nullopt;
    command.push_back(file);
    return command;
}

std::optional<std::vector<std::string>> RegisteredCommandFor(std::string_view type,
                                                             const std::string& file,
                                                             const DesktopDirs& dirs) {
    std::vector<fs::path> lists;
    for (const fs::path& config : dirs.configDirs) lists.push_back(config / "mimeapps.list");
    for (const fs::path& data : dirs.dataDirs)
        lists.push_back(data / "applications" / "mimeapps.list");
    const std::string key(type);
    // Every default entry, in every list, is tried before any added association; within one group
    // the lists keep the user-first order of the folders.
    for (const char* group : {"Default Applications", "Added Associations"})
        for (const fs::path& list : lists)
            if (const std::optional<std::string> ids = ValueOf(list, group, key))
                for (const std::string& id : SplitList(*ids))
                    if (auto command = ApplicationCommand(id, file, dirs)) return command;
    // mimeinfo.cache is the last resort, searched in data-folder order only when no list named a
    // usable application.
    for (const fs::path& data : dirs.dataDirs)
        if (const std::optional<std::string> ids =
                ValueOf(data / "applications" / "mimeinfo.cache", "MIME Cache", key))
            for (const std::string& id : SplitList(*ids))
                if (auto command = ApplicationCommand(id, file, dirs)) return command;
    return std::nullopt;
}

std::vector<std::vector<std::string>> PageOpenCommands(const std::string& page,
                                                       const DesktopDirs& dirs,
                                                       std::string_view searchPath) {
    std::vector<std::vector<std::string>> commands;
    // The launcher gets just the page as its one argument.
    if (const std::optional<fs::path> launcher = FindProgram(kDesktopLauncher, searchPath))
        commands.push_back({launcher->string(), page});
    if (std::optional<std::vector<std::string>> registered =
            RegisteredCommandFor(kWebPageType, page, dirs)) {
        // The registered program is replaced by the full path found on searchPath; when it is not
        // found there, the registered command is left out.
        if (const std::optional<fs::path> program = FindProgram(registered->front(), searchPath)) {
            registered->front() = program->string();
            commands.push_back(std::move(*registered));
        }
    }
    return commands;
}

}  // namespace plat
