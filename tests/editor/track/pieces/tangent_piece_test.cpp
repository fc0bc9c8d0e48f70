#include "editor/track/pieces/tangent_piece.h"

#include <cmath>
#include <memory>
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
// World coordinates of real routes: the Goode plane reaches some 2 * 10^7 m.
constexpr double kFarX = 12345678.25;
constexpr double kFarZ = 9876543.5;

// The forward direction of a level heading, written out independently of the
// placement matrices: heading 0 runs south, pi north, pi/2 west.
PlanPoint Forward(double heading) {
    return {-std::sin(heading), -std::cos(heading)};
}

TEST(TangentPiece, NearestPointMatchesAnIndependentProjection) {
    struct Case {
        const char* what;
        double heading;
        PlanPoint offset;  // of the query point from the start, metres
    };
    const Case cases[] = {
        {"exactly north-south", kPi, {3, 120}},
        {"exactly south, point to the left", 0, {-7.5, -243}},
        {"east-west", 3 * kPi / 2, {86, -4.25}},
        {"west, point behind the start", kPi / 2, {12, 1.5}},
        {"oblique", 2.0, {-40, -61}},
    };
    TrackEnvironment env;
    for (const Case& c : cases) {
        CTangentPiece t(env, 500, {kFarX, 20, kFarZ}, {0, c.heading, 0});
        const PlanPoint p{kFarX + c.offset.x, kFarZ + c.offset.z};
        // Independent: project the offset on the unit direction, in long double.
        const PlanPoint f = Forward(c.heading);
        const long double along = (long double)c.offset.x * f.x + (long double)c.offset.z * f.z;
        const long double across =
            std::fabs((long double)c.offset.x * f.z - (long double)c.offset.z * f.x);
        PlanPoint foot, snapped;
        const double d = t.NearestPoint(p, 1000, foot, snapped);
        EXPECT_NEAR(d, double(across), 1e-6) << c.what;
        EXPECT_NEAR(foot.x, kFarX + double(along * f.x), 1e-6) << c.what;
        EXPECT_NEAR(foot.z, kFarZ + double(along * f.z), 1e-6) << c.what;
        // Snapped to the nearest multiple of 10 m from the start, along the tangent.
        const double s = std::floor(0.1 * std::fabs(double(along)) + 0.5) * 10;
        EXPECT_NEAR(snapped.x, kFarX + s * f.x, 1e-6) << c.what;
        EXPECT_NEAR(snapped.z, kFarZ + s * f.z, 1e-6) << c.what;
        // At or beyond the threshold nothing is found and the outputs stay.
        PlanPoint untouched{1, 2};
        EXPECT_EQ(t.NearestPoint(p, double(across) * 0.5, untouched, untouched), 200000.0)
            << c.what;
        EXPECT_EQ(untouched.x, 1.0) << c.what;
    }
}

TEST(TangentPiece, DraggingTheEndSnapsToTenMetresUnlessFlagEight) {
    TrackEnvironment env;
    struct Case {
        const char* what;
        double pitch;
        unsigned flags;
        double along;  // plan distance of the mouse's foot from the start
        double wantLength;
    };
    const double climb = std::atan(0.1);
    const Case cases[] = {
        {"snaps down", 0, 0, 123.4, 120},
        {"snaps up", 0, 0, 125.0, 130},
        {"exact with flag 8", 0, kDragNoSnap, 123.4, 123.4},
        // On a grade the plan end stays at the mouse: plan distance / cos(pitch).
        {"grade, exact", climb, kDragNoSnap, 200, 200 / std::cos(climb)},
        // Snapping measures the plan distance, then lays that many metres on the slope.
        {"grade, snapped", climb, 0, 200 * std::cos(climb), 200},
    };
    for (const Case& c : cases) {
        CTangentPiece t(env, 50, {kFarX, 0, kFarZ}, {c.pitch, kPi, 0});
        t.DragEndTo({kFarX + 2, kFarZ + c.along}, c.flags);
        EXPECT_NEAR(t.length, c.wantLength, 1e-6) << c.what;
        Vec3 end, o;
        t.GetEnd(end, o);
        if (c.flags & kDragNoSnap) {
            EXPECT_NEAR(end.z, kFarZ + c.along, 1e-6) << c.what;
        }
    }
    // 50 km or more from the line no point is found: the length stays as it was.
    CTangentPiece t(env, 50, {kFarX, 0, kFarZ}, {0, kPi, 0});
    t.DragEndTo({kFarX + 60000, kFarZ + 10}, kDragNoSnap);
    EXPECT_EQ(t.length, 50.0);
    // SetEndAtPoint measures in plan only.
    t.SetEndAtPoint({kFarX + 30, 999, kFarZ + 40});
    EXPECT_NEAR(t.length, 50.0, 1e-9);
}

TEST(TangentPiece, OpenEndedTangentsAndTheirSlaves) {
    TrackEnvironment env;
    CTangentPiece master(env, -1.0, {0, 0, 0}, {0, kPi, 0});
    EXPECT_EQ(master.GetLength(), 100000.0);
    Vec3 end, o;
    master.GetEnd(end, o);
    EXPECT_NEAR(end.z, 100000.0, 1e-6);

    auto* right = new CTangentPiece(env, master, {4.985, 0, 0});
    auto* left = new CTangentPiece(env, master, {-4.985, 0, 0});
    master.AddSlave(right);
    master.AddSlave(left);
    EXPECT_TRUE(right->IsOpenEnded()) << "the slave of an open-ended master is open-ended";
    EXPECT_NEAR(right->start.x, 4.985, 1e-12);
    EXPECT_NEAR(left->start.x, -4.985, 1e-12);

    // Every length setter of the master reaches its slaves, so parallel tracks follow
    // their master when laying the next piece fixes it.
    struct Step {
        const char* what;
        void (*apply)(CTangentPiece&);
        double want;  // the members' length field
    };
    const Step steps[] = {
        {"MakeFinite", [](CTangentPiece& t) { t.MakeFinite(); }, 100},
        {"SetLength", [](CTangentPiece& t) { t.SetLength(250); }, 250},
        {"open again", [](CTangentPiece& t) { t.SetLength(-1); }, -1},
        {"SetEndAtPoint",
         [](CTangentPiece& t) {
             t.SetEndAtPoint({0, 0, 300});
         },
         300},
        {"DragEndTo",
         [](CTangentPiece& t) {
             t.DragEndTo({1, 412}, 0);
         },
         410},
        {"SetSize",
         [](CTangentPiece& t) {
             TrackSectionInfo i;
             i.length = 77;
             t.SetSize(i);
         },
         77},
        // Longer than open-ended track counts as, but fixed: the parallels stay exactly
        // as long, or they would end 40 km beyond their master.
        {"a length beyond 50 km", [](CTangentPiece& t) { t.SetLength(60000); }, 60000},
        {"open-ended again", [](CTangentPiece& t) { t.SetLength(-1.0); }, -1},
        {"fixed at 100 km", [](CTangentPiece& t) { t.SetLength(100000); }, 100000},
    };
    for (const Step& s : steps) {
        s.apply(master);
        EXPECT_EQ(master.length, s.want) << s.what;
        EXPECT_EQ(right->length, s.want) << s.what;
        EXPECT_EQ(left->length, s.want) << s.what;
        // The group's bounds cover every member, in every member.
        EXPECT_LE(master.bounds.x0, -4.985 + 1e-9) << s.what;
        EXPECT_GE(master.bounds.x1, 4.985 - 1e-9) << s.what;
        EXPECT_EQ(right->bounds.y1, master.bounds.y1) << s.what;
    }
    // A new slave of a master fixed beyond 50 km is as long as it, not open-ended.
    {
        CTangentPiece beside(env, master, {9.97, 0, 0});
        EXPECT_EQ(beside.length, 100000.0);
        EXPECT_FALSE(beside.IsOpenEnded());
    }
    // Sizing a parallel sizes the whole group: a length of its own would tear what
    // hangs on its end at the master's next change.
    const struct {
        const char* what;
        void (*apply)(CTangentPiece&);
        double want;
    } throughSlave[] = {
        {"SetLength", [](CTangentPiece& t) { t.SetLength(12); }, 12},
        {"SetEndAtPoint",
         [](CTangentPiece& t) {
             t.SetEndAtPoint({4.985, 0, 30});
         },
         30},
        {"DragEndTo",
         [](CTangentPiece& t) {
             t.DragEndTo({5, 41}, kDragNoSnap);
         },
         41},
        {"open-ended", [](CTangentPiece& t) { t.SetLength(-1.0); }, -1},
        {"MakeFinite", [](CTangentPiece& t) { t.MakeFinite(); }, 100},
    };
    for (const auto& s : throughSlave) {
        s.apply(*right);
        EXPECT_EQ(master.length, s.want) << s.what;
        EXPECT_EQ(right->length, s.want) << s.what;
        EXPECT_EQ(left->length, s.want) << s.what;
    }

    // Wired into chains of their own, the group is sound.
    EXPECT_TRUE(test_support::GroupInOwnChainsIsSound(master, right, left));
}

TEST(TangentPiece, SectionInfoAndPropertyRows) {
    TrackEnvironment env;
    for (bool compiled : {false, true}) {
        CTangentPiece t(env, 123.5, {0, 42, 0}, {0.02, kPi, 0});
        if (compiled) t.flags |= kTrackFlagCompiledMsts;
        TrackSectionInfo info;
        t.GetSectionInfo(info);
        EXPECT_EQ(info.length, 123.5);
        EXPECT_EQ(info.lengthState, compiled ? 1 : 2);
        EXPECT_EQ(info.radiusState, 0);
        EXPECT_EQ(info.angleState, 0);

        FakePropertySink page;
        t.FillProperties(page, false);
        EXPECT_EQ(page.Labels(),
                  (std::vector<std::string>{"Track Type", "Length", "Master", "Siblings", "Height",
                                            "Grade", "Compiled"}));
        EXPECT_EQ(page.FindRow(kTrackRowType)->text, "Tangent");
        EXPECT_EQ(page.FindRow(kTrackRowLength)->info, "Tangent Track Length");
        EXPECT_EQ(page.FindRow(kTrackRowLength)->displayUnit, 1);
        EXPECT_EQ(page.FindRow(kTrackRowLength)->value, 123.5);
        EXPECT_EQ(page.FindRow(kTrackRowLength)->readOnly, compiled);
        // A refresh sets the values again without new rows.
        t.SetLength(-1);
        t.FillProperties(page, true);
        EXPECT_EQ(page.rows.size(), 7u);
        EXPECT_EQ(page.FindRow(kTrackRowLength)->value, 100000.0);
    }
}

TEST(TangentPiece, OpenEndedTangentDrawsDashedOnlyWhereItMeetsTheView) {
    TrackEnvironment env;
    const plat::Colour green = env.Colours().tilvaneTrack;
    CTangentPiece t(env, -1.0, {kFarX, 0, kFarZ}, {0, kPi, 0});
    // At the editor's closest zoom, 50 km up the line: 10^8 pixels from its start.
    PlanView mid(kFarX, kFarZ + 50000, 0.0005, 200, 1080);
    t.DrawPlan(mid.viewRect, mid.dc, mid.view);
    const std::vector<plat::Point> px = mid.PixelsOf(green);
    ASSERT_FALSE(px.empty());
    for (const plat::Point& p : px) EXPECT_EQ(p.x, 100) << "one pixel column, at the line";
    // Dashed: runs of 18 drawn pixels and gaps of 6 (the runs cut by the edges shorter).
    std::vector<int> runs;
    int run = 0;
    for (int y = 0; y < 1080; ++y) {
        if (mid.buffer.GetPixel(100, y) == green) {
            ++run;
        } else if (run > 0) {
            runs.push_back(run);
            run = 0;
        }
    }
    ASSERT_GT(runs.size(), 10u);
    for (std::size_t i = 1; i + 1 < runs.size(); ++i) EXPECT_EQ(runs[i], 18);
    EXPECT_NEAR(double(px.size()), 1080.0 * 18 / 24, 24);

    // Beside the line, and beyond its 100 km, nothing is drawn.
    PlanView beside(kFarX + 1, kFarZ + 50000, 0.0005, 200, 1080);
    t.DrawPlan(beside.viewRect, beside.dc, beside.view);
    EXPECT_EQ(beside.Drawn(), 0);
    PlanView beyond(kFarX, kFarZ + 100001, 0.0005, 200, 1080);
    t.DrawPlan(beyond.viewRect, beyond.dc, beyond.view);
    EXPECT_EQ(beyond.Drawn(), 0);

    // A finite, selected tangent draws solid in the selection colour; the pen of the
    // canvas is put back afterwards.
    t.SetLength(100);
    t.SetSelectionState(kSelectionSelected);
    PlanView whole(kFarX, kFarZ + 50, 0.5, 400, 300);
    whole.dc.SetPen(plat::Pen::Solid(plat::Rgb(1, 2, 3)));
    t.DrawPlan(whole.viewRect, whole.dc, whole.view);
    EXPECT_EQ(whole.Count(env.Colours().selectedTrack), 200);
    EXPECT_EQ(whole.dc.GetPen(), plat::Pen::Solid(plat::Rgb(1, 2, 3)));
}

TEST(TangentPiece, ProfileDrawsBandStepTerrainAndTrack) {
    TrackEnvironment env;
    // Terrain 10 m below the track, with a gap (no tile loaded) in the middle.
    env.SetElevationSource([](double, double z) { return z > 40 && z < 60 ? -21000.0 : 90.0; });
    CTangentPiece t(env, 100, {0, 100, 0}, {0, kPi, 0});
    plat::PixelBuffer buffer(300, 200);
    buffer.Fill(test_support::kBackground);
    plat::Canvas dc(buffer);
    ProfileFrame frame;
    frame.clip = {0, 0, 300, 200};
    frame.verticalOrigin = 100;  // elevation 100 at y = 40
    frame.metresPerPixel = 1;
    // After a right curve (turn +1) the band steps up from y 30 to the tangents' y 20.
    EXPECT_EQ(t.DrawProfile(50, frame, dc, 1, 1), 0);
    const plat::Colour black = kProfileBandColour, red = kProfileTrackColour,
                       green = kProfileTerrainColour;
    for (int y = 21; y <= 30; ++y) EXPECT_EQ(buffer.GetPixel(50, y), black) << y;
    for (int x = 50; x < 150; ++x) EXPECT_EQ(buffer.GetPixel(x, 20), black) << x;
    EXPECT_EQ(buffer.GetPixel(150, 20), test_support::kBackground);
    for (int x = 50; x < 150; ++x) EXPECT_EQ(buffer.GetPixel(x, 40), red) << x;
    // The terrain line at y 50, broken where no terrain is loaded instead of plunging.
    EXPECT_EQ(buffer.GetPixel(60, 50), green);
    EXPECT_EQ(buffer.GetPixel(100, 50), test_support::kBackground);
    for (int y = 51; y < 200; ++y)
        for (int x = 0; x < 300; ++x) ASSERT_NE(buffer.GetPixel(x, y), green) << x << "," << y;

    // Drawn backwards the span runs left from the distance; the band has no step after
    // a tangent; a selected tangent's track is yellow.
    buffer.Fill(test_support::kBackground);
    t.SetSelectionState(kSelectionSelected);
    EXPECT_EQ(t.DrawProfile(250, frame, dc, 0, -1), 0);
    EXPECT_EQ(buffer.GetPixel(250, 25), test_support::kBackground);
    EXPECT_EQ(buffer.GetPixel(200, 40), kProfileSelectedColour);
    EXPECT_EQ(buffer.GetPixel(140, 40), test_support::kBackground);

    // Wholly outside the clip rectangle nothing is drawn and the turn is 0.
    buffer.Fill(test_support::kBackground);
    EXPECT_EQ(t.DrawProfile(400, frame, dc, 1, 1), 0);
    EXPECT_EQ(buffer.GetPixel(0, 20), test_support::kBackground);
}

}  // namespace
}  // namespace tilvane
