// The warnings and critical messages GTK writes to the terminal while a test runs, read
// from the program's own standard error as a person at the terminal sees them (GTK
// writes some through GLib's log handlers and some through its structured log writer,
// and a test may replace neither for good). What was written still reaches the
// terminal when the listening ends.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace guitest {

class GtkMessages {
public:
    GtkMessages() {
        std::fflush(stderr);
        path_ = folder_ / "gtk-messages.txt";
        const int file = ::open(path_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (file < 0) return;
        saved_ = ::dup(2);
        if (saved_ >= 0 && ::dup2(file, 2) >= 0) listening_ = true;
        ::close(file);
    }
    ~GtkMessages() {
        if (!listening_) return;
        const std::string text = Written();
        ::dup2(saved_, 2);
        ::close(saved_);
        std::fwrite(text.data(), 1, text.size(), stderr);
    }
    GtkMessages(const GtkMessages&) = delete;
    GtkMessages& operator=(const GtkMessages&) = delete;

    bool listening() const { return listening_; }

    // The lines such as "(program:123): Gtk-CRITICAL **: ..." or "... Gtk-WARNING **: ..."
    // written so far, of any GTK library (Gtk, Gdk, GLib-GObject).
    std::vector<std::string> heard() const {
        std::vector<std::string> lines;
        std::istringstream in(Written());
        for (std::string line; std::getline(in, line);)
            if (line.find("-CRITICAL **") != std::string::npos ||
                line.find("-WARNING **") != std::string::npos)
                lines.push_back(line);
        return lines;
    }

    // Those lines as a person reads them, one to a line, for a failing check to show.
    std::string heardText() const {
        std::string out;
        for (const std::string& line : heard()) out += line + "\n";
        return out;
    }

private:
    std::string Written() const {
        std::fflush(stderr);
        std::string text;
        const int file = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (file < 0) return text;
        char buffer[4096];
        for (ssize_t n; (n = ::read(file, buffer, sizeof buffer)) > 0;)
            text.append(buffer, std::size_t(n));
        ::close(file);
        return text;
    }

    test_support::TempFolder folder_{"gtk-messages"};
    std::filesystem::path path_;
    int saved_ = -1;
    bool listening_ = false;
};

}  // namespace guitest
