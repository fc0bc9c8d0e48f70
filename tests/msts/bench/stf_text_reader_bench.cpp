// How fast the text reader loads and lower-cases a track database's worth of text
// (20 MB of UTF-16). Run: build/tests/stf_text_reader_bench
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "msts/stf_text_reader.h"

#include "support/bench_support.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kFileBytes = 20u << 20;

// A .tdb-like file: mixed-case keywords, numbers and quoted names, CR LF line ends.
fs::path WriteTrackDatabase(const fs::path& folder) {
    const fs::path path = folder / "tilvane-bench.tdb";
    std::u16string text = u"\uFEFFSIMISA@@@@@@@@@@JINX0T0t______\r\n\r\nTrackDB (\r\n";
    for (int node = 1; text.size() * 2 < kFileBytes; ++node) {
        const std::string n = std::to_string(node);
        const std::string block =
            "\tTrackNode ( " + n + "\r\n\t\tTrVectorNode ( TrVectorSections ( 2 " + n +
            " 0 -6134 14954 -6134 14954 1 0 0 -1187.41 120.503 -393.29 0.00114 -2.6 0 " +
            "\"Section Name " + n + "\" ) )\r\n" +
            "\t\tTrPins ( 1 1 TrPin ( 3 1 ) TrPin ( 4 1 ) )\r\n\t)\r\n";
        text.append(block.begin(), block.end());
    }
    text += u")\r\n";
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(text.data()), std::streamsize(text.size() * 2));
    return path;
}

void BM_LoadStfText(benchmark::State& state) {
    const test_support::TempFolder dir("stf-text-reader-bench");
    const fs::path path = WriteTrackDatabase(dir.path());
    const std::uintmax_t bytes = fs::file_size(path);
    for (auto _ : state) {
        msts::StfTextReader reader;
        if (msts::LoadStfText(path, reader) != 1) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(reader.text.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
}
BENCHMARK(BM_LoadStfText)->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_SUPPORT_MAIN("stf-text-reader-bench")
