/*
 * Plan-view line and circle helpers for curve fitting: a line travels as its coefficients A, B, C,
 * made by MakeLine or MakePerpendicularLine and then passed to the distance, foot and crossing
 * routines. No state is shared between calls.
 */
#include "editor/model/geometry/plan_lines.h"

#include <cmath>

namespace tilvane {

void MakeLine(double& a, double& b, double& c, const Vec3& p1, const Vec3& p2) {
    a = p2.z - p1.z;
    b = p1.x - p2.x;
    c = p1.z * p2.x - p2.z * p1.x;
}

double GetLineDistance(double a, double b, double c, const Vec3& p) {
    if (a == 0 && b == 0) return 0;
    // Dividing by the length of (A, B) turns the line value into metres; its sign tells which side
    // of the line p lies on.
    return (a * p.x + b * p.z + c) / std::sqrt(a * a + b * b);
}

void GetPerpendicularFoot(Vec3& out, double a, double b, double c, const Vec3& p) {
    const double h = a * a + b * b;
    if (h == 0) {
        out = {};
        return;
    }
    // For the line z = 0 (A = 0, B = -1, C = 0) and p = (3, _, 5), h = 1 and l = 3, so the foot is
    // (3, 0, 0).
    const double l = a * p.z - b * p.x;
    out = {(-a * c - b * l) / h, 0, (a * l - b * c) / h};
}

void MakePerpendicularLine(double a, double b, double /*c*/, double& outA, double& outB,
                           double& outC, const Vec3& p) {
    outA = a == 0 ? -1e43 : -1 / a;
    outB = b == 0 ? 1e42 : 1 / b;
    outC = -p.x * outA - p.z * outB;
}

bool IntersectLines(Vec3& out, double a1, double b1, double c1, double a2, double b2, double c2) {
    // Cramer's rule on the two equations; det is zero exactly when the (A, B) pairs are parallel.
    const double det = b1 * a2 - a1 * b2;
    if (det == 0) return false;
    const double g = 1 / det;
    const double x = g * (b2 * c1 - b1 * c2);
    const double z = g * (a1 * c2 - a2 * c1);
    if (!std::isfinite(x) || !std::isfinite(z)) return false;
    out = {x, 0, z};
    return true;
}

void OffsetPoint(Vec3& out, const Vec3& p, const Vec3& d, double t) {
    out = {p.x + t * d.x, 0, p.z + t * d.z};
}

double GetPointDistance(const Vec3& p1, const Vec3& p2) {
    const double dx = p2.x - p1.x;
    const double dz = p2.z - p1.z;
    return std::sqrt(dx * dx + dz * dz);
}

double GetCircleDistance(const Vec3& p, const Vec3& centre, double radius) {
    Vec3 towards{p.x - centre.x, 0, p.z - centre.z};
    towards.Normalize();
    const Vec3 nearest{centre.x + towards.x * radius, 0, centre.z + towards.z * radius};
    return GetPointDistance(p, nearest);
}

}  // namespace tilvane
