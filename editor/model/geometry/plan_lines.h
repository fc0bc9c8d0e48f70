// Straight lines and circles in the horizontal plane (world x and z), for fitting the
// spline track's curves. A line is A x + B z + C = 0. Only x and z of the points are
// read; points made here have y = 0.
#pragma once

#include "editor/model/geometry/vec3.h"

namespace tilvane {

// The line through p1 and p2: A = z2 - z1, B = x1 - x2, C = z1 x2 - z2 x1.
void MakeLine(double& a, double& b, double& c, const Vec3& p1, const Vec3& p2);

// Signed distance of p from the line; 0 for the degenerate line A = B = 0.
double GetLineDistance(double a, double b, double c, const Vec3& p);

// The foot of the perpendicular from p on the line; (0, 0, 0) for A = B = 0.
void GetPerpendicularFoot(Vec3& out, double a, double b, double c, const Vec3& p);

// The line through p perpendicular to the given one. A zero A or B stands in as a huge
// coefficient (-1e43, 1e42) so that axis-parallel lines still come out right.
void MakePerpendicularLine(double a, double b, double c, double& outA, double& outB, double& outC,
                           const Vec3& p);

// The crossing of two lines. False, with out untouched, for parallel lines (and lines
// so nearly parallel that the crossing is not a finite point).
bool IntersectLines(Vec3& out, double a1, double b1, double c1, double a2, double b2, double c2);

// p + t d in plan.
void OffsetPoint(Vec3& out, const Vec3& p, const Vec3& d, double t);

double GetPointDistance(const Vec3& p1, const Vec3& p2);

// Distance from p to the nearest point of the circle (centre, radius). For p at the
// centre (closer than 1e-10) the direction is undefined and the centre itself counts
// as the nearest point, giving 0.
double GetCircleDistance(const Vec3& p, const Vec3& centre, double radius);

}  // namespace tilvane
