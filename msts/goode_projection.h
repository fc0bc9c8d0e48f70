// Interrupted Goode Homolosine on the sphere of radius 6370997 m, through GCTP: the
// plane on which MSTS lays out its world tiles. GCTP keeps the projection's parameters
// in static variables, so the whole process shares this one wrapper.
#pragma once

namespace msts {

inline constexpr double kGoodeSphereRadius = 6370997.0;

// Longitude and latitude in radians to metres on the Goode plane. False when GCTP
// refuses the point.
bool GoodeForward(double lonRadians, double latRadians, double& x, double& y);

// GCTP's own status codes of the inverse.
enum class GoodeStatus { Ok, OutsideMap, InInterruption };

// Metres on the Goode plane to radians. Points beyond |y| > R·π/2 are outside the map,
// points in the gaps between the lobes are in an interruption; both leave the outputs
// unchanged.
GoodeStatus GoodeInverse(double x, double y, double& lonRadians, double& latRadians);

}  // namespace msts
