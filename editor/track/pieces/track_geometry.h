// Plan geometry that the piece kinds share: the nearest point on a straight line or a
// chord, and the sampled circular arc of curves and curved MSTS sections.
//
// Nearest points are computed by projecting onto the line's direction rather than
// through its slope: a slope of an exactly north-south line is infinite, and at world
// coordinates of 10^7 m a stand-in slope loses every digit of the distance. A foot
// "within the chord" is tested along the chord (0 <= t <= 1), so a chord lying exactly
// north-south or east-west, whose x or z range has no width, can still be picked.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "editor/model/geometry/matrix4.h"
#include "editor/model/geometry/vec3.h"
#include "editor/track/chains/track_piece.h"

namespace tilvane {

struct LineFoot {
    double distance = 0;      // from the point to the line through a and b
    PlanPoint foot;           // the foot of the perpendicular on that line
    double t = 0;             // foot = a + t (b - a)
    bool degenerate = false;  // a and b coincide: distance and foot are a's
};

// The nearest point of the whole line through a and b (its ends are not tested).
LineFoot NearestOnLine(PlanPoint a, PlanPoint b, PlanPoint p);

// The nearest point of the chord a -> b when its foot lies on the chord, its ends and
// `tolerance` metres beyond them included; false for a chord of no length.
bool NearestOnChord(PlanPoint a, PlanPoint b, PlanPoint p, double tolerance, LineFoot& out);

inline PlanPoint Plan(const Vec3& v) {
    return {v.x, v.z};
}
inline PlanPoint Plan(PlanPoint p) {
    return p;
}
double PlanDistance(PlanPoint a, PlanPoint b);

// The chord of the polyline through `points` (PlanPoints, or Vec3s by their plan) whose
// foot lies nearest to `p` and nearer than `limit`, the first such chord on a tie: its
// number (1 for points[0] -> points[1]) and the foot. Nullopt when none is that near.
struct ChordFoot {
    std::size_t chord = 0;
    LineFoot foot;
};
template <class Point>
std::optional<ChordFoot> NearestChord(const std::vector<Point>& points, PlanPoint p, double limit) {
    std::optional<ChordFoot> nearest;
    double best = limit;
    for (std::size_t i = 1; i < points.size(); ++i) {
        LineFoot f;
        if (NearestOnChord(Plan(points[i - 1]), Plan(points[i]), p, 0.0, f) && f.distance < best) {
            best = f.distance;
            nearest = ChordFoot{i, f};
        }
    }
    return nearest;
}

// Samples of an arc: int(|angle| * perRadian), at least 1, and held to a bound so that
// a nonsensical angle cannot ask for billions of points.
int ArcSampleCount(double angle, double perRadian);

// The arc point at central angle theta (0 <= theta <= |angle|) in a piece's local frame:
// (s (R - R cos theta), 0, R sin theta), R = |radius|, s = +1 for a right turn
// (angle > 0), else -1.
Vec3 ArcLocalPoint(double radius, double angle, double theta);

// The placement frame of a start and orientation, built once for many points: the
// same steps and so the same results as CTrackPiece::PlaceLocal.
class PlacementFrame {
public:
    PlacementFrame(const Vec3& start, const Vec3& orientation);
    Vec3 Apply(const Vec3& local) const;

private:
    Vec3 start_;
    Matrix4 matrix_;
};

// The start and the n arc points at theta_i = |angle| i / n, in world coordinates, laid
// from `start` with `orientation`.
void SampleArc(const Vec3& start, const Vec3& orientation, double radius, double angle, int n,
               std::vector<Vec3>& points);

}  // namespace tilvane
