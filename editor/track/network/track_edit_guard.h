// Undoes a change of track geometry that would tear track apart where it was joined.
//
// A group of parallel tracks is rigid: each member lies at its offset from the master.
// When two members of a group each continue other track that is not itself one group
// (parallel tracks left behind when their master was deleted, a switch laid beside
// one), a drag or size edit of what lies before one member pulls the whole group along,
// and the other member away from the track before it. No placement keeps both joined,
// so such an edit is not made: the guard notes where track meets before the edit, and
// when the edit leaves a piece away from the end of the piece before it, or a node away
// from a chain end it links, that held before, it puts every piece back as it was (a
// set of control points added to a spline within the edit goes again).
//
// An edit moves a piece only through what ties it to others: the pieces of its chain,
// the members of its group, and the chains that meet its chain's nodes. The guard of an
// edit of one piece therefore watches what those ties reach from it, and no more: a
// drag costs what the track it can move costs, however much other track the network
// holds. What lies beyond cannot move, so no join there can tear.
#pragma once

#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "editor/model/geometry/vec3.h"
#include "editor/track/chains/track_piece.h"

namespace tilvane {

class CTrackChain;
class CTrackNetwork;
class CTrackNode;

class TrackEditGuard {
public:
    // Only the outermost of nested guards (counted in `depth`) watches the edit. With a
    // piece, the edit of that piece: the track its ties reach. Without, all the track.
    TrackEditGuard(CTrackNetwork& network, int& depth, CTrackPiece* piece);
    TrackEditGuard(CTrackNetwork& network, int& depth);
    ~TrackEditGuard();
    TrackEditGuard(const TrackEditGuard&) = delete;
    TrackEditGuard& operator=(const TrackEditGuard&) = delete;

private:
    using Join = std::pair<const void*, const void*>;
    struct PieceState {
        CTrackPiece* piece;
        Vec3 start, orientation;
        double length, radius, angle;
        std::vector<PlanPoint> controlPoints;
        int selectedControlPoint;
    };

    // The chains and nodes the ties reach from the piece.
    void Reach(CTrackPiece* piece);
    void ReachChain(CTrackChain* chain);
    // The joins among the watched track that are apart now: a piece and the one before
    // it, a node and a chain.
    std::set<Join> TornJoins() const;
    void Record(CTrackChain& chain, int depth);
    void RecordPiece(CTrackPiece* piece, int depth);
    void Restore();

    CTrackNetwork& network_;
    int& depth_;
    bool outermost_;
    std::set<Join> tornBefore_;
    // The watched chains and nodes, in the order they were reached.
    std::vector<CTrackChain*> chains_;
    std::vector<CTrackNode*> nodes_;
    std::unordered_set<const CTrackChain*> chainSeen_;
    std::unordered_set<const CTrackNode*> nodeSeen_;
    // The grouped pieces of the watched chains, with their chain: a member met again
    // through its group needs no lookup.
    std::unordered_map<const CTrackPiece*, const CTrackChain*> groupedSeen_;
    std::vector<PieceState> pieces_;
    std::vector<Vec3> nodePositions_;
};

}  // namespace tilvane
