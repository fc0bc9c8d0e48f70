// How the settings file reads when it has grown large: 40,000 values (about 520 KB) and
// 100,000 values (about 1.3 MB) in one key, beside the programs' own values. A first read
// parses the file; later reads of the unchanged file only look the value up; a start-up
// of the terrain generator reads its 17 values and writes none.
// Run: build/tests/platform/bench/settings_store_bench
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/settings_store.h"

#include "support/temp_folder.h"

namespace {

std::filesystem::path LargeSettingsFile(const test_support::TempFolder& dir, int values) {
    const std::filesystem::path file = dir / "registry.reg";
    std::ofstream out(file, std::ios::binary);
    out << "[HKLM\\Software\\Microsoft\\Microsoft Games\\Train Simulator\\1.0]\n"
           "\"Path\"=\"/srv/msts\"\n[HKCU\\SOFTWARE\\RAVOK]\n\"east\"=hex:0c,00,00,00\n"
           "[HKCU\\Software\\Clutter]\n";
    for (int i = 0; i < values; ++i)
        out << "\"value " << i << "\"=dword:0000" << 1000 + i % 9000 << "\n";
    return file;
}

const char* const kRavokValues[] = {
    "delete",      "east",       "elev",          "fillseams", "ignore",    "mark0",
    "north",       "retaindata", "showdem",       "tileseams", "backup",    "dempath",
    "showmarkers", "usapath",    "temporarypath", "latoffset", "longoffset"};

void BM_FirstRead(benchmark::State& state) {
    test_support::TempFolder dir("settings-bench");
    const auto file = LargeSettingsFile(dir, int(state.range(0)));
    for (auto _ : state) {
        plat::FileSettingsStore store(file);
        benchmark::DoNotOptimize(store.Get("HKCU\\SOFTWARE\\RAVOK", "east"));
    }
    state.counters["file_KB"] = double(std::filesystem::file_size(file)) / 1024;
}
BENCHMARK(BM_FirstRead)->Arg(40000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ReadOfAnUnchangedFile(benchmark::State& state) {
    test_support::TempFolder dir("settings-bench");
    const auto file = LargeSettingsFile(dir, int(state.range(0)));
    plat::FileSettingsStore store(file);
    store.Get("HKCU\\SOFTWARE\\RAVOK", "east");
    for (auto _ : state) benchmark::DoNotOptimize(store.Get("HKCU\\SOFTWARE\\RAVOK", "east"));
}
BENCHMARK(BM_ReadOfAnUnchangedFile)->Arg(40000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_TerrainGeneratorStartUpReads(benchmark::State& state) {
    test_support::TempFolder dir("settings-bench");
    const auto file = LargeSettingsFile(dir, int(state.range(0)));
    for (auto _ : state) {
        plat::FileSettingsStore store(file);
        benchmark::DoNotOptimize(store.ReadProblem());
        store.CreateKey("HKCU\\SOFTWARE\\RAVOK");
        for (const char* name : kRavokValues)
            benchmark::DoNotOptimize(store.Get("HKCU\\SOFTWARE\\RAVOK", name));
        benchmark::DoNotOptimize(store.Get(plat::kMstsKey, plat::kMstsPathValue));
    }
}
BENCHMARK(BM_TerrainGeneratorStartUpReads)->Arg(40000)->Arg(100000)->Unit(benchmark::kMillisecond);

// One changed value written back: the file is read once, then each write replaces it.
void BM_OneWrite(benchmark::State& state) {
    test_support::TempFolder dir("settings-bench");
    const auto file = LargeSettingsFile(dir, int(state.range(0)));
    plat::FileSettingsStore store(file);
    int n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(store.Set("HKCU\\SOFTWARE\\RAVOK", "east",
                                           plat::RegValue::FromDword(std::uint32_t(n++))));
}
BENCHMARK(BM_OneWrite)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
