// The remaining file-system calls the programs and tools need: private folders, links
// that must not be followed, files created new, whole writes to a descriptor, replacing
// renames.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include <sys/stat.h>

#include "platform/files.h"
#include "platform/files/write_steps.h"

namespace plat {

std::optional<std::filesystem::path> MakePrivateFolder(const std::filesystem::path& parent,
                                                       std::string_view prefix) {
    if (parent.empty()) return std::nullopt;
    // mkdtemp replaces the six trailing X's in the buffer with a name nobody holds, and makes that
    // folder with mode 0700. For example, parent "/tmp" and prefix "run" give "/tmp/runXXXXXX"
    // with those six letters replaced.
    std::string name = (parent / (std::string(prefix) + "XXXXXX")).string();
    if (::mkdtemp(name.data()) == nullptr) return std::nullopt;
    return std::filesystem::path(name);
}

std::optional<std::filesystem::path> MakeUniqueFolder(const std::filesystem::path& parent,
                                                      std::string_view prefix) {
    auto made = MakePrivateFolder(parent, prefix);
    if (!made) return std::nullopt;
    // mkdtemp makes the folder private; this one is an ordinary folder of the user's.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(made->c_str(), 0777 & ~mask);
    // A failed chmod goes unreported: the folder is still returned, only private.
    return made;
}

bool CanCreateFilesIn(const std::filesystem::path& folder) {
    // Adding an entry needs both write and search permission on the folder, checked for the real
    // user.
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

std::FILE* CreateFileNoFollow(const std::filesystem::path& file) {
    // O_NOFOLLOW refuses a symbolic link as the last component; an existing file is truncated, and
    // a new one gets 0600 less the umask.
    const int fd =
        ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    std::FILE* stream = ::fdopen(fd, "wb");
    if (!stream) ::close(fd);
    return stream;
}

bool IsSameFile(std::FILE* stream, const std::filesystem::path& path) {
    struct stat a {
    }, p{};
    // lstat compares a link at `path` as itself, so a link pointing at the open file gives false.
    return ::fstat(::fileno(stream), &a) == 0 && ::lstat(path.c_str(), &p) == 0 &&
           a.st_dev == p.st_dev && a.st_ino == p.st_ino;
}

bool WriteAllTo(int fd, std::span<const std::uint8_t> bytes) {
    const std::uint8_t* p = bytes.data();
    std::size_t size = bytes.size();
    // Loops over short writes. For example, 10 bytes written as 4 and then 6 end with size 0.
    while (size > 0) {
        NoteWriteStep();
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes counts as failure, so the loop cannot spin forever.
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

NewFile::NewFile(NewFile&& other) noexcept : fd_(other.fd_) {
    other.fd_ = -1;
}

NewFile& NewFile::operator=(NewFile&& other) noexcept {
    if (this != &other) {
        // The descriptor already held is closed before the other's is taken, so it is not lost.
        Close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

NewFile::~NewFile() {
    Close();
}

void NewFile::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

NewFile::CreateStatus NewFile::Create(const std::filesystem::path& file) {
    Close();
    NoteWriteStep();
    // O_EXCL and O_NOFOLLOW: a file of our own, never one that was there before.
    fd_ = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ >= 0) return CreateStatus::Created;
    // EEXIST is kept apart so that callers such as CreateTemp can try another name.
    return errno == EEXIST ? CreateStatus::AlreadyExists : CreateStatus::Failed;
}

bool NewFile::Write(const void* data, std::size_t size) {
    return fd_ >= 0 && WriteAllTo(fd_, {static_cast<const std::uint8_t*>(data), size});
}

bool NewFile::SyncAndClose() {
    if (fd_ < 0) return false;
    const int fd = fd_;
    // The member is cleared before fsync, so the object ends closed whatever the calls return.
    fd_ = -1;
    NoteWriteStep();
    if (::fsync(fd) != 0) {
        ::close(fd);
        return false;
    }
    return ::close(fd) == 0;
}

bool RenameReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    NoteWriteStep();
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool LinkFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    NoteWriteStep();
    // Unlike the rename above, link fails when `to` already exists.
    return ::link(from.c_str(), to.c_str()) == 0;
}

long ProcessId() {
    return static_cast<long>(::getpid());
}

}  // namespace plat
