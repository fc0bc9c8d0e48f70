// The records of the selected route that the application keeps: one per tile file of
// the route's "tiles" or "lo_tiles" folder, and one per marker of its marker file.
#pragma once

#include <cstdint>
#include <string>

namespace ravok {

struct RouteTile {
    std::string fileName;            // as found, with its "_y.raw" ending
    double cornerLongitude[4] = {};  // degrees; corners (x,z) (x,z+s) (x+s,z) (x+s,z+s)
    double cornerLatitude[4] = {};
    std::int32_t selected = 1;  // 1: the tile takes part in the tile commands
};

struct RouteMarker {
    double longitude = 0.0;  // degrees
    double latitude = 0.0;
};

}  // namespace ravok
