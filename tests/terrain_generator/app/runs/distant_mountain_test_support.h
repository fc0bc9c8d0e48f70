// Generated routes for the route check's, the clone's and the distant-mountain steps'
// tests: the demo's alpine route with size-2 distant-mountain tiles over its standard
// tiles, an empty temporary route beside it, a chooser that follows a script, and a
// status window that records what it showed.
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
#include "terrain_generator/input/status_windows.h"
#include "terrain_generator/input/terrain_document.h"
#include "tests/terrain_generator/app/route/route_test_support.h"
#include "tools/fixtures/tile_names.h"

namespace dm_test {

namespace fs = std::filesystem;

// A chooser that opens like the real one and then picks a listed route by name, picks
// a ".trk" manually, or cancels, as the script says.
class ScriptedChooser : public ravok::RouteChooser {
public:
    struct Step {
        std::string route;   // the entry to select; empty: keep the first
        std::string manual;  // a ".trk" path picked with "Manual Select..."
        bool ok = true;
    };
    ScriptedChooser(plat::Prompter& prompter, std::string mstsPath)
        : prompter_(prompter), mstsPath_(std::move(mstsPath)) {}

    void Pick(std::string route) { steps.push_back({std::move(route), "", true}); }
    void Manual(std::string trk) { steps.push_back({"", std::move(trk), true}); }
    void Cancel() { steps.push_back({"", "", false}); }

    ravok::RouteChoice Choose(std::string_view caption, std::string_view pattern) override {
        captions.emplace_back(caption);
        ravok::RouteChooserState state;
        state.caption = std::string(caption);
        state.searchPattern = std::string(pattern);
        ravok::OpenRouteChooser(state, prompter_);
        if (steps.empty()) {
            ADD_FAILURE() << "unexpected chooser " << caption;
            return {};
        }
        const Step step = steps.front();
        steps.erase(steps.begin());
        for (std::size_t i = 0; i < state.routes.size(); ++i)
            if (state.routes[i] == step.route) state.selection = int(i);
        if (!step.manual.empty()) {
            plat::ScriptedPrompter pick;
            pick.ExpectOpen({step.manual});
            return ravok::ChoiceOf(state, ravok::ManualSelectRoute(state, pick, mstsPath_));
        }
        if (step.ok) ravok::EndRouteChooserWithOk(state);
        return ravok::ChoiceOf(state, step.ok);
    }

    std::vector<Step> steps;
    std::vector<std::string> captions;

private:
    plat::Prompter& prompter_;
    std::string mstsPath_;
};

// The status windows of a run, recorded; the record outlives the window.
class TestWindows : public ravok::StatusWindows {
public:
    std::optional<std::int32_t> AskHeightScale() override { return ravok::kHeightMetres; }
    std::unique_ptr<plat::Progress> OpenStatus(std::string_view text) override {
        opened.emplace_back(text);
        return std::make_unique<Forward>(progress);
    }
    plat::RecordingProgress progress;
    std::vector<std::string> opened;

private:
    struct Forward : plat::Progress {
        explicit Forward(plat::RecordingProgress& to) : to_(to) {}
        void SetText(std::string_view t) override { to_.SetText(t); }
        void SetPos(int p) override { to_.SetPos(p); }
        void Pump() override { to_.Pump(); }
        plat::RecordingProgress& to_;
    };
};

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
