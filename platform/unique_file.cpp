// Scratch files of a unique name, and the private folder that holds them.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include <sys/stat.h>

#include "platform/files.h"

namespace plat {

UniqueFile::~UniqueFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) ::unlink(path_.c_str());
}

bool UniqueFile::Create(const std::filesystem::path& folder, std::string_view pattern,
                        int suffixLength) {
    const std::string name = (folder / std::string(pattern)).string();
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    // mkstemps creates the file exclusively (mode 0600), so no link or other file of
    // that name is followed or reused.
    fd_ = ::mkstemps(buffer.data(), suffixLength);
    if (fd_ < 0) return false;
    path_ = buffer.data();
    return true;
}

bool UniqueFile::Write(std::span<const std::uint8_t> bytes) {
    if (fd_ < 0) return false;
    return WriteAllTo(fd_, bytes);
}

bool UniqueFile::Close() {
    if (fd_ < 0) return false;
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
}

bool MakeOwnFolder(const std::filesystem::path& folder) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    // A link planted under the folder's name is not followed.
    struct stat st {};
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace plat
