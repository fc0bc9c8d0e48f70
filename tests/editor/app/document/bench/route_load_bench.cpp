// How fast New Edit Session loads a route into the document: generated routes of 2,000
// and 8,000 standard tiles (terrain, height and shading files) with their distant-mountain
// tiles, route file, marker file and texture folder, loaded whole through the route
// chooser's answer. Samples and textures wait until a tile is drawn, so this is the
// folder scans, the ".t" reads and the route file; the height and shading files are
// only listed, so they are written sparse.
//
// The figures, printed side by side at the end:
// - the first load, as the user meets it: in a process of its own that has loaded
//   nothing before, so every byte of the model is memory fresh from the system; with the
//   memory the loaded model takes, per tile: what it holds of the heap (counter
//   "model_bytes_per_tile") and the resident memory it added (counter
//   "resident_bytes_per_tile"), which also counts the patch arrays that the tile lists
//   keep outside the heap;
// - a warm reload, New Edit Session again in the same process;
// - the I/O floor: listing both tile folders with their sizes and reading every ".t"
//   file whole, which no load can go below;
// - the first load and the floor each after 15 s in which the machine was left idle, as
//   a user meets a load after a pause (the system has meanwhile put its caches and free
//   memory to other use); not in the quick run, which must stay quick.
// The first loads run with the patch blocks in large pages, as the editor asks for them,
// and with large pages refused for the whole process (small pages only), so the two can
// be compared in both cases.
// Run: build/tests/route_load_bench
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>
#include <sys/prctl.h>

#include "editor/app/document/route_chooser.h"
#include "editor/app/document/tilvane_doc.h"
#include "editor/app/state/tilvane_app.h"
#include "platform/files.h"
#include "platform/processes/process.h"
#include "platform/prompts.h"
#include "tools/fixtures/installation/msts_text.h"
#include "tools/fixtures/installation/terrain_file_writer.h"
#include "tools/fixtures/installation/tile_names.h"

#include "support/bench_support.h"

namespace {

namespace fs = std::filesystem;
using namespace tilvane;

// The two routes: 2,000 and 8,000 tiles.
struct RouteSize {
    const char* name;
    int east, north;
    int Tiles() const { return east * north; }
};
constexpr std::array<RouteSize, 2> kRoutes = {{{"Big", 50, 40}, {"Huge", 100, 80}}};
constexpr int kX0 = 1000, kZ0 = 2000;
constexpr auto kIdle = std::chrono::seconds(15);

const RouteSize* RouteNamed(std::string_view name) {
    for (const RouteSize& r : kRoutes)
        if (name == r.name) return &r;
    return nullptr;
}

// A file of `size` bytes that takes no disk: the load lists it and never reads it.
void WriteSparse(const fs::path& file, std::uintmax_t size) {
    std::ofstream{file, std::ios::binary};
    fs::resize_file(file, size);
}

void WriteFile(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
void WriteText(const fs::path& file, const std::string& text) {
    WriteFile(file, fixtures::MstsUnicodeText(text));
}

// The installation holding the one big route; made by main, removed when the benchmarks
// are done.
fs::path g_msts;

void BuildRoute(const fs::path& msts, const RouteSize& size) {
    const int kTilesEast = size.east, kTilesNorth = size.north;
    const fs::path route = msts / "Routes" / size.name;
    fs::create_directories(route / "tiles");
    fs::create_directories(route / "lo_tiles");
    fs::create_directories(route / "terrtex" / "snow");
    fixtures::TerrainFileLayout spec;
    spec.textures = {"grass.ace", "rock.ace", "meadow.ace", "scree.ace", "snow.ace", "forest.ace"};
    const std::vector<std::uint8_t> t = fixtures::EncodeTerrainFile(spec);
    const std::vector<std::uint8_t> heights(256 * 256 * 2, 0x11), normals(256 * 256, 3);
    for (int dz = 0; dz < kTilesNorth; ++dz)
        for (int dx = 0; dx < kTilesEast; ++dx) {
            const std::string name =
                fixtures::EncodeTileName(kX0 + dx, kZ0 + dz, 1, fixtures::TileKind::Standard);
            WriteFile(route / "tiles" / (name + ".t"), t);
            WriteSparse(route / "tiles" / (name + "_y.raw"), heights.size());
            WriteSparse(route / "tiles" / (name + "_n.raw"), normals.size());
        }
    fixtures::TerrainFileLayout lo = spec;
    lo.patchesPerSide = 8;
    const std::vector<std::uint8_t> loBytes = fixtures::EncodeTerrainFile(lo);
    for (int z = kZ0; z < kZ0 + kTilesNorth; z += 8)
        for (int x = kX0; x < kX0 + kTilesEast; x += 8) {
            const std::string name =
                fixtures::EncodeTileName(x, z, 8, fixtures::TileKind::DistantMountain);
            WriteFile(route / "lo_tiles" / (name + ".t"), loBytes);
            WriteSparse(route / "lo_tiles" / (name + "_y.raw"), 64 * 64 * 2);
        }
    fixtures::TrkContents trk;
    trk.routeId = trk.name = size.name;
    trk.startTileX = kX0;
    trk.startTileZ = kZ0;
    WriteText(route / (std::string(size.name) + ".trk"), fixtures::TrkText(trk));
    WriteText(route / (std::string(size.name) + ".mkr"), fixtures::MarkerFileText({}));
}

struct NamedRouteChooser : RouteChooser {
    std::string name;
    std::optional<std::string> Choose(std::string_view) override { return name; }
};

// Memory of the process that is resident: what the load has touched, whoever allocated
// it (the heap or blocks mapped outside it).
std::size_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * std::size_t(::sysconf(_SC_PAGESIZE));
}

// The document with what it needs around it.
struct Editor {
    CTilvaneApp app;
    plat::ScriptedPrompter prompter;
    plat::FakeProcessRunner converter;
    NamedRouteChooser chooser;
    CTilvaneDoc doc{DocumentPlatform{prompter, converter, chooser}};
    const RouteSize& size;
    Editor(const fs::path& msts, const RouteSize& route) : size(route) {
        chooser.name = route.name;
        SetTheApp(&app);
        app.settings.mstsPath = msts.string();
    }
    ~Editor() { SetTheApp(nullptr); }
    bool Load() {
        return doc.OnNewDocument() && doc.routeData.tiles.Count() == std::size_t(size.Tiles());
    }
};

// The child's side of the first load: one New Edit Session in this fresh process;
// prints the milliseconds it took, and the heap it left in use and the resident memory
// it added, per tile.
int FirstLoadInThisProcess(const fs::path& msts, const RouteSize& route, bool smallPages) {
    // Large pages refused for the whole process: the blocks' request for them is then
    // without effect, and the patches land in small pages.
    if (smallPages && ::prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0) != 0) return 1;
    const int kTilesEast = route.east, kTilesNorth = route.north;
    Editor editor(msts, route);
    const std::size_t before = bench_support::HeapInUse(), residentBefore = ResidentBytes();
    const auto start = std::chrono::steady_clock::now();
    const bool ok = editor.Load();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!ok) return 1;
    const double tiles = double(kTilesEast * kTilesNorth);
    const double perTile = double(bench_support::HeapInUse() - before) / tiles;
    const double residentPerTile = double(ResidentBytes() - residentBefore) / tiles;
    std::printf("%.6f %.1f %.1f\n", ms, perTile, residentPerTile);
    return 0;
}

// Runs this program again to load the route once; false when it failed.
bool FirstLoadInChild(const RouteSize& route, bool smallPages, double& ms, double& bytesPerTile,
                      double& residentPerTile) {
    const std::optional<std::string> text =
        bench_support::RunAndCapture({bench_support::ThisProgram(), "--first-load",
                                      g_msts.string(), route.name, smallPages ? "small" : "large"});
    return text &&
           std::sscanf(text->c_str(), "%lf %lf %lf", &ms, &bytesPerTile, &residentPerTile) == 3;
}

// The I/O floor of a route: both tile folders listed, every ".t" file read whole.
double FloorMs(const RouteSize& size, std::size_t& bytes) {
    const fs::path route = g_msts / "Routes" / size.name;
    const auto start = std::chrono::steady_clock::now();
    bytes = 0;
    for (const char* folder : {"tiles", "lo_tiles"}) {
        const auto found = plat::FindFiles(route / folder, "*_y.raw");
        if (!found) return -1;
        for (const plat::DirEntry& e : *found) {
            const std::string tile = e.name.substr(0, e.name.size() - 6);
            bytes += plat::ReadWholeFile(route / folder / (tile + ".t"), 1 << 24).bytes.size();
        }
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Mean milliseconds, by figure.
std::map<std::string, double> g_ms;
double g_bytesPerTile = 0, g_residentPerTile = 0;

std::string Key(const RouteSize& size, const char* what) {
    return std::string(size.name) + "/" + what;
}

void BM_FirstLoad(benchmark::State& state, const RouteSize* size, bool smallPages) {
    double total = 0, bytesPerTile = 0, residentPerTile = 0;
    for (auto _ : state) {
        double ms = 0;
        if (!FirstLoadInChild(*size, smallPages, ms, bytesPerTile, residentPerTile)) {
            state.SkipWithError("the route did not load");
            return;
        }
        state.SetIterationTime(ms / 1000);
        total += ms;
    }
    state.counters["tiles"] = size->Tiles();
    state.counters["model_bytes_per_tile"] = bytesPerTile;
    state.counters["resident_bytes_per_tile"] = residentPerTile;
    g_ms[Key(*size, smallPages ? "first_small" : "first_large")] =
        total / double(state.iterations());
    if (!smallPages && size == &kRoutes[0]) {
        g_bytesPerTile = bytesPerTile;
        g_residentPerTile = residentPerTile;
    }
}

// After 15 s idle, the floor; after 15 s more, one first load in a fresh process. The
// iteration's time is the load's; the floor beside it goes to the summary.
void BM_FirstLoadAfterIdle(benchmark::State& state, const RouteSize* size, bool smallPages) {
    double loads = 0, floors = 0;
    for (auto _ : state) {
        std::this_thread::sleep_for(kIdle);
        std::size_t bytes = 0;
        floors += FloorMs(*size, bytes);
        std::this_thread::sleep_for(kIdle);
        double ms = 0, perTile = 0, resident = 0;
        if (!FirstLoadInChild(*size, smallPages, ms, perTile, resident)) {
            state.SkipWithError("the route did not load");
            return;
        }
        state.SetIterationTime(ms / 1000);
        loads += ms;
    }
    const double n = double(state.iterations());
    state.counters["floor_ms"] = floors / n;
    state.counters["times_floor"] = loads / floors;
    g_ms[Key(*size, smallPages ? "idle_small" : "idle_large")] = loads / n;
    g_ms[Key(*size, smallPages ? "idle_floor_small" : "idle_floor_large")] = floors / n;
}

void BM_WarmReload(benchmark::State& state) {
    Editor editor(g_msts, kRoutes[0]);
    if (!editor.Load()) {
        state.SkipWithError("the route did not load");
        return;
    }
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!editor.Load()) state.SkipWithError("the route did not load");
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count();
    }
    state.counters["tiles"] = double(editor.doc.routeData.tiles.Count());
    state.counters["distant_tiles"] = double(editor.doc.routeData.loTiles.Count());
    g_ms[Key(kRoutes[0], "warm")] = total / double(state.iterations());
}

void BM_ListStatReadFloor(benchmark::State& state, const RouteSize* size) {
    double total = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const double ms = FloorMs(*size, bytes);
        if (ms < 0) state.SkipWithError("no tiles");
        total += ms;
    }
    state.counters["t_file_MB"] = double(bytes) / (1 << 20);
    g_ms[Key(*size, "floor")] = total / double(state.iterations());
}

void PrintSummary() {
    const auto get = [](const RouteSize& size, const char* what) {
        const auto found = g_ms.find(Key(size, what));
        return found == g_ms.end() ? 0.0 : found->second;
    };
    for (const RouteSize& size : kRoutes) {
        const double floor = get(size, "floor");
        if (floor <= 0) continue;
        std::printf(
            "route load of %d tiles, back to back: I/O floor %.1f ms; first load %.1f ms "
            "in large pages (%.2f times the floor), %.1f ms in small pages (%.2f times)\n",
            size.Tiles(), floor, get(size, "first_large"), get(size, "first_large") / floor,
            get(size, "first_small"), get(size, "first_small") / floor);
        for (const char* pages : {"large", "small"}) {
            const double idleFloor = get(size, (std::string("idle_floor_") + pages).c_str());
            const double idle = get(size, (std::string("idle_") + pages).c_str());
            if (idleFloor > 0)
                std::printf(
                    "route load of %d tiles after 15 s idle, %s pages: I/O floor %.1f ms, "
                    "first load %.1f ms, %.2f times the floor\n",
                    size.Tiles(), pages, idleFloor, idle, idle / idleFloor);
        }
    }
    const double warm = get(kRoutes[0], "warm"), floor = get(kRoutes[0], "floor");
    if (warm > 0 && floor > 0)
        std::printf(
            "route load of %d tiles: warm reload %.1f ms (%.1f times the floor), %.0f "
            "bytes a tile of heap, %.0f resident\n",
            kRoutes[0].Tiles(), warm, warm / floor, g_bytesPerTile, g_residentPerTile);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--first-load") {
        const RouteSize* route = RouteNamed(argv[3]);
        return route ? FirstLoadInThisProcess(argv[2], *route, std::string(argv[4]) == "small") : 1;
    }
    return bench_support::Main(argc, argv, "route-load-bench", [] {
        // The quick run sees every figure of the smaller route; the larger one (150 MB of
        // terrain files to write) and the idle pauses are for full runs.
        const std::size_t routes = bench_support::Quick() ? 1 : kRoutes.size();
        g_msts = bench_support::FixtureFolder("route-load-bench") / "MSTS";
        for (std::size_t r = 0; r < routes; ++r) BuildRoute(g_msts, kRoutes[r]);
        for (std::size_t r = 0; r < routes; ++r) {
            const RouteSize& size = kRoutes[r];
            const std::string tiles = std::to_string(size.Tiles());
            benchmark::RegisterBenchmark(("BM_ListStatReadFloor/" + tiles).c_str(),
                                         BM_ListStatReadFloor, &size)
                ->Unit(benchmark::kMillisecond);
            for (const bool small : {false, true})
                benchmark::RegisterBenchmark(
                    ("BM_FirstLoad/" + tiles + (small ? "/small_pages" : "/large_pages")).c_str(),
                    BM_FirstLoad, &size, small)
                    ->Unit(benchmark::kMillisecond)
                    ->UseManualTime()
                    ->Iterations(bench_support::Iterations(5));
        }
        benchmark::RegisterBenchmark("BM_WarmReload", BM_WarmReload)->Unit(benchmark::kMillisecond);
        // Each iteration idles 30 s: too long for the quick run.
        if (!bench_support::Quick()) {
            for (const RouteSize& size : kRoutes)
                for (const bool small : {false, true})
                    benchmark::RegisterBenchmark(
                        ("BM_FirstLoadAfterIdle/" + std::to_string(size.Tiles()) +
                         (small ? "/small_pages" : "/large_pages"))
                            .c_str(),
                        BM_FirstLoadAfterIdle, &size, small)
                        ->Unit(benchmark::kMillisecond)
                        ->UseManualTime()
                        ->Iterations(2);
        }
        bench_support::AtEnd(PrintSummary);
    });
}
