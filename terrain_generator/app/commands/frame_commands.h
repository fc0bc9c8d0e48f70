// The main window's own commands without their window: Show DEM, the two mouse tools
// (reached from the tool bar only) and where the help page is found.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/command_router.h"

namespace plat {
class SettingsStore;
}

namespace ravok {

class CRavok2App;

inline constexpr std::string_view kHelpPageName = "ravok.htm";
inline constexpr std::string_view kMsgHelpNotOpened =
    "The help file ravok.htm could not be opened.";

// Help Topics when nothing on the desktop could show the page: where it is, to open it
// in a browser by hand.
std::string HelpPageNotShownMessage(const std::filesystem::path& page);

// Show DEM: the view draws nothing at all while it is off. Toggles "showdem" and
// stores it at once; the caller repaints.
void ShowDemCommand(CRavok2App& app, plat::SettingsStore& store);

// The tools: the zoom tool shows its own cursor over the view, the tile-selection tool
// the arrow; once either has been chosen the window's own areas show the arrow.
void SelectZoomTool(CRavok2App& app);
void SelectTileTool(CRavok2App& app);

// Check marks of Show DEM and the two tools.
void RegisterFrameCommandStates(plat::CommandMap& map, const CRavok2App& app);

// The help page: the one in the folder the program was started in, else the one that
// ships beside the program. Empty when neither exists.
std::filesystem::path FindHelpPage(const std::filesystem::path& startFolder,
                                   const std::filesystem::path& programFolder);

}  // namespace ravok
