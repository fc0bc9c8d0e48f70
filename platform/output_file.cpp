// An output file that appears complete or not at all.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

#include "platform/files.h"

namespace plat {

OutputFile::~OutputFile() {
    Discard();
}

void OutputFile::Discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

bool OutputFile::Open(const std::filesystem::path& target, std::string_view tag) {
    Discard();
    failed_ = false;
    const std::string name = target.string();
    if (name.empty() || name.size() >= PATH_MAX) return false;
    target_ = target;
    // The new file lives in the target's folder so that the rename cannot cross file
    // systems. O_EXCL and O_NOFOLLOW make sure it is a file of our own, never one that was
    // there before; the name only has to differ from those already present.
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = name + "." + std::string(tag) + "-" +
                                      std::to_string(ProcessId()) + "-" + std::to_string(attempt) +
                                      ".tmp";
        if (candidate.size() >= PATH_MAX) return false;
        fd_ = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            temp_ = candidate;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

bool OutputFile::Write(const void* data, std::size_t size) {
    if (fd_ < 0 || failed_) return false;
    if (!WriteAllTo(fd_, {static_cast<const std::uint8_t*>(data), size})) failed_ = true;
    return !failed_;
}

bool OutputFile::Commit() {
    if (fd_ < 0 || failed_) return false;
    const int fd = fd_;
    fd_ = -1;
    if (::fsync(fd) != 0) {
        ::close(fd);
        return false;
    }
    if (::close(fd) != 0) return false;
    if (::rename(temp_.c_str(), target_.c_str()) != 0) return false;
    temp_.clear();
    return true;
}

}  // namespace plat
