#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/track/chains/track_environment.h"
#include "editor/track/network/track_network.h"
#include "editor/track/pieces/curve_piece.h"
#include "editor/track/pieces/msts_shape_piece.h"
#include "editor/track/pieces/spline_piece.h"
#include "editor/track/pieces/tangent_piece.h"
#include "tests/editor/track/support/network_fixture.h"

namespace tilvane {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Shapes beyond the shared test table: 6 a wye whose two paths leave the shape's
// origin with different headings; 7 a switch whose main route is a curve.
constexpr int kSwitch = 0;
constexpr int kWye = 6;
constexpr int kCurvedMainRoute = 7;

struct Laying : test_support::NetworkFixture {
    Laying() {
        tables.trackShapes.push_back(test_support::Shape(
            "wye.s", {test_support::ShapePath({1, 1}), test_support::ShapePath({1}, {}, 0.3)}, 0));
        tables.trackShapes.push_back(test_support::Shape(
            "curvedmain.s", {test_support::ShapePath({1, 1, 1}), test_support::ShapePath({2})}, 1));
        tables.trackShapeCount = int(tables.trackShapes.size());
    }

    // A tangent of the length laid north from (0, 0, z0) with nothing selected.
    CTrackPiece* Tangent(double length, double z0 = 0) {
        CTrackPiece* t = net.PlaceTangent(nullptr, {0, 0, z0});
        t->SetLength(length);
        ChainOf(t)->Recompute();
        return t;
    }
};

using test_support::EndOf;
using test_support::ExpectAt;

int LinkSide(const CTrackNode* node, const CTrackChain* chain, int& direction) {
    return node != nullptr ? node->FindChain(chain, direction) : 0;
}

enum class Where { Nothing, FreeEnd, FreeStart };

TEST(TrackLaying, TangentsCurvesAndSplinesAreLaidAndJoinedAtEveryFreeEnd) {
    const int kinds[] = {kKindTangent, kKindCurve, kKindSpline};
    const Where wheres[] = {Where::Nothing, Where::FreeEnd, Where::FreeStart};
    for (int kind : kinds)
        for (Where where : wheres) {
            SCOPED_TRACE(testing::Message()
                         << "kind " << std::hex << kind << " where " << int(where));
            Laying l;
            CTrackPiece* base = nullptr;
            CTrackPiece* beyond = nullptr;
            if (where != Where::Nothing) {
                // An open-ended tangent, climbing a little, that the click fixes at 100 m.
                base = l.net.PlaceTangent(nullptr, {0, 5, 0});
                base->orientation.x = 0.01;
                base->Recompute();
                ASSERT_TRUE(l.Sound());
            }
            if (where == Where::FreeStart) {
                // Its end taken by another tangent, only its start is free.
                beyond = l.net.PlaceTangent(base, {0, 0, 80});
                ASSERT_NE(beyond, nullptr);
                ASSERT_EQ(l.net.FreeEndState(base), 1);
                ASSERT_TRUE(l.Sound());
            }
            const Vec3 click{0, 0, where == Where::Nothing ? 300.0 : 100.0};
            CTrackPiece* n = nullptr;
            if (kind == kKindTangent) n = l.net.PlaceTangent(base, click);
            if (kind == kKindCurve) n = l.net.PlaceCurve(base, click);
            if (kind == kKindSpline) n = l.net.PlaceSpline(base, click);
            ASSERT_NE(n, nullptr);
            EXPECT_TRUE(l.Sound());
            EXPECT_EQ(n->GetKind(), kind);
            // New track is laid level.
            EXPECT_EQ(n->orientation.x, 0.0);
            EXPECT_EQ(n->orientation.z, 0.0);
            if (kind == kKindTangent) {
                EXPECT_EQ(static_cast<CTangentPiece*>(n)->length, -1.0);
            }
            if (kind == kKindCurve) {
                EXPECT_EQ(n->GetRadius(), -500.0);
                EXPECT_EQ(n->GetAngle(), kPi / 2);
            }
            switch (where) {
            case Where::Nothing:
                ExpectAt(n->start, click);
                EXPECT_EQ(n->orientation.y, kPi);
                ASSERT_NE(l.ChainOf(n), nullptr);
                EXPECT_NE(l.ChainOf(n)->startNode, nullptr);
                EXPECT_EQ(l.net.FreeEndState(n), 2);
                break;
            case Where::FreeEnd:
                // The open-ended base is fixed at the click; n continues its chain.
                EXPECT_NEAR(base->GetLength(), 100.0 / std::cos(0.01), 1e-9);
                EXPECT_EQ(base->next, n);
                EXPECT_EQ(n->previous, base);
                ExpectAt(n->start, EndOf(base));
                EXPECT_EQ(n->orientation.y, base->orientation.y);
                break;
            case Where::FreeStart: {
                // Laid backwards from the base's start: both chains start at one node.
                ExpectAt(n->start, base->start);
                EXPECT_NEAR(n->orientation.y, base->orientation.y - kPi, 1e-12);
                CTrackNode* q = l.ChainOf(base)->startNode;
                ASSERT_NE(q, nullptr);
                EXPECT_EQ(l.ChainOf(n)->startNode, q);
                int d = -1;
                EXPECT_NE(LinkSide(q, l.ChainOf(n), d), 0);
                EXPECT_EQ(d, 1);
                EXPECT_EQ(l.net.PreviousPieceThrough(base), n);
                EXPECT_EQ(l.net.FreeEndState(base), 0);
                break;
            }
            }
        }
}

TEST(TrackLaying, ASwitchWithNothingSelectedGetsItsOwnJunction) {
    Laying l;
    CTrackPiece* master = l.net.PlaceShape(nullptr, {10, 0, 20}, kSwitch);
    ASSERT_NE(master, nullptr);
    EXPECT_TRUE(l.Sound());
    ASSERT_EQ(master->GetSlaves().size(), 1u);
    CTrackPiece* slave = master->GetSlaves()[0];
    CTrackNode* start = l.ChainOf(master)->startNode;
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(l.ChainOf(slave)->startNode, start);  // the routes leave together
    EXPECT_EQ(start->outPins.size(), 2u);
    EXPECT_TRUE(start->inPins.empty());
    EXPECT_EQ(start->selectedBranch, 0);
    EXPECT_EQ(l.Chains(), 2);
    EXPECT_EQ(l.Nodes(), 1);
    // No member to join: nothing happens.
    l.net.JoinFreeEnds(nullptr, slave);
    EXPECT_TRUE(l.Sound());
}

TEST(TrackLaying, ASwitchAtAFreeStartIsLaidBackwardsAndTakesTheChainIntoItsJunction) {
    Laying l;
    CTrackPiece* base = l.Tangent(100);
    ASSERT_NE(l.net.PlaceTangent(base, {0, 0, 100}), nullptr);
    ASSERT_EQ(l.net.FreeEndState(base), 1);
    const int nodes = l.Nodes();
    CTrackPiece* master = l.net.PlaceShape(base, {0, 0, -10}, kSwitch);
    ASSERT_NE(master, nullptr);
    EXPECT_TRUE(l.Sound());
    ExpectAt(master->start, base->start);
    EXPECT_NEAR(master->orientation.y, base->orientation.y - kPi, 1e-12);
    // The tangent's start node went into the switch's junction, on its trunk side.
    CTrackNode* j = l.ChainOf(master)->startNode;
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(l.ChainOf(base)->startNode, j);
    EXPECT_EQ(l.ChainOf(master->GetSlaves()[0])->startNode, j);
    ASSERT_EQ(j->inPins.size(), 1u);
    EXPECT_EQ(j->inPins.front().chain, l.ChainOf(base));
    EXPECT_EQ(j->outPins.size(), 2u);
    EXPECT_EQ(l.Nodes(), nodes);
    EXPECT_EQ(l.net.PreviousPieceThrough(base), master);
}

TEST(TrackLaying, ASwitchAtAJunctionStartIsRefusedWithItsMessage) {
    Laying l;
    CTrackPiece* master = l.net.PlaceShape(nullptr, {0, 0, 0}, kSwitch);
    ASSERT_NE(l.net.PlaceTangent(master, {0, 0, 50}), nullptr);
    ASSERT_EQ(l.net.FreeEndState(master), 1);
    ASSERT_TRUE(l.Sound());
    const int chains = l.Chains(), nodes = l.Nodes();
    EXPECT_EQ(l.net.PlaceShape(master, {0, 0, -10}, kSwitch), nullptr);
    ASSERT_EQ(l.messages.size(), 1u);
    EXPECT_EQ(l.messages[0], "Can't place switches point to point.");
    EXPECT_EQ(l.Chains(), chains);
    EXPECT_EQ(l.Nodes(), nodes);
    EXPECT_TRUE(l.Sound());
    // A tangent may still be laid there, backwards.
    EXPECT_NE(l.net.PlaceTangent(master, {0, 0, -10}), nullptr);
    EXPECT_TRUE(l.Sound());
}

TEST(TrackLaying, SwitchesJoinATangentsEndAndTheMergedEndOfAReversedSwitch) {
    Laying l;
    // A switch at the end of an open-ended tangent, clicked 100 m along it.
    CTrackPiece* base = l.net.PlaceTangent(nullptr, {0, 0, 0});
    CTrackPiece* first = l.net.PlaceShape(base, {0, 0, 100}, kSwitch);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(l.Sound());
    EXPECT_NEAR(base->GetLength(), 100.0, 1e-9);
    ExpectAt(first->start, {0, 0, 100});
    CTrackPiece* firstSlave = first->GetSlaves()[0];
    CTrackNode* joint = l.ChainOf(base)->endNode;
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(l.ChainOf(first)->startNode, joint);
    EXPECT_EQ(l.ChainOf(firstSlave)->startNode, joint);
    EXPECT_EQ(joint->inPins.size(), 1u);
    EXPECT_EQ(joint->outPins.size(), 2u);
    EXPECT_EQ(l.net.NextPieceThrough(base), first);  // the main route

    // A second switch, turned end for end: its routes merge at the master's end, where
    // both chains end at one junction.
    CTrackPiece* m = l.net.PlaceShape(nullptr, {500, 0, 0}, kSwitch);
    CTrackPiece* s = m->GetSlaves()[0];
    CTrackChain* mc = l.ChainOf(m);
    CTrackChain* sc = l.ChainOf(s);
    l.net.RemoveNode(mc->startNode);
    m->SetReversed(true);
    CTrackPiece::PlaceFromMaster(*s, *m);
    mc->Recompute();
    sc->Recompute();
    l.net.AddStartNode(mc);
    l.net.AddStartNode(sc);
    CTrackNode* merged = l.net.AddEndNode(mc);
    merged->AddInPin(sc, 0);
    ASSERT_TRUE(l.Sound());
    ExpectAt(EndOf(s), EndOf(m));
    ASSERT_EQ(l.net.FreeEndState(m), 2);

    // A third switch at that merged end: its routes leave the same junction, and the
    // node it brought is gone with nothing pointing at it.
    const int nodesBefore = l.Nodes();
    CTrackPiece* third = l.net.PlaceShape(m, {0, 0, 0}, kSwitch);
    ASSERT_NE(third, nullptr);
    EXPECT_TRUE(l.Sound());
    CTrackPiece* thirdSlave = third->GetSlaves()[0];
    EXPECT_EQ(l.ChainOf(third)->startNode, merged);
    EXPECT_EQ(l.ChainOf(thirdSlave)->startNode, merged);
    EXPECT_EQ(mc->endNode, merged);
    EXPECT_EQ(sc->endNode, merged);
    EXPECT_EQ(merged->inPins.size(), 2u);
    EXPECT_EQ(merged->outPins.size(), 2u);
    EXPECT_EQ(l.Nodes(), nodesBefore);
    ExpectAt(third->start, EndOf(m));
    // Paths from the merged routes go on along the new switch's main route.
    int d = 0;
    EXPECT_EQ(merged->ChainAcrossAsSet(mc, d), l.ChainOf(third));
}

TEST(TrackLaying, AShapeWhosePathsLeaveWithDifferentHeadingsJoinsTheSelectedEnd) {
    Laying l;
    CTrackPiece* base = l.net.PlaceTangent(nullptr, {0, 0, 0});
    CTrackPiece* master = l.net.PlaceShape(base, {0, 0, 100}, kWye);
    ASSERT_NE(master, nullptr);
    ASSERT_TRUE(l.Sound());
    CTrackPiece* slave = master->GetSlaves()[0];
    ExpectAt(master->start, EndOf(base));
    ExpectAt(slave->start, EndOf(base));
    // The end became a junction: the tangent ends there, both paths leave it.
    CTrackNode* j = l.ChainOf(base)->endNode;
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(l.ChainOf(master)->startNode, j);
    EXPECT_EQ(l.ChainOf(slave)->startNode, j);
    EXPECT_EQ(j->inPins.size(), 1u);
    EXPECT_EQ(j->outPins.size(), 2u);
    EXPECT_EQ(base->next, nullptr);
    // Not at the tangent's start, and the main route leads on from the tangent.
    EXPECT_EQ(
        l.ChainOf(base)->startNode->outPins.size() + l.ChainOf(base)->startNode->inPins.size(), 1u);
    EXPECT_EQ(l.net.NextPieceThrough(base), master);
}

TEST(TrackLaying, AutoslideSplitsA100mTangentKeepingItsLength) {
    // The switch's routes leave together from a junction; the double track's two paths
    // start apart, so its main route simply continues the tangent's chain.
    struct Shape {
        int index;
        double mainRouteLength;
    };
    const Shape shapes[] = {{kSwitch, 20}, {5, 10}};
    const double clicks[] = {5, 30, 50, 79.6, 79.9, 95, 99.9};
    for (const Shape& shape : shapes)
        for (double z : clicks) {
            SCOPED_TRACE(testing::Message() << "shape " << shape.index << " click " << z);
            Laying l;
            CTrackPiece* q = l.Tangent(100);
            CTrackPiece* after = l.net.PlaceTangent(q, {0, 0, 100});
            after->SetLength(50);
            l.ChainOf(q)->Recompute();
            ASSERT_TRUE(l.Sound());
            CTrackPiece* r = l.net.PlaceAutoslide(q, {0, 0, z}, shape.index);
            ASSERT_NE(r, nullptr);
            EXPECT_TRUE(l.Sound());
            auto* t = dynamic_cast<CTangentPiece*>(r->next);
            ASSERT_NE(t, nullptr);
            EXPECT_GE(t->length, 0.2 - 1e-9);
            EXPECT_NEAR(r->GetLength(), shape.mainRouteLength, 1e-9);
            EXPECT_NEAR(q->GetLength() + r->GetLength() + t->GetLength(), 100.0, 1e-9);
            EXPECT_NEAR(q->GetLength(), std::min(z, 100 - shape.mainRouteLength - 0.2), 1e-9);
            EXPECT_EQ(t->next, after);
            EXPECT_EQ(l.net.NextPieceThrough(q), r);
            ExpectAt(r->start, EndOf(q));
            ExpectAt(t->start, EndOf(r));
            ExpectAt(after->start, {0, 0, 100});
            EXPECT_TRUE(l.messages.empty());
        }
}

TEST(TrackLaying, AutoslideIntoOpenEndedTrackStaysOpenEndedAndShortTangentsAreRefused) {
    {
        Laying l;
        CTrackPiece* q = l.net.PlaceTangent(nullptr, {0, 0, 0});
        CTrackPiece* r = l.net.PlaceAutoslide(q, {0, 0, 40}, kSwitch);
        ASSERT_NE(r, nullptr);
        EXPECT_TRUE(l.Sound());
        auto* t = dynamic_cast<CTangentPiece*>(r->next);
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(t->IsOpenEnded());
        EXPECT_NEAR(q->GetLength(), 40, 1e-9);
    }
    struct Refusal {
        int shape;
        double length;
    };
    // 20 m of straight main route; a curved main route of 300 m x 5 degrees (26.18 m),
    // which counts no straight length but is as long as it is.
    const Refusal refusals[] = {{kSwitch, 20.3}, {kCurvedMainRoute, 26.5}};
    for (const Refusal& c : refusals) {
        Laying l;
        CTrackPiece* q = l.Tangent(c.length);
        const int chains = l.Chains(), nodes = l.Nodes();
        EXPECT_EQ(l.net.PlaceAutoslide(q, {0, 0, 10}, c.shape), nullptr);
        ASSERT_EQ(l.messages.size(), 1u);
        EXPECT_EQ(l.messages[0], "Tangent not long enough to insert Autoslide component.");
        EXPECT_EQ(l.Chains(), chains);
        EXPECT_EQ(l.Nodes(), nodes);
        EXPECT_DOUBLE_EQ(q->GetLength(), c.length);
        EXPECT_TRUE(l.Sound());
    }
    // Long enough, the curved main route fits with its real length.
    Laying l;
    CTrackPiece* q = l.Tangent(60);
    CTrackPiece* r = l.net.PlaceAutoslide(q, {0, 0, 50}, kCurvedMainRoute);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(l.Sound());
    EXPECT_NEAR(q->GetLength() + r->GetLength() + r->next->GetLength(), 60, 1e-9);
    EXPECT_GE(r->next->GetLength(), 0.2 - 1e-9);
}

TEST(TrackLaying, APieceJoinsAFreeEndCloserThanFiveCentimetres) {
    struct Case {
        Vec3 offset;
        bool joins;
    };
    const Case cases[] = {{{0.049, 0, 0}, true},     {{0, 0.049, 0}, true}, {{0, 0, -0.049}, true},
                          {{0.05, 0, 0}, false},     {{0, 0.05, 0}, false}, {{0, 0, 0.05}, false},
                          {{0.03, 0.03, 0.03}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset.x << " " << c.offset.y << " " << c.offset.z);
        Laying l;
        // Laid so that its end is exactly the origin, and the offsets exact differences.
        CTrackPiece* base = l.Tangent(100, -100);
        base->orientation.y = -kPi;
        base->Recompute();
        ASSERT_EQ(EndOf(base).x, 0.0);
        ASSERT_EQ(EndOf(base).z, 0.0);
        CTrackPiece* n = l.net.PlaceTangent(nullptr, c.offset);
        ASSERT_TRUE(l.Sound());
        l.net.JoinFreeEnds(base, n);
        // A join takes a gap of under 5 cm on each axis as it finds it: the links are
        // sound, and the pieces meet within that.
        EXPECT_TRUE(test_support::TrackNetworkIsSound(l.net.chains, l.net.nodes,
                                                      test_support::Joins::Unchecked));
        if (c.joins) {
            EXPECT_LT(std::fabs(EndOf(base).x - n->start.x), 0.05);
            EXPECT_LT(std::fabs(EndOf(base).y - n->start.y), 0.05);
            EXPECT_LT(std::fabs(EndOf(base).z - n->start.z), 0.05);
        }
        EXPECT_EQ(base->next == n, c.joins);
        EXPECT_EQ(l.Chains(), c.joins ? 1 : 2);
    }
}

// Two straight tangents joined end to end in a loop cannot both meet each other's ends:
// the loop tests ask that relaying ends and the links stay sound.
::testing::AssertionResult LinksSound(const Laying& l) {
    return test_support::TrackNetworkIsSound(l.net.chains, l.net.nodes,
                                             test_support::Joins::Unchecked);
}

TEST(TrackLaying, RelayingTrackJoinedInALoopEnds) {
    Laying l;
    // Two tangents whose chains meet at both ends: a loop of nodes.
    CTrackPiece* a = l.Tangent(100);
    CTrackPiece* b = l.Tangent(80, 500);
    CTrackChain* ac = l.ChainOf(a);
    CTrackChain* bc = l.ChainOf(b);
    l.net.RemoveNode(bc->startNode);
    CTrackNode* ab = l.net.AddEndNode(ac);
    ab->AddPin(bc, 1);
    CTrackNode* ba = l.net.AddEndNode(bc);
    l.net.RemoveNode(ac->startNode);
    ba->AddPin(ac, 1);
    ASSERT_TRUE(LinksSound(l));

    a->SetLength(120);
    l.net.RelayFrom(a);
    EXPECT_TRUE(LinksSound(l));
    ExpectAt(b->start, EndOf(a));
    l.net.PlacePiece(b, {7, 0, 7}, {0, kPi / 2, 0});
    l.net.MoveNode(ab, ac, {1, 0, 1}, {0, kPi, 0});
    EXPECT_TRUE(LinksSound(l));
}

TEST(TrackLaying, RelayingALoopThroughAParallelTrackEnds) {
    // A tangent with a parallel track; the parallel track's chain leads on into a
    // second tangent, which leads back into the first one's start.
    Laying l;
    CTrackPiece* a = l.Tangent(100);
    CTrackPiece* b = l.Tangent(80, 500);
    CTrackChain* ac = l.ChainOf(a);
    CTrackChain* bc = l.ChainOf(b);
    auto* slave = new CTangentPiece(l.env, *a, {5, 0, 0});
    ASSERT_TRUE(a->AddSlave(slave));
    CTrackChain* sc = l.net.AddChain(slave);
    l.net.AddStartNode(sc);
    CTrackNode* toB = l.net.AddEndNode(sc);
    l.net.RemoveNode(bc->startNode);
    toB->AddPin(bc, 1);
    CTrackNode* toA = l.net.AddEndNode(bc);
    l.net.RemoveNode(ac->startNode);
    toA->AddPin(ac, 1);
    ASSERT_TRUE(LinksSound(l));

    l.net.PlacePiece(a, {10, 0, 10}, {0, kPi, 0});
    EXPECT_TRUE(LinksSound(l));
    ExpectAt(slave->start, a->PlaceLocal({5, 0, 0}));
    l.net.RelayFrom(b);
    l.net.RelayFrom(slave);
    EXPECT_TRUE(LinksSound(l));
}

}  // namespace
}  // namespace tilvane
