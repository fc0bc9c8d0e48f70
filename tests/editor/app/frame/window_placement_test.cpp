/*
 * Tests for restoring the main window's stored placement and the splitter height. PlacementToApply
 * decides whether a stored placement may be shown on the current displays and moves one that is
 * off every display back onto the primary one. SaveWindowPlacement and LoadWindowPlacement keep a
 * placement in the profile's "mainframe" section. LoadSplitterHeight and SaveSplitterHeight do the
 * same for the splitter height.
 */
#include "editor/app/frame/window_placement.h"

#include <gtest/gtest.h>

namespace tilvane {
namespace {

TEST(WindowPlacement, OnlyANormalOrMaximisedWindowOnADisplayIsRestored) {
    // The primary display is 1600 × 1200 at the origin, and a second one of 1280 × 1024 sits to
    // its right. Rectangles in these cases are left, top, right, bottom.
    const std::vector<ScreenArea> twoDisplays = {{0, 0, 1600, 1200}, {1600, 0, 1280, 1024}};
    struct Case {
        const char* what;
        WindowPlacement stored;
        std::optional<WindowPlacement> applied;
    };
    // An empty rectangle has left equal to right, and a turned one has right below left. Neither
    // is restored. In the off-screen cases the size is kept and the window is pushed just inside
    // the primary display: 5000..5800 is 800 wide, so it ends at 1600 and starts at 800. A top of
    // -590 with a height of 600 shows only 10 rows, which still counts as off-screen and ends up
    // at top 0. A window larger than the primary display is cut to 0, 0, 1600, 1200.
    const Case cases[] = {
        {"normal",
         {kShowNormal, {100, 50, 900, 650}},
         WindowPlacement{kShowNormal, {100, 50, 900, 650}}},
        {"maximised",
         {kShowMaximized, {10, 10, 810, 610}},
         WindowPlacement{kShowMaximized, {10, 10, 810, 610}}},
        {"on the second display",
         {kShowNormal, {1700, 100, 2500, 700}},
         WindowPlacement{kShowNormal, {1700, 100, 2500, 700}}},
        {"minimised", {kShowMinimized, {100, 50, 900, 650}}, std::nullopt},
        {"hidden", {0, {100, 50, 900, 650}}, std::nullopt},
        {"another show command", {9, {100, 50, 900, 650}}, std::nullopt},
        {"an empty rectangle", {kShowNormal, {100, 50, 100, 650}}, std::nullopt},
        {"a turned rectangle", {kShowNormal, {900, 650, 100, 50}}, std::nullopt},
        // A display that has gone: back onto the primary one, keeping the size.
        {"right of every display",
         {kShowNormal, {5000, 100, 5800, 700}},
         WindowPlacement{kShowNormal, {800, 100, 1600, 700}}},
        {"above the screens",
         {kShowNormal, {100, -900, 900, -300}},
         WindowPlacement{kShowNormal, {100, 0, 900, 600}}},
        {"only its bottom edge showing",
         {kShowNormal, {100, -590, 900, 10}},
         WindowPlacement{kShowNormal, {100, 0, 900, 600}}},
        {"larger than the primary display",
         {kShowMaximized, {-4000, -4000, 4000, 4000}},
         WindowPlacement{kShowMaximized, {0, 0, 1600, 1200}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PlacementToApply(c.stored, twoDisplays), c.applied);
    }
}

TEST(WindowPlacement, AMinimisedCloseKeepsThePlacementStoredBefore) {
    plat::MemorySettingsStore store;
    plat::Profile profile(store, "Tilvane");
    const WindowPlacement current{kShowNormal, {0, 0, 1024, 768}};
    // With nothing stored, the placement passed in comes back unchanged.
    EXPECT_EQ(LoadWindowPlacement(profile, current), current) << "nothing stored yet";

    const WindowPlacement first{kShowMaximized, {20, 30, 820, 630}};
    EXPECT_TRUE(SaveWindowPlacement(profile, first));
    EXPECT_EQ(LoadWindowPlacement(profile, current), first);
    // A maximised placement is stored as the number 3 under "minmax", with its four edges stored
    // beside it.
    EXPECT_EQ(profile.GetProfileInt("mainframe", "minmax", -1), 3);
    EXPECT_EQ(profile.GetProfileInt("mainframe", "left", -1), 20);
    EXPECT_EQ(profile.GetProfileInt("mainframe", "top", -1), 30);
    EXPECT_EQ(profile.GetProfileInt("mainframe", "right", -1), 820);
    EXPECT_EQ(profile.GetProfileInt("mainframe", "bottom", -1), 630);

    // A minimised placement is refused with false and overwrites nothing, so the next start uses
    // the placement saved before it.
    EXPECT_FALSE(SaveWindowPlacement(profile, {kShowMinimized, {0, 900, 160, 930}}));
    EXPECT_EQ(LoadWindowPlacement(profile, current), first);
}

TEST(WindowPlacement, TheSplitterHeightDefaultsTo100AndStaysPositive) {
    plat::MemorySettingsStore store;
    plat::Profile profile(store, "Tilvane");
    EXPECT_EQ(LoadSplitterHeight(profile), 100);
    SaveSplitterHeight(profile, 240);
    EXPECT_EQ(LoadSplitterHeight(profile), 240);
    SaveSplitterHeight(profile, -5);
    // A negative stored height comes back as 1, never zero or less.
    EXPECT_EQ(LoadSplitterHeight(profile), 1);
}

}  // namespace
}  // namespace tilvane
