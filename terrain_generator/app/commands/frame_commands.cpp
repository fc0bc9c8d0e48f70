/*
 * Carries out the main window's commands that need no window. Show DEM flips a stored flag, and
 * the two tool selectors set the current tool and its cursors. The check-mark update handlers read
 * those same fields back. FindHelpPage looks in the start folder and then the program folder, and
 * HelpPageNotShownMessage builds the fallback text around the page's path.
 */
#include "terrain_generator/app/commands/frame_commands.h"

#include <system_error>

#include "terrain_generator/app/state/command_ids.h"
#include "terrain_generator/app/state/ravok2_app.h"
#include "terrain_generator/app/state/ravok2_app_settings.h"

namespace ravok {

void ShowDemCommand(CRavok2App& app, plat::SettingsStore& store) {
    // Only 1 turns into 0; any other value, whether 0 or a stray 2, becomes 1.
    app.showdem = app.showdem == 1 ? 0 : 1;
    // The store comes after the flip, so the new value is the one saved.
    StoreSetting(app, store, "showdem");
}

void SelectZoomTool(CRavok2App& app) {
    app.arrowCursor = ToolCursor::Arrow;
    app.currentTool = kToolZoom;
    app.toolCursor = ToolCursor::Zoom;
}

void SelectTileTool(CRavok2App& app) {
    app.arrowCursor = ToolCursor::Arrow;
    app.currentTool = kToolTileSelect;
    app.toolCursor = ToolCursor::Arrow;
}

void RegisterFrameCommandStates(plat::CommandMap& map, const CRavok2App& app) {
    // The lambdas hold app by reference, so app must outlive the map's handlers. Each UI refresh
    // reads the current state again.
    map.OnUpdate(ids::kShowDem, [&app](plat::CommandUi& ui) { ui.SetCheck(app.showdem != 0); });
    map.OnUpdate(ids::kTileSelectTool,
                 [&app](plat::CommandUi& ui) { ui.SetCheck(app.currentTool == kToolTileSelect); });
    map.OnUpdate(ids::kZoomTool,
                 [&app](plat::CommandUi& ui) { ui.SetCheck(app.currentTool == kToolZoom); });
}

std::string HelpPageNotShownMessage(const std::filesystem::path& page) {
    return std::string(kMsgHelpNotOpened) + "\nOpen this page in a web browser:\n" + page.string();
}

std::filesystem::path FindHelpPage(const std::filesystem::path& startFolder,
                                   const std::filesystem::path& programFolder) {
    // The start folder is tried first. An empty folder is skipped, because joining it would look
    // up a bare kHelpPageName relative to the current directory.
    for (const std::filesystem::path& folder : {startFolder, programFolder}) {
        if (folder.empty()) continue;
        const std::filesystem::path page = folder / kHelpPageName;
        // The error_code overload keeps an unreadable or missing folder from throwing. Such a
        // folder counts as not found, and the next one is tried.
        std::error_code error;
        if (std::filesystem::is_regular_file(page, error)) return page;
    }
    return {};
}

}  // namespace ravok
