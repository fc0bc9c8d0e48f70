// The Interrupted Goode Homolosine inverse for many points of one line of constant Y on
// the Goode plane, with the same bits and the same status as plat::GoodeInverse (GCTP)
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

#include "platform/goode_projection.h"

namespace ravok {

class GoodeRowInverse {
public:
    // The line Y = y metres on the Goode plane (north positive).
    explicit GoodeRowInverse(double y);

    // plat::GoodeInverse(x, y, ...) for this line's y: the same status, and on Ok the same
    // longitude and latitude in radians; the outputs are left as they are otherwise.
    plat::GoodeStatus operator()(double x, double& lonRadians, double& latRadians) const;

    double y() const { return y_; }

private:
    enum class Band { Outside, NorthMollweide, NorthSinusoidal, SouthSinusoidal, SouthMollweide };

    plat::GoodeStatus Library(double x, double& lonRadians, double& latRadians) const;

    double y_;
    Band band_ = Band::Outside;
    bool rowInBreak_ = false;  // the whole line lies in a gap or beyond the map's edge
    double lat_ = 0;           // radians, the same for every point of the line
    double scale_ = 1;         // metres east of a lobe's centre per radian of longitude
};

}  // namespace ravok
