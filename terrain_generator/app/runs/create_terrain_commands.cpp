/*
 * Binds the route and terrain commands of a document, each with a handler and an update handler
 * that enables it only when the application is idle and the data it needs exists. Route changes go
 * through LoadRouteTiles and then Repaint. The two terrain runs call AfterRun when they return. A
 * close asked for during a run is remembered in quitAfterRun_ and carried out by AfterRun once the
 * run is no longer busy.
 */
#include "terrain_generator/app/runs/create_terrain_commands.h"

#include "terrain_generator/app/route/route_chooser.h"
#include "terrain_generator/app/route/route_loading.h"
#include "terrain_generator/app/state/command_ids.h"
#include "terrain_generator/app/state/ravok2_app.h"
#include "terrain_generator/input/grid/terrain_document.h"

namespace ravok {

CTerrainCommands::CTerrainCommands(CRavok2App& app, CRavok2Doc& document, RouteChooser& chooser,
                                   TerrainCommandHooks hooks)
    : app_(app), document_(document), chooser_(chooser), hooks_(std::move(hooks)) {}

bool CTerrainCommands::HasStandardTiles() const {
    return !app_.routeTiles.empty();
}
bool CTerrainCommands::HasDistantTiles() const {
    return !app_.distantTiles.empty();
}
bool CTerrainCommands::GridLoaded() const {
    return document_.grid().IsLoaded();
}

void CTerrainCommands::Register(plat::CommandMap& map) {
    map.On(ids::kSelectRoute, [this] { OnSelectRoute(); });
    map.OnUpdate(ids::kSelectRoute, [this](plat::CommandUi& ui) { ui.Enable(!app_.busy()); });
    map.On(ids::kRefreshRouteTiles, [this] { OnRefreshRouteTiles(); });
    map.OnUpdate(ids::kRefreshRouteTiles, [this](plat::CommandUi& ui) {
        // Refresh also needs a route folder, since it reloads app.routeFolder.
        ui.Enable(!app_.routeFolder.empty() && !app_.busy());
    });
    map.On(ids::kSelectAllRouteTiles, [this] { OnSelectAllRouteTiles(); });
    map.OnUpdate(ids::kSelectAllRouteTiles,
                 [this](plat::CommandUi& ui) { ui.Enable(HasStandardTiles() && !app_.busy()); });
    map.On(ids::kDeselectAllRouteTiles, [this] { OnDeselectAllRouteTiles(); });
    map.OnUpdate(ids::kDeselectAllRouteTiles,
                 [this](plat::CommandUi& ui) { ui.Enable(HasStandardTiles() && !app_.busy()); });
    map.On(ids::kShowStandardTiles, [this] { OnShowStandardTiles(); });
    map.OnUpdate(ids::kShowStandardTiles, [this](plat::CommandUi& ui) {
        ui.Enable(HasStandardTiles() && !app_.busy());
        // The check marks follow tileDisplayMode, so at most one of the two Show commands is
        // checked.
        ui.SetCheck(app_.tileDisplayMode == kTileDisplayStandard);
    });
    map.On(ids::kShowDistantMountainTiles, [this] { OnShowDistantMountainTiles(); });
    map.OnUpdate(ids::kShowDistantMountainTiles, [this](plat::CommandUi& ui) {
        ui.Enable(HasDistantTiles() && !app_.busy());
        ui.SetCheck(app_.tileDisplayMode == kTileDisplayDistantMountain);
    });
    map.On(ids::kCreateRouteTerrain, [this] { OnCreateRouteTerrain(); });
    map.OnUpdate(ids::kCreateRouteTerrain, [this](plat::CommandUi& ui) {
        // Create Route Terrain needs standard tiles and a loaded grid; Create Terrain to Directory
        // needs only the grid, because it asks for its folder.
        ui.Enable(HasStandardTiles() && GridLoaded() && !app_.busy());
    });
    map.On(ids::kCreateTerrainToDirectory, [this] { OnCreateTerrainToDirectory(); });
    map.OnUpdate(ids::kCreateTerrainToDirectory,
                 [this](plat::CommandUi& ui) { ui.Enable(GridLoaded() && !app_.busy()); });
}

void CTerrainCommands::Repaint() {
    // With no updateAllViews hook, nothing is repainted.
    if (hooks_.updateAllViews) hooks_.updateAllViews(kHintRepaintAll);
}

void CTerrainCommands::OnSelectRoute() {
    // Each handler checks busy again instead of relying on the menu state.
    if (app_.busy()) return;
    const RouteChoice choice =
        chooser_.Choose(kCaptionSelectRoute, RouteSearchPattern(app_.mstsPath));
    const std::optional<std::string> folder = ChosenRouteFolder(choice, app_.mstsPath);
    // No choice leaves the current route and its lists as they are.
    if (!folder) return;
    // The folder is stored first, because LoadRouteTiles reads it from app.routeFolder.
    app_.routeFolder = *folder;
    LoadRouteTiles(app_, document_.grid());
    Repaint();
}

void CTerrainCommands::OnRefreshRouteTiles() {
    if (app_.busy() || app_.routeFolder.empty()) return;
    LoadRouteTiles(app_, document_.grid());
    Repaint();
}

void CTerrainCommands::SetAllDisplayed(std::int32_t selected) {
    if (app_.busy()) return;
    // Only the tiles that displayedTiles answers change; the other list keeps its selection.
    for (RouteTile& tile : app_.displayedTiles()) tile.selected = selected;
    Repaint();
}

void CTerrainCommands::OnSelectAllRouteTiles() {
    SetAllDisplayed(1);
}
void CTerrainCommands::OnDeselectAllRouteTiles() {
    SetAllDisplayed(0);
}

void CTerrainCommands::OnShowStandardTiles() {
    if (app_.busy()) return;
    app_.tileDisplayMode = kTileDisplayStandard;
    Repaint();
}

void CTerrainCommands::OnShowDistantMountainTiles() {
    if (app_.busy()) return;
    app_.tileDisplayMode = kTileDisplayDistantMountain;
    Repaint();
}

RunOutcome CTerrainCommands::OnCreateRouteTerrain() {
    // The run checks readiness itself and answers NotReady; AfterRun runs after every outcome.
    const RunOutcome outcome = CreateRouteTerrain(app_, document_);
    AfterRun();
    return outcome;
}

RunOutcome CTerrainCommands::OnCreateTerrainToDirectory() {
    const RunOutcome outcome = CreateTerrainToDirectory(app_, document_);
    AfterRun();
    return outcome;
}

bool CTerrainCommands::QueryClose() {
    if (!app_.busy()) return true;
    // The close is vetoed now and carried out by AfterRun when the run ends.
    quitAfterRun_ = true;
    return false;
}

void CTerrainCommands::AfterRun() {
    // A nested call (a run started from inside another) leaves the closing to the
    // outer one, which still holds the data.
    if (app_.busy() || !quitAfterRun_) return;
    // The flag is cleared before closing, so a later AfterRun cannot close a second time.
    quitAfterRun_ = false;
    if (hooks_.closeProgram) hooks_.closeProgram();
}

}  // namespace ravok
