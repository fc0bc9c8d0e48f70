// How long the single-value access to a tile's .t file takes on a real tile and on the
// largest file it walks (64 MiB of bytes that are no record, so the walk steps 4 bytes
// at a time to the end): the file is read a window at a time, not a value per call.
// Hostile files: a walk of 1 MiB that finds nothing, a named pipe in the tile's place and
// a file past the 64 MiB limit, each with the peak memory it took.
// Run: build/tests/terrain_generator/app/tile_writing/terrain_tokens_benchmark
#include <filesystem>
#include <fstream>

#include <benchmark/benchmark.h>

#include "terrain_generator/app/tile_writing/terrain_tokens.h"
#include "tools/fixtures/installation/terrain_file_writer.h"

#include "support/bench_support.h"
#include "support/pipe_stand_in.h"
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

enum HostileTerrainFile { kNoRecordMiB, kPipe, kPastTheLimit };

void BM_HostileTerrainFile(benchmark::State& state, int which) {
    test_support::TempFolder dir("tokens-bench");
    const auto file = dir / "tile.t";
    const auto kind = HostileTerrainFile(which);
    if (kind == kPipe) {
        test_support::MakePipeAt(file);
    } else {
        std::ofstream(file, std::ios::binary) << std::string(32, 'S');
        std::filesystem::resize_file(
            file, kind == kNoRecordMiB ? std::uintmax_t(1) << 20 : (std::uintmax_t(64) << 20) + 1);
    }
    bench_support::ResetPeakMemory();
    int found = 0;
    for (auto _ : state) {
        float value = 0;
        found += ravok::ReadTerrainToken(file, ravok::TerrainTokenId::Scale, &value, nullptr);
        found += ravok::WriteTerrainToken(file, ravok::TerrainTokenId::Floor, &value, nullptr);
    }
    if (found != 0) state.SkipWithError("a value was found");
    state.counters["peak_MiB"] = bench_support::PeakMemoryMiB();
}
BENCHMARK_CAPTURE(BM_HostileTerrainFile, OneMiBWithoutARecord, kNoRecordMiB)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostileTerrainFile, APipe, kPipe)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostileTerrainFile, PastThe64MiBLimit, kPastTheLimit)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_SUPPORT_MAIN("terrain-tokens-benchmark")
