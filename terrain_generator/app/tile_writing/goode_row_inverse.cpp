#include "terrain_generator/app/tile_writing/goode_row_inverse.h"

#include <cmath>
#include <numbers>

namespace ravok {
namespace {

// Every product with the radius is a compile-time constant: rounded once, as the
// library's own products are, and never fused with a following addition.
constexpr double R = plat::kGoodeSphereRadius;
constexpr double kPi = 3.141592653589793;
constexpr double kEpsilon = 1e-10;
constexpr double kPiAndEpsilon = kPi + kEpsilon;

// The parallel of 40°44'11.8", where the sinusoidal lobes meet the Mollweide ones, as
// its Mollweide Y over R.
constexpr double kBandEdgeY = R * 0.710987989993;
// Mollweide: the lobes are shifted toward the equator to meet the sinusoidal ones.
constexpr double kMollweideShift = R * 0.0528035274542;
constexpr double kMollweideY = R * 1.4142135623731;
constexpr double kMollweideX = R * 0.900316316158;

// The boundaries between the lobes, in radians of longitude and in metres on the plane.
constexpr double kNorthSplit = -0.698131700798;  // 40° west
constexpr double kSouthWest = -1.74532925199;    // 100° west
constexpr double kSouthMiddle = -0.349065850399;  // 20° west
constexpr double kSouthEast = 1.3962634016;      // 80° east

// Each lobe's central meridian in radians, the library's values to twelve digits; the
// plane's offset of a lobe is that meridian times R. Lobes 0 to 3 are the northern ones
// (0 and 2 Mollweide, 1 and 3 sinusoidal), 4 to 11 the southern ones (4, 5, 8, 9
// sinusoidal, 6, 7, 10, 11 Mollweide), numbered as the library numbers them.
constexpr double kCentre[12] = {-1.74532925199, -1.74532925199, 0.523598775598, 0.523598775598,
                                -2.79252680319, -1.0471975512,  -2.79252680319, -1.0471975512,
                                0.349065850399, 2.44346095279,  0.349065850399, 2.44346095279};
constexpr double kOffset[12] = {R * kCentre[0], R * kCentre[1], R * kCentre[2],  R * kCentre[3],
                                R * kCentre[4], R * kCentre[5], R * kCentre[6],  R * kCentre[7],
                                R * kCentre[8], R * kCentre[9], R * kCentre[10], R * kCentre[11]};

// The longitudes a lobe covers, in the library's order of tests.
constexpr double kLobeWest[12] = {-kPiAndEpsilon, -kPiAndEpsilon, kNorthSplit,  kNorthSplit,
                                  -kPiAndEpsilon, kSouthWest,     -kPiAndEpsilon, kSouthWest,
                                  kSouthMiddle,   kSouthEast,     kSouthMiddle,   kSouthEast};
constexpr double kLobeEast[12] = {kNorthSplit,  kNorthSplit,    kPiAndEpsilon, kPiAndEpsilon,
                                  kSouthWest,   kSouthMiddle,   kSouthWest,    kSouthMiddle,
                                  kSouthEast,   kPiAndEpsilon,  kSouthEast,    kPiAndEpsilon};

}  // namespace

GoodeRowInverse::GoodeRowInverse(double y) : y_(y) {
    if (!std::isfinite(y) || std::fabs(y) > plat::kGoodeSphereRadius * std::numbers::pi / 2)
        return;  // Outside: the wrapper's own test of the map's edge
    if (y >= kBandEdgeY)
        band_ = Band::NorthMollweide;
    else if (y >= 0)
        band_ = Band::NorthSinusoidal;
    else if (y >= -kBandEdgeY)
        band_ = Band::SouthSinusoidal;
    else
        band_ = Band::SouthMollweide;

    if (band_ == Band::NorthMollweide || band_ == Band::SouthMollweide) {
        const double arg = (y < 0 ? y - kMollweideShift : y + kMollweideShift) / kMollweideY;
        if (std::fabs(arg) > 1.0) {
            rowInBreak_ = true;
            return;
        }
        const double theta = std::asin(arg);
        scale_ = kMollweideX * std::cos(theta);
        const double twoTheta = theta + theta;
        const double sinLat = (twoTheta + std::sin(twoTheta)) / kPi;
        if (std::fabs(sinLat) > 1.0) {
            rowInBreak_ = true;
            return;
        }
        lat_ = std::asin(sinLat);
        return;
    }
    // The sinusoidal lobes end at 40°44' north and south, far from the poles where the
    // library would answer a lobe's centre for any X.
    lat_ = y / R;
    scale_ = R * std::cos(lat_);
}

plat::GoodeStatus GoodeRowInverse::Library(double x, double& lonRadians,
                                           double& latRadians) const {
    return plat::GoodeInverse(x, y_, lonRadians, latRadians);
}

plat::GoodeStatus GoodeRowInverse::operator()(double x, double& lonRadians,
                                              double& latRadians) const {
    if (!std::isfinite(x) || band_ == Band::Outside) return plat::GoodeStatus::OutsideMap;
    if (rowInBreak_) return plat::GoodeStatus::InInterruption;

    int lobe = 0;
    switch (band_) {
    case Band::NorthMollweide:
        lobe = x <= R * kNorthSplit ? 0 : 2;
        break;
    case Band::NorthSinusoidal:
        lobe = x <= R * kNorthSplit ? 1 : 3;
        break;
    case Band::SouthSinusoidal:
    case Band::SouthMollweide: {
        const int first = band_ == Band::SouthSinusoidal ? 4 : 6;
        lobe = x <= R * kSouthWest     ? first
               : x <= R * kSouthMiddle ? first + 1
               : x <= R * kSouthEast   ? first + 4
                                       : first + 5;
        break;
    }
    case Band::Outside:
        return plat::GoodeStatus::OutsideMap;
    }

    const double dx = x - kOffset[lobe];
    double lon = dx / scale_ + kCentre[lobe];
    const bool mollweide = band_ == Band::NorthMollweide || band_ == Band::SouthMollweide;
    if (mollweide) {
        if (lon < -kPiAndEpsilon) return plat::GoodeStatus::InInterruption;
    } else if (!(std::fabs(lon) <= kPi)) {
        // Beyond the antimeridian the library wraps the longitude and may fold a point just
        // past it back onto its lobe: let it. Without the wrap no longitude comes within
        // its tolerance of the antimeridian on the far side of a lobe's centre, so its fold
        // never applies here.
        return Library(x, lonRadians, latRadians);
    }
    if (lon < kLobeWest[lobe] || lon > kLobeEast[lobe]) return plat::GoodeStatus::InInterruption;
    lonRadians = lon;
    latRadians = lat_;
    return plat::GoodeStatus::Ok;
}

}  // namespace ravok
