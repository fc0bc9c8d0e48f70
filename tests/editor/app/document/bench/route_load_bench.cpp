// How fast New Edit Session loads a route into the document: a generated route of
// 2,000 standard tiles (terrain, height and shading files) and 35 distant-mountain
// tiles, with its route file, marker file and texture folder, loaded whole through the
// route chooser's answer. Samples and textures wait until a tile is drawn, so this is
// the folder scans, the ".t" reads and the route file.
//
// Three figures, printed side by side at the end:
// - the first load, as the user meets it: in a process of its own that has loaded
//   nothing before, so every byte of the model is memory fresh from the system; with the
//   memory the loaded model takes, per tile: what it holds of the heap (counter
//   "model_bytes_per_tile") and the resident memory it added (counter
//   "resident_bytes_per_tile"), which also counts the patch arrays that the tile lists
//   keep outside the heap;
// - a warm reload, New Edit Session again in the same process;
// - the I/O floor: listing both tile folders with their sizes and reading every ".t"
//   file whole, which no load can go below.
// Run: build/tests/route_load_bench
#include <malloc.h>
#include <spawn.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>
#include <sys/wait.h>

#include "editor/app/document/route_chooser.h"
#include "editor/app/document/tilvane_doc.h"
#include "editor/app/state/tilvane_app.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/prompts.h"
#include "tools/fixtures/msts_text.h"
#include "tools/fixtures/terrain_file_writer.h"
#include "tools/fixtures/tile_names.h"

#include "support/bench_support.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace tilvane;

constexpr int kTilesEast = 50;
constexpr int kTilesNorth = 40;  // 2,000 tiles
constexpr int kX0 = 1000, kZ0 = 2000;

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

void BuildInstallation(const fs::path& msts) {
    const fs::path route = msts / "Routes" / "Big";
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
            WriteFile(route / "tiles" / (name + "_y.raw"), heights);
            WriteFile(route / "tiles" / (name + "_n.raw"), normals);
        }
    fixtures::TerrainFileLayout lo = spec;
    lo.patchesPerSide = 8;
    const std::vector<std::uint8_t> loBytes = fixtures::EncodeTerrainFile(lo);
    for (int z = kZ0; z < kZ0 + kTilesNorth; z += 8)
        for (int x = kX0; x < kX0 + kTilesEast; x += 8) {
            const std::string name =
                fixtures::EncodeTileName(x, z, 8, fixtures::TileKind::DistantMountain);
            WriteFile(route / "lo_tiles" / (name + ".t"), loBytes);
            WriteFile(route / "lo_tiles" / (name + "_y.raw"),
                      std::vector<std::uint8_t>(64 * 64 * 2, 0x22));
        }
    fixtures::TrkContents trk;
    trk.routeId = trk.name = "Big";
    trk.startTileX = kX0;
    trk.startTileZ = kZ0;
    WriteText(route / "Big.trk", fixtures::TrkText(trk));
    WriteText(route / "Big.mkr", fixtures::MarkerFileText({}));
}

struct BigRouteChooser : RouteChooser {
    std::optional<std::string> Choose(std::string_view) override { return std::string("Big"); }
};

// Heap in use, large blocks (which glibc maps on their own) included.
std::size_t HeapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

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
    BigRouteChooser chooser;
    CTilvaneDoc doc{DocumentPlatform{prompter, converter, chooser}};
    explicit Editor(const fs::path& msts) {
        SetTheApp(&app);
        app.settings.mstsPath = msts.string();
    }
    ~Editor() { SetTheApp(nullptr); }
    bool Load() {
        return doc.OnNewDocument() &&
               doc.routeData.tiles.Count() == std::size_t(kTilesEast * kTilesNorth);
    }
};

// The child's side of the first load: one New Edit Session in this fresh process;
// prints the milliseconds it took, and the heap it left in use and the resident memory
// it added, per tile.
int FirstLoadInThisProcess(const fs::path& msts) {
    Editor editor(msts);
    const std::size_t before = HeapInUse(), residentBefore = ResidentBytes();
    const auto start = std::chrono::steady_clock::now();
    const bool ok = editor.Load();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!ok) return 1;
    const double tiles = double(kTilesEast * kTilesNorth);
    const double perTile = double(HeapInUse() - before) / tiles;
    const double residentPerTile = double(ResidentBytes() - residentBefore) / tiles;
    std::printf("%.6f %.1f %.1f\n", ms, perTile, residentPerTile);
    return 0;
}

// Runs this program again to load the route once; false when it failed.
bool FirstLoadInChild(double& ms, double& bytesPerTile, double& residentPerTile) {
    int out[2];
    if (::pipe(out) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::string flag = "--first-load", folder = g_msts.string();
    char* argv[] = {self.data(), flag.data(), folder.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, buffer + n);
    ::close(out[0]);
    if (spawned != 0) return false;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    return std::sscanf(text.c_str(), "%lf %lf %lf", &ms, &bytesPerTile, &residentPerTile) == 3;
}

struct Figures {
    double firstMs = 0, warmMs = 0, floorMs = 0, bytesPerTile = 0, residentPerTile = 0;
} g_figures;

void BM_FirstLoad(benchmark::State& state) {
    double total = 0, bytesPerTile = 0, residentPerTile = 0;
    for (auto _ : state) {
        double ms = 0;
        if (!FirstLoadInChild(ms, bytesPerTile, residentPerTile)) {
            state.SkipWithError("the route did not load");
            return;
        }
        state.SetIterationTime(ms / 1000);
        total += ms;
    }
    state.counters["tiles"] = kTilesEast * kTilesNorth;
    state.counters["model_bytes_per_tile"] = bytesPerTile;
    state.counters["resident_bytes_per_tile"] = residentPerTile;
    g_figures.firstMs = total / double(state.iterations());
    g_figures.bytesPerTile = bytesPerTile;
    g_figures.residentPerTile = residentPerTile;
}

void BM_WarmReload(benchmark::State& state) {
    Editor editor(g_msts);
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
    g_figures.warmMs = total / double(state.iterations());
}

void BM_ListStatReadFloor(benchmark::State& state) {
    const fs::path route = g_msts / "Routes" / "Big";
    double total = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        bytes = 0;
        for (const char* folder : {"tiles", "lo_tiles"}) {
            const auto found = plat::FindFiles(route / folder, "*_y.raw");
            if (!found) state.SkipWithError("no tiles");
            for (const plat::DirEntry& e : found.value_or(std::vector<plat::DirEntry>{})) {
                const std::string tile = e.name.substr(0, e.name.size() - 6);
                bytes += plat::ReadWholeFile(route / folder / (tile + ".t"), 1 << 24).bytes.size();
            }
        }
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count();
    }
    state.counters["t_file_MB"] = double(bytes) / (1 << 20);
    g_figures.floorMs = total / double(state.iterations());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--first-load") return FirstLoadInThisProcess(argv[2]);
    return bench_support::Main(argc, argv, "route-load-bench", [] {
        g_msts = fs::temp_directory_path() / "MSTS";
        BuildInstallation(g_msts);
        bench_support::AtEnd([] { fs::remove_all(g_msts); });
        benchmark::RegisterBenchmark("BM_ListStatReadFloor", BM_ListStatReadFloor)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_FirstLoad", BM_FirstLoad)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(bench_support::Iterations(5));
        benchmark::RegisterBenchmark("BM_WarmReload", BM_WarmReload)->Unit(benchmark::kMillisecond);
        bench_support::AtEnd([] {
            const Figures& f = g_figures;
            if (f.floorMs > 0)
                std::printf(
                    "route load of %d tiles: first %.1f ms (%.1f times the I/O floor of "
                    "%.1f ms), warm reload %.1f ms (%.1f times), %.0f bytes a tile of heap, "
                    "%.0f resident\n",
                    kTilesEast * kTilesNorth, f.firstMs, f.firstMs / f.floorMs, f.floorMs, f.warmMs,
                    f.warmMs / f.floorMs, f.bytesPerTile, f.residentPerTile);
        });
    });
}
