#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/track/chains/track_environment.h"
#include "editor/track/network/track_network.h"
#include "editor/track/pieces/msts_segment_piece.h"
#include "platform/png_file.h"
#include "tests/editor/track/support/fake_property_sink.h"
#include "tests/editor/track/support/plan_view.h"
#include "tests/editor/track/support/section_tables.h"
#include "tests/editor/track/support/track_network_invariants.h"
#include "tools/fixtures/installation/msts_text.h"

#include "support/temp_folder.h"

namespace tilvane {
namespace {

// A route's database: a trunk of two straights (global section 1) and a junction of
// shape 6 (main route 1) to two branches, one laid with a route section whose route has
// no tsection.dat; a junction of a route shape beyond the table; and vector nodes after
// them that must still be read. Positions are tile (0, 0), local x and z from -1024.
const char* const kRouteDatabase =
    "SIMISA@@@@@@@@@@JINX0T0t______\r\n"
    "Comment ( Strecke \xE2\x80\x99 30\xC2\xB0 \xC3\xBC \xC3\xB8 )\r\n"
    "TrackDB ( Serial ( 3 ) TrackNodes ( 8\r\n"
    " TrackNode ( 1 TrEndNode ( 0 ) UiD ( 0 0 0 0 0 0 -1024 0 -1024 0 0 0 ) TrPins ( 0 1 TrPin ( 2 "
    "1 ) ) )\r\n"
    // Heading pi in the file is heading 2 pi for a piece: south, so the trunk runs from
    // z = 0 down to z = -20.
    " TrackNode ( 2 TrVectorNode ( TrVectorSections ( 2\r\n"
    "  1 100 0 0 0 0 0 00 0 0 -1024 0 -1024 0 3.141592653589793 0\r\n"
    "  1 100 0 0 0 0 0 00 0 0 -1024 0 -1034 0 3.141592653589793 0 ) )"
    " TrPins ( 1 1 TrPin ( 1 1 ) TrPin ( 3 1 ) ) )\r\n"
    " TrackNode ( 3 TrJunctionNode ( 0 6 0 ) UiD ( 0 0 0 0 0 0 -1024 0 -1044 0 0 0 )"
    " TrPins ( 1 2 TrPin ( 2 0 ) TrPin ( 4 1 ) TrPin ( 5 1 ) ) )\r\n"
    " TrackNode ( 4 TrVectorNode ( TrVectorSections ( 1 4 0 0 0 0 0 0 00 0 0 -1024 0 -1044 0 "
    "3.141592653589793 0 ) ) )\r\n"
    " TrackNode ( 5 TrVectorNode ( TrVectorSections ( 1 40001 0 0 0 0 0 0 00 0 0 -1024 0 -1044 0 "
    "3.141592653589793 0 ) ) )\r\n"
    " TrackNode ( 6 TrJunctionNode ( 0 40123 0 ) TrPins ( 1 2 TrPin ( 0 0 ) TrPin ( 7 1 ) TrPin ( "
    "8 1 ) ) )\r\n"
    " TrackNode ( 7 TrVectorNode ( TrVectorSections ( 1 1 0 0 0 0 0 0 00 0 0 -1000 0 -1000 0 0 0 ) "
    ") )\r\n"
    " TrackNode ( 8 TrVectorNode ( TrVectorSections ( 1 4 0 0 0 0 0 0 00 0 0 -1000 0 -1000 0 0 0 ) "
    ") )\r\n"
    ") )\r\n";

struct LoadedRoute {
    GlobalTrackTables tables = test_support::SectionTables();
    RouteTrackSections route;  // as after a route without tsection.dat
    TrackEnvironment env{&tables, &route};
    test_support::TempFolder folder{"tdb-load"};
    CTrackNetwork tracks{env};
    CTrackNetwork roads{env};

    LoadedRoute() {
        test_support::AddShapes(tables);
        tables.trackShapes.push_back(test_support::Shape(
            "y.s", {test_support::ShapePath({1}), test_support::ShapePath({3})}, 1));
        tables.trackShapeCount = int(tables.trackShapes.size());
        route.firstRouteSectionId = tables.trackSectionCount;
        const std::vector<std::uint8_t> bytes = fixtures::MstsUnicodeText(kRouteDatabase);
        const std::string text(bytes.begin(), bytes.end());
        folder.Write("MYROUTE.TDB", text);
        folder.Write("myroute.RDB", text);
        roads.SetRoad(true);
    }
};

TEST(TrackNetworkLoading, ARouteDatabaseBecomesSegmentsAndNodes) {
    LoadedRoute r;
    ASSERT_TRUE(r.tracks.LoadDatabase(r.folder.path(), "myroute.tdb"));
    EXPECT_TRUE(test_support::TrackNetworkIsSound(r.tracks.chains, r.tracks.nodes));

    const CTrackChain* trunk = r.tracks.FindChainById(2);
    ASSERT_NE(trunk, nullptr);
    ASSERT_EQ(trunk->PieceCount(), 2);
    EXPECT_EQ(trunk->firstPiece->GetKind(), kKindMstsSegment);
    EXPECT_EQ(trunk->firstPiece->GetSectionIndex(), 1);
    EXPECT_DOUBLE_EQ(trunk->totalLength, 20);
    Vec3 end, endOrientation;
    ASSERT_TRUE(trunk->GetEnd(end, endOrientation));
    EXPECT_NEAR(end.x, 0, 1e-9);
    EXPECT_NEAR(end.z, -20, 1e-9);

    // A route section without its route table: length 0, and the rest is still read.
    const CTrackChain* routeBranch = r.tracks.FindChainById(5);
    ASSERT_NE(routeBranch, nullptr);
    ASSERT_EQ(routeBranch->PieceCount(), 1);
    EXPECT_DOUBLE_EQ(routeBranch->totalLength, 0);
    ASSERT_NE(r.tracks.FindChainById(8), nullptr);
    EXPECT_DOUBLE_EQ(r.tracks.FindChainById(8)->totalLength, 5);

    // Shape 6 has main route 1: a path from the trunk takes the second out-pin.
    const CTrackNode* junction = trunk->endNode;
    ASSERT_NE(junction, nullptr);
    EXPECT_EQ(junction->selectedBranch, 1);
    EXPECT_EQ(r.tracks.NextPieceThrough(trunk->GetLastPiece()), routeBranch->firstPiece);
    PathMeasure m;
    EXPECT_DOUBLE_EQ(r.tracks.MeasurePath(trunk->firstPiece->next, m), 10);
    EXPECT_DOUBLE_EQ(m.totalLength, 20);

    // The route shape beyond the table gives branch 0.
    const CTrackChain* seven = r.tracks.FindChainById(7);
    ASSERT_NE(seven, nullptr);
    ASSERT_NE(seven->startNode, nullptr);
    EXPECT_EQ(seven->startNode->selectedBranch, 0);
    EXPECT_TRUE(seven->startNode->inPins.empty());

    // "Free Ends": the trunk's second segment is joined at both ends through its chain.
    test_support::FakePropertySink page;
    r.tracks.FillProperties(trunk->firstPiece->next, page);
    ASSERT_NE(page.FindRow(18), nullptr);
    EXPECT_EQ(page.FindRow(18)->text, "0");
    r.tracks.FillProperties(r.tracks.FindChainById(8)->firstPiece, page);
    EXPECT_EQ(page.FindRow(18)->text, "2");
    EXPECT_EQ(page.FindRow(11)->text, "MSTS Segment");
}

TEST(TrackNetworkLoading, TracksAndRoadsDrawInTheirColours) {
    LoadedRoute r;
    ASSERT_TRUE(r.tracks.LoadDatabase(r.folder.path(), "MyRoute.tdb"));
    ASSERT_TRUE(r.roads.LoadDatabase(r.folder.path(), "myroute.rdb"));
    EXPECT_TRUE(test_support::TrackNetworkIsSound(r.roads.chains, r.roads.nodes));
    const TrackColours& colours = r.env.Colours();
    {
        test_support::PlanView view(0, -10, 0.25);
        r.tracks.Draw(view.viewRect, view.dc, view.view);
        EXPECT_GT(view.Count(colours.mstsTrack), 60);
        EXPECT_EQ(view.Count(colours.roads), 0);
    }
    {
        test_support::PlanView view(0, -10, 0.25);
        r.roads.Draw(view.viewRect, view.dc, view.view);
        EXPECT_GT(view.Count(colours.roads), 60);
        EXPECT_EQ(view.Count(colours.mstsTrack), 0);
    }
}

TEST(TrackNetworkLoading, TheProfileDrawsThePathThroughTheSetBranch) {
    LoadedRoute r;
    ASSERT_TRUE(r.tracks.LoadDatabase(r.folder.path(), "myroute.tdb"));
    plat::PixelBuffer pixels(200, 100);
    pixels.Fill(test_support::kBackground);
    plat::Canvas dc(pixels);
    ProfileFrame frame;
    frame.clip = plat::Rect{0, 0, 200, 100};
    frame.verticalOrigin = 0;
    frame.metresPerPixel = 0.25;
    const CTrackChain* trunk = r.tracks.FindChainById(2);
    ASSERT_NE(trunk, nullptr);
    r.tracks.DrawPathProfile(trunk->firstPiece, frame, dc);
    // The trunk's 20 m in red at elevation 0 (y = 40), 80 pixels; the route section of
    // the set branch adds no length.
    int red = 0, rightmost = -1;
    for (int x = 0; x < 200; ++x)
        if (pixels.GetPixel(x, 40) == plat::Rgb(255, 0, 0)) {
            ++red;
            rightmost = x;
        }
    EXPECT_GE(red, 75);
    EXPECT_LE(rightmost, 81);
    if (const char* out = std::getenv("TRACK_TEST_PNG")) {
        plat::SavePng(pixels, std::string(out) + "_profile.png");
        test_support::PlanView view(0, -10, 0.1);
        r.tracks.Draw(view.viewRect, view.dc, view.view);
        plat::SavePng(view.buffer, std::string(out) + "_plan.png");
    }
}

TEST(TrackNetworkLoading, AMissingDatabaseAddsNothing) {
    LoadedRoute r;
    EXPECT_FALSE(r.tracks.LoadDatabase(r.folder.path(), "other.tdb"));
    EXPECT_EQ(r.tracks.chains, nullptr);
    EXPECT_EQ(r.tracks.nodes, nullptr);
    r.folder.Write("broken.tdb", "not unicode");
    EXPECT_FALSE(r.tracks.LoadDatabase(r.folder.path(), "broken.tdb"));
    EXPECT_EQ(r.tracks.chains, nullptr);
}

}  // namespace
}  // namespace tilvane
