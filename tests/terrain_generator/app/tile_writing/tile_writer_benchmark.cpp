// Cost of writing one standard tile (65,536 samples) from a 3601 x 3601 grid of one
// arc-second (an SRTM cell), geographic and in UTM, files included: the wall time a
// tile takes, which is what the user waits for. Not a test: speed is shown by running
// it, never asserted. Where GDAL is installed, the reference is gdalwarp resampling the
// same grid bilinearly (approximate transform) onto the Goode plane at 8 m, 20 x 20
// tiles' worth of samples around the benchmark's tile at once, as a route's run of 400
// tiles would: its wall time per tile's worth is the counter wall_ms_each (its fixed
// start-up spread over the 400), and the two are printed side by side at the end.
//
// A run writes its tiles in commits of 32 (each commit one unit that a crash leaves
// wholly old or wholly new): WriteStandardTilesAsARun writes 32 neighbouring tiles and
// commits them as a run does, and counts the flushes and renames each tile costs.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "msts/goode_projection.h"
#include "platform/files.h"
#include "platform/files/write_steps.h"
#include "platform/prompts.h"
#include "terrain_generator/app/tile_writing/tile_height_writer.h"
#include "tests/benchmark_reference_tool.h"
#include "tests/terrain_generator/app/tile_writing/tile_writer_test_support.h"
#include "tools/fixtures/elevation/elevation_fixtures.h"

#include "support/bench_support.h"

namespace {

constexpr int kReferenceTilesASide = 20;  // 400 tiles
double g_ourGeographicMs = 0, g_gdalMs = 0;
double g_ourRunMs = 0, g_runSyncs = 0, g_runRenames = 0;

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
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::string name = f.fileName;
        benchmark::DoNotOptimize(
            ravok::GenerateTileTerrain(dir.path(), name, grid, prompter, 0, {}, counters));
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.counters["updated"] = counters.updatedTileCount;
    if (geographic) g_ourGeographicMs = ms / double(state.iterations());
}
BENCHMARK(WriteStandardTile)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("utm")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The calls of each kind made while counting.
int g_syncs = 0, g_renames = 0, g_links = 0;
int CountCall(plat::WriteStepKind kind) {
    if (kind == plat::WriteStepKind::Sync) ++g_syncs;
    if (kind == plat::WriteStepKind::Rename) ++g_renames;
    if (kind == plat::WriteStepKind::Link) ++g_links;
    return 0;
}

// 32 neighbouring tiles written from the geographic grid and committed together, as a
// run commits them.
void WriteStandardTilesAsARun(benchmark::State& state) {
    constexpr std::size_t kTiles = 32;
    const ravok::ElevationGrid grid = writer_test::MakeGrid(
        true, 8 * 3600.0, 46 * 3600.0, 1.0, 3601, 3601,
        [](double x, double y) { return 1500 + 300 * std::sin(x * 0.01) * std::cos(y * 0.013); });
    terrain_test::TempFolder dir("bench_run");
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (double lon = 8.05; lon < 8.95 && names.size() < kTiles; lon += 0.01) {
        const writer_test::TilePlace t = writer_test::TileAt(lon, 46.6, false);
        if (!seen.insert(t.name).second) continue;
        names.push_back(writer_test::WriteTileFiles(dir.path(), t, writer_test::RouteTerrainFile(t),
                                                    writer_test::FlatHeightFile(256, 100))
                            .fileName);
    }
    plat::ScriptedPrompter prompter;
    ravok::TileRunCounters counters;
    g_syncs = g_renames = g_links = 0;
    const plat::WriteStepFault before = plat::SetWriteStepFault(&CountCall);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        plat::FileReplacementBatch batch(dir.path());
        for (const std::string& fileName : names) {
            std::string name = fileName;
            benchmark::DoNotOptimize(ravok::GenerateTileTerrain(dir.path(), name, grid, prompter, 0,
                                                                {}, counters, &batch));
        }
        if (!batch.Commit()) state.SkipWithError("the commit failed");
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    plat::SetWriteStepFault(before);
    const double tiles = double(state.iterations()) * double(names.size());
    state.counters["updated"] = counters.updatedTileCount;
    state.counters["ms_per_tile"] = ms / tiles;
    state.counters["syncs_per_tile"] = g_syncs / tiles;
    state.counters["renames_per_tile"] = g_renames / tiles;
    state.counters["links_per_tile"] = g_links / tiles;
    g_ourRunMs = ms / tiles;
    g_runSyncs = g_syncs / tiles;
    g_runRenames = g_renames / tiles;
}
BENCHMARK(WriteStandardTilesAsARun)->Unit(benchmark::kMillisecond)->UseRealTime();

// The geographic grid above as a GeoTIFF (north-west sample tied, point raster), and
// 20 x 20 tiles' worth of 8 m samples around the benchmark's tile.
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
    msts::GoodeForward(8.6 * 0.017453292519943295, 46.6 * 0.017453292519943295, x, y);
    constexpr double kHalf = kReferenceTilesASide / 2 * 2048.0;
    const std::string pixels = std::to_string(kReferenceTilesASide * 256);
    bench_reference::TimeToolWall(
        state,
        {"gdalwarp", "-q", "-overwrite", "-r", "bilinear", "-t_srs",
         "+proj=igh +R=6370997 +units=m", "-te", std::to_string(x - kHalf),
         std::to_string(y - kHalf), std::to_string(x + kHalf), std::to_string(y + kHalf), "-ts",
         pixels, pixels, "-of", "ENVI", tif.string(), (dir.path() / "warped.envi").string()},
        double(kReferenceTilesASide * kReferenceTilesASide), &g_gdalMs);
}

}  // namespace

int main(int argc, char** argv) {
    return bench_support::Main(argc, argv, "tile-writer-benchmark", [] {
        if (bench_reference::HaveTool("gdalwarp"))
            benchmark::RegisterBenchmark("GdalWarpTilesWorth", GdalWarpTilesWorth)
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->Iterations(bench_support::Iterations(3));
        else
            std::fprintf(stderr, "gdalwarp is not installed: no reference for WriteStandardTile\n");
        bench_support::AtEnd([] {
            if (g_ourGeographicMs > 0 && g_gdalMs > 0)
                std::printf("wall time per tile: %.2f ms, gdalwarp's %.2f ms over %d tiles\n",
                            g_ourGeographicMs, g_gdalMs,
                            kReferenceTilesASide * kReferenceTilesASide);
            if (g_ourRunMs > 0 && g_gdalMs > 0)
                std::printf(
                    "in a run's commits of 32: %.2f ms per tile (%.2f of gdalwarp's), "
                    "%.2f flushes and %.2f renames per tile\n",
                    g_ourRunMs, g_ourRunMs / g_gdalMs, g_runSyncs, g_runRenames);
        });
    });
}
