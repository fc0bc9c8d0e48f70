#include "editor/track/pieces/spline_piece.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/track/chains/track_environment.h"
#include "editor/track/pieces/curve_piece.h"
#include "editor/track/pieces/tangent_piece.h"
#include "tests/editor/track/support/fake_property_sink.h"
#include "tests/editor/track/support/plan_view.h"

namespace tilvane {
namespace {

using test_support::FakePropertySink;
using test_support::PlanView;

constexpr double kPi = 3.14159265358979323846;
constexpr double kFarX = 12345678.25;
constexpr double kFarZ = 9876543.5;
// Heading -pi runs north with an exact placement rotation (heading + pi = 0), so that
// a test can lay a straight exactly parallel to it.
constexpr double kExactNorth = -kPi;

// A plan direction written out independently of the placement matrices: heading pi
// runs north, a larger heading turns right (east).
struct Dir {
    double x, z;
};
Dir HeadingDir(double heading) {
    return {-std::sin(heading), -std::cos(heading)};
}

double Dist(double ax, double az, double bx, double bz) {
    return std::hypot(bx - ax, bz - az);
}

// Every child starts where the one before it ends, heading on.
void ExpectContinuous(const CSplinePiece& s) {
    const CTrackPiece* p = s.children.firstPiece;
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(p->start.x, s.start.x, 1e-9);
    EXPECT_NEAR(p->start.z, s.start.z, 1e-9);
    for (; p->next != nullptr; p = p->next) {
        Vec3 end, o;
        ASSERT_TRUE(p->GetEnd(end, o));
        ASSERT_TRUE(std::isfinite(end.x) && std::isfinite(end.z) && std::isfinite(o.y));
        EXPECT_NEAR(p->next->start.x, end.x, 1e-6);
        EXPECT_NEAR(p->next->start.z, end.z, 1e-6);
        EXPECT_NEAR(p->next->orientation.y, o.y, 1e-9);
    }
    Vec3 splineEnd, lastEnd, o1, o2;
    ASSERT_TRUE(s.GetEnd(splineEnd, o1));
    ASSERT_TRUE(p->GetEnd(lastEnd, o2));
    EXPECT_EQ(splineEnd.x, lastEnd.x);
    EXPECT_EQ(splineEnd.z, lastEnd.z);
}

TEST(SplinePiece, ANewSplineHasItsFirstTangentACurveOfAQuarterPiAndItsLastTangent) {
    TrackEnvironment env;
    const double heading = 2.0;
    CSplinePiece s(env, {kFarX, 0, kFarZ}, {0, heading, 0});
    EXPECT_EQ(s.GetKind(), 0x1008);
    ASSERT_EQ(s.ControlPointCount(), 3);
    ASSERT_EQ(s.children.PieceCount(), 3);
    const CTrackPiece* t0 = s.Child(0);
    const CTrackPiece* c1 = s.Child(1);
    const CTrackPiece* t1 = s.Child(2);
    EXPECT_EQ(t0->GetKind(), kKindTangent);
    EXPECT_EQ(c1->GetKind(), kKindCurve);
    EXPECT_EQ(t1->GetKind(), kKindTangent);

    // The points, 100 m apart, turning pi/32, pi/8 and pi/4 off the start heading.
    double x = kFarX, z = kFarZ;
    const double turns[] = {kPi / 32, kPi / 8, kPi / 4};
    for (int i = 0; i < 3; ++i) {
        const Dir d = HeadingDir(heading + turns[i]);
        x += 100 * d.x;
        z += 100 * d.z;
        EXPECT_NEAR(s.controlPoints[std::size_t(i)].x, x, 1e-6) << i;
        EXPECT_NEAR(s.controlPoints[std::size_t(i)].z, z, 1e-6) << i;
    }
    // The first tangent starts at length 0 and the fit gives it its length; the curve
    // turns onto P1 -> P2, a quarter pi; the last tangent keeps its 100 m.
    EXPECT_GT(t0->GetLength(), 0.0);
    EXPECT_NEAR(c1->GetAngle(), kPi / 4, 1e-9);
    EXPECT_GT(c1->GetRadius(), 0.0);
    EXPECT_DOUBLE_EQ(t1->GetLength(), 100.0);
    EXPECT_NEAR(s.GetLength(), t0->GetLength() + c1->GetLength() + 100.0, 1e-9);
    EXPECT_EQ(s.GetTurnDirection(), 0);  // the last child, a tangent
    ExpectContinuous(s);
    // The curve ends on the line P1 -> P2.
    Vec3 end, o;
    c1->GetEnd(end, o);
    const PlanPoint p1 = s.controlPoints[1], p2 = s.controlPoints[2];
    const double cross = (p2.x - p1.x) * (end.z - p1.z) - (p2.z - p1.z) * (end.x - p1.x);
    EXPECT_NEAR(cross / Dist(p1.x, p1.z, p2.x, p2.z), 0.0, 1e-6);
    // The bounds hold the children and every control point.
    for (const PlanPoint& p : s.controlPoints) EXPECT_TRUE(s.bounds.Contains(p.x, p.z));
}

TEST(SplinePiece, AddingControlPointsLaysAFurtherCurveAndTangentBeyondTheEnd) {
    TrackEnvironment env;
    CSplinePiece s(env, {0, 0, 0}, {0, kPi, 0});
    const double firstLast = s.Child(2)->GetLength();
    Vec3 end, endOrientation;
    s.GetEnd(end, endOrientation);
    ASSERT_TRUE(s.AddControlPoints());
    ASSERT_EQ(s.ControlPointCount(), 6);
    ASSERT_EQ(s.children.PieceCount(), 5);
    // The new points start from the old end.
    const Dir d = HeadingDir(endOrientation.y + kPi / 32);
    EXPECT_NEAR(s.controlPoints[3].x, end.x + 100 * d.x, 1e-6);
    EXPECT_NEAR(s.controlPoints[3].z, end.z + 100 * d.z, 1e-6);
    // The former last tangent is fitted now; the new one keeps 100 m.
    EXPECT_NE(s.Child(2)->GetLength(), firstLast);
    EXPECT_NEAR(s.Child(3)->GetAngle(), kPi / 4, 1e-9);
    EXPECT_DOUBLE_EQ(s.Child(4)->GetLength(), 100.0);
    ExpectContinuous(s);
}

TEST(SplinePiece, DraggingP1TakesP2AlongWhileP0AndP2MoveAlone) {
    struct Case {
        int index;
        std::vector<int> moved;  // zero-based points that move
    };
    const Case cases[] = {{1, {0}}, {2, {1, 2}}, {3, {2}}, {4, {3}}, {5, {4, 5}},
                          {6, {5}}, {0, {}},     {7, {}},  {-1, {}}};
    for (const Case& c : cases) {
        TrackEnvironment env;
        CSplinePiece s(env, {0, 0, 0}, {0, kPi, 0});
        s.AddControlPoints();
        const std::vector<PlanPoint> before = s.controlPoints;
        s.MoveControlPoint({3, 7, -5}, c.index);
        for (int i = 0; i < 6; ++i) {
            const bool moves = std::find(c.moved.begin(), c.moved.end(), i) != c.moved.end();
            EXPECT_DOUBLE_EQ(s.controlPoints[std::size_t(i)].x,
                             before[std::size_t(i)].x + (moves ? 3 : 0))
                << "index " << c.index << " point " << i;
            EXPECT_DOUBLE_EQ(s.controlPoints[std::size_t(i)].z,
                             before[std::size_t(i)].z + (moves ? -5 : 0))
                << "index " << c.index << " point " << i;
        }
        EXPECT_EQ(s.selectedControlPoint, c.moved.empty() ? 0 : c.index);
        ExpectContinuous(s);
    }
}

TEST(SplinePiece, ASetWithoutACornerIsSkippedAndTheChainStaysContinuous) {
    TrackEnvironment env;
    CSplinePiece s(env, {0, 0, 0}, {0, kExactNorth, 0});
    ASSERT_TRUE(s.AddControlPoints());
    // Set 1 runs exactly parallel to the start (due north); set 2 turns 60 degrees
    // right about a corner 600 m north of the start.
    const double phi = kPi / 3;
    const Dir d2{std::sin(phi), std::cos(phi)};
    s.controlPoints = {{-30, 200},
                       {40, 100},
                       {40, 300},
                       {0 + 500 * d2.x, 600 + 500 * d2.z + 80},
                       {0 + 100 * d2.x, 600 + 100 * d2.z},
                       {0 + 300 * d2.x, 600 + 300 * d2.z}};
    s.Recompute();
    // The second set was fitted onto the first set's curve: it turns 60 degrees.
    EXPECT_NEAR(s.Child(1)->GetAngle(), phi, 1e-9);
    EXPECT_DOUBLE_EQ(s.Child(4)->GetLength(), 100.0);
    ExpectContinuous(s);

    // A straight through the spline's start (no distance to a corner), and a set whose
    // P1 and P2 coincide: neither kinks the spline nor makes anything not a number.
    s.controlPoints[3] = {50, 50};
    s.controlPoints[4] = {10, 10};
    s.controlPoints[5] = {-10, -10};
    s.Recompute();
    ExpectContinuous(s);
    s.controlPoints[5] = s.controlPoints[4];
    s.Recompute();
    ExpectContinuous(s);
    for (const CTrackPiece* p = s.children.firstPiece; p != nullptr; p = p->next) {
        EXPECT_TRUE(std::isfinite(p->GetLength()));
        EXPECT_TRUE(std::isfinite(p->GetAngle()));
        EXPECT_TRUE(std::isfinite(p->GetRadius()));
    }
}

// One control-point set about a corner 500 m north of a spline laid north from the
// origin: the straight after the corner turns by phi (right for phi > 0), and P0 is put
// where the test wants it.
struct CornerSet {
    double phi;
    double cornerDistance = 500;
    double cornerX() const { return 0; }
    double cornerZ() const { return cornerDistance; }
    Dir out() const { return {std::sin(phi), std::cos(phi)}; }
    // The fillet of radius r: its centre on the bisector, r / cos(phi / 2) from the
    // corner, towards the inside of the turn.
    Dir bisector() const {
        const Dir o = out();
        const double bx = o.x - 0, bz = o.z - 1;  // out - in
        const double n = std::hypot(bx, bz);
        return {bx / n, bz / n};
    }
    void Centre(double r, double& cx, double& cz) const {
        const double k = r / std::cos(std::fabs(phi) / 2);
        cx = cornerX() + k * bisector().x;
        cz = cornerZ() + k * bisector().z;
    }
    // The fillet touching both straights cornerDistance from the corner: the straights
    // meet at pi - |phi|, so r = D tan((pi - |phi|) / 2).
    double Largest() const { return cornerDistance / std::tan(std::fabs(phi) / 2); }
    // The point at `along` beyond the corner's fillet of radius r, on the ray from its
    // centre through the middle of its arc, at distance r + beyond from the centre.
    void PointOffArc(double r, double beyond, double& px, double& pz) const {
        double cx, cz;
        Centre(r, cx, cz);
        const Dir b = bisector();
        px = cx - (r + beyond) * b.x;
        pz = cz - (r + beyond) * b.z;
    }
    void Lay(CSplinePiece& s, double p0x, double p0z) const {
        const Dir o = out();
        s.controlPoints = {{p0x, p0z},
                           {cornerX() + 100 * o.x, cornerZ() + 100 * o.z},
                           {cornerX() + 300 * o.x, cornerZ() + 300 * o.z}};
        s.Recompute();
    }
};

// The fitted curve's centre and radius, from the curve piece's own geometry.
void FittedCircle(const CSplinePiece& s, double& cx, double& cz, double& r) {
    const CTrackPiece* curve = s.Child(1);
    r = std::fabs(curve->GetRadius());
    const double side = curve->GetAngle() > 0 ? 1 : -1;
    const Vec3 c = curve->PlaceLocal({side * r, 0, 0});
    cx = c.x;
    cz = c.z;
}

TEST(SplinePiece, TheFitFindsTheRadiusABruteForceSearchFinds) {
    struct Case {
        double phiDegrees;
        double cornerDistance;
        double targetRadius;  // P0 lies on the fillet of this radius
        double beyond;        // and this far off it, outwards
    };
    const Case cases[] = {
        {60, 500, 150, 0},   {60, 500, 220, 5},  {-60, 500, 100, -3}, {30, 800, 120, 0},
        {90, 300, 180, 2},   {-90, 800, 400, 0}, {135, 400, 120, 10}, {-20, 2000, 250, 0},
        {45, 1000, 333, -8}, {120, 250, 100, 0},
    };
    for (const Case& c : cases) {
        TrackEnvironment env;
        CSplinePiece s(env, {0, 0, 0}, {0, kExactNorth, 0});
        const CornerSet set{c.phiDegrees * kPi / 180, c.cornerDistance};
        double px, pz;
        set.PointOffArc(c.targetRadius, c.beyond, px, pz);
        set.Lay(s, px, pz);
        double cx, cz, r;
        FittedCircle(s, cx, cz, r);
        const double fitError = std::fabs(Dist(px, pz, cx, cz) - r);

        // Brute force over the same objective, the fillets between 50 m and the largest
        // less 1 m, in 1 cm steps.
        double bestR = 0, bestError = 1e300;
        for (double rr = 50; rr <= set.Largest() - 1; rr += 0.01) {
            double bx, bz;
            set.Centre(rr, bx, bz);
            const double e = std::fabs(Dist(px, pz, bx, bz) - rr);
            if (e < bestError) {
                bestError = e;
                bestR = rr;
            }
        }
        SCOPED_TRACE(testing::Message() << "phi " << c.phiDegrees << " D " << c.cornerDistance
                                        << " target " << c.targetRadius);
        // The search's last step of 1 m along the bisector is the one it keeps.
        EXPECT_NEAR(r, bestR, 1.5);
        EXPECT_LE(fitError, bestError + 1.0);
        // And the curve really is that fillet: its centre lies on the bisector.
        double ex, ez;
        set.Centre(r, ex, ez);
        EXPECT_NEAR(cx, ex, 1e-6);
        EXPECT_NEAR(cz, ez, 1e-6);
        EXPECT_NEAR(s.Child(1)->GetAngle(), c.phiDegrees * kPi / 180, 1e-9);
        ExpectContinuous(s);
    }
}

TEST(SplinePiece, TheFitRadiusStaysWithinItsBounds) {
    TrackEnvironment env;
    for (double phiDegrees : {30.0, 60.0, -90.0, 140.0}) {
        const CornerSet set{phiDegrees * kPi / 180, 700};
        SCOPED_TRACE(phiDegrees);
        CSplinePiece s(env, {0, 0, 0}, {0, kExactNorth, 0});
        // P0 far out beyond the corner: the radius shrinks no further than about 50 m.
        const Dir b = set.bisector();
        set.Lay(s, set.cornerX() - 400 * b.x, set.cornerZ() - 400 * b.z);
        double cx, cz, r;
        FittedCircle(s, cx, cz, r);
        EXPECT_LE(r, 51.0);
        EXPECT_GT(r, 30.0);
        // P0 far inside the largest fillet, behind its centre: the radius never exceeds
        // the largest less 1 m.
        double gx, gz;
        set.Centre(set.Largest(), gx, gz);
        set.Lay(s, gx + 3000 * b.x, gz + 3000 * b.z);
        FittedCircle(s, cx, cz, r);
        EXPECT_LE(r, set.Largest() - 1.0);
        EXPECT_GT(r, 0.0);
        ExpectContinuous(s);
    }
}

TEST(SplinePiece, NearlyParallelSetsEndWithinTheSearchBound) {
    TrackEnvironment env;
    CSplinePiece s(env, {kFarX, 0, kFarZ}, {0, kExactNorth, 0});
    for (double tilt : {1e-3, 1e-7, 1e-12}) {
        s.controlPoints = {
            {kFarX + 200, kFarZ + 1000},
            {kFarX + 20, kFarZ + 100},
            {kFarX + 20 + 1000 * std::sin(tilt), kFarZ + 100 + 1000 * std::cos(tilt)}};
        // How long the search takes is shown by spline_cases_bench.
        s.Recompute();
        ExpectContinuous(s);
        EXPECT_TRUE(std::isfinite(s.GetLength())) << tilt;
    }
}

TEST(SplinePiece, SelectionMarksTheChildrenAndClearingItForgetsTheControlPoint) {
    TrackEnvironment env;
    CSplinePiece s(env, {0, 0, 0}, {0, kPi, 0});
    s.MoveControlPoint({1, 0, 1}, 2);
    EXPECT_EQ(s.SetSelectionState(kSelectionSelected), 1);
    for (const CTrackPiece* p = s.children.firstPiece; p != nullptr; p = p->next)
        EXPECT_EQ(p->GetSelectionState(), kSelectionSelected);
    EXPECT_EQ(s.selectedControlPoint, 2);
    s.SetSelectionState(kSelectionNone);
    EXPECT_EQ(s.selectedControlPoint, 0);
    for (const CTrackPiece* p = s.children.firstPiece; p != nullptr; p = p->next)
        EXPECT_EQ(p->GetSelectionState(), kSelectionNone);
}

TEST(SplinePiece, HitControlPointAnswersTheFirstPointInTheRectangle) {
    TrackEnvironment env;
    CSplinePiece s(env, {0, 0, 0}, {0, kPi, 0});
    PlanPoint hit;
    for (int i = 0; i < 3; ++i) {
        const PlanPoint p = s.controlPoints[std::size_t(i)];
        DRect q;
        DRect::Set(q, p.x, p.z, p.x + 2, p.z + 2);  // its corner, edges included
        EXPECT_EQ(s.HitControlPoint(q, hit), i + 1);
        EXPECT_EQ(hit.x, p.x);
        EXPECT_EQ(hit.z, p.z);
    }
    DRect everything;
    DRect::Set(everything, -1000, -1000, 1000, 1000);
    EXPECT_EQ(s.HitControlPoint(everything, hit), 1);
    DRect nowhere;
    DRect::Set(nowhere, 5000, 5000, 5001, 5001);
    EXPECT_EQ(s.HitControlPoint(nowhere, hit), 0);
}

TEST(SplinePiece, SectionInfoAndPageShowTheSelectedSet) {
    TrackEnvironment env;
    CSplinePiece s(env, {0, 0, 0}, {0, kPi, 0});
    s.AddControlPoints();
    TrackSectionInfo info;
    s.GetSectionInfo(info);
    EXPECT_DOUBLE_EQ(info.length, s.GetLength());
    EXPECT_EQ(info.lengthState, 1);
    EXPECT_EQ(info.radiusState, 0);
    EXPECT_EQ(info.angleState, 0);

    s.MoveControlPoint({0, 0, 0}, 5);  // set 2: child 2 before its curve, child 3
    s.GetSectionInfo(info);
    EXPECT_DOUBLE_EQ(info.length, s.Child(2)->GetLength());
    EXPECT_DOUBLE_EQ(info.radius, s.Child(3)->GetRadius());
    EXPECT_DOUBLE_EQ(info.angle, s.Child(3)->GetAngle());
    EXPECT_EQ(info.lengthState, 1);
    EXPECT_EQ(info.radiusState, 1);
    EXPECT_EQ(info.angleState, 1);

    FakePropertySink page;
    s.FillProperties(page, false);
    struct Row {
        int id;
        const char* label;
        const char* info;
    };
    const Row expected[] = {
        {11, "Track Type", "Track Type"},
        {24, "Total Length", "Total Spline Length"},
        {13, "Length", "Preceeding Tangent Length"},
        {14, "Radius", "Current Curve Radius"},
        {15, "Delta", "Current Curve Angle"},
        {19, "Control Points", "Number of Control Point Sets"},
        {23, "Height", "Track Piece Beginpoint Elevation"},
        {16, "Grade", "Grade of Track Piece"},
        {17, "Compiled", "Track Piece Has Been Compiled"},
    };
    ASSERT_EQ(page.rows.size(), std::size(expected));
    for (std::size_t i = 0; i < page.rows.size(); ++i) {
        EXPECT_EQ(page.rows[i].id, expected[i].id);
        EXPECT_EQ(page.rows[i].label, expected[i].label);
        EXPECT_EQ(page.rows[i].info, expected[i].info);
        EXPECT_TRUE(page.rows[i].readOnly || page.rows[i].id == 16) << page.rows[i].label;
    }
    EXPECT_EQ(page.rows[0].text, "Spline Track");
    EXPECT_EQ(page.rows[1].value, s.GetLength());
    EXPECT_EQ(page.rows[2].value, s.Child(2)->GetLength());
    EXPECT_EQ(page.rows[3].value, s.Child(3)->GetRadius());
    EXPECT_EQ(page.rows[4].value, s.Child(3)->GetAngle());
    EXPECT_FALSE(page.rows[5].text.has_value());
    EXPECT_FALSE(page.rows[5].value.has_value());

    s.SetSelectionState(kSelectionNone);
    s.FillProperties(page, true);
    EXPECT_EQ(page.rows[2].value, 0.0);
    EXPECT_EQ(page.rows[3].value, 0.0);
    EXPECT_EQ(page.rows[4].value, 0.0);
}

TEST(SplinePiece, PickingFindsItsChildren) {
    TrackEnvironment env;
    CSplinePiece s(env, {kFarX, 0, kFarZ}, {0, kPi, 0});
    const Vec3 mid = s.Child(1)->PlaceLocal({0, 0, 0});
    PlanPoint foot, snapped;
    EXPECT_LT(s.NearestPoint({mid.x + 0.5, mid.z}, 5, foot, snapped), 1.0);
    EXPECT_EQ(s.NearestPoint({mid.x + 500, mid.z}, 5, foot, snapped), 200000.0);
}

TEST(SplinePiece, ASelectedSplineShowsItsControlPointsInRed) {
    TrackEnvironment env;
    const plat::Colour red = plat::Rgb(255, 0, 0);
    CSplinePiece s(env, {kFarX, 0, kFarZ}, {0, kPi, 0});
    const PlanPoint c = s.controlPoints[1];
    PlanView v(c.x, c.z, 1.0, 400, 400);
    s.DrawPlan(v.viewRect, v.dc, v.view);
    EXPECT_GT(v.Drawn(), 100);
    EXPECT_EQ(v.Count(red), 0);

    s.SetSelectionState(kSelectionSelected);
    PlanView w(c.x, c.z, 1.0, 400, 400);
    s.DrawPlan(w.viewRect, w.dc, w.view);
    // The square of P1 at the centre, its outline only; the circle of P0 100 m back.
    EXPECT_EQ(w.buffer.GetPixel(200 - 3, 200), red);
    EXPECT_NE(w.buffer.GetPixel(200 - 1, 200 - 1), red);
    const plat::Point p0 = WorldPointToScreen(s.controlPoints[0].x, s.controlPoints[0].z, w.view);
    EXPECT_EQ(w.buffer.GetPixel(p0.x, p0.y - 5), red);
    EXPECT_GT(w.Count(red), 60);
    // Seen from far closer, with the points 10^5 pixels off the view, only the arrow's
    // shaft crosses it (how long that drawing takes is shown by spline_cases_bench).
    const PlanPoint p2 = s.controlPoints[2];
    PlanView close((c.x + p2.x) / 2, (c.z + p2.z) / 2, 0.0005, 400, 400);
    s.DrawPlan(close.viewRect, close.dc, close.view);
    EXPECT_GT(close.Count(red), 20);
}

}  // namespace
}  // namespace tilvane
