// The text the status bar shows for the map view's cursor readout: the coordinates in
// the chosen angle units, the elevation in the chosen distance units, and the tile.
#pragma once

#include <string>

#include "editor/app/map_view/map_view_ports.h"

namespace tilvane {

// Angle units 6 (degrees) and 7 (radians) show decimal degrees, any other degrees,
// minutes and seconds; distance units 1 feet, 2 metres, 3 miles, 4 kilometres, any
// other no elevation at all.
std::string CursorReadoutText(const CursorReadout& readout, int angleUnits, int distanceUnits);

}  // namespace tilvane
