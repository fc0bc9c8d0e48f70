/*
 * Builds the route search pattern and fills one showing's chooser state from the listed route
 * folders, telling the user through the prompter when the folder cannot be read.
 */
#include "editor/app/document/route_chooser.h"

#include "msts/route_folders.h"
#include "platform/prompts.h"

namespace tilvane {

std::string RouteSearchPattern(std::string_view mstsPath) {
    return std::string(mstsPath) + "/Routes/*";
}

bool OpenRouteChooser(RouteChooserState& state, plat::Prompter& prompter) {
    std::optional<std::vector<std::string>> routes = msts::ListRouteFolders(state.searchPattern);
    // A failed listing still leaves an empty list with selection -1, so the chooser opens empty.
    state.routes = routes ? std::move(*routes) : std::vector<std::string>();
    state.selection = state.routes.empty() ? -1 : 0;
    state.selectedRoute.clear();
    if (!routes) {
        prompter.Message(state.searchPattern + std::string(kMsgCantLocateRoutes));
        return false;
    }
    return true;
}

}  // namespace tilvane
