// Where things lie in the terrain generator's view: grid positions and pixels, the
// route's tiles and markers projected onto the grid, the tile tool's hit test, the
// display scale and the scroll size.
//
// The view uses plain pixels. With s the grid's viewScale (grid cells per pixel):
//   position (X, Y) -> pixel px = trunc((X - west) / (spacing * s)),
//                            py = trunc((rows - (Y - south) / spacing) / s)
//   pixel (px, py)  -> column c = trunc(px * s), row from the top t = trunc(py * s),
//                      grid row rows - t (row 0 is the southern one, so pixel row 0
//                      shows no sample at scale 1), X = c * spacing + west,
//                      Y = (rows - t) * spacing + south.
// X and Y are longitude and latitude in arc-seconds on a geographic grid, easting and
// northing on a UTM grid.
//
// Without a drawable grid the view still shows the route: the grid's spacing, west and
// south are set so that the route's outlines and markers appear north up from its
// north-western corner at 10 arc-seconds a pixel, and the grid counts as having no
// rows for the view (a failed load may have left counts without samples).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/document_hints.h"
#include "platform/pixel_rect.h"
#include "terrain_generator/app/tile_writing/route_records.h"
#include "terrain_generator/input/grid/elevation_grid.h"

namespace ravok {

class CRavok2App;

// Document update hints of the view (0 repaints everything).
inline constexpr int kHintRepaintTileBox = 12;  // the object is the box to repaint
inline constexpr int kHintScaleChanged = 13;    // scroll size recomputed, then repaint

inline constexpr double kNoGridSpacing = 10.0;  // arc-seconds a pixel without a grid

// Far-away positions (or extreme scales) project to pixels held to this range, so no
// conversion overflows and every line stays cheap to clip.
inline constexpr int kViewPixelLimit = 1 << 28;

// The grid holds samples the view may read: counts positive and the array as large as
// they say.
bool GridDrawable(const ElevationGrid& grid);

// The no-grid set-up: when the grid is not drawable, spacing 10 and the route's
// north-western corner as west and south. A drawable grid is left alone.
void PrepareNoGridCanvas(ElevationGrid& grid, const CRavok2App& app);

plat::Point GridPositionToPixel(const ElevationGrid& grid, double x, double y);

struct ViewCell {
    double x = 0;  // the pixel's grid position
    double y = 0;
    bool hasSample = false;   // the pixel lies on a sample of a drawable grid
    std::int32_t column = 0;  // that sample, when hasSample
    std::int32_t row = 0;
};
ViewCell PixelToCell(const ElevationGrid& grid, int px, int py);

// A geographic point (degrees) moved by the Options offsets and projected onto the
// grid: directly on a geographic grid, by UTM on WGS 84 into the grid's zone on a UTM
// grid. `zone` is the point's own zone on a UTM grid, 0 on a geographic one.
struct ProjectedPoint {
    plat::Point pixel;
    int zone = 0;
};
ProjectedPoint ProjectLatLong(const ElevationGrid& grid, const CRavok2App& app, double latitude,
                              double longitude);

// A route tile's four corners, in the record's corner order.
struct ProjectedTile {
    ProjectedPoint corner[4];
};
ProjectedTile ProjectTile(const ElevationGrid& grid, const CRavok2App& app, const RouteTile& tile);

// The smallest and largest px and py of the corners.
plat::HintRect TileBox(const ProjectedTile& tile);

// The first tile, in list order, whose box strictly contains the view point (a point
// on the outline is in no box); -1 when none does.
int HitTile(const ElevationGrid& grid, const CRavok2App& app, std::span<const RouteTile> tiles,
            plat::Point viewPoint);

// The tile tool's click: the tile hit in the displayed list toggles its selected flag.
// Answers the box to repaint, or nothing when the click hit no tile.
std::optional<plat::HintRect> ToggleTileAt(const ElevationGrid& grid, CRavok2App& app,
                                           plat::Point viewPoint);

// Scroll size when the view is first shown: the grid's columns and rows, or without a
// grid the route's extent in arc-seconds.
plat::Size InitialScrollSize(const ElevationGrid& grid, const CRavok2App& app);
// Scroll size after the scale changed: the same divided by the scale.
plat::Size ScaledScrollSize(const ElevationGrid& grid, const CRavok2App& app);

// The zoom tool: a left click halves the scale (more pixels a cell), a right click
// doubles it.
void ZoomIn(ElevationGrid& grid);
void ZoomOut(ElevationGrid& grid);

// The list the view shows and the tile tool works on.
std::span<const RouteTile> DisplayedTiles(const CRavok2App& app);

}  // namespace ravok
