// The File menu's list of the last four elevation files opened, newest first. It lives
// in an INI file of its own named after the program ("ravok2.ini" beside the settings
// file), section "[Recent File List]", entries "File1" to "File4", and is written each
// time it changes so that a crash loses nothing.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace ravok {

inline constexpr std::size_t kRecentFileCount = 4;
inline constexpr int kFirstRecentFileCommand = 57616;  // 57616..57619, newest first

class RecentFileList {
public:
    explicit RecentFileList(std::filesystem::path iniFile);

    // "ravok2.ini" in the folder of the settings file.
    static std::filesystem::path DefaultIniPath();

    const std::vector<std::string>& files() const { return files_; }

    // Puts `path` first (moving it up when it is already listed) and drops the oldest
    // beyond four; then saves.
    void Add(const std::string& path);
    // Takes the entry out (a file that could not be opened) and saves.
    void Remove(std::size_t index);

    // Reads the list; a missing or unreadable file gives an empty list.
    void Load();
    bool Save() const;

    // The menu text of entry `index`: "&1 /data/n40w105.hgt", with '&' in the path
    // doubled so it is shown and not taken for a mnemonic.
    static std::string MenuText(std::size_t index, const std::string& path);

private:
    std::filesystem::path ini_;
    std::vector<std::string> files_;
};

}  // namespace ravok
