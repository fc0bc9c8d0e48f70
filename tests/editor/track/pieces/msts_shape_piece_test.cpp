#include "editor/track/pieces/msts_shape_piece.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/track/chains/track_chain.h"
#include "editor/track/chains/track_environment.h"
#include "editor/track/pieces/msts_segment_piece.h"
#include "tests/editor/track/support/fake_property_sink.h"
#include "tests/editor/track/support/plan_view.h"
#include "tests/editor/track/support/section_tables.h"
#include "tests/editor/track/support/track_network_invariants.h"

namespace tilvane {
namespace {

using test_support::FakePropertySink;
using test_support::PlanView;

constexpr double kPi = 3.14159265358979323846;

void ExpectNear(const Vec3& got, const Vec3& want, const std::string& what, double tol = 1e-9) {
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
    EXPECT_NEAR(got.z, want.z, tol) << what;
}

double NormalAngle(double a) {
    return std::remainder(a, 2 * kPi);
}

std::vector<int> SectionsOf(CMstsShapePiece& p) {
    std::vector<int> out;
    for (CTrackPiece* c = p.children.firstPiece; c != nullptr; c = c->next)
        out.push_back(c->GetSectionIndex());
    return out;
}

// A shape group laid as the editor lays it: the master on path 0, one slave per
// further path placed from it, each member heading a chain of its own; the chains form
// one list for the invariant checker.
struct ShapeGroup {
    GlobalTrackTables tables;
    TrackEnvironment env;
    std::vector<std::unique_ptr<CTrackChain>> chains;
    CMstsShapePiece* master = nullptr;
    std::vector<CMstsShapePiece*> slaves;

    ShapeGroup(int shape, int members, Vec3 start = {1000, 5, 2000}, Vec3 orientation = {0, kPi, 0})
        : tables(test_support::SectionTables()) {
        test_support::AddShapes(tables);
        env.SetGlobalTables(&tables);
        master = new CMstsShapePiece(env, nullptr, shape, 0, start, orientation);
        Own(master);
        for (int path = 1; path < members; ++path) {
            auto* s = new CMstsShapePiece(env, master, shape, path, start, orientation);
            master->AddSlave(s);
            CTrackPiece::PlaceFromMaster(*s, *master);
            slaves.push_back(s);
            Own(s);
        }
    }
    void Own(CTrackPiece* p) {
        auto c = std::make_unique<CTrackChain>();
        c->InitFromPiece(p);
        if (!chains.empty()) {
            chains.back()->next = c.get();
            c->previous = chains.back().get();
        }
        chains.push_back(std::move(c));
    }
    ::testing::AssertionResult Sound() {
        for (auto& c : chains) c->Recompute();
        return test_support::TrackNetworkIsSound(chains.front().get(), nullptr);
    }
};

TEST(MstsShapePiece, ASwitchIsAMasterAndASlaveFromOneStart) {
    ShapeGroup g(0, 2);
    CMstsShapePiece& master = *g.master;
    CMstsShapePiece& slave = *g.slaves[0];
    EXPECT_EQ(master.GetKind(), 0x1010);
    EXPECT_EQ(SectionsOf(master), (std::vector<int>{1, 1}));
    EXPECT_EQ(SectionsOf(slave), (std::vector<int>{3, 1}));
    // Path 1 starts where path 0 does, with the same heading.
    ExpectNear(slave.start, master.start, "shared start");
    EXPECT_NEAR(slave.orientation.y, master.orientation.y, 1e-12);
    EXPECT_EQ(master.GetLength(), 20);
    EXPECT_NEAR(slave.GetLength(), 300 * test_support::kFiveDegrees + 10, 1e-9);
    EXPECT_TRUE(master.IsStraight());
    EXPECT_FALSE(slave.IsStraight());
    EXPECT_EQ(slave.GetTurnDirection(), 0) << "the last child, a straight";
    EXPECT_EQ(master.GetPathPiece(), &master);
    EXPECT_EQ(slave.GetPathPiece(), &master);
    // The children run end to end: the master's end is 20 m north.
    Vec3 end, o;
    ASSERT_TRUE(master.GetEnd(end, o));
    ExpectNear(end, {1000, 5, 2020}, "master end");
    // The slave's second child starts where its curve ends, turned right by 5 degrees.
    CTrackPiece* second = slave.children.firstPiece->next;
    EXPECT_NEAR(second->orientation.y, kPi + test_support::kFiveDegrees, 1e-12);
    EXPECT_GT(second->start.x, 1000);

    // One rectangle for the group, in both members; each keeps its own elevations.
    master.Recompute();
    EXPECT_EQ(master.bounds.x1, slave.bounds.x1);
    EXPECT_EQ(master.bounds.y1, slave.bounds.y1);
    EXPECT_GT(master.bounds.x1, 1000.5) << "the curved path widens the group";
    // Picking snaps to a segment's end.
    PlanPoint foot, snapped;
    EXPECT_NEAR(master.NearestPoint({1000.5, 2013}, 5, foot, snapped), 0.5, 1e-9);
    EXPECT_NEAR(snapped.z, 2010, 1e-9);
    EXPECT_EQ(master.NearestPoint({1100, 2013}, 5, foot, snapped), 200000.0);

    // Drawn in the colour of track laid in the editor, not as MSTS track.
    PlanView v(1000, 2010, 0.1);
    master.DrawPlan(v.viewRect, v.dc, v.view);
    slave.DrawPlan(v.viewRect, v.dc, v.view);
    EXPECT_GT(v.Count(g.env.Colours().tilvaneTrack), 350);
    EXPECT_EQ(v.Count(g.env.Colours().mstsTrack), 0);
    // Selecting the slave marks it and its children 1, the master's 2.
    slave.SetSelectionState(kSelectionSelected);
    EXPECT_EQ(master.children.firstPiece->GetSelectionState(), kSelectionGroupMember);
    EXPECT_EQ(slave.children.firstPiece->GetSelectionState(), kSelectionSelected);
    EXPECT_TRUE(g.Sound());
}

TEST(MstsShapePiece, TheMainRoutePieceMayBeMissing) {
    struct Case {
        const char* what;
        int shape, members, want;  // want: the member index, -1 for none
    };
    const Case cases[] = {
        {"three-way, main route 2: the second slave", 1, 3, 2},
        {"main route 2 with only one slave: none", 2, 2, -1},
        {"main route 0: the master", 0, 2, 0},
        {"a shape index without a record: the master", 99, 1, 0},
    };
    for (const Case& c : cases) {
        ShapeGroup g(c.shape, c.members);
        std::vector<CTrackPiece*> members{g.master};
        for (CMstsShapePiece* s : g.slaves) members.push_back(s);
        for (CTrackPiece* asked : members) {
            CTrackPiece* got = asked->GetPathPiece();
            EXPECT_EQ(got, c.want < 0 ? nullptr : members[std::size_t(c.want)]) << c.what;
        }
        EXPECT_TRUE(g.Sound()) << c.what;
    }
    // A shape index without a record has no children and no offset.
    ShapeGroup none(99, 1);
    EXPECT_EQ(none.master->children.firstPiece, nullptr);
    EXPECT_EQ(none.master->GetOffset().x, 0);
}

TEST(MstsShapePiece, ReversingOneMemberReversesTheGroupWithMirroredCurves) {
    ShapeGroup g(1, 3);  // three-way: straight, left (2), right (3)
    CMstsShapePiece& left = *g.slaves[0];
    CMstsShapePiece& right = *g.slaves[1];
    EXPECT_TRUE(right.SetReversed(true));
    for (CMstsShapePiece* m : {g.master, &left, &right}) EXPECT_TRUE(m->IsReversed());
    // Run backwards a left curve turns right: each takes its mirror neighbour.
    EXPECT_EQ(SectionsOf(*g.master), (std::vector<int>{1}));
    EXPECT_EQ(SectionsOf(left), (std::vector<int>{3}));
    EXPECT_EQ(SectionsOf(right), (std::vector<int>{2}));
    // Setting the same value again changes nothing and does not re-lay.
    const Vec3 laidAt = left.children.firstPiece->start;
    left.start = {0, 0, 0};
    EXPECT_TRUE(left.SetReversed(true));
    ExpectNear(left.children.firstPiece->start, laidAt, "not re-laid");
    // Forward again, the path's own numbers come back.
    g.master->SetReversed(false);
    EXPECT_FALSE(right.IsReversed());
    EXPECT_EQ(SectionsOf(left), (std::vector<int>{2}));
    EXPECT_EQ(SectionsOf(right), (std::vector<int>{3}));

    // Curves at the table's ends have no mirror to take: they keep their numbers.
    ShapeGroup edges(4, 1);
    edges.master->SetReversed(true);
    EXPECT_EQ(SectionsOf(*edges.master), (std::vector<int>{5, 0}));
    TrackEnvironment& env = edges.env;
    EXPECT_EQ(CMstsShapePiece::MirrorSection(env, 0), 0);
    EXPECT_EQ(CMstsShapePiece::MirrorSection(env, 5), 5);
    EXPECT_EQ(CMstsShapePiece::MirrorSection(env, 2), 3);
    EXPECT_EQ(CMstsShapePiece::MirrorSection(env, 3), 2);
    EXPECT_EQ(CMstsShapePiece::MirrorSection(env, 1), 1) << "straight";
    EXPECT_EQ(CMstsShapePiece::MirrorSection(env, 1000), 1000) << "no record";
    EXPECT_EQ(CMstsShapePiece::MirrorSection(env, -2147483647 - 1), -2147483647 - 1);
    EXPECT_TRUE(g.Sound());
    EXPECT_TRUE(edges.Sound());
}

TEST(MstsShapePiece, AReversedMasterPlacesItsSlavesFromItsOwnEnd) {
    // Two parallel straights: reversed, the master lays path 0 from its start, so the
    // shape's origin is at the master's end; path 1 then starts 2 m to the right of
    // that origin, facing back, and is laid from its far end.
    ShapeGroup pair(5, 2, {0, 0, 0}, {0, kPi, 0});
    pair.master->SetReversed(true);
    pair.master->Recompute();
    CTrackPiece::PlaceFromMaster(*pair.slaves[0], *pair.master);
    ExpectNear(pair.slaves[0]->start, {-2, 0, 0}, "slave start");
    EXPECT_NEAR(NormalAngle(pair.slaves[0]->orientation.y), NormalAngle(kPi), 1e-12);
    Vec3 end, o;
    pair.slaves[0]->GetEnd(end, o);
    ExpectNear(end, {-2, 0, 10}, "slave end");

    // The switch reversed: both paths must meet again at the shape's origin, which now
    // lies at the master's end, arriving with the same heading.
    const Vec3 start{5000, 20, -300}, orientation{0, 0.7, 0};
    ShapeGroup sw(0, 2, start, orientation);
    sw.slaves[0]->SetReversed(true);
    sw.master->Recompute();
    CTrackPiece::PlaceFromMaster(*sw.slaves[0], *sw.master);
    ExpectNear(sw.master->start, start, "the master stays");
    Vec3 masterEnd, masterEndO, slaveEnd, slaveEndO;
    ASSERT_TRUE(sw.master->GetEnd(masterEnd, masterEndO));
    ASSERT_TRUE(sw.slaves[0]->GetEnd(slaveEnd, slaveEndO));
    ExpectNear(slaveEnd, masterEnd, "the diverging path ends at the shape's origin", 1e-9);
    EXPECT_NEAR(NormalAngle(slaveEndO.y - masterEndO.y), 0, 1e-12);
    EXPECT_EQ(SectionsOf(*sw.slaves[0]), (std::vector<int>{1, 2}));
    // Its first child, at the far end of the diverging route, lies off the master's line.
    const double across = (sw.slaves[0]->start.x - start.x) * std::cos(orientation.y) -
                          (sw.slaves[0]->start.z - start.z) * std::sin(orientation.y);
    EXPECT_GT(std::fabs(across), 0.5);
    EXPECT_TRUE(sw.Sound());
    EXPECT_TRUE(pair.Sound());
}

TEST(MstsShapePiece, EmptyPathsRowsAndInfo) {
    ShapeGroup empty(3, 1);
    CMstsShapePiece& e = *empty.master;
    EXPECT_FALSE(e.IsStraight());
    EXPECT_EQ(e.GetLength(), 0);
    Vec3 end, o;
    EXPECT_FALSE(e.GetEnd(end, o));
    EXPECT_EQ(e.GetTurnDirection(), 0);
    EXPECT_TRUE(DRect::IsEmpty(e.bounds));
    PlanPoint foot, snapped;
    EXPECT_EQ(e.NearestPoint({1000, 2000}, 10, foot, snapped), 200000.0);
    EXPECT_TRUE(empty.Sound());

    ShapeGroup sw(0, 2);
    struct Case {
        CMstsShapePiece* piece;
        std::vector<std::string> labels;
        int curvedState;
    };
    const Case cases[] = {
        {sw.master, {"Track Type", "Track Section", "Length", "Height", "Grade", "Compiled"}, 0},
        {sw.slaves[0],
         {"Track Type", "Track Section", "Length", "Radius", "Delta", "Height", "Grade",
          "Compiled"},
         1},
    };
    for (const Case& c : cases) {
        FakePropertySink page;
        c.piece->FillProperties(page, false);
        EXPECT_EQ(page.Labels(), c.labels);
        EXPECT_EQ(page.FindRow(kTrackRowType)->text, "MSTS Segment");
        EXPECT_EQ(page.FindRow(kTrackRowSection)->info, "MSTS Track Section Shape");
        EXPECT_EQ(page.FindRow(kTrackRowSection)->text, "switch.s");
        EXPECT_EQ(page.FindRow(kTrackRowLength)->value, c.piece->GetLength());
        if (c.curvedState) {
            EXPECT_EQ(page.FindRow(kTrackRowRadius)->value, 300);
            EXPECT_EQ(page.FindRow(kTrackRowDelta)->value, test_support::kFiveDegrees);
        }
        TrackSectionInfo info;
        c.piece->GetSectionInfo(info);
        EXPECT_EQ(info.length, c.piece->GetLength());
        EXPECT_EQ(info.lengthState, 1);
        EXPECT_EQ(info.radiusState, c.curvedState);
        EXPECT_EQ(info.angleState, c.curvedState);
    }
    // The end setters only re-lay the children from the start.
    sw.master->start = {0, 0, 0};
    sw.master->SetLength(500);
    EXPECT_EQ(sw.master->GetLength(), 20);
    EXPECT_EQ(sw.master->children.firstPiece->start.x, 0);
    EXPECT_TRUE(sw.Sound());
}

}  // namespace
}  // namespace tilvane
