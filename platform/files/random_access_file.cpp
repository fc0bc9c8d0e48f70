// Reading and writing a regular file in place, at offsets.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include <sys/stat.h>

#include "platform/files.h"
#include "platform/files/regular_file_open.h"
#include "platform/files/write_steps.h"

namespace plat {

std::optional<RandomAccessFile> RandomAccessFile::Open(const std::filesystem::path& file,
                                                       Mode mode) {
    // Only Mode::ReadWrite opens for writing; with any other mode the descriptor is read-only, and
    // WriteAt on it returns false.
    const int fd = OpenRegularDescriptor(file, mode == Mode::ReadWrite);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    // Size and modification time are taken once, from the opened descriptor; WriteAt never updates
    // them.
    return RandomAccessFile(fd, static_cast<std::uint64_t>(st.st_size),
                            Stamp{static_cast<std::int64_t>(st.st_mtim.tv_sec),
                                  static_cast<std::int64_t>(st.st_mtim.tv_nsec)});
}

// The moved-from object is left holding -1, so its destructor does not close the descriptor it
// handed over.
RandomAccessFile::RandomAccessFile(RandomAccessFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(other.size_), modified_(other.modified_) {}

RandomAccessFile& RandomAccessFile::operator=(RandomAccessFile&& other) noexcept {
    if (this != &other) {
        // The descriptor this object owned is closed first, or it would stay open with nothing
        // owning it.
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        size_ = other.size_;
        modified_ = other.modified_;
    }
    return *this;
}

RandomAccessFile::~RandomAccessFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool RandomAccessFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) const {
    // False on a short read. For example, a 10-byte file read at offset 6 into 8 bytes gives 4.
    return ReadUpTo(offset, into) == into.size();
}

std::size_t RandomAccessFile::ReadUpTo(std::uint64_t offset, std::span<std::uint8_t> into) const {
    std::size_t done = 0;
    while (done < into.size()) {
        const ssize_t got =
            ::pread(fd_, into.data() + done, into.size() - done, static_cast<off_t>(offset + done));
        // A read cut short by a signal is retried. End of file or an error stops the loop and
        // keeps the count read so far.
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

bool RandomAccessFile::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    const std::uint8_t* from = bytes.data();
    std::size_t count = bytes.size();
    while (count > 0) {
        NoteWriteStep();
        // A partial write moves the source and offset on. For example, 100 bytes taken as 60 and
        // then 40 need two passes.
        const ssize_t put = ::pwrite(fd_, from, count, static_cast<off_t>(offset));
        // Bytes written before a failed or zero-byte write stay in the file.
        if (put <= 0) return false;
        from += put;
        offset += static_cast<std::uint64_t>(put);
        count -= static_cast<std::size_t>(put);
    }
    return true;
}

}  // namespace plat
