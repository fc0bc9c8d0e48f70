// The terrain generator's document: the one persistent object that holds the elevation
// grid for the whole run. Every File Open, recent-file entry and command-line file
// arrives at OnOpenDocument on this same object, so nothing that holds a reference to
// the grid is left dangling by an open.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "terrain_generator/input/grid/elevation_grid.h"
#include "terrain_generator/input/grid/status_windows.h"

namespace plat {
class Prompter;
}

namespace ravok {

inline constexpr std::string_view kMsgLoadFailed = "Loading DEM data failed";
inline constexpr std::string_view kMsgMergeFailed = "Merging DEM data failed";

enum class LoadOutcome {
    Loaded,
    Failed,     // the reader has shown its own message
    Cancelled,  // the user declined a question before anything was read
    // The file could not be opened at all; the user has been told why, and no reader
    // ran. Nothing of the file was read, so no "failed" message follows.
    CannotOpen,
};

class CRavok2Doc;

// Reads one elevation file into the document's grid, replacing it or, when the grid's
// mergeMode is 1, merging into it. The file dispatch by name and contents plugs in here.
using ElevationFileLoader = std::function<LoadOutcome(CRavok2Doc&, const std::string& path)>;

class CRavok2Doc {
public:
    explicit CRavok2Doc(plat::Prompter& prompter);
    CRavok2Doc(const CRavok2Doc&) = delete;
    CRavok2Doc& operator=(const CRavok2Doc&) = delete;

    ElevationGrid& grid() { return grid_; }
    const ElevationGrid& grid() const { return grid_; }
    plat::Prompter& prompter() { return prompter_; }

    void SetFileLoader(ElevationFileLoader loader) { loader_ = std::move(loader); }

    // The height-unit question and the status window that loads and long commands
    // show. Not owned; null (the default) gives the silent windows.
    void SetStatusWindows(StatusWindows* windows) { windows_ = windows; }
    StatusWindows& statusWindows() { return windows_ ? *windows_ : silent_; }

    // The state in which no grid is loaded.
    bool OnNewDocument();

    // Resets the grid (nothing of an earlier file carries over: hemisphere 'N', empty
    // elevation range, no zone) and reads the file. A failed read shows
    // "Loading DEM data failed" and still answers true: the document stays open with
    // whatever the reader left. Answers false when the user cancelled or the file could
    // not be opened at all.
    bool OnOpenDocument(const std::string& path);
    // The same, answering how it went: Loaded and Failed leave the document open on the
    // file; Cancelled and CannotOpen leave it empty, naming no file.
    LoadOutcome OpenDocument(const std::string& path);

    // Whether the grid holds work that no file holds: set by a merge that read a file,
    // cleared by New, Open and a save of the grid. Every change is reported to the
    // listener (the window's title shows it).
    bool IsModified() const { return modified_; }
    void SetModified(bool modified);
    void SetModifiedListener(std::function<void(bool)> listener) {
        modifiedListener_ = std::move(listener);
    }

    // One file of the Merge DEM command: sets mergeMode and reads the file into the
    // loaded grid, which is then modified; a failure shows "Merging DEM data failed".
    // EndMerge clears mergeMode when the command ends, however it ends.
    LoadOutcome MergeElevationFile(const std::string& path);
    void EndMerge() { grid_.mergeMode = 0; }

private:
    LoadOutcome Load(const std::string& path);

    plat::Prompter& prompter_;
    ElevationGrid grid_;
    ElevationFileLoader loader_;
    StatusWindows* windows_ = nullptr;
    SilentStatusWindows silent_;
    bool modified_ = false;
    std::function<void(bool)> modifiedListener_;
};

}  // namespace ravok
