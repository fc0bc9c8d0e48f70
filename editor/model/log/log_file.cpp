#include "editor/model/log/log_file.h"

#include <system_error>

#include "platform/files.h"

namespace tilvane {
namespace {

std::filesystem::path& PathSlot() {
    static std::filesystem::path path;
    return path;
}

// Opened and closed for every write, so the log is complete up to the last message
// even when the program dies right after it. The log lives in the current folder,
// which may be one that others can write to: it is written only as a regular file of
// its own, never through a link or into a pipe planted under its name.
void WriteWith(plat::FileStream::Mode mode, std::string_view text) {
    const std::filesystem::path& path = PathSlot();
    if (path.empty()) return;
    auto f = plat::FileStream::Open(path, mode);
    if (!f) return;
    f->Write(text.data(), text.size());
    f->Close();
}

}  // namespace

std::filesystem::path DefaultLogFilePath() {
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::current_path(ec);
    return ec ? std::filesystem::path("tilvane.log") : folder / "tilvane.log";
}

void SetLogFilePath(const std::filesystem::path& path) {
    PathSlot() = path;
}

const std::filesystem::path& LogFilePath() {
    return PathSlot();
}

void CreateLogFile() {
    WriteWith(plat::FileStream::Mode::ReplacePrivate, "Tilvane log\n");
}

void WriteLogMessage(std::string_view text) {
    WriteWith(plat::FileStream::Mode::AppendPrivate, text);
}

}  // namespace tilvane
