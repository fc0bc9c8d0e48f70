// Save Route Edits killed at each of its write steps: every changed tile's ".t" is then
// the file as it was or the file the whole save writes, never a mix or nothing, and the
// next save leaves no temporary file beside it.
#include "editor/model/terrain/terrain_file_writer.h"

#include "doc_test_support.h"
#include "support/write_step_kill.h"

namespace doc_test {
namespace {

TEST(SaveRouteEditsCrash, EveryChangedTileIsOldOrNewWhereverTheSaveIsKilled) {
    test_support::CrashFolder dir("doc_crash");
    fixtures::Installation inst = BuildDemo(dir / "MSTS");
    Doc d;
    d.app().settings.makeacePath = (dir / "MSTS" / "utils" / "makeace.exe").string();
    d.app().settings.tempBaseDirectory = (dir / "work").string();
    fs::create_directories(dir / "work");
    ASSERT_TRUE(d.Open(inst.root, "Demo"));
    std::vector<CTerrainTile>& tiles = d.doc.routeData.tiles.tiles;
    ASSERT_GE(tiles.size(), 2u);
    const fs::path folder = fs::path(tiles[0].terrainFile).parent_path();

    // Two tiles changed: the save writes both, one after the other.
    std::vector<std::pair<std::string, std::vector<unsigned char>>> oldFiles;
    for (const auto& name : test_support::NamesIn(folder))
        oldFiles.emplace_back(name, test_support::FileBytesOf(folder / name));
    std::vector<std::vector<unsigned char>> oldTiles, newTiles;
    for (int i = 0; i < 2; ++i) {
        oldTiles.push_back(test_support::FileBytesOf(tiles[i].terrainFile));
        tiles[i].patches[5].u = 0.25f + 0.25f * float(i);
        tiles[i].modified = true;
        const std::vector<std::uint8_t> encoded = EncodeTerrainFile(tiles[i]);
        newTiles.emplace_back(encoded.begin(), encoded.end());
        ASSERT_NE(newTiles.back(), oldTiles.back());
    }
    d.doc.SetModified(true);

    const int steps = test_support::KillAtEveryStep(
        [&] { test_support::ResetFolder(folder, oldFiles); },
        [&] { return d.doc.SaveRouteEdits(); },
        [&](int) {
            for (int i = 0; i < 2; ++i) {
                const auto now = test_support::FileBytesOf(tiles[i].terrainFile);
                EXPECT_TRUE(now == oldTiles[i] || now == newTiles[i])
                    << tiles[i].terrainFile << " holds " << now.size() << " bytes";
            }
            // The next save of the same files removes what the killed one left. (The tiles
            // are marked changed again after it, for the next run to kill.)
            EXPECT_TRUE(d.doc.SaveRouteEdits());
            for (int i = 0; i < 2; ++i) tiles[i].modified = true;
            d.doc.SetModified(true);
            std::set<std::string> expected;
            for (const auto& f : oldFiles) expected.insert(f.first);
            EXPECT_EQ(test_support::NamesIn(folder), expected);
            for (int i = 0; i < 2; ++i)
                EXPECT_EQ(test_support::FileBytesOf(tiles[i].terrainFile), newTiles[i]);
        });
    // Each tile: create, write, flush, close and rename its new file, flush the folder.
    EXPECT_GE(steps, 10);
}

}  // namespace
}  // namespace doc_test
