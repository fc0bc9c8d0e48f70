#include "editor/track/pieces/tangent_piece.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "editor/model/view/view_transform.h"
#include "editor/track/chains/track_environment.h"
#include "editor/track/chains/track_property_sink.h"
#include "editor/track/pieces/group_bounds.h"
#include "editor/track/pieces/track_drawing.h"
#include "editor/track/pieces/track_geometry.h"
#include "editor/track/pieces/track_profile.h"

namespace tilvane {
namespace {

constexpr double kDragThreshold = 50000.0;

}  // namespace

CTangentPiece::CTangentPiece(const TrackEnvironment& env, double len, const Vec3& at,
                             const Vec3& orient)
    : COffsetTrackPiece(env), length(len) {
    start = at;
    orientation = orient;
    ComputeBounds();
}

CTangentPiece::CTangentPiece(const TrackEnvironment& env, CTrackPiece& masterPiece,
                             const Vec3& slaveOffset)
    : COffsetTrackPiece(env) {
    master = &masterPiece;
    offset = slaveOffset;
    headingOffset = 0;
    PlaceFromMaster(*this, masterPiece);
    length = LengthBeside(masterPiece);
    ComputeBounds();
}

double CTangentPiece::GetLength() const {
    return length < 0 ? kOpenEndedLength : length;
}

DRect CTangentPiece::ComputeBounds() {
    return ComputeGroupBounds(*this);
}

double CTangentPiece::NearestPoint(PlanPoint p, double threshold, PlanPoint& foot,
                                   PlanPoint& snapped) {
    const Vec3 end = PlaceLocal({0, 0, GetLength()});
    const LineFoot f = NearestOnLine(Plan(start), Plan(end), p);
    if (!(f.distance < threshold)) return kNotNear;
    // The nearest multiple of 10 m from the start, laid along the tangent.
    const double s = std::floor(0.1 * PlanDistance(Plan(start), f.foot) + 0.5) * 10;
    foot = f.foot;
    snapped = Plan(PlaceLocal({0, 0, s}));
    return f.distance;
}

double CTangentPiece::DistanceAlong(PlanPoint p) {
    PlanPoint foot, snapped;
    if (NearestPoint(p, kDragThreshold, foot, snapped) >= kDragThreshold) return 0;
    return LengthForPlanDistance(PlanDistance(Plan(start), foot));
}

void CTangentPiece::DrawPlan(const DRect& viewRect, plat::Canvas& dc,
                             const ViewTransform& view) const {
    DRect overlap;
    if (!DRect::Intersect(overlap, bounds, viewRect) || !view.Usable()) return;
    const plat::Colour colour = TrackSelectionColour(GetSelectionState(), Environment().Colours());
    ScopedPen pen(dc, IsOpenEnded() ? plat::Pen::Dashed(colour) : plat::Pen::Solid(colour));
    const double total = GetLength();
    DrawPlanLineInParts(dc, view, viewRect, Plan(start), Plan(PlaceLocal({0, 0, total})), total);
}

int CTangentPiece::DrawProfile(double g, const ProfileFrame& frame, plat::Canvas& dc,
                               int previousTurn, int direction) const {
    const double total = GetLength();
    if (!ProfileSpanVisible(frame, g, total, direction)) return 0;
    DrawProfileBand(dc, frame, g, g + total * direction, previousTurn, 0);

    const int k = std::max(1, int(std::min(total * 0.1, 1e7)));
    std::vector<ProfileSample> terrain;
    terrain.reserve(std::size_t(k) + 1);
    for (int i = 0; i <= k; ++i) {
        const double along = total * i / k;
        const Vec3 p = PlaceLocal({0, 0, along});
        terrain.push_back({g + along * direction, Environment().TerrainElevation(p.x, p.z)});
    }
    DrawProfileTerrain(dc, frame, terrain);

    const Vec3 end = PlaceLocal({0, 0, total});
    const ProfileSample track[] = {{g, start.y}, {g + total * direction, end.y}};
    DrawProfileTrack(dc, frame, GetSelectionState() != kSelectionNone, track);
    return 0;
}

bool CTangentPiece::GetEnd(Vec3& position, Vec3& endOrientation) const {
    position = PlaceLocal({0, 0, GetLength()});
    endOrientation = orientation;
    return true;
}

double CTangentPiece::LengthForPlanDistance(double planDistance) const {
    return planDistance / std::cos(orientation.x);
}

void CTangentPiece::SetEndAtPoint(const Vec3& point) {
    Resize(LengthForPlanDistance(std::hypot(point.x - start.x, point.z - start.z)));
}

void CTangentPiece::DragEndTo(PlanPoint point, unsigned dragFlags) {
    PlanPoint foot, snapped;
    // Far from the line no point is found; the length then stays as it was rather than
    // reaching for the world's origin.
    double to = length;
    if (NearestPoint(point, kDragThreshold, foot, snapped) < kDragThreshold)
        to = LengthForPlanDistance(
            PlanDistance(Plan(start), (dragFlags & kDragNoSnap) != 0 ? foot : snapped));
    Resize(to);
}

void CTangentPiece::SetLength(double value) {
    Resize(value);
}

void CTangentPiece::MakeFinite() {
    if (length >= 0) return;
    Resize(100.0);
}

void CTangentPiece::SetSize(const TrackSectionInfo& info) {
    Resize(info.length);
}

void CTangentPiece::Resize(double value) {
    // A parallel track lies beside its master all along: a length of its own would
    // last only until the master's next change, which gives every parallel the
    // master's length again and tears what hangs on this one's end. The whole group
    // takes the new length instead.
    if (auto* m = dynamic_cast<CTangentPiece*>(GetMaster())) {
        m->SetLength(value);
        return;
    }
    length = value;
    LengthChanged();
}

double CTangentPiece::LengthBeside(const CTrackPiece& master) {
    // The slave of an open-ended master is open-ended too. A master longer than
    // open-ended track counts as, but fixed there because track is joined at its far end,
    // keeps its parallels exactly as long: at 100 km they would end up to 50 km from
    // what they carry beyond it.
    const auto* tangent = dynamic_cast<const CTangentPiece*>(&master);
    if (tangent != nullptr) return tangent->IsOpenEnded() ? -1.0 : tangent->length;
    const double masterLength = master.GetLength();
    return masterLength > kOpenEndedLimit ? -1.0 : masterLength;
}

void CTangentPiece::LengthChanged() {
    if (GetMaster() == nullptr)
        for (CTrackPiece* s : GetSlaves())
            if (auto* tangent = dynamic_cast<CTangentPiece*>(s))
                tangent->length = LengthBeside(*this);
    Recompute();
}

void CTangentPiece::GetSectionInfo(TrackSectionInfo& info) const {
    info.length = GetLength();
    info.radius = 0;
    info.angle = 0;
    // A parallel track's length is its master's: editing it would tear the master route.
    info.lengthState = IsCompiled() || GetMaster() != nullptr ? 1 : 2;
    info.radiusState = 0;
    info.angleState = 0;
}

void CTangentPiece::FillProperties(TrackPropertySink& tree, bool refreshOnly) {
    FillTypeProperty(tree, refreshOnly, "Tangent");
    if (!refreshOnly) {
        tree.AddUnitValue(kTrackRowLength, "Length", "Tangent Track Length", TrackQuantity::Length,
                          kDisplayUnitLength);
    }
    if (tree.Find(kTrackRowLength)) {
        tree.SetDouble(kTrackRowLength, GetLength());
        tree.SetReadOnly(kTrackRowLength, IsCompiled() || GetMaster() != nullptr);
    }
    FillGroupProperties(tree, refreshOnly);
    FillBaseProperties(tree, refreshOnly);
}

}  // namespace tilvane
