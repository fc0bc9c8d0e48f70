// Loading speed of a full 1" SRTM tile and of a NED-sized GeoTIFF (3601 x 3601 float32,
// stripped, and DEFLATE-compressed), from files in the page cache. Two figures a file:
// - the first load, as the user meets it when a file is opened: in a process of its own
//   that has loaded nothing before, so the grid is memory fresh from the system;
// - a warm reload in the same process.
// The reference is GDAL reading the same file in its own process, timed inside that
// process from GDALOpen to the end of ReadAsArray into float32 (the Python binding over
// GDAL's C API: no process start-up, no interpreter start-up counted), a first read
// and a warm one; the ratios to ours are printed at the end. The values GDAL read are
// compared with the grid ours loaded, sample for sample, in the same run. Run one
// benchmark at a time under /usr/bin/time -v to see its peak memory.
// RAVOK_BENCH_FOLDER names a folder to keep the files in (to time other tools on the
// same files); otherwise they are made in the run's temporary folder and removed.
#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/progress.h"
#include "platform/prompts.h"
#include "terrain_generator/input/file_open/elevation_dispatch.h"
#include "terrain_generator/input/file_open/geotiff_reader.h"
#include "terrain_generator/input/file_open/srtm_reader.h"
#include "terrain_generator/input/grid/terrain_document.h"
#include "tests/benchmark_reference_tool.h"
#include "tests/terrain_generator/input/archives/zero_bomb.h"
#include "tests/terrain_generator/input/sdts/sdts_test_support.h"
#include "tools/fixtures/elevation/elevation_fixtures.h"
#include "tools/fixtures/elevation/tar_writer.h"

#include "support/bench_support.h"
#include "tiny_tiff_claiming.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSide = 3601;

fs::path Folder() {
    static const fs::path folder = [] {
        const char* keep = std::getenv("RAVOK_BENCH_FOLDER");
        if (!keep) return bench_support::FixtureFolder("ravok_bench");
        fs::create_directories(keep);
        return fs::path(keep);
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
    double firstMs = 0, warmMs = 0, gdalFirstMs = 0, gdalWarmMs = 0;
    // CPU milliseconds of the first loads: on a busy machine the wall times wait for
    // other work, the CPU times much less.
    double firstCpuMs = 0, gdalFirstCpuMs = 0;
    int sameAsGdal = -1;  // 1: every sample equals GDAL's, 0: one differs, -1: not compared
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

double CpuMs() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

// The child's side of a first load: this fresh process loads the file once and prints
// the wall and CPU milliseconds it took.
int FirstLoadInThisProcess(int which, const fs::path& file) {
    const double cpu = CpuMs();
    const auto start = std::chrono::steady_clock::now();
    if (!LoadOnce(g_cases[std::size_t(which)].reader, file)) return 1;
    std::printf(
        "%.6f %.6f\n",
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(),
        CpuMs() - cpu);
    return 0;
}

struct Millis {
    double wall = 0, cpu = 0;
};

std::optional<Millis> FirstLoadInChild(int which, const fs::path& file) {
    const std::optional<std::string> text = bench_support::RunAndCapture(
        {bench_support::ThisProgram(), "--first-load", std::to_string(which), file.string()});
    Millis ms;
    if (!text || std::sscanf(text->c_str(), "%lf %lf", &ms.wall, &ms.cpu) != 2) return std::nullopt;
    return ms;
}

void BM_FirstLoad(benchmark::State& state) {
    Case& c = g_cases[std::size_t(state.range(0))];
    const fs::path file = c.file();
    double total = 0, cpu = 0;
    for (auto _ : state) {
        const std::optional<Millis> ms = FirstLoadInChild(int(state.range(0)), file);
        if (!ms) {
            state.SkipWithError("load failed");
            return;
        }
        total += ms->wall;
        cpu += ms->cpu;
        state.SetIterationTime(ms->wall / 1000);
    }
    c.firstMs = total / double(state.iterations());
    c.firstCpuMs = cpu / double(state.iterations());
    state.counters["cpu_ms"] = c.firstCpuMs;
    state.SetLabel(c.name);
}

struct HostileFigure {
    std::string name;
    double ms = 0, peakMiB = 0, fileKB = 0;
    std::string label;
    std::size_t left = 0;
};
std::vector<HostileFigure> g_hostileFigures;

// GDAL's side, run by a Python that has GDAL's binding: opens the file, reads band 1
// into float32, prints the milliseconds of the first and of a second (warm) read, and
// writes the samples (scan lines north to south) to the file named second. The binding
// imports its array module at the first ReadAsArray; it is imported before the clock
// starts, as the interpreter's own start is not counted either.
constexpr const char* kGdalReader = R"(import sys, time
from osgeo import gdal, gdal_array
import numpy
gdal.UseExceptions()
def read():
    cpu = time.process_time()
    start = time.perf_counter()
    ds = gdal.Open(sys.argv[1])
    a = ds.GetRasterBand(1).ReadAsArray(buf_type=gdal.GDT_Float32)
    ds = None
    return a, (time.perf_counter() - start) * 1000, (time.process_time() - cpu) * 1000
a, first, firstCpu = read()
b, warm, warmCpu = read()
print("%.6f %.6f %.6f" % (first, warm, firstCpu))
a.astype(numpy.float32).tofile(sys.argv[2])
)";

// A Python that can import GDAL's binding (the system's, when another is first in PATH).
std::optional<std::string> GdalPython() {
    for (const char* python : {"/usr/bin/python3", "python3"})
        if (bench_support::RunAndCapture({python, "-c", "from osgeo import gdal"}))
            return std::string(python);
    return std::nullopt;
}

// Our grid against GDAL's scan lines: sample (j, line) of the file is grid cell
// (j, rows - 1 - line) for these tiles.
int SameAsGdal(Reader reader, const fs::path& file, const fs::path& gdalSamples) {
    plat::ScriptedPrompter prompter;
    plat::RecordingProgress progress;
    ravok::CRavok2Doc doc(prompter);
    if (reader(file.string(), doc, progress, {}) != 1) return 0;
    const ravok::ElevationGrid& g = doc.grid();
    std::ifstream in(gdalSamples, std::ios::binary);
    std::vector<float> line(static_cast<std::size_t>(g.columns));
    for (std::int32_t i = 0; i < g.rows; ++i) {
        in.read(reinterpret_cast<char*>(line.data()), std::streamsize(line.size() * 4));
        if (!in) return 0;
        for (std::int32_t j = 0; j < g.columns; ++j)
            if (line[std::size_t(j)] != g.At(j, g.rows - 1 - i)) return 0;
    }
    return 1;
}

void BM_GdalFirstRead(benchmark::State& state) {
    Case& c = g_cases[std::size_t(state.range(0))];
    static const std::optional<std::string> python = GdalPython();
    if (!python) {
        state.SkipWithError("no Python with GDAL's binding");
        return;
    }
    const fs::path file = c.file();
    const fs::path samples = Folder() / "gdal_samples.f32";
    double first = 0, warm = 0, cpu = 0;
    for (auto _ : state) {
        const std::optional<std::string> out = bench_support::RunAndCapture(
            {*python, "-c", kGdalReader, file.string(), samples.string()});
        double f = 0, w = 0, fc = 0;
        if (!out || std::sscanf(out->c_str(), "%lf %lf %lf", &f, &w, &fc) != 3) {
            state.SkipWithError("GDAL's read failed");
            return;
        }
        first += f;
        warm += w;
        cpu += fc;
        state.SetIterationTime(f / 1000);
    }
    c.gdalFirstMs = first / double(state.iterations());
    c.gdalWarmMs = warm / double(state.iterations());
    c.gdalFirstCpuMs = cpu / double(state.iterations());
    state.counters["cpu_ms"] = c.gdalFirstCpuMs;
    c.sameAsGdal = SameAsGdal(c.reader, file, samples);
    fs::remove(samples);
    state.counters["warm_ms"] = c.gdalWarmMs;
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

// Files under 1 MB built to cost, each read through LoadElevationFile as File Open
// reads it, from a folder of its own as the current folder: the milliseconds of one load,
// the peak memory it took beside what the program held, the messages it showed, and
// whether anything was left in the folder.
struct HostileFile {
    const char* name;  // of the benchmark
    const char* file;  // the file's name, which chooses the reader
    std::string (*make)(const fs::path& scratch);
};

std::string XyzRepeated(std::size_t bytes) {
    std::string text = "0 0 1\n0 30 2\n";
    while (text.size() < bytes) text += "15 15 9\n";
    return text + "900000 900000 3\n";
}

const HostileFile kHostile[] = {
    {"GeoTiffDeflate262KClaiming16383", "claims.tif",
     [](const fs::path&) { return tiny_tiff::TinyTiffClaiming(16383, 8, false, 262144); }},
    {"GeoTiffLzw262KClaiming16383", "claims.tif",
     [](const fs::path&) { return tiny_tiff::TinyTiffClaiming(16383, 5, false, 262144); }},
    {"GeoTiffDeflate66KClaiming8191", "claims.tif",
     [](const fs::path&) { return tiny_tiff::TinyTiffClaiming(8191, 8, false, 66 * 1024); }},
    {"SdtsTar20KClaiming16383", "claims.tar",
     [](const fs::path& scratch) {
         return sdts_test::ClaimingTransferTar(scratch, 16383, 16383, 35);
     }},
    {"GzipOneMemberOf1GiBZerosAsDem", "zeros.dem.gz",
     [](const fs::path&) { return zero_bomb::GzipOfZeros(1024); }},
    {"GzipOneMemberOf1GiBZerosAsHgt", "N45W122.hgt.gz",
     [](const fs::path&) { return zero_bomb::GzipOfZeros(1024); }},
    {"Xyz1MOfOneRepeatedPoint", "points.xyz", [](const fs::path&) { return XyzRepeated(1 << 20); }},
    {"Xyz6MOfOneRepeatedPoint", "points.xyz", [](const fs::path&) { return XyzRepeated(6 << 20); }},
    {"TarOf1900EmptyMembers", "empty.tar",
     [](const fs::path&) {
         std::vector<fixtures::TarMember> members;
         for (int i = 0; i < 1900; ++i) {
             std::string name = std::to_string(i);
             name += ".TXT";
             members.emplace_back(name);
         }
         return fixtures::TarArchive(members);
     }},
};

void BM_HostileFile(benchmark::State& state) {
    const HostileFile& h = kHostile[std::size_t(state.range(0))];
    const fs::path folder = Folder() / "hostile";
    fs::create_directories(folder);
    const std::string bytes = h.make(folder / "scratch");
    const fs::path file = folder / h.file;
    std::ofstream(file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    const fs::path saved = fs::current_path();
    fs::current_path(folder);
    bench_support::ResetPeakMemory();
    std::vector<std::string> messages;
    int result = 0;
    double total = 0;
    for (auto _ : state) {
        plat::ScriptedPrompter prompter([](const std::string&) {});
        plat::RecordingProgress progress;
        ravok::CRavok2Doc doc(prompter);
        const auto start = std::chrono::steady_clock::now();
        result = ravok::LoadElevationFile(file, doc, progress, {});
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        total += seconds;
        state.SetIterationTime(seconds);
        messages = prompter.MessageTexts();
    }
    const double peak = bench_support::PeakMemoryMiB();
    fs::current_path(saved);
    std::size_t left = 0;
    for (const auto& e : fs::directory_iterator(folder)) left += e.path() != file;
    fs::remove_all(folder);
    state.counters["file_KB"] = double(bytes.size()) / 1024;
    state.counters["peak_MiB"] = peak;
    state.counters["left_behind"] = double(left);
    std::string label = result == 1 ? "read" : "refused:";
    for (const std::string& m : messages) label += " \"" + m + "\"";
    state.SetLabel(label);
    g_hostileFigures.push_back({h.name, total * 1000 / double(state.iterations()), peak,
                                double(bytes.size()) / 1024, label, left});
}

// Merges of tiny files into a 500 x 500 UTM grid of zone 32 (30 m, 300 km north of the
// equator) that once widened it by hundreds of megabytes: refused, or asked about and
// declined, as the user who says No sees them.
std::string TinyRvk(double west, double south, int zone, char hemisphere) {
    fixtures::RvkFields f;
    f.spacing = 30;
    f.utmZone = zone;
    f.west = west;
    f.south = south;
    f.columns = f.rows = 2;
    f.hemisphere = hemisphere;
    f.isGeographic = 0;
    f.samples.assign(4, 700.0f);
    return fixtures::RvkBytes(f);
}
std::string FarSdts(const fs::path& scratch, double northing) {
    sdts_test::DemFixture d;
    d.rows = d.columns = 3;
    d.zone = "32";
    d.heights.assign(9, 700.0f);
    d.firstCell.reset();
    d.corners = {
        {{505000, northing}, {505000, northing + 60}, {505060, northing + 60}, {505060, northing}}};
    sdts_test::WriteDem(scratch, d);
    std::vector<fixtures::TarMember> members;
    for (const auto& e : fs::directory_iterator(scratch)) {
        std::ifstream in(e.path(), std::ios::binary);
        members.emplace_back(e.path().filename().string(),
                             std::string(std::istreambuf_iterator<char>(in), {}));
    }
    fs::remove_all(scratch);
    return fixtures::TarArchive(members);
}
const HostileFile kHostileMerges[] = {
    {"RvkSouthern2x2300KmSouth", "far.rvk",
     [](const fs::path&) { return TinyRvk(505000, 9700000, 32, 'S'); }},
    {"RvkZone33WithZone32Numbers", "far.rvk",
     [](const fs::path&) { return TinyRvk(505000, 300000, 33, 'N'); }},
    {"RvkNorthing28000Km", "far.rvk",
     [](const fs::path&) { return TinyRvk(505000, 28000000, 32, 'N'); }},
    {"RvkZone3584", "far.rvk", [](const fs::path&) { return TinyRvk(505000, 300000, 3584, 'N'); }},
    {"SdtsNorthing440000Km", "far.sdts.tar",
     [](const fs::path& scratch) { return FarSdts(scratch, 440000000); }},
    {"SdtsNorthing10100Km", "far.sdts.tar",
     [](const fs::path& scratch) { return FarSdts(scratch, 10100000); }},
};

void BM_HostileMerge(benchmark::State& state) {
    const HostileFile& h = kHostileMerges[std::size_t(state.range(0))];
    const fs::path folder = Folder() / "hostile_merge";
    fs::create_directories(folder);
    const std::string bytes = h.make(folder / "scratch");
    const fs::path file = folder / h.file;
    std::ofstream(file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    const fs::path saved = fs::current_path();
    fs::current_path(folder);
    ravok::ElevationGrid base;
    base.isGeographic = 0;
    base.utmZone = 32;
    base.spacing = 30;
    base.columns = base.rows = 500;
    base.west = 500000;
    base.south = 300000;
    base.east = base.west + 499 * 30;
    base.north = base.south + 499 * 30;
    base.samples.assign(500u * 500u, 50.0f);
    bench_support::ResetPeakMemory();
    std::vector<std::string> messages;
    int result = 0;
    double total = 0;
    for (auto _ : state) {
        plat::ScriptedPrompter prompter([](const std::string&) {});
        prompter.ExpectMessage(plat::Answer::No);
        plat::RecordingProgress progress;
        ravok::CRavok2Doc doc(prompter);
        doc.grid() = base;
        doc.grid().mergeMode = 1;
        const auto start = std::chrono::steady_clock::now();
        result = ravok::LoadElevationFile(file, doc, progress, {});
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        total += seconds;
        state.SetIterationTime(seconds);
        messages = prompter.MessageTexts();
    }
    const double peak = bench_support::PeakMemoryMiB();
    fs::current_path(saved);
    std::size_t left = 0;
    for (const auto& e : fs::directory_iterator(folder)) left += e.path() != file;
    fs::remove_all(folder);
    std::string label = result == 1 ? "merged" : "refused:";
    for (const std::string& m : messages) label += " \"" + m + "\"";
    state.SetLabel(label);
    state.counters["peak_MiB"] = peak;
    g_hostileFigures.push_back({std::string("merge ") + h.name,
                                total * 1000 / double(state.iterations()), peak,
                                double(bytes.size()) / 1024, label, left});
}

void PrintFigures() {
    if (!g_hostileFigures.empty()) {
        std::printf("files built to cost, through LoadElevationFile (one load each):\n");
        for (const HostileFigure& f : g_hostileFigures)
            std::printf("  %-34s %7.0f KB %8.2f ms %7.1f MiB peak%s  %s\n", f.name.c_str(),
                        f.fileKB, f.ms, f.peakMiB, f.left ? "  LEFT FILES BEHIND" : "",
                        f.label.c_str());
    }
    std::printf("first load and warm reload, ours against GDAL's in-process read (ms):\n");
    for (const Case& c : g_cases) {
        if (c.firstMs <= 0) continue;
        std::printf("  %-13s first %7.1f  warm %7.1f", c.name, c.firstMs, c.warmMs);
        if (c.gdalFirstMs > 0)
            std::printf(
                "  GDAL first %7.1f  warm %7.1f  first/GDAL %.2f  warm/GDAL %.2f"
                "  first CPU %6.1f / GDAL %6.1f = %.2f  %s",
                c.gdalFirstMs, c.gdalWarmMs, c.firstMs / c.gdalFirstMs, c.warmMs / c.gdalWarmMs,
                c.firstCpuMs, c.gdalFirstCpuMs, c.firstCpuMs / c.gdalFirstCpuMs,
                c.sameAsGdal == 1 ? "values as GDAL's" : "VALUES DIFFER FROM GDAL'S");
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
        // GDAL's read is timed after ours, so both meet the files in the page cache.
        for (int i = 0; i < int(g_cases.size()); ++i)
            benchmark::RegisterBenchmark("BM_GdalFirstRead", BM_GdalFirstRead)
                ->Arg(i)
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->Iterations(bench_support::Iterations(5));
        const char* const hostile[] = {"BM_HostileGeoTiff/StripPastTheEnd",
                                       "BM_HostileGeoTiff/DeflateStrip",
                                       "BM_HostileGeoTiff/LzwTiles"};
        for (int i = 0; i < 3; ++i)
            benchmark::RegisterBenchmark(hostile[i], BM_HostileGeoTiff)
                ->Arg(i)
                ->Unit(benchmark::kMillisecond);
        for (int i = 0; i < int(std::size(kHostile)); ++i)
            benchmark::RegisterBenchmark(
                (std::string("BM_HostileFile/") + kHostile[i].name).c_str(), BM_HostileFile)
                ->Arg(i)
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->Iterations(bench_support::Iterations(3));
        for (int i = 0; i < int(std::size(kHostileMerges)); ++i)
            benchmark::RegisterBenchmark(
                (std::string("BM_HostileMerge/") + kHostileMerges[i].name).c_str(), BM_HostileMerge)
                ->Arg(i)
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->Iterations(bench_support::Iterations(3));
        bench_support::AtEnd(PrintFigures);
    });
}
