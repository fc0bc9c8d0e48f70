#include "editor/track/pieces/spline_piece.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "editor/model/geometry/arrow_line.h"
#include "editor/model/geometry/plan_lines.h"
#include "editor/model/view/view_transform.h"
#include "editor/track/chains/track_property_sink.h"
#include "editor/track/pieces/curve_piece.h"
#include "editor/track/pieces/tangent_piece.h"
#include "editor/track/pieces/track_drawing.h"
#include "editor/track/pieces/track_profile.h"

namespace tilvane {
namespace {

constexpr double kPi = 3.14159265358979323846;
// How far ahead of a straight's start the second point of its line is taken.
constexpr double kLineReach = 500.0;
// A straight through the very point the incoming one starts from has no corner to
// round: it is skipped like a parallel one.
constexpr double kCornerTolerance = 1e-6;
// The farthest corner a set is rounded at: track any longer counts as open-ended.
constexpr double kFarthestCorner = kOpenEndedLimit;
// New control points lie this far apart, and a new set's curve and tangent start so.
constexpr double kPointSpacing = 100.0;
constexpr double kNewCurveRadius = 500.0;
constexpr double kNewTangentLength = 100.0;

constexpr plat::Colour kControlPointColour = plat::Rgb(255, 0, 0);
constexpr int kCircleRadius = 5;
constexpr int kSquareSide = 6;
// Control points and arrows are drawn only this near the canvas's clip: the editor
// zooms in far enough to put them 10^8 pixels away.
constexpr double kMarkMarginPixels = 1000.0;
// GDI's dash period, as the track lines keep it.
constexpr double kDashPeriod = 24.0;

// The plan direction of a heading, as the placement frame lays it.
Vec3 Forward(double heading) {
    Vec3 v = CTrackPiece::PlaceLocal(Vec3{}, {0, heading, 0}, {0, 0, 1});
    v.y = 0;
    return v;
}

// The plan direction to the right of a heading.
Vec3 Right(double heading) {
    Vec3 v = CTrackPiece::PlaceLocal(Vec3{}, {0, heading, 0}, {1, 0, 0});
    v.y = 0;
    return v;
}

Vec3 UnitPlan(const Vec3& from, const Vec3& to) {
    Vec3 v{to.x - from.x, 0, to.z - from.z};
    v.Normalize();
    return v;
}

// The fillet of one control-point set, in the fit's local plan frame.
struct Fillet {
    Vec3 centre;
    double radius = 0;
    double angle = 0;
};

// The fillet between the line from s through ahead and the line p1 -> p2 whose arc
// comes nearest p0. False when the lines are parallel, the second passes through s or
// crosses the first behind s, or the construction has no finite point.
bool FitFillet(const Vec3& s, const Vec3& ahead, const Vec3& p0, const Vec3& p1, const Vec3& p2,
               Fillet& out) {
    double a1, b1, c1, a2, b2, c2;
    MakeLine(a1, b1, c1, s, ahead);
    MakeLine(a2, b2, c2, p1, p2);
    const Vec3 d2 = UnitPlan(p1, p2);
    Vec3 corner;
    if (!IntersectLines(corner, a1, b1, c1, a2, b2, c2)) return false;
    const double d = GetPointDistance(s, corner);
    if (!(d >= kCornerTolerance)) return false;
    // Nearly parallel straights meet far beyond any route: track rounded there would be
    // longer than open-ended track, and so far out rounding alone parts its pieces. Such
    // a set is skipped like a parallel one.
    if (!(d <= kFarthestCorner)) return false;
    const Vec3 u = UnitPlan(s, corner);
    // A corner behind the start cannot be rounded ahead of it: the fillet would turn the
    // wrong way and end far off the straight. Such a set is skipped like a parallel one.
    if (u.Dot(UnitPlan(s, ahead)) <= 0) return false;

    // The largest fillet touches the incoming line at s and the outgoing one at q, as
    // far from the corner; every smaller one has its centre between g and the corner.
    Vec3 q;
    OffsetPoint(q, corner, d2, d);
    double pa1, pb1, pc1, pa2, pb2, pc2;
    MakePerpendicularLine(a1, b1, c1, pa1, pb1, pc1, s);
    MakePerpendicularLine(a2, b2, c2, pa2, pb2, pc2, q);
    Vec3 g;
    if (!IntersectLines(g, pa1, pb1, pc1, pa2, pb2, pc2)) return false;
    const double largest = GetPointDistance(g, s);
    const Vec3 f = UnitPlan(g, corner);

    Vec3 c;
    double r = 0, e = 0;
    const auto tryAt = [&](double t, Vec3& centre, double& radius, double& error) {
        OffsetPoint(centre, g, f, t);
        radius = std::fabs(GetLineDistance(a1, b1, c1, centre));
        error = GetCircleDistance(p0, centre, radius);
    };
    // Coarse: from the largest fillet towards the corner while the arc comes nearer
    // p0, in 100 m steps, 10 m once the radius is below 200 m, stopping at 50 m. Each
    // try is compared with the one before it.
    double t = 0, step = 100.0, previous = 100000.0;
    for (int i = 0; i < CSplinePiece::kMaxFitSteps; ++i) {
        tryAt(t, c, r, e);
        const bool improved = r > 50.0 && e < previous;
        previous = e;
        if (r < 200.0) step = 10.0;
        t += step;
        if (!improved) break;
    }
    // Fine: back from the last centre tried in 1 m steps while it improves; the centre
    // that ends the walk is the one used. The walk stays within the largest fillet less
    // 1 m: a centre beyond that is not taken.
    t -= step;
    const double limit = largest - 1.0;
    for (int i = 0; i < CSplinePiece::kMaxFitSteps; ++i) {
        Vec3 nextCentre;
        double nextRadius, nextError;
        tryAt(t - 1.0, nextCentre, nextRadius, nextError);
        if (!(nextRadius <= limit)) break;
        t -= 1.0;
        c = nextCentre;
        r = nextRadius;
        const bool improved = nextError < previous;
        previous = nextError;
        if (!improved) break;
    }
    if (!std::isfinite(c.x) || !std::isfinite(c.z) || !std::isfinite(r)) return false;

    out.centre = c;
    out.radius = r;
    // Rounding can take the dot product of two unit vectors just past 1.
    out.angle = std::acos(std::clamp(u.Dot(d2), -1.0, 1.0));
    Vec3 cross;
    cross.SetCross(u, d2);
    if (cross.y < 0) out.angle = -out.angle;
    return true;
}

}  // namespace

CSplinePiece::CSplinePiece(const TrackEnvironment& env, const Vec3& at, const Vec3& orient)
    : CompoundTrackPiece(env) {
    start = at;
    orientation = orient;
    children.AppendPiece(new CTangentPiece(env, 0.0, start, orientation));
    children.Recompute();
    AddControlPoints();
    Recompute();
}

CSplinePiece::~CSplinePiece() {
    children.DeletePieces();
}

CTrackPiece* CSplinePiece::Child(int n) const {
    CTrackPiece* p = children.firstPiece;
    for (int i = 0; i < n && p != nullptr; ++i) p = p->next;
    return n >= 0 ? p : nullptr;
}

void CSplinePiece::LayChildrenFrom(CTrackPiece* from) {
    for (CTrackPiece* p = from; p != nullptr; p = p->next) {
        if (p->previous == nullptr) continue;
        Vec3 end, endOrientation;
        if (!p->previous->GetEnd(end, endOrientation)) continue;
        p->start = end;
        p->orientation = endOrientation;
        p->Recompute();
    }
}

void CSplinePiece::CarryControlPoints(const Vec3& fromStart, double fromHeading) {
    if (fromStart.x == start.x && fromStart.z == start.z && fromHeading == orientation.y) return;
    // Each point keeps its distance ahead of the start and to its right.
    const Vec3 ahead0 = Forward(fromHeading), right0 = Right(fromHeading);
    const Vec3 ahead1 = Forward(orientation.y), right1 = Right(orientation.y);
    for (PlanPoint& p : controlPoints) {
        const Vec3 v{p.x - fromStart.x, 0, p.z - fromStart.z};
        const double along = v.Dot(ahead0), across = v.Dot(right0);
        p.x = start.x + along * ahead1.x + across * right1.x;
        p.z = start.z + along * ahead1.z + across * right1.z;
    }
}

void CSplinePiece::Fit() {
    CTrackPiece* tangent = children.firstPiece;
    if (tangent == nullptr) return;
    // The first tangent lies where the last fit laid the spline. A spline laid again
    // somewhere else (re-laid behind the track before it, moved with its chain) takes
    // its control points along, so it keeps its shape as tangents and curves keep their
    // sizes: left behind, they would bend it anywhere, or far beyond any route.
    CarryControlPoints(tangent->start, tangent->orientation.y);
    tangent->start = start;
    tangent->orientation = orientation;
    tangent->Recompute();

    // The fit works relative to the spline's start: at world coordinates of 10^7 m the
    // line coefficients would otherwise lose centimetres.
    const Vec3 origin{start.x, 0, start.z};
    const auto local = [&](double x, double z) { return Vec3{x - origin.x, 0, z - origin.z}; };
    Vec3 s{};
    Vec3 ahead;
    OffsetPoint(ahead, s, Forward(orientation.y), kLineReach);

    CTrackPiece* lastLaid = tangent;
    const int sets = ControlPointCount() / 3;
    for (int k = 0; k < sets; ++k) {
        CTrackPiece* curve = tangent->next;
        if (curve == nullptr || curve->next == nullptr) break;
        CTrackPiece* after = curve->next;
        const PlanPoint* set = &controlPoints[std::size_t(3 * k)];
        Fillet fillet;
        // A set without a corner leaves the tangent, S and A for the next set.
        if (!FitFillet(s, ahead, local(set[0].x, set[0].z), local(set[1].x, set[1].z),
                       local(set[2].x, set[2].z), fillet))
            continue;

        double a1, b1, c1;
        MakeLine(a1, b1, c1, s, ahead);
        Vec3 foot;
        GetPerpendicularFoot(foot, a1, b1, c1, fillet.centre);
        tangent->SetLength(GetPointDistance(s, foot));
        tangent->Recompute();

        Vec3 end, endOrientation;
        tangent->GetEnd(end, endOrientation);
        curve->start = end;
        curve->orientation = endOrientation;
        curve->SetRadius(fillet.radius);
        curve->SetAngle(fillet.angle);
        curve->Recompute();

        curve->GetEnd(end, endOrientation);
        after->start = end;
        after->orientation = endOrientation;
        after->Recompute();

        s = local(end.x, end.z);
        OffsetPoint(ahead, s, Forward(endOrientation.y), kLineReach);
        tangent = after;
        lastLaid = after;
    }
    // Children no set was fitted onto (the sets were skipped) follow on from the last
    // one laid, so that no gap opens in the spline.
    LayChildrenFrom(lastLaid->next);
    children.Recompute();
}

DRect CSplinePiece::ComputeBounds() {
    DRect r = children.ComputeBounds();
    for (const PlanPoint& p : controlPoints) r.Include(p.x, p.z);
    bounds = r;
    children.GetElevationRange(start.y, elevationMin, elevationMax);
    return bounds;
}

double CSplinePiece::NearestPoint(PlanPoint p, double threshold, PlanPoint& foot,
                                  PlanPoint& snapped) {
    return children.NearestPoint(p, threshold, foot, snapped);
}

void CSplinePiece::DrawPlan(const DRect& viewRect, plat::Canvas& dc,
                            const ViewTransform& view) const {
    DRect overlap;
    if (!DRect::Intersect(overlap, bounds, viewRect)) return;
    children.Draw(viewRect, dc, view);
    if (GetSelectionState() == kSelectionNone || !view.Usable()) return;

    // The area near the canvas's clip, in pixels and in world metres.
    const plat::Rect clip = dc.Clip();
    const double m = kMarkMarginPixels;
    const auto nearClip = [&](plat::Point p) {
        return p.x >= clip.left - m && p.x <= clip.right + m && p.y >= clip.top - m &&
               p.y <= clip.bottom + m;
    };
    double wx0, wz0, wx1, wz1;
    ScreenPointToWorld(int(clip.left - m), int(clip.bottom + m), view, wx0, wz0);
    ScreenPointToWorld(int(clip.right + m), int(clip.top - m), view, wx1, wz1);

    const plat::Brush oldBrush = dc.SetBrush(plat::Brush::None());
    {
        ScopedPen pen(dc, plat::Pen::Solid(kControlPointColour));
        for (std::size_t i = 0; i < controlPoints.size(); ++i) {
            const plat::Point c = WorldPointToScreen(controlPoints[i].x, controlPoints[i].z, view);
            if (!nearClip(c)) continue;
            if (i % 3 == 0) {
                dc.Ellipse({c.x - kCircleRadius, c.y - kCircleRadius, c.x + kCircleRadius,
                            c.y + kCircleRadius});
            } else {
                const int h = kSquareSide / 2;
                dc.Rectangle({c.x - h, c.y - h, c.x + h, c.y + h});
            }
        }
    }
    {
        // From each P1 a dashed arrow to its P2: the direction of the straight after
        // the set's curve. Only the part near the view is drawn, the head when its
        // point is there.
        ScopedPen pen(dc, plat::Pen::Dashed(kControlPointColour));
        const ArrowParams arrow{10, float(kPi / 4), 0};
        for (std::size_t i = 1; i + 1 < controlPoints.size(); i += 3) {
            const PlanPoint a = controlPoints[i], b = controlPoints[i + 1];
            double t0 = 0, t1 = 1;
            if (!ClipSegment(a.x, a.z, b.x, b.z, std::min(wx0, wx1), std::min(wz0, wz1),
                             std::max(wx0, wx1), std::max(wz0, wz1), t0, t1))
                continue;
            const double major =
                std::max(std::fabs(b.x - a.x), std::fabs(b.z - a.z)) / view.metresPerPixel;
            if (t0 > 0 && major > 0)
                t0 = std::floor(t0 * major / kDashPeriod) * kDashPeriod / major;
            const PlanPoint from{a.x + t0 * (b.x - a.x), a.z + t0 * (b.z - a.z)};
            dc.MoveTo(WorldPointToScreen(from.x, from.z, view));
            if (t1 >= 1) {
                const plat::Point head = WorldPointToScreen(b.x, b.z, view);
                DrawArrowLineXY(dc, head.x, head.y, arrow);
            } else {
                const PlanPoint to{a.x + t1 * (b.x - a.x), a.z + t1 * (b.z - a.z)};
                dc.LineTo(WorldPointToScreen(to.x, to.z, view));
            }
        }
    }
    dc.SetBrush(oldBrush);
}

int CSplinePiece::GetTurnDirection() const {
    return children.GetTurnDirection();
}

int CSplinePiece::DrawProfile(double distance, const ProfileFrame& frame, plat::Canvas& dc,
                              int previousTurn, int direction) const {
    if (!ProfileSpanVisible(frame, distance, GetLength(), direction)) return 0;
    // Run backwards the piece spans the length before `distance`; the children's chain
    // is handed the near end of that span and draws from its far end itself.
    const double from = direction < 0 ? distance - GetLength() : distance;
    return children.DrawProfile(from, frame, dc, previousTurn, direction);
}

DRect CSplinePiece::Recompute() {
    Fit();
    return ComputeBounds();
}

bool CSplinePiece::GetEnd(Vec3& position, Vec3& endOrientation) const {
    return children.GetEnd(position, endOrientation);
}

void CSplinePiece::GetSectionInfo(TrackSectionInfo& info) const {
    info = {};
    if (selectedControlPoint <= 0) {
        info.length = GetLength();
        info.lengthState = 1;
        return;
    }
    const int set = (selectedControlPoint - 1) / 3;
    TrackSectionInfo part;
    if (const CTrackPiece* tangent = Child(2 * set)) {
        tangent->GetSectionInfo(part);
        info.length = part.length;
    }
    if (const CTrackPiece* curve = Child(2 * set + 1)) {
        curve->GetSectionInfo(part);
        info.radius = part.radius;
        info.angle = part.angle;
    }
    info.lengthState = info.radiusState = info.angleState = 1;
}

int CSplinePiece::SetSelectionState(int state) {
    const int result = CGroupedTrackPiece::SetSelectionState(state);
    children.SetSelectionState(GetSelectionState());
    if (state == kSelectionNone) selectedControlPoint = 0;
    return result;
}

int CSplinePiece::HitControlPoint(const DRect& query, PlanPoint& point) {
    for (std::size_t i = 0; i < controlPoints.size(); ++i) {
        if (DRect::PtIn(query, controlPoints[i].x, controlPoints[i].z) == 0) continue;
        point = controlPoints[i];
        return int(i) + 1;
    }
    return 0;
}

void CSplinePiece::MoveControlPoint(const Vec3& displacement, int index) {
    if (index < 1 || index > ControlPointCount()) return;
    const std::size_t i = std::size_t(index - 1);
    controlPoints[i].x += displacement.x;
    controlPoints[i].z += displacement.z;
    if (i % 3 == 1) {
        controlPoints[i + 1].x += displacement.x;
        controlPoints[i + 1].z += displacement.z;
    }
    Fit();
    selectedControlPoint = index;
}

bool CSplinePiece::AddControlPoints() {
    Vec3 end = start, endOrientation = orientation;
    children.GetEnd(end, endOrientation);
    try {
        controlPoints.reserve(controlPoints.size() + 3);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const double turns[] = {kPi / 32, kPi / 8, kPi / 4};
    Vec3 at = end;
    for (double turn : turns) {
        OffsetPoint(at, at, Forward(endOrientation.y + turn), kPointSpacing);
        controlPoints.push_back({at.x, at.z});
    }

    CTrackPiece* last = children.GetLastPiece();
    Vec3 from = start, fromOrientation = orientation;
    if (last != nullptr) last->GetEnd(from, fromOrientation);
    auto* curve = new CCurvePiece(Environment(), kNewCurveRadius, kPi / 4, from, fromOrientation);
    curve->Recompute();
    children.AppendPiece(curve);
    curve->GetEnd(from, fromOrientation);
    auto* tangent = new CTangentPiece(Environment(), kNewTangentLength, from, fromOrientation);
    tangent->Recompute();
    children.AppendPiece(tangent);

    Fit();
    children.Recompute();
    return true;
}

void CSplinePiece::FillProperties(TrackPropertySink& tree, bool refreshOnly) {
    FillTypeProperty(tree, refreshOnly, "Spline Track");
    if (!refreshOnly) {
        tree.AddUnitValue(kTrackRowTotalLength, "Total Length", "Total Spline Length",
                          TrackQuantity::Length, kDisplayUnitLength);
        tree.AddUnitValue(kTrackRowLength, "Length", "Preceeding Tangent Length",
                          TrackQuantity::Length, kDisplayUnitLength);
        tree.AddUnitValue(kTrackRowRadius, "Radius", "Current Curve Radius",
                          TrackQuantity::Curvature, kDisplayUnitRadius);
        tree.AddUnitValue(kTrackRowDelta, "Delta", "Current Curve Angle", TrackQuantity::Angle,
                          kDisplayUnitAngle);
        tree.AddStatic(kTrackRowControlPoints, "Control Points", "Number of Control Point Sets");
    }
    double length = 0, radius = 0, angle = 0;
    if (selectedControlPoint > 0) {
        const int set = (selectedControlPoint - 1) / 3;
        if (const CTrackPiece* tangent = Child(2 * set)) length = tangent->GetLength();
        if (const CTrackPiece* curve = Child(2 * set + 1)) {
            radius = curve->GetRadius();
            angle = curve->GetAngle();
        }
    }
    const struct {
        int id;
        double value;
    } values[] = {{kTrackRowTotalLength, GetLength()},
                  {kTrackRowLength, length},
                  {kTrackRowRadius, radius},
                  {kTrackRowDelta, angle}};
    for (const auto& v : values) {
        if (!tree.Find(v.id)) continue;
        tree.SetDouble(v.id, v.value);
        tree.SetReadOnly(v.id, true);
    }
    if (tree.Find(kTrackRowControlPoints)) tree.SetReadOnly(kTrackRowControlPoints, true);
    FillBaseProperties(tree, refreshOnly);
}

}  // namespace tilvane
