// Latitude/longitude <-> UTM on one of the tabled reference ellipsoids.
//
// Two forward projections exist in the terrain generator and are kept apart on purpose:
// this module's LatLongToUtm (rounded pi, normalised longitude, the Norway and Svalbard
// zone rules; used by the tile writer, the view and the zone moves) and the route
// loader's WGS 84 projection, which uses the full pi. They differ at the millimetre
// level and must never be compared bit for bit.
//
// Argument orders follow the long-standing call sites and differ between functions:
//   LatLongToUtm(ellipsoid, lat, lon, out northing, out easting, zone) -> natural zone
//   UtmToLatLong(ellipsoid, northing, easting, zone, out lat, out lon, hemisphere)
//   UtmToLatLongWgs84(northing, easting, out lat, out lon, zone, hemisphere)
#pragma once

#include <array>
#include <cstdint>

namespace ravok {

struct UtmEllipsoid {
    std::int32_t id;             // equals the row index (-1 in the placeholder row)
    const char* name;            // labels the row; never read by the conversions
    double equatorialRadius;     // a, metres
    double eccentricitySquared;  // e^2
};

// Row indices the callers use.
inline constexpr int kUtmClarke1866 = 5;
inline constexpr int kUtmGrs1980 = 11;
inline constexpr int kUtmWgs72 = 22;
inline constexpr int kUtmWgs84 = 23;

// The radii are whole metres and e^2 has exactly the digits shown: stored grids and
// tiles were produced with these values, not the published ones to more places.
inline constexpr std::array<UtmEllipsoid, 24> UtmEllipsoidTable{{
    {-1, "Placeholder", 0, 0},
    {1, "Airy", 6377563, 0.00667054},
    {2, "Australian National", 6378160, 0.006694542},
    {3, "Bessel 1841", 6377397, 0.006674372},
    {4, "Bessel 1841 (Nambia) ", 6377484, 0.006674372},
    {5, "Clarke 1866", 6378206, 0.006768658},
    {6, "Clarke 1880", 6378249, 0.006803511},
    {7, "Everest", 6377276, 0.006637847},
    {8, "Fischer 1960 (Mercury) ", 6378166, 0.006693422},
    {9, "Fischer 1968", 6378150, 0.006693422},
    {10, "GRS 1967", 6378160, 0.006694605},
    {11, "GRS 1980", 6378137, 0.00669438},
    {12, "Helmert 1906", 6378200, 0.006693422},
    {13, "Hough", 6378270, 0.00672267},
    {14, "International", 6378388, 0.00672267},
    {15, "Krassovsky", 6378245, 0.006693422},
    {16, "Modified Airy", 6377340, 0.00667054},
    {17, "Modified Everest", 6377304, 0.006637847},
    {18, "Modified Fischer 1960", 6378155, 0.006693422},
    {19, "South American 1969", 6378160, 0.006694542},
    {20, "WGS 60", 6378165, 0.006693422},
    {21, "WGS 66", 6378145, 0.006694542},
    {22, "WGS-72", 6378135, 0.006694318},
    {23, "WGS-84", 6378137, 0.00669438},
}};

// Pi as this module has always used it (eight decimals). It biases northings by a few
// millimetres against an exact projection; tiles already written depend on it.
inline constexpr double kUtmPi = 3.14159265;
inline constexpr double kUtmDegToRad = kUtmPi / 180.0;
inline constexpr double kUtmRadToDeg = 180.0 / kUtmPi;

inline constexpr double kUtmScaleFactor = 0.9996;
inline constexpr double kUtmFalseEasting = 500000.0;
inline constexpr double kUtmFalseNorthingSouth = 10000000.0;

// True for the letters that mean the northern hemisphere; every other character,
// blanks and NULs included, means south.
inline constexpr bool IsNorthernHemisphere(char hemisphere) {
    return hemisphere == 'N' || hemisphere == 'n';
}

// True for the four letters that name a hemisphere. A file's hemisphere byte is often
// left blank or zero by tools that never meant a hemisphere by it.
inline constexpr bool NamesHemisphere(char hemisphere) {
    return IsNorthernHemisphere(hemisphere) || hemisphere == 'S' || hemisphere == 's';
}

// The point's natural zone after the Norway and Svalbard exceptions (longitude already
// normalised to [-180, 180)).
int NaturalUtmZone(double latitude, double normalisedLongitude);

// Projects into `zone` (central meridian 6 * zone - 183 degrees), which may differ from
// the point's natural zone; returns the natural zone so callers can tell. A negative
// latitude adds the southern false northing.
int LatLongToUtm(int ellipsoid, double latitude, double longitude, double& northing,
                 double& easting, int zone);

// The terms of the forward projection that depend on the latitude alone. Points on one
// parallel (a row of tile samples) share them, so a caller projecting many such points
// works them out once. LatLongToUtm goes through the same two steps, so a point gets the
// same bits either way.
struct UtmParallel {
    int ellipsoid = 0;
    double latitude = 0;
    double a = 0, e2 = 0, ep2 = 0, k0 = 0;
    double phi = 0, cosPhi = 0, tanPhi = 0, N = 0, T = 0, C = 0, M = 0;
};
UtmParallel UtmParallelOf(int ellipsoid, double latitude);

// LatLongToUtm for a point on `parallel`, without working out the natural zone.
void LatLongToUtmOnParallel(const UtmParallel& parallel, double longitude, double& northing,
                            double& easting, int zone);

// The hemisphere letter alone decides whether the northing carries the southern false
// northing; it is never inferred. The longitude is not normalised.
void UtmToLatLong(int ellipsoid, double northing, double easting, int zone, double& latitude,
                  double& longitude, char hemisphere);

void UtmToLatLongWgs84(double northing, double easting, double& latitude, double& longitude,
                       int zone, char hemisphere);

}  // namespace ravok
