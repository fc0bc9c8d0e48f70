// The main window's placement across runs: its show command and its normal rectangle
// under "mainframe", as the Windows program kept them. A minimised window is never
// stored, so the placement of the run before stays; a stored placement is used only
// when it shows the window normal or maximised, and a rectangle that no display shows
// any more (a monitor unplugged since) is moved back onto the primary display.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "editor/app/bars/property_bar_state.h"
#include "platform/settings/settings_store.h"

namespace tilvane {

inline constexpr std::string_view kMainFrameSection = "mainframe";
inline constexpr int kDefaultSplitterHeight = 100;

// The show commands a placement holds, with the system's numbers.
inline constexpr int kShowNormal = 1;
inline constexpr int kShowMinimized = 2;
inline constexpr int kShowMaximized = 3;

struct WindowRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const WindowRect&) const = default;
};

struct WindowPlacement {
    int showCmd = kShowNormal;
    WindowRect normal;
    bool operator==(const WindowPlacement&) const = default;
};

// The stored placement, each value defaulting to its part of `current`.
WindowPlacement LoadWindowPlacement(const plat::Profile& profile, const WindowPlacement& current);

// What to apply of `stored`: nullopt (keep the window as it is) for a show command
// other than normal or maximised, or an empty rectangle; otherwise the placement with
// its rectangle moved wholly onto the primary display (the first of `displays`) when
// no display holds a part of it big enough to grab.
std::optional<WindowPlacement> PlacementToApply(const WindowPlacement& stored,
                                                const std::vector<ScreenArea>& displays);

// Stores the placement unless the window is minimised. True when it was written.
bool SaveWindowPlacement(plat::Profile& profile, const WindowPlacement& placement);

// The height of the splitter's upper pane: stored, or 100; never below 1.
int LoadSplitterHeight(const plat::Profile& profile);
bool SaveSplitterHeight(plat::Profile& profile, int height);

}  // namespace tilvane
