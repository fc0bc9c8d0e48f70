#include "terrain_generator/app/state/recent_file_list.h"

#include <algorithm>
#include <string_view>

#include "platform/files.h"
#include "platform/settings/settings_store.h"

namespace ravok {
namespace {

constexpr std::string_view kSection = "[Recent File List]";
// Four paths and their keys fit many times over; anything larger is not our file.
constexpr std::uintmax_t kMaxIniSize = 1 << 20;

// A line without its Windows line end; blanks belong to the path and stay.
std::string_view WithoutCarriageReturn(std::string_view s) {
    if (!s.empty() && s.back() == '\r') s.remove_suffix(1);
    return s;
}

}  // namespace

RecentFileList::RecentFileList(std::filesystem::path iniFile) : ini_(std::move(iniFile)) {}

std::filesystem::path RecentFileList::DefaultIniPath() {
    return plat::FileSettingsStore::DefaultPath().parent_path() / "ravok2.ini";
}

void RecentFileList::Add(const std::string& path) {
    // A line break in a name would end its entry early and could forge another.
    if (path.empty() || path.find_first_of("\r\n") != std::string::npos) return;
    files_.erase(std::remove(files_.begin(), files_.end(), path), files_.end());
    files_.insert(files_.begin(), path);
    if (files_.size() > kRecentFileCount) files_.resize(kRecentFileCount);
    Save();
}

void RecentFileList::Remove(std::size_t index) {
    if (index >= files_.size()) return;
    files_.erase(files_.begin() + static_cast<std::ptrdiff_t>(index));
    Save();
}

void RecentFileList::Load() {
    files_.clear();
    const plat::FileBytes read = plat::ReadWholeFile(ini_, kMaxIniSize);
    if (read.status != plat::ReadStatus::Ok) return;
    const std::string text(read.bytes.begin(), read.bytes.end());

    std::string slots[kRecentFileCount];
    bool inSection = false;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string_view line =
            WithoutCarriageReturn(std::string_view(text).substr(start, end - start));
        start = end + 1;
        if (!line.empty() && line.front() == '[') {
            inSection = line == kSection;
            continue;
        }
        if (!inSection || line.size() < 6 || line.substr(0, 4) != "File" || line[5] != '=')
            continue;
        const int number = line[4] - '0';
        if (number < 1 || number > static_cast<int>(kRecentFileCount)) continue;
        slots[number - 1] = std::string(line.substr(6));
    }
    for (const std::string& s : slots)
        if (!s.empty() && std::find(files_.begin(), files_.end(), s) == files_.end())
            files_.push_back(s);
}

bool RecentFileList::Save() const {
    std::string text = std::string(kSection) + "\n";
    for (std::size_t i = 0; i < files_.size(); ++i)
        text += "File" + std::to_string(i + 1) + "=" + files_[i] + "\n";
    std::error_code ignored;
    std::filesystem::create_directories(ini_.parent_path(), ignored);
    return plat::WriteFileAtomic(ini_, text.data(), text.size(), 0600);
}

std::string RecentFileList::MenuText(std::size_t index, const std::string& path) {
    // Appended piece by piece: GCC 12 takes "&" + a temporary string for an overlapping
    // copy and warns in optimised builds.
    std::string text = "&";
    text += std::to_string(index + 1);
    text += ' ';
    for (char c : path) {
        if (c == '&') text += '&';
        text += c;
    }
    return text;
}

}  // namespace ravok
