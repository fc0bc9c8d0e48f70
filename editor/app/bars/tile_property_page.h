// The texture editor's tile and patch page between the property tree and the edit
// operations: the page's options from the settings, and a changed row applied to the
// selected patches.
#pragma once

#include <optional>

#include "editor/model/geometry/drect.h"
#include "editor/property_tree/tile_property_sheet.h"

namespace tilvane {

class CPropertyItem;
class CRouteEditOps;
class CTilvaneAppSettings;

// The hidden switch and the length and angle units the page shows.
TilePropertyOptions TilePropertyOptionsFrom(const CTilvaneAppSettings& settings);

// The row's value applied by its id to every selected patch (the document is marked
// modified); the world rectangle to repaint, none when no patch is selected. The caller
// then rebuilds the page (the row itself may be gone by then) and repaints.
std::optional<DRect> ApplyTilePropertyRow(CRouteEditOps& ops, CPropertyItem& row);

}  // namespace tilvane
