// Cost of merging a raster from the next UTM zone: a 3601 x 3601 source of 30 m in
// zone 19 resampled into a grid of zone 18 that it half covers, and the same source
// into a grid four times its size (only the covered quarter is visited). Where GDAL is
// installed, gdalwarp does the first of these (bilinear, UTM 19 to UTM 18, 30 m) on the
// same samples, with its approximate transform and with the exact one; its CPU time is
// the reference.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "terrain_generator/input/geodesy/grid_datum_shift.h"
#include "tests/benchmark_reference_tool.h"

#include "support/bench_support.h"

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

// The source above as an ENVI raster (north line first) with its UTM 19 frame, warped
// onto the 3601 x 3601 grid of zone 18; range(0) 1 asks for the exact transform.
void GdalWarpNextZone(benchmark::State& state) {
    namespace fs = std::filesystem;
    constexpr int kSource = 3601;
    const test_support::TempFolder dir("ravok_resample");
    {
        std::vector<float> line(kSource);
        std::ofstream raw(dir / "source.raw", std::ios::binary);
        for (int l = 0; l < kSource; ++l) {
            const int j = kSource - 1 - l;
            for (int i = 0; i < kSource; ++i)
                line[i] = static_cast<float>((static_cast<std::size_t>(i) * kSource + j) % 977);
            raw.write(reinterpret_cast<const char*>(line.data()), sizeof(float) * kSource);
        }
        std::ofstream(dir / "source.hdr")
            << "ENVI\nsamples = 3601\nlines = 3601\nbands = 1\nheader offset = 0\n"
               "file type = ENVI Standard\ndata type = 4\ninterleave = bsq\nbyte order = 0\n"
               "map info = {UTM, 1, 1, 219985, 5058015, 30, 30, 19, North, WGS-84}\n";
    }
    std::vector<std::string> args = {"gdalwarp",
                                     "-q",
                                     "-overwrite",
                                     "-r",
                                     "bilinear",
                                     "-t_srs",
                                     "+proj=utm +zone=18 +datum=WGS84",
                                     "-te",
                                     "719985",
                                     "4949985",
                                     std::to_string(719985 + 30 * kSource),
                                     std::to_string(4949985 + 30 * kSource),
                                     "-tr",
                                     "30",
                                     "30"};
    if (state.range(0) == 1) args.insert(args.end(), {"-et", "0"});
    args.insert(args.end(),
                {"-of", "ENVI", (dir / "source.raw").string(), (dir / "out.envi").string()});
    bench_reference::TimeTool(state, args);
}

}  // namespace

int main(int argc, char** argv) {
    return bench_support::Main(argc, argv, "resample-benchmark", [] {
        if (bench_reference::HaveTool("gdalwarp"))
            benchmark::RegisterBenchmark("GdalWarpNextZone", GdalWarpNextZone)
                ->Arg(0)
                ->Arg(1)
                ->ArgName("exact")
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->Iterations(bench_support::Iterations(2));
        else
            std::fprintf(stderr, "gdalwarp is not installed: no reference for ResampleNextZone\n");
    });
}
