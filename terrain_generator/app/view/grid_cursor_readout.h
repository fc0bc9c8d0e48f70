// What the status bar shows about the point under the mouse: its latitude and
// longitude (after the Options offsets are taken off again), the grid's sample there
// and the route tile it lies in. The view works the record out on every mouse move and
// hands it to the main window at once, which formats it into the message pane.
#pragma once

#include <string>

#include "platform/pixel_rect.h"

namespace ravok {

class CRavok2App;
struct ElevationGrid;

inline constexpr double kReadoutNoPosition = -10000.0;
inline constexpr double kReadoutNoElevation = -32760.0;
// Elevations at or below this are shown as no data.
inline constexpr double kReadoutLowestElevation = -20000.0;

inline constexpr const char* kReadoutUndetermined = "Undetermined Coordinates ";
inline constexpr const char* kReadoutPositionFormat = "Lat:%f Lon:%f ";
inline constexpr const char* kReadoutNoData = "Elevation: no data";
inline constexpr const char* kReadoutElevationFormat = "Elevation:%1.1f meters";
inline constexpr const char* kReadoutTileFormat = " Tile:%s";

struct GridCursorReadout {
    double latitude = kReadoutNoPosition;  // degrees
    double longitude = kReadoutNoPosition;
    double elevation = kReadoutNoElevation;  // metres
    std::string tileName;                    // the displayed tile's file name; empty: none
};

// The readout at a view point (pixels, scrolled). On a UTM grid whose zone is unknown
// the position cannot be worked out and stays at kReadoutNoPosition, offsets or not.
GridCursorReadout MakeCursorReadout(const ElevationGrid& grid, const CRavok2App& app,
                                    plat::Point viewPoint);

// The message pane's text: position, elevation and tile parts in that order.
std::string FormatCursorReadout(const GridCursorReadout& readout);

}  // namespace ravok
