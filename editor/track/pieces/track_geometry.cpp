/*
 * Computes plan-view nearest points on lines and chords, and samples circular arcs into world
 * points. NearestOnChord builds on NearestOnLine's parameter t, widening the accepted 0..1 range
 * by the tolerance measured in chord lengths. SampleArc takes its count from the caller, builds
 * one PlacementFrame per arc, and places each ArcLocalPoint through it, so each sample costs one
 * matrix transform.
 */
#include "editor/track/pieces/track_geometry.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tilvane {
namespace {

// Far more points than any drawable arc needs (a full circle at 100 per radian is 629).
constexpr double kMaxArcSamples = 100000;

}  // namespace

LineFoot NearestOnLine(PlanPoint a, PlanPoint b, PlanPoint p) {
    LineFoot r;
    const double dx = b.x - a.x, dz = b.z - a.z;
    const double len2 = dx * dx + dz * dz;
    const double px = p.x - a.x, pz = p.z - a.z;
    // The negated test also catches a NaN length. A line of no length has no direction, so the
    // point's distance to a is reported instead.
    if (!(len2 > 0)) {
        r.degenerate = true;
        r.foot = a;
        r.distance = std::hypot(px, pz);
        return r;
    }
    r.t = (px * dx + pz * dz) / len2;
    r.foot = {a.x + r.t * dx, a.z + r.t * dz};
    // The cross product over the length gives the perpendicular distance without a slope. For
    // a=(0,0), b=(0,2), p=(3,1): distance is |3*2 - 1*0| / 2 = 3, and t is 2 / 4 = 0.5.
    r.distance = std::fabs(px * dz - pz * dx) / std::sqrt(len2);
    return r;
}

bool NearestOnChord(PlanPoint a, PlanPoint b, PlanPoint p, double tolerance, LineFoot& out) {
    const LineFoot f = NearestOnLine(a, b, p);
    if (f.degenerate) return false;
    // Converts the tolerance in metres into units of t. A 50 m chord with a 1 m tolerance accepts
    // t from -0.02 to 1.02.
    const double slack = tolerance / PlanDistance(a, b);
    if (f.t < -slack || f.t > 1 + slack) return false;
    out = f;
    return true;
}

double PlanDistance(PlanPoint a, PlanPoint b) {
    return std::hypot(b.x - a.x, b.z - a.z);
}

int ArcSampleCount(double angle, double perRadian) {
    const double n = std::fabs(angle) * perRadian;
    if (!(n >= 1)) return 1;  // also for NaN
    // The cast truncates, so 0.5 rad at 100 per radian gives 50 samples.
    return int(std::min(n, kMaxArcSamples));
}

Vec3 ArcLocalPoint(double radius, double angle, double theta) {
    const double r = std::fabs(radius);
    // An angle of exactly 0 counts as a left turn (side -1).
    const double side = angle > 0 ? 1.0 : -1.0;
    return {side * (r - r * std::cos(theta)), 0, r * std::sin(theta)};
}

PlacementFrame::PlacementFrame(const Vec3& start, const Vec3& o) : start_(start) {
    constexpr double kPi = 3.14159265358979323846;
    matrix_.SetTranslation(start.x, start.y, start.z);
    // The three rotations are applied in this fixed order, and reordering them changes every
    // placed point.
    matrix_.RotateY(o.y + kPi);
    matrix_.RotateX(-o.x);
    matrix_.RotateZ(-o.z);
    matrix_.TranslateBack(start);
}

Vec3 PlacementFrame::Apply(const Vec3& local) const {
    Vec3 in;
    start_.Sum(in, local);
    Vec3 out;
    matrix_.TransformPoint(out, in);
    return out;
}

void SampleArc(const Vec3& start, const Vec3& orientation, double radius, double angle, int n,
               std::vector<Vec3>& points) {
    points.clear();
    points.reserve(std::size_t(n) + 1);
    // The start is stored as given, so a positive n yields n + 1 points and n of 0 leaves only the
    // start.
    points.push_back(start);
    const double a = std::fabs(angle);
    const PlacementFrame frame(start, orientation);
    for (int i = 1; i <= n; ++i)
        points.push_back(frame.Apply(ArcLocalPoint(radius, angle, a * i / n)));
}

}  // namespace tilvane
