// The datum shift against PROJ's standard Molodensky (datum_reference.txt, made by
// make_datum_reference.sh with the program's own table rows), and the table rows that
// stored files and marker files rely on.
#include "terrain_generator/input/geodesy/datum_shift.h"

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace ravok {
namespace {

// Each reference line gives a kind, a table row, an input latitude, longitude and height, and the
// expected output. Kind "D" runs the whole datum shift for that datum row. Any other kind runs
// Molodensky from that ellipsoid row to WGS 84. The two sets record which rows were covered, so
// the end can check that the reference file leaves no datum or usable ellipsoid untested.
TEST(DatumShift, MatchesProjMolodenskyForEveryDatumAndEllipsoid) {
    std::ifstream in(TEST_SOURCE_DIR "/datum_reference.txt");
    ASSERT_TRUE(in);
    std::set<int> datums, ellipsoids;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string kind;
        int row = 0;
        double lat = 0, lon = 0, h = 0, wantLat = 0, wantLon = 0, wantH = 0;
        fields >> kind >> row >> lat >> lon >> h >> wantLat >> wantLon >> wantH;
        // Puts the whole reference line into any failure reported below.
        SCOPED_TRACE(line);
        double outLat = 0, outLon = 0, outH = 0;
        if (kind == "D") {
            DatumShiftToWgs84(lat, lon, h, outLat, outLon, outH, row);
            datums.insert(row);
            // A datum line also counts its ellipsoid as covered, so an ellipsoid used by some
            // datum needs no line of its own.
            ellipsoids.insert(DatumTable[static_cast<std::size_t>(row)].ellipsoid);
        } else {
            const Ellipsoid& e = EllipsoidTable[static_cast<std::size_t>(row)];
            // The fixed shift of 100, -50, 25 must be the one the ellipsoid lines were made with,
            // or every such line fails.
            MolodenskyShift(lat, lon, h, e.a, e.invf, outLat, outLon, outH, kWgs84A, kWgs84InvF,
                            100, -50, 25);
            ellipsoids.insert(row);
        }
        // 1e-9 degrees is about 0.1 mm on the ground, matching the 1e-4 m allowed for height.
        EXPECT_NEAR(outLat, wantLat, 1e-9);
        EXPECT_NEAR(outLon, wantLon, 1e-9);
        EXPECT_NEAR(outH, wantH, 1e-4);
    }
    EXPECT_EQ(datums.size(), DatumTable.size());
    // Every ellipsoid row except the two that hold b instead of 1/f.
    EXPECT_EQ(ellipsoids.size(), EllipsoidTable.size() - 2);
    // Neither b-holding row may appear in the reference, as a shift through them would be
    // meaningless.
    EXPECT_FALSE(ellipsoids.count(19) || ellipsoids.count(20));
}

// A tolerance of 1e-7 degrees is about a centimetre; the out-of-range rows -1 and 122 must leave
// the point exactly where it was.
TEST(DatumShift, KnownShifts) {
    struct Case {
        int datum;
        double lat, lon, wantLat, wantLon, tolerance;
    };
    const Case cases[] = {
        {kDatumOsgb36, 52, -1, 52.0003981, -1.0015208, 1e-7},
        {kDatumNad27, 40, -100, 40.0000095, -100.0004176, 1e-7},
        {kDatumWgs72, 40, -100, 40.0000363, -100.0, 1e-7},
        {kDatumWgs84, 40, -100, 40, -100, 1e-12},
        {kDatumNad83, 40, -100, 40, -100, 1e-8},
        {-1, 40, -100, 40, -100, 1e-12},  // outside the table: left where it is
        {122, 40, -100, 40, -100, 1e-12},
    };
    for (const Case& c : cases) {
        double lat = 0, lon = 0, h = 0;
        DatumShiftToWgs84(c.lat, c.lon, 0, lat, lon, h, c.datum);
        EXPECT_NEAR(lat, c.wantLat, c.tolerance) << c.datum;
        EXPECT_NEAR(lon, c.wantLon, c.tolerance) << c.datum;
    }
    double lat = 0, lon = 0, h = 0;
    DatumShiftToWgs84(52, -1, 0, lat, lon, h, kDatumOsgb36);
    // The shift changes ellipsoidal height as well as position: OSGB36 at 52N 1W comes out about
    // 46.55 m higher.
    EXPECT_NEAR(h, 46.55, 0.01);
    DatumShiftToWgs84(40, -100, 0, lat, lon, h, kDatumWgs72);
    EXPECT_NEAR(lon, -100.0, 1e-12);  // a shift along the polar axis only
}

// The second call passes the same variables as inputs and outputs. Matching the first call exactly
// shows that every input is read before any output is written.
TEST(DatumShift, OutputsMayBeTheInputs) {
    double lat = 21.3, lon = -157.9, h = 12;
    double wantLat = 0, wantLon = 0, wantH = 0;
    DatumShiftToWgs84(lat, lon, h, wantLat, wantLon, wantH, kDatumOldHawaiian);
    DatumShiftToWgs84(lat, lon, h, lat, lon, h, kDatumOldHawaiian);
    EXPECT_EQ(lat, wantLat);
    EXPECT_EQ(lon, wantLon);
    EXPECT_EQ(h, wantH);
}

// Pins by index the rows that callers pass as constants, so reordering or editing the table fails
// here. Name, ellipsoid and the three translations are compared exactly.
TEST(DatumShift, TableRowsThatCallersPass) {
    struct Row {
        int index;
        const char* name;
        int ellipsoid;
        double dX, dY, dZ;
    };
    const Row rows[] = {
        {77, "North America 83", 21, 0, 0, 0},
        {78, "N. America 1927 mean", 5, -8, 160, 176},
        {81, "Old Hawaiian_mean", 5, 89, -279, -183},
        {86, "OSGB36", 0, 375, -111, 431},
        {91, "Puerto Rico", 5, 11, 72, -101},
        {117, "WGS 72", 25, 0, 0, 5},
        {118, "WGS 84", 26, 0, 0, 0},
        {43, "Ghana", 26, 0, 0, 0},
        {47, "Gunung Serindung 1962", 26, 0, 0, 0},
        {74, "Montjong Lowe", 26, 0, 0, 0},
        {104, "Sierra Leone 1960", 26, 0, 0, 0},
    };
    for (const Row& r : rows) {
        const Datum& d = DatumTable[static_cast<std::size_t>(r.index)];
        EXPECT_STREQ(d.name, r.name);
        EXPECT_EQ(d.ellipsoid, r.ellipsoid) << r.name;
        EXPECT_EQ(d.dX, r.dX) << r.name;
        EXPECT_EQ(d.dY, r.dY) << r.name;
        EXPECT_EQ(d.dZ, r.dZ) << r.name;
    }
    EXPECT_STREQ(DatumTable[0].name, "Adindan");
    EXPECT_STREQ(DatumTable[121].name, "Sweden");
    // Every row needs a name and an ellipsoid index inside the table that is not one of the b
    // rows, so any datum shift finds a real flattening.
    for (const Datum& d : DatumTable) {
        ASSERT_NE(d.name, nullptr);
        EXPECT_TRUE(d.ellipsoid >= 0 && d.ellipsoid < 27 && d.ellipsoid != 19 && d.ellipsoid != 20)
            << d.name;
    }
    // Row 19's invf field holds a length, which is why the datum rows avoid it. Row 21 holds an
    // inverse flattening, and row 26 holds exactly the WGS 84 constants.
    EXPECT_EQ(EllipsoidTable[19].invf, 6356774.516);
    EXPECT_EQ(EllipsoidTable[21].invf, 298.257222101);
    EXPECT_EQ(EllipsoidTable[26].a, kWgs84A);
    EXPECT_EQ(EllipsoidTable[26].invf, kWgs84InvF);
    EXPECT_EQ(DegToRad(1.0) * RadToDeg(1.0), 1.0);
}

}  // namespace
}  // namespace ravok
