// How fast a route's terrain loads: the scan and ".t" read of a route of 2,000 standard
// tiles, one tile's parse and write, and the loading of a tile's samples; with the
// memory a tile takes in the model (counter "model_bytes_per_tile", measured on the
// heap) and what its loaded sample grids add ("loaded_bytes_per_tile").
// Run: build/tests/terrain_bench
#include <malloc.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "editor/model/height_samples.h"
#include "editor/model/terrain_file_reader.h"
#include "editor/model/terrain_file_writer.h"
#include "editor/model/texture_record.h"
#include "editor/model/tile_list.h"
#include "tools/fixtures/terrain_file_writer.h"
#include "tools/fixtures/tile_names.h"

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
        const fs::path tiles = fs::temp_directory_path() /
                               ("tilvane-terrain-bench-" + std::to_string(::getpid())) / "tiles";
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
        bench_support::AtEnd([tiles] { fs::remove_all(tiles.parent_path()); });
        return tiles;
    }();
    return folder;
}

// Heap in use, large blocks (which glibc maps on their own) included.
std::size_t HeapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

void BM_ScanAndReadRoute(benchmark::State& state) {
    const fs::path& tiles = RouteTiles();
    double modelBytes = 0;
    for (auto _ : state) {
        const std::size_t before = HeapInUse();
        CTextureList textures;
        CTileList list;
        int minX = 1 << 30, minZ = 1 << 30, maxX = -(1 << 30), maxZ = -(1 << 30);
        list.Load(tiles, minX, minZ, maxX, maxZ, textures);
        modelBytes = double(HeapInUse() - before) / double(list.Count());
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

}  // namespace

BENCH_SUPPORT_MAIN("terrain-bench")
