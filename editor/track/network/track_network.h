// A track network: the list of chains and the list of nodes of a route's track, or of
// its roads, with the queries the editor asks of it (which piece lies under the mouse,
// which end of a piece is free, what lies before and after a piece through the nodes),
// the path measurement and profile drawing of the profile view, the property page of a
// selected piece, and the building of chains and nodes from a track database's records
// (track_database.h).
//
// The network owns its chains (and through them their pieces) and its nodes. New chains
// and nodes go to the head of their lists, so of two chains with one database id the
// one read later comes first.
//
// Path walks (measure, profile) keep the chains already met, so a loop of set branches
// (an oval with a passing siding, a reversing loop) ends instead of running forever,
// and each chain counts once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "editor/model/geometry/drect.h"
#include "editor/track/chains/track_chain.h"
#include "editor/track/chains/track_node.h"
#include "editor/track/chains/track_piece.h"
#include "editor/track/network/track_database.h"

namespace plat {
class Canvas;
}

namespace tilvane {

class TrackEnvironment;
class TrackPropertySink;
struct ViewTransform;

// What MeasurePath fills: 0.0, the path's lowest elevation, its length, its highest
// elevation. A path without elevations (only empty chains) has min and max 0.
struct PathMeasure {
    double zero = 0.0;
    double elevationMin = 0.0;
    double totalLength = 0.0;
    double elevationMax = 0.0;
};

inline constexpr std::uint32_t kNetworkFlagRoad = 1u;

// The request of "Create Parallel Tracks": `count` tracks to the right (side 0) or the
// left (1) at multiples of `spacing` metres, beside the piece alone (scope 1) or it and
// the tangents and curves that follow (2). On return `scope` holds the most tracks one
// pass laid.
struct ParallelTrackParams {
    std::int32_t count = 0;
    std::int32_t side = 0;
    double spacing = 0;
    std::int32_t scope = 0;
};
// More than this many tracks in one request are not laid.
inline constexpr int kMaxParallelTracks = 50;

// What the network's lookups found while an operation that keeps them runs: the chain
// of each piece, each chain's last piece, and, while no chain changes its pieces (a live
// drag), each piece's place in its chain. Without them each lookup walks a long chain
// from one end, or the whole list of chains.
struct TrackChainLookups {
    std::unordered_map<const CTrackPiece*, CTrackChain*> chainOf;
    std::unordered_map<const CTrackChain*, CTrackPiece*> lastOf;
    std::unordered_map<const CTrackPiece*, int> placeOf;
    bool places = false;
};

class CTrackNetwork {
public:
    // Makes the piece of one database section; its start, orientation, flags and bounds
    // are set by the network afterwards. Null skips the section.
    using SegmentFactory = std::function<std::unique_ptr<CTrackPiece>(const TrackDatabaseSection&)>;
    // Told of every chain the network is about to free (with its pieces), so that those
    // who remember a piece (the selected piece, the profile's piece) can forget it.
    using ChainFreedListener = std::function<void(const CTrackChain&)>;

    explicit CTrackNetwork(const TrackEnvironment& environment);
    ~CTrackNetwork();
    CTrackNetwork(const CTrackNetwork&) = delete;
    CTrackNetwork& operator=(const CTrackNetwork&) = delete;

    CTrackChain* chains = nullptr;  // head of the chain list
    CTrackNode* nodes = nullptr;    // head of the node list
    std::uint32_t flags = 0;        // bit 0: the road network
    // The piece whose rows the property page shows; null at first, and whenever that
    // piece (or all of the network) may have been freed.
    CTrackPiece* propertyPiece = nullptr;

    // Deletes every chain with its pieces and every node with its links.
    void Clear();
    bool IsRoad() const { return (flags & kNetworkFlagRoad) != 0; }
    void SetRoad(bool road);
    // Listeners are told in the order they were added; the id removes one again (a
    // holder that goes away before the network).
    int AddChainFreedListener(ChainFreedListener listener);
    void RemoveChainFreedListener(int id);

    // The first chain of the list with the database id; null when none.
    CTrackChain* FindChainById(std::int32_t id) const;
    // The chain whose first piece begins the piece's run; null when none.
    CTrackChain* FindChainOfPiece(const CTrackPiece* piece) const;
    CTrackNode* StartNodeOf(const CTrackPiece* piece) const;
    CTrackNode* EndNodeOf(const CTrackPiece* piece) const;

    // A new chain at the head of the list starting with the piece (its followers come
    // with it); null when out of memory.
    CTrackChain* AddChain(CTrackPiece* firstPiece);
    // A new node at the head of the list at the chain's start (its first piece's start),
    // holding it as an out-pin with direction 1; null when out of memory.
    CTrackNode* AddStartNode(CTrackChain* chain);
    // A new node at the chain's end, holding it as an in-pin with direction 0.
    CTrackNode* AddEndNode(CTrackChain* chain);
    // Unlinks the node and deletes it with its links. Every chain it still links loses
    // its startNode or endNode to it; with `into`, the links move there instead (each on
    // the side it had) and the chains point at `into`.
    void RemoveNode(CTrackNode* node, CTrackNode* into = nullptr);
    // Unlinks the chain, takes its links off its nodes (which stay, even without links:
    // the caller decides on them) and deletes it with its pieces.
    void RemoveChain(CTrackChain* chain);

    // The piece before / after this one: its previous / next, else across its chain's
    // start / end node the first piece of the chain met when that chain starts at the
    // node, or its last piece when it ends there; null when none.
    CTrackPiece* PreviousPieceThrough(const CTrackPiece* piece) const;
    CTrackPiece* NextPieceThrough(const CTrackPiece* piece) const;
    // 0 when both ends are joined; 2 when the end is free; 1 when the start is free.
    int FreeEndState(const CTrackPiece* piece) const;
    // Whether the piece or a member of its group is joined at its start.
    bool IsStartConnected(CTrackPiece* piece) const;
    // Whether a member of the piece's group (the piece itself included) has track after
    // it. Such a group is not reprojected: its end would be thrown 100 km away, and the
    // track after it with it.
    bool GroupHasTrackAfter(CTrackPiece* piece) const;
    // Whether the piece's switch may be toggled: its main-route piece is straight and
    // lies between two tangents.
    bool CanToggle(CTrackPiece* piece) const;
    // How many members of the piece's group are joined at their start; -1 when the
    // group cannot be toggled as one switch.
    int CountGroupLinks(CTrackPiece* piece) const;

    void Draw(const DRect& viewRect, plat::Canvas& dc, const ViewTransform& view) const;
    // The piece nearest to the point below the threshold, over every chain in list
    // order; null when none. `distance` gets the best distance (the threshold when none).
    CTrackPiece* HitTest(PlanPoint point, const DRect& query, double threshold, PlanPoint& foot,
                         PlanPoint& snapped, double& distance) const;

    // The path through the piece: its length and elevation range; returns the distance
    // from the path's beginning to the piece's start.
    double MeasurePath(const CTrackPiece* piece, PathMeasure& measure) const;
    // Draws the path through the piece along the profile, from its beginning.
    void DrawPathProfile(const CTrackPiece* piece, const ProfileFrame& frame,
                         plat::Canvas& dc) const;
    // The property page of the piece: rebuilt when another piece (or none) was shown,
    // else only its values are refreshed, "Free Ends" included.
    void FillProperties(CTrackPiece* piece, TrackPropertySink& tree);
    // "Free Ends": 2, less one for each end that is joined.
    int FreeEnds(const CTrackPiece* piece) const;

    // Adds the database's chains and nodes: first a chain of segments for every vector
    // node (database id, read-from-database flag, pieces compiled and given the road
    // flag), then a node for every junction and end node, with its pins. A pin resolves
    // to the first chain of the list with its id; a pin to no chain is skipped. A
    // junction takes the main route of its global track shape as its selected branch,
    // branch 0 when the shape has none or is not in the table. False when memory runs
    // out (what was built stays, and stays consistent).
    bool AddDatabase(const TrackDatabase& db, const SegmentFactory& makeSegment);
    // Reads the database file (for example "myroute.tdb") in the route folder, found
    // without regard to case, and adds its chains of MSTS segments and its nodes. A
    // section without a record (a route section whose route has no "tsection.dat")
    // becomes a segment of length 0 and loading goes on. False when the file cannot be
    // loaded as MSTS text (nothing is added) or memory runs out.
    bool LoadDatabase(const std::filesystem::path& routeFolder, std::string_view fileName);

    // Laying and joining track (track_network_laying.cpp). The rectangles answered are
    // the plan area that changed, for the views to repaint.
    //
    // Re-lays the pieces after this one in its chain from its end, and through the
    // chain's end node whatever continues there.
    DRect RelayFrom(CTrackPiece* piece);
    // Puts the piece at the start and orientation, its group members with it (and what
    // follows each member that begins a chain).
    DRect PlacePiece(CTrackPiece* piece, const Vec3& start, const Vec3& orientation);
    // Moves the node and the chains that leave it; `orientation` points away from the
    // moving chain (null for none) through the node.
    DRect MoveNode(CTrackNode* node, CTrackChain* moving, const Vec3& position,
                   const Vec3& orientation);
    // Joins the new piece at the existing piece's start (end 1) or end (end 2), or, with
    // no existing piece, gives it a chain and a start node of its own. The new piece, or
    // null when nothing was joined.
    CTrackPiece* AttachPiece(CTrackPiece* existing, CTrackPiece* piece, int end);
    // AttachPiece at the selected piece's free end.
    CTrackPiece* AttachNewPiece(CTrackPiece* selected, CTrackPiece* piece);
    // Joins the new piece's open start to the first free chain end of the member's group
    // that lies within 0.05 m of it. Nothing for a null member.
    void JoinFreeEnds(CTrackPiece* member, CTrackPiece* piece);
    // A new open-ended tangent, open-ended curve or spline at the selected piece's free
    // end (anywhere, heading north, with nothing selected), laid level and joined. Null
    // when it could not be made or joined.
    CTrackPiece* PlaceTangent(CTrackPiece* selected, const Vec3& point);
    CTrackPiece* PlaceCurve(CTrackPiece* selected, const Vec3& point);
    CTrackPiece* PlaceSpline(CTrackPiece* selected, const Vec3& point);
    // A shape of the shape table laid as a group at the selected piece's free end; the
    // master, or null when refused (with its message) or the shape has no paths.
    CTrackPiece* PlaceShape(CTrackPiece* selected, const Vec3& point, int shapeIndex);
    // A straight shape inserted into the tangent at the point, the tangent split so
    // that tangent, shape and the new tangent after it keep the old length. The piece
    // laying the shape's main route, or null when refused (nothing changes).
    CTrackPiece* PlaceAutoslide(CTrackPiece* tangent, const Vec3& point, int shapeIndex);

    // Changing track that is laid (track_network_editing.cpp). Each answers the plan
    // area that changed. Typed sizes that are not finite, not above 0 or beyond what
    // track can be are ignored (the piece stays as it was).
    //
    // Moves the piece's chain by the displacement, with what hangs on it.
    DRect MovePiece(CTrackPiece* piece, const Vec3& displacement);
    // Turns the piece about its start toward the point (x, z); a point at the start
    // leaves the heading as it was.
    DRect AimPiece(CTrackPiece* piece, double x, double z);
    // The bending drag of a curve: its radius magnitude shrinks by dr (never to 0 or
    // through it), its angle by da, shared with a following curve of the same hand
    // unless that curve is another master's parallel track.
    DRect AdjustCurve(CTrackPiece* curve, double dr, double da);
    // The piece before this one (and the tangents before its group's other members)
    // drag their ends to the point; nothing when it has no piece before it.
    DRect DragPreviousEnd(CTrackPiece* piece, PlanPoint point, unsigned dragFlags);
    DRect MoveControlPoint(CTrackPiece* spline, const Vec3& displacement, int index);
    DRect AddControlPoints(CTrackPiece* spline);
    // Slides an inserted switch along its track; the tangents before and after it keep
    // their total length, each at least 0.2 m.
    DRect SlideShape(CTrackPiece* shape, PlanPoint point, unsigned dragFlags);
    // A tangent becomes open-ended again; a curve's radius is negated. Nothing happens
    // where a member of its group has track after it (GroupHasTrackAfter).
    DRect Reproject(CTrackPiece* piece);
    DRect SetEndpoint(CTrackPiece* piece, PlanPoint point);
    DRect SetPieceSize(CTrackPiece* piece, const TrackSectionInfo& size);
    DRect SetPieceLength(CTrackPiece* piece, double length);
    DRect SetCurveRadius(CTrackPiece* curve, double radius);
    DRect SetCurveAngle(CTrackPiece* curve, double angle);
    // Deletes the piece (a switch's other path: the whole switch), splitting its chain;
    // the tangents on both sides of a straight switch between them merge again. False
    // when a node could not be allocated (the deletion still happened).
    bool DeletePiece(CTrackPiece* piece);
    // A curve changes hand; a switch is turned end for end about its main route.
    DRect Toggle(CTrackPiece* piece);
    // Lays parallel tracks beside a tangent or curve that is not a slave (and, for
    // "All Tracks", beside the tangents and curves that follow it), as its slaves.
    DRect PlaceParallelTracks(CTrackPiece* piece, ParallelTrackParams& request);

    const TrackEnvironment& Environment() const { return *environment_; }

private:
    // Marks one editing operation. Within it a chain is re-laid from a piece only when
    // it was not yet re-laid from that piece or one before it: a later re-lay from
    // further up the chain covers what an earlier one from further down did not, and
    // each chain can be re-laid at most once per piece, so track joined in a loop (or
    // groups that lead back to each other) cannot recurse without end.
    class RelayScope;
    // Whether the chain was re-laid from its first piece within this operation.
    bool AlreadyRelaid(const CTrackChain* chain) const {
        const auto it = relayed_.find(chain);
        return it != relayed_.end() && it->second == 0;
    }
    // Records a re-lay of the chain from its piece at `index`; false when one from
    // there or further up was recorded already.
    bool ClaimRelay(const CTrackChain* chain, int index);
    // Places the piece with its group while its own chain waits to be re-laid from it
    // once, afterwards: the group's members reach back into that chain piece by piece,
    // and each would re-lay it from there, all of which the re-lay from the piece does
    // again. The chain is re-laid from the piece; both rectangles are answered.
    DRect PlaceThenRelay(CTrackPiece* piece, CTrackChain* chain, const Vec3& start,
                         const Vec3& orientation);
    // The chain that PlaceThenRelay re-lays once its group is placed, and from which
    // piece on; null when none.
    const CTrackChain* relayWaits_ = nullptr;
    int relayWaitsFrom_ = 0;
    // Whether a member of the piece's group (the piece itself only with `self`) has
    // track ending at its start: a piece before it, or a chain that ends at its chain's
    // start node. Moving such a group would tear it off that track.
    bool GroupHeldAtStart(CTrackPiece* piece, bool self) const;
    // Where a new piece at the selected piece's free end starts; false when the
    // selected piece has no free end. `shape` applies the shape's own rules.
    bool NewPieceStart(CTrackPiece* selected, const Vec3& point, bool shape, int& end, Vec3& start,
                       Vec3& orientation);
    CTrackPiece* PlaceNewPiece(CTrackPiece* selected, const Vec3& point, int kind);
    // Every link of `from` moves into `into`, `anchor` (a chain of `from`) getting the
    // side AddPin gives it and the chains on its side following it there; then `from`
    // is removed. No chain keeps a pointer to the removed node.
    void MergeNodeInto(CTrackNode* from, CTrackNode* into, CTrackChain* anchor);
    // After a piece's size changed: its group members' chains recompute their lengths.
    void RecomputeGroupChains(CTrackPiece* piece);
    // After a piece's size changed, which changes its parallel tracks' sizes with it:
    // what follows the piece is re-laid, and so is what follows every other member of
    // its group in that member's own chain, with the chain's end node.
    DRect RelayGroupFrom(CTrackPiece* piece);
    // After a switch r was inserted into tangent q, t laid after it: each parallel track
    // of q that goes on beyond q is kept whole beside r and t.
    void KeepParallelsWhole(CTrackPiece* q, CTrackPiece* r, CTrackPiece* t);
    // The pieces before a group member in its chain (a plain tangent left beside a
    // switch, the rest of a parallel track whose master was deleted) are laid back from
    // the member's start, so that the member does not move away from them; only where
    // nothing else holds them: none is grouped and no other chain ends at the chain's
    // start node (chains that start there go along).
    DRect LayBackFrom(CTrackPiece* member, CTrackChain* chain);
    // Drops the chain record of a chain whose pieces now belong to another (they are
    // not deleted), with its start node when no other link is left there.
    void DropChainRecord(CTrackChain* chain);

    // Tells the holders of a piece (the selected piece, the profile's piece) and the
    // property page that it is about to be freed.
    void ForgetPiece(CTrackPiece* piece);
    // The size edits' common end: chains recomputed, what follows re-laid.
    DRect AfterResize(CTrackPiece* piece, const DRect& before);

    int relayDepth_ = 0;
    // Nesting of the geometry edits, whose outermost one undoes itself when it would tear
    // joined track (track_edit_guard.h).
    int editGuardDepth_ = 0;
    // While a live drag or the laying of parallel tracks runs, what the lookups found;
    // null otherwise. Every change of a chain's pieces within those keeps it true.
    mutable TrackChainLookups* lookups_ = nullptr;
    // The chains whose recompute waits for the end of such an operation.
    ChainRecomputeDeferral deferral_;
    // The chain each first piece heads, as last found: the list of chains is walked
    // only when the entry is missing or no longer true (the chain freed, or headed by
    // another piece now). A sound network has one chain for each first piece.
    mutable std::unordered_map<const CTrackPiece*, CTrackChain*> chainHeadedBy_;
    std::unordered_set<const CTrackChain*> liveChains_;
    // The chain whose first piece is `first`; null when none.
    CTrackChain* ChainHeadedBy(const CTrackPiece* first) const;
    // The chain's last piece.
    CTrackPiece* LastPieceOf(const CTrackChain* chain) const;
    // How many pieces come before the piece in the chain (the chain's length when the
    // piece is not in it).
    int PlaceInChain(const CTrackChain* chain, const CTrackPiece* piece) const;
    // Notes that the piece and its followers are the chain's now.
    void NoteChainOfRun(CTrackChain* chain, CTrackPiece* from);
    // Each chain re-laid within the operation, with the index of the piece it was
    // re-laid from (the smallest so far).
    std::unordered_map<const CTrackChain*, int> relayed_;
    // The nodes being moved: a node reached again while its move runs stays put.
    std::unordered_set<const CTrackNode*> movingNodes_;

    void LinkChainAtHead(CTrackChain* chain);
    void LinkNodeAtHead(CTrackNode* node);
    void DeleteChain(CTrackChain* chain);

    const TrackEnvironment* environment_;
    std::vector<std::pair<int, ChainFreedListener>> chainFreed_;
    int nextListenerId_ = 1;
};

// Whether the piece is one of the chain's pieces, or a child of one of them.
bool ChainHoldsPiece(const CTrackChain& chain, const CTrackPiece* piece);

}  // namespace tilvane
