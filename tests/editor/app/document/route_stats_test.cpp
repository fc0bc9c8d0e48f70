/*
 * Checks the route statistics text. The demo route with track databases is compared byte for byte
 * with a stored fixture below its "Path:" line; the length lines are then checked in each unit; a
 * null document gives an empty string; and a plain demo route shows zero lengths. Global track
 * sections are loaded and handed to the document before the route opens.
 */
#include "editor/app/document/route_stats.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "editor/app/document/doc_test_support.h"
#include "editor/track/sections/tsection_reader.h"

namespace tilvane {
namespace {

using namespace doc_test;

// The demo's stats below the "Path:" line, byte for byte with their CR LF line ends.
// TILVANE_WRITE_FIXTURES=1 writes the file instead of comparing; read it before keeping it.
TEST(RouteStats, TheDemosStatsMatchTheFixtureAndShowTheirUnits) {
    test_support::TempFolder dir("route_stats");
    fixtures::InstallationOptions options = fixtures::DemoInstallationOptions();
    options.trackDatabases = true;
    const fixtures::Installation inst = BuildDemo(dir / "MSTS", options);
    Doc d;
    GlobalTrackTables global;
    // The global track tables are loaded and attached to the document's track environment before
    // Open.
    ASSERT_EQ(LoadGlobalTrackSections(inst.root, global), 1);
    d.app().trackSectionCount = global.trackSectionCount;
    d.doc.trackEnvironment.SetGlobalTables(&global);
    ASSERT_TRUE(d.Open(inst.root, "Demo"));

    const std::string text = RouteStatsText(&d.doc, 2);
    // The first line holds the temporary route path, which differs per run, so it is checked on
    // its own and cut off before comparing with the fixture.
    const std::string firstLine = "Path: " + d.doc.routeFolder.string() + "\r\n";
    ASSERT_EQ(text.substr(0, firstLine.size()), firstLine);
    const std::string rest = text.substr(firstLine.size());
    const fs::path fixture = fs::path(TEST_SOURCE_DIR) / "golden" / "route_stats_demo.txt";
    // Any value starting with '1' writes the fixture and skips the comparison; binary mode keeps
    // the CR LF line ends.
    if (const char* write = std::getenv("TILVANE_WRITE_FIXTURES"); write && *write == '1') {
        std::ofstream(fixture, std::ios::binary) << rest;
        GTEST_SKIP() << "wrote " << fixture;
    }
    std::ifstream in(fixture, std::ios::binary);
    ASSERT_TRUE(in) << fixture;
    EXPECT_EQ(rest, std::string(std::istreambuf_iterator<char>(in), {}));

    // The lengths in each unit; the counts stay.
    struct Case {
        int units;
        const char* track;
        const char* road;
    };
    // The demo has 1000 m of track and 300 m of road. For example, 1000 m is 3280.84 feet, 0.62
    // miles or 1.00 km, and 300 m is 984.25 feet, 0.19 miles or 0.30 km; unit 0 shows meters.
    const Case cases[] = {
        {1, "Track Length:: 3280.84 feet\r\n", "Road Length:: 984.25 feet\r\n"},
        {3, "Track Length:: 0.62 miles\r\n", "Road Length:: 0.19 miles\r\n"},
        {4, "Track Length:: 1.00 km\r\n", "Road Length:: 0.30 km\r\n"},
        {0, "Track Length:: 1000.00 meters\r\n", "Road Length:: 300.00 meters\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.units);
        const std::string t = RouteStatsText(&d.doc, c.units);
        EXPECT_NE(t.find(firstLine + c.track + c.road + "Standard Terrain Tiles:: 4 \r\n"),
                  std::string::npos)
            << t;
    }
    // Without a document the text is empty, whatever the unit.
    EXPECT_EQ(RouteStatsText(nullptr, 2), "");
}

TEST(RouteStats, ARouteWithoutRoadsShowsNoRoadLength) {
    test_support::TempFolder dir("route_stats_plain");
    fixtures::InstallationOptions options = fixtures::DemoInstallationOptions();
    // Built without the demo's distant mountains; both lengths read 0.00 meters, and no distant
    // mountain tiles are counted.
    options.distantMountains = false;
    const fixtures::Installation inst = BuildDemo(dir / "MSTS", options);
    Doc d;
    ASSERT_TRUE(d.Open(inst.root, "Demo"));
    const std::string text = RouteStatsText(&d.doc, 2);
    EXPECT_NE(text.find("\r\nTrack Length:: 0.00 meters\r\nRoad Length:: 0.00 meters\r\n"
                        "Standard Terrain Tiles:: 4 \r\nDistant Mountain Tiles:: 0 \r\n"),
              std::string::npos)
        << text;
}

}  // namespace
}  // namespace tilvane
