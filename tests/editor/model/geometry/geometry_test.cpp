/*
 * Pins down the editor's geometry conventions as exact numbers. Vec3 tests cover the normalising
 * threshold, strict equality, and out-parameter forms that may alias their inputs. Matrix4 tests
 * fix row-vector transforms: a product applies its second argument first, and every modifier
 * multiplies on the left. DRect tests cover emptiness, touching intersections, unions that skip
 * empty rectangles and growth from a point. The arrow tests check head corners both as computed
 * integer points and as pixels drawn on a canvas.
 */
#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "editor/model/geometry/arrow_line.h"
#include "editor/model/geometry/drect.h"
#include "editor/model/geometry/matrix4.h"
#include "editor/model/geometry/vec3.h"
#include "platform/canvas.h"
#include "platform/pixel_buffer.h"

namespace tilvane {
namespace {

// The absolute tolerance of 1e-12 suits the unit-sized values used here, not large coordinates.
void ExpectNear(const Vec3& v, double x, double y, double z) {
    EXPECT_NEAR(v.x, x, 1e-12);
    EXPECT_NEAR(v.y, y, 1e-12);
    EXPECT_NEAR(v.z, z, 1e-12);
}

// A length of 5e-11 is zeroed but 1e-10 becomes unit length, so the cut-off lies between them. A
// zero vector stays zero instead of turning into NaN.
TEST(Vec3, NormalizeZeroesOnlyBelowTheThreshold) {
    struct Case {
        double length;
        double expectedLength;
    };
    for (const Case& c : {Case{5e-11, 0}, Case{1e-10, 1}, Case{0, 0}, Case{3e5, 1}}) {
        // The 0.6 and 0.8 factors form a 3-4-5 triangle, so the vector's length is exactly
        // c.length.
        Vec3 v{c.length * 0.6, 0, c.length * 0.8};
        v.Normalize();
        EXPECT_NEAR(v.Length(), c.expectedLength, 1e-12) << c.length;
    }
}

TEST(Vec3, IsEqualIsStrict) {
    const Vec3 a{1, 2, 3};
    // Against the origin a difference of "exactly 1e-10" is exactly representable.
    const Vec3 origin{0, 0, 0};
    const Vec3 offX{1e-10, 0, 0}, offZ{0, 0, -1e-10}, half{0.5e-10, 0, 0};
    EXPECT_FALSE(offX.IsEqual(origin));
    EXPECT_FALSE(offZ.IsEqual(origin));
    EXPECT_TRUE(half.IsEqual(origin));
    EXPECT_TRUE(a.IsEqual(a));
    // A difference of exactly 0.5 against a tolerance of 0.5 is not within, so IsWithin is strict
    // like IsEqual.
    EXPECT_FALSE(a.IsWithin({1, 2, 3.5}, 0.5));
    EXPECT_TRUE(a.IsWithin({1, 2, 3.4}, 0.5));
}

TEST(Vec3, CrossAndOutFormsMayAliasTheirArguments) {
    Vec3 a{1, 0, 0};
    const Vec3 b{0, 1, 0};
    a.SetCross(a, b);  // x cross y = z, computed before a is overwritten
    ExpectNear(a, 0, 0, 1);

    Vec3 v{1, 2, 3};
    // The vector is both the target and the first argument; the sum (2,3,4) shows the inputs are
    // read before the write.
    v.Sum(v, Vec3{1, 1, 1});
    ExpectNear(v, 2, 3, 4);
    Vec3 out;
    // The out form writes v minus the argument into out: (2,3,4) - (2,3,4) = 0.
    v.Difference(out, Vec3{2, 3, 4});
    ExpectNear(out, 0, 0, 0);
    ExpectNear(v, 2, 3, 4);  // the out form left this vector alone
    // The result is 2 times the first vector plus -3 times the second: (2,0,0) + (0,0,-3).
    v.SetLinearCombination(Vec3{1, 0, 0}, Vec3{0, 0, 1}, 2, -3);
    ExpectNear(v, 2, 0, -3);
}

TEST(Vec3, ColumnVectorTransformsReadTheMatrixTransposed) {
    Matrix4 m;
    // The entries 1 to 16 are distinct, so the expected sums show which slot each coefficient
    // comes from.
    for (int k = 0; k < 16; ++k) m.m[k] = k + 1;
    Vec3 out;
    Vec3{1, 2, 3}.TransformTransposed(out, m);
    // Each output uses one row of four: x = m[0]*1 + m[1]*2 + m[2]*3 + m[3], so the translation
    // comes from m[3]. Transform2D keeps only the first two terms of rows 0 and 1, with no
    // translation, and sets z to 0.
    ExpectNear(out, 1 + 4 + 9 + 4, 5 + 12 + 21 + 8, 9 + 20 + 33 + 12);
    Vec3{1, 2, 3}.Transform2D(out, m);
    ExpectNear(out, 1 + 4, 5 + 12, 0);
}

TEST(Matrix4, ProductTransformsByTheSecondArgumentFirst) {
    Matrix4 a, b, r;
    a.SetTranslation(1, 0, 0);
    b.SetIdentity();
    b.RotateY(std::numbers::pi / 2);
    // Ry(pi/2) takes (1,0,0) to (0,0,-1), and the translation then moves it to (1,0,-1).
    r.SetProduct(a, b);
    Vec3 p;
    r.TransformPoint(p, Vec3{1, 0, 0});
    ExpectNear(p, 1, 0, -1);  // rotated first, then translated

    // With the order reversed, the point is first translated to (2,0,0) and then rotated to
    // (0,0,-2).
    r.SetProduct(b, a);
    r.TransformPoint(p, Vec3{1, 0, 0});
    ExpectNear(p, 0, 0, -2);
}

// Since a modifier pre-multiplies, it acts on points before everything already in the matrix.
TEST(Matrix4, ModifiersPreMultiply) {
    // Each modifier equals multiplying by its own matrix on the left.
    struct Case {
        const char* name;
        void (*apply)(Matrix4&);
    };
    const Case cases[] = {
        {"Translate", [](Matrix4& m) { m.Translate(3, -4, 5); }},
        {"TranslateBack",
         [](Matrix4& m) {
             m.TranslateBack(Vec3{-3, 4, -5});
         }},
        {"Scale", [](Matrix4& m) { m.Scale(2, 3, 4); }},
        {"RotateX", [](Matrix4& m) { m.RotateX(0.3); }},
        {"RotateY", [](Matrix4& m) { m.RotateY(0.4); }},
        {"RotateZ", [](Matrix4& m) { m.RotateZ(0.5); }},
    };
    // A base that translates and turns about two axes makes the left and right products differ, so
    // a modifier on the wrong side would fail.
    Matrix4 base;
    base.SetTranslation(7, 8, 9);
    base.RotateZ(0.25);
    base.RotateX(-0.7);
    for (const Case& c : cases) {
        Matrix4 modified = base;
        c.apply(modified);
        // The factor is built on a default-constructed Matrix4, so the test relies on the default
        // being the identity.
        Matrix4 factor;
        c.apply(factor);
        Matrix4 expected;
        expected.SetProduct(base, factor);  // factor x base
        for (int k = 0; k < 16; ++k)
            EXPECT_NEAR(modified.m[k], expected.m[k], 1e-12) << c.name << " element " << k;
        // The last entry must stay exactly 1 after every modifier, not merely close to it.
        EXPECT_EQ(modified.m[15], 1) << c.name;
    }
}

// Each quarter turn moves one axis onto another, which fixes the sign of sine in each matrix.
TEST(Matrix4, RotationsTurnTheWayTheirMatricesSay) {
    struct Case {
        int axis;
        Vec3 in;
        Vec3 out;
    };
    // Quarter turns: Rx rows (1,0,0),(0,c,s),(0,-s,c); Ry (c,0,-s),(0,1,0),(s,0,c);
    // Rz (c,s,0),(-s,c,0),(0,0,1), applied to row vectors.
    const Case cases[] = {
        {0, {0, 1, 0}, {0, 0, 1}},
        {1, {1, 0, 0}, {0, 0, -1}},
        {1, {0, 0, 1}, {1, 0, 0}},
        {2, {1, 0, 0}, {0, 1, 0}},
    };
    // As in the table, Rx takes (0,1,0) to row (0,c,s) = (0,0,1) when c is 0 and s is 1.
    for (const Case& c : cases) {
        Matrix4 m;
        if (c.axis == 0) m.RotateX(std::numbers::pi / 2);
        if (c.axis == 1) m.RotateY(std::numbers::pi / 2);
        if (c.axis == 2) m.RotateZ(std::numbers::pi / 2);
        Vec3 p;
        m.TransformPoint(p, c.in);
        ExpectNear(p, c.out.x, c.out.y, c.out.z);
    }
}

TEST(Matrix4, PieceTransformTurnsAboutTheStart) {
    // A piece at start s turned by heading + pi: the point one metre "forward" of the
    // start stays one metre from it and the start itself stays put.
    const Vec3 start{100, 5, 200};
    // The matrix is built outward: translate to start, turn, then translate back. Because
    // modifiers pre-multiply, points are first moved by -start, turned and then moved back, so the
    // turn is about the start.
    Matrix4 m;
    m.SetTranslation(start.x, start.y, start.z);
    m.RotateY(std::numbers::pi / 2 + std::numbers::pi);
    // At 3pi/2, Ry's third row (s,0,c) is (-1,0,0), so the offset (0,0,1) from the start becomes
    // (-1,0,0).
    m.TranslateBack(start);
    Vec3 p;
    m.TransformPoint(p, start);
    ExpectNear(p, start.x, start.y, start.z);
    m.TransformPoint(p, Vec3{start.x, start.y, start.z + 1});
    ExpectNear(p, start.x - 1, start.y, start.z);

    // Transposing twice must give back the exact entries, so EXPECT_EQ is used rather than a
    // tolerance.
    Matrix4 t = m;
    t.Transpose();
    t.Transpose();
    for (int k = 0; k < 16; ++k) EXPECT_EQ(t.m[k], m.m[k]);
    Vec3 column;
    // Column 1 of the row-major storage is m[1], m[5] and m[9], from the first three rows.
    m.GetColumn(column, 1);
    ExpectNear(column, m.m[1], m.m[5], m.m[9]);
}

// A rectangle is empty when its width or height is zero or negative: zero width, zero height, and
// corners given in reverse order.
TEST(DRect, EmptinessAndPointTests) {
    struct Case {
        DRect r;
        bool empty;
    };
    for (const Case& c :
         {Case{{0, 0, 0, 0}, true}, Case{{1, 2, 1, 5}, true}, Case{{1, 2, 4, 2}, true},
          Case{{4, 2, 1, 5}, true}, Case{{1, 2, 4, 5}, false}})
        EXPECT_EQ(DRect::IsEmpty(c.r), c.empty)
            << c.r.x0 << " " << c.r.y0 << " " << c.r.x1 << " " << c.r.y1;

    // PtIn answers 1 or 0 rather than bool, and it includes the edges.
    const DRect r{1, 2, 4, 5};
    EXPECT_EQ(DRect::PtIn(r, 1, 2), 1);  // edges included
    EXPECT_EQ(DRect::PtIn(r, 4, 5), 1);
    EXPECT_EQ(DRect::PtIn(r, 4.0001, 3), 0);
    EXPECT_FALSE(r.Contains(2, 1.9999));

    // Normalize swaps reversed corners so that x0 <= x1 and y0 <= y1.
    DRect n{4, 5, 1, 2};
    n.Normalize();
    EXPECT_EQ(n.x0, 1);
    EXPECT_EQ(n.y0, 2);
    EXPECT_EQ(n.x1, 4);
    EXPECT_EQ(n.y1, 5);
    // Inflate grows each side by its margin: x from 1..4 to 0..5, and y from 2..5 to 0..7.
    DRect::Inflate(n, 1, 2);
    EXPECT_EQ(n.x0, 0);
    EXPECT_EQ(n.y0, 0);
    EXPECT_EQ(n.x1, 5);
    EXPECT_EQ(n.y1, 7);
}

void ExpectRect(const DRect& r, double x0, double y0, double x1, double y1) {
    EXPECT_DOUBLE_EQ(r.x0, x0);
    EXPECT_DOUBLE_EQ(r.y0, y0);
    EXPECT_DOUBLE_EQ(r.x1, x1);
    EXPECT_DOUBLE_EQ(r.y1, y1);
}

// Touching counts as meeting, with a zero-width or zero-height result. Disjoint rectangles still
// get the reversed overlap written but answer 0. An empty input leaves out untouched.
TEST(DRect, IntersectCountsTouchingRectangles) {
    const DRect sentinel{-9, -9, -8, -8};
    struct Case {
        DRect a, b;
        int result;
        bool written;
        DRect out;
    };
    const Case cases[] = {
        {{0, 0, 2, 2}, {1, 1, 3, 3}, 1, true, {1, 1, 2, 2}},
        {{0, 0, 2, 2}, {2, 0, 4, 2}, 1, true, {2, 0, 2, 2}},  // shared edge
        {{0, 0, 2, 2}, {2, 2, 4, 4}, 1, true, {2, 2, 2, 2}},  // shared corner
        {{0, 0, 2, 2}, {3, 0, 4, 2}, 0, true, {3, 0, 2, 2}},  // apart: written, 0
        {{0, 0, 0, 2}, {0, 0, 4, 2}, 0, false, {}},           // a empty
        {{0, 0, 2, 2}, {0, 0, 4, 0}, 0, false, {}},           // b empty
    };
    for (const Case& c : cases) {
        // Starting from a sentinel shows whether Intersect wrote out at all.
        DRect out = sentinel;
        EXPECT_EQ(DRect::Intersect(out, c.a, c.b), c.result);
        const DRect& want = c.written ? c.out : sentinel;
        ExpectRect(out, want.x0, want.y0, want.x1, want.y1);
    }
    // A shared edge answers 1, yet the rectangle written is empty.
    DRect edge;
    DRect::Intersect(edge, DRect{0, 0, 2, 2}, DRect{2, 0, 4, 2});
    EXPECT_TRUE(DRect::IsEmpty(edge));
}

TEST(DRect, UnionIgnoresEmptyRectangles) {
    const DRect sentinel{-9, -9, -8, -8};
    const DRect full{1, 2, 3, 4};
    const DRect empty{};
    DRect out = sentinel;
    EXPECT_EQ(DRect::Union(out, empty, full), 1);
    ExpectRect(out, 1, 2, 3, 4);
    out = sentinel;
    EXPECT_EQ(DRect::Union(out, full, DRect{5, 5, 5, 9}), 1);
    ExpectRect(out, 1, 2, 3, 4);
    out = sentinel;
    // With both inputs empty, Union answers 0 and leaves out as it was.
    EXPECT_EQ(DRect::Union(out, empty, DRect{5, 5, 5, 9}), 0);
    ExpectRect(out, -9, -9, -8, -8);
    // The union takes the outer bounds: x 0..3 from 1..3 and 0..2, y 2..6 from 2..4 and 3..6.
    EXPECT_EQ(DRect::Union(out, full, DRect{0, 3, 2, 6}), 1);
    ExpectRect(out, 0, 2, 3, 6);
}

TEST(DRect, ExpandToPointStartsFromAnEmptyRectangle) {
    DRect r;
    // Include on a default rectangle treats it as empty and starts a 0.1-wide box at the point.
    r.Include(5, 7);
    ExpectRect(r, 5, 7, 5.1, 7.1);
    DRect::ExpandToPoint(r, 4, 9);
    ExpectRect(r, 4, 7, 5.1, 9);

    // An empty rectangle gets the same treatment as a default one: it is replaced by a 0.1 box at
    // the point.
    DRect zeroWidth{3, 3, 3, 10};
    DRect::ExpandToPoint(zeroWidth, 20, 30);  // empty: discarded, not grown
    ExpectRect(zeroWidth, 20, 30, 20.1, 30.1);
}

// Only these two colours are ever drawn or filled, so each pixel checked must be exactly one of
// them.
constexpr plat::Colour kWhite = plat::Rgb(255, 255, 255);
constexpr plat::Colour kBlack = plat::Rgb(0, 0, 0);

TEST(ArrowLine, HeadCornersLieWidthOverTanBeforeTheHead) {
    // width / tan(pi/4) = 10 before the head, corners 5 px either side of the shaft.
    const ArrowShape s = ComputeArrowShape({10, 20}, {110, 20}, ArrowParams{});
    ASSERT_TRUE(s.hasHead);
    EXPECT_EQ(s.base, (ArrowPoint{100, 20}));
    EXPECT_EQ(s.p1, (ArrowPoint{100, 25}));
    EXPECT_EQ(s.p2, (ArrowPoint{100, 15}));
}

TEST(ArrowLine, CornersTruncateTowardZero) {
    // A shaft of length sqrt(5) gives fractional corners below zero, where truncation
    // and flooring differ: k1 = 10 / sqrt(5), base (1 - 4.47.., 2 - 8.94..).
    const ArrowShape s = ComputeArrowShape({0, 0}, {1, 2}, ArrowParams{});
    ASSERT_TRUE(s.hasHead);
    // Base x is 1 - 4.47 = -3.47 and base y is 2 - 8.94 = -6.94. These truncate to -3 and -6,
    // where flooring would give -4 and -7.
    EXPECT_EQ(s.base, (ArrowPoint{-3, -6}));
    // k2 = 5 / sqrt(5): p1 = (-3 - 4.47.., -6 + 2.23..), p2 = (-3 + 4.47.., -6 - 2.23..).
    EXPECT_EQ(s.p1, (ArrowPoint{-7, -3}));
    // The corners are p1 (-7.47, -3.76), which truncates to (-7,-3), and p2 (1.47, -8.23), which
    // truncates to (1,-8).
    EXPECT_EQ(s.p2, (ArrowPoint{1, -8}));
}

// The explicit parameters give the same 45-degree, width-10 head as the shape test, so the corners
// land at (100,25) and (100,15).
TEST(ArrowLine, OutlineAndFilledHeadsOnACanvas) {
    struct Case {
        std::uint8_t filled;
        plat::Colour insideHead;  // on the shaft's line between base and head
    };
    for (const Case& c : {Case{0, kWhite}, Case{1, kBlack}}) {
        plat::PixelBuffer buffer(130, 40);
        buffer.Fill(kWhite);
        plat::Canvas dc(buffer);
        dc.SetBrush(plat::Brush::Solid(kBlack));
        dc.MoveTo({10, 20});
        DrawArrowLine(dc, {110, 20}, ArrowParams{10, 0.7853982f, c.filled});
        const int filled = c.filled;
        EXPECT_EQ(dc.CurrentPosition(), (ArrowPoint{110, 20})) << filled;
        EXPECT_EQ(buffer.GetPixel(10, 20), kBlack) << filled;
        EXPECT_EQ(buffer.GetPixel(60, 20), kBlack) << filled;
        EXPECT_EQ(buffer.GetPixel(100, 25), kBlack) << filled;
        EXPECT_EQ(buffer.GetPixel(100, 15), kBlack) << filled;
        // Pixel (104,20) lies inside the head on the shaft's line. It stays white in outline mode
        // and is painted only when the head is filled.
        EXPECT_EQ(buffer.GetPixel(104, 20), c.insideHead) << filled;
        EXPECT_EQ(buffer.GetPixel(60, 25), kWhite) << filled;
        EXPECT_EQ(buffer.GetPixel(112, 20), kWhite) << filled;
    }
}

// Each case gives no head: zero length, a zero angle whose tangent gives no finite base, or a base
// about 10 / 1e-30 pixels back, past int range.
TEST(ArrowLine, DegenerateArrowsDrawOnlyTheShaft) {
    struct Case {
        ArrowPoint tail, head;
        ArrowParams params;
    };
    const Case cases[] = {
        {{5, 5}, {5, 5}, ArrowParams{}},                 // no length
        {{0, 5}, {100, 5}, ArrowParams{10, 0.0f, 0}},    // tan 0: no finite base
        {{0, 5}, {100, 5}, ArrowParams{10, 1e-30f, 1}},  // base beyond int range
    };
    // Even without a head, the canvas position must end at the head point, as after a normal
    // arrow.
    for (const Case& c : cases) {
        EXPECT_FALSE(ComputeArrowShape(c.tail, c.head, c.params).hasHead);
        plat::PixelBuffer buffer(120, 12);
        buffer.Fill(kWhite);
        plat::Canvas dc(buffer);
        dc.MoveTo(c.tail);
        DrawArrowLineXY(dc, c.head.x, c.head.y, c.params);
        EXPECT_EQ(dc.CurrentPosition(), c.head);
        // Every black pixel in the buffer is counted, so any head drawing would push the count
        // above the shaft's length: 100 pixels for 0..99, or 0 for a zero-length arrow.
        int black = 0;
        for (int y = 0; y < buffer.Height(); ++y)
            for (int x = 0; x < buffer.Width(); ++x) black += buffer.GetPixel(x, y) == kBlack;
        EXPECT_EQ(black, c.head.x - c.tail.x);  // the shaft, end pixel excluded
    }
}

}  // namespace
}  // namespace tilvane
