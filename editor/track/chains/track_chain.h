// A chain of track: an unbranched run of pieces, each starting where the one before it
// ends. A chain owns its pieces; it meets other chains at the nodes at its two ends
// (track_node.h). A network keeps a list of chains, and a compound piece (spline, MSTS
// shape) keeps one chain of its own children.
#pragma once

#include <cstdint>
#include <vector>

#include "editor/model/geometry/drect.h"
#include "editor/model/geometry/vec3.h"
#include "editor/track/chains/track_node.h"
#include "editor/track/chains/track_piece.h"

namespace tilvane {

class CTrackChain;

// The chains of a network whose Recompute waits for the end of an editing operation: a
// live drag re-lays every piece of a long chain, and laying parallel tracks appends to
// one piece after piece; each placement would recompute the whole chain again. While
// `depth` is above 0, Recompute only notes the chain here (once), and the operation
// recomputes each noted chain when it ends.
struct ChainRecomputeDeferral {
    int depth = 0;
    std::vector<CTrackChain*> pending;
};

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
    // The deferral of the network whose list holds the chain (null for a compound
    // piece's children), and whether the chain is noted there.
    ChainRecomputeDeferral* deferral = nullptr;
    bool recomputePending = false;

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

    // For a piece made of this chain (an MSTS shape's segments, a spline's tangents and
    // curves), the piece's own answers from its children's:
    // NearestPoint: the distance to the nearest child within `threshold` of `point`,
    // with its foot and snapped point; CTrackPiece::kNotNear (outputs untouched) when
    // none is that near.
    double NearestPoint(PlanPoint point, double threshold, PlanPoint& foot, PlanPoint& snapped);
    // The last child's turn direction; 0 (straight) without children.
    int GetTurnDirection() const;
    // The children's elevation range into min and max, or `height` for both when no
    // child has geometry.
    void GetElevationRange(double height, double& min, double& max) const;
};

// A compound piece (MSTS shape, spline): a piece of `Base`'s kind whose track is its own
// chain of children, which it lays itself. Its length is its children's, it measures no
// distance along itself (0), and its end and length follow from how it lays the
// children: setting its end, dragging it, setting its length or making it finite only
// lays them again.
template <class Base>
class CompoundTrackPiece : public Base {
public:
    using Base::Base;

    CTrackChain children;

    double GetLength() const override { return children.GetLength(); }
    double DistanceAlong(PlanPoint) override { return 0.0; }
    void SetEndAtPoint(const Vec3&) override { this->Recompute(); }
    void DragEndTo(PlanPoint, unsigned) override { this->Recompute(); }
    void SetLength(double) override { this->Recompute(); }
    void MakeFinite() override { this->Recompute(); }
    CTrackChain* GetChain() override { return &children; }
};

}  // namespace tilvane
