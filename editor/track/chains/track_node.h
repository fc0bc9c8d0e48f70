// A node of a track network: an end of track or a junction, holding links to the
// chains that start or end there.
//
// Invariants the functions that add links keep: a chain's startNode holds a link to it
// with direction 1 and its endNode one with direction 0. A junction has one link on
// one side (the trunk, on the in side in a track database) and two or more on the
// other.
#pragma once

#include <cstdint>
#include <list>

#include "editor/model/geometry/vec3.h"

namespace tilvane {

class CTrackChain;

// A node's link to a chain: direction 1 when the chain starts here, 0 when it ends.
struct TrackLink {
    CTrackChain* chain = nullptr;
    std::int32_t direction = 0;
};

inline constexpr std::uint32_t kNodeKindMask = 3u;
inline constexpr std::uint32_t kNodeKindEnd = 3u;
inline constexpr std::uint32_t kNodeKindJunction = 1u;
inline constexpr std::uint32_t kNodeFlagNew = 4u;  // set on every node

class CTrackNode {
public:
    CTrackNode() { Reset(); }
    CTrackNode(const CTrackNode&) = delete;
    CTrackNode& operator=(const CTrackNode&) = delete;

    CTrackNode* next = nullptr;  // neighbours in the network's node list
    CTrackNode* previous = nullptr;
    Vec3 position;
    std::uint32_t flags = kNodeFlagNew;  // bits 0-1 the kind: 3 end node, 1 junction
    // Kept with every node as MSTS gives them; the track model does not read them.
    double reservedA = 10.0;
    double reservedB = 0.15;
    std::list<TrackLink> inPins;
    std::list<TrackLink> outPins;
    // Index into outPins of the branch a path from the in side takes; for a junction
    // the main route of its track shape.
    std::int32_t selectedBranch = 0;

    // Empty links, zero position and list fields, branch 0, the flags of a new node.
    void Reset();
    // Append a link and point the chain's startNode (direction non-zero) or endNode at
    // this node. Null, with nothing changed, for a null chain or when out of memory.
    // The link stays valid until it is removed.
    TrackLink* AddInPin(CTrackChain* chain, int direction);
    TrackLink* AddOutPin(CTrackChain* chain, int direction);
    // The first link of a node goes to the out side, later ones to the in side.
    TrackLink* AddPin(CTrackChain* chain, int direction);
    // 1 when an out-pin holds the chain, 2 when an in-pin does (out side first), 0
    // when none; with that link's direction.
    int FindChain(const CTrackChain* chain, int& direction) const;
    // The first link holding the old chain (out side first) gets the new one.
    void ReplaceChain(CTrackChain* newChain, const CTrackChain* oldChain);
    // The out-pin at selectedBranch, the first out-pin when there are fewer; null
    // without out-pins.
    CTrackChain* GetSelectedBranch(int& direction) const;
    // The chain on the other side: from the out side the first in-pin, from the in
    // side the selected branch; null when the node does not hold the chain.
    CTrackChain* ChainAcross(const CTrackChain* chain, int& direction) const;
    // As ChainAcross, but from the out side only for the branch the node is set to.
    CTrackChain* ChainAcrossAsSet(const CTrackChain* chain, int& direction) const;
    bool IsOpen() const { return outPins.empty() || inPins.empty(); }
    bool IsJunction() const { return outPins.size() >= 2 || inPins.size() >= 2; }
    // Removes the first link holding the chain on each side; this node when it still
    // has a link, null when it has none left (the caller then removes the node).
    CTrackNode* RemoveChain(const CTrackChain* chain);
    void FreeLinks();
    // Clears the startNode or endNode of every linked chain that still points here,
    // so that no chain keeps a node that is about to be deleted.
    void ReleaseChains();
    std::uint32_t Kind() const { return flags & kNodeKindMask; }
};

}  // namespace tilvane
