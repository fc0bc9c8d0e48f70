// A distant-mountain tile written on its own (as the distant-mountain steps write them),
// killed at each of its write steps: its height file and its terrain file are then each
// the file as it was or the file the whole write makes, never patched half-way, never
// beside the shading of its old heights, and the next write of the tile leaves nothing
// else in the folder.
#include <gtest/gtest.h>

#include "platform/prompts.h"
#include "terrain_generator/app/tile_writing/tile_height_writer.h"
#include "tests/terrain_generator/app/tile_writing/tile_writer_test_support.h"

#include "support/write_step_kill.h"

namespace {

using namespace writer_test;

TEST(TileWriteCrash, ADistantMountainTileIsOldOrNewWhereverItsWriteIsKilled) {
    const TilePlace t = TileAt(8.6, 46.6, true);
    const ravok::ElevationGrid grid =
        GeoGridOver(t, 3.0, 60, [](double x, double y) { return 1500 + 0.2 * x - 0.1 * y; });
    test_support::CrashFolder dir("dm_crash");
    const std::filesystem::path folder = dir.path() / "lo_tiles";
    std::filesystem::create_directories(folder);
    const TileFiles f = WriteTileFiles(folder, t, RouteTerrainFile(t), FlatHeightFile(t.n, 5000));
    std::vector<std::pair<std::string, std::vector<unsigned char>>> oldFiles;
    for (const auto& name : test_support::NamesIn(folder))
        oldFiles.emplace_back(name, test_support::FileBytesOf(folder / name));

    const auto write = [&] {
        plat::ScriptedPrompter prompter([](const std::string&) {});
        ravok::TileRunCounters counters;
        std::string name = f.fileName;
        return ravok::GenerateTileTerrain(folder, name, grid, prompter, 1, {}, counters) == 1 &&
               counters.updatedTileCount == 1;
    };
    ASSERT_TRUE(write());
    const auto newHeights = test_support::FileBytesOf(f.height);
    const auto newTerrain = test_support::FileBytesOf(f.terrain);
    const std::set<std::string> written = test_support::NamesIn(folder);
    ASSERT_EQ(written, (std::set<std::string>{f.fileName, t.name + ".t"}));

    const auto oldOf = [&](const std::filesystem::path& file) {
        for (const auto& [name, bytes] : oldFiles)
            if (name == file.filename().string()) return bytes;
        return std::vector<unsigned char>{};
    };
    const int steps = test_support::KillAtEveryStep(
        [&] { test_support::ResetFolder(folder, oldFiles); }, write,
        [&](int) {
            const auto heights = test_support::FileBytesOf(f.height);
            const auto terrain = test_support::FileBytesOf(f.terrain);
            EXPECT_TRUE(heights == oldOf(f.height) || heights == newHeights);
            EXPECT_TRUE(terrain == oldOf(f.terrain) || terrain == newTerrain)
                << "a terrain file of " << terrain.size() << " bytes";
            // New heights never stand beside the shading of the old ones: it goes first.
            if (heights == newHeights || terrain == newTerrain) {
                EXPECT_FALSE(std::filesystem::exists(f.shading))
                    << "the new tile beside its old shading";
            }
            EXPECT_TRUE(write());
            EXPECT_EQ(test_support::NamesIn(folder), written);
            EXPECT_EQ(test_support::FileBytesOf(f.height), newHeights);
            EXPECT_EQ(test_support::FileBytesOf(f.terrain), newTerrain);
        });
    // Two files, each created, written, flushed, closed and renamed; two removals.
    EXPECT_GE(steps, 10);
}

}  // namespace
