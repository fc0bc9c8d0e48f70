// Cost of one full repaint of a 1600 x 1000 view over a 3601 x 3601 grid (an SRTM
// 1" tile) with a route of 50 tiles and 200 markers, at scale 1 and zoomed in and out.
// Not a test: speed is shown by running it, never asserted.
#include <cmath>

#include <benchmark/benchmark.h>

#include "platform/pixel_buffer.h"
#include "terrain_generator/app/state/ravok2_app.h"
#include "terrain_generator/app/view/grid_view_renderer.h"
#include "tests/terrain_generator/app/tile_writing/tile_writer_test_support.h"

#include "support/bench_support.h"

namespace {

void RepaintFullView(benchmark::State& state) {
    const double scale = double(state.range(0)) / 4.0;
    ravok::ElevationGrid grid = writer_test::MakeGrid(
        true, 8 * 3600.0, 46 * 3600.0, 1.0, 3601, 3601,
        [](double x, double y) { return 1500 + 300 * std::sin(x * 0.01) * std::cos(y * 0.013); });
    grid.viewScale = scale;
    ravok::CRavok2App app;
    for (int i = 0; i < 50; ++i) {
        ravok::RouteTile t;
        const double w = 8.05 + 0.03 * (i % 10), s = 46.9 - 0.02 * (i / 10);
        const double lon[4] = {w, w, w + 0.027, w + 0.027}, lat[4] = {s, s + 0.018, s, s + 0.018};
        for (int k = 0; k < 4; ++k) t.cornerLongitude[k] = lon[k], t.cornerLatitude[k] = lat[k];
        t.selected = i % 2;
        app.routeTiles.push_back(t);
    }
    for (int i = 0; i < 200; ++i) app.markers.push_back({8.05 + 0.001 * i, 46.8 + 0.0005 * i});
    plat::PixelBuffer view(1600, 1000);
    for (auto _ : state) {
        ravok::DrawGridView(view, {100, 100}, grid, app);
        benchmark::DoNotOptimize(view.Data());
    }
}
BENCHMARK(RepaintFullView)
    ->Arg(4)
    ->Arg(1)
    ->Arg(16)
    ->ArgName("scale_x4")
    ->Unit(benchmark::kMillisecond);

}  // namespace
BENCH_SUPPORT_MAIN("grid-view-benchmark")
