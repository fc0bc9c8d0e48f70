// Loading speed of a full 1" SRTM tile and of a NED-sized GeoTIFF (3601 x 3601 float32,
// stripped and DEFLATE-compressed), from files in the page cache. Run one benchmark at a
// time under /usr/bin/time -v to see its peak memory. RAVOK_BENCH_FOLDER names a folder
// to keep the files in (to time other tools on the same files); otherwise a temporary
// one is used and removed. Where GDAL is installed, gdal_translate -of ENVI on the same
// DEFLATE file is timed too (its CPU time), as the reference for the GeoTIFF reader.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/progress.h"
#include "platform/prompts.h"
#include "terrain_generator/input/geotiff_reader.h"
#include "terrain_generator/input/srtm_reader.h"
#include "terrain_generator/input/terrain_document.h"
#include "tests/benchmark_reference_tool.h"
#include "tools/fixtures/elevation_fixtures.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSide = 3601;

fs::path Folder() {
    static const fs::path folder = [] {
        const char* keep = std::getenv("RAVOK_BENCH_FOLDER");
        fs::path f =
            keep ? fs::path(keep)
                 : fs::temp_directory_path() / ("ravok_bench_" + std::to_string(::getpid()));
        fs::create_directories(f);
        return f;
    }();
    return folder;
}

float Terrain(std::uint32_t c, std::uint32_t r) {
    return 1000.0f + 300.0f * std::sin(c * 0.01f) * std::cos(r * 0.013f) + (c * 7 + r * 3) % 17;
}

fs::path HgtTile() {
    const fs::path file = Folder() / "N45W122.hgt";
    if (!fs::exists(file)) {
        const std::string bytes = fixtures::HgtBytes(
            kSide, [](int c, int r) { return static_cast<std::int16_t>(Terrain(c, r)); });
        std::ofstream(file, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    return file;
}

fs::path NedTile(bool deflate) {
    const fs::path file = Folder() / (deflate ? "ned_deflate.tif" : "ned_strips.tif");
    if (!fs::exists(file)) {
        fixtures::GeoTiffFixture fixture;
        fixture.width = fixture.length = kSide;
        fixture.pixelScale = {1.0 / 3600, 1.0 / 3600, 0};
        fixture.tiepoint = {0, 0, 0, -106.0, 40.0, 0};
        fixture.compression = deflate ? 8 : 1;
        fixture.rowsPerStrip = deflate ? 16 : 1;
        fixture.value = Terrain;
        fixtures::WriteGeoTiff(file, fixture);
    }
    return file;
}

template <typename Reader>
void Load(benchmark::State& state, const fs::path& file, Reader reader) {
    plat::ScriptedPrompter prompter;
    plat::RecordingProgress progress;
    const ravok::ReaderSettings settings;
    for (auto _ : state) {
        ravok::CRavok2Doc doc(prompter);
        if (reader(file.string(), doc, progress, settings) != 1) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(doc.grid().samples.data());
        progress.positions.clear();
        progress.texts.clear();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kSide * kSide);
}

void BM_SrtmTile(benchmark::State& state) {
    Load(state, HgtTile(), ravok::ReadSrtmHgt);
}
void BM_NedStripped(benchmark::State& state) {
    Load(state, NedTile(false), ravok::ReadGeoTiffDem);
}
void BM_NedDeflate(benchmark::State& state) {
    Load(state, NedTile(true), ravok::ReadGeoTiffDem);
}

BENCHMARK(BM_SrtmTile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NedStripped)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NedDeflate)->Unit(benchmark::kMillisecond);

void BM_NedDeflateGdalTranslate(benchmark::State& state) {
    bench_reference::TimeTool(state, {"gdal_translate", "-q", "-of", "ENVI", NedTile(true).string(),
                                      (Folder() / "ned_deflate_gdal.envi").string()});
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (bench_reference::HaveTool("gdal_translate"))
        benchmark::RegisterBenchmark("BM_NedDeflateGdalTranslate", BM_NedDeflateGdalTranslate)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime();
    else
        std::fprintf(stderr, "gdal_translate is not installed: no reference for BM_NedDeflate\n");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    if (!std::getenv("RAVOK_BENCH_FOLDER")) fs::remove_all(Folder(), ec);
    return 0;
}
