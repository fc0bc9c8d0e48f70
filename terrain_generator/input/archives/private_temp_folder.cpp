#include "terrain_generator/input/archives/private_temp_folder.h"

#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/files.h"

namespace ravok {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPrefix = "ravok_temp.";

// The process a folder "ravok_temp.<pid>.XXXXXX" belongs to, or nullopt for any other
// name (folders of older runs named without a process are left alone).
std::optional<long> OwnerOf(const std::string& name) {
    if (name.compare(0, kPrefix.size(), kPrefix) != 0) return std::nullopt;
    std::size_t pos = kPrefix.size();
    long pid = 0;
    const std::size_t start = pos;
    while (pos < name.size() && name[pos] >= '0' && name[pos] <= '9' && pos - start < 10)
        pid = pid * 10 + (name[pos++] - '0');
    if (pos == start || pos >= name.size() || name[pos] != '.' || pid <= 0) return std::nullopt;
    return pid;
}

// A load that was killed (or crashed) never removed its folder, and an expansion may
// have left hundreds of megabytes in it. Each new folder first removes those of runs
// that no longer exist. A process id that has been taken again keeps its folder until a
// later run; nothing of a run still alive is touched.
void RemoveFoldersOfEndedRuns(const fs::path& parent) {
    std::error_code ec;
    const long self = plat::ProcessId();
    for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
        const std::optional<long> owner = OwnerOf(it->path().filename().string());
        if (!owner || *owner == self) continue;
        std::error_code probe;
        if (fs::exists(fs::path("/proc") / std::to_string(*owner), probe) || probe) continue;
        if (!fs::is_directory(fs::symlink_status(it->path(), probe)) || probe) continue;
        fs::remove_all(it->path(), probe);  // never follows a link out of the folder
    }
}

}  // namespace

std::optional<PrivateTempFolder> PrivateTempFolder::CreateIn(const fs::path& parent) {
    RemoveFoldersOfEndedRuns(parent);
    const std::string prefix = std::string(kPrefix) + std::to_string(plat::ProcessId()) + ".";
    auto folder = plat::MakePrivateFolder(parent, prefix);
    if (!folder) return std::nullopt;
    return PrivateTempFolder(std::move(*folder));
}

std::optional<PrivateTempFolder> PrivateTempFolder::Create() {
    std::error_code ec;
    const fs::path current = fs::current_path(ec);
    if (!ec && plat::CanCreateFilesIn(current))
        if (auto folder = CreateIn(current)) return folder;
    // A desktop launcher often starts the program in "/" or a read-only folder.
    const fs::path system = fs::temp_directory_path(ec);
    if (!ec)
        if (auto folder = CreateIn(system)) return folder;
    return CreateIn("/tmp");
}

PrivateTempFolder::PrivateTempFolder(PrivateTempFolder&& other) noexcept
    : path_(std::move(other.path_)) {
    other.path_.clear();
}

PrivateTempFolder& PrivateTempFolder::operator=(PrivateTempFolder&& other) noexcept {
    if (this != &other) {
        Remove();
        path_ = std::move(other.path_);
        other.path_.clear();
    }
    return *this;
}

PrivateTempFolder::~PrivateTempFolder() {
    Remove();
}

void PrivateTempFolder::Remove() noexcept {
    if (path_.empty()) return;
    std::error_code ec;
    fs::remove_all(path_, ec);  // removes symbolic links themselves, not their targets
    path_.clear();
}

}  // namespace ravok
