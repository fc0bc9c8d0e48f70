// MSTS world tiles: 2048-metre squares on the Interrupted Goode Homolosine plane
// (sphere of radius 6370997 m), x counting east and z north, each in -16384..16383.
// World coordinates are metres on the same plane (world x = tile x * 2048); a point's
// fractional tile coordinate is its world position / 2048.
#pragma once

#include <cstdint>

namespace msts {

struct TileCoord {
    std::int32_t x = 0;
    std::int32_t z = 0;
    bool operator==(const TileCoord&) const = default;
};

inline constexpr double kTileSizeMetres = 2048.0;
// Where the tile grid's origin lies on the projected plane.
inline constexpr double kGoodeTileOffsetX = 20015000.0;
inline constexpr double kGoodeTileOffsetY = 8673000.0;
inline constexpr int kTileGridHalf = 16384;

// Longitude, latitude in radians to fractional tile coordinates. 1, or 0 when the
// projection fails; on failure both outputs are NaN, so a caller that forgets to look
// places nothing instead of using stale numbers.
int LatLongToTileCoord(double longitude, double latitude, double& tileX, double& tileZ);

// Result codes of TileCoordToLatLong.
inline constexpr int kTileCoordOk = 1;
inline constexpr int kTileCoordOutsideMap = 0;       // |Y| > R pi / 2
inline constexpr int kTileCoordInInterruption = -2;  // between two lobes

// Fractional tile coordinates to longitude, latitude in radians: 1, 0 or -2 as above;
// the outputs are NaN unless the answer is 1.
int TileCoordToLatLong(double tileX, double tileZ, double& longitude, double& latitude);

}  // namespace msts
