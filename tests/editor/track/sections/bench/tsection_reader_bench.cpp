// How fast the global tsection.dat reader takes a file of real size: 5,000 sections and
// 3,000 shapes of one to three paths, with comments and fields the reader skips,
// in UTF-16 (about 2 MB); and the size of an installation with the common add-on track
// sets, 7,500 sections and 15,000 shapes.
// Run: build/tests/tsection_reader_bench
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "editor/track/sections/tsection_reader.h"
#include "tools/fixtures/installation/msts_text.h"
#include "tools/fixtures/installation/real_size_tsection.h"

#include "support/bench_support.h"
#include "support/pipe_stand_in.h"
#include "support/temp_folder.h"

namespace {

std::string SyntheticGlobalTsection() {
    std::string t = "SIMISA@@@@@@@@@@JINX0T0t______\r\n\r\nTrackSections ( 40000\r\n";
    for (int n = 1; n <= 5000; ++n) {
        const std::string id = std::to_string(n);
        t += "\tTrackSection ( " + id + "\r\n\t\tSectionSize ( 1.5 " +
             (n % 3 == 0 ? std::string("0") : std::to_string(n % 200) + ".25") + " )\r\n";
        if (n % 3 == 0) t += "\t\tSectionCurve ( " + std::to_string(100 + n % 900) + " -2.5 )\r\n";
        t += "\t)\r\n";
        if (n % 500 == 0) t += "\tcomment ( 30\" pipe, f\xC3\xBCr Gleis ' )\r\n";
    }
    t += ")\r\nTrackShapes ( 40000\r\n";
    for (int s = 0; s < 3000; ++s) {
        const int paths = 1 + s % 3;
        t += "\tTrackShape ( " + std::to_string(s) + "\r\n\t\tFileName ( A1t" + std::to_string(s) +
             "mStrt.s )\r\n\t\tNumPaths ( " + std::to_string(paths) + " )\r\n";
        if (paths > 1) t += "\t\tMainRoute ( 0 )\r\n";
        // Real shape records carry fields the editor does not read, and comments.
        t += "\t\tClearanceDist ( 2.5 )\r\n\t\tcomment ( " + std::to_string(paths) +
             "-way shape, 1.435 m gauge, \"standard\" ballast )\r\n";
        for (int p = 0; p < paths; ++p)
            t += "\t\tSectionIdx ( 3 " + std::to_string(p * 2.5) + " 0 0 " + std::to_string(p) +
                 " " + std::to_string(1 + s % 4000) + " " + std::to_string(2 + s % 4000) + " " +
                 std::to_string(3 + s % 4000) + " )\r\n";
        t += "\t)\r\n";
    }
    t += ")\r\n";
    return t;
}

void Load(benchmark::State& state, const std::string& text, int lastShape, int lastSection) {
    test_support::TempFolder msts("tsection-bench");
    std::filesystem::create_directories(msts / "global");
    const std::vector<std::uint8_t> bytes = fixtures::MstsUnicodeText(text);
    msts.Write("global/tsection.dat", std::string(bytes.begin(), bytes.end()));
    for (auto _ : state) {
        tilvane::GlobalTrackTables tables;
        if (tilvane::LoadGlobalTrackSections(msts.path(), tables) != 1 ||
            tables.FindShape(lastShape) == nullptr || tables.FindSection(lastSection) == nullptr)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(tables.trackShapes.size());
    }
    state.counters["file_MB"] = double(bytes.size()) / (1 << 20);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}

void BM_LoadGlobalTrackSections(benchmark::State& state) {
    Load(state, SyntheticGlobalTsection(), 2999, 5000);
}
BENCHMARK(BM_LoadGlobalTrackSections)->Unit(benchmark::kMillisecond);

void BM_LoadRealSizeGlobalTrackSections(benchmark::State& state) {
    const fixtures::RealSizeTsection size;
    Load(state, fixtures::RealSizeGlobalTsectionText(size), size.shapes - 1, size.sections);
}
BENCHMARK(BM_LoadRealSizeGlobalTrackSections)->Unit(benchmark::kMillisecond);

// Hostile files: records nested state.range(0) deep that never close (100,000 levels are
// a 3 MB file; they once took 425 s), and a file of a few hundred bytes that names records
// near a million (it once cost 108 MiB).
void BM_UnclosedNestedRecords(benchmark::State& state) {
    std::string t = "TrackSections ( 5 ";
    for (int i = 0; i < state.range(0); ++i) t += "TrackSection ( 1 SectionSize ( 1.5 10 ) ";
    const std::vector<std::uint8_t> bytes = fixtures::MstsUnicodeText(t);
    for (auto _ : state) {
        msts::StfTextReader text;
        msts::LoadStfTextFromMemory(bytes.data(), bytes.size(), text);
        tilvane::GlobalTrackTables tables;
        benchmark::DoNotOptimize(tilvane::ReadGlobalTrackSections(text, tables));
    }
    state.counters["file_MB"] = double(bytes.size()) / (1 << 20);
}
BENCHMARK(BM_UnclosedNestedRecords)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_RecordNumbersNearAMillion(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = fixtures::MstsUnicodeText(
        "TrackSections ( 1000000 TrackSection ( 999999 SectionSize ( 1.5 10 ) ) "
        "TrackSection ( 65535 SectionSize ( 1.5 10 ) ) )\r\n"
        "TrackShapes ( 1000000 TrackShape ( 999999 FileName ( far.s ) ) "
        "TrackShape ( 65535 FileName ( near.s ) ) )");
    std::size_t places = 0;
    for (auto _ : state) {
        msts::StfTextReader text;
        msts::LoadStfTextFromMemory(bytes.data(), bytes.size(), text);
        tilvane::GlobalTrackTables tables;
        benchmark::DoNotOptimize(tilvane::ReadGlobalTrackSections(text, tables));
        places = tables.trackSections.size() + tables.trackShapes.size();
    }
    state.counters["file_bytes"] = double(bytes.size());
    state.counters["table_places"] = double(places);
}
BENCHMARK(BM_RecordNumbersNearAMillion)->Unit(benchmark::kMillisecond);

// The same through the start-up's own read of the installation's global tsection.dat,
// each with the peak memory it took: 10,000 unclosed levels (800 KB), a file that names
// records near a million, a named pipe in the file's place, and a sparse file of 1 GiB.
enum HostileTsection { kUnclosed, kNearAMillion, kPipe, kGigabyte };

void BM_HostileGlobalTsection(benchmark::State& state, int which) {
    test_support::TempFolder msts("tsection-bench");
    std::filesystem::create_directories(msts / "global");
    const std::filesystem::path file = msts / "global" / "tsection.dat";
    const auto kind = HostileTsection(which);
    if (kind == kUnclosed || kind == kNearAMillion) {
        std::string t;
        if (kind == kUnclosed) {
            t = "TrackSections ( 5 ";
            for (int i = 0; i < 10000; ++i) t += "TrackSection ( 1 SectionSize ( 1.5 10 ) ";
        } else {
            t = "TrackSections ( 1000000 TrackSection ( 999999 SectionSize ( 1.5 10 ) ) )\r\n"
                "TrackShapes ( 1000000 TrackShape ( 999999 FileName ( far.s ) ) )";
        }
        const std::vector<std::uint8_t> bytes = fixtures::MstsUnicodeText(t);
        msts.Write("global/tsection.dat", std::string(bytes.begin(), bytes.end()));
    } else if (kind == kPipe) {
        test_support::MakePipeAt(file);
    } else {
        std::ofstream(file, std::ios::binary) << "\xFF\xFE";
        std::filesystem::resize_file(file, std::uintmax_t(1) << 30);
    }
    bench_support::ResetPeakMemory();
    for (auto _ : state) {
        tilvane::GlobalTrackTables tables;
        std::string problem;
        benchmark::DoNotOptimize(tilvane::LoadGlobalTrackSections(msts.path(), tables, &problem));
    }
    std::error_code ec;
    const auto size =
        std::filesystem::is_regular_file(file) ? std::filesystem::file_size(file, ec) : 0;
    state.counters["file_KB"] = double(size) / 1024;
    state.counters["peak_MiB"] = bench_support::PeakMemoryMiB();
}
BENCHMARK_CAPTURE(BM_HostileGlobalTsection, TenThousandUnclosedLevels, kUnclosed)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostileGlobalTsection, RecordsNearAMillion, kNearAMillion)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostileGlobalTsection, APipe, kPipe)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostileGlobalTsection, SparseGigabyte, kGigabyte)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_SUPPORT_MAIN("tsection-reader-bench")
