// How fast the map view's terrain repaints: a 1280 × 1024 paint over a 5 × 5-tile route
// at 8 m/pixel with every tile and stretched texture already loaded (the paint after a
// scroll or an edit), the same paint as the first one after the route was loaded (each
// tile's samples read and each texture decoded and stretched on the way), and at
// 0.5 m/pixel over the lake with the water overlay on.
// Run: build/tests/tile_renderer_bench
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "editor/model/drawing/tile_renderer.h"
#include "tests/editor/model/drawing/tile_renderer_test_support.h"

#include "support/bench_support.h"

namespace {

using namespace tilvane;

render_test::RenderRoute& Route() {
    static render_test::RenderRoute* route = [] {
        auto* r = new render_test::RenderRoute;
        std::string error;
        if (!r->Build(error, 5, 5, 128)) {
            std::fprintf(stderr, "route: %s\n", error.c_str());
            std::exit(1);
        }
        bench_support::AtEnd([r] { delete r; });
        return r;
    }();
    return *route;
}

// The editor's default layers: borders and relief on, grid and water off.
MapDrawSettings DefaultLayers(bool water) {
    MapDrawSettings s = render_test::AllTerrainLayers();
    s.show[kLayerSubtileGrid] = false;
    s.show[kLayerWater] = water;
    return s;
}

// What a paint of the whole window draws into.
struct PaintTarget {
    ViewTransform view;
    plat::PixelBuffer target{1280, 1024};
    plat::PixelBuffer tileBitmap;
    plat::Canvas dc{target};
    TileDrawContext c;
    PaintTarget(const render_test::RenderRoute& route, double mpp, bool water) {
        view = route.View(mpp);
        c.update = {0, 0, 1280, 1024};
        c.target = &dc;
        c.view = &view;
        c.settings = DefaultLayers(water);
        c.routeFolder = route.installation.routeFolder;
        c.shadePalette = &route.palette;
        c.tileBitmap = &tileBitmap;
    }
};

void Paint(benchmark::State& state, double mpp, int scrollX, int scrollY, bool water) {
    render_test::RenderRoute& route = Route();
    PaintTarget p(route, mpp, water);
    p.view.offsetX = scrollX;
    p.view.offsetZ = scrollY;
    TileDrawContext& c = p.c;
    plat::PixelBuffer& target = p.target;
    DrawTileList(route.tiles, c);  // loads the tiles and fills the texture caches
    int waterPixels = 0;
    for (int y = 0; y < target.Height(); ++y)
        for (int x = 0; x < target.Width(); ++x)
            waterPixels += target.GetPixel(x, y) == c.settings.colors[kColorWater];
    state.counters["water_pixels"] = waterPixels;
    for (auto _ : state) {
        DrawTileList(route.tiles, c);
        benchmark::DoNotOptimize(target.Data());
    }
}

void BM_Repaint8MetresWarm(benchmark::State& state) {
    Paint(state, 8, 0, 0, false);
}
BENCHMARK(BM_Repaint8MetresWarm)->Unit(benchmark::kMillisecond);

// The first paint after New Edit Session: the route's tiles and texture records as a
// load leaves them, nothing of them read yet.
void BM_FirstPaint8MetresAfterLoad(benchmark::State& state) {
    const render_test::RenderRoute& route = Route();
    PaintTarget p(route, 8, false);
    std::size_t tiles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto textures = std::make_unique<CTextureList>();
        auto list = std::make_unique<CTileList>();
        int minX = 1 << 30, minZ = 1 << 30, maxX = -(1 << 30), maxZ = -(1 << 30);
        list->Load(route.installation.routeFolder / "tiles", minX, minZ, maxX, maxZ, *textures);
        tiles = list->Count();
        state.ResumeTiming();
        DrawTileList(*list, p.c);
        benchmark::DoNotOptimize(p.target.Data());
        state.PauseTiming();
        list.reset();
        textures.reset();
        state.ResumeTiming();
    }
    state.counters["tiles"] = double(tiles);
}
BENCHMARK(BM_FirstPaint8MetresAfterLoad)->Unit(benchmark::kMillisecond);

// The lake lies about 2.3 km east and 1.3 km north of the route's south-west corner;
// the view is scrolled to put it in the middle.
void BM_Repaint05MetresWater(benchmark::State& state) {
    const render_test::RenderRoute& route = Route();
    const int fromNorth = (route.maxZ - route.minZ) * 2048 - 1316;
    Paint(state, 0.5, 2280 * 2 - 640, fromNorth * 2 - 512, state.range(0) != 0);
}
BENCHMARK(BM_Repaint05MetresWater)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_SUPPORT_MAIN("tile-renderer-bench")
