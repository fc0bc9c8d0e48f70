// Saving a tile's terrain file: the old file survives every failure byte for byte, and
// the failure is reported.
#include <signal.h>
#include <unistd.h>

#include <functional>

#include <gtest/gtest.h>
#include <sys/resource.h>

#include "editor/model/terrain/terrain_file_reader.h"
#include "editor/model/terrain/terrain_file_writer.h"
#include "tools/fixtures/installation/terrain_file_writer.h"

#include "terrain_test_support.h"

namespace tilvane {
namespace {

using namespace terrain_test;

// Two textures, with every other field left at the fixture's defaults; each test encodes this as
// the file already on disk.
fixtures::TerrainFileLayout FileLayout() {
    fixtures::TerrainFileLayout s;
    s.textures = {"grass.ace", "rock.ace"};
    return s;
}

// Sets the tile's name from the file stem and its path before reading, so the writer later has a
// name and a target; a failed read shows in readable and problem rather than in a return value.
CTerrainTile ReadTile(const fs::path& file) {
    CTerrainTile tile;
    tile.tileName = file.stem().string();
    tile.terrainFile = file;
    ReadTerrainFile(file, tile);
    return tile;
}

// Lowers the file-size limit for the scope, so writes past it fail as on a full disk.
class FileSizeLimit {
public:
    // Saves the current limits and ignores SIGXFSZ, so passing the limit makes the write fail
    // instead of ending the test process; then lowers only the soft limit and keeps the hard one.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Puts back both the saved limits and the earlier signal handler, so later cases and tests
    // write without a cap.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    sighandler_t oldHandler_;
};

TEST(TerrainFileWrite, FailuresLeaveTheOldFileAsItWasAndSaySo) {
    struct Case {
        const char* name;
        bool runsAsRoot;  // permissions do not stop root
        // Runs one save that must fail in the given folder and returns the writer's result, with
        // its message in error.
        std::function<bool(const fs::path& folder, CTerrainTile& tile, std::string& error)> write;
    };
    const Case cases[] = {
        {"a full disk", true,
         [](const fs::path& folder, CTerrainTile& tile, std::string& error) {
             // The cap lasts only for this lambda, so the test's own reads and writes before and
             // after it run without the cap.
             FileSizeLimit limit(512);
             return WriteTerrainFile(folder, tile, error);
         }},
        {"a read-only folder", false,
         [](const fs::path& folder, CTerrainTile& tile, std::string& error) {
             fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
             const bool ok = WriteTerrainFile(folder, tile, error);
             // Permissions come back before returning, so the file can be checked and the
             // temporary folder removed.
             fs::permissions(folder, fs::perms::owner_all);
             return ok;
         }},
        {"a folder where the file should be", true,
         [](const fs::path& folder, CTerrainTile& tile, std::string& error) {
             // The target sub is a folder that holds x, so it is not empty and cannot be
             // overwritten by a file.
             return WriteTerrainFileTo(folder / "sub", tile, error);
         }},
        {"a missing folder", true,
         [](const fs::path& folder, CTerrainTile& tile, std::string& error) {
             return WriteTerrainFile(folder / "gone", tile, error);
         }},
        {"a tile that was not readable", true,
         [](const fs::path& folder, CTerrainTile& tile, std::string& error) {
             // Marks the tile as damaged; the save must refuse it even though the file on disk
             // reads fine.
             tile.readable = false;
             tile.problem = "damaged";
             return WriteTerrainFile(folder, tile, error);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Root ignores the read-only bits, so that case would succeed and is skipped.
        if (!c.runsAsRoot && geteuid() == 0) continue;
        TempFolder temp;
        const fs::path file = temp.path() / "-0c4a1234.t";
        // The sub folder exists in every case; the listing check below lets folders through.
        fs::create_directories(temp.path() / "sub" / "x");
        const std::vector<std::uint8_t> old = fixtures::EncodeTerrainFile(FileLayout());
        WriteBytes(file, old);
        CTerrainTile tile = ReadTile(file);
        ASSERT_TRUE(tile.readable);
        tile.shaders[0].name = TerrainString(u"Changed");  // the save would change the file
        std::string error;
        EXPECT_FALSE(c.write(temp.path(), tile, error));
        EXPECT_FALSE(error.empty());
        // Byte equality with the old encoding shows nothing reached the file, since the changed
        // shader name would have altered it.
        EXPECT_EQ(ReadBytes(file), old);
        // Only the original file and folders may remain, so no temporary or partial file is left
        // beside it.
        for (const auto& entry : fs::directory_iterator(temp.path()))
            EXPECT_TRUE(entry.path() == file || entry.is_directory()) << entry.path();
    }
}

// The file on disk uses upper case while the tile's name is lower case, so a writer that built the
// path from the name would leave a second file beside the first.
TEST(TerrainFileWrite, ReplacesTheFileUnderTheNameItHas) {
    TempFolder temp;
    const fs::path file = temp.path() / "-0C4A1234.T";
    WriteBytes(file, fixtures::EncodeTerrainFile(FileLayout()));
    CTerrainTile tile = ReadTile(file);
    tile.tileName = "-0c4a1234";
    ASSERT_TRUE(tile.readable);
    tile.patches[3].shaderIndex = 1;
    std::string error;
    ASSERT_TRUE(WriteTerrainFile(temp.path(), tile, error)) << error;
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.path()), fs::directory_iterator()), 1);
    EXPECT_EQ(ReadBytes(file), EncodeTerrainFile(tile));
    EXPECT_EQ(ReadTile(file).patches[3].shaderIndex, 1);
}

// A file that does not exist reads as unreadable with this message, and saving that tile fails
// without creating the file.
TEST(TerrainFileWrite, MissingFileLeavesTheTileUnreadable) {
    TempFolder temp;
    CTerrainTile tile = ReadTile(temp.path() / "-0c4a1234.t");
    EXPECT_FALSE(tile.readable);
    EXPECT_EQ(tile.problem, "the file is missing");
    std::string error;
    EXPECT_FALSE(WriteTerrainFile(temp.path(), tile, error));
    EXPECT_FALSE(fs::exists(temp.path() / "-0c4a1234.t"));
}

}  // namespace
}  // namespace tilvane
