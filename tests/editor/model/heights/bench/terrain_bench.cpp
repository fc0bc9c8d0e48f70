// How fast a route's terrain loads: the scan and ".t" read of a route of 2,000 standard
// tiles, one tile's parse and write, and the loading of a tile's samples; with the
// memory a tile takes in the model (counter "model_bytes_per_tile", measured on the
// heap) and what its loaded sample grids add ("loaded_bytes_per_tile"). A tile whose
// "_n.raw" is gone (the terrain generator deletes it) is shaded from its heights: that
// load is timed beside the same tile read with its "_n.raw", in one run, at grids of
// 256, 1024 and 4096 samples ("ms_with_shading_file", "ms_from_heights" and their
// "ratio"; a linear cost keeps the ratio as the grid grows).
// Run: build/tests/terrain_bench
#include <time.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "editor/model/heights/height_samples.h"
#include "editor/model/terrain/terrain_file_reader.h"
#include "editor/model/terrain/terrain_file_writer.h"
#include "editor/model/terrain/tile_list.h"
#include "editor/model/textures/texture_record.h"
#include "tools/fixtures/installation/terrain_file_writer.h"
#include "tools/fixtures/installation/tile_names.h"

#include "support/bench_support.h"

namespace {

namespace fs = std::filesystem;
using namespace tilvane;

constexpr int kTilesEast = 50;
constexpr int kTilesNorth = 40;  // 2,000 tiles

fixtures::TerrainFileLayout TileFileLayout() {
    fixtures::TerrainFileLayout fixture;
    fixture.textures = {"grass.ace", "rock.ace", "meadow.ace",
                        "scree.ace", "snow.ace", "forest.ace"};
    fixture.floor = 1000;
    fixture.scale = 0.05f;
    return fixture;
}

void WriteFile(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A route folder with 2,000 tiles (terrain, height and shading files), made once and
// removed when the benchmarks are done.
const fs::path& RouteTiles() {
    static const fs::path folder = [] {
        const fs::path tiles = bench_support::FixtureFolder("tilvane-terrain-bench") / "tiles";
        fs::create_directories(tiles);
        const std::vector<std::uint8_t> t = fixtures::EncodeTerrainFile(TileFileLayout());
        const std::vector<std::uint8_t> heights(256 * 256 * 2, 0x11), normals(256 * 256, 3);
        for (int dz = 0; dz < kTilesNorth; ++dz)
            for (int dx = 0; dx < kTilesEast; ++dx) {
                const std::string name =
                    fixtures::EncodeTileName(1000 + dx, 2000 + dz, 1, fixtures::TileKind::Standard);
                WriteFile(tiles / (name + ".t"), t);
                WriteFile(tiles / (name + "_y.raw"), heights);
                WriteFile(tiles / (name + "_n.raw"), normals);
            }
        return tiles;
    }();
    return folder;
}

void BM_ScanAndReadRoute(benchmark::State& state) {
    const fs::path& tiles = RouteTiles();
    double modelBytes = 0;
    for (auto _ : state) {
        const std::size_t before = bench_support::HeapInUse();
        CTextureList textures;
        CTileList list;
        int minX = 1 << 30, minZ = 1 << 30, maxX = -(1 << 30), maxZ = -(1 << 30);
        list.Load(tiles, minX, minZ, maxX, maxZ, textures);
        modelBytes = double(bench_support::HeapInUse() - before) / double(list.Count());
        benchmark::DoNotOptimize(list.tiles.data());
        if (list.Count() != std::size_t(kTilesEast * kTilesNorth))
            state.SkipWithError("tiles missing");
    }
    state.counters["tiles"] = kTilesEast * kTilesNorth;
    state.counters["model_bytes_per_tile"] = modelBytes;
}
BENCHMARK(BM_ScanAndReadRoute)->Unit(benchmark::kMillisecond);

void BM_ParseTile(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = fixtures::EncodeTerrainFile(TileFileLayout());
    for (auto _ : state) {
        CTerrainTile tile;
        benchmark::DoNotOptimize(ParseTerrainFile(bytes.data(), bytes.size(), tile));
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}
BENCHMARK(BM_ParseTile);

void BM_EncodeTile(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = fixtures::EncodeTerrainFile(TileFileLayout());
    CTerrainTile tile;
    ParseTerrainFile(bytes.data(), bytes.size(), tile);
    for (auto _ : state) benchmark::DoNotOptimize(EncodeTerrainFile(tile));
}
BENCHMARK(BM_EncodeTile);

void BM_LoadTileSamples(benchmark::State& state) {
    const fs::path& tiles = RouteTiles();
    CTextureList textures;
    CTileList list;
    int minX = 1 << 30, minZ = 1 << 30, maxX = -(1 << 30), maxZ = -(1 << 30);
    list.Load(tiles, minX, minZ, maxX, maxZ, textures);
    double loadedBytes = 0;
    std::size_t next = 0;
    for (auto _ : state) {
        CTerrainTile& tile = list.tiles[next++ % list.Count()];
        // No texture files: every record is tried once and marked missing.
        if (!LoadSamples(tile, tiles.parent_path(), kSeasonSummer))
            state.SkipWithError("load failed");
        loadedBytes =
            double(tile.heights.capacity() * sizeof(tile.heights[0]) + tile.normals.capacity());
        state.PauseTiming();
        ReleaseTileTextures(tile);
        state.ResumeTiming();
    }
    state.counters["loaded_bytes_per_tile"] = loadedBytes;
}
BENCHMARK(BM_LoadTileSamples)->Unit(benchmark::kMicrosecond);

// Hills a kilometre or two across with ridges and a little roughness on them, as a
// terrain generator makes them from elevation data: slopes of every direction and
// steepness up to about 40 degrees, level valley floors.
std::vector<std::uint16_t> HillHeights(int grid, float scale) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> rough(-0.4, 0.4);
    const double spacing = 2048.0 / grid;
    std::vector<std::uint16_t> heights(std::size_t(grid) * std::size_t(grid));
    for (int r = 0; r < grid; ++r)
        for (int c = 0; c < grid; ++c) {
            const double x = c * spacing, z = r * spacing;
            double metres = 300 + 140 * std::sin(x / 330) * std::cos(z / 410) +
                            25 * std::sin((x + 2 * z) / 90) + rough(random);
            metres = std::max(metres, 220.0);  // a level valley floor
            heights[std::size_t(r) * std::size_t(grid) + std::size_t(c)] =
                std::uint16_t(std::lround(metres / scale));
        }
    return heights;
}

// Two copies of one tile, the first with its "_n.raw" and the second without it, in a
// route folder of their own, made once per grid size.
struct ShadingPair {
    fs::path routeFolder;
    CTextureList textures;
    CTileList list;
};

ShadingPair& PairOfGrid(int grid) {
    static std::map<int, std::unique_ptr<ShadingPair>> pairs;
    std::unique_ptr<ShadingPair>& pair = pairs[grid];
    if (pair) return *pair;
    pair = std::make_unique<ShadingPair>();
    pair->routeFolder =
        bench_support::FixtureFolder("tilvane-shading-bench-" + std::to_string(grid));
    const fs::path tiles = pair->routeFolder / "tiles";
    fs::create_directories(tiles);
    fixtures::TerrainFileLayout layout = TileFileLayout();
    layout.gridCount = grid;
    const std::vector<std::uint8_t> t = fixtures::EncodeTerrainFile(layout);
    std::vector<std::uint8_t> heights;
    for (std::uint16_t h : HillHeights(grid, layout.scale))
        heights.insert(heights.end(), {std::uint8_t(h), std::uint8_t(h >> 8)});
    // Any indices do for the file that is read.
    std::vector<std::uint8_t> normals(std::size_t(grid) * std::size_t(grid));
    for (std::size_t i = 0; i < normals.size(); ++i) normals[i] = std::uint8_t(i % 241);
    for (int dx = 0; dx < 2; ++dx) {
        const std::string name =
            fixtures::EncodeTileName(1000 + dx, 2000, 1, fixtures::TileKind::Standard);
        WriteFile(tiles / (name + ".t"), t);
        WriteFile(tiles / (name + "_y.raw"), heights);
        if (dx == 0) WriteFile(tiles / (name + "_n.raw"), normals);
    }
    int minX = 1 << 30, minZ = 1 << 30, maxX = -(1 << 30), maxZ = -(1 << 30);
    pair->list.Load(tiles, minX, minZ, maxX, maxZ, pair->textures);
    std::sort(pair->list.tiles.begin(), pair->list.tiles.end(),
              [](const CTerrainTile& a, const CTerrainTile& b) { return a.x < b.x; });
    return *pair;
}

// The thread's processor time in milliseconds: on a busy machine the wall clock counts
// the time the loads wait for a processor, which is no part of their cost.
double ThreadMilliseconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// One load of the tile's samples, in milliseconds of processor time; the grids are
// freed after.
double TimedLoad(CTerrainTile& tile, const fs::path& routeFolder, benchmark::State& state) {
    const double start = ThreadMilliseconds();
    const bool loaded = LoadSamples(tile, routeFolder, kSeasonSummer);
    const double end = ThreadMilliseconds();
    if (!loaded) state.SkipWithError(("load failed: " + tile.sampleProblem).c_str());
    benchmark::DoNotOptimize(tile.normals.data());
    ReleaseTileTextures(tile);
    return end - start;
}

// The two loads take turns, so that both see the same machine.
void BM_TileWithAndWithoutShadingFile(benchmark::State& state) {
    const int grid = int(state.range(0));
    ShadingPair& pair = PairOfGrid(grid);
    if (pair.list.Count() != 2) {
        state.SkipWithError("tiles missing");
        return;
    }
    CTerrainTile& withFile = pair.list.tiles[0];
    CTerrainTile& fromHeights = pair.list.tiles[1];
    TimedLoad(withFile, pair.routeFolder, state);  // the textures are tried once
    TimedLoad(fromHeights, pair.routeFolder, state);
    double with = 0, without = 0;
    for (auto _ : state) {
        with += TimedLoad(withFile, pair.routeFolder, state);
        without += TimedLoad(fromHeights, pair.routeFolder, state);
    }
    const double n = double(state.iterations());
    state.counters["ms_with_shading_file"] = with / n;
    state.counters["ms_from_heights"] = without / n;
    state.counters["ratio"] = with > 0 ? without / with : 0;
    state.counters["ns_per_sample_from_heights"] = without / n * 1e6 / (double(grid) * grid);
}
BENCHMARK(BM_TileWithAndWithoutShadingFile)
    ->Arg(256)
    ->Arg(1024)
    ->Arg(4096)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_SUPPORT_MAIN("terrain-bench")
