// The tile and patch page's options and its changed rows.
#include "editor/app/bars/tile_property_page.h"

#include "editor/app/edit_ops/route_edit_ops.h"
#include "editor/app/state/tilvane_app_settings.h"
#include "editor/model/selection/patch_selection.h"
#include "editor/property_tree/property_tree.h"

namespace tilvane {

TilePropertyOptions TilePropertyOptionsFrom(const CTilvaneAppSettings& settings) {
    TilePropertyOptions options;
    // The raw-values switch follows whether the track editor is enabled (nonzero).
    options.rawValues = settings.trackEditorEnabled != 0;
    options.distanceUnit = settings.distanceUnits;
    options.angleUnit = settings.angleUnits;
    return options;
}

std::optional<DRect> ApplyTilePropertyRow(CRouteEditOps& ops, CPropertyItem& row) {
    // With nothing selected, nothing is changed and the document is not marked modified.
    if (!ops.Parts().selection.HasPatches()) return std::nullopt;
    // The edit goes through the edit operations by row id. The rectangle they return is passed on
    // for repainting.
    const DRect rect = ops.SetSelectedProperty(nullptr, row.GetID(), row.GetValue());
    ops.Parts().setModified(true);
    return rect;
}

}  // namespace tilvane
