// How long one mouse step of a control-point drag takes: the step moves a point of the
// first set of a spline of 10 sets, and the fit lays all 21 children again. "Default"
// is the spline as Add Control Points makes it (100 m between points); "wide" spreads
// the same points ten times as far, so that the fillets are larger and the searches
// take more steps. The aim is well under a millisecond a step.
// Run: build/tests/spline_fit_bench
#include <benchmark/benchmark.h>

#include "editor/track/chains/track_environment.h"
#include "editor/track/pieces/spline_piece.h"

#include "support/bench_support.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

void FitTenSets(benchmark::State& state, double spread) {
    tilvane::TrackEnvironment env;
    const tilvane::Vec3 start{12345678.25, 0, 9876543.5};
    tilvane::CSplinePiece spline(env, start, {0, 0.3 * kPi, 0});
    while (spline.ControlPointCount() < 30) spline.AddControlPoints();
    for (tilvane::PlanPoint& p : spline.controlPoints) {
        p.x = start.x + (p.x - start.x) * spread;
        p.z = start.z + (p.z - start.z) * spread;
    }
    spline.Recompute();
    double sign = 1;
    for (auto _ : state) {
        // A mouse step of a pixel or so, back and forth, on the first set's P0.
        spline.MoveControlPoint({0.5 * sign, 0, 0.3 * sign}, 1);
        sign = -sign;
        benchmark::DoNotOptimize(spline.GetLength());
    }
    state.counters["sets"] = spline.ControlPointCount() / 3;
    state.counters["children"] = spline.children.PieceCount();
}

void BM_FitTenSetsDefault(benchmark::State& state) {
    FitTenSets(state, 1.0);
}
void BM_FitTenSetsWide(benchmark::State& state) {
    FitTenSets(state, 10.0);
}
BENCHMARK(BM_FitTenSetsDefault)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FitTenSetsWide)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCH_SUPPORT_MAIN("spline-fit-bench")
