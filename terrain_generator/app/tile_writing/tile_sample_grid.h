// The terrain generator's grid of height samples over the MSTS tile plane, and the
// conversions it needs: sample and tile indices to longitude and latitude (through the
// Interrupted Goode Homolosine inverse), and longitude and latitude to UTM on WGS 84.
//
// Sample (c, r) lies on the Goode plane at X = (c - 1) * 8 - 20015000 and
// Y = 8673000 - (r - 1) * 8: column 1 on the west edge of the world's tile grid, row 1 on
// its north edge, columns counting east and rows south, 8 m apart, 256 to a tile.
//
// Angles at these interfaces are degrees. Argument orders are the long-standing ones
// and differ between functions; mind them:
//   SampleIndexToLatLong(row, column, out longitude, out latitude)
//   TileIndexToLatLong(out longitude, out latitude, x, z)
//   LatLongToUtmWgs84(longitude, latitude, out easting, out northing, zone, useGivenZone)
#pragma once

#include <cstdint>
#include <limits>

#include "terrain_generator/app/tile_writing/goode_row_inverse.h"

namespace ravok {

inline constexpr double kSampleSpacingMetres = 8.0;
inline constexpr int kSamplesPerTile = 256;
// The Goode plane's X of sample column 1 is minus this.
inline constexpr double kSampleGridWestX = 20015000.0;
// Radians to degrees as tiles were always placed: this constant, not 180 / pi.
inline constexpr double kGoodeRadToDeg = 57.2957795131;

// Result codes of the two conversions to longitude and latitude (those of the editor's
// tile conversion).
inline constexpr int kSampleLatLongOk = 1;
inline constexpr int kSampleLatLongOutsideMap = 0;
inline constexpr int kSampleLatLongInInterruption = -2;

// The sample of tile (x, z)'s west edge (column) and south edge (row).
void TileToSampleIndex(std::int32_t x, std::int32_t z, double& column, double& row);

// Longitude and latitude in degrees of sample (column, row); note that the row comes
// first. Answers 1, 0 (outside the projection) or -2 (in an interruption); on 0 and -2
// both outputs are NaN, so a caller cannot mistake a stale position for this one.
int SampleIndexToLatLong(double row, double column, double& longitude, double& latitude);

// SampleIndexToLatLong for the samples of one row, with the same results and bits: a row
// lies on one line of the Goode plane, whose projection work is done once.
class SampleRowLatLong {
public:
    explicit SampleRowLatLong(double row);
    int operator()(double column, double& longitude, double& latitude) const {
        double lon = 0, lat = 0;
        switch (inverse_((column - 1) * kSampleSpacingMetres - kSampleGridWestX, lon, lat)) {
        case msts::GoodeStatus::Ok:
            longitude = lon * kGoodeRadToDeg;
            latitude = lat * kGoodeRadToDeg;
            return kSampleLatLongOk;
        case msts::GoodeStatus::OutsideMap:
            break;
        case msts::GoodeStatus::InInterruption:
            longitude = latitude = std::numeric_limits<double>::quiet_NaN();
            return kSampleLatLongInInterruption;
        }
        longitude = latitude = std::numeric_limits<double>::quiet_NaN();
        return kSampleLatLongOutsideMap;
    }

private:
    GoodeRowInverse inverse_;
};

// Longitude and latitude in degrees of the south-west corner of tile (x, z); result and
// outputs as for SampleIndexToLatLong.
int TileIndexToLatLong(double& longitude, double& latitude, std::int32_t x, std::int32_t z);

double DegreesToRadians(double degrees);

// UTM on WGS 84 with the full value of pi and no Norway or Svalbard zones. With
// useGivenZone 0 the point's own zone is computed and stored in `zone`; otherwise the
// point is projected into `zone` as given. A negative latitude adds 10000000 m to the
// northing. The longitude is used as given for the projection (only the zone number
// comes from the normalised longitude).
void LatLongToUtmWgs84(double longitude, double latitude, double& easting, double& northing,
                       std::int32_t& zone, std::int32_t useGivenZone);

}  // namespace ravok
