/*
 * Tests the plan-view line helpers, which work in x and z only and ignore y. MakeLine turns two
 * points into coefficients a, b and c of a*x + b*z + c = 0. Distance, foot, perpendicular and
 * intersection then all take those three numbers. The tests pin the sign of distances, the answer
 * for a degenerate line and when lines count as not meeting.
 */
#include "editor/model/geometry/plan_lines.h"

#include <cmath>

#include <gtest/gtest.h>

namespace tilvane {
namespace {

// Holds the three coefficients that the helpers pass around as separate out-parameters.
struct Line {
    double a = 0, b = 0, c = 0;
};

Line Through(Vec3 p1, Vec3 p2) {
    Line l;
    MakeLine(l.a, l.b, l.c, p1, p2);
    return l;
}

TEST(PlanLines, LineDistanceAndFoot) {
    // From (0,0) to (10,0), a is the z difference (0) and b is minus the x difference (-10). The
    // distance of (3,5) is then signed: (0*3 - 10*5 + 0) / 10 = -5.
    const Line l = Through({0, 0, 0}, {10, 0, 0});
    EXPECT_EQ(l.a, 0);
    EXPECT_EQ(l.b, -10);
    EXPECT_EQ(l.c, 0);
    // y of the points is ignored throughout.
    EXPECT_DOUBLE_EQ(GetLineDistance(l.a, l.b, l.c, Vec3{3, 99, 5}), -5);
    // The foot is written whole: its y is set to 0, not kept from the earlier value.
    Vec3 foot{7, 7, 7};
    GetPerpendicularFoot(foot, l.a, l.b, l.c, Vec3{3, 99, 5});
    EXPECT_DOUBLE_EQ(foot.x, 3);
    EXPECT_EQ(foot.y, 0);
    EXPECT_DOUBLE_EQ(foot.z, 0);

    // A slanted line: the foot lies on it and the distance is the gap to the foot.
    const Line s = Through({1, 0, 2}, {4, 0, 6});
    const Vec3 p{-3, 0, 8};
    GetPerpendicularFoot(foot, s.a, s.b, s.c, p);
    EXPECT_NEAR(s.a * foot.x + s.b * foot.z + s.c, 0, 1e-9);
    EXPECT_NEAR(std::fabs(GetLineDistance(s.a, s.b, s.c, p)), GetPointDistance(p, foot), 1e-9);
}

TEST(PlanLines, DegenerateLineAnswersZero) {
    // Both points share x and z, so a = b = 0. Distance answers 0 and the foot becomes the origin
    // instead of a division by zero.
    const Line l = Through({2, 0, 3}, {2, 5, 3});  // the same plan point twice
    EXPECT_EQ(GetLineDistance(l.a, l.b, l.c, Vec3{9, 0, 9}), 0);
    Vec3 foot{1, 1, 1};
    GetPerpendicularFoot(foot, l.a, l.b, l.c, Vec3{9, 0, 9});
    EXPECT_EQ(foot.x, 0);
    EXPECT_EQ(foot.y, 0);
    EXPECT_EQ(foot.z, 0);
}

TEST(PlanLines, PerpendicularLinePassesThroughThePoint) {
    struct Case {
        Vec3 p1, p2, through;
    };
    const Case cases[] = {
        {{0, 0, 0}, {4, 0, 3}, {2, 0, 7}},   // slanted
        {{0, 0, 5}, {10, 0, 5}, {3, 0, 9}},  // A = 0: east-west line
        {{5, 0, 0}, {5, 0, 10}, {1, 0, 2}},  // B = 0: north-south line
    };
    // The perpendicular must pass through the point, its normal must be at right angles, and it
    // must cross the line at the same foot that GetPerpendicularFoot gives.
    for (const Case& c : cases) {
        const Line l = Through(c.p1, c.p2);
        Line q;
        MakePerpendicularLine(l.a, l.b, l.c, q.a, q.b, q.c, c.through);
        EXPECT_NEAR(GetLineDistance(q.a, q.b, q.c, c.through), 0, 1e-9);
        // Perpendicular: the normals are at right angles.
        const double cosine =
            (l.a * q.a + l.b * q.b) / (std::hypot(l.a, l.b) * std::hypot(q.a, q.b));
        EXPECT_NEAR(cosine, 0, 1e-9);
        Vec3 cross;
        ASSERT_TRUE(IntersectLines(cross, l.a, l.b, l.c, q.a, q.b, q.c));
        Vec3 foot;
        GetPerpendicularFoot(foot, l.a, l.b, l.c, c.through);
        EXPECT_NEAR(cross.x, foot.x, 1e-6);
        EXPECT_NEAR(cross.z, foot.z, 1e-6);
    }
}

TEST(PlanLines, IntersectLinesAnswersParallelLinesAsSuch) {
    struct Case {
        Line l1, l2;
        bool meets;
        double x, z;
    };
    const Case cases[] = {
        {Through({0, 0, 0}, {10, 0, 0}), Through({3, 0, -5}, {3, 0, 5}), true, 3, 0},
        {Through({0, 0, 0}, {1, 0, 1}), Through({0, 0, 2}, {2, 0, 0}), true, 1, 1},
        {Through({0, 0, 0}, {10, 0, 0}), Through({0, 0, 1}, {10, 0, 1}), false, 0, 0},
        {Through({0, 0, 0}, {1, 0, 1}), Through({0, 0, 0}, {2, 0, 2}), false, 0, 0},  // same line
        {Line{0, 0, 1}, Through({0, 0, 0}, {1, 0, 1}), false, 0, 0},                  // no line
        {Line{1, 1e-310, 0}, Line{1, 2e-310, 1}, false, 0, 0},  // crossing beyond doubles
    };
    for (const Case& c : cases) {
        // A sentinel shows that out is written only when IntersectLines answers true.
        Vec3 out{-7, -7, -7};
        EXPECT_EQ(IntersectLines(out, c.l1.a, c.l1.b, c.l1.c, c.l2.a, c.l2.b, c.l2.c), c.meets);
        if (c.meets) {
            EXPECT_NEAR(out.x, c.x, 1e-12);
            EXPECT_EQ(out.y, 0);
            EXPECT_NEAR(out.z, c.z, 1e-12);
        } else {
            EXPECT_EQ(out.x, -7);  // untouched, never inf or NaN
            EXPECT_EQ(out.z, -7);
        }
    }
}

TEST(PlanLines, OffsetAndDistances) {
    Vec3 out;
    // The offset is the first point plus t times the second, in plan: x = 1 + 0.5*3 = 2.5, z = 2 +
    // 0.5*(-4) = 0, with y set to 0.
    OffsetPoint(out, Vec3{1, 5, 2}, Vec3{3, 9, -4}, 0.5);
    EXPECT_DOUBLE_EQ(out.x, 2.5);
    EXPECT_EQ(out.y, 0);
    EXPECT_DOUBLE_EQ(out.z, 0);
    // Only x and z count: (3,4) apart gives 5 whatever the heights.
    EXPECT_DOUBLE_EQ(GetPointDistance(Vec3{0, 100, 0}, Vec3{3, -100, 4}), 5);

    // Against a circle of radius 4 at the origin, the answer is the gap to the circle: 10 gives 6,
    // 1 inside gives 3, and on the circle gives 0. At the centre the answer is 0, and 5e-11 from
    // it the distance itself comes back.
    struct Case {
        Vec3 p;
        double expected;
    };
    for (const Case& c : {Case{{10, 0, 0}, 6}, Case{{0, 0, 0}, 0}, Case{{0, 0, -1}, 3},
                          Case{{0, 50, 4}, 0}, Case{{5e-11, 0, 0}, 5e-11}})
        EXPECT_NEAR(GetCircleDistance(c.p, Vec3{0, 0, 0}, 4), c.expected, 1e-12)
            << c.p.x << " " << c.p.z;
}

}  // namespace
}  // namespace tilvane
