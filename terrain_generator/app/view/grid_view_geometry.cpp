/*
 * Converts between elevation-grid positions and view pixels, projects route tiles and markers onto
 * the grid, and answers the tile tool's hit test, the scroll sizes and the zoom. Projection runs
 * ProjectLatLong, then GridPositionToPixel; ProjectTile projects four corners, TileBox bounds
 * them, and HitTile and ToggleTileAt scan the displayed list with those boxes. Every conversion
 * reads the grid's viewScale, spacing, west and south. PrepareNoGridCanvas fills those in when no
 * grid is drawable, so the route can still be projected.
 */
#include "terrain_generator/app/view/grid_view_geometry.h"

#include <algorithm>
#include <cmath>

#include "terrain_generator/app/state/ravok2_app.h"
#include "terrain_generator/input/geodesy/utm.h"

namespace ravok {

namespace {

constexpr double kArcSecondsPerDegree = 3600.0;

// trunc into the view's pixel range; NaN lands far off the picture.
int TruncPixel(double v) {
    // Negated comparisons let NaN fail the first test and land at -kViewPixelLimit; 3e9 gives
    // kViewPixelLimit instead of an overflowing cast.
    if (!(v > -double(kViewPixelLimit))) return -kViewPixelLimit;
    if (!(v < double(kViewPixelLimit))) return kViewPixelLimit;
    // The cast truncates toward zero, so -0.5 becomes pixel 0, not -1.
    return static_cast<int>(v);
}

// The scroll size's sides: never negative (a route without tiles keeps bounds that
// enclose nothing) and never beyond the pixel range.
int ScrollSide(double v) {
    return std::max(0, TruncPixel(v));
}

// Rows as the view counts them: none without samples to show.
double ViewRows(const ElevationGrid& grid) {
    // With 0 rows, py reduces to -(Y - south) / spacing / s, measured down from south.
    return GridDrawable(grid) ? grid.rows : 0.0;
}

}  // namespace

bool GridDrawable(const ElevationGrid& grid) {
    if (!grid.IsLoaded() || grid.columns <= 0 || grid.rows <= 0) return false;
    return grid.samples.size() >=
           static_cast<std::size_t>(grid.columns) * static_cast<std::size_t>(grid.rows);
}

void PrepareNoGridCanvas(ElevationGrid& grid, const CRavok2App& app) {
    if (GridDrawable(grid)) return;
    grid.spacing = kNoGridSpacing;
    grid.west = app.routeMinLongitude * kArcSecondsPerDegree;
    // South takes the route's maximum latitude, its northern edge, so points farther south get
    // positive py. A point 1 degree below it gives Y - south = -3600, then 360 at spacing 10 and
    // scale 1.
    grid.south = app.routeMaxLatitude * kArcSecondsPerDegree;
}

plat::Point GridPositionToPixel(const ElevationGrid& grid, double x, double y) {
    const double s = grid.viewScale;
    // With rows 100, spacing 3, south 0 and Y 30: (100 - 10) / s gives py 90 at scale 1 and 180 at
    // scale 0.5.
    return {TruncPixel((x - grid.west) / (grid.spacing * s)),
            TruncPixel((ViewRows(grid) - (y - grid.south) / grid.spacing) / s)};
}

ViewCell PixelToCell(const ElevationGrid& grid, int px, int py) {
    const double s = grid.viewScale;
    const double rows = ViewRows(grid);
    // Pixel 5 at scale 0.5 gives column trunc(2.5) = 2.
    const double c = std::trunc(px * s);
    const double t = std::trunc(py * s);
    ViewCell cell;
    cell.x = c * grid.spacing + grid.west;
    cell.y = (rows - t) * grid.spacing + grid.south;
    const double r = rows - t;
    // At t 0, r equals rows and fails r < rows, so pixel row 0 finds no sample at scale 1.
    if (GridDrawable(grid) && c >= 0 && c < grid.columns && r >= 0 && r < grid.rows) {
        cell.hasSample = true;
        cell.column = static_cast<std::int32_t>(c);
        cell.row = static_cast<std::int32_t>(r);
    }
    return cell;
}

ProjectedPoint ProjectLatLong(const ElevationGrid& grid, const CRavok2App& app, double latitude,
                              double longitude) {
    const double lat = latitude + app.latoffset;
    const double lon = longitude + app.longoffset;
    ProjectedPoint p;
    if (grid.isGeographic) {
        p.pixel = GridPositionToPixel(grid, lon * kArcSecondsPerDegree, lat * kArcSecondsPerDegree);
        return p;
    }
    double northing = 0, easting = 0;
    // The point is projected into the grid's utmZone rather than its own, so all points share the
    // grid's plane; the returned zone is kept for the outline colour.
    p.zone = LatLongToUtm(kUtmWgs84, lat, lon, northing, easting, grid.utmZone);
    p.pixel = GridPositionToPixel(grid, easting, northing);
    return p;
}

ProjectedTile ProjectTile(const ElevationGrid& grid, const CRavok2App& app, const RouteTile& tile) {
    ProjectedTile projected;
    for (int k = 0; k < 4; ++k)
        projected.corner[k] =
            ProjectLatLong(grid, app, tile.cornerLatitude[k], tile.cornerLongitude[k]);
    return projected;
}

plat::HintRect TileBox(const ProjectedTile& tile) {
    plat::HintRect box{tile.corner[0].pixel.x, tile.corner[0].pixel.y, tile.corner[0].pixel.x,
                       tile.corner[0].pixel.y};
    for (const ProjectedPoint& c : tile.corner) {
        box.left = std::min(box.left, c.pixel.x);
        box.right = std::max(box.right, c.pixel.x);
        box.top = std::min(box.top, c.pixel.y);
        box.bottom = std::max(box.bottom, c.pixel.y);
    }
    return box;
}

int HitTile(const ElevationGrid& grid, const CRavok2App& app, std::span<const RouteTile> tiles,
            plat::Point p) {
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const plat::HintRect box = TileBox(ProjectTile(grid, app, tiles[i]));
        // Each call reprojects every tile up to the hit, so the cost grows with the list length.
        if (box.left < p.x && p.x < box.right && box.top < p.y && p.y < box.bottom)
            return static_cast<int>(i);
    }
    return -1;
}

std::optional<plat::HintRect> ToggleTileAt(const ElevationGrid& grid, CRavok2App& app,
                                           plat::Point viewPoint) {
    std::vector<RouteTile>& tiles = app.displayedTiles();
    const int hit = HitTile(grid, app, tiles, viewPoint);
    if (hit < 0) return std::nullopt;
    RouteTile& tile = tiles[static_cast<std::size_t>(hit)];
    // Any value other than 1 becomes 1, and 1 becomes 0; for example, 2 becomes 1.
    tile.selected = tile.selected != 1 ? 1 : 0;
    // The selected flag plays no part in projection, so this is the same box the hit test found.
    return TileBox(ProjectTile(grid, app, tile));
}

plat::Size InitialScrollSize(const ElevationGrid& grid, const CRavok2App& app) {
    if (GridDrawable(grid)) return {grid.columns, grid.rows};
    return {ScrollSide((app.routeMaxLongitude - app.routeMinLongitude) * kArcSecondsPerDegree),
            ScrollSide((app.routeMaxLatitude - app.routeMinLatitude) * kArcSecondsPerDegree)};
}

plat::Size ScaledScrollSize(const ElevationGrid& grid, const CRavok2App& app) {
    const double s = grid.viewScale;
    if (GridDrawable(grid)) return {ScrollSide(grid.columns / s), ScrollSide(grid.rows / s)};
    // The degree extent is divided by the scale before the arc-second conversion: 0.5 degrees at
    // scale 2 gives 0.25 × 3600 = 900 pixels.
    return {ScrollSide((app.routeMaxLongitude - app.routeMinLongitude) / s * kArcSecondsPerDegree),
            ScrollSide((app.routeMaxLatitude - app.routeMinLatitude) / s * kArcSecondsPerDegree)};
}

void ZoomIn(ElevationGrid& grid) {
    grid.viewScale *= 0.5;
}
void ZoomOut(ElevationGrid& grid) {
    grid.viewScale *= 2.0;
}

std::span<const RouteTile> DisplayedTiles(const CRavok2App& app) {
    // Every mode other than kTileDisplayStandard shows the distant tiles.
    return app.tileDisplayMode != kTileDisplayStandard ? app.distantTiles : app.routeTiles;
}

}  // namespace ravok
