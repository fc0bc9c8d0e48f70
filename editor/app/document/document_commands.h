// The document's commands that change what the whole route shows rather than one view:
// which terrain set is shown and edited, which season's textures are shown, and Copy,
// which puts the selected patches' texture assignments into the patch clipboard; with
// the enabling of Save Route Edits and of Bitmap Copy-Textures. Display-free: the
// document hands over its parts and puts the table into its command map.
#pragma once

#include "editor/app/edit_ops/route_edit_parts.h"
#include "platform/command_router.h"
#include "platform/document_hints.h"

namespace tilvane {

class CPatchSelection;

class DocumentCommands {
public:
    DocumentCommands(RouteEditParts& route, CPatchSelection& patchClipboard,
                     plat::HintSource& views)
        : route_(route), patchClipboard_(patchClipboard), views_(views) {}

    // The document's command table: 145, 146, 205, 206, 57634, 196 (update only) and 201.
    void AddTo(plat::CommandMap& map);

    // View menu (view_commands.cpp).
    void OnStandardTerrain();
    void OnDistantMountainTerrain();
    void OnSummer();
    void OnSnow();
    void OnUpdateStandardTerrain(plat::CommandUi& ui) const;
    void OnUpdateDistantMountainTerrain(plat::CommandUi& ui) const;
    void OnUpdateSummer(plat::CommandUi& ui) const;
    void OnUpdateSnow(plat::CommandUi& ui) const;

    // Edit menu (edit_commands.cpp).
    void OnEditCopy();
    void OnUpdateEditCopy(plat::CommandUi& ui) const;
    // The map view copies the textures itself; elsewhere the item does nothing.
    void OnBitmapCopyTextures() {}
    void OnUpdateBitmapCopyTextures(plat::CommandUi& ui) const;

    // File menu: the save itself belongs to the save road.
    void OnUpdateSaveRouteEdits(plat::CommandUi& ui) const;

private:
    void SetTerrainSet(int set);
    void SetSeason(int season);

    RouteEditParts& route_;
    CPatchSelection& patchClipboard_;
    plat::HintSource& views_;
};

}  // namespace tilvane
