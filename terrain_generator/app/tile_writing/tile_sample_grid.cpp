/*
 * Turns positions on the tile plane into degrees and degrees into UTM metres. A sample index or
 * tile index becomes Goode-plane X and Y, either through SampleX and SampleY or through the tile
 * formula. GoodeInverse maps that point to radians, and ToDegrees scales them by kGoodeRadToDeg
 * and maps the status to a result code. LatLongToUtmWgs84 does not depend on the rest: it
 * evaluates a transverse Mercator series on its own. No state is shared between calls.
 */
#include "terrain_generator/app/tile_writing/tile_sample_grid.h"

#include <cmath>
#include <limits>

#include "msts/goode_projection.h"

namespace ravok {
namespace {

constexpr double kTileOffsetX = kSampleGridWestX;
// Y of sample row 1, the north edge of the world's tile grid.
constexpr double kTileOffsetY = 8673000.0;
// Tile index 0 lies this many tiles east of column 1 and south of row 1. For example, tile x = 0
// starts at column 16384 * 256 + 1 = 4194305.
constexpr std::int64_t kTileGridHalf = 16384;

int ToDegrees(msts::GoodeStatus status, double lon, double lat, double& longitude,
              double& latitude) {
    // Set first, so that every status other than Ok leaves both outputs NaN.
    longitude = latitude = std::numeric_limits<double>::quiet_NaN();
    switch (status) {
    case msts::GoodeStatus::Ok:
        longitude = lon * kGoodeRadToDeg;
        latitude = lat * kGoodeRadToDeg;
        return kSampleLatLongOk;
    case msts::GoodeStatus::OutsideMap:
        return kSampleLatLongOutsideMap;
    case msts::GoodeStatus::InInterruption:
        return kSampleLatLongInInterruption;
    }
    // Reached only for a status value outside the three enumerators, which counts as outside the
    // map.
    return kSampleLatLongOutsideMap;
}

int PlaneToLatLong(double x, double y, double& longitude, double& latitude) {
    double lon = 0, lat = 0;
    const msts::GoodeStatus status = msts::GoodeInverse(x, y, lon, lat);
    return ToDegrees(status, lon, lat, longitude, latitude);
}

double SampleX(double column) {
    // Column 1 maps to -20015000 and column 2 to -20014992.
    return (column - 1) * kSampleSpacingMetres - kTileOffsetX;
}

double SampleY(double row) {
    // Rows count south, so Y falls by 8 m per row.
    return kTileOffsetY - (row - 1) * kSampleSpacingMetres;
}

}  // namespace

void TileToSampleIndex(std::int32_t x, std::int32_t z, double& column, double& row) {
    // In 64-bit integers: tile indices from a decoded name are in range, but the sum
    // must not wrap for any int32 a caller hands in.
    column = static_cast<double>((std::int64_t{x} + kTileGridHalf) * kSamplesPerTile + 1);
    // Worked example: z = 0 gives row (16384 - 0) * 256 + 1 = 4194305, which is Y = 8673000 -
    // 4194304 * 8 = -24881432.
    row = static_cast<double>((kTileGridHalf - std::int64_t{z}) * kSamplesPerTile + 1);
}

int SampleIndexToLatLong(double row, double column, double& longitude, double& latitude) {
    return PlaneToLatLong(SampleX(column), SampleY(row), longitude, latitude);
}

// The row's Y is fixed here, so each call of operator() only supplies X.
SampleRowLatLong::SampleRowLatLong(double row) : inverse_(SampleY(row)) {}

int TileIndexToLatLong(double& longitude, double& latitude, std::int32_t x, std::int32_t z) {
    // 2048 is one tile's width, 256 samples times 8 m. For tile x = 0 this gives X = 16384 * 2048
    // - 20015000 = 13539432, the same X as SampleX of its west-edge column.
    const double px = static_cast<double>(std::int64_t{x} + kTileGridHalf) * 2048.0 - kTileOffsetX;
    const double py = kTileOffsetY - static_cast<double>(kTileGridHalf - std::int64_t{z}) * 2048.0;
    return PlaneToLatLong(px, py, longitude, latitude);
}

double DegreesToRadians(double degrees) {
    // pi / 180.
    return degrees * 0.017453292519943295;
}

void LatLongToUtmWgs84(double longitude, double latitude, double& easting, double& northing,
                       std::int32_t& zone, std::int32_t useGivenZone) {
    constexpr double a = 6378137.0;
    constexpr double e2 = 0.006694379989312248;
    constexpr double ep2 = 0.006739496741436153;
    constexpr double k0 = 0.9996;
    constexpr double e4 = e2 * e2;
    constexpr double e6 = e4 * e2;
    constexpr double m1 = 1 - e2 / 4 - 3 * e4 / 64 - 5 * e6 / 256;
    constexpr double m2 = 3 * e2 / 8 + 3 * e4 / 32 + 45 * e6 / 1024;
    constexpr double m3 = 15 * e4 / 256 + 45 * e6 / 1024;
    constexpr double m4 = 35 * e6 / 3072;

    // Removes whole turns counted by truncating (longitude + 180) / 360. For example, 190 becomes
    // 370 - 360 - 180 = -170, which gives zone trunc(10 / 6) + 1 = 2. A longitude of 3 gives zone
    // 31.
    const double normalised = (longitude + 180) - std::trunc((longitude + 180) / 360) * 360 - 180;
    if (useGivenZone == 0) zone = static_cast<std::int32_t>(std::trunc((normalised + 180) / 6)) + 1;

    const double phi = DegreesToRadians(latitude);
    const double lambda = DegreesToRadians(longitude);
    // The zone's central meridian: zone 31 gives 3 degrees.
    const double lambda0 = DegreesToRadians(6.0 * zone - 183.0);

    const double sinPhi = std::sin(phi);
    const double cosPhi = std::cos(phi);
    const double tanPhi = std::tan(phi);
    // N is the prime-vertical radius, T and C are the tangent and second-eccentricity terms, A is
    // the longitude difference scaled by cos phi, and M is the meridian arc from the equator.
    const double N = a / std::sqrt(1 - e2 * sinPhi * sinPhi);
    const double T = tanPhi * tanPhi;
    const double C = ep2 * cosPhi * cosPhi;
    const double A = cosPhi * (lambda - lambda0);
    const double M =
        a * (m1 * phi - m2 * std::sin(2 * phi) + m3 * std::sin(4 * phi) - m4 * std::sin(6 * phi));

    const double A2 = A * A, A3 = A2 * A, A4 = A3 * A, A5 = A4 * A, A6 = A5 * A;
    easting =
        k0 * N * (A + (1 - T + C) * A3 / 6 + (5 - 18 * T + T * T + 72 * C - 58 * ep2) * A5 / 120) +
        500000.0;
    northing = k0 * (M + N * tanPhi *
                             (A2 / 2 + (5 - T + 9 * C + 4 * C * C) * A4 / 24 +
                              (61 - 58 * T + T * T + 600 * C - 330 * ep2) * A6 / 720));
    // Southern points get the 10000000 m false northing.
    if (latitude < 0) northing += 10000000.0;
}

}  // namespace ravok
