/*
 * Converts between the five user values (two scales, two shears, a rotation) and a patch's 2 × 2
 * texture matrix, and judges the standard-mapping flag in both directions. Composing scales,
 * applies the shear, rotates by minus the rotation and snaps near-zero entries. Decomposing
 * recovers the values from the matrix columns by Gram–Schmidt and restores the signs that lengths
 * lose. Both directions share one test of scales, shears and offsets.
 */
#include "editor/model/textures/texture_mapping.h"

#include <cmath>
#include <numbers>

#include "editor/model/geometry/vec3.h"

namespace tilvane {
namespace {

constexpr double kScaleTolerance = 0.0005;
constexpr double kRotationTolerance = 0.0005;
constexpr double kOffsetTolerance = 0.002;

// An offset shifts the picture unless it is (nearly) a whole number. The distance to the
// nearest integer also catches negative offsets and offsets above 1.5, which a plain copy
// would draw unshifted.
bool OffsetIsWhole(double offset) {
    // Example: -1.001 rounds to -1 at distance 0.001, so it is whole; 0.5 lies 0.5 from either
    // integer, so it is not.
    return std::fabs(offset - std::round(offset)) <= kOffsetTolerance;
}

// The tests that both directions share; only the rotation test differs.
bool ScalesShearsOffsetsStandard(double scaleX, double scaleY, double shearX, double shearY,
                                 const float* uv) {
    // Only the magnitude is compared with 0.0625, so a scale of -0.0625 (a mirror) still passes.
    if (std::fabs(std::fabs(scaleX) - kStandardTextureScale) > kScaleTolerance) return false;
    if (std::fabs(std::fabs(scaleY) - kStandardTextureScale) > kScaleTolerance) return false;
    if (std::fabs(shearX) > kScaleTolerance || std::fabs(shearY) > kScaleTolerance) return false;
    return OffsetIsWhole(uv[0]) && OffsetIsWhole(uv[1]);
}

bool NegativeSign(double v) {
    return v < 0;
}  // the sign of 0 counts as positive

}  // namespace

void ComposeTextureMatrix(Matrix4* matrix, const float* uv, float scaleX, float scaleY,
                          float shearX, float shearY, float rotation, int* standard) {
    Matrix4 m;
    m.Scale(scaleX, scaleY, 1);
    // H x M with H[0][1] = shearX, H[1][0] = shearY.
    for (int col = 0; col < 4; ++col) {
        // Both old rows are read before either is written, because the new row 1 needs the old row
        // 0.
        const double r0 = m.m[col], r1 = m.m[4 + col];
        m.m[col] = r0 + shearX * r1;
        m.m[4 + col] = shearY * r0 + r1;
    }
    m.RotateZ(-double(rotation));
    // Entries below 1e-5 become exactly 0, so a quarter turn stores 0 instead of the tiny
    // remainder cos(π/2) leaves in doubles.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            if (std::fabs(TexEntry(m, r, c)) < 0.00001) TexEntry(m, r, c) = 0;
    if (matrix != nullptr) *matrix = m;
    if (standard != nullptr) {
        // q is the rotation in quarter turns, judged against the nearest whole number: a rotation
        // of -π gives q = 2, which passes.
        const double q = std::fabs(rotation * 2 / std::numbers::pi);
        *standard = ScalesShearsOffsetsStandard(scaleX, scaleY, shearX, shearY, uv) &&
                    std::fabs(q - std::floor(q + 0.5)) <= kRotationTolerance;
    }
}

void ComposeTextureMatrix(TextureMatrix* matrix, const float* uv, float scaleX, float scaleY,
                          float shearX, float shearY, float rotation, int* standard) {
    Matrix4 full;
    ComposeTextureMatrix(&full, uv, scaleX, scaleY, shearX, shearY, rotation, standard);
    if (matrix != nullptr) *matrix = TextureMatrix(full);
}

void DecomposeTextureMatrix(const TextureMatrix& matrix, const float* uv, float* scaleX,
                            float* scaleY, float* shearX, float* shearY, float* rotation,
                            int* standard) {
    DecomposeTextureMatrix(matrix.ToMatrix4(), uv, scaleX, scaleY, shearX, shearY, rotation,
                           standard);
}

void DecomposeTextureMatrix(Matrix4 matrix, const float* uv, float* scaleX, float* scaleY,
                            float* shearX, float* shearY, float* rotation, int* standard) {
    Vec3 c0, c1, c2;
    matrix.GetColumn(c0, 0);
    matrix.GetColumn(c1, 1);
    matrix.GetColumn(c2, 2);

    double sx = c0.Length();
    c0.Normalize();
    if (sx == 0) sx = 1;
    // The part of column 1 along unit column 0 is the shear; removing it leaves a column whose
    // length is the Y scale.
    double shx = c0.Dot(c1);
    c1 = {c1.x - shx * c0.x, c1.y - shx * c0.y, c1.z - shx * c0.z};
    double sy = c1.Length();
    c1.Normalize();
    // A zero-length column gives scale 1 instead of 0, so the later division by sy stays finite.
    if (sy == 0) sy = 1;
    const double shy = c0.Dot(c2);
    const double rot = std::atan2(c0.y, c0.x);

    const double m00 = TexEntry(matrix, 0, 0), m01 = TexEntry(matrix, 0, 1);
    const double m10 = TexEntry(matrix, 1, 0), m11 = TexEntry(matrix, 1, 1);
    const double cr = std::cos(rot), sr = std::sin(rot);
    // Lengths lost their signs, so each scale takes the sign that makes its entry agree with the
    // rotation's cosine, or its sine where the cosine is near 0. Example: diagonal (-s, s) gives
    // rot = π and cos = -1, so sx stays positive; m11 = s disagrees with cos, so sy turns
    // negative.
    if (std::fabs(cr) > 0.00001) {
        if (NegativeSign(m00) != NegativeSign(cr)) sx = -sx;
    } else if (NegativeSign(m10) != NegativeSign(sr)) {
        sx = -sx;
    }
    if (std::fabs(sr) > 0.0001) {
        if (NegativeSign(m01) != NegativeSign(-sr)) sy = -sy;
    } else if (NegativeSign(m11) != NegativeSign(cr)) {
        sy = -sy;
    }
    // The shear was measured as a length along column 0; dividing by the signed Y scale turns it
    // into a factor.
    shx /= sy;

    if (scaleX) *scaleX = float(sx);
    if (scaleY) *scaleY = float(sy);
    if (shearX) *shearX = float(shx);
    if (shearY) *shearY = float(shy);
    if (rotation) *rotation = float(rot);
    if (standard != nullptr) {
        // Truncation, not rounding: a rotation a hair below a quarter turn goes to the
        // exact (slower) mapping, which draws it right either way.
        const double q = std::fabs(rot * 2 / std::numbers::pi);
        *standard = ScalesShearsOffsetsStandard(sx, sy, shx, shy, uv) &&
                    q - std::trunc(q) <= kRotationTolerance;
    }
}

}  // namespace tilvane
