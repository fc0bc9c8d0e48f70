/*
 * Reads and writes the main window's show command, normal rectangle and splitter height in the
 * profile's main-frame section, and decides whether a stored placement may be applied.
 * PlacementToApply takes what LoadWindowPlacement read and refuses other show commands and empty
 * rectangles. It keeps a rectangle that some display can grab by its top edge, and otherwise
 * shrinks and moves it onto the first display given.
 */
#include "editor/app/frame/window_placement.h"

#include <algorithm>

namespace tilvane {
namespace {

// How much of the window's top edge must lie on a display for the user to grab it.
constexpr int kGrabWidth = 40;
constexpr int kGrabHeight = 20;

// Intersects the window's top strip, kGrabHeight tall, with the display. For example, a window
// from x 1900 to 2500 on a display 1920 wide overlaps it by 20 pixels, under kGrabWidth, so it
// cannot be grabbed there.
bool Grabbable(const WindowRect& r, const ScreenArea& d) {
    const int left = std::max(r.left, d.x), right = std::min(r.right, d.x + d.width);
    const int top = std::max(r.top, d.y), bottom = std::min(r.top + kGrabHeight, d.y + d.height);
    return right - left >= kGrabWidth && bottom - top >= kGrabHeight;
}

}  // namespace

WindowPlacement LoadWindowPlacement(const plat::Profile& profile, const WindowPlacement& current) {
    WindowPlacement p;
    p.showCmd = profile.GetProfileInt(kMainFrameSection, "minmax", current.showCmd);
    p.normal.top = profile.GetProfileInt(kMainFrameSection, "top", current.normal.top);
    p.normal.bottom = profile.GetProfileInt(kMainFrameSection, "bottom", current.normal.bottom);
    p.normal.left = profile.GetProfileInt(kMainFrameSection, "left", current.normal.left);
    p.normal.right = profile.GetProfileInt(kMainFrameSection, "right", current.normal.right);
    return p;
}

std::optional<WindowPlacement> PlacementToApply(const WindowPlacement& stored,
                                                const std::vector<ScreenArea>& displays) {
    if (stored.showCmd != kShowNormal && stored.showCmd != kShowMaximized) return std::nullopt;
    WindowPlacement p = stored;
    WindowRect& r = p.normal;
    // Differences in 64 bits: stored numbers may be anything.
    const long long width = (long long)r.right - r.left, height = (long long)r.bottom - r.top;
    if (width <= 0 || height <= 0) return std::nullopt;
    // With no display list there is nothing to test against, so the stored placement stands
    // unmoved.
    if (displays.empty()) return p;
    for (const ScreenArea& d : displays)
        if (Grabbable(r, d)) return p;
    const ScreenArea& primary = displays.front();
    // The size is capped at the primary's first, so the clamp bounds below never cross. A window
    // 3000 wide on a primary 1920 wide at x 0 becomes 1920 wide at x 0.
    const int w = int(std::min<long long>(width, primary.width));
    const int h = int(std::min<long long>(height, primary.height));
    const int x = std::clamp(r.left, primary.x, primary.x + primary.width - w);
    const int y = std::clamp(r.top, primary.y, primary.y + primary.height - h);
    r = {x, y, x + w, y + h};
    return p;
}

bool SaveWindowPlacement(plat::Profile& profile, const WindowPlacement& p) {
    if (p.showCmd == kShowMinimized) return false;
    // With &=, every write is still attempted after one fails, and the result is true only if all
    // five succeed.
    bool ok = profile.WriteProfileInt(kMainFrameSection, "minmax", p.showCmd);
    ok &= profile.WriteProfileInt(kMainFrameSection, "top", p.normal.top);
    ok &= profile.WriteProfileInt(kMainFrameSection, "bottom", p.normal.bottom);
    ok &= profile.WriteProfileInt(kMainFrameSection, "left", p.normal.left);
    ok &= profile.WriteProfileInt(kMainFrameSection, "right", p.normal.right);
    return ok;
}

int LoadSplitterHeight(const plat::Profile& profile) {
    return std::max(1,
                    profile.GetProfileInt(kMainFrameSection, "splitter", kDefaultSplitterHeight));
}

bool SaveSplitterHeight(plat::Profile& profile, int height) {
    return profile.WriteProfileInt(kMainFrameSection, "splitter", height);
}

}  // namespace tilvane
