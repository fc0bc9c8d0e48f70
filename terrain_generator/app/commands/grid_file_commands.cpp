/*
 * Carries out Save As and Merge DEM on the loaded grid. Both handlers check Enabled first and fill
 * an empty "dempath" from the currentFolder hook. They then ask the document's prompter for files
 * and store the chosen file's folder before reading or writing. SaveModified reuses OnSaveGridAs,
 * so a Yes answer goes through the same chooser and the same error path. Either hook may be left
 * empty and is then skipped.
 */
#include "terrain_generator/app/commands/grid_file_commands.h"

#include "platform/prompts.h"
#include "terrain_generator/app/state/command_ids.h"
#include "terrain_generator/app/state/elevation_file_open.h"
#include "terrain_generator/app/state/ravok2_app.h"
#include "terrain_generator/app/state/ravok2_app_settings.h"
#include "terrain_generator/input/file_open/rvk_file.h"
#include "terrain_generator/input/grid/terrain_document.h"

namespace ravok {

CGridFileCommands::CGridFileCommands(CRavok2App& app, CRavok2Doc& document,
                                     plat::SettingsStore& store, GridFileHooks hooks)
    : app_(app), document_(document), store_(store), hooks_(std::move(hooks)) {}

bool CGridFileCommands::Enabled() const {
    // The update handlers use this to enable the commands, and the handlers check it again because
    // a command may run after the state changed.
    return document_.grid().IsLoaded() && !app_.busy();
}

void CGridFileCommands::Register(plat::CommandMap& map) {
    map.On(ids::kSaveAs, [this] { OnSaveGridAs(); });
    map.OnUpdate(ids::kSaveAs, [this](plat::CommandUi& ui) { ui.Enable(Enabled()); });
    map.On(ids::kMergeDem, [this] { OnMergeDem(); });
    map.OnUpdate(ids::kMergeDem, [this](plat::CommandUi& ui) { ui.Enable(Enabled()); });
}

void CGridFileCommands::StartInRememberedFolder() {
    // Only an empty dempath is filled, so a folder remembered earlier wins over the current
    // folder. Without the hook, dempath stays empty.
    if (app_.dempath.empty() && hooks_.currentFolder) app_.dempath = hooks_.currentFolder();
}

void CGridFileCommands::RememberFolderOf(const std::string& path) {
    // The folder is stored before the file is read or written, so it stays remembered even when
    // that step fails.
    app_.dempath = FolderWithSeparator(path);
    StoreSetting(app_, store_, "dempath");
}

bool CGridFileCommands::OnSaveGridAs() {
    // A command already queued when the grid went away, or a run started, does nothing.
    if (!Enabled()) return false;
    StartInRememberedFolder();
    plat::SaveFileRequest request;
    request.title = kSaveDemTitle;
    request.defaultExtension = kSaveDemExtension;
    request.filters = plat::ParseFilterList(kSaveDemFilter);
    request.initialFolder = app_.dempath;
    request.askOverwrite = true;
    const std::optional<std::string> path = document_.prompter().SaveFile(request);
    // Both a cancelled chooser (no value) and an empty path count as not saved.
    if (!path || path->empty()) return false;

    RememberFolderOf(*path);
    // Only a return of 1 counts as success. Any other value shows the error and leaves the
    // modified flag set.
    if (SaveRvkFile(*path, document_.grid()) != 1) {
        document_.prompter().Message(kMsgErrorSavingFile);
        return false;
    }
    // The flag is cleared only after a full write, so SaveModified stops asking.
    document_.SetModified(false);
    return true;
}

bool CGridFileCommands::SaveModified() {
    // An unmodified or unloaded grid has nothing to lose, so the caller may go on.
    if (!document_.IsModified() || !document_.grid().IsLoaded()) return true;
    switch (document_.prompter().Message(kMsgSaveMergedGrid, plat::MessageButtons::YesNoCancel,
                                         plat::MessageIcon::Question)) {
    case plat::Answer::Yes:
        // A save that was cancelled or failed keeps the grid, so nothing is lost.
        return OnSaveGridAs();
    case plat::Answer::No:
        return true;
    // Cancel, or any answer other than Yes or No, keeps the grid and stops the caller.
    default:
        return false;
    }
}

void CGridFileCommands::OnMergeDem() {
    if (!Enabled()) return;
    StartInRememberedFolder();
    plat::OpenFileRequest request;
    request.title = kMergeDemTitle;
    request.defaultExtension = kMergeDemExtension;
    request.filters = plat::ParseFilterList(kOpenDemFilter);
    request.initialFolder = app_.dempath;
    request.mustExist = true;
    request.multiSelect = true;
    const std::optional<std::vector<std::string>> files = document_.prompter().OpenFiles(request);
    // No value means the chooser was cancelled. In that case nothing is merged, and EndMerge and
    // the repaint are skipped.
    if (!files) return;

    for (const std::string& path : *files) {
        // The folder is remembered for each file in turn, so the last file's folder is the one
        // kept.
        RememberFolderOf(path);
        // The document shows "Merging DEM data failed" itself; only a declined height
        // unit ends the command.
        if (document_.MergeElevationFile(path) == LoadOutcome::Cancelled) break;
    }
    // This runs once after the loop, whether the files were read, failed or were left unread after
    // a Cancelled.
    document_.EndMerge();
    if (hooks_.updateAllViews) hooks_.updateAllViews();
}

}  // namespace ravok
