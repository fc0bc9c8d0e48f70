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
#pragma once

#include <set>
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
    // Only the outermost of nested guards (counted in `depth`) watches the edit.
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

    // The joins that are apart now: a piece and the one before it, a node and a chain.
    std::set<Join> TornJoins() const;
    void Record(CTrackChain& chain, int depth);
    void Restore();

    CTrackNetwork& network_;
    int& depth_;
    bool outermost_;
    std::set<Join> tornBefore_;
    std::vector<PieceState> pieces_;
    std::vector<std::pair<CTrackNode*, Vec3>> nodes_;
};

}  // namespace tilvane
