// Scratch files that running copies of a program share a folder for, and the private
// folder that holds them.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include <sys/file.h>
#include <sys/stat.h>

#include "platform/files.h"
#include "platform/files/write_steps.h"

namespace plat {

namespace {

bool SameInode(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes `file` when nobody holds its lock and the name still stands for the file that
// was locked (not one made since under it).
void RemoveIfAbandoned(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return;
    struct stat opened {
    }, named{};
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(file.c_str(), &named) == 0 &&
        SameInode(opened, named)) {
        NoteWriteStep();
        ::unlink(file.c_str());
    }
    ::close(fd);
}

enum class Made { Yes, Taken, Failed };

// Creates `file` exclusively and locks it. Taken when the name is in use, or when the new
// file was removed as abandoned by another copy before it could be locked.
Made CreateLockedFile(const std::string& file, int& fd, int& lock) {
    NoteWriteStep();
    fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return errno == EEXIST ? Made::Taken : Made::Failed;
    struct stat opened {
    }, named{};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 &&
        ::lstat(file.c_str(), &named) == 0 && SameInode(opened, named)) {
        // The lock lives as long as one descriptor of this opening does: the second one
        // keeps it once the writing is closed.
        lock = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (lock >= 0) return Made::Yes;
        const int saved = errno;
        ::unlink(file.c_str());
        ::close(fd);
        fd = -1;
        errno = saved;
        return Made::Failed;
    }
    ::close(fd);
    fd = -1;
    return Made::Taken;
}

}  // namespace

ScratchFile::~ScratchFile() {
    if (fd_ >= 0) ::close(fd_);
    // Removed while still locked, so no other copy can take the name for abandoned and
    // remove a file that has been made since.
    if (!path_.empty()) {
        NoteWriteStep();
        ::unlink(path_.c_str());
    }
    if (lock_ >= 0) ::close(lock_);
}

bool ScratchFile::Create(const std::filesystem::path& folder, std::string_view name) {
    const std::filesystem::path usual = folder / std::string(name);
    const std::string stem = usual.stem().string();
    const std::string extension = usual.extension().string();
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The usual name first, cleared of what a killed copy left; then names of this
        // process's own, while another copy's file holds the usual one.
        const std::string file = attempt < 2
                                     ? usual.string()
                                     : (folder / (stem + "-" + std::to_string(::getpid()) + "-" +
                                                  std::to_string(counter++) + extension))
                                           .string();
        switch (CreateLockedFile(file, fd_, lock_)) {
        case Made::Yes:
            path_ = file;
            return true;
        case Made::Failed:
            return false;
        case Made::Taken:
            if (attempt == 0) RemoveIfAbandoned(file);
            break;
        }
    }
    errno = EEXIST;
    return false;
}

bool ScratchFile::Write(std::span<const std::uint8_t> bytes) {
    if (fd_ < 0) return false;
    NoteWriteStep();
    return WriteAllTo(fd_, bytes);
}

bool ScratchFile::Close() {
    if (fd_ < 0) return false;
    const int fd = fd_;
    fd_ = -1;
    NoteWriteStep();
    return ::close(fd) == 0;
}

void RemoveAbandonedScratchFiles(const std::filesystem::path& folder, std::string_view pattern) {
    const auto files = FindFiles(folder, pattern);
    if (!files) return;
    for (const DirEntry& e : *files)
        if (!e.isDirectory) RemoveIfAbandoned(folder / e.name);
}

bool MakeOwnFolder(const std::filesystem::path& folder) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    // A link planted under the folder's name is not followed.
    struct stat st {};
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace plat
