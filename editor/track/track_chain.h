// Chains and nodes of a track network. A chain is an unbranched run of pieces, each
// starting where the one before it ends; it owns its pieces. A node is an end of track
// or a junction and holds links to the chains that start or end there.
//
// Invariants the functions that add links keep: a chain's startNode holds a link to it
// with direction 1 and its endNode one with direction 0. A junction has one link on
// one side (the trunk, on the in side in a track database) and two or more on the
// other.
#pragma once

#include <cstdint>
#include <list>

#include "editor/model/drect.h"
#include "editor/model/vec3.h"
#include "editor/track/track_piece.h"

namespace tilvane {

class CTrackNode;

class CTrackChain {
public:
    CTrackChain() = default;
    // Deletes the pieces.
    ~CTrackChain();
    CTrackChain(const CTrackChain&) = delete;
    CTrackChain& operator=(const CTrackChain&) = delete;

    CTrackChain* next = nullptr;  // neighbours in the owner's list of chains
    CTrackChain* previous = nullptr;
    CTrackPiece* firstPiece = nullptr;  // the others follow through the pieces' next
    DRect bounds;
    // The pieces' elevation range; min above max (the start values 10000000 and
    // -10000000) while no piece with geometry has contributed.
    double elevationMin = 0;
    double elevationMax = 0;
    std::int32_t databaseId = 0;    // the track database's vector node, 0 if made here
    std::int32_t fromDatabase = 0;  // 1 when read from a track database
    double totalLength = 0;
    CTrackNode* startNode = nullptr;
    CTrackNode* endNode = nullptr;

    // Clears the list links, ids, flag and nodes, makes `piece` the first piece (its
    // followers come with it), then ComputeLength and ComputeBounds.
    void InitFromPiece(CTrackPiece* piece);
    // Links `piece` after the last piece (nothing is recomputed).
    void AppendPiece(CTrackPiece* piece);
    // Deletes every piece, first to last, and leaves the chain empty.
    void DeletePieces();
    double GetLength() const { return totalLength; }
    void ComputeLength();
    // The union of the pieces' stored rectangles and the range of their stored
    // elevations. A piece without geometry (empty rectangle) adds neither, so an empty
    // chain has no elevation range at all.
    DRect ComputeBounds();
    bool HasElevationRange() const { return elevationMin <= elevationMax; }
    void Recompute();
    // The last piece's end; false, outputs untouched, without pieces.
    bool GetEnd(Vec3& position, Vec3& orientation) const;
    // Null for an empty chain.
    CTrackPiece* GetLastPiece() const;
    int PieceCount() const;
    void SetSelectionState(int state);
    // Every piece's plan drawing, when the chain's bounds meet the view rectangle.
    void Draw(const DRect& viewRect, plat::Canvas& dc, const ViewTransform& view) const;
    // Draws the chain along a profile from `distance` in `direction` (+1 or -1, from
    // the far end when -1); returns the last piece's turn, or previousTurn when the
    // chain lies outside the clip rectangle.
    int DrawProfile(double distance, const ProfileFrame& frame, plat::Canvas& dc, int previousTurn,
                    int direction) const;
    // The piece nearer to `point` than `best` (updated, with foot and snapped point),
    // among the pieces whose rectangles meet `query`; null when none improved on it.
    CTrackPiece* HitTest(PlanPoint point, const DRect& query, double& best, PlanPoint& foot,
                         PlanPoint& snapped);
};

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
