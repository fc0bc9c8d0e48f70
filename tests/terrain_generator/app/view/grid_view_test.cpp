// The terrain generator's view without a window: the picture, pixel by pixel; the
// tile tool's hit test; zoom and scroll sizes; the cursor readout and its texts.
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "platform/pixel_buffer.h"
#include "terrain_generator/app/state/ravok2_app.h"
#include "terrain_generator/app/view/grid_cursor_readout.h"
#include "terrain_generator/app/view/grid_view_geometry.h"
#include "terrain_generator/app/view/grid_view_renderer.h"
#include "terrain_generator/input/geodesy/utm.h"
#include "terrain_generator/input/grid/elevation_grid.h"
#include "tests/terrain_generator/app/tile_writing/tile_writer_test_support.h"

namespace {

using namespace ravok;
using plat::Rgb;

constexpr plat::Colour kBlue = Rgb(0, 0, 255);
constexpr plat::Colour kRed = Rgb(255, 0, 0);
constexpr plat::Colour kGreen = Rgb(0, 255, 0);
constexpr plat::Colour Grey(int level) {
    return Rgb(level, level, level);
}

// Samples given per column (west first), each column south first.
ElevationGrid GridOf(const std::vector<std::vector<float>>& columns) {
    ElevationGrid g;
    g.isGeographic = 1;
    g.spacing = 1.0;
    g.columns = int(columns.size());
    g.rows = int(columns.front().size());
    for (const auto& column : columns)
        g.samples.insert(g.samples.end(), column.begin(), column.end());
    ComputeElevationRange(g);
    return g;
}

plat::PixelBuffer Draw(const ElevationGrid& grid, const CRavok2App& app, int w, int h,
                       plat::Point origin = {}) {
    plat::PixelBuffer buffer(w, h);
    buffer.Fill(Rgb(1, 2, 3));  // not a colour the view draws
    DrawGridView(buffer, origin, grid, app);
    return buffer;
}

// A geographic grid of 1 arc-second cells with its south-west corner at (0, 0), and a
// route tile whose corners land on the given pixels of it at scale 1.
ElevationGrid EmptyGeoGrid(int columns, int rows) {
    return writer_test::MakeGrid(true, 0, 0, 1, columns, rows,
                                 [](double, double) { return 100.0; });
}
RouteTile TileOnPixels(const ElevationGrid& g, int left, int top, int right, int bottom,
                       std::string name = "tile_y.raw", int selected = 0) {
    RouteTile t;
    t.fileName = std::move(name);
    t.selected = selected;
    const auto lon = [](int px) { return (px + 0.5) / 3600.0; };
    const auto lat = [&g](int py) { return (g.rows - py - 0.5) / 3600.0; };
    // Corners (x, z), (x, z + size), (x + size, z), (x + size, z + size): SW, NW, SE, NE.
    const int xs[4] = {left, left, right, right}, ys[4] = {bottom, top, bottom, top};
    for (int k = 0; k < 4; ++k) {
        t.cornerLongitude[k] = lon(xs[k]);
        t.cornerLatitude[k] = lat(ys[k]);
    }
    return t;
}

TEST(GridViewPicture, RowsNorthUpMissingValuesUndrawnAndRangeToGrey) {
    // The range runs from -32760 (it counts for the minimum) to 8: a grey step of 128 m.
    const ElevationGrid grid = GridOf({
        {-19960.0f, 8.0f},        // column 0: south, north
        {-32760.0f, -7096.0f},    // -32760 is never drawn
        {-32759.9f, kEmptyCell},  // -32759.9 is drawn (black); an empty cell is not
    });
    ASSERT_FLOAT_EQ(grid.minElevation, -32760.0f);
    ASSERT_FLOAT_EQ(grid.maxElevation, 8.0f);
    CRavok2App app;
    const plat::PixelBuffer pic = Draw(grid, app, 5, 4);
    struct Case {
        int x, y;
        plat::Colour expected;
    } cases[] = {
        {0, 0, kBlue},     {1, 0, kBlue},     {2, 0, kBlue},    // no grid row above the north one
        {0, 1, Grey(255)}, {1, 1, Grey(200)}, {2, 1, kBlue},    // northern row
        {0, 2, Grey(100)}, {1, 2, kBlue},     {2, 2, Grey(0)},  // southern row
        {3, 1, kBlue},     {4, 2, kBlue},     {0, 3, kBlue},    // beyond the grid
    };
    for (const Case& c : cases)
        EXPECT_EQ(pic.GetPixel(c.x, c.y), c.expected) << "pixel " << c.x << "," << c.y;
}

TEST(GridViewPicture, ScaleAndScrollOriginPickTheCells) {
    const ElevationGrid base = GridOf({{0.0f, 256.0f}, {128.0f, 64.0f}});  // step 1 m
    ElevationGrid grid = base;
    ZoomIn(grid);  // two pixels a cell
    CRavok2App app;
    const plat::PixelBuffer zoomed = Draw(grid, app, 5, 6);
    const plat::Colour rows[6][5] = {
        {kBlue, kBlue, kBlue, kBlue, kBlue},
        {kBlue, kBlue, kBlue, kBlue, kBlue},
        {Grey(255), Grey(255), Grey(64), Grey(64), kBlue},
        {Grey(255), Grey(255), Grey(64), Grey(64), kBlue},
        {Grey(0), Grey(0), Grey(128), Grey(128), kBlue},
        {Grey(0), Grey(0), Grey(128), Grey(128), kBlue},
    };
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(zoomed.GetPixel(x, y), rows[y][x]) << x << "," << y;

    // A scrolled part of the view is the same picture moved.
    const plat::PixelBuffer part = Draw(grid, app, 2, 2, {2, 3});
    EXPECT_EQ(part.GetPixel(0, 0), Grey(64));
    EXPECT_EQ(part.GetPixel(0, 1), Grey(128));
}

TEST(GridViewPicture, FlatGridsAndGridsWithoutSamplesNeverFault) {
    CRavok2App app;
    const ElevationGrid flat = GridOf({{500.0f, 500.0f}, {500.0f, 500.0f}});
    EXPECT_EQ(Draw(flat, app, 3, 3).GetPixel(1, 1), Grey(0)) << "a flat grid is black";

    // Ranges never computed, or reversed, draw black rather than dividing by them.
    ElevationGrid stale = flat;
    stale.maxElevation = -32768.0f;
    stale.minElevation = 32768.0f;
    EXPECT_EQ(Draw(stale, app, 3, 3).GetPixel(1, 1), Grey(0));

    // A load that failed to allocate leaves counts without samples; a short array is
    // never read past its end.
    ElevationGrid failed;
    failed.columns = 50;
    failed.rows = 40;
    failed.spacing = 1;
    ElevationGrid shortArray = flat;
    shortArray.columns = 400;
    for (const ElevationGrid* g : {&failed, &shortArray}) {
        const plat::PixelBuffer pic = Draw(*g, app, 8, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) ASSERT_EQ(pic.GetPixel(x, y), kBlue);
    }
}

TEST(GridViewPicture, ShowDemOffDrawsNothingAtAll) {
    const ElevationGrid grid = EmptyGeoGrid(10, 10);
    CRavok2App app;
    app.routeTiles.push_back(TileOnPixels(grid, 2, 2, 6, 6, "t_y.raw", 1));
    app.showdem = 0;
    plat::PixelBuffer buffer(10, 10);
    buffer.Fill(Rgb(1, 2, 3));
    const plat::PixelBuffer before = buffer;
    EXPECT_FALSE(DrawGridView(buffer, {}, grid, app));
    EXPECT_EQ(buffer, before);
}

TEST(GridViewPicture, TilesOutlinedAndSelectedTilesCrossed) {
    const ElevationGrid grid = EmptyGeoGrid(40, 40);
    struct Case {
        int selected;
        int x, y;
        bool red;
    } cases[] = {
        {0, 10, 10, true}, {0, 30, 30, true},  {0, 10, 20, true},  {0, 20, 10, true},
        {0, 30, 20, true}, {0, 20, 30, true},  {0, 20, 20, false}, {0, 15, 15, false},
        {1, 20, 20, true}, {1, 15, 15, true},  {1, 25, 15, true},  {1, 15, 25, true},
        {1, 25, 25, true}, {1, 14, 20, false}, {1, 9, 10, false},  {1, 31, 30, false},
    };
    for (const Case& c : cases) {
        CRavok2App app;
        app.routeTiles.push_back(TileOnPixels(grid, 10, 10, 30, 30, "a_y.raw", c.selected));
        const plat::PixelBuffer pic = Draw(grid, app, 40, 40);
        EXPECT_EQ(pic.GetPixel(c.x, c.y) == kRed, c.red)
            << "selected " << c.selected << " at " << c.x << "," << c.y;
    }

    // The display mode chooses the list that is outlined.
    CRavok2App app;
    app.routeTiles.push_back(TileOnPixels(grid, 2, 2, 8, 8));
    app.distantTiles.push_back(TileOnPixels(grid, 20, 20, 36, 36));
    EXPECT_EQ(Draw(grid, app, 40, 40).GetPixel(2, 5), kRed);
    EXPECT_NE(Draw(grid, app, 40, 40).GetPixel(20, 25), kRed);
    app.tileDisplayMode = kTileDisplayDistantMountain;
    EXPECT_NE(Draw(grid, app, 40, 40).GetPixel(2, 5), kRed);
    EXPECT_EQ(Draw(grid, app, 40, 40).GetPixel(20, 25), kRed);
}

// A UTM grid in zone 32 over the zone boundary at 12 degrees east, 30 m cells.
struct ZoneBoundary {
    ElevationGrid grid;
    ZoneBoundary() {
        double n = 0, e = 0;
        LatLongToUtm(kUtmWgs84, 46.98, 11.90, n, e, 32);
        grid =
            writer_test::MakeGrid(false, e, n, 30, 400, 200, [](double, double) { return 10.0; });
        grid.utmZone = 32;
    }
    static RouteTile Tile(double west, double east) {
        RouteTile t;
        const double lon[4] = {west, west, east, east}, lat[4] = {47.0, 47.02, 47.0, 47.02};
        for (int k = 0; k < 4; ++k) {
            t.cornerLongitude[k] = lon[k];
            t.cornerLatitude[k] = lat[k];
        }
        t.selected = 0;
        return t;
    }
};

TEST(GridViewPicture, TileAcrossUtmZonesIsGreenAndTheNextRedAgain) {
    ZoneBoundary z;
    CRavok2App app;
    app.routeTiles = {ZoneBoundary::Tile(11.92, 11.95), ZoneBoundary::Tile(11.99, 12.02),
                      ZoneBoundary::Tile(11.96, 11.98)};
    const plat::PixelBuffer pic = Draw(z.grid, app, 400, 200);
    const plat::Colour expected[] = {kRed, kGreen, kRed};
    for (std::size_t i = 0; i < app.routeTiles.size(); ++i) {
        const ProjectedTile p = ProjectTile(z.grid, app, app.routeTiles[i]);
        ASSERT_TRUE(
            plat::Rect({0, 0, 400, 200}).Contains(p.corner[0].pixel.x, p.corner[0].pixel.y));
        EXPECT_EQ(pic.GetPixel(p.corner[0].pixel.x, p.corner[0].pixel.y), expected[i])
            << "tile " << i;
    }
}

TEST(GridViewPicture, MarkersAreTwoByTwoGreenDotsWhenShown) {
    const ElevationGrid grid = EmptyGeoGrid(20, 20);
    CRavok2App app;
    app.markers.push_back({5.5 / 3600.0, (20 - 7 - 0.5) / 3600.0});  // pixel (5, 7)
    const plat::PixelBuffer pic = Draw(grid, app, 20, 20);
    for (const auto& [x, y, green] : std::vector<std::tuple<int, int, bool>>{{5, 7, true},
                                                                             {6, 7, true},
                                                                             {5, 8, true},
                                                                             {6, 8, true},
                                                                             {4, 7, false},
                                                                             {7, 7, false},
                                                                             {5, 6, false},
                                                                             {5, 9, false}})
        EXPECT_EQ(pic.GetPixel(x, y) == kGreen, green) << x << "," << y;
    app.showmarkers = 0;
    EXPECT_NE(Draw(grid, app, 20, 20).GetPixel(5, 7), kGreen);

    // A marker far off the grid (a marker file of another route) costs nothing.
    app.showmarkers = 1;
    app.markers = {{1e300, -1e300}, {std::nan(""), 1.0}};
    EXPECT_EQ(Draw(grid, app, 20, 20).GetPixel(5, 7), Grey(0));
}

TEST(GridViewTileTool, StrictBoxHitFirstTileOfTheListAndToggles) {
    const ElevationGrid grid = EmptyGeoGrid(100, 100);
    CRavok2App app;
    app.routeTiles = {TileOnPixels(grid, 10, 10, 30, 30, "a_y.raw", 1),
                      TileOnPixels(grid, 20, 20, 40, 40, "b_y.raw", 1)};
    struct Case {
        plat::Point p;
        int hit;
    } cases[] = {
        {{15, 15}, 0},  {{25, 25}, 0},  {{35, 35}, 1}, {{30, 25}, 1}, {{10, 15}, -1},
        {{15, 10}, -1}, {{40, 35}, -1}, {{5, 5}, -1},  {{11, 11}, 0}, {{29, 29}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HitTile(grid, app, app.routeTiles, c.p), c.hit) << c.p.x << "," << c.p.y;

    const std::optional<plat::HintRect> box = ToggleTileAt(grid, app, {25, 25});
    ASSERT_TRUE(box);
    EXPECT_EQ(*box, (plat::HintRect{10, 10, 30, 30}));
    EXPECT_EQ(app.routeTiles[0].selected, 0);
    EXPECT_EQ(app.routeTiles[1].selected, 1);
    ToggleTileAt(grid, app, {25, 25});
    EXPECT_EQ(app.routeTiles[0].selected, 1);
    EXPECT_FALSE(ToggleTileAt(grid, app, {30, 20})) << "on the outline";
    EXPECT_EQ(app.routeTiles[0].selected, 1);

    // The tool works on the displayed list.
    app.distantTiles = {TileOnPixels(grid, 50, 50, 90, 90, "d_y.raw", 0)};
    app.tileDisplayMode = kTileDisplayDistantMountain;
    EXPECT_FALSE(ToggleTileAt(grid, app, {25, 25}));
    ASSERT_TRUE(ToggleTileAt(grid, app, {60, 60}));
    EXPECT_EQ(app.distantTiles[0].selected, 1);
}

TEST(GridViewScale, ZoomAndScrollSizes) {
    ElevationGrid grid = EmptyGeoGrid(300, 200);
    CRavok2App app;
    EXPECT_EQ(InitialScrollSize(grid, app), (plat::Size{300, 200}));
    ZoomIn(grid);
    ZoomIn(grid);
    EXPECT_DOUBLE_EQ(grid.viewScale, 0.25);
    EXPECT_EQ(ScaledScrollSize(grid, app), (plat::Size{1200, 800}));
    ZoomOut(grid);
    EXPECT_DOUBLE_EQ(grid.viewScale, 0.5);

    // Without a grid: the route's extent in arc-seconds, divided by the scale.
    ElevationGrid none;
    app.routeMinLongitude = 8.5;
    app.routeMaxLongitude = 8.6;
    app.routeMinLatitude = 46.6;
    app.routeMaxLatitude = 46.65;
    const plat::Size initial = InitialScrollSize(none, app);
    EXPECT_NEAR(initial.cx, 360, 1);
    EXPECT_NEAR(initial.cy, 180, 1);
    ZoomIn(none);
    EXPECT_NEAR(ScaledScrollSize(none, app).cx, 720, 1);

    // Bounds that enclose nothing and scales beyond reason stay sizes a window can take.
    app.routeMaxLongitude = -3600000.0;
    app.routeMinLongitude = 36000000.0;
    EXPECT_EQ(InitialScrollSize(none, app).cx, 0);
    for (int i = 0; i < 2000; ++i) ZoomIn(grid);
    const plat::Size huge = ScaledScrollSize(grid, app);
    EXPECT_GT(huge.cx, 0);
    EXPECT_LE(huge.cx, kViewPixelLimit);
    plat::PixelBuffer buffer(4, 4);
    DrawGridView(buffer, {}, grid, app);
}

TEST(GridViewNoGrid, RouteDrawnNorthUpFromItsNorthWesternCorner) {
    CRavok2App app;
    app.routeMinLongitude = 8.5;
    app.routeMaxLongitude = 8.6;
    app.routeMinLatitude = 46.6;
    app.routeMaxLatitude = 46.65;
    RouteTile nw;
    const double lon[4] = {8.5, 8.5, 8.55, 8.55}, lat[4] = {46.6, 46.65, 46.6, 46.65};
    for (int k = 0; k < 4; ++k) nw.cornerLongitude[k] = lon[k], nw.cornerLatitude[k] = lat[k];
    app.routeTiles = {nw};

    ElevationGrid fresh;   // nothing loaded yet
    ElevationGrid failed;  // a load that set counts and then failed
    failed.rows = 500;
    failed.columns = 500;
    failed.isGeographic = 1;
    for (ElevationGrid* grid : {&fresh, &failed}) {
        PrepareNoGridCanvas(*grid, app);
        EXPECT_DOUBLE_EQ(grid->spacing, kNoGridSpacing);
        EXPECT_DOUBLE_EQ(grid->west, 8.5 * 3600);
        EXPECT_DOUBLE_EQ(grid->south, 46.65 * 3600);
        const ProjectedTile p = ProjectTile(*grid, app, nw);
        EXPECT_NEAR(p.corner[1].pixel.x, 0, 1);  // the north-western corner
        EXPECT_NEAR(p.corner[1].pixel.y, 0, 1);
        EXPECT_NEAR(p.corner[2].pixel.x, 18, 1);  // 0.05 degrees at 10" a pixel
        EXPECT_NEAR(p.corner[2].pixel.y, 18, 1);
        EXPECT_EQ(Draw(*grid, app, 30, 30).GetPixel(p.corner[2].pixel.x, p.corner[2].pixel.y),
                  kRed);
    }

    ElevationGrid loaded = EmptyGeoGrid(10, 10);
    PrepareNoGridCanvas(loaded, app);
    EXPECT_DOUBLE_EQ(loaded.spacing, 1.0);
    EXPECT_DOUBLE_EQ(loaded.west, 0.0);
}

TEST(GridCursorReadoutTest, PositionElevationAndTile) {
    // Geographic grid: 8 degrees east, latitude 40 lies on view row 10.
    ElevationGrid geo = writer_test::MakeGrid(true, 8 * 3600.0, 40 * 3600.0 - 10, 1, 30, 20,
                                              [](double x, double) { return x - 8 * 3600.0; });
    CRavok2App app;
    app.latoffset = 0.001;
    app.longoffset = -0.002;
    app.routeTiles = {TileOnPixels(geo, 2, 2, 12, 12, "-0123abcd_y.raw")};
    // TileOnPixels assumes a grid at (0, 0); move the tile onto this one.
    for (double& lon : app.routeTiles[0].cornerLongitude) lon += 8.0;
    for (double& lat : app.routeTiles[0].cornerLatitude) lat += 40.0 - 10 / 3600.0;
    for (double& lat : app.routeTiles[0].cornerLatitude) lat -= app.latoffset;
    for (double& lon : app.routeTiles[0].cornerLongitude) lon -= app.longoffset;

    GridCursorReadout r = MakeCursorReadout(geo, app, {5, 10});
    EXPECT_NEAR(r.latitude, 39.999, 1e-9);
    EXPECT_NEAR(r.longitude, 8.0 + 5 / 3600.0 + 0.002, 1e-9);
    EXPECT_DOUBLE_EQ(r.elevation, 5.0);
    EXPECT_EQ(r.tileName, "-0123abcd_y.raw");

    r = MakeCursorReadout(geo, app, {12, 0});  // pixel row 0 shows no row; on the outline
    EXPECT_DOUBLE_EQ(r.elevation, kReadoutNoElevation);
    EXPECT_EQ(r.tileName, "");
    r = MakeCursorReadout(geo, app, {31, 5});  // east of the grid
    EXPECT_DOUBLE_EQ(r.elevation, kReadoutNoElevation);

    // UTM: the position comes back from the grid's zone.
    ZoneBoundary z;
    CRavok2App plain;
    double n = 0, e = 0;
    LatLongToUtm(kUtmWgs84, 47.0, 11.95, n, e, 32);
    const plat::Point p = GridPositionToPixel(z.grid, e, n);
    r = MakeCursorReadout(z.grid, plain, p);
    EXPECT_NEAR(r.latitude, 47.0, 1e-3);
    EXPECT_NEAR(r.longitude, 11.95, 1e-3);
    EXPECT_DOUBLE_EQ(r.elevation, 10.0);

    // A UTM grid without a zone (XYZ text) has no position, offsets or not.
    ElevationGrid xyz = z.grid;
    xyz.utmZone = -100;
    r = MakeCursorReadout(xyz, app, p);
    EXPECT_EQ(r.latitude, kReadoutNoPosition);
    EXPECT_EQ(r.longitude, kReadoutNoPosition);
    EXPECT_DOUBLE_EQ(r.elevation, 10.0);
}

TEST(GridCursorReadoutTest, StatusBarTexts) {
    struct Case {
        double lat, lon, elevation;
        const char* tile;
        const char* text;
    } cases[] = {
        {40.5, -105.25, 1650.04, "-0123abcd_y.raw",
         "Lat:40.500000 Lon:-105.250000 Elevation:1650.0 meters Tile:-0123abcd_y.raw"},
        {-10000, -10000, -32760, "", "Undetermined Coordinates Elevation: no data Tile:"},
        {1, 2, -20000, "", "Lat:1.000000 Lon:2.000000 Elevation: no data Tile:"},
        {1, 2, -19999.96, "x", "Lat:1.000000 Lon:2.000000 Elevation:-20000.0 meters Tile:x"},
        {-10000, 7, 0, "", "Undetermined Coordinates Elevation:0.0 meters Tile:"},
    };
    for (const Case& c : cases) {
        GridCursorReadout r;
        r.latitude = c.lat;
        r.longitude = c.lon;
        r.elevation = c.elevation;
        r.tileName = c.tile;
        EXPECT_EQ(FormatCursorReadout(r), c.text);
    }
}

}  // namespace
