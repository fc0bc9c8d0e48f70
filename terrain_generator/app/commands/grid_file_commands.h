// The document's two commands on the loaded grid as a whole: "Save As..." writes it as
// an RVK grid file, "Merge DEM ..." reads one or more further elevation files into it.
// Both start in the remembered elevation folder ("dempath") and remember the folder of
// the file chosen, storing it at once. Both are enabled only while a grid is loaded and
// no long command runs.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/command_router.h"

namespace plat {
class SettingsStore;
}

namespace ravok {

class CRavok2App;
class CRavok2Doc;

inline constexpr std::string_view kSaveDemTitle = "Save DEM data";
inline constexpr std::string_view kSaveDemExtension = "RVK";
inline constexpr std::string_view kSaveDemFilter = "RAVOK RVK data|*.RVK||";
inline constexpr std::string_view kMsgErrorSavingFile = "Error Saving File";

inline constexpr std::string_view kMergeDemTitle = "Merge DEM data";
inline constexpr std::string_view kMsgSaveMergedGrid =
    "The merged DEM has not been saved.\nSave it as an RVK file?";
inline constexpr std::string_view kMergeDemExtension = "DEM";

struct GridFileHooks {
    // The document's update of all views (no hint: repaint everything).
    std::function<void()> updateAllViews;
    // Where the choosers start while no elevation folder is remembered.
    std::function<std::string()> currentFolder;
};

class CGridFileCommands {
public:
    CGridFileCommands(CRavok2App& app, CRavok2Doc& document, plat::SettingsStore& store,
                      GridFileHooks hooks = {});

    // Handlers and update handlers of Save As and Merge DEM.
    void Register(plat::CommandMap& map);
    bool Enabled() const;

    // Save As: asks for the file (and before replacing an existing one), remembers its
    // folder and writes the grid; "Error Saving File" when the file could not be
    // written whole, in which case an earlier file of that name is kept. True when the
    // grid was written; the grid is then no longer modified.
    bool OnSaveGridAs();

    // Before the grid is replaced (Open, a recent file, New) or the program ends: a
    // merged grid not saved since asks whether to save it as RVK. Yes saves through
    // Save As, No lets it go, Cancel keeps it. True when the caller may go on: nothing
    // to save, saved, or No.
    bool SaveModified();

    // Merge DEM: asks for any number of files and reads each into the grid in the
    // order chosen. A file that fails shows its reader's messages and "Merging DEM data
    // failed" and the next one is read; declining an XYZ file's height unit ends the
    // command there. A file read in marks the grid modified. The views are redrawn at
    // the end whatever happened.
    void OnMergeDem();

private:
    void StartInRememberedFolder();
    void RememberFolderOf(const std::string& path);

    CRavok2App& app_;
    CRavok2Doc& document_;
    plat::SettingsStore& store_;
    GridFileHooks hooks_;
};

}  // namespace ravok
