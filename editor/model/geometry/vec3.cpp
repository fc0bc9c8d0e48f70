/*
 * Holds the Vec3 operations that need cmath or Matrix4; the two matrix products read Matrix4's
 * sixteen elements directly instead of going through its TransformPoint.
 */
#include "editor/model/geometry/vec3.h"

#include <cmath>

#include "editor/model/geometry/matrix4.h"

namespace tilvane {

void Vec3::SetCross(const Vec3& a, const Vec3& b) {
    // Through temporaries, so a or b may be this vector.
    const double cx = a.y * b.z - a.z * b.y;
    const double cy = a.z * b.x - a.x * b.z;
    const double cz = a.x * b.y - a.y * b.x;
    Set(cx, cy, cz);
}

void Vec3::SetLinearCombination(const Vec3& a, const Vec3& b, double s, double t) {
    Set(s * a.x + t * b.x, s * a.y + t * b.y, s * a.z + t * b.z);
}

double Vec3::Length() const {
    return std::sqrt(x * x + y * y + z * z);
}

void Vec3::Normalize() {
    const double len = Length();
    if (len < 1e-10) {
        Set(0, 0, 0);
        return;
    }
    x /= len;
    y /= len;
    z /= len;
}

bool Vec3::IsWithin(const Vec3& v, double tol) const {
    return std::fabs(x - v.x) < tol && std::fabs(y - v.y) < tol && std::fabs(z - v.z) < tol;
}

void Vec3::TransformTransposed(Vec3& out, const Matrix4& m) const {
    const double* e = m.m;
    // Row k of the matrix dotted with the point, plus e[3 + 4k]: here the fourth column is the
    // translation, unlike Matrix4's own row-vector layout.
    out = {e[0] * x + e[1] * y + e[2] * z + e[3], e[4] * x + e[5] * y + e[6] * z + e[7],
           e[8] * x + e[9] * y + e[10] * z + e[11]};
}

void Vec3::Transform2D(Vec3& out, const Matrix4& m) const {
    const double* e = m.m;
    // Only the upper-left two-by-two block is used, so there is no translation, z is ignored and
    // the result lies in z = 0.
    out = {e[0] * x + e[1] * y, e[4] * x + e[5] * y, 0};
}

}  // namespace tilvane
