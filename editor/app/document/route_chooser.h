// The route chooser without its window: which route folders it offers, what it says
// when the installation's route folder cannot be read, and what it answers. The wx
// dialog (wx/route_chooser_dialog.h) only shows this; the document asks through
// RouteChooser, so its tests can answer without a display.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {
class Prompter;
}

namespace tilvane {

// The dialog's resource ids, caption and size.
inline constexpr int kSelectRouteTemplateId = 134;
inline constexpr std::string_view kSelectRouteCaption = "Select Route";
inline constexpr int kSelectRouteWidthDlu = 188;
inline constexpr int kSelectRouteHeightDlu = 50;
inline constexpr int kRouteComboId = 1000;

// Appended to the search pattern in the message shown when the folder cannot be read.
inline constexpr std::string_view kMsgCantLocateRoutes = "  Can't locate routes.";

// The pattern that lists the installation's routes: "<mstsPath>/Routes/*".
std::string RouteSearchPattern(std::string_view mstsPath);

// One showing of the chooser.
struct RouteChooserState {
    std::string searchPattern;        // set by the caller; never changed
    std::vector<std::string> routes;  // the list as offered
    int selection = -1;               // the entry selected first, -1 for an empty list
    std::string selectedRoute;        // the edit field's text when the chooser ended with OK
};

// Opening: fills the list with the route folders (msts::ListRouteFolders: folders only,
// no names beginning with ".", sorted without regard to case) and selects its first
// entry. When the folder cannot be read, shows the pattern followed by
// kMsgCantLocateRoutes and answers false; the chooser still opens, empty, and the user
// may type a name or cancel.
bool OpenRouteChooser(RouteChooserState& state, plat::Prompter& prompter);

// Shows the chooser over `searchPattern`: the name chosen or typed when it ended with
// OK (possibly empty), nullopt when it was cancelled.
class RouteChooser {
public:
    virtual ~RouteChooser() = default;
    virtual std::optional<std::string> Choose(std::string_view searchPattern) = 0;
};

}  // namespace tilvane
