// The demo installation's elevation file: the terrain generator reads it, and it holds
// the heights the demo tiles were made from, so generating the demo route's terrain
// from it gives back the same landscape.
#include "tools/fixtures/installation/demo_elevation.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "terrain_generator/input/file_open/rvk_file.h"
#include "tools/fixtures/installation/demo_landscape.h"
#include "tools/fixtures/installation/msts_installation.h"
#include "tools/fixtures/installation/tile_names.h"

#include "elevation_reader_support.h"

namespace ravok {
namespace {

using testing::ReaderHarness;
using testing::TempFolder;

TEST(DemoElevation, CoversTheRouteWithItsLandscape) {
    TempFolder temp;
    fixtures::InstallationOptions options = fixtures::DemoInstallationOptions();
    options.textures = false;
    options.terrainFiles = nullptr;
    fixtures::Installation built;
    std::string error;
    ASSERT_TRUE(fixtures::BuildInstallation(temp.path(), options, built, error)) << error;
    const auto file = temp.path() / "Elevation" / "demo.rvk";
    ASSERT_TRUE(fixtures::WriteDemoElevationFile(built, file, error)) << error;

    ReaderHarness h(ReadRvkFile);
    ASSERT_TRUE(h.Open(file)) << ::testing::PrintToString(h.Messages());
    const ElevationGrid& g = h.grid();
    EXPECT_EQ(g.spacing, 1.0);

    // Every corner of every tile lies inside the grid, and the grid there holds the
    // landscape's height.
    const fixtures::AlpineLandscape land(built.originTileX * 2048.0, built.originTileZ * 2048.0);
    for (const auto* tiles : {&built.tiles, &built.distantTiles})
        for (const fixtures::TileSamples& t : *tiles)
            for (int corner = 0; corner < 4; ++corner) {
                const double tx = t.x + (corner & 1) * t.size, tz = t.z + (corner >> 1) * t.size;
                const auto p = fixtures::TileToLatLong(tx, tz);
                ASSERT_TRUE(p);
                const auto value = testing::CellValueAt(g, p->longitude * 3600, p->latitude * 3600);
                ASSERT_TRUE(value) << t.name << " corner " << corner;
                // One arc-second cells: the cell's own point is at most ~40 m away.
                EXPECT_NEAR(*value, land.Height(tx * 2048.0, tz * 2048.0), 40.0) << t.name;
            }
}

}  // namespace
}  // namespace ravok
