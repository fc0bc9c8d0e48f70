#include "editor/model/log_file.h"

#include <cstdio>
#include <system_error>

namespace tilvane {
namespace {

std::filesystem::path& PathSlot() {
    static std::filesystem::path path;
    return path;
}

// Opened and closed for every write, so the log is complete up to the last message
// even when the program dies right after it.
void WriteWith(const char* mode, std::string_view text) {
    const std::filesystem::path& path = PathSlot();
    if (path.empty()) return;
    std::FILE* f = std::fopen(path.c_str(), mode);
    if (f == nullptr) return;
    if (!text.empty()) std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

}  // namespace

std::filesystem::path DefaultLogFilePath() {
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::current_path(ec);
    return ec ? std::filesystem::path("tilvane.log") : folder / "tilvane.log";
}

void SetLogFilePath(const std::filesystem::path& path) { PathSlot() = path; }

const std::filesystem::path& LogFilePath() { return PathSlot(); }

void CreateLogFile() { WriteWith("wb", "Tilvane log\n"); }

void WriteLogMessage(std::string_view text) { WriteWith("ab", text); }

}  // namespace tilvane
