// The folder a load of a compressed or archived elevation file works in: made afresh
// for each load with mkdtemp, so it is private to this run (mode 0700, a name nobody
// else can guess or plant in advance), and removed with everything in it when the load
// ends, however it ends.
#pragma once

#include <filesystem>
#include <optional>

namespace ravok {

class PrivateTempFolder {
public:
    // A new "ravok_temp.<process id>.XXXXXX" in the current folder when it is writable,
    // else in the system's temporary folder ($TMPDIR, then /tmp). nullopt when neither
    // works. Folders left there by runs that have ended (killed during a load) are
    // removed first.
    static std::optional<PrivateTempFolder> Create();
    // The same in `parent` only.
    static std::optional<PrivateTempFolder> CreateIn(const std::filesystem::path& parent);

    PrivateTempFolder(PrivateTempFolder&& other) noexcept;
    PrivateTempFolder& operator=(PrivateTempFolder&& other) noexcept;
    PrivateTempFolder(const PrivateTempFolder&) = delete;
    PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;
    // Removes the folder; links inside it are removed, never followed.
    ~PrivateTempFolder();

    const std::filesystem::path& path() const { return path_; }

private:
    explicit PrivateTempFolder(std::filesystem::path path) : path_(std::move(path)) {}
    void Remove() noexcept;
    std::filesystem::path path_;
};

}  // namespace ravok
