// Create Route Terrain on a disk that is full and on one that is read-only: a small tmpfs
// of this test's own (in a mount namespace of its own, so nothing else sees it), filled to
// the last byte or remounted read-only. The run says which tile and file it could not
// write, the system's reason and that the tile was kept; every tile is as it was and
// nothing is left in the folder. Where the system lets no test mount a file system, the
// same errors come from the platform's write-step hook on the first write or create, the
// calls a full or read-only disk fails (and the test says so).
#include <sched.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <sys/mount.h>

#include "tests/terrain_generator/app/runs/whole_tile_fixture.h"

#include "support/write_step_fault.h"

namespace {

namespace fs = std::filesystem;

// A tmpfs of `kilobytes` at `where`, in this process's own mount namespace.
bool MountSmallDisk(const fs::path& where, int kilobytes) {
    if (::unshare(CLONE_NEWNS) != 0) return false;
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    const std::string size = "size=" + std::to_string(kilobytes) + "k";
    return ::mount("tmpfs", where.c_str(), "tmpfs", 0, size.c_str()) == 0;
}

// Writes into `file` until the disk takes no more.
void FillDisk(const fs::path& file) {
    std::FILE* out = std::fopen(file.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::setvbuf(out, nullptr, _IONBF, 0);
    const std::string block(4096, 'x');
    while (std::fwrite(block.data(), 1, block.size(), out) == block.size()) {
    }
    for (;;)
        if (std::fwrite("x", 1, 1, out) != 1) break;
    std::fclose(out);
}

TEST(CreateRouteTerrainFullDisk, SaysWhichTileAndWhyAndKeepsEveryTile) {
    struct Case {
        const char* what;
        int error;
        const char* reason;
    };
    const Case cases[] = {
        {"a full disk", ENOSPC, "the disk is full"},
        {"a read-only disk", EROFS, "the disk is read-only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        whole_tiles::RouteRun r(0);
        const fs::path disk = r.inst.root() / "small-disk";
        fs::create_directories(disk);
        const bool mounted = MountSmallDisk(disk, 8192);
        std::optional<test_support::ScopedWriteFault> standIn;
        fs::path route = r.inst.route();
        if (mounted) {
            route = disk / "Demo";
            fs::copy(r.inst.route(), route, fs::copy_options::recursive);
            r.app.routeFolder = route.string();
            if (c.error == ENOSPC)
                FillDisk(disk / "filler");
            else
                ASSERT_EQ(::mount(nullptr, disk.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr),
                          0);
        } else {
            std::printf(
                "no tmpfs can be mounted here: the disk's error comes from the "
                "write-step hook\n");
            standIn.emplace(
                c.error == ENOSPC ? plat::WriteStepKind::Write : plat::WriteStepKind::Create,
                c.error, 1);
        }
        const fs::path tiles = route / "tiles";
        const auto before = test_support::NamesIn(tiles);

        EXPECT_EQ(r.Run(), ravok::RunOutcome::Stopped);
        const std::string first = r.Name(0);
        EXPECT_EQ(r.prompter.MessageTexts(),
                  std::vector<std::string>{"can't write tile " + first + ": " +
                                           (tiles / (first + "_y.raw")).string() + ": " + c.reason +
                                           ".\nThe tile was kept as it was."});
        EXPECT_EQ(r.app.updatedTileCount, 0);
        EXPECT_EQ(test_support::NamesIn(tiles), before) << "something was left behind";
        for (std::size_t i = 0; i < r.tiles(); ++i) {
            EXPECT_EQ(test_support::FileBytesOf(tiles / (r.Name(i) + "_y.raw")),
                      r.oldPairs[i].heights);
            EXPECT_EQ(test_support::FileBytesOf(tiles / (r.Name(i) + ".t")), r.oldPairs[i].terrain);
        }
        standIn.reset();
        if (mounted) ::umount2(disk.c_str(), MNT_DETACH);
    }
}

}  // namespace
