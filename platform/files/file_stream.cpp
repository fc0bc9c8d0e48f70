// Files read or written from their start, through the C library's buffered streams.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <utility>

#include <sys/stat.h>

#include "platform/files.h"
#include "platform/files/write_steps.h"

namespace plat {

namespace {

std::FILE* OpenPrivate(const std::filesystem::path& file, bool append) {
    // Non-blocking only for the open itself, so that a planted FIFO cannot hold it;
    // truncated only once it is known to be a file of its own.
    const int flags =
        O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | (append ? O_APPEND : 0);
    NoteWriteStep();
    const int fd = ::open(file.c_str(), flags, 0600);
    if (fd < 0) return nullptr;
    struct stat st {};
    // One name only: a hard link made to another file of this user is refused too.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 ||
        ::fcntl(fd, F_SETFL, append ? O_APPEND : 0) != 0 || (!append && ::ftruncate(fd, 0) != 0)) {
        ::close(fd);
        return nullptr;
    }
    std::FILE* stream = ::fdopen(fd, append ? "ab" : "wb");
    if (!stream) ::close(fd);
    return stream;
}

}  // namespace

std::optional<FileStream> FileStream::Open(const std::filesystem::path& file, Mode mode) {
    if (mode == Mode::ReplacePrivate || mode == Mode::AppendPrivate) {
        std::FILE* stream = OpenPrivate(file, mode == Mode::AppendPrivate);
        if (!stream) return std::nullopt;
        return FileStream(stream);
    }
    if (mode == Mode::Read) {
        std::FILE* stream = OpenRegularFileForReading(file);
        if (!stream) return std::nullopt;
        return FileStream(stream);
    }
    const char* how = mode == Mode::Replace ? "wb" : "ab";
    NoteWriteStep();
    std::FILE* stream = std::fopen(file.c_str(), how);
    if (!stream) return std::nullopt;
    return FileStream(stream);
}

FileStream::FileStream(FileStream&& other) noexcept
    : stream_(std::exchange(other.stream_, nullptr)), failed_(other.failed_) {}

FileStream& FileStream::operator=(FileStream&& other) noexcept {
    if (this != &other) {
        if (stream_) std::fclose(stream_);
        stream_ = std::exchange(other.stream_, nullptr);
        failed_ = other.failed_;
    }
    return *this;
}

FileStream::~FileStream() {
    if (stream_) std::fclose(stream_);
}

std::size_t FileStream::Read(void* into, std::size_t size) {
    return stream_ ? std::fread(into, 1, size, stream_) : 0;
}

bool FileStream::Write(const void* data, std::size_t size) {
    if (!stream_ || failed_) return false;
    NoteWriteStep();
    if (size > 0 && std::fwrite(data, 1, size, stream_) != size) failed_ = true;
    return !failed_;
}

bool FileStream::Flush() {
    if (!stream_ || failed_) return false;
    NoteWriteStep();
    if (std::fflush(stream_) != 0) failed_ = true;
    return !failed_;
}

bool FileStream::Close() {
    if (!stream_) return false;
    NoteWriteStep();
    const bool flushed = std::fflush(stream_) == 0;
    const bool closed = std::fclose(std::exchange(stream_, nullptr)) == 0;
    return !failed_ && flushed && closed;
}

}  // namespace plat
