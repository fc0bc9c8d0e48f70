/*
 * Connects each distant-mountain menu command to its step function and to an enable rule, and
 * passes every finished step except Select Temporary Route through AfterRun. Each rule also
 * requires that the application is not busy. The class owns nothing: it keeps references to the
 * application, document, chooser and settings store, plus the optional callback.
 */
#include "terrain_generator/app/runs/distant_mountain_steps_commands.h"

#include "terrain_generator/app/runs/distant_mountain_steps.h"
#include "terrain_generator/app/state/command_ids.h"
#include "terrain_generator/app/state/ravok2_app.h"
#include "terrain_generator/input/grid/terrain_document.h"

namespace ravok {

// The four references are kept as given, so those objects must outlive this one; afterRun may be
// empty.
CDistantMountainCommands::CDistantMountainCommands(CRavok2App& app, CRavok2Doc& document,
                                                   RouteChooser& chooser,
                                                   plat::SettingsStore& store,
                                                   std::function<void()> afterRun)
    : app_(app),
      document_(document),
      chooser_(chooser),
      store_(store),
      afterRun_(std::move(afterRun)) {}

bool CDistantMountainCommands::HasDistantTiles() const {
    return !app_.distantTiles.empty();
}
bool CDistantMountainCommands::GridLoaded() const {
    return document_.grid().IsLoaded();
}

// Select Temporary Route and Clone need distant tiles, Create also needs a loaded grid, Prepare
// and Copy Back need a route folder, and the directory command needs only the grid.
void CDistantMountainCommands::Register(plat::CommandMap& map) {
    map.On(ids::kSelectTemporaryRoute, [this] { OnSelectTemporaryRoute(); });
    map.OnUpdate(ids::kSelectTemporaryRoute,
                 [this](plat::CommandUi& ui) { ui.Enable(HasDistantTiles() && !app_.busy()); });
    map.On(ids::kPrepareRoute, [this] { OnPrepareRoute(); });
    map.OnUpdate(ids::kPrepareRoute, [this](plat::CommandUi& ui) {
        ui.Enable(!app_.routeFolder.empty() && !app_.busy());
    });
    map.On(ids::kCreateDistantMountainTerrain, [this] { OnCreateDistantMountainTerrain(); });
    map.OnUpdate(ids::kCreateDistantMountainTerrain, [this](plat::CommandUi& ui) {
        ui.Enable(HasDistantTiles() && GridLoaded() && !app_.busy());
    });
    map.On(ids::kCloneDmTerrain, [this] { OnCloneDistantMountainTerrain(); });
    map.OnUpdate(ids::kCloneDmTerrain,
                 [this](plat::CommandUi& ui) { ui.Enable(HasDistantTiles() && !app_.busy()); });
    map.On(ids::kCopyDmTilesBack, [this] { OnCopyDistantMountainTiles(); });
    map.OnUpdate(ids::kCopyDmTilesBack, [this](plat::CommandUi& ui) {
        ui.Enable(!app_.routeFolder.empty() && !app_.busy());
    });
    map.On(ids::kCreateDmTerrainToDirectory,
           [this] { OnCreateDistantMountainTerrainToDirectory(); });
    map.OnUpdate(ids::kCreateDmTerrainToDirectory,
                 [this](plat::CommandUi& ui) { ui.Enable(GridLoaded() && !app_.busy()); });
}

// The outcome is returned unchanged, so callers and tests see what the step reported whether or
// not the callback ran.
RunOutcome CDistantMountainCommands::AfterRun(RunOutcome outcome) {
    // A step started from inside another leaves this to the outer one.
    if (afterRun_ && !app_.busy()) afterRun_();
    return outcome;
}

// The step's true/false result is dropped, and this command never reaches AfterRun.
void CDistantMountainCommands::OnSelectTemporaryRoute() {
    SelectTemporaryRoute(app_, chooser_, store_, document_.prompter());
}

RunOutcome CDistantMountainCommands::OnPrepareRoute() {
    return AfterRun(PrepareRoute(app_, document_.prompter()));
}

RunOutcome CDistantMountainCommands::OnCreateDistantMountainTerrain() {
    return AfterRun(CreateDistantMountainTerrain(app_, document_, chooser_));
}

RunOutcome CDistantMountainCommands::OnCloneDistantMountainTerrain() {
    return AfterRun(CloneDistantMountainTerrain(app_, document_, chooser_));
}

// The default CopyBackFileOps is passed, so the temporary copies are removed with
// plat::DeleteFile.
RunOutcome CDistantMountainCommands::OnCopyDistantMountainTiles() {
    return AfterRun(CopyDistantMountainTilesBack(app_, document_, chooser_));
}

RunOutcome CDistantMountainCommands::OnCreateDistantMountainTerrainToDirectory() {
    return AfterRun(CreateDistantMountainTerrainToDirectory(app_, document_));
}

}  // namespace ravok
