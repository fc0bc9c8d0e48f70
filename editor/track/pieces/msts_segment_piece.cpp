/*
 * Implements the MSTS segment piece, whose geometry is read on every call from the section record
 * that Section() finds through the table chosen at construction. ComputeBounds is the only place
 * that fills plan_, the cached plan points that NearestPoint and DrawPlan use, so those two see
 * the geometry as of the last Recompute. DistanceAlong, DrawProfile and GetEnd read the record
 * again each time. A straight is a record with a positive length, and any other record is an arc
 * of radius and signed angle.
 */
#include "editor/track/pieces/msts_segment_piece.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "editor/model/view/view_transform.h"
#include "editor/track/chains/track_environment.h"
#include "editor/track/chains/track_property_sink.h"
#include "editor/track/pieces/track_drawing.h"
#include "editor/track/pieces/track_geometry.h"
#include "editor/track/pieces/track_profile.h"
#include "editor/track/sections/track_section.h"

namespace tilvane {
namespace {

// The search radius DistanceAlong hands NearestChord, so that a point well off the segment still
// finds its nearest chord.
constexpr double kDragThreshold = 50000.0;

}  // namespace

CMstsSegmentPiece::CMstsSegmentPiece(const TrackEnvironment& env, int section, const Vec3& at,
                                     const Vec3& orient, Table table)
    : CTrackPiece(env), sectionIndex(section), table_(table) {
    start = at;
    orientation = orient;
    // Lays plan_ and the bounds at once, so the new segment can be drawn and picked before any
    // other call.
    Recompute();
}

const TrackSection* CMstsSegmentPiece::Section() const {
    return table_ == Table::Global ? Environment().FindGlobalSection(sectionIndex)
                                   : Environment().FindSection(sectionIndex);
}

double CMstsSegmentPiece::GetLength() const {
    const TrackSection* s = Section();
    if (s == nullptr) return 0;
    // An arc's length is |angle × radius|; radius 500 and angle -0.1 give 50.
    return s->length > 0 ? s->length : std::fabs(s->angle * s->radius);
}

bool CMstsSegmentPiece::IsStraight() const {
    const TrackSection* s = Section();
    return s != nullptr && s->length > 0;
}

int CMstsSegmentPiece::GetTurnDirection() const {
    const TrackSection* s = Section();
    // Both a straight and a missing record count as no turn.
    if (s == nullptr || s->length > 0) return 0;
    return s->angle > 0 ? 1 : -1;
}

void CMstsSegmentPiece::Points(std::vector<Vec3>& points) const {
    points.clear();
    const TrackSection* s = Section();
    // The negated test also rejects a NaN length, and an arc of radius 0 gets no points.
    if (s == nullptr || !(GetLength() > 0)) return;
    if (s->length > 0) {
        points.push_back(start);
        points.push_back(PlaceLocal({0, 0, s->length}));
        return;
    }
    SampleArc(start, orientation, s->radius, s->angle, ArcSampleCount(s->angle, 100), points);
}

DRect CMstsSegmentPiece::ComputeBounds() {
    DRect::SetEmpty(bounds);
    std::vector<Vec3> points;
    Points(points);
    // Without points the range stays flat at the start height.
    elevationMin = elevationMax = start.y;
    plan_.clear();
    if (points.empty()) return bounds;  // no geometry: an empty rectangle
    plan_.reserve(points.size());
    for (const Vec3& p : points) {
        bounds.Include(p.x, p.z);
        plan_.push_back(Plan(p));
    }
    // In this order and not sorted: the chain takes in both values.
    elevationMin = start.y;
    // Start 10 and end 8 store min 10 and max 8.
    elevationMax = points.back().y;
    return bounds;
}

double CMstsSegmentPiece::NearestPoint(PlanPoint p, double threshold, PlanPoint& foot,
                                       PlanPoint& snapped) {
    // The cached points, so a segment whose record changed since the last Recompute is hit at its
    // old place.
    const std::vector<PlanPoint>& points = plan_;
    const std::optional<ChordFoot> hit = NearestChord(points, p, threshold);
    if (!hit) return kNotNear;
    // A click snaps to the nearer end; the start when the end is not strictly nearer.
    const PlanPoint a = points.front(), b = points.back();
    const PlanPoint bestFoot = hit->foot.foot;
    foot = bestFoot;
    snapped = PlanDistance(b, bestFoot) < PlanDistance(a, bestFoot) ? b : a;
    return hit->foot.distance;
}

double CMstsSegmentPiece::DistanceAlong(PlanPoint p) {
    std::vector<Vec3> points;
    Points(points);
    // The number of chords between the points.
    const int n = int(points.size()) - 1;
    const std::optional<ChordFoot> hit = NearestChord(points, p, kDragThreshold);
    if (!hit) return 0;
    // A straight scales its plan distance from the start by 1/cos(orientation.x). On an arc
    // hit->chord counts from 1: chord 3 at t 0.5 of 10 chords on a 50 arc gives 50 × 2.5 / 10 =
    // 12.5.
    return IsStraight() ? PlanDistance(Plan(start), hit->foot.foot) / std::cos(orientation.x)
                        : GetLength() * (int(hit->chord) - 1 + hit->foot.t) / n;
}

plat::Colour CMstsSegmentPiece::PlanColour() const {
    const TrackColours& colours = Environment().Colours();
    switch (GetSelectionState()) {
    case kSelectionSelected:
        return colours.selectedTrack;
    case kSelectionGroupMember:
        // A member of a selected group draws at half the selected colour.
        return HalvedColour(colours.selectedTrack);
    default:
        if (IsRoad()) return colours.roads;
        if ((flags & kTrackFlagCompiledMask) == kTrackFlagCompiledMsts) return colours.mstsTrack;
        return colours.tilvaneTrack;
    }
}

void CMstsSegmentPiece::DrawPlan(const DRect& viewRect, plat::Canvas& dc,
                                 const ViewTransform& view) const {
    DRect overlap;
    // Nothing is drawn without plan points, when the bounds miss the view, or when the view cannot
    // be used.
    if (plan_.empty() || !DRect::Intersect(overlap, bounds, viewRect) || !view.Usable()) return;
    ScopedPen pen(dc, plat::Pen::Solid(PlanColour()));
    DrawPlanPolyline(dc, view, viewRect, plan_);
}

int CMstsSegmentPiece::DrawProfile(double g, const ProfileFrame& frame, plat::Canvas& dc,
                                   int previousTurn, int direction) const {
    const TrackSection* s = Section();
    const double total = GetLength();
    // Without geometry there is nothing to draw and no turn of its own.
    if (s == nullptr || !(total > 0)) return previousTurn;
    const int turn = GetTurnDirection();
    if (!ProfileSpanVisible(frame, g, total, direction)) return turn;  // as a curve does
    // With direction -1 the band runs from g back to g - total.
    DrawProfileBand(dc, frame, g, g + total * direction, previousTurn, turn);
    const bool selected = GetSelectionState() != kSelectionNone;
    const TrackEnvironment& env = Environment();
    std::vector<ProfileSample> terrain;
    std::vector<ProfileSample> track;
    if (s->length > 0) {
        // About one terrain sample every 10 units, at least 1 and at most 1e7 chords: length 25
        // gives k 2 and samples at 0, 12.5 and 25.
        const int k = std::max(1, int(std::min(s->length * 0.1, 1e7)));
        for (int i = 0; i <= k; ++i) {
            const double along = s->length * i / k;
            const Vec3 p = PlaceLocal({0, 0, along});
            terrain.push_back({g + along * direction, env.TerrainElevation(p.x, p.z)});
        }
        const Vec3 end = PlaceLocal({0, 0, s->length});
        // The straight's height line needs only its two ends.
        track = {{g, start.y}, {g + s->length * direction, end.y}};
    } else {
        const double r = std::fabs(s->radius), a = std::fabs(s->angle);
        // The terrain uses a coarser count than Points, and theta runs over the angle's magnitude
        // so the profile distance r·theta grows for either turn.
        const int k = ArcSampleCount(s->angle, 10);
        terrain.push_back({g, env.TerrainElevation(start.x, start.z)});
        for (int i = 1; i <= k; ++i) {
            const double theta = a * i / k;
            const Vec3 p = PlaceLocal(ArcLocalPoint(s->radius, s->angle, theta));
            terrain.push_back({g + r * theta * direction, env.TerrainElevation(p.x, p.z)});
        }
        std::vector<Vec3> points;
        Points(points);
        const int n = int(points.size()) - 1;
        // Point i of the n chords is placed at the fraction i/n of the arc length r·a.
        for (int i = 0; i <= n; ++i)
            track.push_back({g + r * (a * i / n) * direction, points[std::size_t(i)].y});
    }
    DrawProfileTerrain(dc, frame, terrain);
    DrawProfileTrack(dc, frame, selected, track);
    return turn;
}

bool CMstsSegmentPiece::GetEnd(Vec3& position, Vec3& endOrientation) const {
    const TrackSection* s = Section();
    position = start;
    endOrientation = orientation;
    // A segment without a record ends where it starts, so the next one in a chain is laid from the
    // same place.
    if (s == nullptr) return true;
    if (s->length > 0) {
        position = PlaceLocal({0, 0, s->length});
        return true;
    }
    position = PlaceLocal(ArcLocalPoint(s->radius, s->angle, std::fabs(s->angle)));
    // The end heading turns by the signed angle.
    endOrientation.y += s->angle;
    return true;
}

void CMstsSegmentPiece::GetSectionInfo(TrackSectionInfo& info) const {
    GetSectionSizeInfo(info, Section());
}

void CMstsSegmentPiece::FillProperties(TrackPropertySink& tree, bool refreshOnly) {
    FillTypeProperty(tree, refreshOnly, "MSTS Segment");
    FillSectionSizeProperties(tree, refreshOnly, Section());
    FillBaseProperties(tree, refreshOnly);
}

}  // namespace tilvane
