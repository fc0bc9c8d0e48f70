// How the settings file reads when it has grown large: 30,000, 40,000 and 100,000 values
// (about 840 KB, 1.1 MB and 2.8 MB) in one key, beside the programs' own values. A first
// read parses the file; later reads of the unchanged file only look the value up; a
// start-up of the terrain generator reads its 17 values and writes none; the editor's
// exit writes its values as one group. Hostile files: one line among 40,000 that cannot
// be read, a file past the 16 MiB the reader takes, and a second 15 MB path that would
// make the file larger than that; each with the peak memory it took. A start-up's first
// read of the shapes that cost most per byte: thousands of keys side by side, one key of
// tens of thousands of levels, and a file of 1 MB of either, whose read is to take no
// more than 10 ms.
// Run: build/tests/settings_store_bench
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/settings/settings_store.h"

#include "support/bench_support.h"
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
BENCHMARK(BM_FirstRead)->Arg(30000)->Arg(40000)->Arg(100000)->Unit(benchmark::kMillisecond);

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

// The editor's exit writes its settings, some fifty values, as one group: the file is
// replaced once, not once per value.
void BM_ExitWritesOfAGroup(benchmark::State& state) {
    test_support::TempFolder dir("settings-bench");
    const auto file = LargeSettingsFile(dir, 0);
    plat::FileSettingsStore store(file);
    int n = 0;
    for (auto _ : state) {
        plat::SettingsWriteGroup group(store);
        for (int i = 0; i < 50; ++i)
            store.Set("HKCU\\Software\\Tilvane\\viewsettings", "view " + std::to_string(i),
                      plat::RegValue::FromDword(std::uint32_t(n++)));
        benchmark::DoNotOptimize(group.End());
    }
}
BENCHMARK(BM_ExitWritesOfAGroup)->Unit(benchmark::kMillisecond);

// A start-up's first read: the file parsed, the problem asked and the terrain
// generator's values looked up. `shape` 0: `count` keys side by side, each with a value,
// as a program that stores a key per route or per file makes them; 1: one key `count`
// levels deep. The file is made once; each iteration reads it afresh.
void BM_StartUpReadOfShape(benchmark::State& state, int shape) {
    test_support::TempFolder dir("settings-bench");
    const std::filesystem::path file = dir / "registry.reg";
    const int count = int(state.range(0));
    {
        std::ofstream out(file, std::ios::binary);
        out << "[HKCU\\SOFTWARE\\RAVOK]\n\"east\"=hex:0c,00,00,00\n";
        if (shape == 0) {
            for (int i = 0; i < count; ++i)
                out << "[HKCU\\Software\\Clutter\\key " << i << "]\n\"v\"=dword:0000"
                    << 1000 + i % 9000 << "\n";
        } else {
            out << "[HKCU\\Software\\Deep";
            for (int i = 0; i < count; ++i) out << "\\a";
            out << "]\n\"deep\"=dword:00000007\n";
        }
    }
    bench_support::ResetPeakMemory();
    for (auto _ : state) {
        plat::FileSettingsStore store(file);
        if (!store.ReadProblem().empty()) state.SkipWithError("the file was not read whole");
        for (const char* name : kRavokValues)
            benchmark::DoNotOptimize(store.Get("HKCU\\SOFTWARE\\RAVOK", name));
    }
    state.counters["file_KB"] = double(std::filesystem::file_size(file)) / 1024;
    state.counters["peak_MiB"] = bench_support::PeakMemoryMiB();
}
// 15,000 keys are 770 KB; 19,500 are 1 MB. 40,000 levels are 80 KB; 500,000 are 1 MB.
BENCHMARK_CAPTURE(BM_StartUpReadOfShape, KeysSideBySide, 0)
    ->Arg(15000)
    ->Arg(19500)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartUpReadOfShape, OneDeepKey, 1)
    ->Arg(40000)
    ->Arg(500000)
    ->Unit(benchmark::kMillisecond);

// What went in: the fixture of each case, made before the peak memory is reset.
void HostileSettingsFile(benchmark::State& state, int kind) {
    test_support::TempFolder dir("settings-bench");
    const std::string key = "HKCU\\Software\\Tilvane\\generalsettings";
    std::filesystem::path file = LargeSettingsFile(dir, kind == 0 ? 40000 : 10);
    std::optional<plat::RegValue> path;
    if (kind == 0) {
        std::ofstream(file, std::ios::binary | std::ios::app) << "\"broken\"=dword:1\n";
    } else if (kind == 1) {
        std::filesystem::resize_file(file, plat::FileSettingsStore::kMaxFileSize + 1);
    } else {
        // A 15 MB folder stored as "mstspath": copying it to "makeacepath" as well would
        // make a file of 30 MB that no start-up could read.
        path = plat::RegValue::FromString(std::string(15u << 20, 'm'));
        plat::FileSettingsStore(file).Set(key, "mstspath", *path);
    }
    bench_support::ResetPeakMemory();
    bool refused = true;
    for (auto _ : state) {
        plat::FileSettingsStore store(file);
        if (path) {
            refused = !store.Set(key, "makeacepath", *path) && refused;
        } else {
            refused = !store.ReadProblem().empty() && refused;
            benchmark::DoNotOptimize(store.Get("HKCU\\SOFTWARE\\RAVOK", "east"));
        }
    }
    if (!refused) state.SkipWithError("the file was taken as sound");
    state.counters["file_KB"] = double(std::filesystem::file_size(file)) / 1024;
    state.counters["peak_MiB"] = bench_support::PeakMemoryMiB();
}
BENCHMARK_CAPTURE(HostileSettingsFile, DamagedLineAmong40000, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HostileSettingsFile, PastThe16MiBLimit, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HostileSettingsFile, Second15MBPathRefused, 2)->Unit(benchmark::kMillisecond);

// Files built to cost, each read once, changed once and written back: one key of
// `levels` levels; the same header before each of `levels` values; the editor's exit (a
// group of fifty values) on the deep key's file. Peak memory beside each.
std::string DeepKey(int levels) {
    std::string path = "HKEY_CURRENT_USER\\SOFTWARE\\RAVOK";
    for (int i = 0; i < levels; ++i) path += "\\a";
    return path;
}

void HostileShape(benchmark::State& state, int shape) {
    test_support::TempFolder dir("settings-bench");
    const std::filesystem::path file = dir / "registry.reg";
    const int n = int(state.range(0));
    {
        std::ofstream out(file, std::ios::binary);
        if (shape == 1)
            for (int i = 0; i < n; ++i)
                out << "[HKEY_CURRENT_USER\\SOFTWARE\\RAVOK]\n\"v" << i << "\"=dword:00000001\n";
        else
            out << "[" << DeepKey(n) << "]\n\"deep\"=dword:00000007\n";
    }
    const std::string text = [&] {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    bench_support::ResetPeakMemory();
    std::uint32_t v = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        state.ResumeTiming();
        plat::FileSettingsStore store(file);
        benchmark::DoNotOptimize(store.Get(shape == 1 ? "HKCU\\SOFTWARE\\RAVOK" : DeepKey(n),
                                           shape == 1 ? "v0" : "deep"));
        if (shape == 2) {
            plat::SettingsWriteGroup group(store);
            for (int i = 0; i < 50; ++i)
                store.Set("HKCU\\Software\\Tilvane\\viewsettings", "view " + std::to_string(i),
                          plat::RegValue::FromDword(v++));
            benchmark::DoNotOptimize(group.End());
        } else {
            benchmark::DoNotOptimize(
                store.Set("HKCU\\SOFTWARE\\RAVOK", "east", plat::RegValue::FromDword(v++)));
        }
    }
    state.counters["file_KB"] = double(text.size()) / 1024;
    state.counters["peak_MiB"] = bench_support::PeakMemoryMiB();
}
BENCHMARK_CAPTURE(HostileShape, DeepKeyReadAndOneSet, 0)
    ->Arg(2500)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HostileShape, HeaderBeforeEachValueReadAndOneSet, 1)
    ->Arg(2000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HostileShape, DeepKeyEditorExit, 2)
    ->Arg(2500)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_SUPPORT_MAIN("settings-store-bench")
