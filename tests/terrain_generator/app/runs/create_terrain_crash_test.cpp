// Create Route Terrain killed at each of its write steps, with backups off and on, over a
// route whose tiles carry shading files: every tile is then wholly old or wholly new (its
// heights and its terrain file from one run, the floor and scale in the terrain file
// those of the run that wrote the heights), no tile shows new heights beside the shading
// of its old ones (MSTS rebuilds a missing "_n.raw", never a stale one), and each backup
// pair is whole, as the folder's next user (the next run, or the editor opening the route)
// finds it once it has put back what the killed run left half-done. The next run writes
// every tile in full and leaves nothing behind.
#include <gtest/gtest.h>

#include "tests/terrain_generator/app/runs/whole_tile_fixture.h"

namespace {

TEST(CreateRouteTerrainCrash, EveryTileIsWhollyOldOrNewWhereverTheRunIsKilled) {
    for (const int backup : {0, 1}) {
        SCOPED_TRACE(backup ? "backups on" : "backups off");
        whole_tiles::RouteRun r(backup);
        int sawOld = 0, sawNew = 0;
        const int steps = test_support::KillAtEveryStep(
            [&] { r.Reset(); },
            [&] { return r.Run() == ravok::RunOutcome::Reported && r.app.updatedTileCount == 2; },
            [&](int) {
                r.Recover();
                const int fresh = r.CheckEveryTileWhole();
                (fresh == 0 ? sawOld : sawNew) += 1;
                if (backup) r.CheckBackupsWhole();
                r.CheckNextRunCleansUp();
            });
        // Two tiles of two files each, their shading files, and the commit's journal.
        EXPECT_GE(steps, 12);
        // Kills before the commit's end put the old tiles back; after it, the new stay.
        EXPECT_GT(sawOld, 0);
        EXPECT_GT(sawNew, 0);
    }
}

}  // namespace
