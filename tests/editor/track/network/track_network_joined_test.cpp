// Track stays joined through the edits that change a group: a master's new size reaches
// what follows each of its parallel tracks, a switch turned end for end stays on its
// line, and Delete merges only what an inserted switch split. Each scenario is checked
// after every step: the network is sound and every chain runs on without a gap.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/track/network/track_network.h"
#include "editor/track/pieces/curve_piece.h"
#include "editor/track/pieces/spline_piece.h"
#include "editor/track/pieces/tangent_piece.h"
#include "tests/editor/track/support/fake_property_sink.h"
#include "tests/editor/track/support/network_fixture.h"

namespace tilvane {
namespace {

using test_support::EndOf;
using test_support::ExpectAt;

constexpr double kNorth = 3.14159265358979323846;
constexpr int kSwitch = 0;  // path 0 two 10 m straights, path 1 a right curve and a straight
constexpr double kCentres = 4.985;

struct Joined : test_support::NetworkFixture {
    // Checked after each step; the step is named when the network is not sound.
    void Check(const std::string& step) { EXPECT_TRUE(Sound()) << "after " << step; }

    // The run laid north from the origin in one chain with a node at each end.
    std::vector<CTrackPiece*> Run(const std::vector<PieceLayout>& specs) {
        std::vector<CTrackPiece*> pieces = NetworkFixture::Run(specs);
        Check("laying the run");
        return pieces;
    }

    // One parallel track to the right, beside the piece alone or beside it and all that
    // follows.
    void Parallel(CTrackPiece* p, bool allTracks) {
        ParallelTrackParams request{1, 0, kCentres, allTracks ? 2 : 1};
        net.PlaceParallelTracks(p, request);
        Check("laying the parallel track");
    }

    CTrackPiece* SlaveOf(CTrackPiece* p) const {
        return p->GetSlaves().empty() ? nullptr : p->GetSlaves()[0];
    }

    // A tangent of `length` laid north from the origin with nothing selected.
    CTrackPiece* Tangent(double length) {
        CTrackPiece* t = net.PlaceTangent(nullptr, {0, 0, 0});
        net.SetPieceLength(t, length);
        Check("laying a tangent");
        return t;
    }
};

struct Scenario {
    const char* what;
    std::function<void(Joined&)> run;
};

TEST(TrackStaysJoined, EditsThatChangeAGroupKeepEveryChainJoined) {
    const Scenario scenarios[] = {
        {"a master's length edit reaches what follows its parallel track",
         [](Joined& j) {
             CTrackPiece* m = j.Tangent(100);
             j.Parallel(m, false);
             CTrackPiece* s = j.SlaveOf(m);
             CTrackPiece* curve = j.net.PlaceCurve(s, {kCentres, 0, 150});
             j.Check("continuing the parallel track");
             j.net.SetPieceLength(m, 150);
             j.Check("the master's length edit");
             EXPECT_NEAR(s->GetLength(), 150, 1e-9);
             ExpectAt(curve->start, EndOf(s));
         }},
        {"laying at an open-ended parallel's end fixes its whole group there",
         [](Joined& j) {
             CTrackPiece* m = j.net.PlaceTangent(nullptr, {0, 0, 0});
             j.Parallel(m, false);
             CTrackPiece* s = j.SlaveOf(m);
             CTrackPiece* curve = j.net.PlaceCurve(s, {kCentres, 0, 80});
             j.Check("continuing the parallel track at 80 m");
             // A parallel is as long as its master: the master was fixed with it.
             EXPECT_NEAR(m->GetLength(), 80, 1e-9);
             CTrackPiece* after = j.net.PlaceCurve(m, {0, 0, 120});
             j.Check("continuing the master");
             ASSERT_NE(after, nullptr);
             EXPECT_NEAR(s->GetLength(), 80, 1e-9);
             ExpectAt(after->start, {0, 0, 80});
             ExpectAt(curve->start, EndOf(s));
         }},
        {"a radius change after the following master was deleted",
         [](Joined& j) {
             auto run = j.Run({{100}, {0, 300, 0.3}, {50}});
             j.Parallel(run[0], true);
             CTrackPiece* slaveCurve = j.SlaveOf(run[1]);
             CTrackPiece* freed = j.SlaveOf(run[2]);
             j.net.DeletePiece(run[2]);
             j.Check("deleting the last tangent");
             EXPECT_EQ(freed->GetMaster(), nullptr);
             j.net.SetCurveRadius(run[1], 400);
             j.Check("the radius change");
             EXPECT_NEAR(slaveCurve->GetRadius(), 400 - kCentres, 1e-9);
             ExpectAt(freed->start, EndOf(slaveCurve));
             j.net.AdjustCurve(run[1], 20, 0.05);
             j.Check("bending the curve");
             ExpectAt(freed->start, EndOf(slaveCurve));
         }},
        {"autoslide then delete on a paralleled tangent",
         [](Joined& j) {
             CTrackPiece* q = j.Tangent(100);
             j.Parallel(q, false);
             CTrackPiece* r = j.net.PlaceAutoslide(q, {0, 0, 40}, kSwitch);
             ASSERT_NE(r, nullptr);
             j.Check("inserting the switch");
             j.net.DeletePiece(r);
             j.Check("deleting the switch");
             EXPECT_NEAR(q->GetLength(), 100, 1e-9);
             EXPECT_NEAR(j.SlaveOf(q)->GetLength(), 100, 1e-9);
         }},
        {"toggling a reversed switch with track on its diverging leg",
         [](Joined& j) {
             CTrackPiece* q = j.Tangent(100);
             CTrackPiece* after = j.net.PlaceCurve(q, {0, 0, 100});
             j.Check("laying a curve after the tangent");
             CTrackPiece* r = j.net.PlaceAutoslide(q, {0, 0, 40}, kSwitch);
             ASSERT_NE(r, nullptr);
             j.Check("inserting the switch");
             CTrackPiece* t = r->next;
             j.net.Toggle(r);
             j.Check("the first toggle");
             ASSERT_TRUE(r->IsReversed());
             CTrackPiece* leg = j.SlaveOf(r);
             ASSERT_EQ(j.net.FreeEndState(leg), 1);
             const Vec3 legStart = leg->start;
             ASSERT_NE(j.net.PlaceTangent(leg, {0, 0, 0}), nullptr);
             j.Check("laying track on the diverging leg");
             j.net.Toggle(r);
             j.Check("the second toggle");
             EXPECT_FALSE(r->IsReversed());
             // The switch stays on its line, between the tangents it was inserted into.
             EXPECT_EQ(j.net.NextPieceThrough(q), r);
             EXPECT_EQ(j.net.NextPieceThrough(r), t);
             ExpectAt(r->start, EndOf(q));
             ExpectAt(t->start, EndOf(r));
             ExpectAt(after->start, EndOf(t));
             EXPECT_NE(leg->start.z, legStart.z);  // the leg turned back to the start
             EXPECT_TRUE(j.messages.empty());
         }},
        {"a parallel tangent's length is its master's",
         [](Joined& j) {
             auto run = j.Run({{100}, {0, 300, 0.3}, {50}});
             j.Parallel(run[0], true);
             CTrackPiece* s = j.SlaveOf(run[0]);
             TrackSectionInfo info;
             s->GetSectionInfo(info);
             EXPECT_EQ(info.lengthState, 1);
             test_support::FakePropertySink page;
             j.net.FillProperties(s, page);
             ASSERT_NE(page.FindRow(kTrackRowLength), nullptr);
             EXPECT_TRUE(page.FindRow(kTrackRowLength)->readOnly);
             EXPECT_TRUE(DRect::IsEmpty(j.net.SetPieceLength(s, 150)));
             j.Check("typing the parallel track's length");
             TrackSectionInfo size{150, 0, 0};
             EXPECT_TRUE(DRect::IsEmpty(j.net.SetPieceSize(s, size)));
             j.Check("typing the parallel track's size on the tool bar");
             EXPECT_EQ(s->GetLength(), 100);
             EXPECT_EQ(run[0]->GetLength(), 100);
             ExpectAt(run[1]->start, {0, 0, 100});
         }},
        {"deleting a tangent between two tangents",
         [](Joined& j) {
             auto run = j.Run({{100}, {150}, {30}});
             EXPECT_TRUE(j.net.DeletePiece(run[1]));
             j.Check("the delete");
             ASSERT_EQ(j.Chains(), 2);  // the tangent after it is still there
             EXPECT_EQ(run[0]->GetLength(), 100);
             EXPECT_EQ(run[2]->GetLength(), 30);
             ExpectAt(run[2]->start, {0, 0, 250});
             EXPECT_EQ(j.net.FreeEnds(run[0]), 2);
             EXPECT_EQ(j.net.FreeEnds(run[2]), 2);
         }},
        {"a spline set whose straight crosses the incoming one behind its start",
         [](Joined& j) {
             CTrackPiece* spline = j.net.PlaceSpline(nullptr, {0, 0, 0});
             ASSERT_NE(spline, nullptr);
             j.Check("laying the spline");
             auto* sp = static_cast<CSplinePiece*>(spline);
             const CTrackPiece* curve = sp->Child(1);
             const double radius = curve->GetRadius(), angle = curve->GetAngle();
             sp->controlPoints = {{30, 20}, {50, -30}, {100, -40}};
             j.net.MoveControlPoint(spline, {}, 1);
             j.Check("moving the control points");
             // The set has no corner ahead of the start: it is skipped, as a parallel
             // one is, and the curve stays as it was.
             EXPECT_EQ(curve->GetRadius(), radius);
             EXPECT_EQ(curve->GetAngle(), angle);
         }},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.what);
        Joined j;
        s.run(j);
        EXPECT_TRUE(j.Sound());
    }
}

}  // namespace
}  // namespace tilvane
