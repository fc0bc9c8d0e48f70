// Generated MSTS installations for the route loader's, the chooser's and the terrain
// runs' tests: a route of a few alpine tiles with terrain files, markers and a ".trk",
// a geographic grid over chosen tiles, and snapshots of a folder's files.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/terrain_generator/app/tile_writing/terrain_file_builder.h"
#include "tests/terrain_generator/app/tile_writing/tile_writer_test_support.h"
#include "tools/fixtures/installation/msts_installation.h"
#include "tools/fixtures/installation/terrain_file_writer.h"

namespace route_test {

namespace fs = std::filesystem;

// The demo's route in the Urseren valley, `east` x `north` tiles, without textures.
inline fixtures::InstallationOptions SmallRoute(int east = 3, int north = 1) {
    fixtures::InstallationOptions o = fixtures::DemoInstallationOptions();
    o.tilesEast = east;
    o.tilesNorth = north;
    o.textures = false;
    o.globalTsection = false;
    return o;
}

struct TestInstallation {
    terrain_test::TempFolder dir{"route"};
    fixtures::Installation made;

    explicit TestInstallation(const fixtures::InstallationOptions& options = SmallRoute()) {
        std::string error;
        EXPECT_TRUE(fixtures::BuildInstallation(dir.path(), options, made, error)) << error;
    }
    const fs::path& root() const { return made.root; }
    const fs::path& route() const { return made.routeFolder; }
    fs::path tiles() const { return made.routeFolder / "tiles"; }
    std::string HeightFile(std::size_t tile) const { return made.tiles[tile].name + "_y.raw"; }
};

// The standard tile of the installation as the writer's tests place it.
inline writer_test::TilePlace PlaceOf(const fixtures::TileSamples& tile) {
    writer_test::TilePlace t;
    t.x = tile.x;
    t.z = tile.z;
    t.name = tile.name;
    return t;
}

// A geographic grid (3 arc-seconds) inside the tile's box, far enough from its east
// and west edges (in arc-seconds) that it meets neither neighbour of the row.
inline ravok::ElevationGrid GridInside(const fixtures::TileSamples& tile, double inset = 35) {
    const writer_test::GeoBox b = writer_test::TileGeoBox(PlaceOf(tile));
    const double west = b.west * 3600 + inset, south = b.south * 3600 + 5;
    const int columns = int((b.east * 3600 - inset - west) / 3) + 1;
    const int rows = int((b.north * 3600 - 5 - south) / 3) + 1;
    return writer_test::MakeGrid(true, west, south, 3.0, columns, rows,
                                 [](double x, double y) { return 1800 + 0.01 * x - 0.02 * y; });
}

using Snapshot = std::map<std::string, std::vector<std::uint8_t>>;

// Every regular file below `folder`, by its path relative to it.
inline Snapshot Files(const fs::path& folder) {
    Snapshot files;
    if (!fs::exists(folder)) return files;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file())
            files[fs::relative(e.path(), folder).string()] = terrain_test::ReadBytes(e.path());
    return files;
}

}  // namespace route_test
