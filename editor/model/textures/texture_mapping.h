// How a patch maps its main texture: a 2 × 2 matrix (entries [0][0], [0][1], [1][0],
// [1][1] of a Matrix4) and offsets U, V. For a point at (x, y) in patch units (16 across
// the patch, x from the west edge, y from the north edge) the texture coordinates are
// s = U + [0][0] x + [0][1] y and t = V + [1][0] x + [1][1] y, repeating with period 1.
//
// Users edit scales, shears and a rotation instead; these functions turn one into the
// other and decide the standard-mapping flag: the texture covers the patch exactly once,
// turned by quarter turns and possibly mirrored, so the renderer may use a plain copy.
#pragma once

#include <cstddef>

#include "editor/model/geometry/matrix4.h"

namespace tilvane {

inline constexpr double kStandardTextureScale = 0.0625;  // one texture across 16 units

// A patch's texture matrix as the patch keeps it: the four entries [0][0], [0][1],
// [1][0], [1][1]. The patch's full Matrix4 is the identity everywhere else (nothing
// that composes or edits a mapping changes the other entries), so a route's hundreds
// of thousands of patches hold these four instead of sixteen doubles; ToMatrix4 gives
// the full matrix for the code that wants one.
struct TextureMatrix {
    double e[4] = {1, 0, 0, 1};  // [0][0], [0][1], [1][0], [1][1]

    TextureMatrix() = default;
    TextureMatrix(double m00, double m01, double m10, double m11) : e{m00, m01, m10, m11} {}
    // The block of a full matrix; its other entries are dropped.
    explicit TextureMatrix(const Matrix4& full) : e{full.m[0], full.m[1], full.m[4], full.m[5]} {}
    Matrix4 ToMatrix4() const {
        Matrix4 full;
        full.m[0] = e[0];
        full.m[1] = e[1];
        full.m[4] = e[2];
        full.m[5] = e[3];
        return full;
    }
    void SetIdentity() { *this = TextureMatrix(); }
    bool operator==(const TextureMatrix&) const = default;
};

// Builds the matrix from the five values; sets *standard when the pointer is not null.
// uv points at U followed by V.
void ComposeTextureMatrix(Matrix4* matrix, const float* uv, float scaleX, float scaleY,
                          float shearX, float shearY, float rotation, int* standard);
void ComposeTextureMatrix(TextureMatrix* matrix, const float* uv, float scaleX, float scaleY,
                          float shearX, float shearY, float rotation, int* standard);
// Only the flag, for a null matrix.
inline void ComposeTextureMatrix(std::nullptr_t, const float* uv, float scaleX, float scaleY,
                                 float shearX, float shearY, float rotation, int* standard) {
    ComposeTextureMatrix(static_cast<Matrix4*>(nullptr), uv, scaleX, scaleY, shearX, shearY,
                         rotation, standard);
}

// Fills the five values and the flag from the matrix (a copy). A mirror in X comes back
// as a half turn with a mirror in Y; the two directions are not exact inverses.
void DecomposeTextureMatrix(Matrix4 matrix, const float* uv, float* scaleX, float* scaleY,
                            float* shearX, float* shearY, float* rotation, int* standard);
void DecomposeTextureMatrix(const TextureMatrix& matrix, const float* uv, float* scaleX,
                            float* scaleY, float* shearX, float* shearY, float* rotation,
                            int* standard);

// Element [row][col] of a texture matrix.
inline double& TexEntry(Matrix4& m, int row, int col) {
    return m.m[row * 4 + col];
}
inline double TexEntry(const Matrix4& m, int row, int col) {
    return m.m[row * 4 + col];
}
inline double& TexEntry(TextureMatrix& m, int row, int col) {
    return m.e[row * 2 + col];
}
inline double TexEntry(const TextureMatrix& m, int row, int col) {
    return m.e[row * 2 + col];
}

}  // namespace tilvane
