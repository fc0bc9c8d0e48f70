/*
 * Runs the route chooser without a window, with all of one chooser's state held in a single
 * RouteChooserState. OpenRouteChooser resets that state and fills the list from the route folder
 * search. ManualSelectRoute takes a folder from a picked ".trk" path, and EndRouteChooserWithOk
 * copies the selected list entry. ChoiceOf freezes how the chooser ended, and ChosenRouteFolder
 * turns that into the folder the caller loads. ChoiceOf must come after the ending step, because
 * selectedRoute is only filled there.
 */
#include "terrain_generator/app/route/route_chooser.h"

#include <filesystem>
#include <utility>

#include "msts/route_folders.h"
#include "platform/files.h"
#include "platform/prompts.h"

namespace ravok {
namespace {

// The folder found without regard to case, as on the installation's own system.
std::filesystem::path ResolveFolder(const std::string& folder) {
    // A leading "/" marks an absolute path, which is resolved from an empty base; anything else is
    // resolved from the current directory.
    if (!folder.empty() && folder.front() == '/') return plat::ResolvePath({}, folder);
    return plat::ResolvePath(".", folder);
}

}  // namespace

std::string RoutesFolder(std::string_view mstsPath) {
    return std::string(mstsPath) + "/Routes/";
}

std::string RouteSearchPattern(std::string_view mstsPath) {
    return RoutesFolder(mstsPath) + "*";
}

bool OpenRouteChooser(RouteChooserState& state, plat::Prompter& prompter) {
    // Everything is reset first, so nothing from an earlier list or pick survives, and selection
    // stays -1 until a route is listed.
    state.manualSelection = 0;
    state.routes.clear();
    state.selection = -1;
    std::optional<msts::RouteFolderSearch> found = msts::SearchRouteFolders(state.searchPattern);
    // An empty Routes folder still matches "." and "..": it opens an empty list without
    // a message.
    if (!found || !found->foundAnything) {
        state.searchPattern += kMsgCantLocateRoutes;
        prompter.Message(state.searchPattern);
        state.windowCaption = std::string(kRouteChooserTemplateCaption);
        return false;
    }
    state.routes = std::move(found->routes);
    // Sorted as the installation's own listing is: without regard to case.
    if (!state.routes.empty()) state.selection = 0;
    // The caller's caption is only taken on success; the failure path keeps the template's
    // caption.
    state.windowCaption = state.caption;
    return true;
}

bool ManualSelectRoute(RouteChooserState& state, plat::Prompter& prompter,
                       std::string_view mstsPath) {
    plat::OpenFileRequest request;
    request.title = std::string(kManualSelectTitle);
    request.defaultExtension = std::string(kManualSelectExtension);
    request.filters = plat::ParseFilterList(kManualSelectFilter);
    request.initialFolder = RoutesFolder(mstsPath);
    request.mustExist = true;
    const auto picked = prompter.OpenFiles(request);
    // A cancel, an empty answer or an empty first path all count as no pick and leave the state
    // untouched.
    if (!picked || picked->empty() || picked->front().empty()) return false;
    const std::string& path = picked->front();
    const std::size_t cut = path.find_last_of("/\\");
    // Either separator cuts: "C:/MSTS/Routes/Alps/Alps.trk" gives "C:/MSTS/Routes/Alps", a bare
    // "Alps.trk" gives ".", and "/Alps.trk" gives "/".
    state.chosenFolder = cut == std::string::npos ? std::string(1, '.')
                         : cut == 0               ? std::string(1, '/')
                                                  : path.substr(0, cut);
    // The flag makes ChosenRouteFolder use chosenFolder; selectedRoute is still filled from the
    // list but is then ignored.
    state.manualSelection = 1;
    EndRouteChooserWithOk(state);
    return true;
}

void EndRouteChooserWithOk(RouteChooserState& state) {
    // A selection outside the list leaves selectedRoute empty, which ChosenRouteFolder reads as no
    // choice.
    state.selectedRoute = state.selection >= 0 && state.selection < int(state.routes.size())
                              ? state.routes[std::size_t(state.selection)]
                              : std::string();
}

RouteChoice ChoiceOf(const RouteChooserState& state, bool endedWithOk) {
    RouteChoice choice;
    choice.ok = endedWithOk;
    // A cancelled chooser answers only the defaults, so a folder picked earlier cannot leak out.
    if (!endedWithOk) return choice;
    choice.manualSelection = state.manualSelection;
    choice.chosenFolder = state.chosenFolder;
    choice.selectedRoute = state.selectedRoute;
    return choice;
}

std::optional<std::string> ChosenRouteFolder(const RouteChoice& choice, std::string_view mstsPath) {
    if (!choice.ok) return std::nullopt;
    if (choice.manualSelection == 1) {
        if (choice.chosenFolder.empty()) return std::nullopt;
        return choice.chosenFolder;
    }
    // An empty selectedRoute means OK was pressed on an empty list without a manual pick.
    if (choice.selectedRoute.empty()) return std::nullopt;
    // Under the name the folder really has, which may differ in case ("ROUTES").
    return ResolveFolder(RoutesFolder(mstsPath) + choice.selectedRoute).string();
}

}  // namespace ravok
