/*
 * Checks CTrackPiece: the placement frame that turns a piece's local offsets into world positions,
 * its default slots and flag bits, and the master and slave groups formed by parallel tracks. A
 * group is a ring walked by NextInGroup from the master through its slaves and back. Selection,
 * sibling counts and GroupMembers are checked on whole rings, on rings with a missing, duplicate
 * or mutual link, and with slaves that hold child chains. The last tests place slaves from their
 * master with PlaceFromMaster, including a reversed MSTS shape read from a small section file.
 */
#include "editor/track/chains/track_piece.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/track/chains/track_chain.h"
#include "editor/track/chains/track_environment.h"
#include "editor/track/chains/track_property_sink.h"
#include "editor/track/sections/tsection_reader.h"
#include "tests/editor/track/support/fake_property_sink.h"
#include "tests/editor/track/support/test_track_pieces.h"
#include "tools/fixtures/installation/msts_text.h"

namespace tilvane {
namespace {

using test_support::FakePropertySink;
using test_support::TestStraightPiece;

constexpr double kPi = 3.14159265358979323846;

// Compares two vectors component by component to 1e-9 and names the case on failure.
void ExpectNear(const Vec3& got, const Vec3& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-9) << what;
    EXPECT_NEAR(got.y, want.y, 1e-9) << what;
    EXPECT_NEAR(got.z, want.z, 1e-9) << what;
}

// A master with slaves, wired as the editor wires parallel tracks.
struct Group {
    TrackEnvironment env;
    std::vector<std::unique_ptr<TestStraightPiece>> pieces;  // [0] the master

    // Each slave is wired both ways, SetMaster on the slave and AddSlave on the master; the tests
    // that break rings undo one side. The unique_ptrs make the Group own its pieces, so they go
    // when it goes.
    explicit Group(int members) {
        for (int i = 0; i < members; ++i)
            pieces.push_back(std::make_unique<TestStraightPiece>(env, 10));
        for (int i = 1; i < members; ++i) {
            pieces[std::size_t(i)]->SetMaster(pieces[0].get());
            pieces[0]->AddSlave(pieces[std::size_t(i)].get());
        }
    }
    // Returns the base pointer so the tests call through CTrackPiece.
    CTrackPiece* operator[](int i) { return pieces[std::size_t(i)].get(); }
};

TEST(TrackPiece, PlacementFrameRunsSouthAtHeadingZero) {
    struct Case {
        const char* what;
        Vec3 orientation;  // pitch, heading, roll
        Vec3 local;
        Vec3 world;  // from start (100, 5, 200)
    };
    // A grade of 1 in 10: after 10 m along the track the height gains 10 sin(climb), about 0.995
    // m, and the plan distance is 10 cos(climb).
    const double climb = std::atan(0.1);
    // From the start (100, 5, 200): heading 0 sends local +z to world -z, heading pi sends it to
    // +z with local +x as +x, and heading pi/2 sends it to -x.
    const Case cases[] = {
        {"heading 0 runs south", {0, 0, 0}, {0, 0, 10}, {100, 5, 190}},
        {"heading pi runs north", {0, kPi, 0}, {0, 0, 10}, {100, 5, 210}},
        {"east is right of north", {0, kPi, 0}, {3, 0, 0}, {103, 5, 200}},
        {"heading pi/2 runs west", {0, kPi / 2, 0}, {0, 0, 10}, {90, 5, 200}},
        {"a positive pitch climbs",
         {climb, kPi, 0},
         {0, 0, 10},
         {100, 5 + 10 * std::sin(climb), 200 + 10 * std::cos(climb)}},
    };
    for (const Case& c : cases)
        ExpectNear(CTrackPiece::PlaceLocal({100, 5, 200}, c.orientation, c.local), c.world, c.what);
    // TurnedAbout negates pitch and roll and adds pi to the heading.
    ExpectNear(CTrackPiece::TurnedAbout({0.1, 1, 0.2}), {-0.1, 1 + kPi, -0.2}, "turned about");
}

TEST(TrackPiece, NewPieceAndBaseSlots) {
    TrackEnvironment env;
    TestStraightPiece p(env, 10);
    EXPECT_EQ(p.next, nullptr);
    EXPECT_EQ(p.previous, nullptr);
    EXPECT_EQ(p.flags, 0u);
    EXPECT_EQ(p.GetMaster(), nullptr);
    EXPECT_TRUE(p.GetSlaves().empty());
    // A plain piece is its own path piece, has no chain and offers no control points.
    EXPECT_EQ(p.GetPathPiece(), &p);
    EXPECT_EQ(p.GetChain(), nullptr);
    EXPECT_EQ(p.GetAngle(), 0.0);
    EXPECT_EQ(p.GetSectionIndex(), 0);
    PlanPoint point;
    EXPECT_EQ(p.HitControlPoint(DRect{0, 0, 100, 100}, point), 0);
    EXPECT_FALSE(p.AddControlPoints());

    // SetRoad sets and clears only its own bit, so the compiled bit survives.
    p.SetRoad(true);
    EXPECT_TRUE(p.IsRoad());
    EXPECT_FALSE(p.IsCompiled());
    p.flags |= kTrackFlagCompiledMsts;
    EXPECT_TRUE(p.IsCompiled());
    p.SetRoad(false);
    EXPECT_EQ(p.flags, kTrackFlagCompiledMsts);
    // Only the low two bits of the state are kept, 5 & 3 = 1, and they are stored from bit 3 of
    // flags beside the compiled bit.
    EXPECT_EQ(p.SetSelectionState(5), 1);  // state & 3
    EXPECT_EQ(p.GetSelectionState(), 1);
    EXPECT_EQ(p.flags, kTrackFlagCompiledMsts | (1u << 3));
    // GetGrade returns the pitch as it stands: 0.02 in, 0.02 out.
    p.orientation.x = 0.02;
    EXPECT_DOUBLE_EQ(p.GetGrade(), 0.02);
}

TEST(TrackGroup, RingsAndSiblings) {
    struct Case {
        const char* what;
        int members;
        int from;               // the member asked
        std::vector<int> ring;  // NextInGroup from it, by member number
        std::string siblings;
    };
    // The ring runs master, slave 1, slave 2 and back. In these cases each member shows the
    // master's slave count as its Siblings, and only the master shows Master True.
    const Case cases[] = {
        {"a lone piece is a ring of one", 1, 0, {0}, "0"},
        {"master of two slaves", 3, 0, {1, 2, 0}, "2"},
        {"first slave", 3, 1, {2, 0, 1}, "2"},
        {"last slave goes back to the master", 3, 2, {0, 1, 2}, "2"},
    };
    for (const Case& c : cases) {
        Group g(c.members);
        CTrackPiece* p = g[c.from];
        for (int want : c.ring) {
            p = p->NextInGroup();
            EXPECT_EQ(p, g[want]) << c.what;
        }
        // IsSameGroup holds for every member, itself included, and fails for an unrelated piece.
        for (int i = 0; i < c.members; ++i) EXPECT_TRUE(g[c.from]->IsSameGroup(g[i])) << c.what;
        TestStraightPiece stranger(g.env, 1);
        EXPECT_FALSE(g[c.from]->IsSameGroup(&stranger)) << c.what;
        FakePropertySink page;
        // false builds the rows; true, used later, only refreshes rows already there.
        g[c.from]->FillProperties(page, false);
        ASSERT_NE(page.FindRow(kTrackRowSiblings), nullptr) << c.what;
        EXPECT_EQ(page.FindRow(kTrackRowSiblings)->text, c.siblings) << c.what;
        EXPECT_EQ(page.FindRow(kTrackRowMaster)->text, c.from == 0 ? "True" : "False") << c.what;
    }
}

TEST(TrackGroup, SelectionMarksTheWholeGroup) {
    struct Case {
        const char* what;
        int select;  // member selected
        int state;
        std::vector<int> states;  // of master, slave 1, slave 2
    };
    // The selected member gets the state and the rest of its group get 2; state 2 leaves all at 2,
    // and 0 from any member clears them all.
    const Case cases[] = {
        {"select a slave", 1, 1, {2, 1, 2}},
        {"select the master", 0, 1, {1, 2, 2}},
        {"state 2 everywhere", 2, 2, {2, 2, 2}},
    };
    for (const Case& c : cases) {
        Group g(3);
        EXPECT_EQ(g[c.select]->SetSelectionState(c.state), c.state) << c.what;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(g[i]->GetSelectionState(), c.states[std::size_t(i)]) << c.what;
        g[c.select]->SetSelectionState(0);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(g[i]->GetSelectionState(), 0) << c.what << ": deselected";
    }
}

TEST(TrackGroup, BrokenRingsEndTheirWalks) {
    // A slave whose master does not list it: the walk stops (null), nothing hangs.
    {
        Group g(3);
        // The orphan names g[0] as its master but is not in g[0]'s slave list.
        TestStraightPiece orphan(g.env, 5);
        orphan.SetMaster(g[0]);
        EXPECT_EQ(orphan.NextInGroup(), nullptr);
        EXPECT_TRUE(orphan.IsSameGroup(g[2]));  // the walk starts at the master it names
        // Selecting the orphan gives it 1 and the listed members 2, and its Siblings row shows 0.
        orphan.SetSelectionState(1);
        EXPECT_EQ(orphan.GetSelectionState(), 1);
        EXPECT_EQ(g[1]->GetSelectionState(), 2);
        FakePropertySink page;
        orphan.FillProperties(page, false);
        EXPECT_EQ(page.FindRow(kTrackRowSiblings)->text, "0");
    }
    // A master listing a slave twice, and two masters listing each other as slaves:
    // each walk stops after the ring's members.
    {
        Group g(2);
        // A second AddSlave lists g[1] twice, yet GroupMembers counts each piece once.
        g.pieces[0]->AddSlave(g[1]);
        std::vector<CTrackPiece*> members = GroupMembers(*g[1]);
        EXPECT_EQ(members.size(), 2u);
        g[1]->SetSelectionState(1);
        EXPECT_EQ(g[0]->GetSelectionState(), 2);
        FakePropertySink page;
        g[0]->FillProperties(page, false);
        EXPECT_TRUE(page.FindRow(kTrackRowSiblings)->text.has_value());
    }
    {
        TrackEnvironment env;
        TestStraightPiece a(env, 1), b(env, 1);
        // Each piece is the other's master and slave; the walks end with at most two members
        // instead of looping.
        a.SetMaster(&b);
        b.SetMaster(&a);
        a.AddSlave(&b);
        b.AddSlave(&a);
        EXPECT_LE(GroupMembers(a).size(), 2u);
        a.SetSelectionState(1);
        EXPECT_TRUE(a.IsSameGroup(&b));
    }
    // Removing a slave takes it out of the ring.
    Group g(3);
    // The master drops g[1] and g[1] drops its master: the ring closes over g[0] and g[2], and
    // g[1] becomes a ring of one.
    g.pieces[0]->RemoveSlave(g[1]);
    g[1]->SetMaster(nullptr);
    EXPECT_EQ(g[0]->NextInGroup(), g[2]);
    EXPECT_EQ(g[2]->NextInGroup(), g[0]);
    EXPECT_EQ(g[1]->NextInGroup(), g[1]);
    g.pieces[0]->RemoveSlave(g[1]);  // not listed: nothing happens
    EXPECT_EQ(g[0]->GetSlaves().size(), 1u);
}

TEST(TrackGroup, SelectionReachesEveryMembersChildren) {
    Group g(2);
    // Give the slave a child chain, as compound pieces have.
    struct WithChildren : TestStraightPiece {
        using TestStraightPiece::TestStraightPiece;
        CTrackChain children;
        // Overriding GetChain is how a piece exposes child pieces to group selection.
        CTrackChain* GetChain() override { return &children; }
    };
    WithChildren compound(g.env, 10);
    compound.children.AppendPiece(new TestStraightPiece(g.env, 4));
    compound.children.AppendPiece(new TestStraightPiece(g.env, 6));
    compound.SetMaster(g[0]);
    g.pieces[0]->AddSlave(&compound);
    // Selecting the master marks the slave with 2 and passes that 2 on to each child piece;
    // clearing from the slave clears the children too.
    g[0]->SetSelectionState(1);
    EXPECT_EQ(compound.GetSelectionState(), 2);
    for (CTrackPiece* c = compound.children.firstPiece; c != nullptr; c = c->next)
        EXPECT_EQ(c->GetSelectionState(), 2);
    g[1]->SetSelectionState(0);
    for (CTrackPiece* c = compound.children.firstPiece; c != nullptr; c = c->next)
        EXPECT_EQ(c->GetSelectionState(), 0);
}

TEST(TrackGroup, PropertyRows) {
    Group g(2);
    // The slave gets an offset of -4.985 m, a start height of 42.5 and a pitch of 0.015, each
    // shown in its own row.
    auto* slave = g.pieces[1].get();
    slave->offset = {-4.985, 0, 0};
    slave->start = {1, 42.5, 2};
    slave->orientation.x = 0.015;
    FakePropertySink page;
    slave->FillProperties(page, false);
    // Rows come in this order, with Track Center present only because the offset is not zero.
    EXPECT_EQ(page.Labels(), (std::vector<std::string>{"Track Type", "Track Center", "Master",
                                                       "Siblings", "Height", "Grade", "Compiled"}));
    struct Want {
        int id;
        const char* info;
        bool unitValue;
        int unit;
        bool readOnly;
    };
    const Want wants[] = {
        {kTrackRowTrackCenter, "Track Center from Master", true, kDisplayUnitLength, true},
        {kTrackRowMaster, "Track Piece is Master", false, 0, true},
        {kTrackRowSiblings, "Number of Track Pieces Slaved to This", false, 0, true},
        {kTrackRowHeight, "Track Piece Beginpoint Elevation", true, kDisplayUnitLength, true},
        {kTrackRowGrade, "Grade of Track Piece", true, kDisplayUnitGrade, false},
        {kTrackRowCompiled, "Track Piece Has Been Compiled", false, 0, true},
    };
    // Checks each row's info text, whether it is a unit value, its display unit and whether it is
    // read only.
    for (const Want& w : wants) {
        const FakePropertySink::Row* row = page.FindRow(w.id);
        ASSERT_NE(row, nullptr) << w.info;
        EXPECT_EQ(row->info, w.info);
        EXPECT_EQ(row->unitValue, w.unitValue) << w.info;
        EXPECT_EQ(row->displayUnit, w.unit) << w.info;
        EXPECT_EQ(row->readOnly, w.readOnly) << w.info;
    }
    EXPECT_EQ(page.FindRow(kTrackRowGrade)->quantity, TrackQuantity::Grade);
    EXPECT_DOUBLE_EQ(*page.FindRow(kTrackRowTrackCenter)->value, -4.985);
    EXPECT_DOUBLE_EQ(*page.FindRow(kTrackRowHeight)->value, 42.5);
    EXPECT_DOUBLE_EQ(*page.FindRow(kTrackRowGrade)->value, 0.015);
    EXPECT_EQ(page.FindRow(kTrackRowCompiled)->text, "False");
    EXPECT_EQ(page.FindRow(kTrackRowSiblings)->text, "1");

    // A refresh sets the values of the rows already there and makes none.
    slave->flags |= kTrackFlagCompiledMsts;
    // With the piece marked compiled and its start raised, a refresh updates the seven existing
    // rows in place.
    slave->start.y = 50;
    slave->FillProperties(page, true);
    EXPECT_EQ(page.rows.size(), 7u);
    EXPECT_DOUBLE_EQ(*page.FindRow(kTrackRowHeight)->value, 50);
    EXPECT_EQ(page.FindRow(kTrackRowCompiled)->text, "True");
    // Once the piece is compiled, the refreshed Grade row is read only.
    EXPECT_TRUE(page.FindRow(kTrackRowGrade)->readOnly);

    // No offset: no "Track Center" row. An MSTS shape shows no group rows at all.
    FakePropertySink masterPage;
    g[0]->FillProperties(masterPage, false);
    // The master has no offset, so it has no Track Center row but still has Master.
    EXPECT_EQ(masterPage.FindRow(kTrackRowTrackCenter), nullptr);
    EXPECT_NE(masterPage.FindRow(kTrackRowMaster), nullptr);
    // As an MSTS shape the master loses Track Center, Master and Siblings.
    g.pieces[0]->kind = kKindMstsShape;
    FakePropertySink shapePage;
    g[0]->FillProperties(shapePage, false);
    EXPECT_EQ(shapePage.Labels(),
              (std::vector<std::string>{"Track Type", "Height", "Grade", "Compiled"}));
}

TEST(TrackGroup, SlavesArePlacedFromTheirMaster) {
    TrackEnvironment env;
    // Heading pi runs north, so a 5 m right offset is east, x = 1005, and the slave's bounds are
    // recomputed from its new start.
    TestStraightPiece master(env, 100, {1000, 10, 2000}, {0, kPi, 0});  // running north
    TestStraightPiece right(env, 100);
    right.offset = {5, 0, 0};
    master.AddSlave(&right);
    right.SetMaster(&master);
    CTrackPiece::PlaceFromMaster(right, master);
    ExpectNear(right.start, {1005, 10, 2000}, "5 m right of a northbound master is east");
    ExpectNear(right.orientation, {0, kPi, 0}, "same heading");
    EXPECT_DOUBLE_EQ(right.bounds.x0, 1005);  // recomputed

    // Heading offsets add: the slave's own minus the master's.
    right.headingOffset = 0.25;
    master.orientation.y = kPi / 2;  // running west: right is north
    // With the master heading pi/2 (west), right is north, so z = 2000 + 5 and the slave's heading
    // is pi/2 + 0.25.
    CTrackPiece::PlaceFromMaster(right, master);
    ExpectNear(right.start, {1000, 10, 2005}, "5 m right of a westbound master is north");
    EXPECT_NEAR(right.orientation.y, kPi / 2 + 0.25, 1e-12);
    // The master itself is not moved.
    CTrackPiece::PlaceFromMaster(master, master);
    ExpectNear(master.start, {1000, 10, 2000}, "master stays");
}

TEST(TrackGroup, AReversedMasterPlacesItsSlavesFromItsEndTurnedAbout) {
    // A switch whose second path starts 2 m right of the first and runs 10 m.
    const std::vector<std::uint8_t> bytes = fixtures::MstsUnicodeText(
        "TrackSections ( 5 TrackSection ( 1 SectionSize ( 1.5 10 ) ) )\r\n"
        "TrackShapes ( 5 TrackShape ( 3 NumPaths ( 2 ) MainRoute ( 0 )"
        " SectionIdx ( 1 0 0 0 0 1 ) SectionIdx ( 1 2 0 0 0 1 ) ) )");
    msts::StfTextReader text;
    // Both the text load and the section read must return 1; the environment then gets the global
    // tables and no route table.
    ASSERT_EQ(LoadStfTextFromMemory(bytes.data(), bytes.size(), text), 1);
    GlobalTrackTables tables;
    ASSERT_EQ(ReadGlobalTrackSections(text, tables), 1);
    TrackEnvironment env(&tables, nullptr);

    // The master lays path 0 reversed: it starts at (0, 0, 0) heading pi (north) and
    // ends 10 m north. Turned about at its end it faces south.
    TestStraightPiece master(env, 10, {0, 0, 0}, {0, kPi, 0});
    master.kind = kKindMstsShape;
    master.reversed = true;
    master.shapeIndex = 3;
    TestStraightPiece slave(env, 10);
    slave.kind = kKindMstsShape;
    slave.shapeIndex = 3;
    // pathIndex 1 picks the second of the shape's two paths.
    slave.pathIndex = 1;
    slave.offset = {2, 0, 0};  // the path's start in the shape's frame
    master.AddSlave(&slave);
    slave.SetMaster(&master);
    CTrackPiece::PlaceFromMaster(slave, master);
    // In the shape's frame at the master's end, facing south, path 1 starts 2 m to the
    // right (west) at (-2, 0, 10) and runs 10 m south. Reversed, the slave lays it from
    // its far end: from (-2, 0, 0), facing north.
    ExpectNear(slave.start, {-2, 0, 0}, "reversed slave start");
    // Facing north means heading pi, the reverse of path 1's southward run.
    EXPECT_NEAR(slave.orientation.y, kPi, 1e-12);
}

}  // namespace
}  // namespace tilvane
