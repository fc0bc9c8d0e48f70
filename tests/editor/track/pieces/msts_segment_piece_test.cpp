/*
 * Tests for segments built from MSTS section numbers, all sharing a fixture that holds a global
 * section table, a route table and an environment that reads both. Each test builds a segment from
 * a number, a start and a heading, then checks it through the piece's public calls: length and
 * kind from the table lookup, how it behaves with no record, picking and snapping near a straight
 * or an arc, where a curve ends compared with the section path rule, plan colours from flags and
 * selection state, property rows and section info, and the profile band. A query that misses
 * returns 200000, which the tests compare exactly.
 */
#include "editor/track/pieces/msts_segment_piece.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/track/chains/track_chain.h"
#include "editor/track/chains/track_environment.h"
#include "editor/track/pieces/track_profile.h"
#include "tests/editor/track/support/fake_property_sink.h"
#include "tests/editor/track/support/plan_view.h"
#include "tests/editor/track/support/section_tables.h"
#include "tests/editor/track/support/track_network_invariants.h"

namespace tilvane {
namespace {

using test_support::FakePropertySink;
using test_support::PlanView;

// Segments are placed millions of metres from the origin so that picking and placement are checked
// where coordinates are large.
constexpr double kPi = 3.14159265358979323846;
constexpr double kFarX = 12345678.25;
constexpr double kFarZ = 9876543.5;

// Members initialise in declaration order, so global and route exist before env takes their
// addresses; moving env above them would hand it pointers to unbuilt objects.
struct Tables {
    GlobalTrackTables global = test_support::SectionTables();
    RouteTrackSections route;
    TrackEnvironment env{&global, &route};
    Tables() {
        // The route's file starts at 4: its record 4 (99 m) hides the global 4 (5 m).
        route.firstRouteSectionId = 4;
        // With firstRouteSectionId 4, record index 0 is number 4 (a 99 m straight) and index 1 is
        // number 5, a curve of radius 50 and angle 0.5, so 25 m long.
        route.routeSections = {{99, 0, 0}, {0, 50, 0.5}};
        route.routeSectionCount = 2;
    }
};

// Under Lookup, numbers 1 to 3 come from the global table and 4 and 5 from the route; Global
// ignores the route, so 4 gives the global 5 m. A number with no record in the table used gives
// length 0.
TEST(MstsSegmentPiece, SectionsComeFromTheLookupRule) {
    Tables t;
    struct Case {
        const char* what;
        int number;
        CMstsSegmentPiece::Table table;
        double length;
    };
    const Case cases[] = {
        {"global below the route's first number", 1, CMstsSegmentPiece::Table::Lookup, 10},
        {"global curve below the first number", 3, CMstsSegmentPiece::Table::Lookup,
         300 * test_support::kFiveDegrees},
        {"route record at the first number", 4, CMstsSegmentPiece::Table::Lookup, 99},
        {"route curve", 5, CMstsSegmentPiece::Table::Lookup, 25},
        {"shape paths use the global table", 4, CMstsSegmentPiece::Table::Global, 5},
        {"beyond both tables", 6, CMstsSegmentPiece::Table::Lookup, 0},
        {"negative", -3, CMstsSegmentPiece::Table::Lookup, 0},
        {"far beyond", 2147483647, CMstsSegmentPiece::Table::Global, 0},
    };
    for (const Case& c : cases) {
        CMstsSegmentPiece s(t.env, c.number, {kFarX, 3, kFarZ}, {0, kPi, 0}, c.table);
        EXPECT_NEAR(s.GetLength(), c.length, 1e-12) << c.what;
        EXPECT_EQ(s.GetKind(), 1);
        // The section index is kept as given even when no record was found.
        EXPECT_EQ(s.GetSectionIndex(), c.number);
    }
}

// Number 77 is in neither table: the segment has zero length, empty bounds, no turn and an end
// equal to its start, is never picked or drawn, and reports radius state 0.
TEST(MstsSegmentPiece, WithoutARecordItHasNoGeometry) {
    Tables t;
    CMstsSegmentPiece s(t.env, 77, {kFarX, 3, kFarZ}, {0, kPi, 0});
    EXPECT_EQ(s.GetLength(), 0);
    EXPECT_TRUE(DRect::IsEmpty(s.bounds));
    EXPECT_FALSE(s.IsStraight());
    EXPECT_EQ(s.GetTurnDirection(), 0);
    Vec3 end, o;
    ASSERT_TRUE(s.GetEnd(end, o));
    EXPECT_EQ(end.z, kFarZ);
    PlanPoint foot, snapped;
    EXPECT_EQ(s.NearestPoint({kFarX, kFarZ}, 100, foot, snapped), 200000.0);
    PlanView v(kFarX, kFarZ, 0.1);
    s.DrawPlan(DRect{kFarX - 100, kFarZ - 100, kFarX + 100, kFarZ + 100}, v.dc, v.view);
    EXPECT_EQ(v.Drawn(), 0);
    TrackSectionInfo info;
    s.GetSectionInfo(info);
    EXPECT_EQ(info.radiusState, 0);
    // In a chain it adds neither a rectangle nor an elevation. Such a section comes from
    // a track database, where each section lies where the file puts it.
    CTrackChain chain;
    // The first segment is 10 m long at height 50; the recordless one at height -9999 must leave
    // both the chain's elevationMin and its length unchanged.
    chain.InitFromPiece(new CMstsSegmentPiece(t.env, 1, {0, 50, 0}, {0, kPi, 0}));
    chain.fromDatabase = 1;
    chain.AppendPiece(new CMstsSegmentPiece(t.env, 77, {0, -9999, 10}, {0, kPi, 0}));
    chain.Recompute();
    EXPECT_EQ(chain.elevationMin, 50);
    EXPECT_EQ(chain.GetLength(), 10);
    EXPECT_TRUE(test_support::TrackNetworkIsSound(&chain, nullptr));
}

TEST(MstsSegmentPiece, AStraightSegmentIsPickedAndSnapsToTheNearerEnd) {
    Tables t;
    struct Case {
        const char* what;
        double heading;
        double along, across;  // of the query point from the start, in the segment's frame
        bool hit;
        bool snapsToEnd;
    };
    // Exactly north-south and east-west: one of the segment's ranges has no width at
    // these coordinates, yet it is picked along its whole length.
    const Case cases[] = {
        {"north, first half", kPi, 3, 0.5, true, false},
        {"north, far half", kPi, 7, -0.5, true, true},
        {"north, at the middle: the start", kPi, 5, 0.25, true, false},
        {"east, far half", 3 * kPi / 2, 9.5, 0.2, true, true},
        {"south, at its end", 0, 10, 1, true, true},
        {"north, beyond the end", kPi, 10.01, 0.1, false, false},
        {"north, before the start", kPi, -0.01, 0.1, false, false},
    };
    for (const Case& c : cases) {
        CMstsSegmentPiece s(t.env, 1, {kFarX, 0, kFarZ}, {0, c.heading, 0});
        // The query point is the start plus along times forward plus across times (fz, -fx); for
        // heading pi forward is +z and the across direction is +x.
        const double fx = -std::sin(c.heading), fz = -std::cos(c.heading);  // forward
        const PlanPoint p{kFarX + c.along * fx + c.across * fz,
                          kFarZ + c.along * fz - c.across * fx};
        PlanPoint foot, snapped;
        // A 5 m pick radius still misses at 10.01 along with only 0.1 across, so picking is
        // limited to the segment's own length.
        const double d = s.NearestPoint(p, 5, foot, snapped);
        if (!c.hit) {
            EXPECT_EQ(d, 200000.0) << c.what;
            continue;
        }
        EXPECT_NEAR(d, std::fabs(c.across), 1e-6) << c.what;
        EXPECT_NEAR(foot.x, kFarX + c.along * fx, 1e-6) << c.what;
        EXPECT_NEAR(foot.z, kFarZ + c.along * fz, 1e-6) << c.what;
        // Points past the middle snap to the far end; exactly at 5 m the start wins.
        const double sx = c.snapsToEnd ? kFarX + 10 * fx : kFarX,
                     sz = c.snapsToEnd ? kFarZ + 10 * fz : kFarZ;
        EXPECT_NEAR(snapped.x, sx, 1e-6) << c.what;
        EXPECT_NEAR(snapped.z, sz, 1e-6) << c.what;
        EXPECT_NEAR(s.DistanceAlong(p), c.along, 1e-6) << c.what;
    }
}

TEST(MstsSegmentPiece, ACurvedSegmentEndsWhereItsSectionSays) {
    Tables t;
    for (int number : {0, 2, 3, 5}) {
        // The record is read straight from the global table so the expected turn sign and arc
        // length do not depend on the piece.
        const TrackSection& rec = t.global.trackSections[std::size_t(number)];
        CMstsSegmentPiece s(t.env, number, {100, 5, 200}, {0, kPi, 0},
                            CMstsSegmentPiece::Table::Global);
        // The path rule of the section table, independent of the piece: heading 0
        // there runs south, so north is the same path turned by pi.
        TrackShapePath path = test_support::ShapePath({number});
        Vec3 rel;
        double heading;
        path.GetEnd(t.global, rel, heading);
        Vec3 end, o;
        s.GetEnd(end, o);
        // Turning the path by pi negates both offsets, so the end is the start minus the path's
        // relative end, and the end heading is pi plus the path's heading.
        EXPECT_NEAR(end.x, 100 - rel.x, 1e-9) << number;
        EXPECT_NEAR(end.z, 200 - rel.z, 1e-9) << number;
        EXPECT_NEAR(o.y, kPi + heading, 1e-12) << number;
        EXPECT_EQ(s.GetTurnDirection(), rec.angle > 0 ? 1 : -1);
        EXPECT_NEAR(s.GetLength(), std::fabs(rec.radius * rec.angle), 1e-12);
        EXPECT_EQ(s.elevationMin, 5);
        // A click near the arc snaps to the nearer end.
        PlanPoint foot, snapped;
        // A point 0.3 m along the segment's local z from the start is nearer the start, so the
        // snap lands exactly on (100, 200).
        const Vec3 near = CTrackPiece::PlaceLocal(s.start, s.orientation, {0, 0, 0.3});
        EXPECT_LT(s.NearestPoint({near.x, near.z}, 1, foot, snapped), 0.01) << number;
        EXPECT_EQ(snapped.x, 100);
        EXPECT_EQ(snapped.z, 200);
        EXPECT_LT(s.NearestPoint({end.x, end.z}, 1, foot, snapped), 1e-9) << number;
        EXPECT_NEAR(snapped.x, end.x, 1e-9);
    }
}

TEST(MstsSegmentPiece, PlanColoursFollowWhereTheTrackCameFrom) {
    Tables t;
    TrackColours colours;
    colours.roads = plat::Rgb(10, 20, 30);
    colours.mstsTrack = plat::Rgb(200, 0, 0);
    colours.tilvaneTrack = plat::Rgb(0, 200, 0);
    colours.selectedTrack = plat::Rgb(201, 101, 51);
    t.env.SetColours(colours);
    struct Case {
        const char* what;
        std::uint32_t flags;
        int state;
        plat::Colour want;
    };
    const Case cases[] = {
        {"read from a database", kTrackFlagCompiledMsts, 0, colours.mstsTrack},
        {"road", kTrackFlagRoad | kTrackFlagCompiledMsts, 0, colours.roads},
        {"inside a placed shape", 0, 0, colours.tilvaneTrack},
        {"bit 2 set: not MSTS track", 4, 0, colours.tilvaneTrack},
        {"selected", kTrackFlagCompiledMsts, 1, colours.selectedTrack},
        {"another member of the group", kTrackFlagRoad, 2, plat::Rgb(100, 50, 25)},
    };
    for (const Case& c : cases) {
        CMstsSegmentPiece s(t.env, 3, {0, 0, 0}, {0, kPi, 0});
        s.flags = c.flags;
        s.SetSelectionState(c.state);
        // Section 3 is an arc of radius 300 and five degrees, about 26.2 m, so the view is centred
        // 13 m north of the start.
        PlanView v(0, 13, 0.1);
        s.DrawPlan(v.viewRect, v.dc, v.view);
        // 26 m of arc at 0.1 m/pixel: some 260 pixels, all in the one colour.
        EXPECT_NEAR(double(v.Count(c.want)), 260, 5) << c.what;
        // Equal counts mean no pixel in any other colour was drawn.
        EXPECT_EQ(v.Count(c.want), v.Drawn()) << c.what;
    }
}

TEST(MstsSegmentPiece, RowsInfoAndProfile) {
    Tables t;
    CMstsSegmentPiece straight(t.env, 1, {0, 12, 0}, {0, kPi, 0});
    CMstsSegmentPiece curved(t.env, 2, {0, 12, 0}, {0, kPi, 0});
    FakePropertySink page;
    straight.FillProperties(page, false);
    EXPECT_EQ(page.Labels(),
              (std::vector<std::string>{"Track Type", "Length", "Height", "Grade", "Compiled"}));
    EXPECT_EQ(page.FindRow(kTrackRowType)->text, "MSTS Segment");
    EXPECT_EQ(page.FindRow(kTrackRowLength)->info, "MSTS Segment Length");
    page.Clear();
    curved.FillProperties(page, false);
    EXPECT_EQ(page.Labels(), (std::vector<std::string>{"Track Type", "Length", "Radius", "Delta",
                                                       "Height", "Grade", "Compiled"}));
    EXPECT_EQ(page.FindRow(kTrackRowRadius)->info, "MSTS Segment Radius");
    EXPECT_EQ(page.FindRow(kTrackRowRadius)->value, 300);
    EXPECT_EQ(page.FindRow(kTrackRowDelta)->info, "MSTS Segment Angle");
    EXPECT_EQ(page.FindRow(kTrackRowDelta)->value, test_support::kFiveDegrees);
    // Every row but Grade is read-only, for both the straight and the curved segment.
    for (const auto& row : page.rows)
        EXPECT_TRUE(row.readOnly || row.id == kTrackRowGrade) << row.label;

    TrackSectionInfo info;
    straight.GetSectionInfo(info);
    EXPECT_EQ(info.length, 10);
    // A straight reports only its length as shown; the curve reports length, radius and angle.
    EXPECT_EQ(std::vector<int>({info.lengthState, info.radiusState, info.angleState}),
              std::vector<int>({1, 0, 0}));
    curved.GetSectionInfo(info);
    // Section 2 is stored as a left curve, so its angle is negative and its profile answers -1.
    EXPECT_EQ(info.angle, -test_support::kFiveDegrees);
    EXPECT_EQ(std::vector<int>({info.lengthState, info.radiusState, info.angleState}),
              std::vector<int>({1, 1, 1}));
    // Nothing resizes a segment.
    straight.SetLength(50);
    straight.SetSize(info);
    // SetLength, SetSize and DragEndTo all leave the 10 m length as it was.
    straight.DragEndTo({0, 40}, 0);
    EXPECT_EQ(straight.GetLength(), 10);

    // Profile: a left curve after a straight steps up to y 10 and answers -1; a straight
    // answers 0; a segment without a record draws nothing and keeps the turn.
    plat::PixelBuffer buffer(100, 100);
    buffer.Fill(test_support::kBackground);
    plat::Canvas dc(buffer);
    ProfileFrame frame;
    frame.clip = {0, 0, 100, 100};
    frame.verticalOrigin = 12;
    // Height 12 is the profile's vertical origin, at 0.5 m per pixel; the straight's band sits at
    // row 20 and its track line at row 40.
    frame.metresPerPixel = 0.5;
    EXPECT_EQ(straight.DrawProfile(0, frame, dc, 0, 1), 0);
    EXPECT_EQ(buffer.GetPixel(10, 20), kProfileBandColour);
    EXPECT_EQ(buffer.GetPixel(10, 40), kProfileTrackColour);
    // Drawn from x 10 after a straight (previous turn 0), the left curve's band steps from row 20
    // through row 15 up to row 10 by x 30.
    EXPECT_EQ(curved.DrawProfile(10, frame, dc, 0, 1), -1);
    EXPECT_EQ(buffer.GetPixel(20, 15), kProfileBandColour);
    EXPECT_EQ(buffer.GetPixel(30, 10), kProfileBandColour);
    CMstsSegmentPiece none(t.env, 99, {0, 12, 0}, {0, kPi, 0});
    buffer.Fill(test_support::kBackground);
    // With no record, nothing is drawn and the previous turn of 1 comes back unchanged; counting
    // pixels equal to the first one over all 10,000 proves the buffer is still uniform.
    EXPECT_EQ(none.DrawProfile(0, frame, dc, 1, 1), 1);
    EXPECT_EQ(std::count(buffer.Pixels32(), buffer.Pixels32() + 100 * 100, buffer.Pixels32()[0]),
              100 * 100);
}

}  // namespace
}  // namespace tilvane
