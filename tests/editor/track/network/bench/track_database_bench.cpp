// The track database reader on hostile files: "TrPin" blocks that open inside each other
// and never close under a count of two billion, 240 KB and 960 KB of them, beside the
// demo route's kind of database (a few nodes). Peak memory beside each.
// Run: build-rel/tests/track_database_bench
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "editor/track/network/track_database.h"
#include "tools/fixtures/installation/msts_text.h"

#include "support/bench_support.h"

namespace {

std::vector<std::uint8_t> NestedPins(int levels) {
    std::string text =
        "SIMISA@@@@@@@@@@JINX0T0t______\r\n\r\nTrackDB ( TrackNodes ( 3\r\n"
        "TrackNode ( 7 TrVectorNode ( TrVectorSections ( 1 "
        "5 0 0 0 0 0 0 0 1 2 3.0 4.0 5.0 0 0 0 ) ) )\r\n"
        "TrackNode ( 1 TrEndNode ( 0 ) TrPins ( 2000000000 0 ";
    for (int i = 0; i < levels; ++i) text += levels > 0 ? "TrPin ( 0 " : "";
    if (levels == 0) text += "TrPin ( 7 1 ) ) )\r\n) )\r\n";
    return fixtures::MstsUnicodeText(text);
}

void UnclosedPins(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = NestedPins(int(state.range(0)));
    bench_support::ResetPeakMemory();
    for (auto _ : state) {
        msts::StfTextReader r;
        msts::LoadStfTextFromMemory(bytes.data(), bytes.size(), r);
        tilvane::TrackDatabase db;
        benchmark::DoNotOptimize(tilvane::ReadTrackDatabase(r, db));
    }
    state.counters["file_KB"] = double(bytes.size()) / 1024;
    state.counters["peak_MiB"] = bench_support::PeakMemoryMiB();
}
// 0: one closed pin, the size of a small database; 12,000 and 48,000 levels make files of
// 240 KB and 960 KB.
BENCHMARK(UnclosedPins)->Arg(0)->Arg(12000)->Arg(48000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_SUPPORT_MAIN("track-database-bench")
