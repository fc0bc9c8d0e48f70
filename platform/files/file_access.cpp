// Whether a file may be written: the owner's write permission, and this process's.
#include <unistd.h>

#include <system_error>

#include "platform/files.h"

namespace plat {

bool IsReadOnlyFile(const std::filesystem::path& file) {
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(file, ec);
    if (ec || !std::filesystem::exists(status)) return false;
    // A file without its owner's write permission was made read-only on purpose, also
    // for a process (such as root's) that the permission does not stop.
    if ((status.permissions() & std::filesystem::perms::owner_write) ==
        std::filesystem::perms::none)
        return true;
    return ::access(file.c_str(), W_OK) != 0;
}

}  // namespace plat
