/*
 * Implements a circular-arc track piece given by a signed radius and a signed angle from a start
 * point and orientation. It can also be a parallel (slave) placed at a sideways offset from a
 * master piece. Hit testing, distance along the piece, plan drawing and the profile's track line
 * use the arc sampled into points. A master keeps its parallels in step: changes to its radius or
 * angle, and becoming finite, are pushed to each slave, which re-derives its radius from the
 * master's through SlaveRadius. Open-ended curves, while selected, also show and hit-test a
 * straight projection beyond the end.
 */
#include "editor/track/pieces/curve_piece.h"

#include <cmath>
#include <optional>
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

// The continuation's ends are tested with this much slack along it.
constexpr double kProjectionTolerance = 0.01;

}  // namespace

CCurvePiece::CCurvePiece(const TrackEnvironment& env, double r, double a, const Vec3& at,
                         const Vec3& orient)
    : COffsetTrackPiece(env), radius(r), angle(a) {
    start = at;
    orientation = orient;
    ComputeBounds();
}

CCurvePiece::CCurvePiece(const TrackEnvironment& env, CTrackPiece& masterPiece,
                         const Vec3& slaveOffset)
    : COffsetTrackPiece(env) {
    // A parallel curve takes the master's angle and derives its radius from the master's before
    // PlaceFromMaster positions it. Bounds are computed last, once radius, angle and placement are
    // set.
    master = &masterPiece;
    offset = slaveOffset;
    headingOffset = 0;
    angle = masterPiece.GetAngle();
    radius = SlaveRadius(masterPiece.GetRadius(), angle, offset.x);
    PlaceFromMaster(*this, masterPiece);
    ComputeBounds();
}

double CCurvePiece::SlaveRadius(double d, double a, double x) {
    // The offset narrows the radius when radius and angle share a sign and widens it when they
    // differ. With x = 5: d = 100, a = 0.5 gives 95; d = 100, a = −0.5 gives 105; d = −100, a =
    // 0.5 gives −95.
    if ((a > 0 && d < 0) || (a < 0 && d > 0)) return d + x;
    return d - x;
}

bool CCurvePiece::SlaveRadiusUsable(double d, double a, double x) {
    const double r = SlaveRadius(d, a, x);
    // Refused when the derived radius is zero or changes sign: d = 100, a = 0.5, x = 150 gives
    // −50, which is refused.
    return r != 0 && (r > 0) == (d > 0);
}

double CCurvePiece::GetLength() const {
    // Both may be negative; radius 200 and angle −0.25 give 50.
    return std::fabs(radius * angle);
}

DRect CCurvePiece::ComputeBounds() {
    return ComputeGroupBounds(*this);
}

void CCurvePiece::ArcPoints(std::vector<Vec3>& points) const {
    SampleArc(start, orientation, radius, angle, ArcSampleCount(angle, 100), points);
}

Vec3 CCurvePiece::ProjectionEnd() const {
    Vec3 end, endOrientation;
    GetEnd(end, endOrientation);
    // The local point kProjectionLength along z is placed at the end using only the y rotation of
    // the end orientation; the x and z rotations are zeroed.
    return PlaceLocal(end, {0, endOrientation.y, 0}, {0, 0, kProjectionLength});
}

double CCurvePiece::NearestPoint(PlanPoint p, double threshold, PlanPoint& foot,
                                 PlanPoint& snapped) {
    // best starts at threshold, so only nearer chords count. foot and snapped are written only
    // when something is found.
    double best = threshold;
    bool found = false;
    std::vector<Vec3> points;
    ArcPoints(points);
    if (const std::optional<ChordFoot> hit = NearestChord(points, p, best)) {
        best = hit->foot.distance;
        foot = snapped = hit->foot.foot;  // a curve does not snap
        found = true;
    }
    // The projection is hit-tested only while DrawPlan shows it, and it wins only when strictly
    // nearer than the arc.
    if (IsOpenEnded() && GetSelectionState() != kSelectionNone) {
        LineFoot f;
        if (NearestOnChord(Plan(points.back()), Plan(ProjectionEnd()), p, kProjectionTolerance,
                           f) &&
            f.distance < best) {
            best = f.distance;
            foot = snapped = f.foot;
            found = true;
        }
    }
    return found && best < threshold ? best : kNotNear;
}

double CCurvePiece::DistanceAlong(PlanPoint p) {
    std::vector<Vec3> points;
    ArcPoints(points);
    const int n = int(points.size()) - 1;
    const std::optional<ChordFoot> hit = NearestChord(points, p, kNotNear);
    // NearestChord's chord index is used as 1-based, so the result is (chord − 1 + t) / n of the
    // length. For example, n = 10, chord 3 and t = 0.5 give a quarter. No hit gives 0.
    return hit ? GetLength() * (int(hit->chord) - 1 + hit->foot.t) / n : 0;
}

void CCurvePiece::DrawPlan(const DRect& viewRect, plat::Canvas& dc,
                           const ViewTransform& view) const {
    DRect overlap;
    if (!DRect::Intersect(overlap, bounds, viewRect) || !view.Usable()) return;
    const TrackColours& colours = Environment().Colours();
    std::vector<Vec3> points;
    ArcPoints(points);
    {
        ScopedPen pen(dc, plat::Pen::Solid(TrackSelectionColour(GetSelectionState(), colours)));
        std::vector<PlanPoint> plan;
        plan.reserve(points.size());
        for (const Vec3& v : points) plan.push_back(Plan(v));
        DrawPlanPolyline(dc, view, viewRect, plan);
    }
    if (!IsOpenEnded() || GetSelectionState() == kSelectionNone) return;
    ScopedPen pen(dc, plat::Pen::Dashed(colours.projectedTrack));
    DrawPlanLineInParts(dc, view, viewRect, Plan(points.back()), Plan(ProjectionEnd()),
                        kProjectionLength);
}

int CCurvePiece::DrawProfile(double g, const ProfileFrame& frame, plat::Canvas& dc,
                             int previousTurn, int direction) const {
    // Each sample sits at g plus the arc length so far times direction, so the sign of direction
    // picks which way along the profile the curve runs from g.
    const double total = GetLength();
    const int turn = GetTurnDirection();
    // Outside the clip nothing is drawn, but the turn is still this curve's: the next
    // piece's band steps from it.
    if (!ProfileSpanVisible(frame, g, total, direction)) return turn;
    DrawProfileBand(dc, frame, g, g + total * direction, previousTurn, turn);

    const double r = std::fabs(radius);
    const double a = std::fabs(angle);
    // Terrain heights are taken at k + 1 points, in equal steps of |angle| from the start, each
    // placed into world space.
    const int k = ArcSampleCount(angle, 10);
    std::vector<ProfileSample> terrain;
    terrain.reserve(std::size_t(k) + 1);
    terrain.push_back({g, Environment().TerrainElevation(start.x, start.z)});
    for (int i = 1; i <= k; ++i) {
        const double theta = a * i / k;
        const Vec3 p = PlaceLocal(ArcLocalPoint(radius, angle, theta));
        terrain.push_back({g + r * theta * direction, Environment().TerrainElevation(p.x, p.z)});
    }
    DrawProfileTerrain(dc, frame, terrain);

    std::vector<Vec3> points;
    ArcPoints(points);
    const int n = int(points.size()) - 1;
    std::vector<ProfileSample> track;
    track.reserve(points.size());
    for (int i = 0; i <= n; ++i)
        track.push_back({g + r * (a * i / n) * direction, points[std::size_t(i)].y});
    DrawProfileTrack(dc, frame, GetSelectionState() != kSelectionNone, track);
    return turn;
}

bool CCurvePiece::GetEnd(Vec3& position, Vec3& endOrientation) const {
    // The end lies at the full turn |angle| along the arc. The heading adds the signed angle, so a
    // negative angle turns the other way.
    position = PlaceLocal(ArcLocalPoint(radius, angle, std::fabs(angle)));
    endOrientation = {orientation.x, orientation.y + angle, orientation.z};
    return true;
}

void CCurvePiece::BecomeFinite() {
    radius = std::fabs(radius);
    // A master's parallel tracks become finite with it: they re-derive their radii.
    if (GetMaster() == nullptr)
        for (CTrackPiece* s : GetSlaves()) s->SetRadius(radius);
    Recompute();
}

// The point, drag and length arguments are unused; each of these four requests only makes the
// curve finite.
void CCurvePiece::SetEndAtPoint(const Vec3&) {
    BecomeFinite();
}
void CCurvePiece::DragEndTo(PlanPoint, unsigned) {
    BecomeFinite();
}
void CCurvePiece::SetLength(double) {
    BecomeFinite();
}
void CCurvePiece::MakeFinite() {
    BecomeFinite();
}

void CCurvePiece::GetSectionInfo(TrackSectionInfo& info) const {
    info.length = GetLength();
    info.radius = radius;
    info.angle = angle;
    info.lengthState = 1;
    // Length is always state 1. Radius and angle get 1 when compiled or a parallel and 2
    // otherwise, the same condition that makes those rows read-only in FillProperties.
    const int editable = IsCompiled() || GetMaster() != nullptr ? 1 : 2;
    info.radiusState = editable;
    info.angleState = editable;
}

void CCurvePiece::SetSize(const TrackSectionInfo& info) {
    // Magnitudes come from info and signs from the current values, so the hand is kept: radius
    // −300 with info.radius 250 becomes −250.
    radius = std::copysign(std::fabs(info.radius), radius);
    angle = std::copysign(std::fabs(info.angle), angle);
    Recompute();
}

void CCurvePiece::SetAngle(double value) {
    angle = value;
    if (GetMaster() != nullptr) return;
    // A parallel curve turns with its master and lies on the same side of it: an angle
    // through 0 changes the hand, and the parallel's radius is derived again for it (or
    // it stays as wide as on the other hand until a later radius change, which then
    // moves it off what it carries).
    for (CTrackPiece* s : GetSlaves()) {
        s->SetAngle(value);
        s->SetRadius(radius);
    }
}

void CCurvePiece::SetRadius(double value) {
    if (CTrackPiece* m = GetMaster()) {
        // A parallel ignores value and re-derives its radius from the master's current radius, its
        // own angle and offset.x.
        radius = SlaveRadius(m->GetRadius(), angle, offset.x);
        return;
    }
    radius = value;
    for (CTrackPiece* s : GetSlaves()) s->SetRadius(value);
}

void CCurvePiece::FillProperties(TrackPropertySink& tree, bool refreshOnly) {
    FillTypeProperty(tree, refreshOnly, "Curve");
    // Rows are added only on a full fill; a refresh updates only the rows that Find reports
    // present.
    if (!refreshOnly) {
        tree.AddUnitValue(kTrackRowLength, "Length", "Curve Length", TrackQuantity::Length,
                          kDisplayUnitLength);
        tree.AddUnitValue(kTrackRowRadius, "Radius", "Curve Radius", TrackQuantity::Curvature,
                          kDisplayUnitRadius);
        tree.AddUnitValue(kTrackRowDelta, "Delta", "Curve Angle", TrackQuantity::Angle,
                          kDisplayUnitAngle);
    }
    const bool fixed = IsCompiled() || GetMaster() != nullptr;
    if (tree.Find(kTrackRowLength)) {
        tree.SetDouble(kTrackRowLength, GetLength());
        tree.SetReadOnly(kTrackRowLength, true);
    }
    if (tree.Find(kTrackRowRadius)) {
        tree.SetDouble(kTrackRowRadius, std::fabs(radius));
        tree.SetReadOnly(kTrackRowRadius, fixed);
    }
    if (tree.Find(kTrackRowDelta)) {
        tree.SetDouble(kTrackRowDelta, std::fabs(angle));
        tree.SetReadOnly(kTrackRowDelta, fixed);
    }
    FillGroupProperties(tree, refreshOnly);
    FillBaseProperties(tree, refreshOnly);
}

}  // namespace tilvane
