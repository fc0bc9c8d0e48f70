// The route chooser: the route folders of the MSTS installation in a sorted list, and
// "Manual Select..." to pick a route's ".trk" file anywhere. Select Route, the route
// check, Select Temporary Route and the distant-mountain steps all ask through it.
//
// This is the chooser without its window: what opening it lists and reports, what the
// manual pick does, and which folder the caller takes from the way it ended. The wx
// dialog (dialogs/wx/route_chooser_dialog.h) shows it; tests drive it directly.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {
class Prompter;
}

namespace ravok {

// The dialog's resource ids and texts.
inline constexpr int kRouteChooserTemplateId = 136;
inline constexpr int kRouteChooserWidthDlu = 182;
inline constexpr int kRouteChooserHeightDlu = 50;
inline constexpr int kRouteListId = 1018;
inline constexpr int kManualSelectId = 1022;
inline constexpr std::string_view kManualSelectLabel = "Manual Select...";
// The template's own caption, kept when no route folder is found.
inline constexpr std::string_view kRouteChooserTemplateCaption = "Select Route";

// The captions the callers set.
inline constexpr std::string_view kCaptionSelectRoute = "Select MSTS Route";
inline constexpr std::string_view kCaptionCheckRoute = "Select MSTS Route to Check";
inline constexpr std::string_view kCaptionTemporaryRoute = "Select temporary MSTS Route";

// Appended to the search pattern and shown when nothing matches it.
inline constexpr std::string_view kMsgCantLocateRoutes = "  Can't locate routes.";

// The manual pick's file chooser.
inline constexpr std::string_view kManualSelectTitle = "Select Route";
inline constexpr std::string_view kManualSelectExtension = "TRK";
inline constexpr std::string_view kManualSelectFilter = "Route Track File|*.trk||";

// The installation's route folder with a trailing separator, and the pattern that
// lists its routes.
std::string RoutesFolder(std::string_view mstsPath);
std::string RouteSearchPattern(std::string_view mstsPath);

// One chooser from opening to its end. Each use builds a new one.
struct RouteChooserState {
    std::string caption;              // set by the caller before opening
    std::string searchPattern;        // set by the caller; opening may append its message
    std::string windowCaption;        // what the window shows after opening
    std::vector<std::string> routes;  // the list, sorted
    int selection = -1;               // the entry selected, -1 when the list is empty
    std::string chosenFolder;         // the manual pick's folder, without a trailing separator
    std::int32_t manualSelection = 0;
    std::string selectedRoute;  // the list's text when the chooser ended with OK
};

// Opening: lists the folders matching the search pattern whose names do not begin
// with "." and selects the first; the window takes the caller's caption. When nothing
// matches, appends kMsgCantLocateRoutes to the pattern, shows it and answers false:
// the chooser still opens, with an empty list and the template's caption.
bool OpenRouteChooser(RouteChooserState& state, plat::Prompter& prompter);

// "Manual Select...": asks for a ".trk" file starting in the installation's route
// folder. True when one was picked: the chooser then ends as with OK. On cancel nothing
// changes and the chooser stays open.
bool ManualSelectRoute(RouteChooserState& state, plat::Prompter& prompter,
                       std::string_view mstsPath);

// Ending with OK: the list's current entry becomes selectedRoute.
void EndRouteChooserWithOk(RouteChooserState& state);

// How a chooser ended, as its callers see it.
struct RouteChoice {
    bool ok = false;  // ended with OK (or by a manual pick)
    std::int32_t manualSelection = 0;
    std::string chosenFolder;
    std::string selectedRoute;
};
RouteChoice ChoiceOf(const RouteChooserState& state, bool endedWithOk);

// The folder a caller goes on with: the manual pick's folder whenever the chooser was
// ended by one (even with an empty list, which is exactly when the user is told to pick
// manually), else the installation's route folder joined with the selected route,
// spelt as the folders are on disk.
// nullopt when there is no choice.
std::optional<std::string> ChosenRouteFolder(const RouteChoice& choice, std::string_view mstsPath);

// Shows a chooser and answers how it ended. The program's is the wx dialog; tests
// script one.
class RouteChooser {
public:
    virtual ~RouteChooser() = default;
    virtual RouteChoice Choose(std::string_view caption, std::string_view searchPattern) = 0;
};

}  // namespace ravok
