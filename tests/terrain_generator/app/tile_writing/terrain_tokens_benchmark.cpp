// How long the single-value access to a tile's .t file takes on a real tile and on the
// largest file it walks (64 MiB of bytes that are no record, so the walk steps 4 bytes
// at a time to the end): the file is read a window at a time, not a value per call.
// Run: build/tests/terrain_generator/app/tile_writing/terrain_tokens_benchmark
#include <filesystem>
#include <fstream>

#include <benchmark/benchmark.h>

#include "terrain_generator/app/tile_writing/terrain_tokens.h"
#include "tools/fixtures/terrain_file_writer.h"

#include "support/temp_folder.h"

namespace {

void BM_ReadFloorOfARealTile(benchmark::State& state) {
    test_support::TempFolder dir("tokens-bench");
    const auto file = dir / "tile.t";
    fixtures::TerrainFileLayout layout;
    const auto bytes = fixtures::EncodeTerrainFile(layout);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    for (auto _ : state) {
        float floor = 0;
        benchmark::DoNotOptimize(
            ravok::ReadTerrainToken(file, ravok::TerrainTokenId::Floor, &floor, nullptr));
    }
}
BENCHMARK(BM_ReadFloorOfARealTile)->Unit(benchmark::kMicrosecond);

void BM_WalkALargeFileWithoutTheValue(benchmark::State& state) {
    test_support::TempFolder dir("tokens-bench");
    const auto file = dir / "large.t";
    std::ofstream(file, std::ios::binary) << std::string(32, 'S');
    std::filesystem::resize_file(file, std::uintmax_t(state.range(0)) << 20);
    for (auto _ : state) {
        float scale = 0;
        benchmark::DoNotOptimize(
            ravok::ReadTerrainToken(file, ravok::TerrainTokenId::Scale, &scale, nullptr));
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * (state.range(0) << 20));
}
BENCHMARK(BM_WalkALargeFileWithoutTheValue)->Arg(1)->Arg(64)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
