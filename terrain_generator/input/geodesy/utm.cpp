// Snyder's transverse Mercator series (USGS Professional Paper 1395), as the terrain
// generator has always computed it.
#include "terrain_generator/input/geodesy/utm.h"

#include <cmath>

namespace ravok {
namespace {

// Every caller passes a real row; an index outside the table (or the placeholder,
// whose zero radius would divide by zero) falls back to WGS-84 rather than reading
// past the table.
const UtmEllipsoid& EllipsoidRow(int ellipsoid) {
    // Index 0 is rejected along with the out-of-range indices, so any index below 1 or at or past
    // the table size returns the WGS-84 row.
    if (ellipsoid < 1 || ellipsoid >= static_cast<int>(UtmEllipsoidTable.size()))
        ellipsoid = kUtmWgs84;
    return UtmEllipsoidTable[static_cast<std::size_t>(ellipsoid)];
}

double Square(double x) {
    return x * x;
}

}  // namespace

// Zones are 6-degree columns counted eastward from 180 W. Example: longitude 10 gives trunc(190 /
// 6) = 31, which is zone 32, and longitude -180 gives zone 1.
int NaturalUtmZone(double latitude, double longitude) {
    // A point off the earth (a hostile file's corner taken back from UTM) has no zone; its
    // longitude must not reach an int conversion, which is undefined beyond int's range.
    const double column = std::trunc((longitude + 180.0) / 6.0);
    // The negated test also returns 0 for NaN, since any comparison with NaN is false.
    if (!(std::fabs(column) < 1e6)) return 0;
    int zone = static_cast<int>(column) + 1;
    // Latitude 60, longitude 5 would fall in zone 31 by the column rule; this band puts it in zone
    // 32 instead.
    if (latitude >= 56.0 && latitude < 64.0 && longitude >= 3.0 && longitude < 12.0)
        zone = 32;                              // southern Norway
    // Between 72 and 84 north, the even zones 32, 34 and 36 are folded into their odd neighbours.
    // Example: longitude 10, zone 32 by the column rule, becomes zone 33.
    if (latitude >= 72.0 && latitude < 84.0) {  // Svalbard
        if (longitude >= 0.0 && longitude < 9.0)
            zone = 31;
        else if (longitude >= 9.0 && longitude < 21.0)
            zone = 33;
        else if (longitude >= 21.0 && longitude < 33.0)
            zone = 35;
        else if (longitude >= 33.0 && longitude < 42.0)
            zone = 37;
    }
    return zone;
}

// Gathers every term of the forward projection that depends only on latitude, so
// LatLongToUtmOnParallel can project many longitudes on one parallel without recomputing them.
UtmParallel UtmParallelOf(int ellipsoid, double latitude) {
    const UtmEllipsoid& row = EllipsoidRow(ellipsoid);
    UtmParallel p;
    p.ellipsoid = ellipsoid;
    p.latitude = latitude;
    p.a = row.equatorialRadius;
    p.e2 = row.eccentricitySquared;
    p.ep2 = p.e2 / (1.0 - p.e2);
    p.k0 = kUtmScaleFactor;
    const double a = p.a, e2 = p.e2;

    const double phi = latitude * kUtmDegToRad;
    const double sinPhi = std::sin(phi);
    const double cosPhi = std::cos(phi);
    p.phi = phi;
    p.cosPhi = cosPhi;
    p.tanPhi = std::tan(phi);
    // N is the prime-vertical radius, and T and C are the tan-squared and e'-squared cos-squared
    // terms of the series.
    p.N = a / std::sqrt(1.0 - e2 * sinPhi * sinPhi);
    p.T = Square(p.tanPhi);
    p.C = p.ep2 * cosPhi * cosPhi;

    const double e4 = e2 * e2;
    const double e6 = e4 * e2;
    // Meridian arc length in metres from the equator to phi, with the series truncated after the
    // e6 terms.
    p.M = a * ((1.0 - e2 / 4.0 - 3.0 * e4 / 64.0 - 5.0 * e6 / 256.0) * phi -
               (3.0 * e2 / 8.0 + 3.0 * e4 / 32.0 + 45.0 * e6 / 1024.0) * std::sin(2.0 * phi) +
               (15.0 * e4 / 256.0 + 45.0 * e6 / 1024.0) * std::sin(4.0 * phi) -
               (35.0 * e6 / 3072.0) * std::sin(6.0 * phi));
    return p;
}

namespace {

// The longitude as the projection uses it, in [-180, 180).
double NormalisedLongitude(double longitude) {
    // Example: 190 gives 370 - 360 - 180 = -170, while 45 is returned unchanged.
    return (longitude + 180.0) - std::trunc((longitude + 180.0) / 360.0) * 360.0 - 180.0;
}

void ProjectOnParallel(const UtmParallel& p, double normalisedLongitude, double& northing,
                       double& easting, int zone) {
    const double k0 = p.k0, ep2 = p.ep2, N = p.N, T = p.T, C = p.C;
    const double lambda = normalisedLongitude * kUtmDegToRad;
    // Central meridian of the given zone: zone 32 gives 6*32 - 183 = 9 degrees. The zone is the
    // caller's, so a point may be projected into a zone other than its natural one.
    const double lambda0 = (6.0 * zone - 183.0) * kUtmDegToRad;
    const double A = p.cosPhi * (lambda - lambda0);

    const double A2 = A * A, A3 = A2 * A, A4 = A3 * A, A5 = A4 * A, A6 = A5 * A;
    easting = k0 * N *
                  (A + (1.0 - T + C) * A3 / 6.0 +
                   (5.0 - 18.0 * T + T * T + 72.0 * C - 58.0 * ep2) * A5 / 120.0) +
              kUtmFalseEasting;
    northing = k0 * (p.M + N * p.tanPhi *
                               (A2 / 2.0 + (5.0 - T + 9.0 * C + 4.0 * C * C) * A4 / 24.0 +
                                (61.0 - 58.0 * T + T * T + 600.0 * C - 330.0 * ep2) * A6 / 720.0));
    // The southern false northing follows the sign of the latitude here, not any hemisphere
    // letter.
    if (p.latitude < 0.0) northing += kUtmFalseNorthingSouth;
}

}  // namespace

void LatLongToUtmOnParallel(const UtmParallel& parallel, double longitude, double& northing,
                            double& easting, int zone) {
    ProjectOnParallel(parallel, NormalisedLongitude(longitude), northing, easting, zone);
}

int LatLongToUtm(int ellipsoid, double latitude, double longitude, double& northing,
                 double& easting, int zone) {
    const double lon = NormalisedLongitude(longitude);
    // The natural zone is only reported back to the caller; the projection itself uses the
    // caller's zone.
    const int naturalZone = NaturalUtmZone(latitude, lon);
    ProjectOnParallel(UtmParallelOf(ellipsoid, latitude), lon, northing, easting, zone);
    return naturalZone;
}

void UtmToLatLong(int ellipsoid, double northing, double easting, int zone, double& latitude,
                  double& longitude, char hemisphere) {
    const UtmEllipsoid& row = EllipsoidRow(ellipsoid);
    const double a = row.equatorialRadius;
    const double e2 = row.eccentricitySquared;
    const double ep2 = e2 / (1.0 - e2);
    const double k0 = kUtmScaleFactor;

    const double x = easting - kUtmFalseEasting;
    double y = northing;
    // Unlike the forward projection, this removes the false northing according to the hemisphere
    // letter rather than the position. Any letter that IsNorthernHemisphere does not accept is
    // treated as southern.
    if (!IsNorthernHemisphere(hemisphere)) y = northing - kUtmFalseNorthingSouth;
    const double lon0 = 6.0 * zone - 183.0;

    const double root = std::sqrt(1.0 - e2);
    const double e1 = (1.0 - root) / (1.0 + root);
    const double e4 = e2 * e2;
    const double e6 = e4 * e2;
    const double M = y / k0;
    // mu is the rectifying latitude of the meridian distance y / k0. phi1, the footpoint latitude,
    // follows from mu through the e1 series.
    const double mu = M / (a * (1.0 - e2 / 4.0 - 3.0 * e4 / 64.0 - 5.0 * e6 / 256.0));

    const double e1_2 = e1 * e1, e1_3 = e1_2 * e1, e1_4 = e1_3 * e1;
    const double phi1 = mu + (3.0 * e1 / 2.0 - 27.0 * e1_3 / 32.0) * std::sin(2.0 * mu) +
                        (21.0 * e1_2 / 16.0 - 55.0 * e1_4 / 32.0) * std::sin(4.0 * mu) +
                        (151.0 * e1_3 / 96.0) * std::sin(6.0 * mu);

    const double sinPhi1 = std::sin(phi1);
    const double cosPhi1 = std::cos(phi1);
    const double w = 1.0 - e2 * sinPhi1 * sinPhi1;
    const double N1 = a / std::sqrt(w);
    const double T1 = Square(std::tan(phi1));
    const double C1 = ep2 * cosPhi1 * cosPhi1;
    const double R1 = a * (1.0 - e2) / std::pow(w, 1.5);
    // D is the easting's distance from the central meridian, scaled by N1 k0. Latitude and
    // longitude are then computed as series in D around the footpoint.
    const double D = x / (N1 * k0);

    const double D2 = D * D, D3 = D2 * D, D4 = D3 * D, D5 = D4 * D, D6 = D5 * D;
    latitude =
        kUtmRadToDeg *
        (phi1 -
         (N1 * std::tan(phi1) / R1) *
             (D2 / 2.0 - (5.0 + 3.0 * T1 + 10.0 * C1 - 4.0 * C1 * C1 - 9.0 * ep2) * D4 / 24.0 +
              (61.0 + 90.0 * T1 + 298.0 * C1 + 45.0 * T1 * T1 - 252.0 * ep2 - 3.0 * C1 * C1) * D6 /
                  720.0));
    longitude =
        lon0 + kUtmRadToDeg *
                   (D - (1.0 + 2.0 * T1 + C1) * D3 / 6.0 +
                    (5.0 - 2.0 * C1 + 28.0 * T1 - 3.0 * C1 * C1 + 8.0 * ep2 + 24.0 * T1 * T1) * D5 /
                        120.0) /
                   cosPhi1;
}

// Inverse projection fixed to the WGS-84 row, with zone and hemisphere placed after the outputs.
void UtmToLatLongWgs84(double northing, double easting, double& latitude, double& longitude,
                       int zone, char hemisphere) {
    UtmToLatLong(kUtmWgs84, northing, easting, zone, latitude, longitude, hemisphere);
}

}  // namespace ravok
