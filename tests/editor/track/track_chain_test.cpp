/*
 * Tests for track chains, track nodes and the network soundness checks. `Straights` builds owned
 * chains of test straights that join end to end, and `SmallNetwork` links two of them through
 * three nodes. The chain tests read cached length, bounds and elevation after `Recompute`, and
 * check the order in which `DrawProfile` feeds pieces, `HitTest`'s nearest-under-threshold search
 * and selection. The node tests cover pin sides, branch choice across a junction and link removal.
 * The invariant tests break the small network one way at a time and look for the matching text
 * among `TrackNetworkFaults`.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/track/track_chain.h"
#include "editor/track/track_environment.h"
#include "platform/canvas.h"
#include "platform/pixel_buffer.h"
#include "support/test_track_pieces.h"
#include "support/track_network_invariants.h"

namespace tilvane {
namespace {

using test_support::TestEmptyPiece;
using test_support::TestStraightPiece;
using test_support::TrackNetworkFaults;
using test_support::TrackNetworkIsSound;

// Passed as the middle orientation component of every straight; with it each piece here advances
// along +z, as the end and bounds checks below show.
constexpr double kPi = 3.14159265358979323846;

// A chain of straights laid end to end northwards from `from`, with the given lengths
// and climbs (metres of elevation gained by each).
std::unique_ptr<CTrackChain> Straights(const TrackEnvironment& env, std::vector<double> lengths,
                                       Vec3 from = {}) {
    auto chain = std::make_unique<CTrackChain>();
    Vec3 at = from;
    for (double length : lengths) {
        // Each straight starts at the previous one's `End()`, so the pieces join. The piece is
        // handed to the chain and not deleted here.
        auto* p = new TestStraightPiece(env, length, at, {0, kPi, 0});
        at = p->End();
        chain->AppendPiece(p);
    }
    // Called once after all appends so the cached length, bounds and elevation range cover every
    // piece; tests that append later call it again.
    chain->Recompute();
    return chain;
}

TEST(TrackChain, LengthBoundsAndEnd) {
    TrackEnvironment env;
    // Worked: the start is (100, 7, 50) and the lengths are 10 + 20 + 5 = 35. Plan bounds run from
    // z 50 to 50 + 35 = 85 at x 100, and the elevation stays 7 because these straights gain none.
    auto chain = Straights(env, {10, 20, 5}, {100, 7, 50});
    EXPECT_EQ(chain->PieceCount(), 3);
    EXPECT_DOUBLE_EQ(chain->GetLength(), 35);
    EXPECT_DOUBLE_EQ(chain->bounds.x0, 100);
    EXPECT_DOUBLE_EQ(chain->bounds.y0, 50);
    EXPECT_DOUBLE_EQ(chain->bounds.y1, 85);
    EXPECT_DOUBLE_EQ(chain->elevationMin, 7);
    EXPECT_DOUBLE_EQ(chain->elevationMax, 7);
    Vec3 end, orientation;
    ASSERT_TRUE(chain->GetEnd(end, orientation));
    EXPECT_NEAR(end.z, 85, 1e-9);
    // The last piece starts at 50 + 10 + 20 = 80, which is 30 m from the chain's start.
    EXPECT_EQ(chain->GetLastPiece()->start.z, 80);
    EXPECT_DOUBLE_EQ(chain->GetLastPiece()->DistanceFromChainStart(), 30);
    EXPECT_DOUBLE_EQ(chain->firstPiece->DistanceFromChainStart(), 0);

    // InitFromPiece takes a run of pieces and clears ids and nodes.
    CTrackChain other;
    other.databaseId = 12;
    other.fromDatabase = 1;
    CTrackNode node;
    other.startNode = &node;
    CTrackPiece* run = chain->firstPiece;
    // Detached so that only `other` holds the run, and it alone deletes the pieces.
    chain->firstPiece = nullptr;
    // The id, database flag and start node were set just above so that their clearing shows; the
    // length 35 is recomputed from the taken run.
    other.InitFromPiece(run);
    EXPECT_EQ(other.databaseId, 0);
    EXPECT_EQ(other.fromDatabase, 0);
    EXPECT_EQ(other.startNode, nullptr);
    EXPECT_DOUBLE_EQ(other.GetLength(), 35);
    other.DeletePieces();
    EXPECT_EQ(other.firstPiece, nullptr);
}

TEST(TrackChain, EmptyChainsAndEmptyPiecesAddNoElevation) {
    TrackEnvironment env;
    CTrackChain empty;
    empty.Recompute();
    EXPECT_DOUBLE_EQ(empty.GetLength(), 0);
    EXPECT_FALSE(empty.HasElevationRange());
    EXPECT_TRUE(DRect::IsEmpty(empty.bounds));
    // Sentinel values show that a failing `GetEnd` leaves its outputs alone.
    Vec3 end{1, 2, 3}, orientation{4, 5, 6};
    EXPECT_FALSE(empty.GetEnd(end, orientation));
    EXPECT_EQ(end.x, 1);  // untouched
    EXPECT_EQ(empty.GetLastPiece(), nullptr);

    // A piece without geometry between two at 300 m does not pull the range to 0.
    auto chain = Straights(env, {10}, {0, 300, 0});
    // Has no geometry, so it must add no elevation and must not drag the minimum down to 0.
    chain->AppendPiece(new TestEmptyPiece(env));
    // Starts at elevation 320 and z 10, where the first straight ended, giving the expected range
    // 300 to 320.
    chain->AppendPiece(new TestStraightPiece(env, 10, {0, 320, 10}, {0, kPi, 0}));
    chain->Recompute();
    ASSERT_TRUE(chain->HasElevationRange());
    EXPECT_DOUBLE_EQ(chain->elevationMin, 300);
    EXPECT_DOUBLE_EQ(chain->elevationMax, 320);
}

TEST(TrackChain, ProfileRunsThePiecesInTheDirectionOfThePath) {
    TrackEnvironment env;
    plat::PixelBuffer pixels(8, 8);
    plat::Canvas dc(pixels);
    struct Case {
        const char* what;
        double distance;
        int direction;
        plat::Rect clip;
        std::vector<double> distances;  // given to the pieces, first to last
        int result;
    };
    // Pieces of 10, 20 and 5 m with turns 0, +1, -1; 1 m per pixel.
    const Case cases[] = {
        {"forwards", 100, 1, {0, 0, 1000, 100}, {100, 110, 130}, -1},
        {"backwards from the far end", 100, -1, {0, 0, 1000, 100}, {135, 125, 105}, -1},
        {"left of the clip", 100, 1, {200, 0, 300, 100}, {}, 7},
        {"right of the clip", 100, 1, {0, 0, 99, 100}, {}, 7},
        {"touching the clip", 100, 1, {135, 0, 300, 100}, {100, 110, 130}, -1},
    };
    // Worked, forwards from 100: the pieces receive 100, 110 and 130. Backwards from the far end:
    // piece 2 covers 100 to 105, piece 1 105 to 125, piece 0 125 to 135. In both directions each
    // piece is given the distance of its end nearer the chain's start. The chain spans 100 to 135,
    // so clips from 200 or up to 99 draw nothing and 7 comes back unchanged, while a clip starting
    // at 135 still draws.
    for (const Case& c : cases) {
        auto chain = Straights(env, {10, 20, 5});
        std::vector<TestStraightPiece*> pieces;
        for (CTrackPiece* p = chain->firstPiece; p != nullptr; p = p->next)
            pieces.push_back(static_cast<TestStraightPiece*>(p));
        // The turns are set after building; the previous-turn expectations depend on them.
        pieces[1]->turn = 1;
        pieces[2]->turn = -1;
        ProfileFrame frame;
        frame.clip = c.clip;
        frame.metresPerPixel = 1;
        // 7 is the turn passed in ahead of the first piece. The 8×8 buffer only backs the canvas.
        EXPECT_EQ(chain->DrawProfile(c.distance, frame, dc, 7, c.direction), c.result) << c.what;
        std::vector<double> got;
        for (TestStraightPiece* p : pieces)
            for (double d : p->profileDistances) got.push_back(d);
        EXPECT_EQ(got, c.distances) << c.what;
        if (!c.distances.empty()) {
            // Each piece starts from the turn of the one before it.
            EXPECT_EQ(pieces[0]->profilePreviousTurns, std::vector<int>{7}) << c.what;
            EXPECT_EQ(pieces[2]->profilePreviousTurns, std::vector<int>{1}) << c.what;
            EXPECT_EQ(pieces[1]->profileDirections, std::vector<int>{c.direction}) << c.what;
        }
    }
}

// The chain lies on x = 0 from z 0 to 20. (3, 15) is 3 from the second piece, so with threshold 10
// it hits with best 3. With threshold 3 the distance is not below it, so nothing hits and best
// stays 3. At (500, 500) the query box misses the chain's bounds, so even a huge threshold finds
// nothing.
TEST(TrackChain, HitTestKeepsTheNearestBelowTheThreshold) {
    TrackEnvironment env;
    auto chain = Straights(env, {10, 10}, {0, 0, 0});  // x = 0, z 0 to 20
    struct Case {
        const char* what;
        PlanPoint point;
        double threshold;
        int piece;  // -1 none
        double best;
    };
    const Case cases[] = {
        {"beside the second piece", {3, 15}, 10, 1, 3},
        {"beside the first", {-2, 4}, 10, 0, 2},
        {"farther than the threshold", {3, 15}, 3, -1, 3},
        {"outside the chain's bounds", {500, 500}, 1e9, -1, 1e9},
    };
    for (const Case& c : cases) {
        // In and out: starts at the threshold and is lowered only to a nearer hit.
        double best = c.threshold;
        // Sentinels show that the foot is untouched on a miss.
        PlanPoint foot{-1, -1}, snapped{-1, -1};
        // A box 5 m each way around the point, checked against the chain's bounds.
        DRect query{c.point.x - 5, c.point.z - 5, c.point.x + 5, c.point.z + 5};
        CTrackPiece* hit = chain->HitTest(c.point, query, best, foot, snapped);
        CTrackPiece* want = c.piece < 0 ? nullptr : c.piece == 0 ? chain->firstPiece : chain->firstPiece->next;
        EXPECT_EQ(hit, want) << c.what;
        EXPECT_NEAR(best, c.best, 1e-9) << c.what;
        if (hit != nullptr) {
            EXPECT_NEAR(foot.x, 0, 1e-9) << c.what;
            EXPECT_NEAR(foot.z, c.point.z, 1e-9) << c.what;
        } else {
            EXPECT_EQ(foot.x, -1) << c.what;
        }
    }
}

TEST(TrackChain, SelectionMarksEveryPiece) {
    TrackEnvironment env;
    auto chain = Straights(env, {1, 2, 3});
    chain->SetSelectionState(1);
    for (CTrackPiece* p = chain->firstPiece; p != nullptr; p = p->next) EXPECT_EQ(p->GetSelectionState(), 1);
    chain->SetSelectionState(0);
    for (CTrackPiece* p = chain->firstPiece; p != nullptr; p = p->next) EXPECT_EQ(p->GetSelectionState(), 0);
}

TEST(TrackNode, PinsSidesAndKinds) {
    CTrackChain a, b, c;
    CTrackNode node;
    // A fresh node carries the new flag and these two preset values; `Reset` restores the flag.
    EXPECT_EQ(node.flags, kNodeFlagNew);
    EXPECT_EQ(node.reservedA, 10.0);
    EXPECT_EQ(node.reservedB, 0.15);
    EXPECT_TRUE(node.IsOpen());
    struct Step {
        const char* what;
        CTrackChain* chain;
        int direction;
        int side;  // FindChain: 1 out, 2 in
        bool open, junction;
    };
    const Step steps[] = {
        {"first link goes out", &a, 1, 1, true, false},
        {"second goes in", &b, 0, 2, false, false},
        {"third makes a junction", &c, 1, 2, false, true},
    };
    // Worked: `a` with direction 1 goes out (side 1) and the node is still open. `b` with
    // direction 0 goes in (side 2), so both sides are filled. `c` with direction 1 is reported on
    // the in side, so its side is not fixed by direction alone, and the third link makes a
    // junction.
    for (const Step& s : steps) {
        ASSERT_NE(node.AddPin(s.chain, s.direction), nullptr) << s.what;
        int direction = -1;
        EXPECT_EQ(node.FindChain(s.chain, direction), s.side) << s.what;
        EXPECT_EQ(direction, s.direction) << s.what;
        EXPECT_EQ(node.IsOpen(), s.open) << s.what;
        EXPECT_EQ(node.IsJunction(), s.junction) << s.what;
    }
    // The links set the chains' node fields by direction.
    EXPECT_EQ(a.startNode, &node);
    EXPECT_EQ(b.endNode, &node);
    EXPECT_EQ(c.startNode, &node);
    // A null chain is refused, and `FindChain` reports 0 for a chain the node does not hold.
    EXPECT_EQ(node.AddPin(nullptr, 1), nullptr);
    int direction = 0;
    EXPECT_EQ(node.FindChain(nullptr, direction), 0);

    CTrackChain d;
    // `d` takes `b`'s place on the in side and `b` is no longer found.
    node.ReplaceChain(&d, &b);
    EXPECT_EQ(node.FindChain(&b, direction), 0);
    EXPECT_EQ(node.FindChain(&d, direction), 2);

    node.Reset();
    EXPECT_TRUE(node.inPins.empty());
    EXPECT_TRUE(node.outPins.empty());
    EXPECT_EQ(node.flags, kNodeFlagNew);
}

TEST(TrackNode, BranchesAndChainsAcross) {
    // A junction as the database gives it: trunk on the in side, two branches out.
    CTrackChain trunk, first, second, stranger;
    CTrackNode node;
    node.AddInPin(&trunk, 0);
    node.AddOutPin(&first, 1);
    node.AddOutPin(&second, 1);
    struct Case {
        const char* what;
        int selectedBranch;
        const CTrackChain* from;
        const CTrackChain* across;
        const CTrackChain* acrossAsSet;
    };
    const Case cases[] = {
        {"trunk to branch 0", 0, &trunk, &first, &first},
        {"trunk to branch 1", 1, &trunk, &second, &second},
        {"index 2 of two gives the first", 2, &trunk, &first, &first},
        {"negative index gives the first", -1, &trunk, &first, &first},
        {"set to 1: branch 1 to the trunk", 1, &second, &trunk, &trunk},
        {"set to 1: branch 0 leads nowhere as set", 1, &first, &trunk, nullptr},
        {"a chain the node does not hold", 0, &stranger, nullptr, nullptr},
    };
    // From the trunk, `ChainAcross` gives the out branch at `selectedBranch`, and out-of-range
    // indices 2 and -1 fall back to branch 0. From a branch it gives the trunk, but
    // `ChainAcrossAsSet` does so only when that branch is the selected one.
    for (const Case& c : cases) {
        node.selectedBranch = c.selectedBranch;
        int direction = -1;
        EXPECT_EQ(node.ChainAcross(c.from, direction), c.across) << c.what;
        EXPECT_EQ(node.ChainAcrossAsSet(c.from, direction), c.acrossAsSet) << c.what;
    }
    node.selectedBranch = 2;
    int direction = -1;
    // Index 2 falls back to the first branch, and the direction is that link's 1.
    EXPECT_EQ(node.GetSelectedBranch(direction), &first);
    EXPECT_EQ(direction, 1);

    CTrackNode bare;
    EXPECT_EQ(bare.GetSelectedBranch(direction), nullptr);
    bare.AddOutPin(&first, 1);
    // With nothing on the in side there is nothing across.
    EXPECT_EQ(bare.ChainAcross(&first, direction), nullptr);  // no in side
}

TEST(TrackNode, RemovingLinks) {
    CTrackChain a, b;
    CTrackNode node;
    node.AddPin(&a, 1);
    node.AddPin(&b, 0);
    // `RemoveChain` returns the node while links remain and null once its last link is gone.
    EXPECT_EQ(node.RemoveChain(&a), &node);
    EXPECT_EQ(node.RemoveChain(&a), &node);  // not held: nothing removed
    EXPECT_EQ(node.RemoveChain(&b), nullptr);  // the last link
    EXPECT_TRUE(node.IsOpen());

    // A chain that starts and ends at one node (a loop) is removed from both sides.
    CTrackNode loop;
    loop.AddOutPin(&a, 1);
    loop.AddInPin(&a, 0);
    // Both pins of the loop go, leaving the node empty.
    EXPECT_EQ(loop.RemoveChain(&a), nullptr);

    // Released chains no longer name a node that is about to go.
    CTrackNode going;
    going.AddPin(&a, 1);
    going.AddPin(&b, 0);
    CTrackNode other;
    b.startNode = &other;
    // Only node fields naming `going` are cleared; `b.startNode` names another node and stays.
    going.ReleaseChains();
    EXPECT_EQ(a.startNode, nullptr);
    EXPECT_EQ(b.endNode, nullptr);
    EXPECT_EQ(b.startNode, &other);
    going.FreeLinks();
    EXPECT_TRUE(going.inPins.empty() && going.outPins.empty());
}

// Two chains meeting at a node, each with an open end: the smallest sound network.
struct SmallNetwork {
    // Declared first so it is built before the chain initialisers below use it, and destroyed
    // after them.
    TrackEnvironment env;
    std::unique_ptr<CTrackChain> west = Straights(env, {10, 10});
    std::unique_ptr<CTrackChain> east = Straights(env, {5});
    CTrackNode start, middle, end;

    SmallNetwork() {
        west->next = east.get();
        east->previous = west.get();
        start.next = &middle;
        middle.previous = &start;
        middle.next = &end;
        end.previous = &middle;
        // West starts at `start` and ends at `middle`; east starts at `middle` and ends at `end`.
        start.AddOutPin(west.get(), 1);
        middle.AddPin(west.get(), 0);
        middle.AddPin(east.get(), 1);
        end.AddInPin(east.get(), 0);
    }
};

TEST(TrackNetworkInvariants, ASoundNetworkPasses) {
    SmallNetwork n;
    EXPECT_TRUE(TrackNetworkIsSound(n.west.get(), &n.start));
    // An empty network has nothing to break.
    EXPECT_TRUE(TrackNetworkIsSound(nullptr, nullptr));
}

TEST(TrackNetworkInvariants, EachBrokenInvariantIsReported) {
    struct Case {
        const char* what;
        void (*breakIt)(SmallNetwork&);
        const char* fault;
    };
    const Case cases[] = {
        {"wrong direction back", [](SmallNetwork& n) { n.start.outPins.front().direction = 0; },
         "start node holds no link back to it with direction 1"},
        {"node outside the list", [](SmallNetwork& n) { n.middle.next = nullptr; },
         "end node is not in the node list"},
        {"link outside the chain list", [](SmallNetwork& n) { n.west->next = nullptr; },
         "a link names a chain outside the chain list"},
        {"stale cached length", [](SmallNetwork& n) { n.east->totalLength = 6; },
         "is not the sum 5 of its pieces"},
        {"piece in two chains", [](SmallNetwork& n) {
             // East's first piece now runs on into west's pieces.
             n.east->firstPiece->next = n.west->firstPiece;  // shares the west's pieces
         }, "a piece lies in more than one chain"},
        {"chain list in a cycle", [](SmallNetwork& n) { n.east->next = n.west.get(); },
         "the chain list runs in a cycle"},
        {"chain names a node that does not name it", [](SmallNetwork& n) { n.east->endNode = &n.start; },
         "end node holds no link back"},
        {"open group ring", [](SmallNetwork& n) {
             // The slave names a master that never listed it with `AddSlave`.
             n.west->firstPiece->SetMaster(n.east->firstPiece);  // not listed by it
         }, "a slave's master does not list it"},
    };
    for (const Case& c : cases) {
        SmallNetwork n;
        c.breakIt(n);
        const std::vector<std::string> faults = TrackNetworkFaults(n.west.get(), &n.start);
        bool found = false;
        // Faults are sentences, so each expectation is a substring; all faults print on failure.
        for (const std::string& f : faults) found = found || f.find(c.fault) != std::string::npos;
        EXPECT_TRUE(found) << c.what << ": " << ::testing::PrintToString(faults);
        // Undo what would make the chains' destructors walk shared pieces.
        if (std::string(c.what) == "piece in two chains") n.east->firstPiece->next = nullptr;
        if (std::string(c.what) == "chain list in a cycle") n.east->next = nullptr;
    }
}

TEST(TrackNetworkInvariants, GroupRingsMustClose) {
    SmallNetwork n;
    CTrackPiece* master = n.west->firstPiece;
    CTrackPiece* slave = n.east->firstPiece;
    master->AddSlave(slave);
    slave->SetMaster(master);
    EXPECT_TRUE(TrackNetworkIsSound(n.west.get(), &n.start));
    // Listing the same slave twice breaks the ring, although each pointer still matches.
    master->AddSlave(slave);  // listed twice
    EXPECT_FALSE(TrackNetworkIsSound(n.west.get(), &n.start));
}

}  // namespace
}  // namespace tilvane
