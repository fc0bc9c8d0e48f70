#include "editor/model/geometry/matrix4.h"

#include <cmath>
#include <utility>

namespace tilvane {

void Matrix4::SetIdentity() {
    *this = Matrix4{};
}

void Matrix4::Transpose() {
    for (int r = 0; r < 4; ++r)
        for (int c = r + 1; c < 4; ++c) std::swap(m[r * 4 + c], m[c * 4 + r]);
}

void Matrix4::SetProduct(const Matrix4& a, const Matrix4& b) {
    // Into a temporary, so a or b may be this matrix.
    double r[16];
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += b.m[row * 4 + k] * a.m[k * 4 + col];
            r[row * 4 + col] = sum;
        }
    for (int k = 0; k < 16; ++k) m[k] = r[k];
}

void Matrix4::SetTranslation(double x, double y, double z) {
    SetIdentity();
    m[12] = x;
    m[13] = y;
    m[14] = z;
}

void Matrix4::Translate(double x, double y, double z) {
    m[12] += x * m[0] + y * m[4] + z * m[8];
    m[13] += x * m[1] + y * m[5] + z * m[9];
    m[14] += x * m[2] + y * m[6] + z * m[10];
}

void Matrix4::TranslateBack(const Vec3& v) {
    Translate(-v.x, -v.y, -v.z);
}

void Matrix4::Scale(double sx, double sy, double sz) {
    for (int c = 0; c < 4; ++c) {
        m[c] *= sx;
        m[4 + c] *= sy;
        m[8 + c] *= sz;
    }
}

namespace {

// Replaces rows i and j by (c * row i + s * row j) and (c * row j - s * row i): the
// shared step of the three rotations.
void RotateRows(double* m, int i, int j, double c, double s) {
    for (int col = 0; col < 4; ++col) {
        const double ri = m[i * 4 + col];
        const double rj = m[j * 4 + col];
        m[i * 4 + col] = c * ri + s * rj;
        m[j * 4 + col] = c * rj - s * ri;
    }
}

}  // namespace

void Matrix4::RotateX(double a) {
    RotateRows(m, 1, 2, std::cos(a), std::sin(a));
}

// Ry has rows (c, 0, -s), (0, 1, 0), (s, 0, c): row 0' = c row 0 - s row 2.
void Matrix4::RotateY(double a) {
    RotateRows(m, 0, 2, std::cos(a), -std::sin(a));
}

void Matrix4::RotateZ(double a) {
    RotateRows(m, 0, 1, std::cos(a), std::sin(a));
}

void Matrix4::GetColumn(Vec3& out, int i) const {
    out = {m[i], m[4 + i], m[8 + i]};
}

void Matrix4::TransformPoint(Vec3& out, const Vec3& p) const {
    out = {p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12],
           p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
           p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]};
}

}  // namespace tilvane
