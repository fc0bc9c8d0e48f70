/*
 * Checks the track-network soundness checker by building small networks, breaking one rule at a
 * time and expecting a fault text that names it. SmallNetwork wires two chains and three nodes by
 * hand so that every link is consistent, and each case starts from a fresh copy. The
 * parallel-track and reach tests build their networks through NetworkFixture and the network's own
 * placing calls instead. The fault lists from TrackNetworkFaults are matched by substring, so a
 * case only needs a distinctive fragment of the message.
 */
#include "tests/editor/track/support/track_network_invariants.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/track/chains/track_chain.h"
#include "editor/track/chains/track_environment.h"
#include "editor/track/network/track_network.h"
#include "editor/track/pieces/curve_piece.h"
#include "editor/track/pieces/tangent_piece.h"
#include "tests/editor/track/support/network_fixture.h"
#include "tests/editor/track/support/test_track_pieces.h"

namespace tilvane {
namespace {

using test_support::TrackNetworkFaults;
using test_support::TrackNetworkIsSound;

// Two chains meeting at a node, each with an open end: the smallest sound network. The
// first runs north from the origin over 20 m, the second on from there over 5 m.
struct SmallNetwork {
    TrackEnvironment env;
    // Two 10 m pieces, so firstPiece->next is the second piece and starts at z 10.
    std::unique_ptr<CTrackChain> west = test_support::StraightChain(env, {10, 10});
    // One 5 m piece starting where the west chain ends, at z 20.
    std::unique_ptr<CTrackChain> east = test_support::StraightChain(env, {5}, {0, 0, 20});
    CTrackNode start, middle, end;

    // The constructor links both lists both ways. The node list order start, middle, end gives the
    // node numbers 0, 1 and 2 that appear in the fault texts below.
    SmallNetwork() {
        start.position = {0, 0, 0};
        middle.position = {0, 0, 20};
        end.position = {0, 0, 25};
        west->next = east.get();
        east->previous = west.get();
        start.next = &middle;
        middle.previous = &start;
        middle.next = &end;
        end.previous = &middle;
        // A pin's direction is 1 where the chain starts at the node and 0 where it ends there. The
        // middle node therefore holds the west chain with 0 and the east chain with 1.
        start.AddOutPin(west.get(), 1);
        middle.AddPin(west.get(), 0);
        middle.AddPin(east.get(), 1);
        end.AddInPin(east.get(), 0);
    }
};

TEST(TrackNetworkInvariants, ASoundNetworkPasses) {
    SmallNetwork n;
    EXPECT_TRUE(TrackNetworkIsSound(n.west.get(), &n.start));
    // With no chains and no nodes, the network counts as sound.
    EXPECT_TRUE(TrackNetworkIsSound(nullptr, nullptr));
}

TEST(TrackNetworkInvariants, EachBrokenInvariantIsReported) {
    struct Case {
        const char* what;
        // Each break runs on a fresh SmallNetwork, so no case sees another case's damage.
        void (*breakIt)(SmallNetwork&);
        // This is a fragment searched for in the fault texts, not the whole message.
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
        {"piece in two chains",
         [](SmallNetwork& n) {
             // Linking the east piece to the west chain's first piece lets both chains reach the
             // same pieces.
             n.east->firstPiece->next = n.west->firstPiece;  // shares the west's pieces
         },
         "a piece lies in more than one chain"},
        {"chain list in a cycle", [](SmallNetwork& n) { n.east->next = n.west.get(); },
         "the chain list runs in a cycle"},
        {"chain names a node that does not name it",
         [](SmallNetwork& n) { n.east->endNode = &n.start; }, "end node holds no link back"},
        {"a gap inside a chain",
         [](SmallNetwork& n) { n.west->firstPiece->next->start.z += 0.002; },
         "0.002 m from where the piece before it ends"},
        {"a node beside the chain it starts", [](SmallNetwork& n) { n.start.position.x = 0.0015; },
         "node 0 at (0.0015, 0, 0) lies 0.0015 m from the start (0, 0, 0) of a chain it links"},
        {"a chain that does not start at its node",
         [](SmallNetwork& n) { n.east->firstPiece->start.z = 20.5; },
         "node 1 at (0, 0, 20) lies 0.5 m from the start (0, 0, 20.5) of a chain it links"},
        {"a node beside the chain that ends there",
         [](SmallNetwork& n) { n.west->firstPiece->next->start.z = 10.5; },
         "node 1 at (0, 0, 20) lies 0.5 m from the end"},
        {"open group ring",
         [](SmallNetwork& n) {
             // The master link is set one way only, because the east piece's slave list never gets
             // the west piece.
             n.west->firstPiece->SetMaster(n.east->firstPiece);  // not listed by it
         },
         "a slave's master does not list it"},
    };
    for (const Case& c : cases) {
        SmallNetwork n;
        c.breakIt(n);
        const std::vector<std::string> faults = TrackNetworkFaults(n.west.get(), &n.start);
        bool found = false;
        // Any fault containing the fragment counts, so extra faults caused by the same break do
        // not fail the case.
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
    // The ring is closed only when both directions are set: the master lists the slave, and the
    // slave names the master.
    master->AddSlave(slave);
    slave->SetMaster(master);
    // The ring alone: where the two pieces lie (not beside each other) is not asked.
    const auto unchecked = test_support::Joins::Unchecked;
    EXPECT_TRUE(TrackNetworkIsSound(n.west.get(), &n.start, unchecked));
    // Listing the same slave a second time is enough to make the ring unsound, even with positions
    // unchecked.
    master->AddSlave(slave);  // listed twice
    EXPECT_FALSE(TrackNetworkIsSound(n.west.get(), &n.start, unchecked));
}

// A parallel track lies beside its master at both ends, whatever moved it: a start
// shifted, an angle or a length of its own.
TEST(TrackNetworkInvariants, AParallelTrackMustLieBesideItsMaster) {
    using F = test_support::NetworkFixture;
    struct Case {
        const char* what;
        std::vector<F::PieceLayout> run;
        void (*breakIt)(CTrackPiece& parallel);
        // The first two cases use an empty fragment, meaning the parallel as placed must produce
        // no fault at all.
        const char* fault;  // empty: sound
    };
    const Case cases[] = {
        {"a tangent's parallel as laid", {F::T(100)}, [](CTrackPiece&) {}, ""},
        {"a curve's parallel as laid", {F::C(300, 0.3)}, [](CTrackPiece&) {}, ""},
        {"a tangent's parallel shifted",
         {F::T(100)},
         [](CTrackPiece& s) { s.start.x += 0.5; },
         "a parallel track's start lies"},
        {"a curve's parallel given an angle of its own",
         {F::C(300, 0.3)},
         [](CTrackPiece& s) { static_cast<CCurvePiece&>(s).angle += 0.04; },
         "a parallel track's end lies"},
        {"a tangent's parallel made longer",
         {F::T(100)},
         [](CTrackPiece& s) { static_cast<CTangentPiece&>(s).length += 1; },
         "a parallel track's end lies"},
        {"a tangent's parallel turned",
         {F::T(100)},
         [](CTrackPiece& s) { s.orientation.y += 0.01; },
         "a parallel track's start lies"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        F f;
        const std::vector<CTrackPiece*> run = f.Run(c.run);
        // This asks for one parallel track beside the first piece alone, at 4.985 m centres.
        ParallelTrackParams one{1, 0, 4.985, 1};
        f.net.PlaceParallelTracks(run[0], one);
        // Every case depends on exactly one slave existing, so the test stops here if placing made
        // none or several.
        ASSERT_EQ(run[0]->GetSlaves().size(), 1u);
        CTrackPiece& parallel = *run[0]->GetSlaves()[0];
        c.breakIt(parallel);
        parallel.ComputeBounds();
        const std::vector<std::string> faults = TrackNetworkFaults(f.net.chains, f.net.nodes);
        // An empty fragment switches the case to expecting an empty fault list.
        if (*c.fault == '\0') {
            EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
            continue;
        }
        bool found = false;
        for (const std::string& text : faults)
            found = found || text.find(c.fault) != std::string::npos;
        EXPECT_TRUE(found) << ::testing::PrintToString(faults);
    }
}

// What an edit reaches may move; nothing else may. A run of two tangents with a parallel
// beside the first, and a chain of its own beside them.
TEST(TrackNetworkInvariants, APieceMovedThatTheEditDidNotReachIsReported) {
    using F = test_support::NetworkFixture;
    using test_support::Reach;
    struct Case {
        const char* what;
        Reach reach;
        // These indices must match the order of the `moved` array built in the loop.
        int moved;  // 0 the second tangent, 1 the parallel, 2 the chain beside
        bool reported;
    };
    const Case cases[] = {
        {"the tangent after it, with track after", Reach::GroupAndTrackAfter, 0, false},
        {"the parallel, with track after", Reach::GroupAndTrackAfter, 1, false},
        {"the chain beside, with track after", Reach::GroupAndTrackAfter, 2, true},
        {"the tangent after it, the group alone", Reach::GroupOnly, 0, true},
        {"the parallel, the group alone", Reach::GroupOnly, 1, false},
        {"the chain beside, the group alone", Reach::GroupOnly, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        F f;
        // The two tangents share one chain; the 30 m tangent starts at (200, 0, 0) in a chain of
        // its own.
        const std::vector<CTrackPiece*> run = f.Run({F::T(100), F::T(50)});
        const std::vector<CTrackPiece*> beside = f.Run({F::T(30)}, {200, 0, 0});
        ParallelTrackParams one{1, 0, 4.985, 1};
        f.net.PlaceParallelTracks(run[0], one);
        ASSERT_EQ(run[0]->GetSlaves().size(), 1u);
        // Positions are recorded after the parallel is placed and before anything moves, so only
        // the 0.01 m shift below differs.
        const test_support::PiecePlaces before = test_support::RecordPlaces(f.net.chains);
        // The reached set is computed from the first tangent alone under the case's reach.
        const auto reached = test_support::Reached(f.net, {run[0]}, c.reach);
        CTrackPiece* moved[] = {run[1], run[0]->GetSlaves()[0], beside[0]};
        moved[c.moved]->start.x += 0.01;
        moved[c.moved]->ComputeBounds();
        // MovesOnlyWhatItTouches is true when nothing outside the reach moved, so its negation is
        // "reported". With GroupAndTrackAfter, shifting the second tangent or the parallel is
        // allowed, but the chain beside is reported. With GroupOnly, the parallel, being in the
        // group, is still allowed, while the second tangent is now reported.
        EXPECT_EQ(!test_support::MovesOnlyWhatItTouches(before, reached, f.net, {run[0]}, c.reach),
                  c.reported);
    }
}

}  // namespace
}  // namespace tilvane
