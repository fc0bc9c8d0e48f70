#include "editor/track/pieces/track_drawing.h"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "tests/editor/track/support/plan_view.h"

namespace tilvane {
namespace {

using test_support::PlanView;

constexpr plat::Colour kInk = plat::Rgb(0, 0, 255);

TEST(TrackDrawing, ClipSegmentTable) {
    struct Case {
        const char* what;
        double ax, ay, bx, by;
        bool inside;
        double t0, t1;
    };
    // Against [0, 10] x [0, 10].
    const Case cases[] = {
        {"wholly inside", 1, 1, 9, 9, true, 0, 1},
        {"crossing", -10, 5, 20, 5, true, 1.0 / 3, 2.0 / 3},
        {"diagonal through a corner region", -5, -5, 15, 15, true, 0.25, 0.75},
        {"parallel outside", -5, 11, 15, 11, false, 0, 0},
        {"parallel on the edge", -5, 10, 15, 10, true, 0.25, 0.75},
        {"vertical inside", 3, -100, 3, 100, true, 0.5, 0.55},
        {"missing the corner", -1, 0.5, 0.5, -1, false, 0, 0},
        {"a point inside", 4, 4, 4, 4, true, 0, 1},
        {"a point outside", 11, 4, 11, 4, false, 0, 0},
    };
    for (const Case& c : cases) {
        double t0 = -1, t1 = -1;
        EXPECT_EQ(ClipSegment(c.ax, c.ay, c.bx, c.by, 0, 0, 10, 10, t0, t1), c.inside) << c.what;
        if (!c.inside) continue;
        EXPECT_NEAR(t0, c.t0, 1e-12) << c.what;
        EXPECT_NEAR(t1, c.t1, 1e-12) << c.what;
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    double t0, t1;
    EXPECT_FALSE(ClipSegment(nan, 0, 5, 5, 0, 0, 10, 10, t0, t1));
    EXPECT_FALSE(
        ClipSegment(0, 0, std::numeric_limits<double>::infinity(), 5, 0, 0, 10, 10, t0, t1));
}

TEST(TrackDrawing, ALineEndingFarAwayDrawsOnlyInsideTheClipAlongTheTrueLine) {
    // At 0.0005 m per pixel, 50 km is 10^8 pixels: far beyond what integer pixel code
    // may take. Drawn from the view's left edge out past its top right.
    PlanView v(12345678.25, 9876543.5, 0.0005, 400, 300);
    v.dc.SetClip({50, 40, 350, 260});
    v.dc.SetPen(plat::Pen::Solid(kInk));
    const PlanPoint a{12345678.25 - 0.1, 9876543.5 - 0.05};  // 200 px left, 100 px below
    const PlanPoint b{a.x + 40000, a.z + 30000};
    ASSERT_TRUE(DrawPlanLine(v.dc, v.view, v.viewRect, a, b));
    const std::vector<plat::Point> px = v.PixelsOf(kInk);
    ASSERT_GT(px.size(), 150u);
    for (const plat::Point& p : px) {
        EXPECT_TRUE(p.x >= 50 && p.x < 350 && p.y >= 40 && p.y < 260) << p.x << "," << p.y;
        // The ideal line in pixels: from (0, 250) with slope -3/4 (y grows downwards).
        const double ideal = 250 - 0.75 * p.x;
        EXPECT_LE(std::fabs(p.y - ideal), 1.5) << p.x << "," << p.y;
    }
    // Every column of the clip that the line crosses has its pixel.
    int columns = 0;
    for (int x = 50; x < 350; ++x) {
        const double ideal = 250 - 0.75 * x;
        if (ideal >= 41 && ideal < 259) ++columns;
    }
    EXPECT_GE(int(px.size()), columns - 1);

    // A caller passing the whole world as its rectangle gets the same pixels, even for
    // a line running on 1000 km, beyond what pixel coordinates can hold: the canvas's
    // clip bounds the line as well.
    PlanView whole(12345678.25, 9876543.5, 0.0005, 400, 300);
    whole.dc.SetClip({50, 40, 350, 260});
    whole.dc.SetPen(plat::Pen::Solid(kInk));
    const PlanPoint far{a.x + 800000, a.z + 600000};
    ASSERT_TRUE(DrawPlanLine(whole.dc, whole.view, DRect{-3e7, -3e7, 3e7, 3e7}, a, far));
    EXPECT_TRUE(whole.buffer == v.buffer);
}

TEST(TrackDrawing, AShortLineDrawsExactlyAsTheCanvasWould) {
    PlanView clipped(500, 500, 0.5, 200, 200);
    PlanView direct(500, 500, 0.5, 200, 200);
    clipped.dc.SetPen(plat::Pen::Dashed(kInk));
    direct.dc.SetPen(plat::Pen::Dashed(kInk));
    const PlanPoint a{470.3, 461.2}, b{541.7, 530.9};
    DrawPlanLine(clipped.dc, clipped.view, clipped.viewRect, a, b);
    direct.dc.MoveTo(WorldPointToScreen(a.x, a.z, direct.view));
    direct.dc.LineTo(WorldPointToScreen(b.x, b.z, direct.view));
    EXPECT_TRUE(clipped.buffer == direct.buffer);
    EXPECT_GT(clipped.Count(kInk), 100);
    // Outside the view: nothing, and said so.
    EXPECT_FALSE(DrawPlanLine(clipped.dc, clipped.view, clipped.viewRect, {0, 0}, {10, 900}));
}

TEST(TrackDrawing, ClippedDashesStayInPlaceAsTheViewMoves) {
    // A dashed east-west line from 10^6 pixels west of the view; the second view sits
    // 5 pixels further east, so it must show the same dashes 5 pixels further left.
    const double mpp = 0.5;
    PlanView a(1000, 1000, mpp, 300, 50);
    PlanView b(1000 + 5 * mpp, 1000, mpp, 300, 50);
    for (PlanView* v : {&a, &b}) {
        v->dc.SetPen(plat::Pen::Dashed(kInk));
        DrawPlanLine(v->dc, v->view, v->viewRect, {1000 - 1e6 * mpp, 1000},
                     {1000 + 1e6 * mpp, 1000});
    }
    const int y = 25;
    int drawn = 0;
    for (int x = 0; x + 5 < 300; ++x) {
        EXPECT_EQ(b.buffer.GetPixel(x, y), a.buffer.GetPixel(x + 5, y)) << x;
        drawn += a.buffer.GetPixel(x, y) == kInk;
    }
    EXPECT_NEAR(drawn, 295 * 18 / 24, 18);
}

}  // namespace
}  // namespace tilvane
