// Opening input files without waiting on pipes and devices.
#include <fcntl.h>
#include <unistd.h>

#include <utility>

#include <sys/stat.h>

#include "platform/files.h"

namespace plat {

namespace {

// The descriptor of `file` opened for reading, blocking again once known to be a regular
// file; -1 when it is missing, unreadable or not a regular file.
int OpenRegularDescriptor(const std::filesystem::path& file) {
    // O_NONBLOCK: opening a FIFO for reading otherwise waits until a writer opens it.
    // The file type is then taken from the descriptor itself, so the name cannot be
    // swapped for something else between the test and the open.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat st {};
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

std::FILE* OpenRegularFileForReading(const std::filesystem::path& file) {
    const int fd = OpenRegularDescriptor(file);
    if (fd < 0) return nullptr;
    std::FILE* stream = ::fdopen(fd, "rb");
    if (!stream) ::close(fd);
    return stream;
}

std::optional<RegularFileDescriptor> RegularFileDescriptor::Open(
    const std::filesystem::path& file) {
    const int fd = OpenRegularDescriptor(file);
    if (fd < 0) return std::nullopt;
    return RegularFileDescriptor(fd);
}

RegularFileDescriptor::RegularFileDescriptor(RegularFileDescriptor&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)) {}

RegularFileDescriptor& RegularFileDescriptor::operator=(RegularFileDescriptor&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

RegularFileDescriptor::~RegularFileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
}

int RegularFileDescriptor::Release() {
    return std::exchange(fd_, -1);
}

}  // namespace plat
