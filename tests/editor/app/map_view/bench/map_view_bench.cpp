// How fast the map view repaints through its controller: a 1280 × 1024 paint of a
// 5 × 5-tile route at 8 m/pixel with warm caches (the paint of every pan step) and as
// the first paint after the route was loaded (samples read, textures decoded), one
// live texture-drag step (the edit and the repaint of its rectangle), and the memory the
// scaled-texture caches hold when patches are 1280 pixels across.
// Run: build/tests/map_view_bench
#include <cstdio>
#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>

#include "tests/editor/app/map_view/map_view_test_support.h"
#include "tests/editor/model/drawing/tile_renderer_test_support.h"
#include "tests/editor/app/map_view/bench/route_rig.h"

#include "support/bench_support.h"

namespace {

using namespace tilvane;

struct BenchRig : map_view_test::RouteRig {
    BenchRig() : RouteRig(5, 5, 128) {
        window.client = {1280, 1024};
        view.scrollX = view.scrollY = 0;
    }
};

BenchRig& Rig() {
    return bench_support::RunFixture<BenchRig>();
}

void BM_Repaint1280x1024At8Metres(benchmark::State& state) {
    BenchRig& rig = Rig();
    rig.view.metresPerPixel = 8;
    rig.view.scrollX = rig.view.scrollY = 0;
    plat::PixelBuffer buffer;
    rig.view.OnDraw(buffer, {0, 0, 1280, 1024});  // loads tiles and fills the caches
    for (auto _ : state) {
        rig.view.OnDraw(buffer, {0, 0, 1280, 1024});
        benchmark::DoNotOptimize(buffer.Data());
    }
}
BENCHMARK(BM_Repaint1280x1024At8Metres)->Unit(benchmark::kMillisecond);

// One mouse move of an offset drag over a 4 × 4 block of selected patches: the edit,
// then the paint of the rectangle it invalidated.
void BM_LiveTextureDragStep(benchmark::State& state) {
    BenchRig& rig = Rig();
    rig.view.metresPerPixel = 8;
    rig.view.scrollX = rig.view.scrollY = 0;
    rig.view.SetupTransform();
    // A tile in the middle of the window.
    CTerrainTile* middle = &rig.doc.route.tiles.tiles[0];
    for (CTerrainTile& t : rig.doc.route.tiles.tiles)
        if (t.x == rig.doc.extent.minX + 2 && t.z == rig.doc.extent.maxZ - 3) middle = &t;
    CTerrainTile& tile = *middle;
    rig.doc.route.selection.Clear();
    for (int r = 4; r < 8; ++r)
        for (int c = 4; c < 8; ++c) rig.doc.route.selection.AddPatch(&tile, c + 16 * r);
    plat::PixelBuffer buffer;
    rig.view.OnDraw(buffer, {0, 0, 1280, 1024});
    const DRect block = rig.doc.route.selection.Bounds();
    const plat::Point p =
        rig.view.WorldToScreen((block.x0 + block.x1) / 2, (block.y0 + block.y1) / 2);
    MapMouseEvent press = map_view_test::Rig::At(p.x, p.y, kMouseLeft);
    press.alt = true;
    rig.view.OnLButtonDown(press);
    int step = 0;
    for (auto _ : state) {
        rig.window.invalidated.clear();
        MapMouseEvent move = press;
        move.x = p.x + 10 + (step++ % 20);
        rig.view.OnMouseMove(move);
        for (const plat::Rect& r : rig.window.invalidated) rig.view.OnDraw(buffer, r);
        benchmark::DoNotOptimize(buffer.Data());
    }
    state.counters["repaint_px"] = double(buffer.Width()) * buffer.Height();
    rig.view.OnLButtonUp(map_view_test::Rig::At(p.x + 10, p.y));
}
BENCHMARK(BM_LiveTextureDragStep)->Unit(benchmark::kMillisecond);

// Patches of 128 m at 0.1 m/pixel are 1280 pixels across: a 1280 × 1024 paint keeps
// each texture it draws stretched to that size.
void BM_ScaledCacheMemoryAt1280PixelPatches(benchmark::State& state) {
    BenchRig& rig = Rig();
    rig.view.metresPerPixel = 0.1;
    rig.view.scrollX = 20480 * 2;
    rig.view.scrollY = 20480 * 2;
    plat::PixelBuffer buffer;
    for (auto _ : state) {
        rig.view.OnDraw(buffer, {0, 0, 1280, 1024});
        benchmark::DoNotOptimize(buffer.Data());
    }
    double bytes = 0;
    int cached = 0;
    for (const auto& record : rig.doc.textures.Records())
        for (int s = 0; s < 2; ++s) {
            const plat::PixelBuffer& b = record->scaledBitmap[s];
            if (b.Width() > 0) ++cached;
            bytes += double(b.Width()) * b.Height() * 4;
        }
    state.counters["scaled_caches"] = cached;
    state.counters["scaled_MiB"] = bytes / (1024 * 1024);
}
BENCHMARK(BM_ScaledCacheMemoryAt1280PixelPatches)->Unit(benchmark::kMillisecond)->Iterations(3);

// The paint after New Edit Session: tiles and texture records as the load leaves them.
void BM_FirstPaintAfterRouteLoad(benchmark::State& state) {
    BenchRig& rig = Rig();
    rig.view.metresPerPixel = 8;
    rig.view.scrollX = rig.view.scrollY = 0;
    plat::PixelBuffer buffer;
    for (auto _ : state) {
        state.PauseTiming();
        rig.doc.route.selection.Clear();
        rig.doc.route.tiles.Free();
        rig.doc.textures.FreeAll();
        rig.doc.LoadRouteTiles(rig.source.installation.routeFolder, &rig.source.palette);
        state.ResumeTiming();
        rig.view.OnDraw(buffer, {0, 0, 1280, 1024});
        benchmark::DoNotOptimize(buffer.Data());
    }
}
BENCHMARK(BM_FirstPaintAfterRouteLoad)->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_SUPPORT_MAIN("map-view-bench")
