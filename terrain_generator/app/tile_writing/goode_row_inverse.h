// The Interrupted Goode Homolosine inverse for many points of one line of constant Y on
// the Goode plane, with the same bits and the same status as msts::GoodeInverse (GCTP)
// gives point by point.
//
// On a lobe of either kind the latitude, and the scale that turns metres east into
// radians of longitude, depend on Y alone: a tile's row of 256 samples pays for the
// trigonometry (two arcsines, a sine and a cosine on the Mollweide lobes) once instead of
// at every sample. Each point then costs the lobe search along X, one division and the
// interruption tests. The constants and the order of the floating-point operations are
// the projection library's own, so every result is bit-identical to it; a test pins
// that over the whole plane, and the rare points the shortcut does not cover (those
// whose longitude the library wraps past the antimeridian) go to the library itself.
#pragma once

#include <cmath>

#include "msts/goode_projection.h"

namespace ravok {

class GoodeRowInverse {
public:
    // The line Y = y metres on the Goode plane (north positive).
    explicit GoodeRowInverse(double y);

    // msts::GoodeInverse(x, y, ...) for this line's y: the same status, and on Ok the same
    // longitude and latitude in radians; the outputs are left as they are otherwise.
    msts::GoodeStatus operator()(double x, double& lonRadians, double& latRadians) const {
        if (!std::isfinite(x) || outside_) return msts::GoodeStatus::OutsideMap;
        if (rowInBreak_) return msts::GoodeStatus::InInterruption;
        // The line's lobes from west to east; a point on a boundary belongs to the west.
        const int k = int(x > split_[0]) + int(x > split_[1]) + int(x > split_[2]);
        const Lobe& lobe = lobes_[k];
        double lon = (x - lobe.offset) / scale_ + lobe.centre;
        if (mollweide_) {
            if (lon < -kPiAndEpsilon) return msts::GoodeStatus::InInterruption;
        } else if (!(std::fabs(lon) <= kPi)) {
            // Beyond the antimeridian the library wraps the longitude and may fold a point
            // just past it back onto its lobe: let it. Without the wrap no longitude comes
            // within its tolerance of the antimeridian on the far side of a lobe's centre,
            // so its fold never applies here.
            return Library(x, lonRadians, latRadians);
        }
        if (lon < lobe.west || lon > lobe.east) return msts::GoodeStatus::InInterruption;
        lonRadians = lon;
        latRadians = lat_;
        return msts::GoodeStatus::Ok;
    }

    double y() const { return y_; }

    static constexpr double kPi = 3.141592653589793;
    static constexpr double kPiAndEpsilon = kPi + 1e-10;

private:
    // One lobe as the library keeps it: its central meridian in radians and in metres on
    // the plane, and the longitudes it covers.
    struct Lobe {
        double centre = 0, offset = 0, west = 0, east = 0;
    };

    msts::GoodeStatus Library(double x, double& lonRadians, double& latRadians) const;

    double y_;
    bool outside_ = true;      // beyond the map's edge (or not a number)
    bool rowInBreak_ = false;  // the whole line lies in a gap
    bool mollweide_ = false;
    double lat_ = 0;               // radians, the same for every point of the line
    double scale_ = 1;             // metres east of a lobe's centre per radian of longitude
    double split_[3] = {0, 0, 0};  // the boundaries between the line's lobes, metres
    Lobe lobes_[4];
};

}  // namespace ravok
