// What the property bar keeps across runs: its six sizes (docked at the top or bottom,
// at the left or right, floating), under the names the docking-bar kit used, and its
// docking layout as our own short text. Nobody else reads the layout, so its format is
// free; a stored layout that does not parse, or that would put the bar off the screen,
// is ignored and the default layout is used.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/settings/settings_store.h"

namespace tilvane {

// The profile name the bar's state is kept under, and the bar's control id.
inline constexpr std::string_view kPropertyBarProfileName = "property bar";
inline constexpr int kPropertyBarId = 123;
// The value of "property bar" that holds the layout text.
inline constexpr std::string_view kPropertyBarLayoutValue = "layout";

struct BarSize {
    int cx = 0;
    int cy = 0;
    bool operator==(const BarSize&) const = default;
};

struct PropertyBarSizes {
    BarSize horz;  // docked at the top or bottom
    BarSize vert;  // docked at the left or right
    BarSize floating;
    bool operator==(const PropertyBarSizes&) const = default;
};

// "property bar-SCBar-123".
std::string PropertyBarSizesSection();

// Each of the six values defaults to its part of `current` and is raised to `minimum`.
PropertyBarSizes LoadPropertyBarSizes(const plat::Profile& profile, const PropertyBarSizes& current,
                                      BarSize minimum);
bool SavePropertyBarSizes(plat::Profile& profile, const PropertyBarSizes& sizes);

enum class BarDock { Left, Right, Top, Bottom, Floating };

struct PropertyBarLayout {
    BarDock dock = BarDock::Left;
    bool visible = true;
    int floatX = 0;  // screen position of the floating bar
    int floatY = 0;
    bool operator==(const PropertyBarLayout&) const = default;
};

// "dock=left;visible=1;x=0;y=0".
std::string FormatPropertyBarLayout(const PropertyBarLayout& layout);
// Nullopt for text that is not exactly such a layout.
std::optional<PropertyBarLayout> ParsePropertyBarLayout(std::string_view text);

struct ScreenArea {
    int x = 0, y = 0, width = 0, height = 0;
};

// The stored layout when it parses and, floating, keeps the bar's title on the screen;
// nullopt otherwise (the caller keeps the default layout).
std::optional<PropertyBarLayout> LoadPropertyBarLayout(const plat::Profile& profile,
                                                       const PropertyBarSizes& sizes,
                                                       const ScreenArea& screen);
bool SavePropertyBarLayout(plat::Profile& profile, const PropertyBarLayout& layout);

}  // namespace tilvane
