// Generated routes for the route check's, the clone's and the distant-mountain steps'
// tests: the demo's alpine route with size-2 distant-mountain tiles over its standard
// tiles and an empty temporary route beside it, with the runs' scripted chooser and
// recording status windows.
#pragma once

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/progress.h"
#include "platform/prompts.h"
#include "terrain_generator/app/route/route_chooser.h"
#include "terrain_generator/app/route/route_loading.h"
#include "terrain_generator/app/state/ravok2_app.h"
#include "terrain_generator/input/grid/status_windows.h"
#include "terrain_generator/input/grid/terrain_document.h"
#include "tests/terrain_generator/app/route/route_test_support.h"
#include "tests/terrain_generator/app/runs/run_test_doubles.h"
#include "tools/fixtures/installation/tile_names.h"

namespace dm_test {

namespace fs = std::filesystem;

using run_test::ScriptedChooser;
using run_test::TestWindows;

// The demo's route, `east` x `north` standard tiles from a corner on the size-2 grid,
// so every distant-mountain tile (size 2) holds exactly four standard tiles.
inline fixtures::InstallationOptions AlignedRoute(int east, int north) {
    fixtures::InstallationOptions o = route_test::SmallRoute(east, north);
    const auto t = fixtures::LatLongToTile(o.origin->longitude, o.origin->latitude);
    o.origin.reset();
    o.tileX = int(std::floor(t->x));
    o.tileZ = int(std::floor(t->z));
    o.tileX -= ((o.tileX % 2) + 2) % 2;
    o.tileZ -= ((o.tileZ % 2) + 2) % 2;
    o.distantTileSize = 2;
    o.markers = false;
    return o;
}

// A loaded route with its document, chooser and windows, and an empty temporary route
// "Temp" (its "tiles" folder made) beside it.
struct RouteFixture {
    route_test::TestInstallation inst;
    plat::ScriptedPrompter prompter{[](const std::string& m) { ADD_FAILURE() << m; }};
    ravok::CRavok2Doc doc{prompter};
    TestWindows windows;
    ravok::CRavok2App app;
    ScriptedChooser chooser{prompter, ""};
    fs::path temporary;

    explicit RouteFixture(const fixtures::InstallationOptions& options)
        : inst(options), chooser(prompter, inst.root().string()) {
        doc.SetStatusWindows(&windows);
        app.mstsPath = inst.root().string();
        app.routeFolder = inst.route().string();
        ravok::LoadRouteTiles(app, doc.grid());
        temporary = inst.root() / "Routes" / "Temp";
        fs::create_directories(temporary / "tiles");
    }
    fs::path loTiles() const { return inst.route() / "lo_tiles"; }
    fs::path temporaryTiles() const { return temporary / "tiles"; }
    std::string DistantFile(std::size_t i) const {
        return inst.made.distantTiles[i].name + "_y.raw";
    }
    ravok::RouteTile& Distant(std::size_t i) {
        for (ravok::RouteTile& t : app.distantTiles)
            if (t.fileName == DistantFile(i)) return t;
        ADD_FAILURE() << "no distant tile " << i;
        return app.distantTiles.front();
    }
};

// A distant-mountain tile of the installation as the writer's tests place it.
inline writer_test::TilePlace DistantPlaceOf(const fixtures::TileSamples& tile) {
    writer_test::TilePlace t;
    t.x = tile.x;
    t.z = tile.z;
    t.size = tile.size;
    t.distant = true;
    t.n = 64;
    t.p = 4;
    t.name = tile.name;
    return t;
}

}  // namespace dm_test
