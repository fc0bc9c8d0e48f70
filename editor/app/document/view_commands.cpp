// The View menu's document commands: the terrain set and the season shown.
#include "editor/app/document/document_commands.h"
#include "editor/app/state/tilvane_app.h"
#include "editor/app/state/update_hints.h"
#include "editor/model/selection/patch_selection.h"
#include "editor/model/terrain/tile_list.h"

namespace tilvane {

void DocumentCommands::SetTerrainSet(int set) {
    // Patches of one set are not kept selected in the other.
    if (TheApp().terrainSet != set) route_.selection.Clear();
    TheApp().terrainSet = set;
    views_.UpdateAllViews(nullptr, HintTerrainSetChanged);
}

void DocumentCommands::OnStandardTerrain() {
    SetTerrainSet(kTerrainSetStandard);
}
void DocumentCommands::OnDistantMountainTerrain() {
    SetTerrainSet(kTerrainSetDistantMountain);
}

void DocumentCommands::OnUpdateStandardTerrain(plat::CommandUi& ui) const {
    ui.SetCheck(TheApp().terrainSet == kTerrainSetStandard);
}

void DocumentCommands::OnUpdateDistantMountainTerrain(plat::CommandUi& ui) const {
    ui.SetCheck(TheApp().terrainSet == kTerrainSetDistantMountain);
    ui.Enable(route_.distantTiles.Count() > 0);
}

// The other season's textures load when the renderer first needs them.
void DocumentCommands::SetSeason(int season) {
    route_.season = season;
    views_.UpdateAllViews(nullptr, kHintRepaintAll);
}

void DocumentCommands::OnSummer() {
    SetSeason(0);
}
void DocumentCommands::OnSnow() {
    SetSeason(1);
}
void DocumentCommands::OnUpdateSummer(plat::CommandUi& ui) const {
    ui.SetCheck(route_.season == 0);
}
void DocumentCommands::OnUpdateSnow(plat::CommandUi& ui) const {
    ui.SetCheck(route_.season == 1);
}

}  // namespace tilvane
