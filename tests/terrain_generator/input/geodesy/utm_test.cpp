// The UTM module against GeographicLib's exact transverse Mercator (utm_reference.txt,
// made by make_utm_reference.sh), plus its own rules: zone exceptions, hemisphere
// letters, longitude normalisation and round trips.
#include "terrain_generator/input/geodesy/utm.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "terrain_generator/input/grid/grid_merge.h"

namespace ravok {
namespace {

struct ReferencePoint {
    double latitude, longitude;
    int zone;
    char hemisphere;
    double easting, northing;
};

std::vector<ReferencePoint> LoadReference() {
    std::ifstream in(TEST_SOURCE_DIR "/utm_reference.txt");
    std::vector<ReferencePoint> points;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        ReferencePoint p{};
        std::string zone;
        fields >> p.latitude >> p.longitude >> zone >> p.easting >> p.northing;
        p.zone = std::stoi(zone);
        p.hemisphere = static_cast<char>(std::toupper(static_cast<unsigned char>(zone.back())));
        points.push_back(p);
    }
    return points;
}

// Metres on the ground between two nearby positions.
double GroundDistance(double lat1, double lon1, double lat2, double lon2) {
    const double metresPerDegree = 111320.0;
    const double dNorth = (lat1 - lat2) * metresPerDegree;
    const double dEast = (lon1 - lon2) * metresPerDegree * std::cos(lat1 * 3.141592653589793 / 180);
    return std::hypot(dNorth, dEast);
}

// How far a reference point lies from its zone's central meridian, in degrees.
double OffsetFromCentralMeridian(const ReferencePoint& p) {
    return std::fabs(p.longitude - (6.0 * p.zone - 183.0));
}

// Tolerances by region. The rounded pi biases every northing by about 1.1e-9 of the
// meridian arc: 9.5 mm at 80 degrees, 10.2 mm at 84. The Norway and Svalbard zones
// reach 6 degrees from their meridian, where the inverse series loses up to 5 cm.
struct Region {
    const char* name;
    double forwardMetres, inverseMetres, roundTripDegrees;
    bool (*contains)(const ReferencePoint&);
};
const Region kRegions[] = {
    {"ordinary zones up to 78 degrees", 0.010, 0.010, 1e-8,
     [](const ReferencePoint& p) {
         return OffsetFromCentralMeridian(p) <= 3.0 && std::fabs(p.latitude) <= 78.0;
     }},
    {"ordinary zones above 78 degrees", 0.0105, 0.011, 1.1e-8,
     [](const ReferencePoint& p) {
         return OffsetFromCentralMeridian(p) <= 3.0 && std::fabs(p.latitude) > 78.0;
     }},
    {"Norway and Svalbard beyond 3 degrees", 0.0105, 0.050, 1.2e-6,
     [](const ReferencePoint& p) { return OffsetFromCentralMeridian(p) > 3.0; }},
};

TEST(Utm, MatchesGeographicLibInsideTheZones) {
    const std::vector<ReferencePoint> points = LoadReference();
    ASSERT_GT(points.size(), 1000u);
    for (const Region& region : kRegions) {
        double worstForward = 0, worstInverse = 0, worstRoundTrip = 0;
        int count = 0;
        for (const ReferencePoint& p : points) {
            if (!region.contains(p)) continue;
            ++count;
            SCOPED_TRACE(testing::Message()
                         << region.name << ": " << p.latitude << " " << p.longitude);
            double northing = 0, easting = 0;
            EXPECT_EQ(LatLongToUtm(kUtmWgs84, p.latitude, p.longitude, northing, easting, p.zone),
                      p.zone);
            const double forward = std::hypot(easting - p.easting, northing - p.northing);
            EXPECT_LT(forward, region.forwardMetres);
            worstForward = std::max(worstForward, forward);

            double latitude = 0, longitude = 0;
            UtmToLatLong(kUtmWgs84, p.northing, p.easting, p.zone, latitude, longitude,
                         p.hemisphere);
            const double inverse = GroundDistance(latitude, longitude, p.latitude, p.longitude);
            EXPECT_LT(inverse, region.inverseMetres);
            worstInverse = std::max(worstInverse, inverse);

            // Round trip through our own pair, same zone and hemisphere.
            UtmToLatLong(kUtmWgs84, northing, easting, p.zone, latitude, longitude, p.hemisphere);
            const double roundTrip =
                std::max(std::fabs(latitude - p.latitude), std::fabs(longitude - p.longitude));
            EXPECT_LT(roundTrip, region.roundTripDegrees);
            worstRoundTrip = std::max(worstRoundTrip, roundTrip);
        }
        EXPECT_GT(count, 0) << region.name;
        std::cout << region.name << " (" << count << " points): worst forward "
                  << worstForward * 1000 << " mm, inverse " << worstInverse * 1000
                  << " mm, round trip " << worstRoundTrip << " degrees\n";
    }
}

TEST(Utm, NaturalZoneFollowsNorwayAndSvalbardRules) {
    struct Case {
        double lat, lon;
        int zone;
    };
    const Case cases[] = {
        {60, 5, 32},     {56, 3, 32},   {63.99, 11.99, 32}, {64, 5, 31},    {55.99, 5, 31},
        {60, 2.99, 31},  {60, 12, 33},  {75, 10, 33},       {75, 8.99, 31}, {75, 9, 33},
        {75, 21, 35},    {78, 33, 37},  {80, 41.99, 37},    {75, 42, 38},   {71.99, 10, 32},
        {75, -0.01, 30}, {45, -75, 18}, {-33.9, 18.4, 34},
    };
    for (const Case& c : cases) {
        double northing = 0, easting = 0;
        EXPECT_EQ(LatLongToUtm(kUtmWgs84, c.lat, c.lon, northing, easting, 31), c.zone)
            << c.lat << " " << c.lon;
    }
}

TEST(Utm, APointOffTheEarthHasNoNaturalZone) {
    for (double lon : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e300, -1e300})
        EXPECT_EQ(NaturalUtmZone(45, lon), 0) << lon;
    // A longitude that no normalising brings onto the earth.
    for (double lon : {std::nan(""), HUGE_VAL}) {
        double northing = 0, easting = 0;
        EXPECT_EQ(LatLongToUtm(kUtmWgs84, std::nan(""), lon, northing, easting, 31), 0) << lon;
    }
}

TEST(Utm, ProjectsIntoTheZonePassedInAndReportsTheNaturalOne) {
    double n18 = 0, e18 = 0, n19 = 0, e19 = 0, n = 0, e = 0;
    EXPECT_EQ(LatLongToUtm(kUtmWgs84, 45, -75, n, e, 18), 18);
    EXPECT_EQ(e, 500000.0);
    // -72 is the boundary of zones 18 and 19: mirror images about the two meridians.
    EXPECT_EQ(LatLongToUtm(kUtmWgs84, 45, -72, n18, e18, 18), 19);
    EXPECT_EQ(LatLongToUtm(kUtmWgs84, 45, -72, n19, e19, 19), 19);
    EXPECT_NEAR(e18 - 500000, 500000 - e19, 1e-6);
    EXPECT_NEAR(n18, n19, 1e-6);
    EXPECT_GT(e18, 700000);
}

TEST(Utm, FalseNorthingAndLongitudeNormalisation) {
    double n = 0, e = 0, nWest = 0, eWest = 0;
    LatLongToUtm(kUtmWgs84, 0, -75, n, e, 18);
    EXPECT_EQ(n, 0.0);
    LatLongToUtm(kUtmWgs84, -1e-9, -75, n, e, 18);
    EXPECT_NEAR(n, 10000000.0, 1e-3);
    EXPECT_EQ(LatLongToUtm(kUtmWgs84, 10, 180, n, e, 1), 1);
    LatLongToUtm(kUtmWgs84, 10, -180, nWest, eWest, 1);
    EXPECT_EQ(n, nWest);
    EXPECT_EQ(e, eWest);
}

// The merge's earth bound for UTM northings is where the projection puts the poles on a
// zone's central meridian, in either hemisphere's frame.
TEST(Utm, ThePolesLieAtTheMergesEarthBound) {
    double north = 0, south = 0, e = 0;
    LatLongToUtm(kUtmWgs84, 90, 9, north, e, 32);
    LatLongToUtm(kUtmWgs84, -90, 9, south, e, 32);
    EXPECT_NEAR(north, kUtmPoleNorthing, 0.5);
    EXPECT_NEAR(south, 10000000.0 - kUtmPoleNorthing, 0.5);
    EXPECT_TRUE(UtmNorthingOnTheEarth('N', north - 1));
    EXPECT_TRUE(UtmNorthingOnTheEarth('S', south + 1));
}

TEST(Utm, HemisphereLetterAloneDecidesTheFalseNorthing) {
    double northLat = 0, northLon = 0;
    UtmToLatLong(kUtmWgs84, -3000000.0, 420000.0, 33, northLat, northLon, 'N');
    for (char letter : {'S', 's', ' ', '\0', 'X'}) {
        double lat = 0, lon = 0;
        UtmToLatLong(kUtmWgs84, 7000000.0, 420000.0, 33, lat, lon, letter);
        EXPECT_EQ(lat, northLat) << int(letter);
        EXPECT_EQ(lon, northLon) << int(letter);
    }
    double lowerLat = 0, lowerLon = 0, upperLat = 0, upperLon = 0;
    UtmToLatLong(kUtmWgs84, 5000000.0, 420000.0, 33, upperLat, upperLon, 'N');
    UtmToLatLong(kUtmWgs84, 5000000.0, 420000.0, 33, lowerLat, lowerLon, 'n');
    EXPECT_EQ(upperLat, lowerLat);
    EXPECT_EQ(upperLon, lowerLon);
}

TEST(Utm, Wgs84WrapperTakesItsOwnArgumentOrder) {
    double lat = 0, lon = 0, wrapLat = 0, wrapLon = 0;
    UtmToLatLong(kUtmWgs84, 4987329.5, 736446.0, 18, lat, lon, 'N');
    UtmToLatLongWgs84(4987329.5, 736446.0, wrapLat, wrapLon, 18, 'N');
    EXPECT_EQ(lat, wrapLat);
    EXPECT_EQ(lon, wrapLon);
    EXPECT_NEAR(lat, 45.0, 1e-6);
    EXPECT_NEAR(lon, -72.0, 1e-6);
}

TEST(Utm, EllipsoidRowsChangeTheProjection) {
    // The rows the datum moves use; Clarke 1866 lies metres away from WGS-84.
    double nWgs = 0, eWgs = 0, nClarke = 0, eClarke = 0;
    LatLongToUtm(kUtmWgs84, 40, -100, nWgs, eWgs, 14);
    LatLongToUtm(kUtmClarke1866, 40, -100, nClarke, eClarke, 14);
    EXPECT_GT(std::fabs(nWgs - nClarke), 10.0);
    double lat = 0, lon = 0;
    UtmToLatLong(kUtmClarke1866, nClarke, eClarke, 14, lat, lon, 'N');
    EXPECT_NEAR(lat, 40, 1e-8);
    EXPECT_NEAR(lon, -100, 1e-8);

    EXPECT_EQ(UtmEllipsoidTable.size(), 24u);
    for (std::size_t i = 1; i < UtmEllipsoidTable.size(); ++i)
        EXPECT_EQ(UtmEllipsoidTable[i].id, static_cast<int>(i));
    EXPECT_EQ(UtmEllipsoidTable[0].id, -1);
    EXPECT_EQ(UtmEllipsoidTable[5].equatorialRadius, 6378206);
    EXPECT_EQ(UtmEllipsoidTable[5].eccentricitySquared, 0.006768658);
    EXPECT_EQ(UtmEllipsoidTable[22].eccentricitySquared, 0.006694318);
    EXPECT_EQ(UtmEllipsoidTable[23].eccentricitySquared, 0.00669438);
    EXPECT_EQ(kUtmDegToRad, 3.14159265 / 180.0);
}

}  // namespace
}  // namespace ravok

namespace ravok {
namespace {

// The projection with its own constants, pi as 3.14159265 and WGS-84's e2 as 0.00669438,
// against the same series worked out independently in Python (make_utm_formula_
// reference.py, which also checks that the exact pi or the published e2 would move
// these results by more than ten times the tolerances here). Tiles already written
// depend on these values, so a "more exact" constant must fail this test.
TEST(Utm, ResultsFollowTheProgramsOwnRoundedConstants) {
    std::ifstream in(TEST_SOURCE_DIR "/utm_formula_reference.txt");
    std::string line;
    int points = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream f(line);
        double lat = 0, lon = 0, north = 0, east = 0, invLat = 0, invLon = 0;
        int zone = 0;
        char hemisphere = 0;
        ASSERT_TRUE(f >> lat >> lon >> zone >> north >> east >> hemisphere >> invLat >> invLon)
            << line;
        SCOPED_TRACE(line);
        double n = 0, e = 0;
        LatLongToUtm(kUtmWgs84, lat, lon, n, e, zone);
        EXPECT_NEAR(n, north, 1e-6);
        EXPECT_NEAR(e, east, 1e-6);
        double la = 0, lo = 0;
        UtmToLatLong(kUtmWgs84, north, east, zone, la, lo, hemisphere);
        EXPECT_NEAR(la, invLat, 1e-10);
        EXPECT_NEAR(lo, invLon, 1e-10);
        ++points;
    }
    EXPECT_EQ(points, 7);
    EXPECT_EQ(kUtmPi, 3.14159265);
    EXPECT_EQ(UtmEllipsoidTable[kUtmWgs84].equatorialRadius, 6378137);
    EXPECT_EQ(UtmEllipsoidTable[kUtmWgs84].eccentricitySquared, 0.00669438);
}

}  // namespace
}  // namespace ravok
