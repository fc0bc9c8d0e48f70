/*
 * Checks that ComposeTextureMatrix fills the 2 x 2 texture part of a Matrix4 from scale, shear and
 * rotation, and that DecomposeTextureMatrix recovers those values from it. Both report through an
 * int flag whether the mapping counts as standard. The table test runs each case through compose,
 * then decomposes that same matrix with the same offset. Further tests pin three rules:
 * decomposition keeps a near quarter-turn angle while composition rounds it, tiny entries come out
 * as exact zeros, and without shear the decomposed values compose the same matrix again.
 */
#include "editor/model/textures/texture_mapping.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

namespace tilvane {
namespace {

// The scale that every case marked standard uses; doubling it to 0.125 ("repeating twice") already
// clears the flag.
constexpr float kS = 0.0625f;
constexpr float kPi = std::numbers::pi_v<float>;

// The five values ComposeTextureMatrix takes, in its argument order; DecomposeTextureMatrix writes
// the same five.
struct Mapping {
    float scaleX, scaleY, shearX, shearY, rotation;
};

// Matrix entries by row and column as TexEntry reads them, held as doubles so EXPECT_NEAR compares
// them directly.
struct Entries {
    double m00, m01, m10, m11;
};

Entries Of(const Matrix4& m) {
    return {TexEntry(m, 0, 0), TexEntry(m, 0, 1), TexEntry(m, 1, 0), TexEntry(m, 1, 1)};
}

TEST(TextureMapping, ComposeAndDecomposeTable) {
    struct Case {
        const char* name;
        Mapping in;
        float u, v;
        Entries matrix;  // composed
        int composedStandard;
        // Usually equals the input; the horizontal mirror shows where it does not, since a
        // negative scaleX comes back as a half turn with a negative scaleY.
        Mapping out;  // decomposed from the composed matrix
        int decomposedStandard;
    };
    const float quarter = kPi / 2;
    const Case cases[] = {
        {"plain", {kS, kS, 0, 0, 0}, 0, 0, {kS, 0, 0, kS}, 1, {kS, kS, 0, 0, 0}, 1},
        {"quarter turn",
         {kS, kS, 0, 0, quarter},
         0,
         0,
         {0, -kS, kS, 0},
         1,
         {kS, kS, 0, 0, quarter},
         1},
        {"quarter turn back",
         {kS, kS, 0, 0, -quarter},
         0,
         0,
         {0, kS, -kS, 0},
         1,
         {kS, kS, 0, 0, -quarter},
         1},
        {"vertical mirror", {kS, -kS, 0, 0, 0}, 0, 0, {kS, 0, 0, -kS}, 1, {kS, -kS, 0, 0, 0}, 1},
        {"horizontal mirror becomes half turn and vertical mirror",
         {-kS, kS, 0, 0, 0},
         0,
         0,
         {-kS, 0, 0, kS},
         1,
         {kS, -kS, 0, 0, kPi},
         1},
        {"offset near one", {kS, kS, 0, 0, 0}, 0.999f, 0, {kS, 0, 0, kS}, 1, {kS, kS, 0, 0, 0}, 1},
        {"whole offsets", {kS, kS, 0, 0, 0}, -1, 2, {kS, 0, 0, kS}, 1, {kS, kS, 0, 0, 0}, 1},
        {"half offset", {kS, kS, 0, 0, 0}, 0.5f, 0, {kS, 0, 0, kS}, 0, {kS, kS, 0, 0, 0}, 0},
        // A negative or large offset shifts the picture too, so no plain copy.
        {"negative offset", {kS, kS, 0, 0, 0}, 0, -0.3f, {kS, 0, 0, kS}, 0, {kS, kS, 0, 0, 0}, 0},
        {"offset beyond one and a half",
         {kS, kS, 0, 0, 0},
         1.6f,
         0,
         {kS, 0, 0, kS},
         0,
         {kS, kS, 0, 0, 0},
         0},
        {"repeating twice",
         {0.125f, 0.125f, 0, 0, 0},
         0,
         0,
         {0.125, 0, 0, 0.125},
         0,
         {0.125f, 0.125f, 0, 0, 0},
         0},
        {"shear", {kS, kS, 0.5f, 0, 0}, 0, 0, {kS, 0.5 * kS, 0, kS}, 0, {kS, kS, 0.5f, 0, 0}, 0},
        // Entries below 0.00001 become 0, so a hair below a quarter turn composes the
        // exact quarter turn.
        {"a hair below a quarter turn",
         {kS, kS, 0, 0, 0.9999f * quarter},
         0,
         0,
         {0, -kS, kS, 0},
         1,
         {kS, kS, 0, 0, quarter},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float uv[2] = {c.u, c.v};
        Matrix4 m;
        // Starts at -1 so a call that never writes the flag fails against both 0 and 1.
        int standard = -1;
        ComposeTextureMatrix(&m, uv, c.in.scaleX, c.in.scaleY, c.in.shearX, c.in.shearY,
                             c.in.rotation, &standard);
        const Entries e = Of(m);
        EXPECT_NEAR(e.m00, c.matrix.m00, 1e-6);
        EXPECT_NEAR(e.m01, c.matrix.m01, 1e-6);
        EXPECT_NEAR(e.m10, c.matrix.m10, 1e-6);
        EXPECT_NEAR(e.m11, c.matrix.m11, 1e-6);
        EXPECT_EQ(standard, c.composedStandard);
        // Only the 2 x 2 part is used; the rest stays identity.
        EXPECT_EQ(m.m[10], 1);
        // Indices 10 and 15 lie on the diagonal of the 16-entry array whichever order it is stored
        // in; index 2 lies off it.
        EXPECT_EQ(m.m[15], 1);
        EXPECT_EQ(m.m[2], 0);

        Mapping out{};
        int decomposed = -1;
        // The same uv goes in as for composing, so the offset affects the decomposed flag as it
        // did the composed one (the half offset clears both).
        DecomposeTextureMatrix(m, uv, &out.scaleX, &out.scaleY, &out.shearX, &out.shearY,
                               &out.rotation, &decomposed);
        EXPECT_NEAR(out.scaleX, c.out.scaleX, 1e-6);
        EXPECT_NEAR(out.scaleY, c.out.scaleY, 1e-6);
        EXPECT_NEAR(out.shearX, c.out.shearX, 1e-5);
        EXPECT_NEAR(out.shearY, c.out.shearY, 1e-6);
        EXPECT_NEAR(out.rotation, c.out.rotation, 1e-5);
        EXPECT_EQ(decomposed, c.decomposedStandard);
    }
}

// Decomposition is trusted to return the stored angle unchanged, with flag 0; feeding that angle
// back to compose rounds it to a quarter turn and gives flag 1.
TEST(TextureMapping, DecomposingTruncatesTheQuarterTurnCount) {
    // A matrix from a file is taken as it is: a hair below a quarter turn stays that,
    // and only composing rounds the count of quarter turns.
    const double a = 0.9999 * std::numbers::pi / 2;
    Matrix4 m;
    TexEntry(m, 0, 0) = kS * std::cos(a);
    TexEntry(m, 0, 1) = -kS * std::sin(a);
    TexEntry(m, 1, 0) = kS * std::sin(a);
    TexEntry(m, 1, 1) = kS * std::cos(a);
    const float uv[2] = {0, 0};
    float rotation = 0;
    int decomposed = -1, composed = -1;
    // The four null outputs show that scale and shear are optional; only rotation and the flag are
    // asked for.
    DecomposeTextureMatrix(m, uv, nullptr, nullptr, nullptr, nullptr, &rotation, &decomposed);
    EXPECT_NEAR(rotation, a, 1e-6);
    EXPECT_EQ(decomposed, 0);
    // With a null matrix, compose still reports the flag it would give the matrix.
    ComposeTextureMatrix(nullptr, uv, kS, kS, 0, 0, rotation, &composed);
    EXPECT_EQ(composed, 1);
}

// The float pi lies about 8.7e-8 above pi, so cos(kPi / 2) is about -4.4e-8. Scaled by kS that is
// about -2.7e-9, well under the 0.00001 cut, which is why an exact comparison with zero holds.
TEST(TextureMapping, SmallEntriesBecomeExactlyZero) {
    const float uv[2] = {0, 0};
    Matrix4 m;
    ComposeTextureMatrix(&m, uv, kS, kS, 0, 0, kPi / 2, nullptr);
    EXPECT_EQ(TexEntry(m, 0, 0), 0.0);
    EXPECT_EQ(TexEntry(m, 1, 1), 0.0);
}

// Without shear the values a matrix decomposes into compose it again (with shear the
// scale's sign rule may pick the other sign, a known property of the decomposition).
TEST(TextureMapping, DecomposedValuesComposeTheSameMatrix) {
    // Covers 3 x 3 scales x 8 quarter counts = 72 matrices at a quarter offset. The extra 0.1
    // radians keeps every angle off an exact quarter turn, and the quarter counts from -3 to 4
    // span more than a full turn either way.
    const float uv[2] = {0.25f, 0};
    for (float sx : {kS, -kS, 0.1f})
        for (float sy : {kS, -kS, 0.03f})
            for (int quarter = -3; quarter <= 4; ++quarter) {
                Matrix4 m;
                ComposeTextureMatrix(&m, uv, sx, sy, 0, 0, quarter * kPi / 2 + 0.1f, nullptr);
                Mapping d{};
                DecomposeTextureMatrix(m, uv, &d.scaleX, &d.scaleY, &d.shearX, &d.shearY,
                                       &d.rotation, nullptr);
                Matrix4 again;
                ComposeTextureMatrix(&again, uv, d.scaleX, d.scaleY, d.shearX, d.shearY, d.rotation,
                                     nullptr);
                // Only the 2 x 2 part is compared, since that is all compose fills.
                for (int r = 0; r < 2; ++r)
                    for (int col = 0; col < 2; ++col)
                        EXPECT_NEAR(TexEntry(again, r, col), TexEntry(m, r, col), 1e-6)
                            << sx << " " << sy << " " << quarter;
            }
}

}  // namespace
}  // namespace tilvane
