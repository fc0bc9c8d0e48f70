// How fast track reaches the map view's pixels: one plan drawing of an open-ended
// tangent (100 km) at the editor's closest zoom of 0.0005 m per pixel, where the line
// runs 10^8 pixels beyond the view; and a repaint that strokes 100,000 short track
// segments into a 1920 x 1080 buffer.
// Run: build/tests/track_drawing_bench
#include <memory>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "editor/model/view/view_transform.h"
#include "editor/track/chains/track_environment.h"
#include "editor/track/pieces/msts_segment_piece.h"
#include "editor/track/pieces/tangent_piece.h"
#include "editor/track/sections/track_section.h"
#include "platform/canvas.h"
#include "platform/pixel_buffer.h"

#include "support/bench_support.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct View {
    plat::PixelBuffer buffer{1920, 1080};
    plat::Canvas dc{buffer};
    tilvane::ViewTransform view;
    tilvane::DRect rect;

    View(double cx, double cz, double mpp) {
        view.metresPerPixel = mpp;
        view.windowHeight = 1080;
        view.originX = 960 - cx / mpp;
        view.originZ = 540 - cz / mpp;
        double x0, z0, x1, z1;
        tilvane::ScreenPointToWorld(-1, 1081, view, x0, z0);
        tilvane::ScreenPointToWorld(1921, -1, view, x1, z1);
        tilvane::DRect::Set(rect, x0, z0, x1, z1);
    }
};

void BM_OpenEndedTangentAtClosestZoom(benchmark::State& state) {
    tilvane::TrackEnvironment env;
    // A diagonal line, seen 50 km from its start.
    tilvane::CTangentPiece t(env, -1.0, {12345678.25, 0, 9876543.5}, {0, 0.75 * kPi, 0});
    tilvane::Vec3 mid = t.PlaceLocal({0, 0, 50000});
    View v(mid.x, mid.z, 0.0005);
    for (auto _ : state) {
        t.DrawPlan(v.rect, v.dc, v.view);
        benchmark::DoNotOptimize(v.buffer.Pixels32());
    }
}
BENCHMARK(BM_OpenEndedTangentAtClosestZoom)->Unit(benchmark::kMillisecond);

// 100,000 MSTS segments, 10 m straights and 5-degree curves of radius 300, about 20
// pixels each at 0.5 m per pixel. "Chained" lays them as a route does, 1,000 chains of
// 100 segments each wandering across the view; "scattered" drops each one at random,
// the worst case for the buffer's memory.
void StrokeSegments(benchmark::State& state, bool chained) {
    tilvane::GlobalTrackTables tables;
    tables.trackSections = {{0, 0, 0}, {10, 0, 0}, {0, 300, 0.0872664626}, {0, 300, -0.0872664626}};
    tables.trackSectionCount = int(tables.trackSections.size());
    tilvane::TrackEnvironment env(&tables, nullptr);
    View v(0, 0, 0.5);  // 960 x 540 m
    std::mt19937 random(7);
    std::uniform_real_distribution<double> x(-480, 480), z(-270, 270), heading(0, 2 * kPi);
    std::uniform_int_distribution<int> section(1, 3);
    std::vector<std::unique_ptr<tilvane::CMstsSegmentPiece>> segments;
    segments.reserve(100000);
    tilvane::Vec3 at, orientation;
    for (int i = 0; i < 100000; ++i) {
        if (!chained || i % 100 == 0) {
            at = {x(random), 0, z(random)};
            orientation = {0, heading(random), 0};
        }
        segments.push_back(
            std::make_unique<tilvane::CMstsSegmentPiece>(env, section(random), at, orientation));
        segments.back()->GetEnd(at, orientation);
    }
    for (auto _ : state) {
        for (const auto& s : segments) s->DrawPlan(v.rect, v.dc, v.view);
        benchmark::DoNotOptimize(v.buffer.Pixels32());
    }
    double metres = 0;
    for (const auto& s : segments) metres += s->GetLength();
    state.counters["segments"] = double(segments.size());
    state.counters["pixels"] = metres / v.view.metresPerPixel;  // stroked per repaint, about
}

void BM_HundredThousandSegmentsChained(benchmark::State& state) {
    StrokeSegments(state, true);
}
void BM_HundredThousandSegmentsScattered(benchmark::State& state) {
    StrokeSegments(state, false);
}
BENCHMARK(BM_HundredThousandSegmentsChained)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HundredThousandSegmentsScattered)->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_SUPPORT_MAIN("track-drawing-bench")
