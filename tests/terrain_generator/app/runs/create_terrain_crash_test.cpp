// Create Route Terrain killed at each of its write steps, over a route whose tiles carry
// shading files: every tile's height and terrain files are then each old or new, and no
// tile shows its new heights beside the shading of its old ones (MSTS rebuilds a missing
// "_n.raw", never a stale one). The next run writes every tile in full.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/prompts.h"
#include "terrain_generator/app/route/route_loading.h"
#include "terrain_generator/app/runs/create_terrain_run.h"
#include "terrain_generator/app/state/ravok2_app.h"
#include "terrain_generator/input/grid/terrain_document.h"
#include "tests/terrain_generator/app/route/route_test_support.h"
#include "tests/terrain_generator/app/runs/run_test_doubles.h"

#include "support/write_step_kill.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

TEST(CreateRouteTerrainCrash, NoTileShowsNewHeightsBesideItsOldShadingWhereverTheRunIsKilled) {
    route_test::TestInstallation inst(route_test::SmallRoute(2, 1));
    plat::ScriptedPrompter prompter([](const std::string&) {});
    ravok::CRavok2Doc doc(prompter);
    run_test::TestWindows windows;
    doc.SetStatusWindows(&windows);
    ravok::CRavok2App app;
    app.mstsPath = inst.root().string();
    app.routeFolder = inst.route().string();
    app.deleteBuffers = 1;
    ravok::LoadRouteTiles(app, doc.grid());
    ASSERT_EQ(app.routeTileCount(), 2);
    doc.grid() =
        writer_test::GeoGridOver(route_test::PlaceOf(inst.made.tiles[0]), 3.0, 200,
                                 [](double x, double y) { return 1500 + 0.01 * x - 0.02 * y; });

    const fs::path folder = inst.tiles();
    std::vector<std::pair<std::string, Bytes>> oldFiles;
    for (const auto& name : test_support::NamesIn(folder))
        oldFiles.emplace_back(name, test_support::FileBytesOf(folder / name));
    const auto oldOf = [&](const std::string& name) {
        for (const auto& [n, bytes] : oldFiles)
            if (n == name) return bytes;
        return Bytes{};
    };
    for (const auto& tile : inst.made.tiles)
        ASSERT_FALSE(oldOf(tile.name + "_n.raw").empty()) << "the fixture has no shading file";

    const auto run = [&] {
        prompter.ExpectMessage(plat::Answer::Ok);  // the report
        return ravok::CreateRouteTerrain(app, doc) == ravok::RunOutcome::Reported &&
               app.updatedTileCount == 2;
    };
    ASSERT_TRUE(run());
    std::vector<Bytes> newHeights, newTerrain;
    for (const auto& tile : inst.made.tiles) {
        newHeights.push_back(test_support::FileBytesOf(folder / (tile.name + "_y.raw")));
        newTerrain.push_back(test_support::FileBytesOf(folder / (tile.name + ".t")));
        ASSERT_NE(newHeights.back(), oldOf(tile.name + "_y.raw"));
        EXPECT_FALSE(fs::exists(folder / (tile.name + "_n.raw")));
    }
    const std::set<std::string> written = test_support::NamesIn(folder);

    const int steps = test_support::KillAtEveryStep(
        [&] { test_support::ResetFolder(folder, oldFiles); }, run,
        [&](int) {
            for (std::size_t i = 0; i < inst.made.tiles.size(); ++i) {
                const std::string& name = inst.made.tiles[i].name;
                SCOPED_TRACE(name);
                const Bytes heights = test_support::FileBytesOf(folder / (name + "_y.raw"));
                const Bytes terrain = test_support::FileBytesOf(folder / (name + ".t"));
                EXPECT_TRUE(heights == oldOf(name + "_y.raw") || heights == newHeights[i])
                    << "heights of " << heights.size() << " bytes";
                EXPECT_TRUE(terrain == oldOf(name + ".t") || terrain == newTerrain[i])
                    << "a terrain file of " << terrain.size() << " bytes";
                if (heights == newHeights[i]) {
                    EXPECT_FALSE(fs::exists(folder / (name + "_n.raw")))
                        << "new heights beside the old shading";
                }
            }
            // The next run writes both tiles whatever the killed one left.
            EXPECT_TRUE(run());
            EXPECT_EQ(test_support::NamesIn(folder), written);
            for (std::size_t i = 0; i < inst.made.tiles.size(); ++i)
                EXPECT_EQ(test_support::FileBytesOf(folder / (inst.made.tiles[i].name + "_y.raw")),
                          newHeights[i]);
        });
    // Two tiles of two files each, and their shading files.
    EXPECT_GE(steps, 12);
}

}  // namespace
