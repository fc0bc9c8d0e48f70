// Loading speed of a full 1" SRTM tile and of a NED-sized GeoTIFF (3601 x 3601 float32,
// stripped, and DEFLATE-compressed), from files in the page cache. Two figures a file:
// - the first load, as the user meets it when a file is opened: in a process of its own
//   that has loaded nothing before, so the grid is memory fresh from the system;
// - a warm reload in the same process.
// Where GDAL is installed, its first load of the same files is timed beside them: the
// wall time of gdal_translate converting the file into memory (/vsimem), and of
// gdalinfo opening it, which is GDAL's fixed start-up; all figures are printed side by
// side at the end. Run one benchmark at a time under /usr/bin/time -v to see its peak
// memory. RAVOK_BENCH_FOLDER names a folder to keep the files in (to time other tools on
// the same files); otherwise they are made in the run's temporary folder and removed.
#include <spawn.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>
#include <sys/wait.h>

#include "platform/progress.h"
#include "platform/prompts.h"
#include "terrain_generator/input/geotiff_reader.h"
#include "terrain_generator/input/srtm_reader.h"
#include "terrain_generator/input/terrain_document.h"
#include "tests/benchmark_reference_tool.h"
#include "tools/fixtures/elevation_fixtures.h"

#include "support/bench_support.h"
#include "tiny_tiff_claiming.h"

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
        if (!keep) bench_support::AtEnd([f] { fs::remove_all(f); });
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

using Reader = int (*)(const std::string&, ravok::CRavok2Doc&, plat::Progress&,
                       const ravok::ReaderSettings&);

// The files, their readers, and what was measured of them.
struct Case {
    const char* name;
    fs::path (*file)();
    Reader reader;
    double firstMs = 0, warmMs = 0, gdalMs = 0, gdalStartMs = 0;
};
fs::path Srtm() {
    return HgtTile();
}
fs::path NedStripped() {
    return NedTile(false);
}
fs::path NedDeflate() {
    return NedTile(true);
}
std::array<Case, 3> g_cases = {Case{"srtm_hgt", Srtm, ravok::ReadSrtmHgt},
                               Case{"ned_stripped", NedStripped, ravok::ReadGeoTiffDem},
                               Case{"ned_deflate", NedDeflate, ravok::ReadGeoTiffDem}};

bool LoadOnce(Reader reader, const fs::path& file) {
    plat::ScriptedPrompter prompter;
    plat::RecordingProgress progress;
    const ravok::ReaderSettings settings;
    ravok::CRavok2Doc doc(prompter);
    const bool ok = reader(file.string(), doc, progress, settings) == 1;
    benchmark::DoNotOptimize(doc.grid().samples.data());
    return ok;
}

void BM_WarmLoad(benchmark::State& state) {
    Case& c = g_cases[std::size_t(state.range(0))];
    const fs::path file = c.file();
    if (!LoadOnce(c.reader, file)) state.SkipWithError("load failed");
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        if (!LoadOnce(c.reader, file)) state.SkipWithError("load failed");
    c.warmMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                   .count() /
               double(state.iterations());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kSide * kSide);
    state.SetLabel(c.name);
}

// The child's side of a first load: this fresh process loads the file once and prints
// the milliseconds it took.
int FirstLoadInThisProcess(int which, const fs::path& file) {
    const auto start = std::chrono::steady_clock::now();
    if (!LoadOnce(g_cases[std::size_t(which)].reader, file)) return 1;
    std::printf("%.6f\n",
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
    return 0;
}

std::optional<double> FirstLoadInChild(int which, const fs::path& file) {
    int out[2];
    if (::pipe(out) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::string flag = "--first-load", index = std::to_string(which), path = file.string();
    char* argv[] = {self.data(), flag.data(), index.data(), path.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    char buffer[128];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, buffer + n);
    ::close(out[0]);
    if (spawned != 0) return std::nullopt;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    double ms = 0;
    if (std::sscanf(text.c_str(), "%lf", &ms) != 1) return std::nullopt;
    return ms;
}

void BM_FirstLoad(benchmark::State& state) {
    Case& c = g_cases[std::size_t(state.range(0))];
    const fs::path file = c.file();
    double total = 0;
    for (auto _ : state) {
        const std::optional<double> ms = FirstLoadInChild(int(state.range(0)), file);
        if (!ms) {
            state.SkipWithError("load failed");
            return;
        }
        total += *ms;
        state.SetIterationTime(*ms / 1000);
    }
    c.firstMs = total / double(state.iterations());
    state.SetLabel(c.name);
}

void BM_GdalFirstLoad(benchmark::State& state) {
    Case& c = g_cases[std::size_t(state.range(0))];
    bench_reference::TimeToolWall(
        state, {"gdal_translate", "-q", "-of", "ENVI", c.file().string(), "/vsimem/grid.envi"}, 1.0,
        &c.gdalMs);
    state.SetLabel(c.name);
}

void BM_GdalStart(benchmark::State& state) {
    Case& c = g_cases[std::size_t(state.range(0))];
    bench_reference::TimeToolWall(state, {"gdalinfo", "-nomd", c.file().string()}, 1.0,
                                  &c.gdalStartMs);
    state.SetLabel(c.name);
}

// Files of about 2 KB that claim a raster of 16384 x 16384 (1 GiB of samples), each
// refused with "Tiff load failure." before the raster is allocated; with the peak memory
// the read took.
void BM_HostileGeoTiff(benchmark::State& state) {
    const bool tiled = state.range(0) == 2;
    const std::uint16_t compression = state.range(0) == 0 ? 1 : tiled ? 5 : 8;
    const std::string bytes = tiny_tiff::TinyTiffClaiming(16384, compression, tiled, 1500);
    const fs::path file = Folder() / "claims.tif";
    std::ofstream(file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    bench_support::ResetPeakMemory();
    bool refused = true;
    for (auto _ : state) {
        plat::ScriptedPrompter prompter([](const std::string&) {});
        prompter.ExpectMessage(plat::Answer::Ok);
        plat::RecordingProgress progress;
        ravok::CRavok2Doc doc(prompter);
        refused = ravok::ReadGeoTiffDem(file.string(), doc, progress, {}) == 0 &&
                  prompter.MessageTexts() == std::vector<std::string>{"Tiff load failure."} &&
                  refused;
    }
    if (!refused) state.SkipWithError("not refused with its message");
    state.counters["file_bytes"] = double(bytes.size());
    state.counters["peak_MiB"] = bench_support::PeakMemoryMiB();
    fs::remove(file);
}

void PrintFigures() {
    std::printf("first load, warm reload and GDAL's first load (ms):\n");
    for (const Case& c : g_cases) {
        if (c.firstMs <= 0) continue;
        std::printf("  %-13s first %7.1f  warm %7.1f", c.name, c.firstMs, c.warmMs);
        if (c.gdalMs > 0)
            std::printf("  gdal_translate %7.1f (start-up %5.1f)  first / GDAL %.2f", c.gdalMs,
                        c.gdalStartMs, c.firstMs / c.gdalMs);
        std::printf("\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--first-load")
        return FirstLoadInThisProcess(std::atoi(argv[2]), argv[3]);
    return bench_support::Main(argc, argv, "elevation-readers-benchmark", [] {
        for (int i = 0; i < int(g_cases.size()); ++i) {
            benchmark::RegisterBenchmark("BM_FirstLoad", BM_FirstLoad)
                ->Arg(i)
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->Iterations(bench_support::Iterations(5));
            benchmark::RegisterBenchmark("BM_WarmLoad", BM_WarmLoad)
                ->Arg(i)
                ->Unit(benchmark::kMillisecond);
        }
        if (bench_reference::HaveTool("gdal_translate") && bench_reference::HaveTool("gdalinfo")) {
            for (int i = 0; i < int(g_cases.size()); ++i) {
                benchmark::RegisterBenchmark("BM_GdalFirstLoad", BM_GdalFirstLoad)
                    ->Arg(i)
                    ->Unit(benchmark::kMillisecond)
                    ->UseManualTime()
                    ->Iterations(bench_support::Iterations(5));
                benchmark::RegisterBenchmark("BM_GdalStart", BM_GdalStart)
                    ->Arg(i)
                    ->Unit(benchmark::kMillisecond)
                    ->UseManualTime()
                    ->Iterations(bench_support::Iterations(5));
            }
        } else {
            std::fprintf(stderr, "GDAL is not installed: no reference for the first loads\n");
        }
        const char* const hostile[] = {"BM_HostileGeoTiff/StripPastTheEnd",
                                       "BM_HostileGeoTiff/DeflateStrip",
                                       "BM_HostileGeoTiff/LzwTiles"};
        for (int i = 0; i < 3; ++i)
            benchmark::RegisterBenchmark(hostile[i], BM_HostileGeoTiff)
                ->Arg(i)
                ->Unit(benchmark::kMillisecond);
        bench_support::AtEnd(PrintFigures);
    });
}
