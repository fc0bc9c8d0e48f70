// The Distant Mountains Terrain menu's steps with their menu states: Select Temporary
// Route, Prepare Route, Create Distant Mountain Terrain, Clone DM Terrain from Std
// Terrain, Copy DM Tiles back to Route and Create Distant Mountain Terrain to Specified
// Directory. The windows put Register's map in the document's place of the command
// routing, beside the route and terrain commands.
//
// While a long command runs (the application is busy) every step is disabled and
// refused. `afterRun` is called once a step has ended and nothing else runs: where the
// windows close the program when closing was asked for during the run.
#pragma once

#include <functional>

#include "platform/command_router.h"
#include "terrain_generator/app/runs/create_terrain_run.h"

namespace plat {
class SettingsStore;
}

namespace ravok {

class CRavok2App;
class CRavok2Doc;
class RouteChooser;

class CDistantMountainCommands {
public:
    CDistantMountainCommands(CRavok2App& app, CRavok2Doc& document, RouteChooser& chooser,
                             plat::SettingsStore& store, std::function<void()> afterRun = {});

    void Register(plat::CommandMap& map);

    void OnSelectTemporaryRoute();
    RunOutcome OnPrepareRoute();
    RunOutcome OnCreateDistantMountainTerrain();
    RunOutcome OnCloneDistantMountainTerrain();
    RunOutcome OnCopyDistantMountainTiles();
    RunOutcome OnCreateDistantMountainTerrainToDirectory();

private:
    bool HasDistantTiles() const;
    bool GridLoaded() const;
    RunOutcome AfterRun(RunOutcome outcome);

    CRavok2App& app_;
    CRavok2Doc& document_;
    RouteChooser& chooser_;
    plat::SettingsStore& store_;
    std::function<void()> afterRun_;
};

}  // namespace ravok
