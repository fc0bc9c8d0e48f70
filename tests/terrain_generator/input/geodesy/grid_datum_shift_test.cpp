// Grid points to WGS 84 and between zones, and resampling a raster of the next zone
// into the grid.
#include "terrain_generator/input/geodesy/grid_datum_shift.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "terrain_generator/input/geodesy/datum_shift.h"
#include "terrain_generator/input/geodesy/utm.h"

namespace ravok {
namespace {

// These are indices in the UTM routines' own ellipsoid numbering, not EllipsoidTable's: NAD 83
// uses row 21 there but 11 here. Datums without a listed ellipsoid, such as OSGB36 and row 0, fall
// to the WGS 84 one.
TEST(GridDatumShift, DatumPicksTheUtmEllipsoid) {
    const std::pair<int, int> cases[] = {
        {kDatumNad83, 11}, {kDatumNad27, 5},  {kDatumOldHawaiian, 5}, {kDatumPuertoRico, 5},
        {kDatumWgs72, 22}, {kDatumWgs84, 23}, {kDatumOsgb36, 23},     {0, 23},
    };
    for (auto [datum, ellipsoid] : cases)
        EXPECT_EQ(UtmEllipsoidForDatum(datum), ellipsoid) << datum;
}

// Case does not matter. A letter that is neither N nor n acts as S: S to space gives 0, and NUL to
// n gives -10,000,000, the same as S to N.
TEST(GridDatumShift, NorthingShiftBetweenHemispheres) {
    struct Case {
        char from, to;
        double shift;
    };
    const Case cases[] = {
        {'N', 'N', 0},        {'n', 'N', 0},         {'S', 's', 0},          {'S', ' ', 0},
        {'N', 'S', 10000000}, {'S', 'N', -10000000}, {'\0', 'n', -10000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NorthingShiftBetweenHemispheres(c.from, c.to), c.shift) << c.from << c.to;
}

TEST(GridDatumShift, UtmPointShiftsThroughItsOwnEllipsoid) {
    // A NAD 27 point of zone 14 into WGS 84 zone 15: inverse on Clarke 1866, Molodensky,
    // forward on WGS-84 into the target zone; the point's zone variable is not touched.
    double lat = 0, lon = 0, h = 0, wantN = 0, wantE = 0;
    UtmToLatLong(kUtmClarke1866, 4428000.0, 415000.0, 14, lat, lon, 'N');
    DatumShiftToWgs84(lat, lon, 0, lat, lon, h, kDatumNad27);
    LatLongToUtm(kUtmWgs84, lat, lon, wantN, wantE, 15);

    double northing = 4428000.0, easting = 415000.0;
    int zone = 14;
    ShiftDemPointToWgs84(kDatumNad27, northing, easting, zone, 'N', 0, 15);
    // Exact equality: the shift must take exactly the three hand-made steps in that order, with no
    // extra rounding between them.
    EXPECT_EQ(northing, wantN);
    EXPECT_EQ(easting, wantE);
    EXPECT_EQ(zone, 14);

    // Geographic points stay in arc-seconds.
    double second = -100 * 3600.0, first = 40 * 3600.0;
    // With the geographic flag set, first is latitude and second is longitude, both in arc-seconds
    // (40 degrees is 144000). The expected values equal the NAD 27 known shift at 40N 100W.
    ShiftDemPointToWgs84(kDatumNad27, first, second, zone, 'N', 1, 15);
    EXPECT_NEAR(first / 3600, 40.0000095, 1e-7);
    EXPECT_NEAR(second / 3600, -100.0004176, 1e-7);

    double outLat = 0, outLon = 0;
    ShiftPointToWgs84(52, -1, 0, outLat, outLon, h, kDatumOsgb36);
    EXPECT_NEAR(outLat, 52.0003981, 1e-7);
    EXPECT_NEAR(outLon, -1.0015208, 1e-7);
}

// The expected northing comes from projecting into the target zone, which gives a northing in the
// frame of the point's true hemisphere. The shift from that hemisphere to the grid's letter is
// then added. For example, -2500 in a northern grid lies just south of the equator. The projection
// gives roughly 9,997,500 in the southern frame, and S to N subtracts 10,000,000, bringing it back
// near -2500.
TEST(GridDatumShift, MovesBetweenZonesKeepTheGridsHemisphereFrame) {
    struct Case {
        double northing, easting;
        int zone, target;
        char hemisphere;
    };
    const Case cases[] = {
        {4983000, 720000, 18, 18, 'N'},  // same zone: back within the round trip
        {4983000, 720000, 18, 19, 'N'},  {6200000, 280000, 34, 33, 'S'},  // southern grid
        {-2500, 790000, 18, 19, 'N'},     // a northern grid reaching south of the equator
        {10002500, 790000, 18, 19, 'S'},  // a southern grid reaching north of it
    };
    for (const Case& c : cases) {
        double lat = 0, lon = 0, wantN = 0, wantE = 0;
        UtmToLatLong(kUtmWgs84, c.northing, c.easting, c.zone, lat, lon, c.hemisphere);
        LatLongToUtm(kUtmWgs84, lat, lon, wantN, wantE, c.target);
        wantN += NorthingShiftBetweenHemispheres(lat < 0 ? 'S' : 'N', c.hemisphere);

        double northing = c.northing, easting = c.easting;
        int zone = c.zone;
        MoveUtmPointToZone(northing, easting, zone, c.hemisphere, 0, c.target);
        EXPECT_EQ(northing, wantN) << c.northing;
        EXPECT_EQ(easting, wantE) << c.northing;
        EXPECT_EQ(zone, c.zone);
        // 20 km allows for the change of zone but catches a 10,000 km jump between hemisphere
        // frames.
        EXPECT_NEAR(northing, c.northing, 20000) << "stays in the grid's frame";
        if (c.target == c.zone) {
            EXPECT_NEAR(northing, c.northing, 0.002);
            EXPECT_NEAR(easting, c.easting, 0.002);
        }
        // And back again.
        zone = c.target;
        MoveUtmPointToZone(northing, easting, zone, c.hemisphere, 0, c.zone);
        EXPECT_NEAR(northing, c.northing, 0.002);
        EXPECT_NEAR(easting, c.easting, 0.002);
    }
    // A geographic point is left as it is by a move between zones.
    double first = 144000.5, second = -360000.25;
    int zone = 3;
    MoveUtmPointToZone(first, second, zone, 'N', 1, 4);
    EXPECT_NEAR(first, 144000.5, 1e-9);
    EXPECT_NEAR(second, -360000.25, 1e-9);
}

// The extent of zone 19 is boxed in zone 18 by moving all four corners and taking the extremes. A
// rectangle in one zone is not a rectangle in the next, so the box must hold all four. Equality is
// exact.
TEST(GridDatumShift, ExtentInGridZoneBoxesTheMovedCorners) {
    ElevationGrid grid;
    grid.isGeographic = 0;
    grid.utmZone = 18;
    const GridExtent file{250000, 4900000, 280000, 4930000};
    const GridExtent box = ExtentInGridZone(grid, file, 19);
    double minE = 1e300, maxE = -1e300, minN = 1e300, maxN = -1e300;
    for (double n : {file.south, file.north})
        for (double e : {file.west, file.east}) {
            double north = n, east = e;
            int zone = 19;
            MoveUtmPointToZone(north, east, zone, 'N', 0, 18);
            minE = std::min(minE, east), maxE = std::max(maxE, east);
            minN = std::min(minN, north), maxN = std::max(maxN, north);
        }
    EXPECT_EQ(box.west, minE);
    EXPECT_EQ(box.east, maxE);
    EXPECT_EQ(box.south, minN);
    EXPECT_EQ(box.north, maxN);
    EXPECT_GT(box.west, 700000);  // zone 19's west edge lies east of zone 18's meridian
}

// The file reaches from 9,990,000 to 10,040,000 northing. A same-zone file of either case of N is
// taken as it is. An S file is lowered by 10,000,000 into the northern grid's frame. A file of
// another zone is first shifted, then boxed into the grid's zone, as want is built below.
TEST(GridDatumShift, FileExtentInTheGridsFrame) {
    ElevationGrid grid;
    grid.isGeographic = 0;
    grid.utmZone = 18;
    grid.hemisphere = 'N';
    const GridExtent file{700000, 9990000, 760000, 10000000 + 40000};
    struct Case {
        int zone;
        char hemisphere;
        double southShift;
        bool moved;
    };
    const Case cases[] = {{18, 'N', 0, false},
                          {18, 'n', 0, false},
                          {18, 'S', -10000000, false},
                          {19, 'N', 0, true},
                          {19, 's', -10000000, true}};
    for (const Case& c : cases) {
        const GridExtent got = FileExtentInGridFrame(grid, file, c.zone, c.hemisphere);
        GridExtent want{file.west, file.south + c.southShift, file.east, file.north + c.southShift};
        if (c.moved) want = ExtentInGridZone(grid, want, c.zone);
        EXPECT_EQ(got.west, want.west) << c.zone << c.hemisphere;
        EXPECT_EQ(got.south, want.south) << c.zone << c.hemisphere;
        EXPECT_EQ(got.east, want.east) << c.zone << c.hemisphere;
        EXPECT_EQ(got.north, want.north) << c.zone << c.hemisphere;
    }
    // A geographic grid takes the file's extent unchanged, whatever zone and letter are passed.
    grid.isGeographic = 1;
    const GridExtent same = FileExtentInGridFrame(grid, file, 19, 'S');
    EXPECT_EQ(same.south, file.south);
    EXPECT_EQ(same.west, file.west);
}

// The resampling as written: every cell of the grid, two projections each.
void ResampleEveryCell(ElevationGrid& grid, const SourceRaster& src) {
    // Each grid cell is moved into the source zone and interpolated bilinearly from its four
    // surrounding samples, which are stored column by column (index column * rows + row). The cast
    // truncates toward zero. A cell 45 m west of the source at 90 m spacing therefore gets i = 0
    // and fx = -0.5, and is extrapolated from columns 0 and 1.
    for (int c = 0; c < grid.columns; ++c)
        for (int r = 0; r < grid.rows; ++r) {
            double x = grid.west + c * grid.spacing, y = grid.south + r * grid.spacing;
            int zone = grid.utmZone;
            MoveUtmPointToZone(y, x, zone, grid.hemisphere, grid.isGeographic, src.zone);
            const double dx = x - src.west, dy = y - src.south;
            const int i = static_cast<int>(dx / src.spacing),
                      j = static_cast<int>(dy / src.spacing);
            const double fx = (dx - i * src.spacing) / src.spacing;
            const double fy = (dy - j * src.spacing) / src.spacing;
            auto at = [&](int ii, int jj) -> double {
                // Returning -32765 marks an off-source neighbour. It is below the -20000 bound, so
                // the cell is skipped.
                if (ii < 0 || ii >= src.columns || jj < 0 || jj >= src.rows) return -32765;
                return src.samples[static_cast<std::size_t>(ii * src.rows + jj)];
            };
            const double sw = at(i, j), se = at(i + 1, j), nw = at(i, j + 1), ne = at(i + 1, j + 1);
            // Exactly -20000 is not below the bound and still interpolates; -20000.5 is below it.
            if (sw < -20000 || se < -20000 || nw < -20000 || ne < -20000) continue;
            const double bottom = sw + (se - sw) * fx, top = nw + (ne - nw) * fx;
            grid.At(c, r) = static_cast<float>(bottom + (top - bottom) * fy);
        }
}

// East and north are the positions of the last column and row. Every sample starts as kEmptyCell,
// so tests can count the cells a resampling wrote.
ElevationGrid EmptyUtmGrid(double west, double south, int columns, int rows, double spacing,
                           int zone, char hemisphere = 'N') {
    ElevationGrid g;
    g.isGeographic = 0;
    g.utmZone = zone;
    g.hemisphere = hemisphere;
    g.west = west;
    g.south = south;
    g.columns = columns;
    g.rows = rows;
    g.spacing = spacing;
    g.east = west + (columns - 1) * spacing;
    g.north = south + (rows - 1) * spacing;
    g.samples.assign(static_cast<std::size_t>(columns) * rows, kEmptyCell);
    return g;
}

struct Raster {
    std::vector<float> samples;
    SourceRaster view;
};

// A source in `zone` whose values are a plane in its own coordinates, with a few
// missing samples at and just below the missing-data bound.
Raster PlaneSource(double west, double south, int columns, int rows, double spacing, int zone) {
    Raster r;
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < rows; ++j)
            r.samples.push_back(static_cast<float>(100 + 0.5 * i + 0.25 * j));
    r.samples[static_cast<std::size_t>(5 * rows + 7)] = -20000.0f;
    r.samples[static_cast<std::size_t>(9 * rows + 3)] = -20000.5f;
    r.view = {r.samples, west, south, columns, rows, spacing, zone};
    return r;
}

// Where the grid cell (c, r) lies in `zone`.
void CellInZone(const ElevationGrid& grid, double c, double r, int zone, double& easting,
                double& northing) {
    northing = grid.south + r * grid.spacing;
    easting = grid.west + c * grid.spacing;
    int gridZone = grid.utmZone;
    MoveUtmPointToZone(northing, easting, gridZone, grid.hemisphere, 0, zone);
}

// A 40 x 30 source of 90 m in `zone` whose south-west sample lies near the grid cell
// (c, r), so that it covers part of the grid.
Raster SourceNearCell(const ElevationGrid& grid, double c, double r, int zone) {
    double easting = 0, northing = 0;
    CellInZone(grid, c, r, zone, easting, northing);
    // Rounding to whole metres keeps the source's grid independent of projection noise. The
    // south-west sample stays within half a metre of the cell.
    return PlaneSource(std::round(easting), std::round(northing), 40, 30, 90, zone);
}

// ResampleGridToZone visits only the grid cells the source can reach, yet its result must match
// visiting every cell sample for sample. Requiring more than 50 changed cells keeps both from
// passing by doing nothing. Negative c and r put the source's corner south-west of the grid.
TEST(ResampleGridToZone, VisitingTheFootprintGivesTheSameGridAsVisitingEveryCell) {
    struct Case {
        const char* what;
        ElevationGrid grid;
        double c, r;
        int srcZone;
    };
    const Case cases[] = {
        {"next zone east", EmptyUtmGrid(780000, 4980000, 60, 50, 100, 18), 20, 15, 19},
        {"next zone west", EmptyUtmGrid(220000, 4980000, 60, 50, 100, 19), 30, 25, 18},
        {"southern hemisphere", EmptyUtmGrid(780000, 6180000, 60, 50, 100, 33, 'S'), 25, 20, 34},
        {"source larger than grid", EmptyUtmGrid(790000, 4990000, 20, 15, 100, 18), -5, -4, 19},
        {"source over the grid's corner", EmptyUtmGrid(780000, 4980000, 60, 50, 100, 18), -10, -10,
         19},
        {"fine grid under a coarse source", EmptyUtmGrid(780000, 4980000, 200, 150, 30, 18), 40, 30,
         19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Raster src = SourceNearCell(c.grid, c.c, c.r, c.srcZone);
        ElevationGrid bounded = c.grid, every = c.grid;
        ResampleGridToZone(bounded, src.view);
        ResampleEveryCell(every, src.view);
        EXPECT_EQ(bounded.samples, every.samples);
        int changed = 0;
        for (float v : bounded.samples) changed += v != kEmptyCell;
        EXPECT_GT(changed, 50);
    }
}

TEST(ResampleGridToZone, InterpolatesThePlaneAndSkipsMissingNeighbours) {
    ElevationGrid grid = EmptyUtmGrid(780000, 4980000, 60, 50, 100, 18);
    const Raster src = SourceNearCell(grid, 20, 15, 19);
    ResampleGridToZone(grid, src.view);
    int checked = 0, kept = 0;
    for (int c = 0; c < grid.columns; ++c)
        for (int r = 0; r < grid.rows; ++r) {
            double x = 0, y = 0;
            CellInZone(grid, c, r, 19, x, y);
            // The cell's position in fractional source indices. Inside means i is above -1 and
            // below 39, and j is above -1 and below 29: truncation lets a cell less than one
            // spacing west or south still interpolate, and index 39 or 29 has no east or north
            // neighbour.
            const double i = (x - src.view.west) / 90, j = (y - src.view.south) / 90;
            const bool inside = i > -1 && i < 39 && j > -1 && j < 29;
            if (grid.At(c, r) == kEmptyCell) {
                // Outside the source, more than a spacing west or south of it, or next
                // to the -20000.5 sample; the -20000 one still interpolates.
                EXPECT_TRUE(!inside || (std::fabs(i - 9) < 1 && std::fabs(j - 3) < 1))
                    << c << "," << r;
                ++kept;
                continue;
            }
            EXPECT_TRUE(inside) << c << "," << r;
            // Cells within one sample of (5, 7) mix in -20000 and come out negative instead of on
            // the plane.
            if (std::fabs(i - 5) < 1 && std::fabs(j - 7) < 1) {
                EXPECT_LT(grid.At(c, r), 0) << c << "," << r;
            } else {
                EXPECT_NEAR(grid.At(c, r), 100 + 0.5 * i + 0.25 * j, 1e-3) << c << "," << r;
                ++checked;
            }
        }
    // Both counts guard against a source that misses the grid or covers all of it.
    EXPECT_GT(checked, 100);
    EXPECT_GT(kept, 100);
}

TEST(ResampleGridToZone, SourcesThatCannotInterpolateChangeNothing) {
    const ElevationGrid grid = EmptyUtmGrid(780000, 4980000, 30, 30, 100, 18);
    std::vector<float> values(200, 50.0f);
    // Each case either gives no two-by-two neighbourhood, has more cells than its 200 values, has
    // a zero or NaN spacing, or lies out of reach. In every case the grid must come back
    // unchanged.
    const SourceRaster cases[] = {
        {values, 230000, 4985000, 1, 30, 90, 19},   // one column: no east neighbour
        {values, 230000, 4985000, 30, 1, 90, 19},   // one row
        {values, 230000, 4985000, 30, 30, 90, 19},  // sizes larger than the samples
        {values, 230000, 4985000, 10, 10, 0, 19},  {values, 230000, 4985000, 10, 10, NAN, 19},
        {values, 900000, 4985000, 10, 10, 90, 19},  // far east of the grid
    };
    for (const SourceRaster& src : cases) {
        ElevationGrid g = grid;
        ResampleGridToZone(g, src);
        EXPECT_EQ(g.samples, grid.samples) << src.columns << "x" << src.rows;
    }
}

TEST(ResampleGridToZone, SourceFromTheOtherHemisphereMeetsAtTheEquator) {
    // A northern grid straddling the equator and a source written for the southern
    // hemisphere: the source's northings move by the false northing, nothing else.
    ElevationGrid grid = EmptyUtmGrid(780000, -3000, 40, 60, 100, 18, 'N');
    double easting = 0, northing = 0;
    CellInZone(grid, 5, 0, 19, easting, northing);
    // The source's northing is written in the southern frame, 10,000,000 higher. Shifting S to N
    // then lowers it by the same amount, so it lands near the grid's bottom row, which lies 3000 m
    // south of the equator.
    Raster src = PlaneSource(std::round(easting), std::round(northing) + 10000000, 40, 70, 90, 19);
    src.view.south += NorthingShiftBetweenHemispheres('S', grid.hemisphere);
    ResampleGridToZone(grid, src.view);
    int south = 0, north = 0;
    for (int c = 0; c < grid.columns; ++c)
        for (int r = 0; r < grid.rows; ++r)
            if (grid.At(c, r) != kEmptyCell) (grid.south + r * grid.spacing < 0 ? south : north)++;
    EXPECT_GT(south, 100);
    EXPECT_GT(north, 100);
    EXPECT_EQ(grid.hemisphere, 'N');
}

}  // namespace
}  // namespace ravok
