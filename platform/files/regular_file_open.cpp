// Opening input files without waiting on pipes and devices.
#include "platform/files/regular_file_open.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include <sys/stat.h>

#include "platform/files.h"

namespace plat {

int OpenRegularDescriptor(const std::filesystem::path& file, bool readWrite,
                          RegularOpenFailure* failure) {
    // With no `failure` pointer given, the outcome goes into a local that is dropped, so the code
    // below can always assign it.
    RegularOpenFailure unused;
    RegularOpenFailure& why = failure ? *failure : unused;
    why = RegularOpenFailure::None;
    // O_NONBLOCK: opening a FIFO for reading otherwise waits until a writer opens it.
    // The file type is then taken from the descriptor itself, so the name cannot be
    // swapped for something else between the test and the open.
    const int fd = ::open(file.c_str(), (readWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // ENOTDIR means a part of the path is not a folder, so it is reported as Missing like
        // ENOENT. Every other open error counts as Unreadable.
        why = (errno == ENOENT || errno == ENOTDIR) ? RegularOpenFailure::Missing
                                                    : RegularOpenFailure::Unreadable;
        return -1;
    }
    struct stat st {};
    // A pipe, device or folder opens without waiting because of O_NONBLOCK, and only its type,
    // read from the descriptor, refuses it here.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
        why = RegularOpenFailure::NotRegular;
        ::close(fd);
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    // Only O_NONBLOCK is cleared; every other status flag is kept.
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        why = RegularOpenFailure::Unreadable;
        ::close(fd);
        return -1;
    }
    return fd;
}

std::FILE* OpenRegularFileForReading(const std::filesystem::path& file) {
    const int fd = OpenRegularDescriptor(file, false);
    if (fd < 0) return nullptr;
    std::FILE* stream = ::fdopen(fd, "rb");
    // When fdopen fails, no stream owns the descriptor, so it is closed here.
    if (!stream) ::close(fd);
    return stream;
}

std::optional<std::string> WhyFileCannotBeRead(const std::filesystem::path& file) {
    RegularOpenFailure failure = RegularOpenFailure::None;
    errno = 0;
    const int fd = OpenRegularDescriptor(file, false, &failure);
    // errno is captured before stat below can overwrite it. When no error was recorded, EIO's text
    // is reported instead.
    const int error = errno;
    if (fd >= 0) {
        ::close(fd);
        return std::nullopt;
    }
    if (failure == RegularOpenFailure::NotRegular) {
        struct stat st {};
        // stat follows links, so a link to a folder is also reported with EISDIR's text.
        if (::stat(file.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
        return std::string("Not a regular file");
    }
    return std::string(std::strerror(error ? error : EIO));
}

std::optional<RegularFileDescriptor> RegularFileDescriptor::Open(
    const std::filesystem::path& file) {
    const int fd = OpenRegularDescriptor(file, false);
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
    // After Release the caller owns the descriptor; the destructor then sees -1 and closes
    // nothing.
    return std::exchange(fd_, -1);
}

}  // namespace plat
