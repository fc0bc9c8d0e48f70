/*
 * Checks TrackEnvironment, the context pieces use to look up track sections and shapes, read
 * terrain elevation, tell the user things and pick track colours. It reads the global and route
 * tables through the pointers given to its constructor, so later changes to those tables show in
 * its lookups. The elevation source and notifier are optional callbacks; unset, elevation is 0 and
 * a notice does nothing.
 */
#include "editor/track/chains/track_environment.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tilvane {
namespace {

TEST(TrackEnvironment, WithoutTablesEveryLookupIsNoRecord) {
    TrackEnvironment env;
    EXPECT_EQ(env.FindSection(0), nullptr);
    EXPECT_EQ(env.FindGlobalSection(1), nullptr);
    EXPECT_EQ(env.FindShape(0), nullptr);
    EXPECT_EQ(env.GlobalTables().trackSectionCount, 0);
    EXPECT_EQ(env.TerrainElevation(1, 2), 0.0);
    env.Notify("nobody listens");  // no notifier: nothing happens
}

TEST(TrackEnvironment, LooksUpBothTablesAndReloadsInPlace) {
    GlobalTrackTables global;
    global.trackSectionCount = 3;
    global.trackSections = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    global.trackShapeCount = 1;
    global.trackShapes.resize(1);
    global.trackShapes[0].SetFileName("a.s");
    RouteTrackSections route;
    route.firstRouteSectionId = 2;  // the route's file starts below the global count
    route.routeSectionCount = 2;
    route.routeSections = {{20, 0, 0}, {30, 0, 0}};
    TrackEnvironment env(&global, &route);
    struct Case {
        int number;
        double length;  // 0: no record
    };
    // Numbers 0 and 1 come from the global table (lengths 1, 2). From firstRouteSectionId = 2 the
    // route table takes over, so 2 gives 20 rather than the global 3, and 3 gives 30. -1 and 4 lie
    // outside both.
    const Case cases[] = {{-1, 0}, {0, 1}, {1, 2}, {2, 20}, {3, 30}, {4, 0}};
    for (const Case& c : cases) {
        const TrackSection* s = env.FindSection(c.number);
        EXPECT_EQ(s == nullptr, c.length == 0) << c.number;
        if (s) {
            EXPECT_EQ(s->length, c.length) << c.number;
        }
    }
    // Shape paths use the global table alone.
    EXPECT_EQ(env.FindGlobalSection(2)->length, 3);
    EXPECT_EQ(*env.FindShape(0)->fileName, "a.s");
    EXPECT_EQ(env.FindShape(1), nullptr);

    // Tables freed and read again (the MSTS folder changed): old numbers find nothing.
    global.Free();
    // Free acts on the very table the environment points at, so the same numbers now find nothing.
    EXPECT_EQ(env.FindGlobalSection(2), nullptr);
    EXPECT_EQ(env.FindShape(0), nullptr);
}

TEST(TrackEnvironment, ElevationNotifierAndColours) {
    TrackEnvironment env;
    // x + 2z at (1, 10) gives 1 + 20 = 21.
    env.SetElevationSource([](double x, double z) { return x + 2 * z; });
    EXPECT_EQ(env.TerrainElevation(1, 10), 21);
    std::vector<std::string> told;
    env.SetNotifier([&](std::string_view m) { told.emplace_back(m); });
    env.Notify("Track cannot be joined here");
    EXPECT_EQ(told, std::vector<std::string>{"Track cannot be joined here"});

    TrackColours colours;
    colours.tilvaneTrack = plat::Rgb(0, 255, 0);
    colours.selectedTrack = plat::Rgb(255, 201, 3);
    env.SetColours(colours);
    struct Case {
        int state;
        plat::Colour colour;
    };
    // State 0 gives the track colour and 1 the selected colour. State 2 halves each channel of the
    // selected colour, dropping fractions: (255, 201, 3) gives (127, 100, 1).
    const Case cases[] = {
        {0, plat::Rgb(0, 255, 0)}, {1, plat::Rgb(255, 201, 3)}, {2, plat::Rgb(127, 100, 1)}};
    for (const Case& c : cases)
        EXPECT_EQ(TrackSelectionColour(c.state, env.Colours()), c.colour) << c.state;
}

}  // namespace
}  // namespace tilvane
