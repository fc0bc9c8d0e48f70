// The document's route and standard-terrain commands with their menu states: Select
// Route, Refresh Route Tiles, Select all / Deselect all Route Tiles, Show Standard /
// Distant Mountain Terrain Tiles, Create Route Terrain and Create Terrain to Specified
// Directory. The windows put Register's map in the document's place of the command
// routing.
//
// While a terrain run goes on (the application is busy) every one of these commands is
// disabled and refused, since each would free or replace the route lists or the grid
// that the run walks over. A request to close the program meanwhile is held: the run
// completes, shows its report, and the program closes afterwards.
#pragma once

#include <functional>

#include "platform/command_router.h"
#include "terrain_generator/app/runs/create_terrain_run.h"

namespace ravok {

class CRavok2App;
class CRavok2Doc;
class RouteChooser;

// Document update hint: repaint all views.
inline constexpr int kHintRepaintAll = 0;

struct TerrainCommandHooks {
    // The document's update of all views with a hint.
    std::function<void(int hint)> updateAllViews;
    // Closes the program; called once a run ends when closing was asked for during it.
    std::function<void()> closeProgram;
};

class CTerrainCommands {
public:
    CTerrainCommands(CRavok2App& app, CRavok2Doc& document, RouteChooser& chooser,
                     TerrainCommandHooks hooks = {});

    // Handlers and update handlers for the eight commands.
    void Register(plat::CommandMap& map);

    void OnSelectRoute();
    void OnRefreshRouteTiles();
    void OnSelectAllRouteTiles();
    void OnDeselectAllRouteTiles();
    void OnShowStandardTiles();
    void OnShowDistantMountainTiles();
    RunOutcome OnCreateRouteTerrain();
    RunOutcome OnCreateTerrainToDirectory();

    // The main window asks before it closes. True: close now. False: a run is going
    // on; the close is vetoed and remembered, and the program closes after the run.
    bool QueryClose();
    bool quitAfterRun() const { return quitAfterRun_; }

private:
    bool HasStandardTiles() const;
    bool HasDistantTiles() const;
    bool GridLoaded() const;
    void SetAllDisplayed(std::int32_t selected);
    void Repaint();
    void AfterRun();

    CRavok2App& app_;
    CRavok2Doc& document_;
    RouteChooser& chooser_;
    TerrainCommandHooks hooks_;
    bool quitAfterRun_ = false;
};

}  // namespace ravok
