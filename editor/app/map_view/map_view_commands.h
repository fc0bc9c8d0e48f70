// The map view's context menus as data: the items of the track editor's and the texture
// editor's menu with their texts and whether each is enabled, built afresh each time the
// menu opens so that it shows the state of that moment. The window turns the items into
// a real menu; everything here is display-free.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {
class Clipboard;
class Prompter;
}  // namespace plat

namespace tilvane {

struct MapMenuItem {
    int id = 0;  // 0: a separator
    std::string text;
    bool enabled = true;
    // The switch shapes when this is "Place Autoslide Switch" turned into a submenu.
    std::vector<MapMenuItem> submenu;
    bool IsSeparator() const { return id == 0; }
    bool IsSubmenu() const { return !submenu.empty(); }
};

// The menu texts, key names included: the keys themselves are bound by the view's key
// handler, never as accelerators of the menu.
namespace map_menu_text {
inline constexpr std::string_view kPlaceTangent = "Place Tangent";
inline constexpr std::string_view kPlaceCurve = "Place Curve";
inline constexpr std::string_view kPlaceSpline = "Place Spline";
inline constexpr std::string_view kPlaceAutoslideSwitch = "Place Autoslide Switch";
inline constexpr std::string_view kPlaceMstsTrack = "Place MSTS Track";
inline constexpr std::string_view kPlaceParallelTrack = "Place Parallel Track";
inline constexpr std::string_view kToggle = "Toggle";
inline constexpr std::string_view kDelete = "Delete";
inline constexpr std::string_view kAddControlPoint = "Add Control Point";
inline constexpr std::string_view kReproject = "Reproject";
inline constexpr std::string_view kSetEndpoint = "Set Endpoint";
inline constexpr std::string_view kAddAceToPalette = "Add Ace to Palette";
inline constexpr std::string_view kAddAllAcesToPalette = "Add All Aces to Palette";
inline constexpr std::string_view kAssignSelectedAce =
    "Assign Selected Ace                        Enter";
inline constexpr std::string_view kAssignKeepOrientation = "Assign Selected Ace - Keep Orientation";
inline constexpr std::string_view kRotate90 = "Rotate 90 degrees Clockwise                >";
inline constexpr std::string_view kRotate180 = "Rotate 180 degrees Clockwise";
inline constexpr std::string_view kRotate270 = "Rotate 270 degrees Clockwise              <";
inline constexpr std::string_view kMirrorHorizontal =
    "Mirror Horizontal                          Shift+>";
inline constexpr std::string_view kMirrorVertical =
    "Mirror Vertical                              Shift+< ";
inline constexpr std::string_view kResetTransformation = "Reset Transformation";
inline constexpr std::string_view kRandomize = "Randomize";
}  // namespace map_menu_text

// The submenu's text is read back into a buffer of this many characters.
inline constexpr std::size_t kMenuTextLimit = 100;

// What the view's commands need of the platform beyond the window: the system
// clipboard, a way to tell the user, and the wait cursor. Unset parts make the commands
// that need them do nothing.
struct MapViewCommandPlatform {
    plat::Clipboard* clipboard = nullptr;
    plat::Prompter* prompter = nullptr;
    std::function<void(bool)> busy;  // true: the wait cursor; false: the arrow again
};

}  // namespace tilvane
