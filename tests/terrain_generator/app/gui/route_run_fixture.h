// A route to run terrain on from a GUI test: a demo installation of `tilesASide` x
// `tilesASide` standard tiles and an RVK grid covering them with room to spare, and a
// second grid just east of it to merge.
#pragma once

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "terrain_generator/app/route/route_loading.h"
#include "tools/fixtures/elevation/elevation_fixtures.h"
#include "tools/fixtures/installation/msts_installation.h"

namespace ravok_test {

namespace fs = std::filesystem;

// The installation, both grids and their files all live under `dir`. `columns` keeps the main
// grid's width, so a grid with `columns + 20` columns can be recognised as the merged one.
struct Fixture {
    fs::path root;
    fixtures::Installation inst;
    fs::path gridFile, eastFile;
    int columns = 0;

    explicit Fixture(const fs::path& dir, int tilesASide = 2) : root(dir) {
        fixtures::InstallationOptions options = fixtures::DemoInstallationOptions();
        options.tilesEast = options.tilesNorth = tilesASide;
        options.textures = false;
        options.globalTsection = false;
        std::string error;
        EXPECT_TRUE(fixtures::BuildInstallation(dir / "MSTS", options, inst, error)) << error;
        // The bounds start inverted so that the first tile corner replaces them. Every corner of
        // every tile then widens them to the area the route covers.
        double minLon = 1e9, maxLon = -1e9, minLat = 1e9, maxLat = -1e9;
        for (const ravok::RouteTile& t : ravok::ListTileFolder(inst.routeFolder / "tiles").tiles)
            for (int k = 0; k < 4; ++k) {
                minLon = std::min(minLon, t.cornerLongitude[k]);
                maxLon = std::max(maxLon, t.cornerLongitude[k]);
                minLat = std::min(minLat, t.cornerLatitude[k]);
                maxLat = std::max(maxLat, t.cornerLatitude[k]);
            }
        fixtures::RvkFields rvk;
        rvk.spacing = 1.0;
        // Degrees times 3600 give arc-seconds, and with a spacing of 1.0 that is one sample per
        // arc-second. The 20 taken off here plus the 40 added to each size leave about 20 samples
        // of margin on every side. For example, a span of 0.02° gives 72 + 40 = 112 columns.
        rvk.west = std::floor(minLon * 3600 - 20);
        rvk.south = std::floor(minLat * 3600 - 20);
        rvk.columns = columns = int((maxLon - minLon) * 3600 + 40);
        rvk.rows = int((maxLat - minLat) * 3600 + 40);
        // Samples are pushed column by column, each column's rows in turn. Heights run from 1500
        // to 2100 and stay constant along each diagonal where c - r is fixed, so the terrain is
        // not flat.
        for (int c = 0; c < rvk.columns; ++c)
            for (int r = 0; r < rvk.rows; ++r)
                rvk.samples.push_back(float(1500 + 600 * std::abs(std::sin((c - r) / 30.0))));
        gridFile = dir / "urseren.rvk";
        std::ofstream(gridFile, std::ios::binary) << fixtures::RvkBytes(rvk);
        fixtures::RvkFields east = rvk;
        // The east grid begins exactly where the main grid ends (west + columns × spacing), so the
        // two meet with no gap or overlap. It keeps the same south edge and rows, has 20 columns
        // and a flat height of 2500.
        east.west = rvk.west + rvk.columns * rvk.spacing;
        east.columns = 20;
        // The sizes are widened to size_t before multiplying, so columns × rows is not computed in
        // int.
        east.samples.assign(std::size_t(east.columns) * std::size_t(east.rows), 2500.0f);
        eastFile = dir / "east.rvk";
        std::ofstream(eastFile, std::ios::binary) << fixtures::RvkBytes(east);
    }
};

}  // namespace ravok_test
