// The water overlay of one tile: on its patches that show water, every pixel whose
// terrain lies below the water surface takes the water colour. The surface is the tile's
// four corner levels interpolated across the tile.
#pragma once

#include "editor/model/view/view_transform.h"
#include "platform/canvas.h"
#include "platform/pixel_rect.h"

namespace tilvane {

class CTerrainTile;
class CTileList;

// The water level at world (x, z) on the tile, from its corner levels.
double WaterLevelAt(const CTerrainTile& tile, double x, double z);

// `tileScreen` is the tile's screen square, n its patches a side. Only pixels inside
// `update` are visited: the picture is the same as visiting the whole patch (the rest is
// clipped), and a close zoom no longer costs millions of elevation lookups. A pixel whose
// terrain is unknown (no loaded tile has all four samples around it) is left alone.
void DrawWaterOverlay(const CTerrainTile& tile, const plat::Rect& tileScreen, int n,
                      const plat::Rect& update, const CTileList& tiles, const ViewTransform& view,
                      plat::Colour water, plat::Canvas& dc);

}  // namespace tilvane
