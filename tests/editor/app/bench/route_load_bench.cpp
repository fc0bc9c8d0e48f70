// How fast New Edit Session loads a route into the document: a generated route of
// 2,000 standard tiles (terrain, height and shading files) and 35 distant-mountain
// tiles, with its route file, marker file and texture folder, loaded whole through the
// route chooser's answer. Samples and textures wait until a tile is drawn, so this is
// the folder scans, the ".t" reads and the route file.
// Run: build/tests/route_load_bench
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "editor/app/route_chooser.h"
#include "editor/app/tilvane_app.h"
#include "editor/app/tilvane_doc.h"
#include "platform/process.h"
#include "platform/prompts.h"
#include "tools/fixtures/msts_text.h"
#include "tools/fixtures/terrain_file_writer.h"
#include "tools/fixtures/tile_names.h"

namespace {

namespace fs = std::filesystem;
using namespace tilvane;

// 50 tiles east by 40 north gives the 2,000 standard tiles.
constexpr int kTilesEast = 50;
constexpr int kTilesNorth = 40;  // 2,000 tiles
// Tile coordinates of the south-west corner of the grid.
constexpr int kX0 = 1000, kZ0 = 2000;

void WriteFile(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
// Text files are encoded through the fixture's MSTS text writer before being written.
void WriteText(const fs::path& file, const std::string& text) {
    WriteFile(file, fixtures::MstsUnicodeText(text));
}

// An installation holding the one big route, made once.
const fs::path& Installation() {
    // Built once per process on first use. The process id in the folder name keeps runs in
    // separate processes apart.
    static const fs::path root = [] {
        const fs::path msts =
            fs::temp_directory_path() / ("tilvane-route-load-bench-" + std::to_string(::getpid()));
        const fs::path route = msts / "Routes" / "Big";
        fs::create_directories(route / "tiles");
        fs::create_directories(route / "lo_tiles");
        fs::create_directories(route / "terrtex" / "snow");
        fixtures::TerrainFileLayout spec;
        spec.textures = {"grass.ace", "rock.ace", "meadow.ace",
                         "scree.ace", "snow.ace", "forest.ace"};
        const std::vector<std::uint8_t> t = fixtures::EncodeTerrainFile(spec);
        // Every tile gets the same files: 256*256*2 bytes of heights and 256*256 bytes of normals.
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
        // One distant tile per 8 standard tiles each way: x takes 7 values (1000 to 1048) and z
        // takes 5 (2000 to 2032), giving 35.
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
        // Removes the whole installation when the process exits.
        std::atexit([] { fs::remove_all(Installation()); });
        return msts;
    }();
    return root;
}

struct BigRouteChooser : RouteChooser {
    // Always answers with the one route in the installation.
    std::optional<std::string> Choose(std::string_view) override { return std::string("Big"); }
};

void BM_NewEditSessionLoadsRoute(benchmark::State& state) {
    CTilvaneApp app;
    // The app is registered globally for the document's use and cleared again at the end.
    SetTheApp(&app);
    app.settings.mstsPath = Installation().string();
    plat::ScriptedPrompter prompter;
    plat::FakeProcessRunner converter;
    BigRouteChooser chooser;
    CTilvaneDoc doc(DocumentPlatform{prompter, converter, chooser});
    std::size_t tiles = 0;
    // Each iteration loads the whole route again into the same document.
    for (auto _ : state) {
        if (!doc.OnNewDocument()) state.SkipWithError("the route did not load");
        tiles = doc.routeData.tiles.Count();
    }
    // After the loop, anything short of all 2,000 tiles marks the run as failed.
    if (tiles != std::size_t(kTilesEast * kTilesNorth)) state.SkipWithError("tiles missing");
    state.counters["tiles"] = double(tiles);
    state.counters["distant_tiles"] = double(doc.routeData.loTiles.Count());
    SetTheApp(nullptr);
}
BENCHMARK(BM_NewEditSessionLoadsRoute)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
