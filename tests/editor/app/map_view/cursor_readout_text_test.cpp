/*
 * Tests that CursorReadoutText turns a cursor readout into one line of status text, with each case
 * in one table fixing the angle and distance unit codes and the exact text expected. The cases
 * expect code 5 to give degrees, minutes and seconds, 6 and 7 decimal degrees, and 1 to 4 feet,
 * meters, miles and km.
 */
#include "editor/app/map_view/cursor_readout_text.h"

#include <gtest/gtest.h>

namespace tilvane {
namespace {

TEST(CursorReadoutText, CoordinatesElevationAndTileInTheChosenUnits) {
    struct Case {
        const char* what;
        CursorReadout readout;
        int angleUnits;
        int distanceUnits;
        const char* text;
    };
    // Worked example of a DMS case: 47.7611 degrees leaves 0.7611 × 60 = 45.666 minutes, so 45',
    // and 0.666 × 60 = 39.96 seconds rounds to 40". For 10.99999, the seconds round to 60, which
    // carries up to 11 deg 0' 0". For feet, 100 m / 0.3048 = 328.08, shown as 328.1.
    const Case cases[] = {
        {"no projection",
         {-10000, -10000, 123.4, 3, -4},
         6,
         2,
         "Undetermined Coordinates 123.4 meters Tile:3 -4"},
        {"whole minutes, rounded seconds",
         {47.7611, 8.5, 123.4, -6000, 14000},
         5,
         2,
         "Lat:47 deg 45' 40\" Lon:8 deg 30' 0\" 123.4 meters Tile:-6000 14000"},
        {"seconds rounding to 60 carry into the minutes",
         {10.99999, -120.25, 0, 0, 0},
         5,
         2,
         "Lat:11 deg 0' 0\" Lon:-120 deg 15' 0\" 0.0 meters Tile:0 0"},
        {"the sign goes with the degrees",
         {-0.5, -1.5, 0, 0, 0},
         5,
         2,
         "Lat:0 deg 30' 0\" Lon:-1 deg 30' 0\" 0.0 meters Tile:0 0"},
        {"decimal degrees",
         {47.7611, -8.5, 10, 1, 2},
         6,
         2,
         "Lat:47.76110 Lon:-8.50000 10.0 meters Tile:1 2"},
        {"radians still show degrees",
         {1.5, 2.25, 10, 1, 2},
         7,
         2,
         "Lat: 1.50000 Lon: 2.25000 10.0 meters Tile:1 2"},
        {"no data",
         {47, 8, -20000, 1, 2},
         6,
         2,
         "Lat:47.00000 Lon: 8.00000 Elevation: no data Tile:1 2"},
        {"below no data",
         {47, 8, -32766, 1, 2},
         6,
         1,
         "Lat:47.00000 Lon: 8.00000 Elevation: no data Tile:1 2"},
        {"feet", {47, 8, 100, 1, 2}, 6, 1, "Lat:47.00000 Lon: 8.00000 328.1 feet Tile:1 2"},
        {"miles", {47, 8, 1609.344, 1, 2}, 6, 3, "Lat:47.00000 Lon: 8.00000 1.000 miles Tile:1 2"},
        {"kilometres", {47, 8, 1234.4, 1, 2}, 6, 4, "Lat:47.00000 Lon: 8.00000 1.234 km Tile:1 2"},
        {"another unit shows no elevation",
         {47, 8, 1234.5, 1, 2},
         6,
         9,
         "Lat:47.00000 Lon: 8.00000  Tile:1 2"},
    };
    // Each failure is labelled with its case's name, so the remaining cases still run and report
    // separately.
    for (const Case& c : cases)
        EXPECT_EQ(CursorReadoutText(c.readout, c.angleUnits, c.distanceUnits), c.text) << c.what;
}

}  // namespace
}  // namespace tilvane
