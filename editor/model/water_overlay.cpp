/*
 * Paints water over a terrain tile one pixel at a time, only where the ground lies below the
 * tile's water surface. Each pixel inside the repaint area of a patch that draws water is mapped
 * back to world metres. The ground elevation there is compared with a surface interpolated from
 * the tile's four corner levels, and only lower ground is painted.
 */
#include "editor/model/water_overlay.h"

#include <algorithm>

#include "editor/model/height_samples.h"
#include "editor/model/patch_selection.h"
#include "editor/model/terrain_tile.h"
#include "editor/model/tile_list.h"

namespace tilvane {

namespace {

// GetTerrainElevation answers -21000 for a missing sample; anything this low is no
// terrain and must not read as "below the water".
constexpr double kLowestTerrain = -20000.0;

// The order in which waterLevel is read below: south-west, south-east, north-east, north-west.
enum Corner { kSouthWest = 0, kSouthEast = 1, kNorthEast = 2, kNorthWest = 3 };

}  // namespace

// Bilinear: fx and fz are the point's fractions across the tile's world rectangle. The level is
// blended north-south along each edge, then west-east; at the tile centre (0.5, 0.5) it is the
// mean of the four corners.
double WaterLevelAt(const CTerrainTile& tile, double x, double z) {
    const DRect r = tile.GetWorldRect();
    const double fx = (x - r.x0) / (r.x1 - r.x0);
    const double fz = (z - r.y0) / (r.y1 - r.y0);
    const auto& level = tile.waterLevel;
    const double west = Lerp(fz, level[kSouthWest], level[kNorthWest]);
    const double east = Lerp(fz, level[kSouthEast], level[kNorthEast]);
    return Lerp(fx, west, east);
}

void DrawWaterOverlay(const CTerrainTile& tile, const plat::Rect& tileScreen, int n,
                      const plat::Rect& update, const CTileList& tiles,
                      const ViewTransform& view, plat::Colour water, plat::Canvas& dc) {
    // An unusable scale would make ScreenPointToWorld meaningless, and a tile outside the update
    // area has nothing to repaint.
    if (!view.Usable() || tileScreen.Intersect(update).IsEmpty()) return;
    // Capped by the patch vector so a tile with fewer patches than n*n is never indexed past its
    // end.
    const int count = std::min<int>(n * n, int(tile.patches.size()));
    for (int index = 0; index < count; ++index) {
        if (!tile.patches[std::size_t(index)].DrawsWater()) continue;
        const plat::Rect square = PatchScreenRect({tileScreen.left, tileScreen.top},
                                                  tileScreen.Width(), n, index);
        const plat::Rect visit = square.Intersect(update);
        for (int sy = visit.top; sy < visit.bottom; ++sy)
            for (int sx = visit.left; sx < visit.right; ++sx) {
                double x = 0, z = 0;
                ScreenPointToWorld(sx, sy, view, x, z);
                // Elevation comes from the whole tile list, not just this tile.
                const double ground = GetTerrainElevation(x, z, tiles);
                if (ground > kLowestTerrain && ground < WaterLevelAt(tile, x, z))
                    dc.SetPixel({sx, sy}, water);
            }
    }
}

}  // namespace tilvane
