/*
 * Tests the terrain commands as registered into a command map. Select Route runs the scripted
 * chooser and loads the picked route, and Refresh reloads the route. Select all and Deselect all
 * act on the list shown, and menu states follow the route, the grid and whether a run is on.
 * During Create Route Terrain, commands are refused and a close request waits for the run's end.
 * CommandFixture wires a generated installation, a prompter that fails on unscripted prompts, the
 * document, the app and the chooser, plus callbacks that count repaints and closes.
 */
#include "terrain_generator/app/runs/create_terrain_commands.h"

#include <gtest/gtest.h>

#include "platform/prompts.h"
#include "terrain_generator/app/route/route_chooser.h"
#include "terrain_generator/app/route/route_loading.h"
#include "terrain_generator/app/state/command_ids.h"
#include "terrain_generator/app/state/ravok2_app.h"
#include "terrain_generator/input/grid/status_windows.h"
#include "terrain_generator/input/grid/terrain_document.h"
#include "tests/terrain_generator/app/route/route_test_support.h"
#include "tests/terrain_generator/app/runs/run_test_doubles.h"

namespace {

namespace fs = std::filesystem;
namespace ids = ravok::ids;
using plat::Answer;

using run_test::ScriptedChooser;

// Members are built in declaration order: the chooser needs inst, the document needs the prompter,
// and commands is built from app, doc, chooser and both counters, so all of these come first.
struct CommandFixture {
    route_test::TestInstallation inst;
    plat::ScriptedPrompter prompter{[](const std::string& m) { ADD_FAILURE() << m; }};
    ravok::CRavok2Doc doc{prompter};
    ravok::CRavok2App app;
    ScriptedChooser chooser{prompter, inst.root().string()};
    int repaints = 0, closes = 0;
    ravok::CTerrainCommands commands{
        app, doc, chooser, {[this](int hint) { repaints += hint == 0; }, [this] { ++closes; }}};
    plat::CommandMap map;

    CommandFixture() {
        // The chooser searches this MSTS path, and Register must come before any command or menu
        // update.
        app.mstsPath = inst.root().string();
        commands.Register(map);
    }
    std::vector<std::string> Messages() const { return prompter.MessageTexts(); }
    plat::CommandUi Ui(int id) {
        plat::CommandUi ui;
        // An id with no registered handler fails here.
        EXPECT_TRUE(map.OnUpdateCommandUi(id, ui)) << id;
        return ui;
    }
};

TEST(TerrainCommands, SelectRouteLoadsTheChosenRouteAndEveryFailurePathLeavesTheRouteAlone) {
    CommandFixture f;
    // Scripted answers are used in order: the first Select Route picks "Demo" and the second is
    // cancelled.
    f.chooser.Pick("Demo");
    f.chooser.Cancel();
    ASSERT_TRUE(f.map.OnCommand(ids::kSelectRoute));
    EXPECT_EQ(f.chooser.captions.back(), "Select MSTS Route");
    EXPECT_EQ(f.app.routeFolder, f.inst.route().string());
    EXPECT_EQ(f.app.routeTileCount(), 3);
    EXPECT_GT(f.app.markerCount(), 0);
    // A successful load repaints once with hint 0.
    EXPECT_EQ(f.repaints, 1);

    // Tile 1 is deselected, so it shows whether the cancelled Select Route below reloads the
    // route: it must not, and it must not repaint.
    f.app.routeTiles[1].selected = 0;
    f.map.OnCommand(ids::kSelectRoute);  // cancelled
    EXPECT_EQ(f.app.routeFolder, f.inst.route().string());
    EXPECT_EQ(f.app.routeTiles[1].selected, 0);
    EXPECT_EQ(f.repaints, 1);

    // Refresh selects every tile anew.
    f.map.OnCommand(ids::kRefreshRouteTiles);
    EXPECT_EQ(f.app.routeTiles[1].selected, 1);
    // The refresh repaints again, bringing the count to 2.
    EXPECT_EQ(f.repaints, 2);
}

TEST(TerrainCommands, AManualPickCountsWhenNoRouteCanBeListed) {
    CommandFixture f;
    // No MSTS entry: the chooser searches an invalid folder and says so.
    f.app.mstsPath.clear();
    f.prompter.ExpectMessage(Answer::Ok);
    // The picked ".trk" file's folder becomes the route folder, even though the listing failed.
    f.chooser.Manual((f.inst.route() / "Demo.trk").string());
    f.map.OnCommand(ids::kSelectRoute);
    EXPECT_EQ(f.Messages(), (std::vector<std::string>{"/Routes/*  Can't locate routes."}));
    EXPECT_EQ(f.app.routeFolder, f.inst.route().string());
    EXPECT_EQ(f.app.routeTileCount(), 3);
}

TEST(TerrainCommands, MenuStatesFollowTheRouteTheGridAndTheDisplayMode) {
    CommandFixture f;
    struct Expect {
        int id;
        bool enabled;
    };
    const auto check = [&](const char* when, std::initializer_list<Expect> expected) {
        for (const Expect& e : expected)
            EXPECT_EQ(f.Ui(e.id).enabled, e.enabled) << when << ": " << e.id;
    };
    check("no route, no grid", {{ids::kSelectRoute, true},
                                {ids::kRefreshRouteTiles, false},
                                {ids::kSelectAllRouteTiles, false},
                                {ids::kDeselectAllRouteTiles, false},
                                {ids::kShowStandardTiles, false},
                                {ids::kShowDistantMountainTiles, false},
                                {ids::kCreateRouteTerrain, false},
                                {ids::kCreateTerrainToDirectory, false}});
    f.chooser.Pick("Demo");
    f.map.OnCommand(ids::kSelectRoute);
    check("a route, no grid", {{ids::kRefreshRouteTiles, true},
                               {ids::kSelectAllRouteTiles, true},
                               {ids::kShowStandardTiles, true},
                               {ids::kShowDistantMountainTiles, true},
                               {ids::kCreateRouteTerrain, false},
                               {ids::kCreateTerrainToDirectory, false}});
    // The create commands need both a route and a grid.
    f.doc.grid() = route_test::GridInside(f.inst.made.tiles[0]);
    check("a route and a grid",
          {{ids::kCreateRouteTerrain, true}, {ids::kCreateTerrainToDirectory, true}});
    {
        // The app counts as busy while this scope lives, and every listed command is disabled.
        ravok::LongCommandScope running(f.app);
        check("while a run goes on", {{ids::kSelectRoute, false},
                                      {ids::kRefreshRouteTiles, false},
                                      {ids::kSelectAllRouteTiles, false},
                                      {ids::kShowStandardTiles, false},
                                      {ids::kCreateRouteTerrain, false},
                                      {ids::kCreateTerrainToDirectory, false}});
    }
    // Standard tiles are shown by default.
    EXPECT_EQ(f.Ui(ids::kShowStandardTiles).checked, true);
    EXPECT_EQ(f.Ui(ids::kShowDistantMountainTiles).checked, false);

    // Select all and Deselect all work on the displayed list.
    f.map.OnCommand(ids::kShowDistantMountainTiles);
    // Showing distant-mountain tiles sets display mode 1. The Deselect all that follows clears
    // only those tiles.
    EXPECT_EQ(f.app.tileDisplayMode, 1);
    EXPECT_EQ(f.Ui(ids::kShowDistantMountainTiles).checked, true);
    f.map.OnCommand(ids::kDeselectAllRouteTiles);
    for (const auto& t : f.app.distantTiles) EXPECT_EQ(t.selected, 0);
    for (const auto& t : f.app.routeTiles) EXPECT_EQ(t.selected, 1);
    f.map.OnCommand(ids::kShowStandardTiles);
    f.map.OnCommand(ids::kDeselectAllRouteTiles);
    for (const auto& t : f.app.routeTiles) EXPECT_EQ(t.selected, 0);
    f.map.OnCommand(ids::kSelectAllRouteTiles);
    for (const auto& t : f.app.routeTiles) EXPECT_EQ(t.selected, 1);
}

TEST(TerrainCommands, DuringARunCommandsAreRefusedAndAQuitWaitsForTheRunsEnd) {
    CommandFixture f;
    f.chooser.Pick("Demo");
    f.map.OnCommand(ids::kSelectRoute);
    f.doc.grid() = route_test::GridInside(f.inst.made.tiles[0]);
    ravok::SilentStatusWindows silent;
    f.doc.SetStatusWindows(&silent);

    // What the user tries while the run pumps, through a status window that records.
    struct Pumping : ravok::StatusWindows {
        std::function<void()> atPump;
        // The height-scale question is answered with 0 and shows no dialog.
        std::optional<std::int32_t> AskHeightScale() override { return 0; }
        std::unique_ptr<plat::Progress> OpenStatus(std::string_view) override {
            auto p = std::make_unique<plat::RecordingProgress>();
            p->onPump = atPump;
            return p;
        }
    } windows;
    int pumps = 0;
    windows.atPump = [&] {
        // Only the first pump tries the commands, so the same checks do not repeat.
        if (++pumps > 1) return;
        EXPECT_TRUE(f.app.busy());
        // A close asked for during the run is refused at first, but it is remembered and carried
        // out when the run ends.
        EXPECT_FALSE(f.commands.QueryClose());
        const std::string folder = f.app.routeFolder;
        f.map.OnCommand(ids::kSelectRoute);  // no chooser may open
        f.map.OnCommand(ids::kRefreshRouteTiles);
        f.map.OnCommand(ids::kDeselectAllRouteTiles);
        f.map.OnCommand(ids::kCreateRouteTerrain);  // no second run inside the first
        // None of the commands tried during the run changed the route or its selections.
        EXPECT_EQ(f.app.routeTileCount(), 3);
        for (const auto& t : f.app.routeTiles) EXPECT_EQ(t.selected, 1);
        EXPECT_EQ(f.closes, 0) << "closed in the middle of the run";
    };
    f.doc.SetStatusWindows(&windows);
    f.prompter.ExpectMessage(Answer::Ok);  // one report only

    EXPECT_EQ(f.commands.OnCreateRouteTerrain(), ravok::RunOutcome::Reported);
    // The run pumped three times.
    EXPECT_EQ(pumps, 3);
    // The grid lies inside tile 0 only, so one of the three tiles is updated and two are skipped.
    EXPECT_EQ(f.Messages(), (std::vector<std::string>{"1 tiles updated, 2 tiles skipped"}));
    // One caption means the Select Route tried during the run opened no chooser.
    EXPECT_EQ(f.chooser.captions.size(), 1u);
    EXPECT_EQ(f.closes, 1) << "the quit asked for during the run was lost";
    // Once the deferred close has been issued, the flag is cleared and closing is allowed again.
    EXPECT_FALSE(f.commands.quitAfterRun());
    EXPECT_TRUE(f.commands.QueryClose());
}

}  // namespace
