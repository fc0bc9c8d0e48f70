// Cost of writing one standard tile (65,536 samples) from a 3601 x 3601 grid of one
// arc-second (an SRTM cell), geographic and in UTM, files included. Not a test: speed is
// shown by running it, never asserted. Where GDAL is installed, the reference is gdalwarp
// resampling the same grid bilinearly (approximate transform) onto the Goode plane at
// 8 m, 100 tiles' worth of samples at once: its CPU time per tile's worth is the
// counter cpu_ms_each.
#include <cmath>
#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/goode_projection.h"
#include "platform/prompts.h"
#include "terrain_generator/app/tile_writing/tile_height_writer.h"
#include "tests/benchmark_reference_tool.h"
#include "tests/terrain_generator/app/tile_writing/tile_writer_test_support.h"
#include "tools/fixtures/elevation_fixtures.h"

namespace {

void WriteStandardTile(benchmark::State& state) {
    const bool geographic = state.range(0) == 0;
    const writer_test::TilePlace t = writer_test::TileAt(8.6, 46.6, false);
    ravok::ElevationGrid grid;
    if (geographic) {
        grid = writer_test::MakeGrid(
            true, 8 * 3600.0, 46 * 3600.0, 1.0, 3601, 3601, [](double x, double y) {
                return 1500 + 300 * std::sin(x * 0.01) * std::cos(y * 0.013);
            });
    } else {
        grid =
            writer_test::MakeGrid(false, 420000, 5120000, 30.0, 3601, 3601, [](double x, double y) {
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
        benchmark::DoNotOptimize(
            ravok::GenerateTileTerrain(dir.path(), name, grid, prompter, 0, {}, counters));
    }
    state.counters["updated"] = counters.updatedTileCount;
}
BENCHMARK(WriteStandardTile)->Arg(0)->Arg(1)->ArgName("utm")->Unit(benchmark::kMillisecond);

// The geographic grid above as a GeoTIFF (north-west sample tied, point raster), and a
// 10 x 10 tiles' worth of 8 m samples around the benchmark's tile.
void GdalWarpTilesWorth(benchmark::State& state) {
    terrain_test::TempFolder dir("bench_gdal");
    fixtures::GeoTiffFixture spec;
    spec.width = spec.length = 3601;
    spec.rowsPerStrip = 16;
    spec.pixelScale = {1.0 / 3600, 1.0 / 3600, 0};
    spec.tiepoint = {0, 0, 0, 8.0, 47.0, 0};
    spec.rasterType = 2;
    spec.value = [](std::uint32_t c, std::uint32_t line) {
        const double x = 8 * 3600.0 + c, y = 47 * 3600.0 - line;
        return float(1500 + 300 * std::sin(x * 0.01) * std::cos(y * 0.013));
    };
    const auto tif = dir.path() / "grid.tif";
    if (!fixtures::WriteGeoTiff(tif, spec)) {
        state.SkipWithError("cannot write the GeoTIFF");
        return;
    }
    double x = 0, y = 0;
    plat::GoodeForward(8.6 * 0.017453292519943295, 46.6 * 0.017453292519943295, x, y);
    constexpr double kHalf = 5 * 2048.0;
    bench_reference::TimeTool(
        state,
        {"gdalwarp", "-q", "-overwrite", "-r", "bilinear", "-t_srs",
         "+proj=igh +R=6370997 +units=m", "-te", std::to_string(x - kHalf),
         std::to_string(y - kHalf), std::to_string(x + kHalf), std::to_string(y + kHalf), "-ts",
         "2560", "2560", "-of", "ENVI", tif.string(), (dir.path() / "warped.envi").string()},
        100.0);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (bench_reference::HaveTool("gdalwarp"))
        benchmark::RegisterBenchmark("GdalWarpTilesWorth", GdalWarpTilesWorth)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(3);
    else
        std::fprintf(stderr, "gdalwarp is not installed: no reference for WriteStandardTile\n");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
