// Cost of loading a large route's tile lists and of a Create Route Terrain run over 100
// tiles (writes included). Not a test: speed is shown by running it, never asserted.
#include <benchmark/benchmark.h>

#include "platform/prompts.h"
#include "terrain_generator/app/route/route_loading.h"
#include "terrain_generator/app/runs/create_terrain_run.h"
#include "terrain_generator/app/state/ravok2_app.h"
#include "terrain_generator/input/grid/terrain_document.h"
#include "tests/terrain_generator/app/route/route_test_support.h"
#include "tools/fixtures/installation/tile_names.h"

#include "support/bench_support.h"

namespace {

namespace fs = std::filesystem;

// 5,000 standard tiles in a 100 x 50 block (the loader reads names only), the route's
// distant-mountain tiles and a marker file of 500 markers.
void LoadRouteOf5000Tiles(benchmark::State& state) {
    terrain_test::TempFolder dir("bench_load");
    const fs::path route = dir.path() / "Routes" / "Big";
    fs::create_directories(route / "tiles");
    fs::create_directories(route / "lo_tiles");
    // Around the demo's valley, where every tile lies on the map.
    const auto origin = fixtures::LatLongToTile(8.0, 46.0);
    const int x0 = int(origin->x) / 8 * 8, z0 = int(origin->z) / 8 * 8;
    for (int dz = 0; dz < 50; ++dz)
        for (int dx = 0; dx < 100; ++dx)
            terrain_test::WriteBytes(
                route / "tiles" /
                    (fixtures::EncodeTileName(x0 + dx, z0 + dz, 1, fixtures::TileKind::Standard) +
                     "_y.raw"),
                {});
    for (int dz = 0; dz < 56; dz += 8)
        for (int dx = 0; dx < 104; dx += 8)
            terrain_test::WriteBytes(
                route / "lo_tiles" /
                    (fixtures::EncodeTileName(x0 + dx, z0 + dz, 8,
                                              fixtures::TileKind::DistantMountain) +
                     "_y.raw"),
                {});
    std::vector<fixtures::MarkerRecord> markers;
    for (int i = 0; i < 500; ++i)
        markers.push_back(
            {std::string("m").append(std::to_string(i)), 8 + i * 0.001, 46 + i * 0.001});
    terrain_test::WriteBytes(route / "Big.mkr",
                             fixtures::MstsUnicodeText(fixtures::MarkerFileText(markers)));
    fixtures::TrkContents trk;
    trk.routeId = "Big";
    terrain_test::WriteBytes(route / "Big.trk", fixtures::MstsUnicodeText(fixtures::TrkText(trk)));

    ravok::CRavok2App app;
    ravok::ElevationGrid grid;
    app.routeFolder = route.string();
    for (auto _ : state) {
        ravok::LoadRouteTiles(app, grid);
        benchmark::DoNotOptimize(app.routeTiles.data());
    }
    state.counters["tiles"] = app.routeTileCount();
    state.counters["markers"] = app.markerCount();
}
BENCHMARK(LoadRouteOf5000Tiles)->Unit(benchmark::kMillisecond);

// Create Route Terrain over a 10 x 10 tile route from a one-arc-second grid covering it.
void CreateTerrainFor100Tiles(benchmark::State& state) {
    fixtures::InstallationOptions options = route_test::SmallRoute(10, 10);
    options.distantMountains = false;
    route_test::TestInstallation inst(options);
    plat::ScriptedPrompter prompter([](const std::string&) {});
    ravok::CRavok2Doc doc(prompter);
    ravok::CRavok2App app;
    app.routeFolder = inst.route().string();
    ravok::LoadRouteTiles(app, doc.grid());
    const double west = app.routeMinLongitude * 3600 - 30, south = app.routeMinLatitude * 3600 - 30;
    const int columns = int((app.routeMaxLongitude * 3600 + 30 - west)) + 1;
    const int rows = int((app.routeMaxLatitude * 3600 + 30 - south)) + 1;
    doc.grid() =
        writer_test::MakeGrid(true, west, south, 1.0, columns, rows,
                              [](double x, double y) { return 1500 + 0.05 * x - 0.03 * y; });
    int updated = 0;
    for (auto _ : state) {
        prompter.ExpectMessage(plat::Answer::Ok);
        benchmark::DoNotOptimize(ravok::CreateRouteTerrain(app, doc));
        updated = app.updatedTileCount;
    }
    state.counters["updated"] = updated;
}
BENCHMARK(CreateTerrainFor100Tiles)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCH_SUPPORT_MAIN("route-terrain-benchmark")
