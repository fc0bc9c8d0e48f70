#include "editor/model/drawing/water_overlay.h"

#include <algorithm>
#include <vector>

#include "editor/model/heights/height_samples.h"
#include "editor/model/selection/patch_selection.h"
#include "editor/model/terrain/terrain_tile.h"
#include "editor/model/terrain/tile_list.h"

namespace tilvane {

namespace {

// GetTerrainElevation answers -21000 for a missing sample; anything this low is no
// terrain and must not read as "below the water".
constexpr double kLowestTerrain = -20000.0;

enum Corner { kSouthWest = 0, kSouthEast = 1, kNorthEast = 2, kNorthWest = 3 };

}  // namespace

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
                      const plat::Rect& update, const CTileList& tiles, const ViewTransform& view,
                      plat::Colour water, plat::Canvas& dc) {
    if (!view.Usable() || tileScreen.Intersect(update).IsEmpty()) return;
    const int count = std::min<int>(n * n, int(tile.patches.size()));
    CTerrainElevationFinder terrain(tiles);
    // A screen column has one world x and a screen row one world z, so the surface and
    // the terrain are worked out a column and a row at a time; every value is the one
    // WaterLevelAt and GetTerrainElevation give for the pixel.
    const DRect r = tile.GetWorldRect();
    const auto& level = tile.waterLevel;
    // Pixels outside the canvas's clip are never painted, so they are not worked out
    // either, and those inside are written straight into the target.
    const plat::Rect clip = dc.Clip();
    const plat::Point origin = dc.WindowOrigin();
    plat::PixelBuffer& target = dc.Target();
    const std::uint32_t waterPixel = plat::PixelFromColour(water);
    std::vector<double> ground;
    for (int index = 0; index < count; ++index) {
        if (!tile.patches[std::size_t(index)].DrawsWater()) continue;
        const plat::Rect square =
            PatchScreenRect({tileScreen.left, tileScreen.top}, tileScreen.Width(), n, index);
        const plat::Rect visit = square.Intersect(update).Intersect(clip);
        if (visit.IsEmpty()) continue;
        std::vector<double> xs, fx;
        for (int sx = visit.left; sx < visit.right; ++sx) {
            double x = 0, z = 0;
            ScreenPointToWorld(sx, visit.top, view, x, z);
            xs.push_back(x);
            fx.push_back((x - r.x0) / (r.x1 - r.x0));
        }
        CTerrainElevationFinder::Columns columns(std::move(xs));
        ground.resize(columns.xs().size());
        for (int sy = visit.top; sy < visit.bottom; ++sy) {
            double x = 0, z = 0;
            ScreenPointToWorld(visit.left, sy, view, x, z);
            const double fz = (z - r.y0) / (r.y1 - r.y0);
            const double west = Lerp(fz, level[kSouthWest], level[kNorthWest]);
            const double east = Lerp(fz, level[kSouthEast], level[kNorthEast]);
            terrain.ElevationRow(z, columns, ground.data());
            std::uint32_t* row = target.Pixels32() +
                                 std::size_t(sy - origin.y) * std::size_t(target.Width()) +
                                 std::size_t(visit.left - origin.x);
            for (std::size_t i = 0; i < ground.size(); ++i)
                if (ground[i] > kLowestTerrain && ground[i] < Lerp(fx[i], west, east))
                    row[i] = waterPixel;
        }
    }
}

}  // namespace tilvane
