// Files read or written from their start, through the C library's buffered streams.
#include <cstdio>
#include <utility>

#include "platform/files.h"

namespace plat {

std::optional<FileStream> FileStream::Open(const std::filesystem::path& file, Mode mode) {
    // Replace truncates or creates the file, and any other mode appends. All modes are binary, so
    // bytes pass unchanged.
    const char* how = mode == Mode::Read ? "rb" : mode == Mode::Replace ? "wb" : "ab";
    std::FILE* stream = std::fopen(file.c_str(), how);
    if (!stream) return std::nullopt;
    return FileStream(stream);
}

FileStream::FileStream(FileStream&& other) noexcept
    : stream_(std::exchange(other.stream_, nullptr)), failed_(other.failed_) {}

// The stream held before is closed, and any failure to close it goes unreported.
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
    // A write error sticks: once failed_ is set, every later Write and Flush returns false without
    // touching the stream.
    if (!stream_ || failed_) return false;
    if (size > 0 && std::fwrite(data, 1, size, stream_) != size) failed_ = true;
    return !failed_;
}

bool FileStream::Flush() {
    if (!stream_ || failed_) return false;
    if (std::fflush(stream_) != 0) failed_ = true;
    return !failed_;
}

bool FileStream::Close() {
    if (!stream_) return false;
    // Success needs no earlier write failure plus a good final flush and fclose. The stream is
    // released either way, so a second Close returns false.
    const bool flushed = std::fflush(stream_) == 0;
    const bool closed = std::fclose(std::exchange(stream_, nullptr)) == 0;
    return !failed_ && flushed && closed;
}

}  // namespace plat
