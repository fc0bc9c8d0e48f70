// How long a spline takes in the cases where its work could grow without bound: the fit
// of a control-point set whose two legs are all but parallel (the fillet search then
// walks towards a corner far away, up to its step limit), and the plan drawing of a
// selected spline at the editor's closest zoom, with its control points 10^5 pixels off
// the view. Both should stay well under a millisecond.
// Run: build/tests/spline_cases_bench
#include <cmath>

#include <benchmark/benchmark.h>

#include "editor/model/geometry/drect.h"
#include "editor/model/view/view_transform.h"
#include "editor/track/chains/track_environment.h"
#include "editor/track/pieces/spline_piece.h"
#include "platform/canvas.h"
#include "platform/pixel_buffer.h"

#include "support/bench_support.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kFarX = 12345678.25;
constexpr double kFarZ = 9876543.5;

// The tilt of the third control point off the line of the first leg, in radians.
void FitNearlyParallelSet(benchmark::State& state, double tilt) {
    tilvane::TrackEnvironment env;
    tilvane::CSplinePiece s(env, {kFarX, 0, kFarZ}, {0, -kPi, 0});
    s.controlPoints = {
        {kFarX + 200, kFarZ + 1000},
        {kFarX + 20, kFarZ + 100},
        {kFarX + 20 + 1000 * std::sin(tilt), kFarZ + 100 + 1000 * std::cos(tilt)}};
    for (auto _ : state) {
        s.Recompute();
        benchmark::DoNotOptimize(s.GetLength());
    }
}
void BM_FitNearlyParallelSetMilliradian(benchmark::State& state) {
    FitNearlyParallelSet(state, 1e-3);
}
void BM_FitNearlyParallelSetTenNanoradians(benchmark::State& state) {
    FitNearlyParallelSet(state, 1e-7);
}
void BM_FitNearlyParallelSetPicoradian(benchmark::State& state) {
    FitNearlyParallelSet(state, 1e-12);
}
BENCHMARK(BM_FitNearlyParallelSetMilliradian)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FitNearlyParallelSetTenNanoradians)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FitNearlyParallelSetPicoradian)->Unit(benchmark::kMicrosecond);

// A selected spline drawn into a 400 x 400 view at 0.0005 m a pixel, centred half-way
// between its second and third control points.
void BM_SelectedSplineAtClosestZoom(benchmark::State& state) {
    tilvane::TrackEnvironment env;
    tilvane::CSplinePiece s(env, {kFarX, 0, kFarZ}, {0, kPi, 0});
    s.SetSelectionState(tilvane::kSelectionSelected);
    const tilvane::PlanPoint c = s.controlPoints[1], p2 = s.controlPoints[2];
    plat::PixelBuffer buffer(400, 400);
    plat::Canvas dc(buffer);
    tilvane::ViewTransform view;
    view.metresPerPixel = 0.0005;
    view.windowHeight = 400;
    view.originX = 200 - (c.x + p2.x) / 2 / view.metresPerPixel;
    view.originZ = 200 - (c.z + p2.z) / 2 / view.metresPerPixel;
    double x0, z0, x1, z1;
    tilvane::ScreenPointToWorld(-1, 401, view, x0, z0);
    tilvane::ScreenPointToWorld(401, -1, view, x1, z1);
    tilvane::DRect rect;
    tilvane::DRect::Set(rect, x0, z0, x1, z1);
    rect.Normalize();
    for (auto _ : state) {
        s.DrawPlan(rect, dc, view);
        benchmark::DoNotOptimize(buffer.Pixels32());
    }
}
BENCHMARK(BM_SelectedSplineAtClosestZoom)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCH_SUPPORT_MAIN("spline-cases-bench")
