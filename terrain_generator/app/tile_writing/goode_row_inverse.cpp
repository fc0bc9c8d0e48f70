#include "terrain_generator/app/tile_writing/goode_row_inverse.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace ravok {
namespace {

// Every product with the radius is a compile-time constant: rounded once, as the
// library's own products are, and never fused with a following addition.
constexpr double R = msts::kGoodeSphereRadius;
constexpr double kPi = GoodeRowInverse::kPi;
constexpr double kPiAndEpsilon = GoodeRowInverse::kPiAndEpsilon;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The parallel of 40°44'11.8", where the sinusoidal lobes meet the Mollweide ones, as
// its Mollweide Y over R.
constexpr double kBandEdgeY = R * 0.710987989993;
// Mollweide: the lobes are shifted toward the equator to meet the sinusoidal ones.
constexpr double kMollweideShift = R * 0.0528035274542;
constexpr double kMollweideY = R * 1.4142135623731;
constexpr double kMollweideX = R * 0.900316316158;

// The boundaries between the lobes, in radians of longitude.
constexpr double kNorthSplit = -0.698131700798;   // 40° west
constexpr double kSouthWest = -1.74532925199;     // 100° west
constexpr double kSouthMiddle = -0.349065850399;  // 20° west
constexpr double kSouthEast = 1.3962634016;       // 80° east

// Each lobe's central meridian in radians, the library's values to twelve digits, from
// west to east: two lobes in the north and four in the south.
constexpr double kNorthCentres[2] = {-1.74532925199, 0.523598775598};
constexpr double kSouthCentres[4] = {-2.79252680319, -1.0471975512, 0.349065850399, 2.44346095279};

}  // namespace

GoodeRowInverse::GoodeRowInverse(double y) : y_(y) {
    if (!std::isfinite(y) || std::fabs(y) > msts::kGoodeSphereRadius * std::numbers::pi / 2)
        return;  // the wrapper's own test of the map's edge
    outside_ = false;
    const bool north = y >= 0;
    mollweide_ = y >= kBandEdgeY || y < -kBandEdgeY;

    if (north) {
        const double bounds[3] = {-kPiAndEpsilon, kNorthSplit, kPiAndEpsilon};
        for (int k = 0; k < 2; ++k)
            lobes_[k] = {kNorthCentres[k], R * kNorthCentres[k], bounds[k], bounds[k + 1]};
        lobes_[2] = lobes_[3] = lobes_[1];
        split_[0] = R * kNorthSplit;
        split_[1] = split_[2] = kInfinity;
    } else {
        const double bounds[5] = {-kPiAndEpsilon, kSouthWest, kSouthMiddle, kSouthEast,
                                  kPiAndEpsilon};
        for (int k = 0; k < 4; ++k)
            lobes_[k] = {kSouthCentres[k], R * kSouthCentres[k], bounds[k], bounds[k + 1]};
        split_[0] = R * kSouthWest;
        split_[1] = R * kSouthMiddle;
        split_[2] = R * kSouthEast;
    }

    if (mollweide_) {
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
    } else {
        // The sinusoidal lobes end at 40°44' north and south, far from the poles where the
        // library would answer a lobe's centre for any X.
        lat_ = y / R;
        scale_ = R * std::cos(lat_);
    }
}

msts::GoodeStatus GoodeRowInverse::Library(double x, double& lonRadians, double& latRadians) const {
    return msts::GoodeInverse(x, y_, lonRadians, latRadians);
}

}  // namespace ravok
