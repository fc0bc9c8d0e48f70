/*
 * Builds the status-bar record for the mouse position. The pixel is mapped to a grid cell, and the
 * cell's coordinates are turned into degrees according to the grid's kind. The Options offsets are
 * then removed, the cell's sample is added if it has one, and the displayed tile under the pixel
 * is looked up. FormatCursorReadout joins the position, elevation and tile texts.
 */
#include "terrain_generator/app/view/grid_cursor_readout.h"

#include "platform/text.h"
#include "terrain_generator/app/state/ravok2_app.h"
#include "terrain_generator/app/view/grid_view_geometry.h"
#include "terrain_generator/input/geodesy/utm.h"
#include "terrain_generator/input/grid/elevation_grid.h"

namespace ravok {

GridCursorReadout MakeCursorReadout(const ElevationGrid& grid, const CRavok2App& app,
                                    plat::Point viewPoint) {
    const ViewCell cell = PixelToCell(grid, viewPoint.x, viewPoint.y);
    GridCursorReadout readout;
    bool located = false;
    if (grid.isGeographic) {
        // Geographic cells are in arc-seconds, so 180000 becomes 50 degrees.
        readout.latitude = cell.y * (1.0 / 3600.0);
        readout.longitude = cell.x * (1.0 / 3600.0);
        located = true;
    } else if (grid.HasUtmZone()) {
        // Northing (y) is passed before easting (x).
        UtmToLatLongWgs84(cell.y, cell.x, readout.latitude, readout.longitude, grid.utmZone,
                          grid.hemisphere);
        located = true;
    }
    // An unknown position keeps the exact sentinel, so that the status bar says so
    // rather than showing the sentinel moved by the offsets as a latitude.
    if (located) {
        // The offsets were added before the grid lookup, so taking them off gives the true
        // position.
        readout.latitude -= app.latoffset;
        readout.longitude -= app.longoffset;
    }
    if (cell.hasSample) readout.elevation = grid.At(cell.column, cell.row);
    const std::span<const RouteTile> tiles = DisplayedTiles(app);
    const int hit = HitTile(grid, app, tiles, viewPoint);
    // A negative hit means no tile, which leaves the name empty.
    if (hit >= 0) readout.tileName = tiles[static_cast<std::size_t>(hit)].fileName;
    return readout;
}

std::string FormatCursorReadout(const GridCursorReadout& readout) {
    std::string text =
        readout.latitude == kReadoutNoPosition
            ? std::string(kReadoutUndetermined)
            : plat::FormatC(kReadoutPositionFormat, readout.latitude, readout.longitude);
    // The default kReadoutNoElevation (-32760) lies below this bound, so a cell without a sample
    // shows no data.
    text += readout.elevation <= kReadoutLowestElevation
                ? std::string(kReadoutNoData)
                : plat::FormatC(kReadoutElevationFormat, readout.elevation);
    text += plat::FormatC(kReadoutTileFormat, readout.tileName.c_str());
    return text;
}

}  // namespace ravok
