// Changing track that is already laid: the live drags of the track editor (moving a
// piece, aiming it, bending a curve, dragging the end of the piece before, sliding an
// inserted switch), Reproject, Set Endpoint, the typed sizes, Delete, Toggle, and laying
// parallel tracks beside a piece.
//
// Every operation leaves the network's invariants true and re-lays what follows a piece
// whose end moved. One operation re-lays each chain at most once, so track joined in a
// loop cannot recurse without end.
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

#include "editor/track/chains/track_environment.h"
#include "editor/track/network/track_edit_guard.h"
#include "editor/track/network/track_network.h"
#include "editor/track/pieces/curve_piece.h"
#include "editor/track/pieces/msts_shape_piece.h"
#include "editor/track/pieces/tangent_piece.h"
#include "editor/track/sections/track_section.h"

namespace tilvane {
namespace {

constexpr double kPi = 3.14159265358979323846;
// The least radius magnitude a bending drag leaves: a radius through 0 would flip the
// sign that marks an open-ended curve.
constexpr double kMinDragRadius = 1.0;
// The least angle either of two curves sharing a bend keeps.
constexpr double kMinSharedAngle = 0.001;
// The shortest tangent a sliding switch leaves on either side.
constexpr double kSlideMargin = 0.2;
// Typed sizes beyond these are not track: a longer length is open-ended anyway, an angle
// beyond a full turn would ask for millions of samples.
constexpr double kMaxTypedLength = kOpenEndedLimit;
constexpr double kMaxTypedRadius = 100000.0;
constexpr double kMaxTypedAngle = 2 * kPi;
// Closer than this to the start a point gives no heading.
constexpr double kAimMinDistance = 1e-9;

DRect UnionOf(const DRect& a, const DRect& b) {
    DRect out;
    if (DRect::Union(out, a, b) == 0) DRect::SetEmpty(out);
    return out;
}

DRect EmptyRect() {
    DRect r;
    DRect::SetEmpty(r);
    return r;
}

bool IsTangent(const CTrackPiece* p) {
    return p != nullptr && (p->GetKind() & kKindBitTangent) != 0;
}
bool IsCurve(const CTrackPiece* p) {
    return p != nullptr && (p->GetKind() & kKindBitCurve) != 0;
}
bool IsShape(const CTrackPiece* p) {
    return p != nullptr && (p->GetKind() & kKindBitMstsShape) != 0;
}

// A tangent that stands for open-ended track, as opposed to a long one fixed where
// track is joined at its far end.
bool IsOpenEndedTangent(const CTrackPiece* p) {
    const auto* tangent = dynamic_cast<const CTangentPiece*>(p);
    return tangent != nullptr && tangent->IsOpenEnded();
}

bool TypedValueUsable(double v, double limit) {
    return std::isfinite(v) && v > 0 && v <= limit;
}

CTrackPiece* LastOfRun(CTrackPiece* piece) {
    CTrackPiece* p = piece;
    while (p->next != nullptr && p->next != piece) p = p->next;
    return p;
}

// Opens one editing operation: chains re-laid within it are re-laid once. The laying
// operations open the same scope, and nest inside it.
class OperationScope {
public:
    OperationScope(int& depth, std::unordered_map<const CTrackChain*, int>& relayed)
        : depth_(depth), relayed_(relayed) {
        if (depth_++ == 0) relayed_.clear();
    }
    ~OperationScope() {
        if (--depth_ == 0) relayed_.clear();
    }
    OperationScope(const OperationScope&) = delete;
    OperationScope& operator=(const OperationScope&) = delete;

private:
    int& depth_;
    std::unordered_map<const CTrackChain*, int>& relayed_;
};

// Within a live drag every chain recomputes its bounds and length once, at the end,
// however many of its pieces were placed: re-laying reads only the pieces' own ends. A
// drag changes no chain's pieces, so the chain of each piece, and its place there, is
// looked up once. Laying parallel tracks defers the same way; it changes chains, and
// keeps the lookups true as it does, but no places in chains.
class DeferredChainRecompute {
public:
    enum class Places { Kept, NotKept };
    DeferredChainRecompute(ChainRecomputeDeferral& deferral, TrackChainLookups*& lookups,
                           Places places)
        : deferral_(deferral), lookups_(lookups) {
        ++deferral_.depth;
        if (lookups_ == nullptr) {
            own_.places = places == Places::Kept;
            lookups_ = &own_;
            owner_ = true;
        }
    }
    ~DeferredChainRecompute() {
        if (owner_) lookups_ = nullptr;
        if (--deferral_.depth > 0) return;
        std::vector<CTrackChain*> pending;
        pending.swap(deferral_.pending);
        for (CTrackChain* c : pending) {
            c->recomputePending = false;
            c->Recompute();
        }
    }
    DeferredChainRecompute(const DeferredChainRecompute&) = delete;
    DeferredChainRecompute& operator=(const DeferredChainRecompute&) = delete;

private:
    ChainRecomputeDeferral& deferral_;
    TrackChainLookups*& lookups_;
    TrackChainLookups own_;
    bool owner_ = false;
};

// Whether path l of the shape starts where path 0 does, and with its heading.
bool StartsAtPathZero(const TrackShape* shape, int l) {
    if (shape == nullptr || l <= 0 || l >= shape->pathCount()) return false;
    return shape->paths[std::size_t(l)].start.IsEqual(shape->paths[0].start);
}
bool SameHeadingAsPathZero(const TrackShape* shape, int l) {
    return shape->paths[std::size_t(l)].heading == shape->paths[0].heading;
}

}  // namespace

void CTrackNetwork::ForgetPiece(CTrackPiece* piece) {
    propertyPiece = nullptr;
    if (piece == nullptr) return;
    // The holders listen for freed chains: a chain holding just this piece tells them.
    CTrackChain alone;
    CTrackPiece* next = piece->next;
    CTrackPiece* previous = piece->previous;
    piece->next = nullptr;
    alone.firstPiece = piece;
    for (const auto& [id, listener] : chainFreed_)
        if (listener) listener(alone);
    alone.firstPiece = nullptr;
    piece->next = next;
    piece->previous = previous;
}

DRect CTrackNetwork::AfterResize(CTrackPiece* piece, const DRect& before) {
    OperationScope scope(relayDepth_, relayed_);
    piece->Recompute();
    DRect result = UnionOf(before, piece->GetBounds());
    return UnionOf(result, RelayGroupFrom(piece));
}

DRect CTrackNetwork::MovePiece(CTrackPiece* piece, const Vec3& d) {
    if (piece == nullptr) return EmptyRect();
    TrackEditGuard guard(*this, editGuardDepth_, piece);
    OperationScope scope(relayDepth_, relayed_);
    DeferredChainRecompute deferred(deferral_, lookups_, DeferredChainRecompute::Places::Kept);
    CTrackChain* chain = FindChainOfPiece(piece);
    if (chain == nullptr) {
        piece->start.Add(d);
        return piece->Recompute();
    }
    // The chain moves as a whole from its first piece; the start node goes with it and
    // whatever else starts there follows, each chain leaving the node its own way.
    CTrackPiece* first = chain->firstPiece;
    // A chain whose group has track ending at a start (a parallel track of a master that
    // continues other track) stays: moving it would tear it off that track. The map view
    // offers the drag only where nothing is joined at the start.
    if (GroupHeldAtStart(first, true)) return EmptyRect();
    DRect result = chain->bounds;
    Vec3 to = first->start;
    to.Add(d);
    const Vec3 orientation = first->orientation;
    result = UnionOf(result, PlaceThenRelay(first, chain, to, orientation));
    if (chain->startNode != nullptr)
        result = UnionOf(
            result, MoveNode(chain->startNode, chain, to, CTrackPiece::TurnedAbout(orientation)));
    return result;
}

DRect CTrackNetwork::AimPiece(CTrackPiece* piece, double x, double z) {
    if (piece == nullptr) return EmptyRect();
    TrackEditGuard guard(*this, editGuardDepth_, piece);
    CTrackChain* chain = FindChainOfPiece(piece);
    if (chain == nullptr) return EmptyRect();
    // The piece turns about its own start, which stays where track meets it; another
    // member of its group would swing off the track that ends at its start.
    if (GroupHeldAtStart(piece, false)) return EmptyRect();
    OperationScope scope(relayDepth_, relayed_);
    DeferredChainRecompute deferred(deferral_, lookups_, DeferredChainRecompute::Places::Kept);
    DRect result = chain->bounds;
    const double dx = x - piece->start.x, dz = z - piece->start.z;
    const double distance = std::sqrt(dx * dx + dz * dz);
    // A point at the start has no direction: the heading stays.
    if (distance >= kAimMinDistance) {
        const double e = std::asin(std::clamp(dx / distance, -1.0, 1.0)) + kPi;
        piece->orientation.y = dz >= 0 ? e : kPi - e;
    }
    piece->Recompute();
    return UnionOf(result, PlaceThenRelay(piece, chain, piece->start, piece->orientation));
}

DRect CTrackNetwork::AdjustCurve(CTrackPiece* c, double dr, double da) {
    if (c == nullptr || !IsCurve(c)) return EmptyRect();
    TrackEditGuard guard(*this, editGuardDepth_, c);
    CTrackChain* chain = FindChainOfPiece(c);
    if (chain == nullptr) return EmptyRect();
    OperationScope scope(relayDepth_, relayed_);
    DeferredChainRecompute deferred(deferral_, lookups_, DeferredChainRecompute::Places::Kept);
    DRect result = chain->bounds;

    const double radius = c->GetRadius();
    // The magnitude shrinks by dr but stays above 0, keeping the sign.
    c->SetRadius(radius < 0 ? std::min(radius + dr, -kMinDragRadius)
                            : std::max(radius - dr, kMinDragRadius));

    CTrackPiece* n = c->next;
    const double angle = c->GetAngle();
    // A parallel track takes its angle from its master only: the bend is shared with
    // the next curve only when that curve is not another master's parallel (left after
    // the master before it was deleted), which otherwise would bend away from its own.
    if (IsCurve(n) && n->GetMaster() == nullptr && angle * n->GetAngle() >= 0) {
        // The bend moves between the two curves; their sum stays.
        const double s = angle < 0 ? -1.0 : 1.0;
        const double total = std::fabs(angle) + std::fabs(n->GetAngle());
        double a = std::fabs(angle) - da;
        if (total <= 2 * kMinSharedAngle) {
            a = total / 2;
        } else {
            if (a <= 0) a = kMinSharedAngle;
            if (a >= total) a = total - kMinSharedAngle;
        }
        c->SetAngle(s * a);
        n->SetAngle(s * (total - a));
        c->Recompute();
        Vec3 end, endOrientation;
        if (c->GetEnd(end, endOrientation)) {
            n->start = end;
            n->orientation.y = endOrientation.y;
        }
        n->Recompute();
    } else {
        c->SetAngle(angle < 0 ? angle + da : angle - da);
    }
    c->Recompute();
    if (n != nullptr) RecomputeGroupChains(n);
    return UnionOf(result, RelayGroupFrom(c));
}

DRect CTrackNetwork::DragPreviousEnd(CTrackPiece* p, PlanPoint point, unsigned dragFlags) {
    if (p == nullptr || p->previous == nullptr) return EmptyRect();
    TrackEditGuard guard(*this, editGuardDepth_, p);
    CTrackChain* chain = FindChainOfPiece(p);
    if (chain == nullptr) return EmptyRect();
    OperationScope scope(relayDepth_, relayed_);
    DeferredChainRecompute deferred(deferral_, lookups_, DeferredChainRecompute::Places::Kept);
    DRect result = chain->bounds;
    CTrackPiece* before = p->previous;
    before->DragEndTo(point, dragFlags);
    before->Recompute();
    RecomputeGroupChains(before);
    std::vector<CTrackPiece*> others;
    for (CTrackPiece* member : GroupMembers(*p)) {
        if (member == p) continue;
        CTrackPiece* other = member->previous;
        if (!IsTangent(other) || other == before) continue;
        other->DragEndTo(point, dragFlags);
        other->Recompute();
        RecomputeGroupChains(other);
        others.push_back(other);
    }
    result = UnionOf(result, RelayGroupFrom(before));
    for (CTrackPiece* other : others) result = UnionOf(result, RelayGroupFrom(other));
    return result;
}

DRect CTrackNetwork::MoveControlPoint(CTrackPiece* spline, const Vec3& displacement, int index) {
    if (spline == nullptr) return EmptyRect();
    TrackEditGuard guard(*this, editGuardDepth_, spline);
    CTrackChain* chain = FindChainOfPiece(spline);
    if (chain == nullptr) return EmptyRect();
    OperationScope scope(relayDepth_, relayed_);
    DeferredChainRecompute deferred(deferral_, lookups_, DeferredChainRecompute::Places::Kept);
    DRect result = chain->bounds;
    spline->MoveControlPoint(displacement, index);
    spline->Recompute();
    RecomputeGroupChains(spline);
    return UnionOf(result, RelayFrom(spline));
}

DRect CTrackNetwork::AddControlPoints(CTrackPiece* spline) {
    if (spline == nullptr) return EmptyRect();
    // The spline's end moves on: what follows is pulled along like after any drag, and
    // where that would tear track held elsewhere the set is not added.
    TrackEditGuard guard(*this, editGuardDepth_, spline);
    CTrackChain* chain = FindChainOfPiece(spline);
    if (chain == nullptr) return EmptyRect();
    OperationScope scope(relayDepth_, relayed_);
    DRect result = chain->bounds;
    spline->AddControlPoints();
    spline->SetSelectionState(kSelectionSelected);
    spline->Recompute();
    RecomputeGroupChains(spline);
    return UnionOf(result, RelayFrom(spline));
}

DRect CTrackNetwork::SlideShape(CTrackPiece* shape, PlanPoint point, unsigned dragFlags) {
    if (shape == nullptr) return EmptyRect();
    TrackEditGuard guard(*this, editGuardDepth_, shape);
    // A shape whose main route names no member of its group cannot slide.
    CTrackPiece* s = shape->GetPathPiece();
    if (s == nullptr) return shape->GetBounds();
    CTrackPiece* a = PreviousPieceThrough(s);
    CTrackPiece* b = NextPieceThrough(s);
    if (!IsTangent(a) || !IsTangent(b)) return shape->GetBounds();
    bool hangs = a == s->previous;
    if (!hangs && s->previous == nullptr) {
        const CTrackChain* sChain = FindChainOfPiece(s);
        const CTrackChain* aChain = FindChainOfPiece(a);
        hangs = sChain != nullptr && aChain != nullptr && sChain->startNode != nullptr &&
                sChain->startNode == aChain->endNode;
    }
    if (!hangs) return shape->GetBounds();
    OperationScope scope(relayDepth_, relayed_);
    DeferredChainRecompute deferred(deferral_, lookups_, DeferredChainRecompute::Places::Kept);
    const double total = a->GetLength() + b->GetLength();
    a->DragEndTo(point, dragFlags);
    double length = a->GetLength();
    if (length < kSlideMargin) length = kSlideMargin;
    if (length > total - kSlideMargin) length = total - kSlideMargin;
    // Between two tangents shorter than both margins together neither may turn
    // negative, which would make it open-ended.
    length = std::max(length, 0.0);
    a->SetLength(length);
    RecomputeGroupChains(a);
    // An open-ended b stays open-ended; any other keeps the far end where it is.
    b->SetLength(IsOpenEndedTangent(b) ? -1.0 : std::max(total - a->GetLength(), 0.0));
    RecomputeGroupChains(b);
    // The switch and b follow a; the parallel tracks of both took their new lengths.
    DRect result = RelayGroupFrom(a);
    return UnionOf(result, RelayGroupFrom(b));
}

bool CTrackNetwork::GroupHasTrackAfter(CTrackPiece* piece) const {
    if (piece == nullptr) return false;
    for (CTrackPiece* member : GroupMembers(*piece))
        if (NextPieceThrough(member) != nullptr) return true;
    return false;
}

DRect CTrackNetwork::Reproject(CTrackPiece* piece) {
    if (piece == nullptr) return EmptyRect();
    // The group's sizes change as one: a parallel track that carries other track would
    // throw it 100 km away with its own end, though nothing follows the piece itself.
    if (GroupHasTrackAfter(piece)) return EmptyRect();
    TrackEditGuard guard(*this, editGuardDepth_, piece);
    OperationScope scope(relayDepth_, relayed_);
    const DRect before = piece->GetBounds();
    if (IsTangent(piece)) {
        piece->SetLength(-1.0);
    } else if (IsCurve(piece)) {
        piece->SetRadius(-piece->GetRadius());
    } else {
        return before;
    }
    return AfterResize(piece, before);
}

DRect CTrackNetwork::SetEndpoint(CTrackPiece* piece, PlanPoint point) {
    if (piece == nullptr) return EmptyRect();
    TrackEditGuard guard(*this, editGuardDepth_, piece);
    const DRect before = piece->GetBounds();
    piece->DragEndTo(point, kDragNoSnap);
    return AfterResize(piece, before);
}

DRect CTrackNetwork::SetPieceSize(CTrackPiece* piece, const TrackSectionInfo& size) {
    if (piece == nullptr) return EmptyRect();
    TrackEditGuard guard(*this, editGuardDepth_, piece);
    const DRect before = piece->GetBounds();
    if (IsTangent(piece)) {
        // A parallel tangent takes its length from its master.
        if (piece->GetMaster() != nullptr) return EmptyRect();
        if (!TypedValueUsable(size.length, kMaxTypedLength)) return EmptyRect();
        piece->SetSize(size);
    } else if (IsCurve(piece)) {
        // A parallel curve takes its size from its master.
        if (piece->GetMaster() != nullptr) return EmptyRect();
        TrackSectionInfo usable = size;
        const bool radiusOk = TypedValueUsable(std::fabs(size.radius), kMaxTypedRadius);
        const bool angleOk = TypedValueUsable(std::fabs(size.angle), kMaxTypedAngle);
        if (!radiusOk && !angleOk) return EmptyRect();
        if (!radiusOk) usable.radius = piece->GetRadius();
        if (!angleOk) usable.angle = piece->GetAngle();
        piece->SetSize(usable);
        // The parallel tracks keep to the master's new size.
        piece->SetAngle(piece->GetAngle());
        piece->SetRadius(piece->GetRadius());
    } else {
        piece->SetSize(size);
    }
    return AfterResize(piece, before);
}

DRect CTrackNetwork::SetPieceLength(CTrackPiece* piece, double length) {
    if (piece == nullptr || !TypedValueUsable(length, kMaxTypedLength)) return EmptyRect();
    TrackEditGuard guard(*this, editGuardDepth_, piece);
    // A parallel tangent takes its length from its master.
    if (IsTangent(piece) && piece->GetMaster() != nullptr) return EmptyRect();
    const DRect before = piece->GetBounds();
    piece->SetLength(length);
    return AfterResize(piece, before);
}

DRect CTrackNetwork::SetCurveRadius(CTrackPiece* curve, double radius) {
    if (curve == nullptr || !TypedValueUsable(std::fabs(radius), kMaxTypedRadius))
        return EmptyRect();
    TrackEditGuard guard(*this, editGuardDepth_, curve);
    const DRect before = curve->GetBounds();
    const double magnitude = std::fabs(radius);
    curve->SetRadius(curve->GetRadius() < 0 ? -magnitude : magnitude);
    return AfterResize(curve, before);
}

DRect CTrackNetwork::SetCurveAngle(CTrackPiece* curve, double angle) {
    if (curve == nullptr || !TypedValueUsable(std::fabs(angle), kMaxTypedAngle)) return EmptyRect();
    TrackEditGuard guard(*this, editGuardDepth_, curve);
    const DRect before = curve->GetBounds();
    const double magnitude = std::fabs(angle);
    curve->SetAngle(curve->GetAngle() < 0 ? -magnitude : magnitude);
    return AfterResize(curve, before);
}

bool CTrackNetwork::DeletePiece(CTrackPiece* x) {
    if (x == nullptr) return false;
    // A switch's other path: the whole switch goes.
    if (IsShape(x) && x->GetMaster() != nullptr) return DeletePiece(x->GetMaster());
    CTrackChain* c = FindChainOfPiece(x);
    if (c == nullptr) return false;
    OperationScope scope(relayDepth_, relayed_);
    bool ok = true;

    CTrackPiece* prev = PreviousPieceThrough(x);
    CTrackPiece* next = NextPieceThrough(x);
    // The tangents merge only when they lie end to end through x: prev ends where x
    // starts and next starts where x ends. A piece laid backwards from a chain's start
    // is "before" x too, but runs away from it.
    bool prevEndsAtX = prev != nullptr && prev == x->previous;
    if (prev != nullptr && x->previous == nullptr && c->startNode != nullptr) {
        const CTrackChain* pc = FindChainOfPiece(prev);
        prevEndsAtX = pc != nullptr && pc->endNode == c->startNode && pc->GetLastPiece() == prev;
    }
    bool nextStartsAtX = next != nullptr && next == x->next;
    if (next != nullptr && x->next == nullptr && c->endNode != nullptr) {
        const CTrackChain* nc = FindChainOfPiece(next);
        nextStartsAtX = nc != nullptr && nc->startNode == c->endNode && nc->firstPiece == next;
    }

    ForgetPiece(x);

    // Its chain's end node lets go of the chain.
    CTrackNode* r = c->endNode;
    int side = 0;
    if (r != nullptr) {
        int direction = 0;
        side = r->FindChain(c, direction);
        if (r->RemoveChain(c) == nullptr) {
            RemoveNode(r);
            r = nullptr;
        }
        c->endNode = nullptr;
    }
    CTrackPiece* after = x->next;
    if (after != nullptr) {
        after->previous = nullptr;
        x->next = nullptr;
    }
    if (x->previous != nullptr) {
        x->previous->next = nullptr;
        x->previous = nullptr;
        c->Recompute();
        if (AddEndNode(c) == nullptr) ok = false;
    } else {
        if (CTrackNode* start = c->startNode) {
            if (start->RemoveChain(c) == nullptr) RemoveNode(start);
            c->startNode = nullptr;
        }
        c->firstPiece = nullptr;  // x is freed below, its followers head a chain of their own
        RemoveChain(c);
        c = nullptr;
    }
    if (after != nullptr) {
        CTrackChain* rest = AddChain(after);
        if (rest == nullptr) {
            // Out of memory: x's followers stay out of every chain (no network walk
            // meets them) rather than in a chain that names them wrongly.
            ok = false;
        } else {
            rest->Recompute();
            if (AddStartNode(rest) == nullptr) ok = false;
            if (r == nullptr || side == 0) {
                if (AddEndNode(rest) == nullptr) ok = false;
            } else if ((side == 1 ? r->AddOutPin(rest, 0) : r->AddInPin(rest, 0)) == nullptr) {
                ok = false;
            }
        }
    }

    // An autoslide undone: a straight switch deleted from between two tangents leaves
    // one tangent as long as the three were. A tangent between two tangents was laid
    // there, not inserted: it simply goes. The tangent after the switch merges only
    // without parallel tracks, which would be left without their master.
    // Nor does it where a parallel track of the tangent before it goes on beyond it: the
    // parallel would grow with the merged tangent and push what it carries along, away
    // from whatever else holds that.
    bool prevParallelsGoOn = false;
    if (prev != nullptr)
        for (CTrackPiece* slave : prev->GetSlaves()) {
            const CTrackChain* chain = FindChainOfPiece(slave);
            prevParallelsGoOn =
                prevParallelsGoOn || slave->next != nullptr ||
                (chain != nullptr && chain->endNode != nullptr &&
                 chain->endNode->outPins.size() + chain->endNode->inPins.size() > 1);
        }
    if (IsShape(x) && x->IsStraight() && IsTangent(prev) && IsTangent(next) && prev != next &&
        prevEndsAtX && nextStartsAtX && next->GetMaster() == nullptr && next->GetSlaves().empty() &&
        prev->GetMaster() == nullptr && !prevParallelsGoOn) {
        CTrackChain* pc = FindChainOfPiece(prev);
        CTrackChain* nc = FindChainOfPiece(next);
        if (pc != nullptr && nc != nullptr && pc != nc && nc->firstPiece == next) {
            const double sum = prev->GetLength() + next->GetLength() + x->GetLength();
            // Open-ended again when the tangent after the switch was; else as long as
            // the three were, which keeps what is joined at the far end where it is.
            prev->SetLength(IsOpenEndedTangent(next) || IsOpenEndedTangent(prev) ? -1.0 : sum);
            if (CTrackNode* end = pc->endNode) {
                if (end->RemoveChain(pc) == nullptr) RemoveNode(end);
                pc->endNode = nullptr;
            }
            if (CTrackNode* start = nc->startNode) {
                if (start->RemoveChain(nc) == nullptr) RemoveNode(start);
                nc->startNode = nullptr;
            }
            if (CTrackNode* end = nc->endNode) {
                end->ReplaceChain(pc, nc);
                pc->endNode = end;
                nc->endNode = nullptr;
            }
            CTrackPiece* beyond = next->next;
            prev->next = beyond;
            if (beyond != nullptr) beyond->previous = prev;
            next->next = nullptr;
            nc->firstPiece = next;
            nc->Recompute();
            RemoveChain(nc);  // frees next
            pc->Recompute();
            // prev's parallel tracks lengthened with it.
            RelayGroupFrom(prev);
        }
    }

    // The group.
    if (CTrackPiece* master = x->GetMaster(); master != nullptr && !IsShape(x)) {
        x->SetSelectionState(kSelectionNone);
        master->RemoveSlave(x);
        x->SetMaster(nullptr);
        master->Recompute();
    } else if (master == nullptr) {
        const std::vector<CTrackPiece*> slaves(x->GetSlaves().begin(), x->GetSlaves().end());
        for (CTrackPiece* s : slaves) {
            x->RemoveSlave(s);
            s->SetMaster(nullptr);
            if (IsShape(x)) {
                DeletePiece(s);
                continue;
            }
            // A freed parallel track is a master of its own: no offset, not highlighted.
            if (auto* offsetPiece = dynamic_cast<COffsetTrackPiece*>(s)) {
                offsetPiece->offset = {};
                offsetPiece->headingOffset = 0;
            }
            s->SetSelectionBits(kSelectionNone);
            s->Recompute();
            if (CTrackChain* sc = FindChainOfPiece(s)) sc->Recompute();
        }
    }
    delete x;
    return ok;
}

DRect CTrackNetwork::Toggle(CTrackPiece* x) {
    if (x == nullptr) return EmptyRect();
    OperationScope scope(relayDepth_, relayed_);
    DRect result = x->GetBounds();
    if (IsCurve(x)) {
        TrackEditGuard guard(*this, editGuardDepth_, x);
        // A parallel curve turns with its master, so the group stays concentric.
        CTrackPiece* c = x->GetMaster() != nullptr ? x->GetMaster() : x;
        c->SetAngle(-c->GetAngle());
        c->SetRadius(c->GetRadius());
        c->Recompute();
        result = UnionOf(result, c->GetBounds());
        // Each parallel curve changed hand too: what follows it in its own chain moves.
        return UnionOf(result, RelayGroupFrom(c));
    }
    // Only a switch turns end for end.
    if (!IsShape(x)) return result;
    const int links = CountGroupLinks(x);
    if (links < 0) return result;
    CTrackPiece* g = x->GetMaster() != nullptr ? x->GetMaster() : x;
    const std::vector<CTrackPiece*> members = GroupMembers(*g);

    auto joinedAtStart = [&](CTrackPiece* m) {
        if (m->previous != nullptr) return true;
        const CTrackChain* chain = FindChainOfPiece(m);
        int direction = 0;
        return chain != nullptr && chain->startNode != nullptr &&
               chain->startNode->ChainAcross(chain, direction) != nullptr;
    };
    auto joinedAtEnd = [&](CTrackPiece* m) {
        if (m->next != nullptr) return true;
        const CTrackChain* chain = FindChainOfPiece(m);
        int direction = 0;
        return chain != nullptr && chain->endNode != nullptr &&
               chain->endNode->ChainAcross(chain, direction) != nullptr;
    };

    // 1. The anchor: the member by which the switch hangs on the track. That is its
    // main route when the main route is joined: anchored on a diverging leg that has
    // track of its own, the switch would pivot off its line. Otherwise the last member
    // joined at both ends, or the first joined at its start.
    CTrackPiece* e = x;
    bool onMainRoute = false;
    if (links > 0) {
        e = nullptr;
        if (CTrackPiece* route = g->GetPathPiece();
            route != nullptr && (joinedAtStart(route) || joinedAtEnd(route))) {
            e = route;
            onMainRoute = true;
        }
        for (CTrackPiece* m : members)
            if (!onMainRoute && joinedAtStart(m) && joinedAtEnd(m)) e = m;
        if (e == nullptr) {
            CTrackPiece* m = x;
            for (std::size_t i = 0; i < members.size() && e == nullptr; ++i, m = m->NextInGroup()) {
                if (m == nullptr) break;
                if (joinedAtStart(m)) e = m;
            }
        }
        if (e == nullptr) {
            Environment().Notify("Toggle puked.");
            return result;
        }
    }

    // 2. What it hangs on, and by which end; what follows it.
    CTrackPiece* h = PreviousPieceThrough(e);
    int hangEnd = 1;
    if (h != nullptr) {
        const CTrackChain* hc = FindChainOfPiece(h);
        const CTrackChain* ec = FindChainOfPiece(e);
        if (e == h->next || (hc != nullptr && ec != nullptr && hc->endNode != nullptr &&
                             hc->endNode == ec->startNode))
            hangEnd = 2;
    }
    CTrackPiece* G = NextPieceThrough(e);

    // 3. Every member is cut free into a chain of its own.
    for (CTrackPiece* w : members) {
        CTrackChain* cw = FindChainOfPiece(w);
        if (cw == nullptr) continue;
        if (w->previous != nullptr) {
            CTrackPiece* head = cw->firstPiece;
            w->previous->next = nullptr;
            w->previous = nullptr;
            CTrackChain* before = AddChain(head);
            if (before != nullptr) {
                if (cw->startNode != nullptr) {
                    cw->startNode->ReplaceChain(before, cw);
                    before->startNode = cw->startNode;
                    cw->startNode = nullptr;
                }
                before->Recompute();
            }
            cw->firstPiece = w;
        }
        if (w->next != nullptr) {
            CTrackPiece* tail = w->next;
            w->next = nullptr;
            tail->previous = nullptr;
            CTrackChain* rest = AddChain(tail);
            if (rest != nullptr) {
                if (cw->endNode != nullptr) {
                    cw->endNode->ReplaceChain(rest, cw);
                    rest->endNode = cw->endNode;
                    cw->endNode = nullptr;
                }
                rest->Recompute();
                AddStartNode(rest);
            }
        }
        for (CTrackNode** node : {&cw->startNode, &cw->endNode}) {
            if (*node == nullptr) continue;
            CTrackNode* n = *node;
            *node = nullptr;
            if (n->RemoveChain(cw) == nullptr) RemoveNode(n);
        }
        cw->Recompute();
    }

    // 4. The group turns about the anchor's start.
    const Vec3 savedStart = e->start;
    const Vec3 savedOrientation = e->orientation;
    if (e->IsReversed()) {
        // The main route keeps its place whatever follows it.
        if (!onMainRoute && G == nullptr && e->NextInGroup() != nullptr) e = e->NextInGroup();
        e->SetReversed(false);
    } else {
        e->SetReversed(true);
    }
    e->start = savedStart;
    e->orientation = savedOrientation;
    e->Recompute();
    const bool reversed = e->IsReversed();

    // 5. Whether the shape's routes leave together.
    const TrackShape* shape = Environment().FindShape(g->GetShapeIndex());
    bool sharedStart = false;
    if (shape != nullptr)
        for (int j = 1; j < shape->pathCount(); ++j)
            sharedStart =
                sharedStart || (StartsAtPathZero(shape, j) && SameHeadingAsPathZero(shape, j));
    const int mainRoute = shape != nullptr ? shape->mainRoute : 0;

    // 6. Each member laid from the anchor, with its nodes.
    for (CTrackPiece* w : members) {
        if (w != e) CTrackPiece::PlaceFromMaster(*w, *e);
        CTrackChain* cw = FindChainOfPiece(w);
        if (cw == nullptr) continue;
        cw->Recompute();
        const int path = w->GetPathIndex();
        CTrackChain* masterChain = FindChainOfPiece(g);
        if (cw->startNode == nullptr) {
            if (reversed) {
                AddStartNode(cw);
            } else if (w == g) {
                if (CTrackNode* n = AddStartNode(cw)) n->selectedBranch = mainRoute;
            } else if (sharedStart && StartsAtPathZero(shape, path) &&
                       SameHeadingAsPathZero(shape, path) && masterChain != nullptr &&
                       masterChain->startNode != nullptr) {
                masterChain->startNode->AddOutPin(cw, 1);
            } else {
                AddStartNode(cw);
            }
        }
        if (reversed && sharedStart) {
            if (w == g && cw->endNode == nullptr) {
                if (CTrackNode* n = AddEndNode(cw)) n->selectedBranch = mainRoute;
            } else if (w != g && StartsAtPathZero(shape, path) &&
                       SameHeadingAsPathZero(shape, path) && masterChain != nullptr &&
                       masterChain->endNode != nullptr && cw->endNode == nullptr) {
                masterChain->endNode->AddInPin(cw, 0);
            }
        }
        w->Recompute();
        cw->Recompute();
        result = UnionOf(result, w->GetBounds());
    }

    // 7. Joined again where it hung, and what followed joined at the anchor's end.
    for (CTrackPiece* b : members) {
        if (b == e) {
            const CTrackChain* ec = FindChainOfPiece(e);
            if (h != nullptr && ec != nullptr &&
                (ec->startNode == nullptr || ec->startNode->IsOpen()))
                AttachPiece(h, e, hangEnd);
            if (G != nullptr) AttachPiece(LastOfRun(e), G, 2);
        }
        if (b->previous == nullptr) JoinFreeEnds(h, b);
    }
    // Joining can fix an open-ended piece's length and leaves what follows where it lay:
    // the switch is laid on from what it hangs on, and what follows it from its end.
    if (h != nullptr) result = UnionOf(result, RelayFrom(h));
    result = UnionOf(result, RelayFrom(e));
    for (CTrackPiece* w : members)
        if (CTrackChain* cw = FindChainOfPiece(w)) {
            cw->Recompute();
            result = UnionOf(result, cw->bounds);
        }
    return result;
}

DRect CTrackNetwork::PlaceParallelTracks(CTrackPiece* piece, ParallelTrackParams& request) {
    DRect result = EmptyRect();
    const int count = std::clamp(request.count, 0, kMaxParallelTracks);
    const int scopeKind = request.scope;
    request.scope = 0;
    if (piece == nullptr || piece->GetMaster() != nullptr ||
        !(IsTangent(piece) || IsCurve(piece)) || !std::isfinite(request.spacing))
        return result;
    OperationScope scope(relayDepth_, relayed_);
    // Each slave joins the one laid beside the piece before: the chains it joins are
    // looked up and recomputed once, not once for every piece appended.
    DeferredChainRecompute deferred(deferral_, lookups_, DeferredChainRecompute::Places::NotKept);
    int most = 0;
    for (int i = 1; i <= count; ++i) {
        Vec3 offset{i * request.spacing, 0, 0};
        if (request.side == 1) offset.x = -offset.x;
        int made = 0;
        CTrackPiece* s = piece;
        for (;;) {
            bool exists = false;
            for (CTrackPiece* m : GroupMembers(*s))
                if (m->GetOffset().x == offset.x) exists = true;
            if (!exists) {
                // A track inside a curve at or beyond its centre would fold through it.
                if (IsCurve(s) &&
                    !CCurvePiece::SlaveRadiusUsable(s->GetRadius(), s->GetAngle(), offset.x))
                    break;
                std::unique_ptr<CTrackPiece> slave;
                try {
                    if (IsTangent(s)) {
                        slave = std::make_unique<CTangentPiece>(Environment(), *s, offset);
                    } else {
                        slave = std::make_unique<CCurvePiece>(Environment(), *s, offset);
                    }
                } catch (const std::bad_alloc&) {
                    request.scope = std::max(most, made);
                    return result;
                }
                if (!s->AddSlave(slave.get())) {
                    request.scope = std::max(most, made);
                    return result;
                }
                CTrackChain* chain = AddChain(slave.get());
                if (chain == nullptr) {
                    s->RemoveSlave(slave.get());
                    request.scope = std::max(most, made);
                    return result;
                }
                CTrackPiece* laid = slave.release();
                AddStartNode(chain);
                laid->Recompute();
                s->SetSelectionState(s->GetSelectionState());
                chain->Recompute();
                result = UnionOf(result, laid->GetBounds());
                JoinFreeEnds(PreviousPieceThrough(s), laid);
                ++made;
            }
            if (scopeKind != 2) break;
            s = NextPieceThrough(s);
            if (s == nullptr || !(IsTangent(s) || IsCurve(s)) || s->GetMaster() != nullptr) break;
        }
        most = std::max(most, made);
    }
    request.scope = most;
    return result;
}

}  // namespace tilvane
