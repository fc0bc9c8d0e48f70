// Create Route Terrain with each write, flush, close, rename, link and removal failing in
// turn (with the errors of a full disk and of a broken one), backups off and on: every
// tile is then wholly old or wholly new, the run says which tile and file failed, the
// system's reason and that the tiles were kept, never reports success after a failed
// flush, and the next run writes every tile and leaves nothing behind.
#include <cerrno>
#include <string>

#include <gtest/gtest.h>

#include "tests/terrain_generator/app/runs/whole_tile_fixture.h"

#include "support/write_step_fault.h"

namespace {

using plat::WriteStepKind;

TEST(CreateRouteTerrainFaults, EveryTileIsWhollyOldOrNewWhicheverCallFails) {
    struct Case {
        WriteStepKind kind;
        int error;
        const char* reason;  // as the message says it
    };
    const Case cases[] = {
        {WriteStepKind::Write, ENOSPC, "the disk is full"},
        {WriteStepKind::Write, EIO, "an I/O error"},
        {WriteStepKind::Sync, EIO, "an I/O error"},
        {WriteStepKind::Sync, ENOSPC, "the disk is full"},
        {WriteStepKind::Close, EIO, "an I/O error"},
        {WriteStepKind::Rename, EIO, "an I/O error"},
        {WriteStepKind::Rename, EROFS, "the disk is read-only"},
        {WriteStepKind::Create, ENOSPC, "the disk is full"},
        {WriteStepKind::Link, EIO, "an I/O error"},
        {WriteStepKind::Remove, EIO, "an I/O error"},
    };
    for (const int backup : {0, 1}) {
        whole_tiles::RouteRun r(backup);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(backup ? "backups on, " : "backups off, ") +
                         test_support::KindName(c.kind) + " failing with " + c.reason);
            ravok::RunOutcome outcome{};
            const int calls = test_support::FailAtEveryCall(
                c.kind, c.error, [&] { r.Reset(); }, [&] { outcome = r.Run(); },
                [&](int) {
                    const int fresh = r.CheckEveryTileWhole();
                    if (backup) r.CheckBackupsWhole();
                    const auto texts = r.prompter.MessageTexts();
                    if (outcome == ravok::RunOutcome::Reported) {
                        // Only a removal of what is no longer needed may fail unseen.
                        EXPECT_EQ(c.kind, WriteStepKind::Remove) << "success after a failure";
                        EXPECT_EQ(fresh, 2);
                        EXPECT_EQ(r.app.updatedTileCount, 2);
                    } else {
                        EXPECT_EQ(fresh, r.app.updatedTileCount) << "the count is not the truth";
                        ASSERT_FALSE(texts.empty());
                        const std::string& said = texts.back();
                        EXPECT_NE(said.find(std::string(": ") + c.reason + ".\n"),
                                  std::string::npos)
                            << said;
                        EXPECT_TRUE(said.find("was kept as it was") != std::string::npos ||
                                    said.find("were kept as they were") != std::string::npos ||
                                    said.find("No tile has been written.") != std::string::npos)
                            << said;
                        EXPECT_EQ(said.find("can't find tile floor"), std::string::npos) << said;
                    }
                    r.CheckNextRunCleansUp();
                });
            EXPECT_GT(calls, 0);
        }
    }
}

}  // namespace
