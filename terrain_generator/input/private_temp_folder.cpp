/*
 * Creates a uniquely named private folder and owns it: the folder and everything in it are removed
 * when the owner is destroyed or assigned over. A moved-from owner holds an empty path and removes
 * nothing.
 */
#include "terrain_generator/input/private_temp_folder.h"

#include <system_error>
#include <utility>

#include "platform/files.h"

namespace ravok {

namespace fs = std::filesystem;

std::optional<PrivateTempFolder> PrivateTempFolder::CreateIn(const fs::path& parent) {
    auto folder = plat::MakePrivateFolder(parent, "ravok_temp.");
    if (!folder) return std::nullopt;
    return PrivateTempFolder(std::move(*folder));
}

// Tries the current folder when files can be created there, then the system temp folder, then
// "/tmp"; nullopt when all fail.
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
        // The folder held before is removed before the other's is taken.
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
