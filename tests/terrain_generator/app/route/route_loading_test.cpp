/*
 * Tests how a route folder is loaded into the app. LoadRouteTiles lists standard and
 * distant-mountain tiles from their height-file names and gives each tile its four corner
 * coordinates and a selected flag. It sets the route's bounds over both lists, fills a grid's UTM
 * zone when the grid has no valid one, and reads markers from the marker file that the ".trk"
 * names. ListTileFolder is the lower step: it splits one folder's names into tiles and refused
 * names. Each load replaces everything from the previous route, and corners are checked against
 * the fixtures' own tile-to-coordinate conversion.
 */
#include "terrain_generator/app/route/route_loading.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "msts/tile_name.h"
#include "terrain_generator/app/state/ravok2_app.h"
#include "terrain_generator/input/grid/elevation_grid.h"
#include "tests/terrain_generator/app/route/route_test_support.h"
#include "tools/fixtures/installation/msts_text.h"

namespace {

namespace fs = std::filesystem;
using ravok::CRavok2App;
using ravok::RouteTile;
using route_test::TestInstallation;

// The loader's track and marker files are written in MSTS Unicode text, which is made here from
// UTF-8.
void WriteText(const fs::path& file, const std::string& utf8) {
    terrain_test::WriteBytes(file, fixtures::MstsUnicodeText(utf8));
}

// The corners a tile must have: (x, z), (x, z + s), (x + s, z), (x + s, z + s).
void ExpectCorners(const RouteTile& tile) {
    // The name must parse as a height file. DecodeTileName then fills x and z and returns the
    // tile's size s, so a size-2 tile's corners lie two tiles apart.
    const auto name = msts::TileNameOfHeightFile(tile.fileName);
    ASSERT_TRUE(name) << tile.fileName;
    int x = 0, z = 0;
    const int s = msts::DecodeTileName(x, z, *name);
    const int dx[4] = {0, 0, s, s}, dz[4] = {0, s, 0, s};
    for (int k = 0; k < 4; ++k) {
        const auto ll = fixtures::TileToLatLong(x + dx[k], z + dz[k]);
        ASSERT_TRUE(ll);
        // Corners must match to within 1e-7 degrees, in the order of the comment above.
        EXPECT_NEAR(tile.cornerLongitude[k], ll->longitude, 1e-7)
            << tile.fileName << " corner " << k;
        EXPECT_NEAR(tile.cornerLatitude[k], ll->latitude, 1e-7) << tile.fileName << " corner " << k;
    }
    // Each listed tile comes out selected.
    EXPECT_EQ(tile.selected, 1);
}

// Keeps the listing's order, so a caller can either compare it as it is or sort it.
std::vector<std::string> Names(const std::vector<RouteTile>& tiles) {
    std::vector<std::string> names;
    for (const RouteTile& t : tiles) names.push_back(t.fileName);
    return names;
}

TEST(RouteLoading, MixedCaseFoldersListEveryTileWithItsCornersAndTheBoundsCoverThemAll) {
    TestInstallation inst;
    // As copied from Windows: folders and file names in any case.
    fs::rename(inst.route() / "tiles", inst.route() / "TILES");
    fs::rename(inst.route() / "lo_tiles", inst.route() / "Lo_Tiles");
    const std::string upper = inst.made.tiles[1].name;
    // The tile's whole height-file name, suffix included, is put in upper case.
    std::string shouted = upper + "_Y.RAW";
    std::transform(shouted.begin(), shouted.end(), shouted.begin(), ::toupper);
    fs::rename(inst.route() / "TILES" / (upper + "_y.raw"), inst.route() / "TILES" / shouted);

    CRavok2App app;
    ravok::ElevationGrid grid;
    app.routeFolder = inst.route().string();
    ravok::LoadRouteTiles(app, grid);

    // SmallRoute's default gives three standard tiles in a row.
    ASSERT_EQ(app.routeTileCount(), 3);
    ASSERT_EQ(app.distantTileCount(), int(inst.made.distantTiles.size()));
    ASSERT_GT(app.distantTileCount(), 0);
    std::vector<std::string> expected;
    for (const auto& t : inst.made.tiles)
        expected.push_back(t.name == upper ? shouted : t.name + "_y.raw");
    std::vector<std::string> got = Names(app.routeTiles);
    // Both lists are sorted because the test does not fix the listing order.
    std::sort(expected.begin(), expected.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);

    // Seeds outside any coordinate range, so the first corner replaces each of them.
    double west = 1e9, east = -1e9, south = 1e9, north = -1e9;
    for (const auto* list : {&app.routeTiles, &app.distantTiles})
        for (const RouteTile& tile : *list) {
            ExpectCorners(tile);
            for (int k = 0; k < 4; ++k) {
                west = std::min(west, tile.cornerLongitude[k]);
                east = std::max(east, tile.cornerLongitude[k]);
                south = std::min(south, tile.cornerLatitude[k]);
                north = std::max(north, tile.cornerLatitude[k]);
            }
        }
    // Exact equality: the bounds must be the very minima and maxima over every corner of both
    // lists, so distant-mountain tiles widen them too.
    EXPECT_EQ(app.routeMinLongitude, west);
    EXPECT_EQ(app.routeMaxLongitude, east);
    EXPECT_EQ(app.routeMinLatitude, south);
    EXPECT_EQ(app.routeMaxLatitude, north);
    // The demo's marker file, found although the ".trk" names it in lower case.
    ASSERT_EQ(app.markerCount(), int(inst.made.markers.size()));
    // Markers keep the marker file's order, within 1e-6 degrees.
    for (std::size_t i = 0; i < inst.made.markers.size(); ++i) {
        EXPECT_NEAR(app.markers[i].longitude, inst.made.markers[i].longitude, 1e-6);
        EXPECT_NEAR(app.markers[i].latitude, inst.made.markers[i].latitude, 1e-6);
    }
}

TEST(RouteLoading, OnlyTileNamesAreListedWithTheSizeTheirNameGives) {
    terrain_test::TempFolder dir("names");
    const fs::path route = dir.path() / "Mixed";
    // A folder with a tile-like name is neither a tile nor a refused name.
    fs::create_directories(route / "tiles" / "-00000000_y.raw");  // a folder, not a tile
    for (const char* name : {"-0123abcd_y.raw", "_0123abc_y.raw", "readme_y.raw", "-0123abcg_y.raw",
                             "-_y.raw", "-0123abcd0_y.raw", "-0123abcd.t"})
        terrain_test::WriteBytes(route / "tiles" / name, {1, 2});

    const ravok::TileFolderListing listing = ravok::ListTileFolder(route / "tiles");
    // Only these two names are tiles, in this order. Four "_y.raw" names are refused, and the ".t"
    // file appears in neither list.
    ASSERT_EQ(Names(listing.tiles),
              (std::vector<std::string>{"-0123abcd_y.raw", "_0123abc_y.raw"}));
    std::vector<std::string> refused = listing.notTiles;
    std::sort(refused.begin(), refused.end());
    EXPECT_EQ(refused, (std::vector<std::string>{"-0123abcd0_y.raw", "-0123abcg_y.raw", "-_y.raw",
                                                 "readme_y.raw"}));
    for (const RouteTile& tile : listing.tiles) {
        ExpectCorners(tile);
        // Corner 2 is (x + s, z), so it must lie east of corner 0.
        EXPECT_GT(tile.cornerLongitude[2], tile.cornerLongitude[0]) << tile.fileName;
    }
    // The size-2 tile spans about twice the size-1 tile's longitudes.
    const double one = listing.tiles[0].cornerLongitude[2] - listing.tiles[0].cornerLongitude[0];
    const double two = listing.tiles[1].cornerLongitude[2] - listing.tiles[1].cornerLongitude[0];
    EXPECT_NEAR(two / one, 2.0, 0.2);

    // No "lo_tiles" folder: no distant-mountain tiles, bounds of the standard ones.
    CRavok2App app;
    ravok::ElevationGrid grid;
    app.routeFolder = route.string();
    ravok::LoadRouteTiles(app, grid);
    EXPECT_EQ(app.routeTileCount(), 2);
    EXPECT_EQ(app.distantTileCount(), 0);
    // With no distant tiles, the east bound is the largest longitude among corners 2 and 3 of the
    // two standard tiles.
    EXPECT_EQ(app.routeMaxLongitude,
              std::max({listing.tiles[0].cornerLongitude[2], listing.tiles[0].cornerLongitude[3],
                        listing.tiles[1].cornerLongitude[2], listing.tiles[1].cornerLongitude[3]}));
}

TEST(RouteLoading, AGridWithoutAZoneTakesTheZoneOfTheLastTileAndAKnownZoneStays) {
    TestInstallation inst(route_test::SmallRoute(1, 1));  // at 8.6 degrees east: zone 32
    struct Case {
        int before, after;
    } cases[] = {{-1, 32}, {-100, 32}, {61, 32}, {13, 13}, {0, 0}, {60, 60}};
    for (const Case& c : cases) {
        CRavok2App app;
        ravok::ElevationGrid grid;
        grid.utmZone = c.before;
        app.routeFolder = inst.route().string();
        ravok::LoadRouteTiles(app, grid);
        EXPECT_EQ(grid.utmZone, c.after) << "zone before " << c.before;
    }
    // A route without standard tiles leaves the zone alone.
    CRavok2App app;
    ravok::ElevationGrid grid;
    app.routeFolder = (inst.root() / "Routes" / "Nothing").string();
    ravok::LoadRouteTiles(app, grid);
    // A fresh grid starts at zone -1, and a missing route folder keeps it there.
    EXPECT_EQ(grid.utmZone, -1);
}

TEST(RouteLoading, MarkersComeFromTheMarkerFileThatTheTrackFileNames) {
    // A track file whose FileName entry holds the placeholder NAME, which each case replaces.
    const std::string trk =
        "SIMISA@@@@@@@@@@JINX0r1t______\r\n\r\nTr_RouteFile (\r\n\tRouteID ( Alpine )\r\n"
        "\tFileName ( NAME )\r\n)\r\n";
    // Three marker blocks with the keyword in three cases: one with a quoted name holding
    // parentheses, and one whose coordinates are words.
    const std::string threeMarkers =
        "SIMISA@@@@@@@@@@JINX0I0t______\nMarker ( 8.5 46.5 a 2 )\r\nMARKER ( -122.25 37.75 "
        "\"b (c)\" 2 )\r\nmarker ( east north d 2 )\r\n";
    struct Case {
        const char* what;
        const char* trkName;     // the track file's name in the route folder; empty: none
        const char* markerName;  // what the track file says
        bool writeMarkers;
        bool unicode;  // the marker file is MSTS Unicode text
        int expected;
    } cases[] = {
        {"three blocks", "Alpine.trk", "alpine", true, true, 3},
        {"no Alpine.trk, the first other .trk", "Alpine2.trk", "alpine", true, true, 3},
        {"a marker file that is not Unicode text", "Alpine.trk", "alpine", true, false, 0},
        {"a marker file that is missing", "Alpine.trk", "alpine", false, true, 0},
        {"no track file", "", "alpine", true, true, 0},
        {"a name that leaves the route", "Alpine.trk", "../outside", true, true, 0},
        {"a name with a folder", "Alpine.trk", "sub/alpine", true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        terrain_test::TempFolder dir("markers");
        const fs::path route = dir.path() / "Routes" / "Alpine";
        fs::create_directories(route / "sub");
        std::string text = trk;
        text.replace(text.find("NAME"), 4, c.markerName);
        // An empty name writes no track file.
        if (*c.trkName) WriteText(route / c.trkName, text);
        // The same marker text is written inside the route, beside it and in a subfolder, so each
        // case can show which one the loader reads.
        for (const fs::path& file : {route / "Alpine.mkr", dir.path() / "Routes" / "outside.mkr",
                                     route / "sub" / "alpine.mkr"}) {
            if (!c.writeMarkers) continue;
            if (c.unicode)
                WriteText(file, threeMarkers);
            else
                terrain_test::WriteBytes(
                    file, std::vector<std::uint8_t>(threeMarkers.begin(), threeMarkers.end()));
        }
        // With the in-route file gone, a zero count shows that the loader did not follow a name
        // that leaves the route or names a folder.
        if (c.markerName == std::string("../outside") || c.markerName == std::string("sub/alpine"))
            fs::remove(route / "Alpine.mkr");

        CRavok2App app;
        ravok::ElevationGrid grid;
        // These two markers must be gone even when the new route yields none.
        app.markers = {{1, 2}, {3, 4}};  // a previous route's
        app.routeFolder = route.string();
        ravok::LoadRouteTiles(app, grid);
        ASSERT_EQ(app.markerCount(), c.expected);
        if (c.expected == 3) {
            EXPECT_EQ(app.markers[0].longitude, 8.5);
            EXPECT_EQ(app.markers[0].latitude, 46.5);
            EXPECT_EQ(app.markers[1].longitude, -122.25);
            EXPECT_EQ(app.markers[1].latitude, 37.75);
            EXPECT_EQ(app.markers[2].longitude, 0.0);  // text that is no number
            EXPECT_EQ(app.markers[2].latitude, 0.0);
        }
    }
}

TEST(RouteLoading, EachLoadStartsFromAnEmptyRoute) {
    TestInstallation inst;
    CRavok2App app;
    ravok::ElevationGrid grid;
    app.routeFolder = inst.route().string();
    ravok::LoadRouteTiles(app, grid);
    ASSERT_GT(app.markerCount(), 0);
    ASSERT_GT(app.routeTileCount(), 0);
    // One tile is deselected, to see whether a reload resets it.
    app.routeTiles[0].selected = 0;

    // The same route again: every tile selected anew.
    ravok::LoadRouteTiles(app, grid);
    EXPECT_EQ(app.routeTiles[0].selected, 1);

    // A folder with nothing in it: no tiles, no markers and no extent of the last route.
    const fs::path empty = inst.root() / "Routes" / "Empty";
    // An existing but empty folder clears the tiles and markers and resets all four bounds to 0.0.
    fs::create_directories(empty);
    app.routeFolder = empty.string();
    ravok::LoadRouteTiles(app, grid);
    EXPECT_EQ(app.routeTileCount(), 0);
    EXPECT_EQ(app.distantTileCount(), 0);
    EXPECT_EQ(app.markerCount(), 0);
    EXPECT_EQ(app.routeMinLongitude, 0.0);
    EXPECT_EQ(app.routeMaxLongitude, 0.0);
    EXPECT_EQ(app.routeMinLatitude, 0.0);
    EXPECT_EQ(app.routeMaxLatitude, 0.0);
}

}  // namespace
