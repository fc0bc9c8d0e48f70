// Opening a route whose tiles a terrain run was writing when it was killed: the open puts
// back what the run left half-done before it reads a tile, so every tile it shows has its
// heights and its terrain file from one run, and no temporary file of the run stays.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files.h"

#include "doc_test_support.h"
#include "support/write_step_kill.h"

namespace doc_test {
namespace {

using Bytes = std::vector<unsigned char>;

TEST(OpenRoute, PutsBackTheTilesOfARunKilledHalfWay) {
    test_support::CrashFolder dir("doc_recover");
    const fixtures::Installation inst = BuildDemo(dir / "MSTS");
    const fs::path tiles = inst.routeFolder / "tiles";
    ASSERT_GE(inst.tiles.size(), 2u);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < 2; ++i) {
        names.push_back(inst.tiles[i].name + "_y.raw");
        names.push_back(inst.tiles[i].name + ".t");
    }
    std::vector<Bytes> before, after;
    for (const std::string& n : names) {
        before.push_back(test_support::FileBytesOf(tiles / n));
        after.push_back(before.back());
        after.back().push_back(0x5a);  // a run's new files, told apart by their length
    }
    const auto restore = [&] {
        for (const auto& n : test_support::NamesIn(tiles))
            if (n.front() == '.') fs::remove(tiles / n);
        for (std::size_t i = 0; i < names.size(); ++i)
            test_support::PutFileBytes(tiles / names[i], before[i]);
    };
    // The two tiles' four files committed as one, as a terrain run commits them.
    const auto run = [&] {
        plat::FileReplacementBatch batch(tiles);
        for (std::size_t i = 0; i < names.size(); ++i)
            if (!batch.Add(tiles / names[i], after[i].data(), after[i].size())) return false;
        return batch.Commit();
    };
    const int steps = test_support::KillAtEveryStep(restore, run, [&](int) {
        Doc d;
        ASSERT_TRUE(d.Open(inst.root, "Demo"));
        for (std::size_t i = 0; i < names.size(); i += 2) {
            SCOPED_TRACE(names[i]);
            const auto heights = test_support::FileBytesOf(tiles / names[i]);
            const auto terrain = test_support::FileBytesOf(tiles / names[i + 1]);
            EXPECT_TRUE((heights == before[i] && terrain == before[i + 1]) ||
                        (heights == after[i] && terrain == after[i + 1]))
                << "a tile's heights beside the terrain file of another run";
        }
        for (const auto& n : test_support::NamesIn(tiles))
            EXPECT_NE(n.front(), '.') << n << " stayed after the open";
    });
    EXPECT_GE(steps, 12);
}

}  // namespace
}  // namespace doc_test
