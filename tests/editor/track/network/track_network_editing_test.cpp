#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/track/chains/track_environment.h"
#include "editor/track/network/track_network.h"
#include "editor/track/pieces/curve_piece.h"
#include "editor/track/pieces/msts_shape_piece.h"
#include "editor/track/pieces/tangent_piece.h"
#include "tests/editor/track/support/network_fixture.h"

namespace tilvane {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kNorth = kPi;
constexpr int kSwitch = 0;  // path 0 two 10 m straights, path 1 a right curve and a straight

struct Editing : test_support::NetworkFixture {};

using test_support::EndOf;
using test_support::ExpectAt;

bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

TEST(TrackEditing, MovingAPieceMovesItsChainAndItsNodes) {
    for (bool nodes : {false, true}) {
        SCOPED_TRACE(nodes ? "with nodes" : "without nodes");
        Editing e;
        auto run = e.Run({Editing::T(100), Editing::C(300, 0.2), Editing::T(50)}, {}, nodes);
        const Vec3 end = EndOf(run[2]);
        const DRect changed = e.net.MovePiece(run[0], {10, 0, -5});
        EXPECT_TRUE(e.Sound());
        ExpectAt(run[0]->start, {10, 0, -5});
        ExpectAt(run[1]->start, EndOf(run[0]));
        ExpectAt(run[2]->start, EndOf(run[1]));
        ExpectAt(EndOf(run[2]), {end.x + 10, 0, end.z - 5});
        EXPECT_TRUE(DRect::PtIn(changed, 0, 50) || DRect::PtIn(changed, 0.5, 50));
        if (nodes) {
            ExpectAt(e.ChainOf(run[0])->startNode->position, {10, 0, -5});
            ExpectAt(e.ChainOf(run[0])->endNode->position, EndOf(run[2]));
        }
        // A piece in no chain just moves.
        CTangentPiece loose(e.env, 20, {}, {0, kNorth, 0});
        e.net.MovePiece(&loose, {1, 0, 1});
        ExpectAt(loose.start, {1, 0, 1});
    }
}

TEST(TrackEditing, MovingAChainTakesTheTrackLaidBackwardsFromItsStartAlong) {
    // A tangent laid backwards from the chain's start: both chains start at one node.
    Editing e;
    auto run = e.Run({Editing::T(100)}, {}, false);
    CTrackNode* node = e.net.AddStartNode(e.ChainOf(run[0]));
    auto* back = new CTangentPiece(e.env, 30, {}, {0, 0, 0});
    node->AddPin(e.net.AddChain(back), 1);
    ASSERT_TRUE(e.Sound());
    e.net.MovePiece(run[0], {4, 0, 3});
    EXPECT_TRUE(e.Sound());
    ExpectAt(back->start, {4, 0, 3});
    ExpectAt(EndOf(back), {4, 0, -27});  // still running south, away from the chain
    ExpectAt(EndOf(run[0]), {4, 0, 103});
    ExpectAt(node->position, {4, 0, 3});
}

TEST(TrackEditing, AimingTurnsAPieceAboutItsStartAndAtItsOwnStartChangesNothing) {
    Editing e;
    auto run = e.Run({Editing::T(100), Editing::T(50)});
    struct Case {
        double x, z;
        Vec3 end;
    };
    const Case cases[] = {{100, 0, {100, 0, 0}},
                          {0, 30, {0, 0, 100}},
                          {-30, 0, {-100, 0, 0}},
                          {0, -1, {0, 0, -100}},
                          {30, 30, {70.7106781, 0, 70.7106781}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.z);
        e.net.AimPiece(run[0], c.x, c.z);
        EXPECT_TRUE(e.Sound());
        ExpectAt(EndOf(run[0]), c.end, 1e-6);
        ExpectAt(run[1]->start, c.end, 1e-6);
        ExpectAt(e.ChainOf(run[0])->endNode->position, EndOf(run[1]));
    }
    const double heading = run[0]->orientation.y;
    e.net.AimPiece(run[0], run[0]->start.x, run[0]->start.z);
    EXPECT_EQ(run[0]->orientation.y, heading);
    EXPECT_TRUE(Finite(EndOf(run[1])));
    EXPECT_TRUE(e.Sound());
}

TEST(TrackEditing, BendingACurveSharesItsAngleWithTheNextCurveAndKeepsTheRadiusSign) {
    struct Case {
        double da;
        double first, second;
    };
    // Two right curves of 0.3 and 0.2 rad: the angle moves between them, neither below
    // 0.001 rad.
    const Case cases[] = {{0.05, 0.25, 0.25},
                          {0.3, 0.001, 0.499},
                          {1.0, 0.001, 0.499},
                          {-0.2, 0.499, 0.001},
                          {-5, 0.499, 0.001}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.da);
        Editing e;
        auto run = e.Run({Editing::C(300, 0.3), Editing::C(200, 0.2), Editing::T(10)});
        e.net.AdjustCurve(run[0], 0, c.da);
        EXPECT_TRUE(e.Sound());
        EXPECT_NEAR(run[0]->GetAngle(), c.first, 1e-12);
        EXPECT_NEAR(run[1]->GetAngle(), c.second, 1e-12);
        ExpectAt(run[1]->start, EndOf(run[0]));
        ExpectAt(run[2]->start, EndOf(run[1]));
    }
    // Left curves share the same way.
    {
        Editing e;
        auto run = e.Run({Editing::C(300, -0.3), Editing::C(200, -0.2)});
        e.net.AdjustCurve(run[0], 0, 0.1);
        EXPECT_NEAR(run[0]->GetAngle(), -0.2, 1e-12);
        EXPECT_NEAR(run[1]->GetAngle(), -0.3, 1e-12);
    }
    // Alone, the angle shrinks by da; the radius magnitude shrinks by dr but never
    // through 0, so a finite curve stays finite and an open-ended one open-ended.
    for (double radius : {300.0, -500.0}) {
        Editing e;
        auto run = e.Run({Editing::C(radius, 0.3), Editing::T(10)});
        e.net.AdjustCurve(run[0], 50, 0.1);
        EXPECT_NEAR(run[0]->GetRadius(), radius > 0 ? 250 : -450, 1e-12);
        EXPECT_NEAR(run[0]->GetAngle(), 0.2, 1e-12);
        e.net.AdjustCurve(run[0], 10000, 0);
        EXPECT_EQ(run[0]->GetRadius(), radius > 0 ? 1.0 : -1.0);
        EXPECT_TRUE(e.Sound());
        ExpectAt(run[1]->start, EndOf(run[0]));
    }
}

TEST(TrackEditing, DraggingThePreviousEndSnapsTo10mUnlessFlag8) {
    struct Case {
        PlanPoint point;
        unsigned flags;
        double length;
    };
    const Case cases[] = {{{3, 123.4}, 0, 120},
                          {{3, 123.4}, kDragNoSnap, 123.4},
                          {{-2, 86}, 0, 90},
                          {{0, 86}, kDragNoSnap, 86}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        Editing e;
        auto run = e.Run({Editing::T(100), Editing::C(300, 0.2)});
        e.net.DragPreviousEnd(run[1], c.point, c.flags);
        EXPECT_TRUE(e.Sound());
        EXPECT_NEAR(run[0]->GetLength(), c.length, 1e-9);
        ExpectAt(run[1]->start, {0, 0, c.length});
        ExpectAt(e.ChainOf(run[0])->endNode->position, EndOf(run[1]));
    }
    // The first piece of a chain has no piece before it: nothing happens.
    Editing e;
    auto run = e.Run({Editing::T(100)});
    const DRect changed = e.net.DragPreviousEnd(run[0], {0, 50}, 0);
    EXPECT_TRUE(DRect::IsEmpty(changed));
    EXPECT_EQ(run[0]->GetLength(), 100);
}

// A 100 m tangent with a switch inserted at 40 m and 50 m of track after it.
struct InsertedSwitch : Editing {
    CTrackPiece* q = nullptr;
    CTrackPiece* r = nullptr;
    CTrackPiece* t = nullptr;
    CTrackPiece* after = nullptr;
    InsertedSwitch() {
        q = net.PlaceTangent(nullptr, {0, 0, 0});
        q->SetLength(100);
        ChainOf(q)->Recompute();
        after = net.PlaceTangent(q, {0, 0, 100});
        after->SetLength(50);
        ChainOf(q)->Recompute();
        r = net.PlaceAutoslide(q, {0, 0, 40}, kSwitch);
        t = r != nullptr ? r->next : nullptr;
    }
};

TEST(TrackEditing, SlidingAnInsertedSwitchKeepsTheTangentsSumAndTheirFloors) {
    struct Case {
        double z;
        double before;
    };
    // The tangents before and after the 20 m switch hold 80 m between them. A point
    // behind the tangent's start gives its distance from the start, as the drag does.
    const Case cases[] = {{60, 60},    {-5, 5},      {0.1, 0.2},  {0.15, 0.2},
                          {500, 79.8}, {79.9, 79.8}, {33.3, 33.3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        InsertedSwitch s;
        ASSERT_NE(s.r, nullptr);
        ASSERT_TRUE(s.Sound());
        s.net.SlideShape(s.r, {0, c.z}, kDragNoSnap);
        EXPECT_TRUE(s.Sound());
        EXPECT_NEAR(s.q->GetLength(), c.before, 1e-9);
        EXPECT_NEAR(s.q->GetLength() + s.t->GetLength(), 80, 1e-9);
        ExpectAt(s.r->start, EndOf(s.q));
        ExpectAt(s.t->start, EndOf(s.r));
        ExpectAt(s.after->start, EndOf(s.t));
    }
    // Tangents shorter than both floors together: neither turns negative (open-ended).
    InsertedSwitch s;
    s.q->SetLength(0.1);
    s.t->SetLength(0.1);
    s.net.RelayFrom(s.q);
    s.net.SlideShape(s.r, {0, 5}, kDragNoSnap);
    EXPECT_GE(static_cast<CTangentPiece*>(s.q)->length, 0);
    EXPECT_GE(static_cast<CTangentPiece*>(s.t)->length, 0);
    EXPECT_NEAR(s.q->GetLength() + s.t->GetLength(), 0.2, 1e-9);
    EXPECT_TRUE(s.Sound());
}

TEST(TrackEditing, ReprojectingTwiceReturnsACurveAndItsParallelTrack) {
    Editing e;
    auto run = e.Run({Editing::C(300, 0.3)});
    ParallelTrackParams one{1, 0, 4.985, 1};
    e.net.PlaceParallelTracks(run[0], one);
    CTrackPiece* slave = run[0]->GetSlaves()[0];
    const Vec3 end = EndOf(run[0]), slaveEnd = EndOf(slave);
    e.net.Reproject(run[0]);
    EXPECT_EQ(run[0]->GetRadius(), -300);
    EXPECT_TRUE(e.Sound());
    e.net.Reproject(run[0]);
    EXPECT_TRUE(e.Sound());
    EXPECT_EQ(run[0]->GetRadius(), 300);
    EXPECT_EQ(run[0]->GetAngle(), 0.3);
    EXPECT_NEAR(slave->GetRadius(), 295.015, 1e-9);
    ExpectAt(EndOf(run[0]), end);
    ExpectAt(EndOf(slave), slaveEnd);
    // With track after the curve nothing is reprojected: it would be thrown away.
    Editing g;
    auto joined = g.Run({Editing::C(300, 0.3), Editing::T(10)});
    const Vec3 tangentEnd = EndOf(joined[1]);
    EXPECT_TRUE(DRect::IsEmpty(g.net.Reproject(joined[0])));
    EXPECT_EQ(joined[0]->GetRadius(), 300);
    ExpectAt(EndOf(joined[1]), tangentEnd);
    // A tangent becomes open-ended.
    Editing f;
    auto t = f.Run({Editing::T(100)});
    f.net.Reproject(t[0]);
    EXPECT_EQ(t[0]->GetLength(), 100000.0);
    EXPECT_TRUE(f.Sound());
}

TEST(TrackEditing, DeletingTheSwitchOfAnAutoslideLeavesOneTangentOfTheSum) {
    // Through its master or through its other path: the whole switch goes.
    for (bool throughSlave : {false, true}) {
        SCOPED_TRACE(throughSlave ? "slave path" : "master");
        InsertedSwitch s;
        ASSERT_NE(s.r, nullptr);
        CTrackPiece* master = s.r->GetMaster() != nullptr ? s.r->GetMaster() : s.r;
        CTrackPiece* victim = throughSlave ? master->GetSlaves()[0] : master;
        EXPECT_TRUE(s.net.DeletePiece(victim));
        EXPECT_TRUE(s.Sound());
        EXPECT_EQ(s.Chains(), 1);
        EXPECT_NEAR(s.q->GetLength(), 100, 1e-9);
        EXPECT_EQ(s.q->next, s.after);
        ExpectAt(s.after->start, {0, 0, 100});
    }
}

TEST(TrackEditing, DeletingSplitsTheChainAndForgetsThePiece) {
    Editing e;
    auto run = e.Run({Editing::T(100), Editing::C(300, 0.2), Editing::T(50)});
    CTrackPiece* held = run[1];
    e.net.AddChainFreedListener([&](const CTrackChain& c) {
        if (ChainHoldsPiece(c, held)) held = nullptr;
    });
    e.net.propertyPiece = run[1];
    EXPECT_TRUE(e.net.DeletePiece(run[1]));
    EXPECT_TRUE(e.Sound());
    EXPECT_EQ(held, nullptr);
    EXPECT_EQ(e.net.propertyPiece, nullptr);
    EXPECT_EQ(e.Chains(), 2);
    EXPECT_EQ(run[0]->next, nullptr);
    EXPECT_EQ(run[2]->previous, nullptr);
    EXPECT_EQ(e.net.FreeEndState(run[0]), 2);
    EXPECT_EQ(e.net.FreeEnds(run[0]), 2);  // its own nodes hold nothing else
    EXPECT_EQ(e.net.FreeEnds(run[2]), 2);
    EXPECT_EQ(e.net.PreviousPieceThrough(run[2]), nullptr);
    // Deleting the last piece of a chain, then the only one.
    EXPECT_TRUE(e.net.DeletePiece(run[2]));
    EXPECT_TRUE(e.net.DeletePiece(run[0]));
    EXPECT_TRUE(e.Sound());
    EXPECT_EQ(e.Chains(), 0);
    EXPECT_EQ(e.net.nodes, nullptr);
}

TEST(TrackEditing, TangentsMergeOnlyWhenTheyRunEndToEndThroughTheDeletedPiece) {
    // x and a tangent after it, with a tangent laid backwards from x's start: that one
    // begins where x does and runs away from it, so nothing merges.
    Editing e;
    auto run = e.Run({Editing::T(30), Editing::T(40)}, {}, false);
    CTrackChain* c = e.ChainOf(run[0]);
    CTrackNode* node = e.net.AddStartNode(c);
    auto* back = new CTangentPiece(e.env, 25, {}, {0, 0, 0});
    CTrackChain* backChain = e.net.AddChain(back);
    node->AddPin(backChain, 1);
    ASSERT_TRUE(e.Sound());
    ASSERT_EQ(e.net.PreviousPieceThrough(run[0]), back);
    EXPECT_TRUE(e.net.DeletePiece(run[0]));
    EXPECT_TRUE(e.Sound());
    EXPECT_EQ(back->GetLength(), 25);
    EXPECT_EQ(run[1]->GetLength(), 40);
    ExpectAt(run[1]->start, {0, 0, 30});
    // Three tangents end to end: the middle one was laid, not inserted, and simply
    // goes; only a switch between two tangents leaves one of their sum.
    Editing f;
    auto three = f.Run({Editing::T(30), Editing::T(40), Editing::T(50)});
    EXPECT_TRUE(f.net.DeletePiece(three[1]));
    EXPECT_TRUE(f.Sound());
    EXPECT_EQ(f.Chains(), 2);
    EXPECT_EQ(three[0]->GetLength(), 30);
    EXPECT_EQ(three[2]->GetLength(), 50);
}

TEST(TrackEditing, DeletingAMasterFreesItsParallelTracks) {
    Editing e;
    auto run = e.Run({Editing::T(100)});
    ParallelTrackParams two{2, 0, 4.985, 1};
    e.net.PlaceParallelTracks(run[0], two);
    run[0]->SetSelectionState(kSelectionSelected);
    const std::vector<CTrackPiece*> slaves(run[0]->GetSlaves().begin(), run[0]->GetSlaves().end());
    ASSERT_EQ(slaves.size(), 2u);
    EXPECT_EQ(slaves[0]->GetSelectionState(), kSelectionGroupMember);
    EXPECT_TRUE(e.net.DeletePiece(run[0]));
    EXPECT_TRUE(e.Sound());
    for (CTrackPiece* s : slaves) {
        EXPECT_EQ(s->GetMaster(), nullptr);
        EXPECT_EQ(s->GetOffset().x, 0);
        EXPECT_EQ(s->GetSelectionState(), kSelectionNone);
    }
    // A freed track takes a parallel track of its own again.
    ParallelTrackParams again{1, 0, 4.985, 1};
    e.net.PlaceParallelTracks(slaves[0], again);
    EXPECT_EQ(again.scope, 1);
    EXPECT_TRUE(e.Sound());
}

TEST(TrackEditing, TogglingACurveFlipsItsHandAndASwitchTwiceRestoresIt) {
    Editing e;
    auto run = e.Run({Editing::C(300, 0.3), Editing::T(10)});
    ParallelTrackParams one{1, 0, 4.985, 1};
    e.net.PlaceParallelTracks(run[0], one);
    CTrackPiece* slave = run[0]->GetSlaves()[0];
    e.net.Toggle(run[0]);
    EXPECT_TRUE(e.Sound());
    EXPECT_EQ(run[0]->GetAngle(), -0.3);
    EXPECT_EQ(run[0]->GetRadius(), 300);
    EXPECT_NEAR(slave->GetRadius(), 304.985, 1e-9);  // now outside the turn
    EXPECT_EQ(slave->GetAngle(), -0.3);
    ExpectAt(run[1]->start, EndOf(run[0]));

    InsertedSwitch s;
    ASSERT_NE(s.r, nullptr);
    std::vector<CTrackPiece*> all{s.q, s.t, s.after};
    CTrackPiece* master = s.r->GetMaster() != nullptr ? s.r->GetMaster() : s.r;
    for (CTrackPiece* m : GroupMembers(*master)) all.push_back(m);
    std::vector<Vec3> starts, ends;
    for (CTrackPiece* p : all) {
        starts.push_back(p->start);
        ends.push_back(EndOf(p));
    }
    s.net.Toggle(master);
    EXPECT_TRUE(s.Sound());
    EXPECT_TRUE(master->IsReversed());
    s.net.Toggle(master);
    EXPECT_TRUE(s.Sound());
    EXPECT_FALSE(master->IsReversed());
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(i);
        ExpectAt(all[i]->start, starts[i], 1e-6);
        ExpectAt(EndOf(all[i]), ends[i], 1e-6);
    }
    EXPECT_EQ(s.net.NextPieceThrough(s.q), master->GetPathPiece());
    EXPECT_TRUE(s.messages.empty());
}

TEST(TrackEditing, TypedSizesThatAreNotTrackAreIgnored) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double bad : {-5.0, 0.0, inf, -inf, nan, 1e9}) {
        SCOPED_TRACE(bad);
        Editing e;
        auto run = e.Run({Editing::T(100), Editing::C(300, 0.3)});
        EXPECT_TRUE(DRect::IsEmpty(e.net.SetPieceLength(run[0], bad)));
        TrackSectionInfo size{bad, bad, bad};
        EXPECT_TRUE(DRect::IsEmpty(e.net.SetPieceSize(run[0], size)));
        // Radius and angle are taken as magnitudes, each keeping the curve's sign.
        if (!(bad < 0 && std::isfinite(bad) && bad > -1e5)) {
            EXPECT_TRUE(DRect::IsEmpty(e.net.SetCurveRadius(run[1], bad)));
            EXPECT_TRUE(DRect::IsEmpty(e.net.SetCurveAngle(run[1], bad)));
            EXPECT_TRUE(DRect::IsEmpty(e.net.SetPieceSize(run[1], size)));
        }
        EXPECT_EQ(run[0]->GetLength(), 100);
        EXPECT_EQ(run[1]->GetRadius(), 300);
        EXPECT_EQ(run[1]->GetAngle(), 0.3);
        EXPECT_TRUE(e.Sound());
    }
    // A turn beyond a full circle is refused too; sensible values apply and re-lay.
    Editing e;
    auto run = e.Run({Editing::T(100), Editing::C(300, 0.3), Editing::T(5)});
    ParallelTrackParams one{1, 1, 4.985, 1};
    e.net.PlaceParallelTracks(run[1], one);
    EXPECT_TRUE(DRect::IsEmpty(e.net.SetCurveAngle(run[1], 7.0)));
    EXPECT_FALSE(DRect::IsEmpty(e.net.SetPieceLength(run[0], 60)));
    ExpectAt(run[1]->start, {0, 0, 60});
    TrackSectionInfo size{0, 400, 0.5};
    e.net.SetPieceSize(run[1], size);
    EXPECT_EQ(run[1]->GetRadius(), 400);
    EXPECT_EQ(run[1]->GetAngle(), 0.5);
    EXPECT_NEAR(run[1]->GetSlaves()[0]->GetRadius(), 404.985, 1e-9);
    EXPECT_EQ(run[1]->GetSlaves()[0]->GetAngle(), 0.5);
    ExpectAt(run[2]->start, EndOf(run[1]));
    EXPECT_TRUE(e.Sound());
}

TEST(TrackEditing, RelayingTrackJoinedInARingEnds) {
    Editing e;
    auto a = e.Run({Editing::T(100)}, {}, false);
    auto b = e.Run({Editing::T(100)}, {0, 0, 100}, false);
    // b runs back south: a's end is b's start, and b's end is a's start.
    b[0]->orientation.y = 0;
    b[0]->Recompute();
    CTrackChain* ca = e.ChainOf(a[0]);
    CTrackChain* cb = e.ChainOf(b[0]);
    cb->Recompute();
    CTrackNode* n1 = e.net.AddEndNode(ca);
    n1->AddOutPin(cb, 1);
    CTrackNode* n2 = e.net.AddEndNode(cb);
    n2->AddOutPin(ca, 1);
    ASSERT_TRUE(e.Sound());
    e.net.AimPiece(a[0], 50, 50);
    e.net.MovePiece(a[0], {1, 0, 0});
    // Turning or moving one chain of a ring cannot keep the ring closed (the map view
    // offers neither for a piece joined at its start): the links stay sound, and b
    // follows a, but the node where b meets a's start lies at b's end alone.
    EXPECT_TRUE(test_support::TrackNetworkIsSound(e.net.chains, e.net.nodes,
                                                  test_support::Joins::Unchecked));
    ExpectAt(b[0]->start, EndOf(a[0]));
}

TEST(TrackEditing, ParallelTracksBesideTangentsAndCurves) {
    // Two to the right of a tangent, then one more asked for: the first exists.
    {
        Editing e;
        auto run = e.Run({Editing::T(100)});
        ParallelTrackParams two{2, 0, 4.985, 1};
        e.net.PlaceParallelTracks(run[0], two);
        EXPECT_EQ(two.scope, 1);  // each pass laid one
        ASSERT_EQ(run[0]->GetSlaves().size(), 2u);
        EXPECT_EQ(run[0]->GetSlaves()[0]->GetOffset().x, 4.985);
        EXPECT_EQ(run[0]->GetSlaves()[1]->GetOffset().x, 9.97);
        ExpectAt(run[0]->GetSlaves()[1]->start, {9.97, 0, 0});  // east is on the right
        ParallelTrackParams again{1, 0, 4.985, 1};
        e.net.PlaceParallelTracks(run[0], again);
        EXPECT_EQ(again.scope, 0);
        EXPECT_EQ(run[0]->GetSlaves().size(), 2u);
        EXPECT_TRUE(e.Sound());
    }
    // Left of a right-hand curve: outside the turn.
    {
        Editing e;
        auto run = e.Run({Editing::C(300, 0.3)});
        ParallelTrackParams two{2, 1, 4.985, 1};
        e.net.PlaceParallelTracks(run[0], two);
        ASSERT_EQ(run[0]->GetSlaves().size(), 2u);
        EXPECT_NEAR(run[0]->GetSlaves()[0]->GetRadius(), 304.985, 1e-9);
        EXPECT_NEAR(run[0]->GetSlaves()[1]->GetRadius(), 309.97, 1e-9);
        EXPECT_TRUE(e.Sound());
    }
    // "All Tracks" on tangent, curve, tangent: joined slaves, stopping at a slave.
    {
        Editing e;
        auto run = e.Run({Editing::T(100), Editing::C(300, 0.3), Editing::T(50)});
        ParallelTrackParams all{1, 0, 4.985, 2};
        e.net.PlaceParallelTracks(run[0], all);
        EXPECT_EQ(all.scope, 3);
        EXPECT_TRUE(e.Sound());
        std::vector<CTrackPiece*> slaves;
        for (CTrackPiece* p : run) {
            ASSERT_EQ(p->GetSlaves().size(), 1u);
            slaves.push_back(p->GetSlaves()[0]);
        }
        EXPECT_NEAR(slaves[1]->GetRadius(), 295.015, 1e-9);
        EXPECT_EQ(slaves[1]->previous, slaves[0]);
        EXPECT_EQ(slaves[2]->previous, slaves[1]);
        ExpectAt(slaves[1]->start, EndOf(slaves[0]));
        ExpectAt(slaves[2]->start, EndOf(slaves[1]));
        // Moving the master's start carries the joined parallel track along.
        e.net.MovePiece(run[0], {0, 0, 10});
        EXPECT_TRUE(e.Sound());
        ExpectAt(slaves[0]->start, {4.985, 0, 10});
        ExpectAt(slaves[2]->start, EndOf(slaves[1]));
        // From the slave's own piece the pass stops at once: a slave takes no tracks.
        ParallelTrackParams fromSlave{1, 0, 4.985, 2};
        e.net.PlaceParallelTracks(slaves[0], fromSlave);
        EXPECT_EQ(fromSlave.scope, 0);
    }
    // Inside a curve of radius 30 at most six tracks fit; counts are bounded; none,
    // negative and a spacing that is not a number lay nothing.
    struct Case {
        int count;
        double spacing;
        int made;
    };
    const Case cases[] = {{10, 4.985, 6},
                          {0, 4.985, 0},
                          {-3, 4.985, 0},
                          {1, std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        Editing e;
        auto run = e.Run({Editing::C(30, 0.5)});
        ParallelTrackParams p{c.count, 0, c.spacing, 1};
        e.net.PlaceParallelTracks(run[0], p);
        EXPECT_EQ(p.scope, c.made > 0 ? 1 : 0);
        EXPECT_EQ(int(run[0]->GetSlaves().size()), c.made);
        for (CTrackPiece* s : run[0]->GetSlaves()) EXPECT_GT(s->GetRadius(), 0);
        EXPECT_TRUE(e.Sound());
    }
    Editing e;
    auto run = e.Run({Editing::T(100)});
    ParallelTrackParams many{1000000, 0, 4.985, 1};
    e.net.PlaceParallelTracks(run[0], many);
    EXPECT_EQ(int(run[0]->GetSlaves().size()), kMaxParallelTracks);
    EXPECT_TRUE(e.Sound());
}

}  // namespace
}  // namespace tilvane
