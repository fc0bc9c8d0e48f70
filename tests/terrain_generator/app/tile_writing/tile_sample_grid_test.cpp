#include "terrain_generator/app/tile_writing/tile_sample_grid.h"

#include <cmath>

#include <gtest/gtest.h>

#include "msts/tile_coord.h"

namespace {

using namespace ravok;

TEST(TileSampleGrid, TileToSampleIndexGivesTheWestAndSouthEdgeSamples) {
    struct Case {
        int x, z;
        double column, row;
    };
    for (const Case& c : {Case{0, 0, 4194305, 4194305}, Case{-16384, 16383, 1, 257},
                          Case{16383, -16384, 8388353, 8388609}, Case{-3, 7, 4193537, 4192513}}) {
        double column = 0, row = 0;
        TileToSampleIndex(c.x, c.z, column, row);
        EXPECT_EQ(column, c.column) << c.x << "," << c.z;
        EXPECT_EQ(row, c.row) << c.x << "," << c.z;
    }
}

TEST(TileSampleGrid, SamplesAndTileCornersAgreeWithTheEditorsTileConversion) {
    // A tile in the Alps (Mollweide lobe) and one in the tropics (sinusoidal lobe).
    for (const auto& [plon, plat] : {std::pair{8.6, 46.6}, std::pair{-60.3, 5.2}}) {
        double tx = 0, tz = 0;
        ASSERT_EQ(msts::LatLongToTileCoord(plon / kGoodeRadToDeg, plat / kGoodeRadToDeg, tx, tz),
                  1);
        const int x = int(std::floor(tx)), z = int(std::floor(tz));
        double column = 0, row = 0;
        TileToSampleIndex(x, z, column, row);
        double lon = 0, lat = 0, tlon = 0, tlat = 0;
        ASSERT_EQ(SampleIndexToLatLong(row, column, lon, lat), 1);
        ASSERT_EQ(TileIndexToLatLong(tlon, tlat, x, z), 1);
        EXPECT_EQ(lon, tlon);
        EXPECT_EQ(lat, tlat);
        double elon = 0, elat = 0;
        ASSERT_EQ(msts::TileCoordToLatLong(x, z, elon, elat), 1);
        EXPECT_NEAR(lon, elon * kGoodeRadToDeg, 1e-12);
        EXPECT_NEAR(lat, elat * kGoodeRadToDeg, 1e-12);

        // 256 columns east is exactly one tile east; 256 rows up (row - 256) one tile north.
        ASSERT_EQ(SampleIndexToLatLong(row, column + 256, lon, lat), 1);
        ASSERT_EQ(TileIndexToLatLong(tlon, tlat, x + 1, z), 1);
        EXPECT_EQ(lon, tlon);
        EXPECT_EQ(lat, tlat);
        ASSERT_EQ(SampleIndexToLatLong(row - 256, column, lon, lat), 1);
        ASSERT_EQ(TileIndexToLatLong(tlon, tlat, x, z + 1), 1);
        EXPECT_EQ(lon, tlon);
        EXPECT_EQ(lat, tlat);
    }
}

TEST(TileSampleGrid, RowComesFirstAndRowsCountSouth) {
    double tx = 0, tz = 0;
    ASSERT_EQ(msts::LatLongToTileCoord(8.6 / kGoodeRadToDeg, 46.6 / kGoodeRadToDeg, tx, tz), 1);
    double column = 0, row = 0;
    TileToSampleIndex(int(std::floor(tx)), int(std::floor(tz)), column, row);
    double lon0 = 0, lat0 = 0, lonS = 0, latS = 0, lonE = 0, latE = 0;
    ASSERT_EQ(SampleIndexToLatLong(row, column, lon0, lat0), 1);
    ASSERT_EQ(SampleIndexToLatLong(row + 10, column, lonS, latS), 1);
    ASSERT_EQ(SampleIndexToLatLong(row, column + 10, lonE, latE), 1);
    EXPECT_LT(latS, lat0);  // 80 m south, a little less than a thousandth of a degree
    EXPECT_GT(lat0 - latS, 0.0006);
    EXPECT_LT(lat0 - latS, 0.0009);
    EXPECT_EQ(latE, lat0);  // a row is a parallel on the Goode plane
    EXPECT_GT(lonE, lon0);
}

TEST(TileSampleGrid, OutsideTheMapAndInTheGapsAnswerTheirCodesAndNoPosition) {
    double lon = 0, lat = 0;
    // Row 1 lies at Y = 8673000 m, inside the map (column 2918857 near the central
    // meridian of the lobe at 30 degrees east); far south of the tile grid is outside.
    ASSERT_EQ(SampleIndexToLatLong(1, 2918857, lon, lat), 1);
    EXPECT_NEAR(lon, 30.0, 0.1);
    EXPECT_GT(lat, 70.0);
    EXPECT_EQ(SampleIndexToLatLong(8388609 + 1000000, 2918857, lon, lat), 0);
    EXPECT_TRUE(std::isnan(lon) && std::isnan(lat));
    // The gap between the lobes at 40 degrees west in the northern hemisphere.
    const double y = 5000000;
    const double row = (8673000 - y) / 8 + 1;
    const double column = (-40.0 / 57.2957795131 * 6370997 * 0.55 + 20015000) / 8 + 1;
    const int code = SampleIndexToLatLong(row, column, lon, lat);
    if (code != 1) {
        EXPECT_EQ(code, -2);
        EXPECT_TRUE(std::isnan(lon));
    }
    EXPECT_DOUBLE_EQ(DegreesToRadians(180), 3.141592653589793);
}

TEST(TileSampleGrid, LatLongToUtmWgs84) {
    struct Case {
        double lon, lat;
        int zone;
        double easting, northing, tolerance;
    };
    // Reference values: GeographicLib's exact transverse Mercator.
    const Case cases[] = {
        {3, 0, 31, 500000, 0, 1e-6},
        {-176.15, 50.6, 1, 560155.09707, 5605689.72238, 0.005},
        {-174.8, 37.1, 1, 695503.90691, 4108230.51110, 0.02},
    };
    for (const Case& c : cases) {
        double e = 0, n = 0;
        std::int32_t zone = -5;
        LatLongToUtmWgs84(c.lon, c.lat, e, n, zone, 0);
        EXPECT_EQ(zone, c.zone);
        EXPECT_NEAR(e, c.easting, c.tolerance) << c.lon << "," << c.lat;
        EXPECT_NEAR(n, c.northing, c.tolerance) << c.lon << "," << c.lat;
    }
    double e = 0, n = 0;
    std::int32_t zone = 0;
    LatLongToUtmWgs84(180, 10, e, n, zone, 0);
    EXPECT_EQ(zone, 1);
    LatLongToUtmWgs84(4, 60, e, n, zone, 0);
    EXPECT_EQ(zone, 31);  // no Norway rule
    LatLongToUtmWgs84(3, -0.0001, e, n, zone, 0);
    EXPECT_LT(n, 10000000.0);
    EXPECT_GT(n, 10000000.0 - 20.0);
    // A given zone is used and kept.
    zone = 32;
    LatLongToUtmWgs84(3, 45, e, n, zone, 1);
    EXPECT_EQ(zone, 32);
    EXPECT_LT(e, 500000 - 300000);
}

}  // namespace
