// The track half of the edit operations: each is a thin step in front of one operation
// of the route's track network. The view, the tool bar and the property page hold
// window coordinates, key states and the selected piece; these turn them into the
// network's arguments and hand back the new piece or the world rectangle to repaint.
// Only the track network is edited; the roads are read and drawn, never changed.
#include "editor/app/edit_ops/route_edit_ops.h"
#include "editor/track/chains/track_environment.h"
#include "editor/track/chains/track_property_sink.h"

namespace tilvane {
namespace {

// The answer of every refused operation: a rectangle explicitly set empty rather than left as
// constructed.
DRect EmptyRect() {
    DRect r;
    DRect::SetEmpty(r);
    return r;
}

}  // namespace

// Yields the network only when the piece may be edited as track. It is null when there is no
// network, no piece, the piece is a road, or the network itself answers IsRoad. Every operation
// below returns its empty answer on null and never reaches the network.
CTrackNetwork* CRouteEditOps::TracksFor(const CTrackPiece* piece) const {
    if (tracks_ == nullptr || piece == nullptr || piece->IsRoad() || tracks_->IsRoad())
        return nullptr;
    return tracks_;
}

// A refused piece gets an empty rectangle. Otherwise the network's result passes through Changed
// before it is returned, the pattern the other single-piece operations here repeat.
DRect CRouteEditOps::MovePiece(CTrackPiece* piece, const Vec3& displacement) {
    CTrackNetwork* net = TracksFor(piece);
    return net != nullptr ? Changed(net->MovePiece(piece, displacement)) : EmptyRect();
}

DRect CRouteEditOps::AimPiece(CTrackPiece* piece, double x, double z) {
    CTrackNetwork* net = TracksFor(piece);
    return net != nullptr ? Changed(net->AimPiece(piece, x, z)) : EmptyRect();
}

DRect CRouteEditOps::AdjustCurve(CTrackPiece* curve, double dr, double da) {
    CTrackNetwork* net = TracksFor(curve);
    return net != nullptr ? Changed(net->AdjustCurve(curve, dr, da)) : EmptyRect();
}

DRect CRouteEditOps::MoveControlPoint(CTrackPiece* spline, const Vec3& displacement, int index) {
    CTrackNetwork* net = TracksFor(spline);
    return net != nullptr ? Changed(net->MoveControlPoint(spline, displacement, index))
                          : EmptyRect();
}

// Sets the running anchor that DragPreviousEnd and SlideShape add their displacements to. It has
// to run at the start of each drag, or those steps continue from where the previous drag left the
// anchor. A null piece leaves the anchor unchanged.
void CRouteEditOps::BeginPieceDrag(CTrackPiece* piece) {
    if (piece != nullptr) anchor = piece->start;
}

DRect CRouteEditOps::DragPreviousEnd(CTrackPiece* piece, const Vec3& displacement,
                                     unsigned keyFlags) {
    CTrackNetwork* net = TracksFor(piece);
    if (net == nullptr) return EmptyRect();
    // Displacements are per step and add up in x and z only, and the network gets the absolute
    // point. Example: a start of (10, 0, 5) with steps (2, 0, 1) and (3, 0, -1) sends (12, 6) and
    // then (15, 5).
    anchor.x += displacement.x;
    anchor.z += displacement.z;
    return Changed(net->DragPreviousEnd(piece, {anchor.x, anchor.z}, keyFlags));
}

DRect CRouteEditOps::SlideShape(CTrackPiece* shape, const Vec3& displacement, unsigned keyFlags) {
    CTrackNetwork* net = TracksFor(shape);
    if (net == nullptr) return EmptyRect();
    // The same accumulation as DragPreviousEnd on the same anchor, so both continue from whatever
    // BeginPieceDrag last set.
    anchor.x += displacement.x;
    anchor.z += displacement.z;
    return Changed(net->SlideShape(shape, {anchor.x, anchor.z}, keyFlags));
}

// A placement with nothing selected still needs the track network; a selected road
// piece is not track to lay from.
CTrackPiece* CRouteEditOps::PlaceTangent(CTrackPiece* selected, const Vec3& point) {
    if (tracks_ == nullptr || (selected != nullptr && TracksFor(selected) == nullptr))
        return nullptr;
    return Changed(tracks_->PlaceTangent(selected, point));
}

CTrackPiece* CRouteEditOps::PlaceCurve(CTrackPiece* selected, const Vec3& point) {
    if (tracks_ == nullptr || (selected != nullptr && TracksFor(selected) == nullptr))
        return nullptr;
    return Changed(tracks_->PlaceCurve(selected, point));
}

CTrackPiece* CRouteEditOps::PlaceSpline(CTrackPiece* selected, const Vec3& point) {
    if (tracks_ == nullptr || (selected != nullptr && TracksFor(selected) == nullptr))
        return nullptr;
    return Changed(tracks_->PlaceSpline(selected, point));
}

CTrackPiece* CRouteEditOps::PlaceShape(CTrackPiece* selected, const Vec3& point, int shapeIndex) {
    if (tracks_ == nullptr || (selected != nullptr && TracksFor(selected) == nullptr))
        return nullptr;
    return Changed(tracks_->PlaceShape(selected, point, shapeIndex));
}

CTrackPiece* CRouteEditOps::PlaceAutoslide(CTrackPiece* tangent, const Vec3& point,
                                           int shapeIndex) {
    // Unlike the four placements above, this one needs a selected piece. TracksFor refuses null,
    // so with nothing selected the result is null and the network is not called.
    CTrackNetwork* net = TracksFor(tangent);
    return net != nullptr ? Changed(net->PlaceAutoslide(tangent, point, shapeIndex)) : nullptr;
}

DRect CRouteEditOps::Toggle(CTrackPiece* piece) {
    CTrackNetwork* net = TracksFor(piece);
    return net != nullptr ? Changed(net->Toggle(piece)) : EmptyRect();
}

DRect CRouteEditOps::Reproject(CTrackPiece* piece) {
    CTrackNetwork* net = TracksFor(piece);
    return net != nullptr ? Changed(net->Reproject(piece)) : EmptyRect();
}

DRect CRouteEditOps::SetEndpoint(CTrackPiece* piece, double x, double z) {
    CTrackNetwork* net = TracksFor(piece);
    return net != nullptr ? Changed(net->SetEndpoint(piece, {x, z})) : EmptyRect();
}

DRect CRouteEditOps::AddControlPoints(CTrackPiece* spline) {
    CTrackNetwork* net = TracksFor(spline);
    return net != nullptr ? Changed(net->AddControlPoints(spline)) : EmptyRect();
}

bool CRouteEditOps::DeletePiece(CTrackPiece* piece) {
    CTrackNetwork* net = TracksFor(piece);
    // False without calling the network when the piece is refused; otherwise the result of Changed
    // decides.
    return net != nullptr && Changed(net->DeletePiece(piece));
}

DRect CRouteEditOps::SetTrackSectionValues(CTrackPiece* piece, double length, double radius,
                                           double angle) {
    CTrackNetwork* net = TracksFor(piece);
    if (net == nullptr) return EmptyRect();
    // The tool bar's three sizes go to the network together in one SetPieceSize call.
    TrackSectionInfo size;
    size.length = length;
    size.radius = radius;
    size.angle = angle;
    return Changed(net->SetPieceSize(piece, size));
}

DRect CRouteEditOps::SetTrackProperty(CTrackPiece* piece, int id, const double* value) {
    CTrackNetwork* net = TracksFor(piece);
    // A null value is refused before the switch, so each case may dereference it. An id other than
    // the length, radius and delta rows also returns an empty rectangle.
    if (net == nullptr || value == nullptr) return EmptyRect();
    switch (id) {
    case kTrackRowLength:
        return Changed(net->SetPieceLength(piece, *value));
    case kTrackRowRadius:
        return Changed(net->SetCurveRadius(piece, *value));
    case kTrackRowDelta:
        return Changed(net->SetCurveAngle(piece, *value));
    default:
        return EmptyRect();
    }
}

ParallelTrackParams CRouteEditOps::ParallelRequest(const ParallelDialogData& data, bool ok) {
    return ParallelRequestFromDialog(data, ok);
}

DRect CRouteEditOps::PlaceParallelTracks(CTrackPiece* piece) {
    CTrackNetwork* net = TracksFor(piece);
    if (net == nullptr) return EmptyRect();
    // The dialog opens on one track, alignment and scope 0, and the default track centres.
    ParallelDialogData data;
    data.numberText = "1";
    data.alignment = 0;
    data.scope = 0;
    data.spacing = kDefaultTrackCenters;
    // Without a dialog runner, ok is false and the request is built as for a cancelled dialog.
    const bool ok = parallelDialog_ ? parallelDialog_(data) : false;
    ParallelTrackParams request = ParallelRequest(data, ok);
    // Over the limit, the user is told, and the request is replaced by a default-constructed one,
    // which is still passed to the network below.
    if (request.count > kMaxParallelTracks) {
        net->Environment().Notify("No more than 50 parallel tracks can be created at one time.");
        request = ParallelTrackParams{};
    }
    return Changed(net->PlaceParallelTracks(piece, request));
}

}  // namespace tilvane
