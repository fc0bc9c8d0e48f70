// Cost of reading a one-degree DEM of 1201 x 1201 samples: a USGS ASCII DEM on WGS 84
// (placed as read), the same on NAD 27 (every sample goes through the datum shift),
// and a MICRODEM file of the same size.
#include <cstdio>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/progress.h"
#include "platform/prompts.h"
#include "terrain_generator/input/dem/microdem_reader.h"
#include "terrain_generator/input/dem/usgs_dem_reader.h"
#include "terrain_generator/input/grid/terrain_document.h"
#include "tools/fixtures/elevation/dem_fixtures.h"

#include "support/bench_support.h"

namespace {

constexpr int kSize = 1201;

int Height(int i, int j) {
    return (i * 7 + j * 13) % 3000;
}

template <typename Reader>
void ReadFile(benchmark::State& state, const std::filesystem::path& file, Reader read) {
    plat::ScriptedPrompter prompter([](const std::string&) {});
    plat::RecordingProgress progress;
    for (auto _ : state) {
        ravok::CRavok2Doc doc(prompter);
        ravok::DemARecord header;
        std::FILE* f = std::fopen(file.c_str(), "rb");
        const int result = read(f, header, doc, progress, ravok::ReaderSettings{});
        std::fclose(f);
        if (result != 0) state.SkipWithError("the DEM did not load");
        benchmark::DoNotOptimize(doc.grid().samples.data());
    }
    state.counters["samples"] = static_cast<double>(kSize) * kSize;
}

void UsgsOneDegree(benchmark::State& state) {
    fixtures::UsgsDemFixture fixture =
        fixtures::UsgsGridFixture(0, 0, -100 * 3600.0, 40 * 3600.0, 3, 3, kSize, kSize, Height);
    fixture.horizontalDatum = state.range(0) == 0 ? 3 : 1;
    fixture.lineEnds = fixtures::DemLineEnds::Lf;
    const test_support::TempFolder dir("dem_reader_bench");
    ReadFile(state, dir.Write("usgs_bench.dem", fixtures::UsgsDemBytes(fixture)),
             ravok::ReadUsgsAsciiDem);
}
BENCHMARK(UsgsOneDegree)->ArgName("nad27")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void MicrodemOneDegree(benchmark::State& state) {
    fixtures::MicrodemFixture fixture;
    fixture.columns = fixture.rows = kSize;
    fixture.xSpacing = fixture.ySpacing = 3;
    fixture.kind = 1;
    fixture.spacingUnits = 1;
    fixture.west = -100 * 3600;
    fixture.south = 40 * 3600;
    for (int k = 0; k < kSize; ++k)
        for (int j = 0; j < kSize; ++j)
            fixture.samples.push_back(static_cast<std::int16_t>(Height(k, j)));
    const test_support::TempFolder dir("dem_reader_bench");
    ReadFile(state, dir.Write("microdem_bench.dem", fixtures::MicrodemBytes(fixture)),
             ravok::ReadMicrodemDem);
}
BENCHMARK(MicrodemOneDegree)->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_SUPPORT_MAIN("dem-reader-benchmark")
