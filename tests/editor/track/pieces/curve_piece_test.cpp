#include "editor/track/pieces/curve_piece.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/track/chains/track_chain.h"
#include "editor/track/chains/track_environment.h"
#include "editor/track/pieces/track_profile.h"
#include "tests/editor/track/support/fake_property_sink.h"
#include "tests/editor/track/support/plan_view.h"
#include "tests/editor/track/support/track_network_invariants.h"

namespace tilvane {
namespace {

using test_support::FakePropertySink;
using test_support::PlanView;

constexpr double kPi = 3.14159265358979323846;
constexpr double kFarX = 12345678.25;
constexpr double kFarZ = 9876543.5;

// The curve's chords written out independently of the placement matrices: the arc
// point at theta is start + R (1 - cos theta) * side + R sin theta * forward, the
// chords join the points at |angle| i / n, n = int(|angle| * 100).
struct IndependentArc {
    std::vector<long double> x, z;
    IndependentArc(double sx, double sz, double heading, double radius, double angle) {
        const long double fx = -std::sin((long double)heading),
                          fz = -std::cos((long double)heading);
        const long double sign = angle > 0 ? 1 : -1;  // right of forward is (fz, -fx)
        const long double rx = sign * fz, rz = -sign * fx;
        const long double r = std::fabs(radius), a = std::fabs(angle);
        const int n = std::max(1, int(std::fabs(angle) * 100));  // in double, as the rule counts
        for (int i = 0; i <= n; ++i) {
            const long double t = a * i / n;
            x.push_back(sx + r * (1 - std::cos(t)) * rx + r * std::sin(t) * fx);
            z.push_back(sz + r * (1 - std::cos(t)) * rz + r * std::sin(t) * fz);
        }
    }
    // The nearest foot on a chord, the foot lying on the chord.
    bool Nearest(long double px, long double pz, long double& best, long double& fx,
                 long double& fz) const {
        bool found = false;
        for (std::size_t i = 1; i < x.size(); ++i) {
            const long double dx = x[i] - x[i - 1], dz = z[i] - z[i - 1];
            const long double len2 = dx * dx + dz * dz;
            const long double t = ((px - x[i - 1]) * dx + (pz - z[i - 1]) * dz) / len2;
            if (t < 0 || t > 1) continue;
            const long double d =
                std::fabs((px - x[i - 1]) * dz - (pz - z[i - 1]) * dx) / std::sqrt(len2);
            if (d < best) {
                best = d;
                fx = x[i - 1] + t * dx;
                fz = z[i - 1] + t * dz;
                found = true;
            }
        }
        return found;
    }
};

TEST(CurvePiece, NearestPointMatchesAnIndependentArc) {
    struct Case {
        const char* what;
        double heading, radius, angle;
        PlanPoint offset;  // of the query point from the start
    };
    const Case cases[] = {
        // The first chord turns by half its angle: these start so that it lies exactly
        // east-west or north-south, where a chord's z or x range has no width.
        {"east-west first chord", 3 * kPi / 2 - 0.005, 500, 0.02, {2.5, 0.3}},
        {"north-south first chord", kPi - 0.005, 500, 0.02, {-0.4, 2.5}},
        {"left curve, point outside", 1.0, 300, -0.8, {-180, -130}},
        {"right curve, point inside", 2.5, 250, 1.2, {-60, 110}},
    };
    TrackEnvironment env;
    for (const Case& c : cases) {
        CCurvePiece curve(env, c.radius, c.angle, {kFarX, 0, kFarZ}, {0, c.heading, 0});
        const IndependentArc arc(kFarX, kFarZ, c.heading, c.radius, c.angle);
        const PlanPoint p{kFarX + c.offset.x, kFarZ + c.offset.z};
        long double best = 1000, fx = 0, fz = 0;
        ASSERT_TRUE(arc.Nearest(p.x, p.z, best, fx, fz)) << c.what;
        PlanPoint foot, snapped;
        const double d = curve.NearestPoint(p, 1000, foot, snapped);
        EXPECT_NEAR(d, double(best), 1e-6) << c.what;
        EXPECT_NEAR(foot.x, double(fx), 1e-6) << c.what;
        EXPECT_NEAR(foot.z, double(fz), 1e-6) << c.what;
        EXPECT_EQ(snapped.x, foot.x) << c.what << ": a curve does not snap";
        EXPECT_EQ(snapped.z, foot.z) << c.what;
        EXPECT_EQ(curve.NearestPoint(p, double(best) * 0.5, foot, snapped), 200000.0) << c.what;
    }
}

TEST(CurvePiece, OpenEndedExtensionIsHitAndDrawnOnlyWhenSelected) {
    TrackEnvironment env;
    // From the origin heading north, a right quarter circle of radius 100 ends at
    // (100, 100) heading east; its continuation runs east from there.
    CCurvePiece curve(env, -100, kPi / 2, {0, 0, 0}, {0, kPi, 0});
    Vec3 end, o;
    curve.GetEnd(end, o);
    EXPECT_NEAR(end.x, 100, 1e-9);
    EXPECT_NEAR(end.z, 100, 1e-9);
    EXPECT_NEAR(curve.bounds.x1, 100100, 1e-6) << "the bounds hold the continuation";
    const PlanPoint onExtension{1100, 102};
    PlanPoint foot, snapped;
    EXPECT_EQ(curve.NearestPoint(onExtension, 50, foot, snapped), 200000.0);
    PlanView quiet(150, 60, 1.0);
    curve.DrawPlan(quiet.viewRect, quiet.dc, quiet.view);
    EXPECT_EQ(quiet.Count(env.Colours().projectedTrack), 0);
    EXPECT_GT(quiet.Count(env.Colours().tilvaneTrack), 100);

    curve.SetSelectionState(kSelectionSelected);
    EXPECT_NEAR(curve.NearestPoint(onExtension, 50, foot, snapped), 2, 1e-6);
    EXPECT_NEAR(foot.x, 1100, 1e-6);
    EXPECT_NEAR(foot.z, 100, 1e-6);
    // Just beyond the arc's end, within the 0.01 m slack of the continuation.
    EXPECT_LT(curve.NearestPoint({100 - 0.005, 101}, 50, foot, snapped), 50);
    PlanView shown(150, 60, 1.0);
    curve.DrawPlan(shown.viewRect, shown.dc, shown.view);
    // Dashed east from x 100 to beyond the view's right edge (x 350), on row z = 100.
    const std::vector<plat::Point> dashes = shown.PixelsOf(env.Colours().projectedTrack);
    EXPECT_NEAR(double(dashes.size()), 250.0 * 18 / 24, 20);
    for (const plat::Point& p : dashes) EXPECT_EQ(p.y, 300 / 2 - 40) << p.x;
    EXPECT_GT(shown.Count(env.Colours().selectedTrack), 100);

    // Made finite, the continuation is gone whatever the selection.
    curve.MakeFinite();
    EXPECT_EQ(curve.radius, 100);
    EXPECT_EQ(curve.NearestPoint(onExtension, 50, foot, snapped), 200000.0);
}

TEST(CurvePiece, SlaveRadiusKeepsTheGroupConcentric) {
    struct Case {
        double masterRadius, angle, offsetX, want;
    };
    const Case cases[] = {
        {300, 0.5, 4.985, 295.015},   // right curve, track to its right: inside
        {300, 0.5, -4.985, 304.985},  // to its left: outside
        {300, 0.5, -9.97, 309.97},
        {300, -0.5, 4.985, 304.985},  // left curve: the right track is outside
        {300, -0.5, -4.985, 295.015},
        {-500, 0.5, 4.985, -495.015},  // open-ended master, open-ended slaves
        {-500, 0.5, -4.985, -504.985},
    };
    TrackEnvironment env;
    for (const Case& c : cases) {
        CCurvePiece master(env, c.masterRadius, c.angle, {0, 0, 0}, {0, kPi, 0});
        CCurvePiece slave(env, master, {c.offsetX, 0, 0});
        EXPECT_NEAR(slave.radius, c.want, 1e-9)
            << c.masterRadius << " " << c.angle << " " << c.offsetX;
        EXPECT_EQ(slave.angle, c.angle);
        EXPECT_TRUE(CCurvePiece::SlaveRadiusUsable(c.masterRadius, c.angle, c.offsetX));
        // Concentric: the slave's end lies on the master's end normal, offset x away.
        Vec3 me, mo, se, so;
        master.GetEnd(me, mo);
        slave.GetEnd(se, so);
        EXPECT_NEAR(std::hypot(se.x - me.x, se.z - me.z), std::fabs(c.offsetX), 1e-9);
        EXPECT_NEAR(so.y, mo.y, 1e-12);
    }
    // Twenty tracks 4.985 m apart inside a 100 m curve still keep a radius; the
    // twenty-first would fold through the centre.
    EXPECT_TRUE(CCurvePiece::SlaveRadiusUsable(100, 0.5, 20 * 4.985));
    EXPECT_FALSE(CCurvePiece::SlaveRadiusUsable(100, 0.5, 21 * 4.985));
    EXPECT_FALSE(CCurvePiece::SlaveRadiusUsable(-100, 0.5, 21 * 4.985));  // open-ended
    EXPECT_TRUE(CCurvePiece::SlaveRadiusUsable(-100, 0.5, -21 * 4.985));
}

TEST(CurvePiece, MastersPassRadiusAngleAndFinitenessToTheirRing) {
    TrackEnvironment env;
    CCurvePiece master(env, 300, 0.4, {0, 0, 0}, {0, kPi, 0});
    auto* right = new CCurvePiece(env, master, {4.985, 0, 0});
    auto* left = new CCurvePiece(env, master, {-4.985, 0, 0});
    master.AddSlave(right);
    master.AddSlave(left);

    master.SetRadius(400);
    EXPECT_NEAR(right->radius, 400 - 4.985, 1e-9);
    EXPECT_NEAR(left->radius, 400 + 4.985, 1e-9);
    right->SetRadius(999);  // a slave takes its radius from its master only
    EXPECT_NEAR(right->radius, 400 - 4.985, 1e-9);
    master.SetAngle(-0.4);  // a hand change (toggle): angles first, then radii again
    master.SetRadius(master.radius);
    EXPECT_EQ(right->angle, -0.4);
    EXPECT_NEAR(right->radius, 404.985, 1e-9);
    EXPECT_NEAR(left->radius, 395.015, 1e-9);

    // An open-ended master's parallel tracks become finite with it.
    master.SetRadius(-500);
    EXPECT_LT(right->radius, 0);
    master.MakeFinite();
    EXPECT_EQ(master.radius, 500);
    EXPECT_NEAR(right->radius, 504.985, 1e-9);
    EXPECT_NEAR(left->radius, 495.015, 1e-9);
    master.Recompute();
    EXPECT_EQ(right->bounds.x0, master.bounds.x0) << "the group shares one rectangle";

    EXPECT_TRUE(test_support::GroupInOwnChainsIsSound(master, right, left));
}

TEST(CurvePiece, SizesRowsAndReadOnlyStates) {
    TrackEnvironment env;
    // SetSize takes magnitudes and keeps the signs: an open-ended left curve stays so.
    CCurvePiece open(env, -500, -0.3, {0, 0, 0}, {0, kPi, 0});
    TrackSectionInfo size;
    size.radius = 200;
    size.angle = -0.5;
    open.SetSize(size);
    EXPECT_EQ(open.radius, -200);
    EXPECT_EQ(open.angle, -0.5);
    // Angle 0: one chord of no length, turning left.
    CCurvePiece flat(env, 300, 0, {0, 0, 0}, {0, kPi, 0});
    EXPECT_EQ(flat.GetLength(), 0);
    EXPECT_EQ(flat.GetTurnDirection(), -1);
    PlanPoint foot, snapped;
    EXPECT_EQ(flat.NearestPoint({0, 0}, 10, foot, snapped), 200000.0);

    struct Case {
        const char* what;
        bool slave, compiled;
        int editState;
    };
    const Case cases[] = {
        {"master", false, false, 2}, {"compiled", false, true, 1}, {"slave", true, false, 1}};
    for (const Case& c : cases) {
        CCurvePiece master(env, 300, 0.25, {0, 7, 0}, {0, kPi, 0});
        CCurvePiece slave(env, master, {-4.985, 0, 0});
        CCurvePiece& piece = c.slave ? slave : master;
        if (c.compiled) piece.flags |= kTrackFlagCompiledMsts;
        TrackSectionInfo info;
        piece.GetSectionInfo(info);
        EXPECT_NEAR(info.length, std::fabs(piece.radius) * 0.25, 1e-12) << c.what;
        EXPECT_EQ(info.radius, piece.radius) << c.what;
        EXPECT_EQ(info.lengthState, 1) << c.what;
        EXPECT_EQ(info.radiusState, c.editState) << c.what;
        EXPECT_EQ(info.angleState, c.editState) << c.what;
        FakePropertySink page;
        piece.FillProperties(page, false);
        const std::vector<std::string> want =
            c.slave
                ? std::vector<std::string>{"Track Type",   "Length",  "Radius",   "Delta",
                                           "Track Center", "Master",  "Siblings", "Height",
                                           "Grade",        "Compiled"}
                : std::vector<std::string>{"Track Type", "Length", "Radius", "Delta",   "Master",
                                           "Siblings",   "Height", "Grade",  "Compiled"};
        EXPECT_EQ(page.Labels(), want) << c.what;
        EXPECT_EQ(page.FindRow(kTrackRowType)->text, "Curve");
        EXPECT_EQ(page.FindRow(kTrackRowLength)->info, "Curve Length");
        EXPECT_TRUE(page.FindRow(kTrackRowLength)->readOnly);
        EXPECT_EQ(page.FindRow(kTrackRowRadius)->info, "Curve Radius");
        EXPECT_EQ(page.FindRow(kTrackRowRadius)->displayUnit, 5);
        EXPECT_EQ(page.FindRow(kTrackRowDelta)->info, "Curve Angle");
        EXPECT_EQ(page.FindRow(kTrackRowDelta)->displayUnit, 6);
        EXPECT_EQ(page.FindRow(kTrackRowRadius)->value, std::fabs(piece.radius));
        EXPECT_EQ(page.FindRow(kTrackRowDelta)->value, 0.25);
        EXPECT_EQ(page.FindRow(kTrackRowRadius)->readOnly, c.editState == 1) << c.what;
        EXPECT_EQ(page.FindRow(kTrackRowDelta)->readOnly, c.editState == 1) << c.what;
    }
}

TEST(CurvePiece, ProfileBandSitsBelowForRightAndAboveForLeft) {
    TrackEnvironment env;
    env.SetElevationSource([](double, double) { return 95.0; });
    plat::PixelBuffer buffer(300, 200);
    plat::Canvas dc(buffer);
    ProfileFrame frame;
    frame.clip = {0, 0, 300, 200};
    frame.verticalOrigin = 100;
    frame.metresPerPixel = 1;
    const plat::Colour black = kProfileBandColour, bg = test_support::kBackground;
    struct Case {
        const char* what;
        double angle;
        int previousTurn;
        int stepFrom, bandY;  // the step's first pixel row (none when equal) and the band's row
    };
    const Case cases[] = {
        {"right after a tangent", 0.5, 0, 20, 30},
        {"left after a right curve", -0.5, 1, 30, 10},
        {"right after a right curve", 0.5, 1, 30, 30},
    };
    for (const Case& c : cases) {
        buffer.Fill(bg);
        CCurvePiece curve(env, 200, c.angle, {0, 100, 0}, {0, kPi, 0});  // 100 m long
        EXPECT_EQ(curve.DrawProfile(50, frame, dc, c.previousTurn, 1), c.angle > 0 ? 1 : -1)
            << c.what;
        for (int x = 50; x < 150; ++x)
            ASSERT_EQ(buffer.GetPixel(x, c.bandY), black) << c.what << " " << x;
        if (c.stepFrom != c.bandY) {
            EXPECT_EQ(buffer.GetPixel(50, c.stepFrom), black) << c.what;
            EXPECT_EQ(buffer.GetPixel(50, (c.stepFrom + c.bandY) / 2), black) << c.what;
        } else {
            EXPECT_EQ(buffer.GetPixel(50, c.bandY - 5), bg) << c.what;
            EXPECT_EQ(buffer.GetPixel(50, c.bandY + 5), bg) << c.what;
        }
        // The track line at elevation 100 (y 40), the terrain at 95 (y 45), both along
        // the arc's length.
        EXPECT_EQ(buffer.GetPixel(60, 40), kProfileTrackColour) << c.what;
        EXPECT_EQ(buffer.GetPixel(140, 40), kProfileTrackColour) << c.what;
        EXPECT_EQ(buffer.GetPixel(100, 45), kProfileTerrainColour) << c.what;
        EXPECT_EQ(buffer.GetPixel(151, 40), bg) << c.what;
        // Beyond the clip nothing is drawn, and the turn is still the curve's.
        buffer.Fill(bg);
        EXPECT_EQ(curve.DrawProfile(400, frame, dc, c.previousTurn, 1), c.angle > 0 ? 1 : -1)
            << c.what;
        EXPECT_EQ(buffer.GetPixel(299, c.bandY), bg) << c.what;
    }
}

}  // namespace
}  // namespace tilvane
