/*
 * Checks that property bar sizes survive a round trip through a Profile backed by an in-memory
 * settings store, and that the bar's layout text formats and parses strictly. Sizes are saved as
 * six DWORD values under one section and read back. Missing values fall back to the current sizes,
 * and values below a minimum rise to that minimum. The layout is a fixed "dock;visible;x;y"
 * string, and loading it gives nothing when the text is absent, unparsable, or places a floating
 * bar off the screen.
 */
#include "editor/app/bars/property_bar_state.h"

#include <gtest/gtest.h>

#include "editor/app/state/tilvane_app.h"

namespace tilvane {
namespace {

// This is the store key the first test reads back from. It ends with the same section name the
// second test writes through the profile.
constexpr const char* kSection =
    "HKCU\\Software\\Local AppWizard-Generated Applications\\Tilvane\\property bar-SCBar-123";

TEST(PropertyBarSizes, AreKeptUnderTheKitsNames) {
    plat::MemorySettingsStore store;
    plat::Profile profile(store, std::string(kTilvaneProfileApplication));
    // The pairs are horizontal, vertical and floating sizes, in the order that the six names and
    // values below check them.
    const PropertyBarSizes sizes{{600, 150}, {260, 500}, {300, 400}};
    ASSERT_TRUE(SavePropertyBarSizes(profile, sizes));
    const char* names[] = {"sizeHorzCX", "sizeHorzCY",  "sizeVertCX",
                           "sizeVertCY", "sizeFloatCX", "sizeFloatCY"};
    const int values[] = {600, 150, 260, 500, 300, 400};
    for (int i = 0; i < 6; ++i) {
        const auto v = store.Get(kSection, names[i]);
        ASSERT_TRUE(v) << names[i];
        EXPECT_EQ(v->type, plat::RegType::Dword);
        // Compares raw bytes against a DWORD encoded the same way, so the stored form must match
        // as well as the number.
        EXPECT_EQ(v->data, plat::RegValue::FromDword(std::uint32_t(values[i])).data) << names[i];
    }
    // With empty current sizes and a zero minimum, every value has to come from the store for the
    // equality to hold.
    EXPECT_EQ(LoadPropertyBarSizes(profile, {}, {0, 0}), sizes);
}

TEST(PropertyBarSizes, DefaultToTheCurrentSizeAndRiseToTheMinimum) {
    plat::MemorySettingsStore store;
    plat::Profile profile(store, std::string(kTilvaneProfileApplication));
    // Only the vertical width is stored, and its 5 is below the minimum width of 80 passed below.
    profile.WriteProfileInt("property bar-SCBar-123", "sizeVertCX", 5);
    const PropertyBarSizes current{{400, 120}, {250, 450}, {250, 450}};
    const PropertyBarSizes loaded = LoadPropertyBarSizes(profile, current, {80, 60});
    // The stored 5 rises to the minimum of 80.
    EXPECT_EQ(loaded.vert.cx, 80);
    // The absent height falls back to current.vert.cy, and 450 is already above the minimum of 60.
    EXPECT_EQ(loaded.vert.cy, 450);
    EXPECT_EQ(loaded.horz, current.horz);
}

TEST(PropertyBarLayout, RoundTripsAndRefusesAnythingElse) {
    // Every field must come back unchanged, including a negative floating x of -20 and a nonzero
    // position on a docked bar.
    for (const PropertyBarLayout l : {PropertyBarLayout{BarDock::Left, true, 0, 0},
                                      PropertyBarLayout{BarDock::Floating, false, -20, 300},
                                      PropertyBarLayout{BarDock::Bottom, true, 5, 6}})
        EXPECT_EQ(ParsePropertyBarLayout(FormatPropertyBarLayout(l)), l);
    // Keys appear in a fixed order, and true is written as 1.
    EXPECT_EQ(FormatPropertyBarLayout({BarDock::Right, true, 1, 2}),
              "dock=right;visible=1;x=1;y=2");
    // These are rejected in turn: empty text, missing fields, an unknown dock name, a visible
    // other than 0 or 1, trailing text, an x too large to hold, a non-integer x, and keys out of
    // order.
    for (const char* bad :
         {"", "dock=left", "dock=middle;visible=1;x=0;y=0", "dock=left;visible=2;x=0;y=0",
          "dock=left;visible=1;x=0;y=0;extra", "dock=left;visible=1;x=9999999999;y=0",
          "dock=left;visible=1;x=1e3;y=0", "visible=1;dock=left;x=0;y=0"})
        EXPECT_FALSE(ParsePropertyBarLayout(bad)) << bad;
}

TEST(PropertyBarLayout, AFloatingBarOffTheScreenIsIgnored) {
    plat::MemorySettingsStore store;
    plat::Profile profile(store, std::string(kTilvaneProfileApplication));
    const PropertyBarSizes sizes{{400, 120}, {250, 450}, {250, 450}};
    // A 1600 by 1200 screen at the origin; the floating position is checked against it.
    const ScreenArea screen{0, 0, 1600, 1200};
    EXPECT_FALSE(LoadPropertyBarLayout(profile, sizes, screen));  // nothing stored
    SavePropertyBarLayout(profile, {BarDock::Floating, true, 100, 100});
    EXPECT_TRUE(LoadPropertyBarLayout(profile, sizes, screen));
    // An x of 3000 lies past the 1600-wide screen, so the stored floating layout is refused on
    // load.
    SavePropertyBarLayout(profile, {BarDock::Floating, true, 3000, 100});
    EXPECT_FALSE(LoadPropertyBarLayout(profile, sizes, screen));
    SavePropertyBarLayout(profile,
                          {BarDock::Left, false, 3000, 100});  // position unused when docked
    EXPECT_TRUE(LoadPropertyBarLayout(profile, sizes, screen));
    // Overwrites the stored layout with unparsable text, so a failed parse must also load as
    // nothing.
    profile.WriteProfileString("property bar", "layout", "garbage");
    EXPECT_FALSE(LoadPropertyBarLayout(profile, sizes, screen));
}

}  // namespace
}  // namespace tilvane
