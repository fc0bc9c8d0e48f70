#pragma once

// Files for the fuzz targets' readers, kept out of the system temporary folder.
//
// Most readers take a path and do not care about its name: they get a memory file
// (memfd), reached by its /proc path, so a run writes nothing to any disk. Readers that
// need a real name or a folder get a scratch folder in the current folder (the build
// tree when the fuzzer runs as a test), made once per process and removed at exit.
// TMPDIR points at a folder of its own that must stay empty: a reader that leaves a
// file behind in the temporary folder is a finding like any crash.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <sys/mman.h>

#include "tests/support/temp_folder.h"

namespace fuzz_support {

// A failed check is a finding: it says where, then stops the fuzzer like a crash.
// (clang 14 has no std::source_location; its builtins give the caller's place.)
inline void Check(bool condition, const char* file = __builtin_FILE(),
                  int line = __builtin_LINE()) {
    if (condition) return;
    std::fprintf(stderr, "check failed at %s:%d\n", file, line);
    std::abort();
}

class MemoryFile {
public:
    MemoryFile() : fd_(::memfd_create("fuzz_input", 0)) {
        if (fd_ < 0) std::abort();
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    ~MemoryFile() { ::close(fd_); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    // Replaces the file's contents; every open of path() afterwards reads them from
    // the start.
    const std::string& Write(const std::uint8_t* data, std::size_t size) {
        if (::ftruncate(fd_, 0) != 0) std::abort();
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
            if (n <= 0) std::abort();
            done += static_cast<std::size_t>(n);
        }
        return path_;
    }
    const std::string& path() const { return path_; }

private:
    int fd_;
    std::string path_;
};

// A folder in the current folder, removed with its contents when the object goes (at
// exit for a static one). Its Write() throws when a file cannot be written, which stops
// the fuzzer like a crash.
class ScratchFolder : public test_support::TempFolder {
public:
    explicit ScratchFolder(const std::string& tag)
        : TempFolder(tag, std::filesystem::current_path()) {}

    // A link `name` in the folder to `target` (a memory file, so nothing is written).
    std::filesystem::path Link(const std::string& name, const std::filesystem::path& target) const {
        const std::filesystem::path link = path() / name;
        std::error_code ec;
        std::filesystem::remove(link, ec);
        std::filesystem::create_symlink(target, link, ec);
        if (ec) std::abort();
        return link;
    }
};

// The temporary folder the readers see while the fuzzer runs, in the current folder.
// Call Check() after every input.
class WatchedTempFolder {
public:
    WatchedTempFolder() : folder_("fuzz_tmp", std::filesystem::current_path()) {}
    void Check() const {
        if (!folder_.Names().empty()) {
            std::fprintf(stderr, "a reader left a file in the temporary folder %s\n",
                         folder_.path().c_str());
            std::abort();
        }
    }

private:
    test_support::TmpdirFolder folder_;
};

}  // namespace fuzz_support
