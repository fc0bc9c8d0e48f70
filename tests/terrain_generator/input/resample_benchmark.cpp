// Cost of merging a raster from the next UTM zone: a 3601 x 3601 source of 30 m in
// zone 19 resampled into a grid of zone 18 that it half covers, and the same source
// into a grid four times its size (only the covered quarter is visited).
#include "terrain_generator/input/grid_datum_shift.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

ravok::ElevationGrid UtmGrid(double west, double south, int columns, int rows) {
    ravok::ElevationGrid g;
    g.isGeographic = 0;
    g.utmZone = 18;
    g.west = west;
    g.south = south;
    g.columns = columns;
    g.rows = rows;
    g.spacing = 30;
    g.east = west + (columns - 1) * 30.0;
    g.north = south + (rows - 1) * 30.0;
    g.samples.assign(static_cast<std::size_t>(columns) * rows, ravok::kEmptyCell);
    return g;
}

void ResampleNextZone(benchmark::State& state) {
    const int gridSize = static_cast<int>(state.range(0));
    constexpr int kSource = 3601;
    std::vector<float> samples(static_cast<std::size_t>(kSource) * kSource);
    for (std::size_t k = 0; k < samples.size(); ++k) samples[k] = static_cast<float>(k % 977);
    // Zone 19's western strip at 45 degrees north lies east of easting 780000 in zone 18.
    const ravok::SourceRaster source{samples, 220000, 4950000, kSource, kSource, 30, 19};
    ravok::ElevationGrid grid = UtmGrid(720000, 4950000, gridSize, gridSize);
    for (auto _ : state) {
        ravok::ResampleGridToZone(grid, source);
        benchmark::DoNotOptimize(grid.samples.data());
    }
    state.counters["grid_cells"] = static_cast<double>(gridSize) * gridSize;
}
BENCHMARK(ResampleNextZone)->Arg(3601)->Arg(7201)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
