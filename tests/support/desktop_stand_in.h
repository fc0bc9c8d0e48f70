// A desktop for a test to open pages on: while it lives the program's search path and
// the desktop's settings folders (XDG_*) are folders of the test's own, holding what the
// test puts there: a stand-in for the desktop's launcher ("xdg-open"), and a stand-in
// browser registered for web pages, each writing the arguments it was started with to a
// file of its own, one to a line. Nothing there at all is a desktop on which nothing
// opens a page. Everything is put back when it goes.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "support/temp_folder.h"

namespace guitest {

class DesktopStandIn {
public:
    DesktopStandIn() {
        for (const char* name :
             {"PATH", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS"}) {
            const char* value = std::getenv(name);
            saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
        }
        for (const char* sub : {"bin", "config", "config-dirs", "data", "data-dirs"})
            std::filesystem::create_directories(folder_ / sub);
        ::setenv("PATH", (folder_ / "bin").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (folder_ / "config-dirs").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
        ::setenv("XDG_DATA_DIRS", (folder_ / "data-dirs").c_str(), 1);
    }
    ~DesktopStandIn() {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    DesktopStandIn(const DesktopStandIn&) = delete;
    DesktopStandIn& operator=(const DesktopStandIn&) = delete;

    // "xdg-open" on the search path, answering `exitCode` (a launcher that found nothing
    // to open the page with answers 3 or 4).
    void InstallLauncher(int exitCode = 0) { Program("xdg-open", exitCode); }

    // A browser "stand-in-browser" on the search path, registered as the desktop's
    // default application for web pages with the Exec line `exec`.
    void RegisterBrowser(const std::string& exec = "stand-in-browser --new-window %u") {
        Program("stand-in-browser", 0);
        std::filesystem::create_directories(folder_ / "data" / "applications");
        std::ofstream(folder_ / "data" / "applications" / "stand-in-browser.desktop")
            << "[Desktop Entry]\nType=Application\nName=Stand-in browser\nExec=" << exec << "\n";
        std::ofstream(folder_ / "config" / "mimeapps.list")
            << "[Default Applications]\ntext/html=stand-in-browser.desktop;\n";
    }

    // How many times `program` has run to its end.
    int Runs(const std::string& program) const {
        int runs = 0;
        std::ifstream in(folder_ / (program + ".runs"));
        for (std::string line; std::getline(in, line);) ++runs;
        return runs;
    }

    // The arguments `program` was started with the last time; empty until it has run.
    std::vector<std::string> Received(const std::string& program) const {
        std::vector<std::string> lines;
        std::ifstream in(folder_ / (program + ".args"));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

private:
    void Program(const std::string& name, int exitCode) {
        const std::filesystem::path script = folder_ / "bin" / name;
        // The arguments written to a file of their own first, then moved in place, so a
        // reader never sees half of them.
        const std::filesystem::path args = folder_ / (name + ".args");
        const std::filesystem::path runs = folder_ / (name + ".runs");
        std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                              << args.string() << ".part'\n/bin/mv '" << args.string() << ".part' '"
                              << args.string() << "'\necho run >> '" << runs.string() << "'\nexit "
                              << exitCode << "\n";
        ::chmod(script.c_str(), 0755);
    }

    test_support::TempFolder folder_{"desktop-stand-in"};
    std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace guitest
