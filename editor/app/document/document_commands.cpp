// The document's command table, and the enabling of Save Route Edits.
#include "editor/app/document/document_commands.h"

#include "editor/app/state/command_ids.h"

namespace tilvane {

// Binds each command to its handler and its update handler. Save Route Edits gets only an update
// handler in this map.
void DocumentCommands::AddTo(plat::CommandMap& map) {
    map.On(ids::kStandardTerrain, [this] { OnStandardTerrain(); });
    map.OnUpdate(ids::kStandardTerrain,
                 [this](plat::CommandUi& ui) { OnUpdateStandardTerrain(ui); });
    map.On(ids::kDistantMountainTerrain, [this] { OnDistantMountainTerrain(); });
    map.OnUpdate(ids::kDistantMountainTerrain,
                 [this](plat::CommandUi& ui) { OnUpdateDistantMountainTerrain(ui); });
    map.On(ids::kSummer, [this] { OnSummer(); });
    map.OnUpdate(ids::kSummer, [this](plat::CommandUi& ui) { OnUpdateSummer(ui); });
    map.On(ids::kSnow, [this] { OnSnow(); });
    map.OnUpdate(ids::kSnow, [this](plat::CommandUi& ui) { OnUpdateSnow(ui); });
    map.On(ids::kEditCopy, [this] { OnEditCopy(); });
    map.OnUpdate(ids::kEditCopy, [this](plat::CommandUi& ui) { OnUpdateEditCopy(ui); });
    map.OnUpdate(ids::kSaveRouteEdits, [this](plat::CommandUi& ui) { OnUpdateSaveRouteEdits(ui); });
    map.On(ids::kBitmapCopyTextures, [this] { OnBitmapCopyTextures(); });
    map.OnUpdate(ids::kBitmapCopyTextures,
                 [this](plat::CommandUi& ui) { OnUpdateBitmapCopyTextures(ui); });
}

void DocumentCommands::OnUpdateSaveRouteEdits(plat::CommandUi& ui) const {
    // The command is enabled only when the isModified callback is set and reports a change; an
    // unset callback leaves it disabled instead of being called.
    ui.Enable(route_.isModified && route_.isModified());
}

}  // namespace tilvane
