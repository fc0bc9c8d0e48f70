#include "editor/track/network/track_network.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/track/chains/track_environment.h"
#include "editor/track/network/track_database.h"
#include "editor/track/sections/tsection_reader.h"
#include "platform/canvas.h"
#include "platform/pixel_buffer.h"
#include "tests/editor/track/support/fake_property_sink.h"
#include "tests/editor/track/support/test_track_pieces.h"
#include "tests/editor/track/support/track_network_invariants.h"
#include "tools/fixtures/installation/msts_text.h"

namespace tilvane {
namespace {

using test_support::FakePropertySink;
using test_support::TestStraightPiece;

constexpr double kNorth = 3.14159265358979323846;

// A test piece that can stand for one path of a switch: its main-route member and its
// straightness are set by the test.
class TestSwitchPiece : public TestStraightPiece {
public:
    using TestStraightPiece::TestStraightPiece;
    CTrackPiece* pathPiece = this;
    bool straight = true;
    CTrackPiece* GetPathPiece() override { return pathPiece; }
    bool IsStraight() const override { return straight; }
};

::testing::AssertionResult Sound(const CTrackNetwork& net) {
    return test_support::TrackNetworkIsSound(net.chains, net.nodes);
}

// Builds small networks of test straights laid northwards.
struct Builder {
    TrackEnvironment env;
    CTrackNetwork net{env};

    TestStraightPiece* Piece(double length, double y = 0, double z = 0) {
        return new TestStraightPiece(env, length, {0, y, z}, {0, kNorth, 0});
    }
    // A chain of one piece.
    CTrackChain* Chain(double length, double y = 0) { return net.AddChain(Piece(length, y)); }
    // A chain of several pieces end to end.
    CTrackChain* Run(std::vector<double> lengths) {
        CTrackChain* c = nullptr;
        double z = 0;
        for (double l : lengths) {
            TestStraightPiece* p = Piece(l, 0, z);
            z += l;
            if (c == nullptr) {
                c = net.AddChain(p);
            } else {
                c->AppendPiece(p);
            }
        }
        c->Recompute();
        return c;
    }
    // Moves the chain's pieces so that it starts (or, with `end`, ends) at the point:
    // joined chains meet where their node lies.
    static void Shift(CTrackChain* chain, const Vec3& at, bool end = false) {
        if (chain->firstPiece == nullptr) return;
        Vec3 from = chain->firstPiece->start;
        Vec3 o;
        if (end) chain->GetEnd(from, o);
        for (CTrackPiece* p = chain->firstPiece; p != nullptr; p = p->next) {
            p->start = {p->start.x + at.x - from.x, p->start.y + at.y - from.y,
                        p->start.z + at.z - from.z};
            p->Recompute();
        }
        chain->Recompute();
    }
    // A node where `ending` ends (in side) and `starting` starts (out side).
    CTrackNode* Join(CTrackChain* ending, CTrackChain* starting) {
        CTrackNode* n = net.AddEndNode(ending);
        Shift(starting, n->position);
        n->AddOutPin(starting, 1);
        return n;
    }
    // The chain ends at the node, on its in side.
    void EndsAt(CTrackNode* n, CTrackChain* chain) {
        Shift(chain, n->position, true);
        n->AddInPin(chain, 0);
    }
    // A junction: the trunk ends here, the branches start here.
    // `place` false leaves the branches where they lie.
    CTrackNode* Junction(CTrackChain* trunk, std::vector<CTrackChain*> branches, int selected = 0,
                         bool place = true) {
        CTrackNode* n = net.AddEndNode(trunk);
        for (CTrackChain* b : branches) {
            if (place) Shift(b, n->position);
            n->AddOutPin(b, 1);
        }
        n->flags = (n->flags & ~kNodeKindMask) | kNodeKindJunction;
        n->selectedBranch = selected;
        return n;
    }
};

// ---- The database's records become chains and nodes ----

const char* const kShapes =
    "TrackShapes ( 40 TrackShape ( 37 FileName ( a1t10mstrt.s ) NumPaths ( 2 ) MainRoute ( 1 )"
    " SectionIdx ( 1 0 0 0 0 1 ) SectionIdx ( 1 0 0 0 0 1 ) ) )";

const char* const kNetworkDatabase =
    "SIMISA@@@@@@@@@@JINX0T0t______\r\n"
    "TrackDB ( TrackNodes ( 9\r\n"
    // 1: end node at the trunk's start
    " TrackNode ( 1 TrEndNode ( 0 ) UiD ( 0 0 0 0 0 0 1 2 3 0 0 0 ) TrPins ( 0 1 TrPin ( 2 1 ) ) "
    ")\r\n"
    // 2: the trunk, two sections, the second not where the first ends
    " TrackNode ( 2 TrVectorNode ( TrVectorSections ( 2"
    "  5 0 0 0 0 0 0 00 0 0 10 100 20 0 0 0"
    "  6 0 0 0 0 0 0 00 0 0 -30 101 -40 0.01 3.14159265358979 0 ) ) TrPins ( 1 1 TrPin ( 1 1 ) "
    "TrPin ( 3 1 ) ) )\r\n"
    // 3: junction of shape 37 (main route 1): trunk in, branches 4 and 5 out
    " TrackNode ( 3 TrJunctionNode ( 0 37 0 ) UiD ( 0 0 0 0 0 0 5 6 7 0 0 0 )"
    "  TrPins ( 1 2 TrPin ( 2 0 ) TrPin ( 4 1 ) TrPin ( 5 1 ) ) )\r\n"
    " TrackNode ( 4 TrVectorNode ( TrVectorSections ( 1 7 0 0 0 0 0 0 00 0 0 0 102 0 0 0 0 ) ) "
    ")\r\n"
    " TrackNode ( 5 TrVectorNode ( TrVectorSections ( 1 8 0 0 0 0 0 0 00 0 0 0 103 0 0 0 0 ) ) "
    ")\r\n"
    // 6: a junction of a route shape beyond the table, trunk pin 0 0, and a pin to a
    // vector node the file does not hold
    " TrackNode ( 6 TrJunctionNode ( 0 40123 0 ) TrPins ( 1 3 TrPin ( 0 0 ) TrPin ( 4 0 ) TrPin ( "
    "77 1 ) TrPin ( 8 1 ) ) )\r\n"
    // 7 and 8: a vector node without sections, and a second claim on node 5's end
    " TrackNode ( 7 TrVectorNode ( ) )\r\n"
    " TrackNode ( 8 TrVectorNode ( TrVectorSections ( 1 9 0 0 0 0 0 0 00 0 0 0 104 0 0 0 0 ) ) "
    ")\r\n"
    " TrackNode ( 9 TrEndNode ( 0 ) TrPins ( 2 0 TrPin ( 5 0 ) TrPin ( 5 0 ) ) )\r\n"
    ") )\r\n";

struct DatabaseNetwork {
    GlobalTrackTables tables;
    TrackEnvironment env{&tables, nullptr};
    CTrackNetwork net{env};

    explicit DatabaseNetwork(bool road = false) {
        const std::vector<std::uint8_t> shapes = fixtures::MstsUnicodeText(kShapes);
        msts::StfTextReader r;
        EXPECT_EQ(LoadStfTextFromMemory(shapes.data(), shapes.size(), r), 1);
        EXPECT_EQ(ReadGlobalTrackSections(r, tables), 1);
        const std::vector<std::uint8_t> bytes = fixtures::MstsUnicodeText(kNetworkDatabase);
        EXPECT_EQ(LoadStfTextFromMemory(bytes.data(), bytes.size(), r), 1);
        TrackDatabase db;
        EXPECT_EQ(ReadTrackDatabase(r, db), 1);
        net.SetRoad(road);
        EXPECT_TRUE(net.AddDatabase(db, [this](const TrackDatabaseSection& s) {
            auto p = std::make_unique<TestStraightPiece>(env, 10.0);
            p->SetSectionIndex(s.sectionIndex);
            return p;
        }));
    }
    CTrackNode* NodeAt(double x) {
        for (CTrackNode* n = net.nodes; n != nullptr; n = n->next)
            if (n->position.x == x) return n;
        return nullptr;
    }
};

TEST(TrackNetworkDatabase, RecordsBecomeChainsAndNodes) {
    DatabaseNetwork d;
    CTrackNetwork& net = d.net;
    EXPECT_TRUE(Sound(net));

    // Chains at the head in reading order: the last vector node comes first.
    std::vector<int> ids;
    for (const CTrackChain* c = net.chains; c != nullptr; c = c->next) ids.push_back(c->databaseId);
    EXPECT_EQ(ids, (std::vector<int>{8, 7, 5, 4, 2}));

    CTrackChain* trunk = net.FindChainById(2);
    ASSERT_NE(trunk, nullptr);
    EXPECT_EQ(trunk->fromDatabase, 1);
    ASSERT_EQ(trunk->PieceCount(), 2);
    EXPECT_DOUBLE_EQ(trunk->totalLength, 20);
    const CTrackPiece* first = trunk->firstPiece;
    const CTrackPiece* second = first->next;
    EXPECT_DOUBLE_EQ(first->start.x, 10 + 1024);
    EXPECT_DOUBLE_EQ(first->start.z, 20 + 1024);
    // The second section starts where the database puts it, heading as stored.
    EXPECT_DOUBLE_EQ(second->start.x, -30 + 1024);
    EXPECT_DOUBLE_EQ(second->start.y, 101);
    EXPECT_DOUBLE_EQ(second->start.z, -40 + 1024);
    EXPECT_DOUBLE_EQ(second->orientation.x, -0.01);
    EXPECT_DOUBLE_EQ(second->orientation.y, 3.14159265358979 + kNorth);
    for (const CTrackChain* c = net.chains; c != nullptr; c = c->next)
        for (const CTrackPiece* p = c->firstPiece; p != nullptr; p = p->next) {
            EXPECT_TRUE(p->IsCompiled());
            EXPECT_EQ(p->flags & kTrackFlagCompiledMask, kTrackFlagCompiledMsts);
            EXPECT_FALSE(p->IsRoad());
        }
    const CTrackChain* empty = net.FindChainById(7);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->firstPiece, nullptr);
    EXPECT_FALSE(empty->HasElevationRange());

    CTrackNode* start = d.NodeAt(1 + 1024);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->Kind(), kNodeKindEnd);
    EXPECT_EQ(trunk->startNode, start);

    // Main route 1: from the trunk a path takes the second out-pin.
    CTrackNode* junction = d.NodeAt(5 + 1024);
    ASSERT_NE(junction, nullptr);
    EXPECT_EQ(junction->Kind(), kNodeKindJunction);
    EXPECT_EQ(junction->selectedBranch, 1);
    EXPECT_DOUBLE_EQ(junction->position.y, 6);
    int direction = -1;
    EXPECT_EQ(junction->ChainAcrossAsSet(trunk, direction), net.FindChainById(5));
    EXPECT_EQ(direction, 1);
    EXPECT_EQ(net.NextPieceThrough(trunk->GetLastPiece()), net.FindChainById(5)->firstPiece);

    // A route shape beyond the table: branch 0. The trunk pin 0 0 and the pin to node
    // 77 leave no links.
    CTrackNode* routeJunction = nullptr;
    for (CTrackNode* n = net.nodes; n != nullptr; n = n->next)
        if (n->Kind() == kNodeKindJunction && n != junction) routeJunction = n;
    ASSERT_NE(routeJunction, nullptr);
    EXPECT_EQ(routeJunction->selectedBranch, 0);
    EXPECT_TRUE(routeJunction->inPins.empty());
    ASSERT_EQ(routeJunction->outPins.size(), 2u);
    EXPECT_EQ(routeJunction->outPins.front().chain, net.FindChainById(4));
    EXPECT_EQ(routeJunction->outPins.back().chain, net.FindChainById(8));

    // The second claim on node 5's end is not taken.
    EXPECT_NE(net.FindChainById(5)->endNode, nullptr);
}

TEST(TrackNetworkDatabase, RoadNetworksMarkTheirSegments) {
    DatabaseNetwork d(true);
    EXPECT_TRUE(Sound(d.net));
    for (const CTrackChain* c = d.net.chains; c != nullptr; c = c->next)
        for (const CTrackPiece* p = c->firstPiece; p != nullptr; p = p->next)
            EXPECT_TRUE(p->IsRoad());
}

TEST(TrackNetworkDatabase, PinsMeanTheFirstChainOfTheList) {
    TrackDatabase db;
    for (int i = 0; i < 2; ++i) {
        TrackDatabaseVectorNode v;
        v.id = 7;
        v.sections.resize(std::size_t(i + 1));
        db.vectorNodes.push_back(v);
    }
    TrackDatabaseConnectNode end;
    end.inPins.push_back({7, 1});
    db.connectNodes.push_back(end);
    TrackEnvironment env;
    CTrackNetwork net(env);
    ASSERT_TRUE(net.AddDatabase(db, [&](const TrackDatabaseSection&) {
        return std::make_unique<TestStraightPiece>(env, 1.0);
    }));
    EXPECT_TRUE(Sound(net));
    ASSERT_NE(net.FindChainById(7), nullptr);
    EXPECT_EQ(net.FindChainById(7)->PieceCount(), 2);  // the one read later
    EXPECT_EQ(net.FindChainById(7)->startNode, net.nodes);
    EXPECT_EQ(net.chains->next->startNode, nullptr);
}

// ---- Structure ----

TEST(TrackNetworkStructure, RemovingANodeLeavesNoChainPointingAtIt) {
    Builder b;
    CTrackChain* trunk = b.Chain(10);
    CTrackChain* left = b.Chain(10);
    CTrackChain* right = b.Chain(10);
    // A shared-start switch: both branches start at one node with the trunk's end.
    CTrackNode* shared = b.Junction(trunk, {left, right});
    CTrackNode* q = b.net.AddEndNode(b.Chain(10));  // where the junction lies
    ASSERT_TRUE(Sound(b.net));

    // Merged into q: every chain now names q, and q holds their links.
    b.net.RemoveNode(shared, q);
    EXPECT_TRUE(Sound(b.net));
    EXPECT_EQ(trunk->endNode, q);
    EXPECT_EQ(left->startNode, q);
    EXPECT_EQ(right->startNode, q);
    EXPECT_EQ(q->outPins.size(), 2u);
    EXPECT_EQ(q->inPins.size(), 2u);

    // Removed outright: the chains it held keep no node.
    b.net.RemoveNode(q);
    EXPECT_TRUE(Sound(b.net));
    EXPECT_EQ(trunk->endNode, nullptr);
    EXPECT_EQ(left->startNode, nullptr);
    EXPECT_EQ(right->startNode, nullptr);
    EXPECT_EQ(b.net.nodes, nullptr);
}

TEST(TrackNetworkStructure, RemovingAChainTakesItsLinksAndTellsTheHolders) {
    Builder b;
    CTrackChain* a = b.Chain(10);
    CTrackChain* c = b.Chain(10);
    CTrackNode* n = b.Join(a, c);
    std::vector<const CTrackChain*> told, toldOther;
    b.net.AddChainFreedListener([&](const CTrackChain& chain) { told.push_back(&chain); });
    const int other =
        b.net.AddChainFreedListener([&](const CTrackChain& chain) { toldOther.push_back(&chain); });
    b.net.propertyPiece = c->firstPiece;
    b.net.RemoveChain(c);
    EXPECT_TRUE(Sound(b.net));
    EXPECT_EQ(told, (std::vector<const CTrackChain*>{c}));
    EXPECT_EQ(toldOther, told);
    b.net.RemoveChainFreedListener(other);
    EXPECT_EQ(b.net.propertyPiece, nullptr);
    EXPECT_TRUE(n->outPins.empty());
    EXPECT_EQ(n->inPins.size(), 1u);
    EXPECT_EQ(b.net.chains, a);
    b.net.Clear();
    EXPECT_EQ(told.size(), 2u);
    EXPECT_EQ(toldOther.size(), 1u);
    EXPECT_EQ(b.net.chains, nullptr);
    EXPECT_EQ(b.net.nodes, nullptr);
}

TEST(TrackNetworkStructure, PiecesThroughNodes) {
    Builder b;
    CTrackChain* a = b.Run({10, 20});
    CTrackChain* forward = b.Chain(5);
    CTrackChain* backward = b.Run({3, 4});
    b.Join(a, forward);
    // backward ends where forward ends
    CTrackNode* n = b.net.AddEndNode(forward);
    Builder::Shift(backward, n->position, true);
    n->AddOutPin(backward, 0);
    ASSERT_TRUE(Sound(b.net));
    CTrackPiece* a1 = a->firstPiece;
    CTrackPiece* a2 = a1->next;
    EXPECT_EQ(b.net.NextPieceThrough(a1), a2);
    EXPECT_EQ(b.net.NextPieceThrough(a2), forward->firstPiece);  // starts at the node
    EXPECT_EQ(b.net.PreviousPieceThrough(forward->firstPiece), a2);
    EXPECT_EQ(b.net.NextPieceThrough(forward->firstPiece), backward->GetLastPiece());  // ends there
    EXPECT_EQ(b.net.PreviousPieceThrough(a1), nullptr);
    EXPECT_EQ(b.net.FindChainOfPiece(a2), a);
    EXPECT_EQ(b.net.StartNodeOf(a2), nullptr);
    EXPECT_EQ(b.net.EndNodeOf(a2), a->endNode);
}

// ---- Queries: free ends, start connection, toggling, group links ----

TEST(TrackNetworkQueries, FreeEndStateAndFreeEnds) {
    Builder b;
    CTrackChain* lone = b.Chain(10);
    CTrackChain* run = b.Run({1, 2, 3});
    CTrackChain* joinedA = b.Chain(4);
    CTrackChain* joinedB = b.Chain(5);
    CTrackChain* openStart = b.Chain(6);
    b.Join(joinedA, joinedB);
    b.Join(joinedB, b.Chain(1));
    b.EndsAt(b.net.AddStartNode(joinedA), b.Chain(1));
    b.net.AddStartNode(openStart);  // a node with only this chain: open
    b.Join(openStart, b.Chain(1));
    ASSERT_TRUE(Sound(b.net));
    struct Case {
        const char* what;
        const CTrackPiece* piece;
        int state;
        int freeEnds;
    };
    const CTrackPiece* middle = run->firstPiece->next;
    const Case cases[] = {
        {"a lone piece", lone->firstPiece, 2, 2},
        {"the middle of a chain", middle, 0, 0},
        {"the last piece, no end node", middle->next, 2, 1},
        {"the first piece, no start node", run->firstPiece, 1, 1},
        {"joined at both ends through nodes", joinedB->firstPiece, 0, 0},
        {"joined at both ends, the other chain", joinedA->firstPiece, 0, 0},
        {"an open start node", openStart->firstPiece, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(b.net.FreeEndState(c.piece), c.state);
        EXPECT_EQ(b.net.FreeEnds(c.piece), c.freeEnds);
    }
}

TEST(TrackNetworkQueries, IsStartConnected) {
    Builder b;
    // A group of three: master and slaves each in a chain of their own.
    auto* master = new TestStraightPiece(b.env, 10);
    auto* slave1 = new TestStraightPiece(b.env, 10);
    auto* slave2 = new TestStraightPiece(b.env, 10);
    b.net.AddChain(master);
    b.net.AddChain(slave1);
    CTrackChain* c2 = b.net.AddChain(slave2);
    for (auto* s : {slave1, slave2}) {
        s->master = master;
        master->AddSlave(s);
    }
    CTrackChain* run = b.Run({1, 2});
    EXPECT_FALSE(b.net.IsStartConnected(master));
    EXPECT_TRUE(b.net.IsStartConnected(run->firstPiece->next));  // has a previous
    EXPECT_FALSE(b.net.IsStartConnected(run->firstPiece));

    // A start node holding only the chain is not a connection.
    b.net.AddStartNode(c2);
    EXPECT_FALSE(b.net.IsStartConnected(slave1));
    // A chain on the other side of a slave's start node connects the whole group.
    b.EndsAt(c2->startNode, b.Chain(3));
    EXPECT_TRUE(b.net.IsStartConnected(master));
    EXPECT_TRUE(b.net.IsStartConnected(slave1));
    EXPECT_TRUE(Sound(b.net));
}

// A switch laid between tangents: before -> [switch path] -> after, with the other
// path starting at the same node.
struct ToggleScene {
    Builder b;
    TestSwitchPiece* master = nullptr;
    TestSwitchPiece* slave = nullptr;
    CTrackChain* before = nullptr;
    CTrackChain* after = nullptr;
    CTrackChain* masterChain = nullptr;
    CTrackChain* slaveChain = nullptr;

    ToggleScene() {
        before = b.Chain(50);
        master = new TestSwitchPiece(b.env, 20);
        slave = new TestSwitchPiece(b.env, 20);
        master->kind = slave->kind = kKindMstsShape;
        slave->master = master;
        master->AddSlave(slave);
        masterChain = b.net.AddChain(master);
        slaveChain = b.net.AddChain(slave);
        b.Junction(before, {masterChain, slaveChain});
        after = b.Chain(50);
        b.Join(masterChain, after);
    }
};

TEST(TrackNetworkQueries, CanToggle) {
    struct Case {
        const char* what;
        void (*change)(ToggleScene&);
        bool expected;
    };
    const Case cases[] = {
        {"a straight main route between tangents", [](ToggleScene&) {}, true},
        {"a curved main route", [](ToggleScene& s) { s.master->straight = false; }, false},
        {"no main-route member", [](ToggleScene& s) { s.master->pathPiece = nullptr; }, false},
        {"a curve before it",
         [](ToggleScene& s) {
             static_cast<TestStraightPiece*>(s.before->firstPiece)->kind = kKindCurve;
         },
         false},
        {"a segment after it",
         [](ToggleScene& s) {
             static_cast<TestStraightPiece*>(s.after->firstPiece)->kind = kKindMstsSegment;
         },
         false},
        {"nothing after it", [](ToggleScene& s) { s.b.net.RemoveChain(s.after); }, false},
        {"the tangent starts at the node instead of ending there",
         [](ToggleScene& s) {
             CTrackNode* n = s.before->endNode;
             n->RemoveChain(s.before);
             n->AddInPin(s.before, 1);
             s.before->endNode = nullptr;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ToggleScene s;
        c.change(s);
        EXPECT_EQ(s.b.net.CanToggle(s.master), c.expected);
    }
    // The path piece is asked, whichever member is passed.
    ToggleScene s;
    s.slave->pathPiece = s.master;
    EXPECT_TRUE(s.b.net.CanToggle(s.slave));
    EXPECT_TRUE(Sound(s.b.net));
}

TEST(TrackNetworkQueries, CountGroupLinks) {
    struct Case {
        const char* what;
        void (*change)(ToggleScene&);
        int expected;
    };
    const Case cases[] = {
        {"a switch joined at its start, its straight path leading on", [](ToggleScene&) {}, 2},
        {"only the curved path leads on",
         [](ToggleScene& s) {
             s.b.net.RemoveNode(s.masterChain->endNode);
             s.b.Join(s.slaveChain, s.after);
             s.slave->straight = false;
         },
         -1},
        {"both paths lead on to different pieces",
         [](ToggleScene& s) { s.b.Join(s.slaveChain, s.b.Chain(9)); }, -1},
        {"the straight path is curved", [](ToggleScene& s) { s.master->straight = false; }, -1},
        {"not joined at its start", [](ToggleScene& s) { s.b.net.RemoveNode(s.before->endNode); },
         -1},
        {"nothing leads on", [](ToggleScene& s) { s.b.net.RemoveChain(s.after); }, 2},
        {"a slave tangent is refused", [](ToggleScene& s) { s.slave->kind = kKindTangent; }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ToggleScene s;
        c.change(s);
        EXPECT_EQ(s.b.net.CountGroupLinks(s.master), c.expected);
        EXPECT_TRUE(Sound(s.b.net));
    }
    ToggleScene s;
    s.slave->kind = kKindTangent;
    EXPECT_EQ(s.b.net.CountGroupLinks(s.slave), -1);
    s.slave->kind = kKindCurve;
    EXPECT_EQ(s.b.net.CountGroupLinks(s.slave), -1);
    s.slave->kind = kKindMstsShape;
    EXPECT_EQ(s.b.net.CountGroupLinks(s.slave), 2);
    // A member without a previous piece between two junctions.
    Builder b;
    auto* lone = new TestSwitchPiece(b.env, 5);
    lone->kind = kKindMstsShape;
    CTrackChain* c = b.net.AddChain(lone);
    b.Junction(b.Chain(1), {c, b.Chain(2)});
    b.Junction(c, {b.Chain(3), b.Chain(4)});
    ASSERT_TRUE(Sound(b.net));
    EXPECT_EQ(b.net.CountGroupLinks(lone), -1);
}

// ---- Path walks ----

// An oval of two chains A and B with a passing siding S beside B; both junctions are set
// so that a path runs A -> S -> A -> ... for ever unless the walk remembers.
struct OvalScene {
    Builder b;
    CTrackChain* a = nullptr;
    CTrackChain* bb = nullptr;
    CTrackChain* s = nullptr;
    OvalScene() {
        a = b.Run({100, 50});
        a->firstPiece->start.y = 10;
        a->firstPiece->Recompute();
        a->firstPiece->next->start.y = 30;
        a->firstPiece->next->Recompute();
        a->Recompute();
        bb = b.Chain(200, 5);
        s = b.Chain(210, 40);
        b.Junction(a, {bb, s}, 1, false);
        CTrackNode* j2 = b.net.AddStartNode(a);
        j2->outPins.clear();
        j2->inPins.push_back({a, 1});
        j2->outPins.push_back({bb, 0});
        j2->outPins.push_back({s, 0});
        bb->endNode = j2;
        s->endNode = j2;
        j2->selectedBranch = 1;
    }
};

TEST(TrackNetworkPaths, MeasurePathEndsOnALoopAndCountsEachChainOnce) {
    OvalScene o;
    // The oval is drawn by its links, lengths and heights alone (straights all laid
    // north cannot close it): its links are sound.
    ASSERT_TRUE(test_support::TrackNetworkIsSound(o.b.net.chains, o.b.net.nodes,
                                                  test_support::Joins::Unchecked));
    PathMeasure m;
    const double s = o.b.net.MeasurePath(o.a->firstPiece->next, m);
    EXPECT_DOUBLE_EQ(m.zero, 0);
    EXPECT_DOUBLE_EQ(m.totalLength, 150 + 210);
    EXPECT_DOUBLE_EQ(s, 100 + 210);  // the siding lies behind A's start too
    EXPECT_DOUBLE_EQ(m.elevationMin, 10);
    EXPECT_DOUBLE_EQ(m.elevationMax, 40);

    // Set to the main line: A and B.
    o.a->endNode->selectedBranch = 0;
    o.a->startNode->selectedBranch = 0;
    o.b.net.MeasurePath(o.a->firstPiece, m);
    EXPECT_DOUBLE_EQ(m.totalLength, 150 + 200);
    EXPECT_DOUBLE_EQ(m.elevationMin, 5);
}

TEST(TrackNetworkPaths, EmptyChainsAddNoElevation) {
    Builder b;
    CTrackChain* a = b.Chain(10, 50);
    CTrackChain* empty = b.net.AddChain(nullptr);
    b.Join(a, empty);
    b.net.AddEndNode(empty);  // no end: the node sits at the origin
    ASSERT_TRUE(Sound(b.net));
    PathMeasure m;
    EXPECT_DOUBLE_EQ(b.net.MeasurePath(a->firstPiece, m), 0);
    EXPECT_DOUBLE_EQ(m.totalLength, 10);
    EXPECT_DOUBLE_EQ(m.elevationMin, 50);
    EXPECT_DOUBLE_EQ(m.elevationMax, 50);
    b.net.MeasurePath(nullptr, m);
    EXPECT_DOUBLE_EQ(m.totalLength, 0);
}

TEST(TrackNetworkPaths, ProfileDrawsFromThePathsBeginningAndEndsOnALoop) {
    OvalScene o;
    plat::PixelBuffer pixels(100, 100);
    plat::Canvas dc(pixels);
    ProfileFrame frame;
    frame.clip = plat::Rect{0, 0, 100000, 100};
    frame.metresPerPixel = 1;
    o.b.net.DrawPathProfile(o.a->firstPiece, frame, dc);
    auto* s = static_cast<TestStraightPiece*>(o.s->firstPiece);
    auto* a1 = static_cast<TestStraightPiece*>(o.a->firstPiece);
    auto* a2 = static_cast<TestStraightPiece*>(o.a->firstPiece->next);
    // The siding first (it ends at A's start), forward; then A, each once.
    EXPECT_EQ(s->profileDistances, (std::vector<double>{0}));
    EXPECT_EQ(s->profileDirections, (std::vector<int>{1}));
    EXPECT_EQ(a1->profileDistances, (std::vector<double>{210}));
    EXPECT_EQ(a2->profileDistances, (std::vector<double>{310}));
    EXPECT_TRUE(static_cast<TestStraightPiece*>(o.bb->firstPiece)->profileDistances.empty());

    // A chain that starts at the node toward the piece is drawn backwards.
    Builder b;
    CTrackChain* c = b.Chain(10);
    CTrackChain* back = b.Chain(30);
    CTrackNode* n = b.net.AddStartNode(c);
    n->AddInPin(back, 1);
    ASSERT_TRUE(Sound(b.net));
    b.net.DrawPathProfile(c->firstPiece, frame, dc);
    auto* bp = static_cast<TestStraightPiece*>(back->firstPiece);
    EXPECT_EQ(bp->profileDirections, (std::vector<int>{-1}));
    EXPECT_EQ(bp->profileDistances, (std::vector<double>{30}));  // drawn from its far end
    EXPECT_EQ(static_cast<TestStraightPiece*>(c->firstPiece)->profileDistances,
              (std::vector<double>{30}));
}

// ---- Hit test and property page ----

TEST(TrackNetworkHitTest, TheNearestPieceBelowTheThreshold) {
    Builder b;
    CTrackChain* near =
        b.net.AddChain(new TestStraightPiece(b.env, 100, {2, 0, 0}, {0, kNorth, 0}));
    b.net.AddChain(new TestStraightPiece(b.env, 100, {5, 0, 0}, {0, kNorth, 0}));
    DRect query;
    DRect::SetEmpty(query);
    query.Include(-10, 40);
    query.Include(10, 60);
    PlanPoint foot, snapped;
    double distance = 0;
    EXPECT_EQ(b.net.HitTest({0, 50}, query, 10, foot, snapped, distance), near->firstPiece);
    EXPECT_NEAR(distance, 2, 1e-9);
    EXPECT_NEAR(foot.x, 2, 1e-9);
    EXPECT_EQ(b.net.HitTest({0, 50}, query, 1, foot, snapped, distance), nullptr);
    EXPECT_DOUBLE_EQ(distance, 1);
}

TEST(TrackNetworkProperties, RebuiltForANewPieceRefreshedForTheSame) {
    Builder b;
    CTrackChain* a = b.Chain(10);
    CTrackChain* c = b.Chain(10);
    FakePropertySink page;
    b.net.FillProperties(a->firstPiece, page);
    EXPECT_EQ(page.clears, 1);
    ASSERT_EQ(page.categories, (std::vector<std::string>{"Track Properties"}));
    ASSERT_FALSE(page.rows.empty());
    EXPECT_EQ(page.rows.back().label, "Free Ends");
    EXPECT_EQ(page.rows.back().info, "Number of Track Connections Free");
    EXPECT_EQ(page.rows.back().id, 18);
    EXPECT_EQ(page.FindRow(18)->text, "2");
    EXPECT_EQ(b.net.propertyPiece, a->firstPiece);

    // The same piece again: refreshed, Free Ends recomputed after a join.
    const std::size_t rows = page.rows.size();
    b.Join(a, c);
    b.net.AddStartNode(a)->AddInPin(b.Chain(1), 0);
    b.net.FillProperties(a->firstPiece, page);
    EXPECT_EQ(page.clears, 1);
    EXPECT_EQ(page.rows.size(), rows);
    EXPECT_EQ(page.FindRow(18)->text, "0");

    // After a chain is removed or the network cleared, the page is rebuilt.
    b.net.RemoveChain(c);
    b.net.FillProperties(a->firstPiece, page);
    EXPECT_EQ(page.clears, 2);
    EXPECT_EQ(page.FindRow(18)->text, "1");
    b.net.Clear();
    EXPECT_EQ(b.net.propertyPiece, nullptr);
    CTrackChain* fresh = b.Chain(3);
    b.net.FillProperties(fresh->firstPiece, page);
    EXPECT_EQ(page.clears, 3);
    EXPECT_EQ(page.FindRow(18)->text, "2");
    EXPECT_TRUE(Sound(b.net));
}

}  // namespace
}  // namespace tilvane
