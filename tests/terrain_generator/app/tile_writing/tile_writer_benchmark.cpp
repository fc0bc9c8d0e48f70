// Cost of writing one standard tile (65,536 samples) from a 3601 x 3601 grid of one
// arc-second (an SRTM cell), geographic and in UTM, files included. Not a test: speed is
// shown by running it, never asserted.
#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/prompts.h"
#include "terrain_generator/app/tile_writing/tile_height_writer.h"
#include "tests/terrain_generator/app/tile_writing/tile_writer_test_support.h"

namespace {

void WriteStandardTile(benchmark::State& state) {
    const bool geographic = state.range(0) == 0;
    const writer_test::TilePlace t = writer_test::TileAt(8.6, 46.6, false);
    ravok::ElevationGrid grid;
    if (geographic) {
        grid = writer_test::MakeGrid(true, 8 * 3600.0, 46 * 3600.0, 1.0, 3601, 3601, [](double x, double y) {
            return 1500 + 300 * std::sin(x * 0.01) * std::cos(y * 0.013);
        });
    } else {
        grid = writer_test::MakeGrid(false, 420000, 5120000, 30.0, 3601, 3601, [](double x, double y) {
            return 1500 + 300 * std::sin(x * 0.0003) * std::cos(y * 0.0004);
        });
    }
    terrain_test::TempFolder dir("bench");
    const auto f = writer_test::WriteTileFiles(dir.path(), t, writer_test::RouteTerrainFile(t),
                                               writer_test::FlatHeightFile(256, 100));
    plat::ScriptedPrompter prompter;
    ravok::TileRunCounters counters;
    for (auto _ : state) {
        std::string name = f.fileName;
        benchmark::DoNotOptimize(ravok::GenerateTileTerrain(dir.path(), name, grid, prompter, 0, {}, counters));
    }
    state.counters["updated"] = counters.updatedTileCount;
}
BENCHMARK(WriteStandardTile)->Arg(0)->Arg(1)->ArgName("utm")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
