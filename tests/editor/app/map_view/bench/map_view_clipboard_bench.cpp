// How fast Bitmap Copy-Textures makes its picture: a selection of one standard tile's
// 16 x 16 patches at 256 pixels a patch (4096 x 4096 pixels) from textures of 256
// pixels, drawn, masked and put on an in-memory clipboard. The aim is well under a
// second.
// Run: build/tests/map_view_clipboard_bench
#include <cstdio>
#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/clipboard.h"
#include "tests/editor/app/map_view/map_view_test_support.h"
#include "tests/editor/model/drawing/tile_renderer_test_support.h"
#include "tests/editor/app/map_view/bench/route_rig.h"

#include "support/bench_support.h"

namespace {

using namespace tilvane;

struct BenchRig : map_view_test::RouteRig {
    plat::MemoryClipboard clipboard;
    BenchRig() : RouteRig(2, 2, 256) {
        view.SetCommandPlatform({&clipboard, nullptr, {}});
        CTerrainTile& tile = doc.route.tiles.tiles.front();
        for (int i = 0; i < 256; ++i) doc.route.selection.AddPatch(&tile, i);
    }
};

BenchRig& Rig() {
    return bench_support::RunFixture<BenchRig>();
}

void CopyTextures(benchmark::State& state, int resolution) {
    BenchRig& rig = Rig();
    rig.settings.copyResolution = resolution;
    rig.view.CopyBitmapToClipboard(0);  // loads the tile and its textures
    plat::PixelBuffer picture;
    if (rig.clipboard.GetImage(picture) != plat::ClipboardStatus::Ok || picture.Width() != 4096 ||
        picture.Height() != 4096) {
        state.SkipWithError("the copy did not make a 4096 x 4096 picture");
        return;
    }
    for (auto _ : state) {
        rig.view.CopyBitmapToClipboard(0);
        benchmark::ClobberMemory();
    }
    state.counters["pixels"] = double(picture.Width()) * picture.Height();
}

// 256 pixels a patch by the setting, and by the textures' own width (automatic).
void BM_CopyTextures16x16PatchesAt256Pixels(benchmark::State& state) {
    CopyTextures(state, 8);
}
BENCHMARK(BM_CopyTextures16x16PatchesAt256Pixels)->Unit(benchmark::kMillisecond);

void BM_CopyTextures16x16PatchesAutomatic(benchmark::State& state) {
    CopyTextures(state, 11);
}
BENCHMARK(BM_CopyTextures16x16PatchesAutomatic)->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_SUPPORT_MAIN("map-view-clipboard-bench")
