/*
 * Keeps a chain's owned pieces as a linked list headed by firstPiece and walks it from there for
 * every query, so even the last piece is found by a full walk. The cached totalLength, bounds and
 * elevation range come from ComputeLength and ComputeBounds. AppendPiece leaves them stale until
 * Recompute runs, and a network's deferral can hold that back until its operation ends. Drawing
 * and hit tests first reject by the cached bounds, so stale bounds can hide a chain that now
 * reaches the view or query.
 */
#include "editor/track/chains/track_chain.h"

#include <new>

namespace tilvane {

CTrackChain::~CTrackChain() {
    DeletePieces();
}

void CTrackChain::InitFromPiece(CTrackPiece* piece) {
    next = nullptr;
    previous = nullptr;
    databaseId = 0;
    fromDatabase = 0;
    startNode = nullptr;
    endNode = nullptr;
    firstPiece = piece;
    if (piece != nullptr) piece->previous = nullptr;
    ComputeLength();
    ComputeBounds();
}

void CTrackChain::AppendPiece(CTrackPiece* piece) {
    if (piece == nullptr) return;
    piece->next = nullptr;
    CTrackPiece* last = GetLastPiece();
    piece->previous = last;
    if (last != nullptr) {
        last->next = piece;
    } else {
        firstPiece = piece;
    }
}

void CTrackChain::DeletePieces() {
    CTrackPiece* p = firstPiece;
    // firstPiece is cleared before any delete so the chain never points at a freed piece, and each
    // piece's next is read before that piece is deleted.
    firstPiece = nullptr;
    while (p != nullptr) {
        CTrackPiece* following = p->next;
        delete p;
        p = following;
    }
}

void CTrackChain::ComputeLength() {
    totalLength = 0;
    for (const CTrackPiece* p = firstPiece; p != nullptr; p = p->next)
        totalLength += p->GetLength();
}

DRect CTrackChain::ComputeBounds() {
    DRect::SetEmpty(bounds);
    // The start values put min above max, so HasElevationRange stays false until a piece with
    // geometry contributes; a chain of only empty-rectangle pieces keeps 10000000 > -10000000, and
    // GetElevationRange then answers the caller's height.
    elevationMin = 10000000.0;
    elevationMax = -10000000.0;
    for (const CTrackPiece* p = firstPiece; p != nullptr; p = p->next) {
        const DRect r = p->GetBounds();
        // A piece without geometry adds no rectangle and, unlike the rule this was
        // written from, no elevation either: its zero range would pull a path's profile
        // to sea level.
        if (DRect::IsEmpty(r)) continue;
        DRect::Union(bounds, bounds, r);
        for (double e : {p->elevationMin, p->elevationMax}) {
            if (e < elevationMin) elevationMin = e;
            if (e > elevationMax) elevationMax = e;
        }
    }
    return bounds;
}

void CTrackChain::Recompute() {
    // With an operation open, the chain is queued instead of recomputed; recomputePending keeps a
    // second call in the same operation from adding a duplicate entry, and it is not cleared here.
    if (deferral != nullptr && deferral->depth > 0) {
        if (!recomputePending) {
            deferral->pending.push_back(this);
            recomputePending = true;
        }
        return;
    }
    ComputeBounds();
    ComputeLength();
}

bool CTrackChain::GetEnd(Vec3& position, Vec3& orientation) const {
    const CTrackPiece* last = GetLastPiece();
    return last != nullptr && last->GetEnd(position, orientation);
}

CTrackPiece* CTrackChain::GetLastPiece() const {
    CTrackPiece* p = firstPiece;
    while (p != nullptr && p->next != nullptr) p = p->next;
    return p;
}

int CTrackChain::PieceCount() const {
    int n = 0;
    for (const CTrackPiece* p = firstPiece; p != nullptr; p = p->next) ++n;
    return n;
}

void CTrackChain::SetSelectionState(int state) {
    for (CTrackPiece* p = firstPiece; p != nullptr; p = p->next) p->SetSelectionState(state);
}

void CTrackChain::Draw(const DRect& viewRect, plat::Canvas& dc, const ViewTransform& view) const {
    DRect overlap;
    if (!DRect::Intersect(overlap, bounds, viewRect)) return;
    for (const CTrackPiece* p = firstPiece; p != nullptr; p = p->next)
        p->DrawPlan(viewRect, dc, view);
}

int CTrackChain::DrawProfile(double distance, const ProfileFrame& frame, plat::Canvas& dc,
                             int previousTurn, int direction) const {
    // k turns metres into pixels: with metresPerPixel 2, distance 100 and totalLength 50 the chain
    // spans pixels 50 to 75, and it is skipped when the clip lies wholly left or right of that.
    const double k = 1.0 / frame.metresPerPixel;
    if (frame.clip.right < distance * k || frame.clip.left > (distance + totalLength) * k)
        return previousTurn;
    // Drawn backwards, the chain starts at its far end and each piece steps the distance down by
    // its length, so pieces are still visited first to last.
    if (direction < 0) distance += totalLength;
    int turn = previousTurn;
    for (const CTrackPiece* p = firstPiece; p != nullptr; p = p->next) {
        turn = p->DrawProfile(distance, frame, dc, turn, direction);
        distance += p->GetLength() * direction;
    }
    return turn;
}

CTrackPiece* CTrackChain::HitTest(PlanPoint point, const DRect& query, double& best,
                                  PlanPoint& foot, PlanPoint& snapped) {
    DRect overlap;
    if (!DRect::Intersect(overlap, bounds, query)) return nullptr;
    CTrackPiece* hit = nullptr;
    for (CTrackPiece* p = firstPiece; p != nullptr; p = p->next) {
        if (!DRect::Intersect(overlap, p->bounds, query)) continue;
        PlanPoint f, s;
        const double d = p->NearestPoint(point, best, f, s);
        // Only a strict improvement counts, so on a tie the earlier piece wins; best shrinks as
        // pieces are checked, so a later piece must beat the nearest found so far.
        if (d < best) {
            best = d;
            foot = f;
            snapped = s;
            hit = p;
        }
    }
    return hit;
}

double CTrackChain::NearestPoint(PlanPoint point, double threshold, PlanPoint& foot,
                                 PlanPoint& snapped) {
    DRect query;
    DRect::Set(query, point.x - threshold, point.z - threshold, point.x + threshold,
               point.z + threshold);
    // Starting best at threshold makes HitTest report only pieces nearer than threshold; the
    // temporaries f and s keep the caller's outputs untouched on a miss.
    double best = threshold;
    PlanPoint f, s;
    if (HitTest(point, query, best, f, s) == nullptr) return CTrackPiece::kNotNear;
    foot = f;
    snapped = s;
    return best;
}

int CTrackChain::GetTurnDirection() const {
    const CTrackPiece* last = GetLastPiece();
    return last != nullptr ? last->GetTurnDirection() : 0;
}

void CTrackChain::GetElevationRange(double height, double& min, double& max) const {
    if (HasElevationRange()) {
        min = elevationMin;
        max = elevationMax;
    } else {
        min = max = height;
    }
}

}  // namespace tilvane
