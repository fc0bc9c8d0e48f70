// Which commands open a page on the desktop: the launcher when it is on the search path,
// then the browser the desktop's settings register for web pages, its Exec line cut at
// the file argument with the page put there.
#include "platform/desktop/desktop_open.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using Command = std::vector<std::string>;

// Writes only a shell-script first line and sets mode 0755, so the file counts as a runnable
// program in the look-ups below; its parent folders are made first because callers pass paths
// under folders that do not exist yet.
void MakeProgram(const fs::path& file) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "#!/bin/sh\n";
    ::chmod(file.c_str(), 0755);
}

TEST(DesktopOpen, ExecLinesBecomeTheCommandWithThePageForTheFileArgument) {
    const std::string page = "/opt/help/ravok.htm";
    // Each case pairs an Exec value with the expected argument list. For "browser --url=%u" the
    // word is cut at the code, so "--url=" stays its own argument and the page follows it instead
    // of joining it. No command is expected for an empty line, for a line holding only the field
    // code (no program is left), or for a quote left open.
    const struct {
        const char* exec;
        std::optional<Command> command;
    } cases[] = {
        {"firefox-esr %u", Command{"firefox-esr", page}},
        {"/usr/bin/chromium --new-window %U", Command{"/usr/bin/chromium", "--new-window", page}},
        // Everything from the file argument on goes, as the registered "%1" is cut.
        {"browser %f --after", Command{"browser", page}},
        {"browser --url=%u", Command{"browser", "--url=", page}},
        // No file argument: the whole line, the page appended.
        {"browser --private", Command{"browser", "--private", page}},
        // Quotes and their escapes; the other field codes are dropped, "%%" is a '%'.
        {"\"/opt/My Browser/run\" \"a \\\"b\\\"\" %i %u",
         Command{"/opt/My Browser/run", "a \"b\"", page}},
        {"browser --zoom=100%% %c %F", Command{"browser", "--zoom=100%", page}},
        {"browser \"\" %u", Command{"browser", "", page}},
        {"", std::nullopt},
        {"%u", std::nullopt},
        {"\"browser %u", std::nullopt},
    };
    // Streaming the Exec line names the failing case, since every case reports from this one line.
    for (const auto& c : cases) EXPECT_EQ(plat::ExecCommandFor(c.exec, page), c.command) << c.exec;
}

TEST(DesktopOpen, ProgramsAreFoundOnTheSearchPathWhenRunnable) {
    test_support::TempFolder tmp("desktop_open");
    MakeProgram(tmp / "b" / "xdg-open");
    fs::create_directories(tmp / "a");
    std::ofstream(tmp / "a" / "xdg-open") << "not runnable";
    fs::create_directories(tmp / "c" / "xdg-open");  // a folder of that name
    // c comes first and holds a folder named like the program, then an empty entry, then a with
    // its non-runnable file; the search has to pass over all of them to reach b.
    const std::string path =
        (tmp / "c").string() + "::" + (tmp / "a").string() + ":" + (tmp / "b").string();
    EXPECT_EQ(plat::FindProgram("xdg-open", path), tmp / "b" / "xdg-open");
    EXPECT_EQ(plat::FindProgram("xdg-open", (tmp / "a").string()), std::nullopt);
    // With an empty search path a bare name is found nowhere.
    EXPECT_EQ(plat::FindProgram("xdg-open", ""), std::nullopt);
    // A name with a folder part is checked where it stands, so an empty search path does not
    // matter.
    EXPECT_EQ(plat::FindProgram((tmp / "b" / "xdg-open").string(), ""), tmp / "b" / "xdg-open");
    // Such a name is never looked up on the search path: the given file is not runnable, and the
    // runnable one in b is not used instead.
    EXPECT_EQ(plat::FindProgram((tmp / "a" / "xdg-open").string(), path), std::nullopt);
}

// The desktop's own choice counts first (the user's, then the system's), then an added
// association, then what the applications' cache lists; an entry that is not installed,
// or hidden, passes to the next.
TEST(DesktopOpen, TheRegisteredWebPageCommandFollowsTheDesktopsOrder) {
    const std::string page = "/help/tilvane.htm";
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;  // relative path, text
        std::optional<Command> command;
    };
    // Builds a minimal application entry whose only varying part is the Exec line.
    const auto entry = [](const std::string& exec) {
        return "[Desktop Entry]\nType=Application\nName=X\nExec=" + exec + "\n";
    };
    // Traces: in the second case the user's list names one.desktop first, installed under data,
    // giving "one" and the page. In the third, gone.desktop is absent and the text/plain line is
    // another type, so the system's default one.desktop wins over the user's added two.desktop. In
    // the fifth, hidden.desktop under data carries Hidden=true and masks the same name under usr,
    // leaving three, whose action group's Exec is not taken. The last refuses a name that climbs
    // out with "..", though data/evil.desktop exists.
    const Case cases[] = {
        {"nothing registered", {}, std::nullopt},
        {"the user's default",
         {{"config/mimeapps.list", "[Default Applications]\ntext/html=one.desktop;two.desktop\n"},
          {"system/mimeapps.list", "[Default Applications]\ntext/html=two.desktop\n"},
          {"data/applications/one.desktop", entry("one %u")},
          {"usr/applications/two.desktop", entry("two %u")}},
         Command{"one", page}},
        {"a default not installed passes to the next",
         {{"config/mimeapps.list",
           "[Added Associations]\ntext/html=two.desktop\n[Default Applications]\n"
           "text/html=gone.desktop;\ntext/plain=one.desktop\n"},
          {"system/mimeapps.list", "[Default Applications]\ntext/html=one.desktop\n"},
          {"data/applications/one.desktop", entry("one %u")},
          {"usr/applications/two.desktop", entry("two %u")}},
         Command{"one", page}},
        {"an added association when no default is installed",
         {{"config/mimeapps.list", "# comment\n[Added Associations]\ntext/html = two.desktop ; \n"},
          {"usr/applications/two.desktop", entry("two --new %U")}},
         Command{"two", "--new", page}},
        {"the cache last; the user's hidden entry hides the system's",
         {{"usr/applications/mimeinfo.cache",
           "[MIME Cache]\ntext/html=hidden.desktop;three.desktop;\n"},
          {"data/applications/hidden.desktop", entry("hidden %u") + "Hidden=true\n"},
          {"usr/applications/hidden.desktop", entry("shown %u")},
          {"usr/applications/three.desktop", "[Desktop Action x]\nExec=no\n" + entry("three %f")}},
         Command{"three", page}},
        {"a name outside the applications folder is not looked for",
         {{"config/mimeapps.list", "[Default Applications]\ntext/html=../evil.desktop\n"},
          {"data/evil.desktop", entry("evil %u")}},
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder per case keeps one case's files from answering the next.
        test_support::TempFolder tmp("desktop_open");
        for (const auto& [path, text] : c.files) {
            fs::create_directories((tmp / path).parent_path());
            std::ofstream(tmp / path) << text;
        }
        plat::DesktopDirs dirs;
        // The folders are set by hand, the user's first in each list, so the order under test does
        // not depend on this machine's environment.
        dirs.configDirs = {tmp / "config", tmp / "system"};
        dirs.dataDirs = {tmp / "data", tmp / "usr"};
        EXPECT_EQ(plat::RegisteredCommandFor("text/html", page, dirs), c.command);
    }
}

TEST(DesktopOpen, ThePageOpensThroughTheLauncherThenTheRegisteredBrowser) {
    const std::string page = "/help/ravok.htm";
    struct Case {
        const char* what;
        bool launcher, browser, registered;
        std::vector<Command> commands;
    };
    test_support::TempFolder tmp("desktop_open");
    const fs::path launcher = tmp / "bin" / "xdg-open";
    const fs::path browser = tmp / "bin" / "web";
    // Expected lists give the launcher first, then the browser by its path in bin. In "the
    // launcher alone" web is registered but not runnable, so its entry yields nothing; in "a
    // browser nobody registered" web is runnable yet named by no entry, so no command results.
    const Case cases[] = {
        {"both", true, true, true, {{launcher.string(), page}, {browser.string(), page}}},
        {"the launcher alone", true, false, true, {{launcher.string(), page}}},
        {"the registered browser alone", false, true, true, {{browser.string(), page}}},
        {"a browser nobody registered", false, true, false, {}},
        {"nothing", false, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One folder serves every case, so bin and data are cleared at the top of each pass to
        // keep an earlier case's programs and registration from leaking in.
        fs::remove_all(tmp / "bin");
        fs::remove_all(tmp / "data");
        if (c.launcher) MakeProgram(launcher);
        if (c.browser) MakeProgram(browser);
        if (c.registered) {
            fs::create_directories(tmp / "data" / "applications");
            // Only the cache names web.desktop, and its entry has no Type or Name line, yet the
            // expected result counts it as registered.
            std::ofstream(tmp / "data" / "applications" / "mimeinfo.cache")
                << "[MIME Cache]\ntext/html=web.desktop;\n";
            std::ofstream(tmp / "data" / "applications" / "web.desktop")
                << "[Desktop Entry]\nExec=web %u\n";
        }
        plat::DesktopDirs dirs;
        dirs.dataDirs = {tmp / "data"};
        // The last argument is the search path, here only the test's bin folder.
        EXPECT_EQ(plat::PageOpenCommands(page, dirs, (tmp / "bin").string()), c.commands);
    }
}

TEST(DesktopOpen, TheDesktopsFoldersComeFromTheEnvironmentWithTheirDefaults) {
    // Records each variable's value, or its absence, so the end of the test can restore the
    // process environment exactly.
    const auto keep = [](const char* name) {
        const char* v = std::getenv(name);
        return std::make_pair(std::string(name), v ? std::optional<std::string>(v) : std::nullopt);
    };
    const std::pair<std::string, std::optional<std::string>> saved[] = {
        keep("HOME"), keep("XDG_CONFIG_HOME"), keep("XDG_CONFIG_DIRS"), keep("XDG_DATA_HOME"),
        keep("XDG_DATA_DIRS")};
    ::setenv("HOME", "/home/u", 1);
    // Three variables are unset and XDG_DATA_DIRS is then set empty; the expected lists show that
    // an empty value falls back to the same defaults as an unset one.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME"})
        ::unsetenv(name);
    ::setenv("XDG_DATA_DIRS", "", 1);
    plat::DesktopDirs dirs = plat::DesktopDirs::FromEnvironment();
    EXPECT_EQ(dirs.configDirs, (std::vector<fs::path>{"/home/u/.config", "/etc/xdg"}));
    EXPECT_EQ(dirs.dataDirs,
              (std::vector<fs::path>{"/home/u/.local/share", "/usr/local/share", "/usr/share"}));
    ::setenv("XDG_CONFIG_HOME", "/c", 1);
    ::setenv("XDG_CONFIG_DIRS", "/d1::/d2", 1);
    ::setenv("XDG_DATA_HOME", "/e", 1);
    ::setenv("XDG_DATA_DIRS", "/f", 1);
    dirs = plat::DesktopDirs::FromEnvironment();
    // The empty entry in "/d1::/d2" is dropped, and each home variable replaces its default
    // instead of joining it.
    EXPECT_EQ(dirs.configDirs, (std::vector<fs::path>{"/c", "/d1", "/d2"}));
    EXPECT_EQ(dirs.dataDirs, (std::vector<fs::path>{"/e", "/f"}));
    // Puts back what was saved, unsetting variables that were absent, so later tests see the
    // original environment.
    for (const auto& [name, value] : saved) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
}

}  // namespace
