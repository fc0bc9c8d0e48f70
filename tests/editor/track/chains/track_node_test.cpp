/*
 * Checks CTrackNode, which joins chains through in and out pin lists and writes itself into each
 * linked chain's startNode or endNode. The tests add and find links, follow the open and junction
 * states, choose a branch with selectedBranch, cross from one chain to another, and remove or
 * release links. Chains and nodes are stack objects here, and pins only point at them.
 */
#include "editor/track/chains/track_node.h"

#include <gtest/gtest.h>

#include "editor/track/chains/track_chain.h"

namespace tilvane {
namespace {

TEST(TrackNode, PinsSidesAndKinds) {
    CTrackChain a, b, c;
    CTrackNode node;
    // A fresh node starts flagged new, with these fixed defaults, and is open.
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
    for (const Step& s : steps) {
        // One link leaves the node open, two close it, and three make a junction; the third link
        // goes to the in side although its direction is 1.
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
    // A null chain is refused as a pin and is never found.
    EXPECT_EQ(node.AddPin(nullptr, 1), nullptr);
    int direction = 0;
    EXPECT_EQ(node.FindChain(nullptr, direction), 0);

    CTrackChain d;
    // d takes b's place on the in side, so b is no longer found.
    node.ReplaceChain(&d, &b);
    EXPECT_EQ(node.FindChain(&b, direction), 0);
    EXPECT_EQ(node.FindChain(&d, direction), 2);

    // Reset empties both pin lists and restores the new flag.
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
    // selectedBranch picks an out pin; 2 with only two branches and -1 both fall back to branch 0.
    // ChainAcross leads back to the trunk from either branch, while ChainAcrossAsSet does so only
    // from the selected branch.
    const Case cases[] = {
        {"trunk to branch 0", 0, &trunk, &first, &first},
        {"trunk to branch 1", 1, &trunk, &second, &second},
        {"index 2 of two gives the first", 2, &trunk, &first, &first},
        {"negative index gives the first", -1, &trunk, &first, &first},
        {"set to 1: branch 1 to the trunk", 1, &second, &trunk, &trunk},
        {"set to 1: branch 0 leads nowhere as set", 1, &first, &trunk, nullptr},
        {"a chain the node does not hold", 0, &stranger, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        node.selectedBranch = c.selectedBranch;
        int direction = -1;
        EXPECT_EQ(node.ChainAcross(c.from, direction), c.across) << c.what;
        EXPECT_EQ(node.ChainAcrossAsSet(c.from, direction), c.acrossAsSet) << c.what;
    }
    node.selectedBranch = 2;
    int direction = -1;
    // Index 2 is out of range, so branch 0 comes back with that pin's direction, 1.
    EXPECT_EQ(node.GetSelectedBranch(direction), &first);
    EXPECT_EQ(direction, 1);

    CTrackNode bare;
    // With no pins there is no branch; with only an out pin there is nothing across.
    EXPECT_EQ(bare.GetSelectedBranch(direction), nullptr);
    bare.AddOutPin(&first, 1);
    EXPECT_EQ(bare.ChainAcross(&first, direction), nullptr);  // no in side
}

TEST(TrackNode, RemovingLinks) {
    CTrackChain a, b;
    CTrackNode node;
    node.AddPin(&a, 1);
    node.AddPin(&b, 0);
    // RemoveChain returns the node while links remain and null once the last one is gone; a chain
    // it does not hold leaves it unchanged.
    EXPECT_EQ(node.RemoveChain(&a), &node);
    EXPECT_EQ(node.RemoveChain(&a), &node);    // not held: nothing removed
    EXPECT_EQ(node.RemoveChain(&b), nullptr);  // the last link
    EXPECT_TRUE(node.IsOpen());

    // A chain that starts and ends at one node (a loop) is removed from both sides.
    CTrackNode loop;
    loop.AddOutPin(&a, 1);
    loop.AddInPin(&a, 0);
    // The loop chain is on both sides, so one call removes both links and leaves none.
    EXPECT_EQ(loop.RemoveChain(&a), nullptr);

    // Released chains no longer name a node that is about to go.
    CTrackNode going;
    going.AddPin(&a, 1);
    going.AddPin(&b, 0);
    CTrackNode other;
    b.startNode = &other;
    // ReleaseChains clears only the chain fields that name this node: b's startNode names other
    // and survives.
    going.ReleaseChains();
    EXPECT_EQ(a.startNode, nullptr);
    EXPECT_EQ(b.endNode, nullptr);
    EXPECT_EQ(b.startNode, &other);
    // FreeLinks then empties both pin lists.
    going.FreeLinks();
    EXPECT_TRUE(going.inPins.empty() && going.outPins.empty());
}

}  // namespace
}  // namespace tilvane
