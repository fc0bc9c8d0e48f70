#include "msts/tile_coord.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "msts/goode_projection.h"

namespace msts {

int LatLongToTileCoord(double longitude, double latitude, double& tileX, double& tileZ) {
    tileX = tileZ = std::numeric_limits<double>::quiet_NaN();
    // GCTP projects latitudes beyond the poles and NaN without complaint, into points
    // that are no place at all; positions come from marker files and typed input.
    if (!std::isfinite(longitude) || !(std::fabs(latitude) <= std::numbers::pi / 2)) return 0;
    double x = 0, y = 0;
    if (!GoodeForward(longitude, latitude, x, y)) return 0;
    if (!std::isfinite(x) || !std::isfinite(y)) return 0;
    tileX = (x + kGoodeTileOffsetX) / kTileSizeMetres - kTileGridHalf;
    tileZ = kTileGridHalf - (kGoodeTileOffsetY - y) / kTileSizeMetres;
    return 1;
}

int TileCoordToLatLong(double tileX, double tileZ, double& longitude, double& latitude) {
    longitude = latitude = std::numeric_limits<double>::quiet_NaN();
    const double x = (tileX + kTileGridHalf) * kTileSizeMetres - kGoodeTileOffsetX;
    const double y = kGoodeTileOffsetY - (kTileGridHalf - tileZ) * kTileSizeMetres;
    double lon = 0, lat = 0;
    switch (GoodeInverse(x, y, lon, lat)) {
    case GoodeStatus::Ok:
        longitude = lon;
        latitude = lat;
        return kTileCoordOk;
    case GoodeStatus::OutsideMap:
        return kTileCoordOutsideMap;
    case GoodeStatus::InInterruption:
        return kTileCoordInInterruption;
    }
    return kTileCoordOutsideMap;
}

}  // namespace msts
