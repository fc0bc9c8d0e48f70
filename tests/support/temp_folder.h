#pragma once

// The one temporary folder of the tests, fuzz targets and benchmarks: a fresh folder for
// one test's (or one run's) files, removed with everything in it when it goes. It lies
// in the system temporary folder unless its user names another parent. TmpdirFolder
// below is also the process's temporary folder while it lives.

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace test_support {

class TempFolder {
public:
    // `tag` only makes a leftover folder easy to trace back to its tests.
    explicit TempFolder(
        const std::string& tag = "test",
        const std::filesystem::path& parent = std::filesystem::temp_directory_path()) {
        // The process id and a counter keep parallel programs and folders within one
        // program apart; the random part keeps a rerun off a stale folder of the same pid,
        // and a name that is taken all the same is passed over, never reused.
        static std::atomic<unsigned> counter{0};
        do {
            path_ =
                parent / (tag + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) +
                          "_" + std::to_string(std::random_device{}()));
        } while (!std::filesystem::create_directory(path_));
    }
    ~TempFolder() {
        // Tests that take away write or search rights must not leave the folder behind.
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    // Writes `bytes` as the file `name` in this folder and returns its path. A file that
    // cannot be written throws, so that a fixture that is not there is never read as a
    // bad file.
    std::filesystem::path Write(const std::string& name, const std::string& bytes) const {
        return Write(name, bytes.data(), bytes.size());
    }
    std::filesystem::path Write(const std::string& name, const void* data, std::size_t size) const {
        const std::filesystem::path file = path_ / name;
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        out.close();
        if (!out) throw std::runtime_error("cannot write the fixture " + file.string());
        return file;
    }

    // Empties the folder, keeping the folder itself.
    void Clear() const {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(path_, ec))
            std::filesystem::remove_all(entry.path(), ec);
    }

    // The names in the folder now.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(path_, ec))
            names.push_back(entry.path().filename().string());
        return names;
    }

private:
    std::filesystem::path path_;
};

// A TempFolder that is the process's temporary folder (TMPDIR) while it lives, so that
// whatever the code under test puts in "the temporary folder" lands in it, where Names()
// shows what was left behind. The TMPDIR before it comes back when it goes.
class TmpdirFolder : public TempFolder {
public:
    explicit TmpdirFolder(const std::string& tag, const std::filesystem::path& parent =
                                                      std::filesystem::temp_directory_path())
        : TempFolder(tag, parent) {
        if (const char* old = std::getenv("TMPDIR")) oldTmpdir_ = old;
        ::setenv("TMPDIR", path().c_str(), 1);
    }
    ~TmpdirFolder() {
        if (oldTmpdir_)
            ::setenv("TMPDIR", oldTmpdir_->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }

private:
    std::optional<std::string> oldTmpdir_;
};

}  // namespace test_support
