// Hostile and damaged input files through the terrain generator's own entry points: the
// start-up's read of the settings file, the route's marker file, and the single-value
// access to a tile's terrain file that the route check and the tile writers use. Each is
// refused at once or read within bounds; where the user is told, the message is checked
// as written. The oversized files are sparse, so they take no disk space.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/prompts.h"
#include "platform/settings/settings_store.h"
#include "terrain_generator/app/route/route_loading.h"
#include "terrain_generator/app/state/ravok2_app.h"
#include "terrain_generator/app/state/ravok2_app_settings.h"
#include "terrain_generator/app/tile_writing/terrain_tokens.h"
#include "tools/fixtures/installation/msts_text.h"
#include "tools/fixtures/installation/terrain_file_writer.h"

#include "support/pipe_stand_in.h"
#include "support/temp_folder.h"

namespace ravok {
namespace {

namespace fs = std::filesystem;

void WriteBytes(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<std::uint8_t> SmallTerrainFile() {
    fixtures::TerrainFileLayout layout;
    layout.gridCount = 64;
    layout.patchesPerSide = 4;
    layout.floor = -12.5f;
    layout.scale = 0.125f;
    layout.gridSpacing = 64;
    return fixtures::EncodeTerrainFile(layout);
}

TEST(HostileFiles, PipesInPlaceOfTheRoutesFilesAreRefusedAtOnce) {
    test_support::TempFolder dir("ravok_pipes");
    const fs::path markers = dir / "Demo.mkr";
    ASSERT_TRUE(test_support::MakePipeAt(markers));
    EXPECT_TRUE(test_support::ReturnsWithoutWaitingOn(markers, [&] {
        EXPECT_FALSE(ReadMarkerFile(markers).has_value());
    })) << "the marker file held the program";

    const fs::path tile = dir / "tile.t";
    ASSERT_TRUE(test_support::MakePipeAt(tile));
    float floor = 0;
    std::int32_t unused = 0;
    EXPECT_TRUE(test_support::ReturnsWithoutWaitingOn(tile, [&] {
        EXPECT_EQ(ReadTerrainToken(tile, TerrainTokenId::Floor, &floor, &unused), 0);
        EXPECT_EQ(WriteTerrainToken(tile, TerrainTokenId::Floor, &floor, &unused), 0);
    })) << "the terrain file held the program";
}

// A terrain file far larger than any tile's is not walked at all (a walk of 1 GiB took
// minutes); one of a real tile's size is read as before.
TEST(HostileFiles, AnOversizedTerrainFileIsNotWalked) {
    test_support::TempFolder dir("ravok_large_t");
    const fs::path tile = dir / "tile.t";
    WriteBytes(tile, SmallTerrainFile());
    float floor = 0;
    ASSERT_EQ(ReadTerrainToken(tile, TerrainTokenId::Floor, &floor, nullptr), 1);
    EXPECT_EQ(floor, -12.5f);
    fs::resize_file(tile, (std::uintmax_t(64) << 20) + 1);
    EXPECT_EQ(ReadTerrainToken(tile, TerrainTokenId::Floor, &floor, nullptr), 0);
    const float newFloor = 3;
    EXPECT_EQ(WriteTerrainToken(tile, TerrainTokenId::Floor, &newFloor, nullptr), 0);
}

// The settings file both programs share, damaged or far too large: start-up says what is
// wrong with it, naming it (and the line), instead of claiming there is no MSTS entry.
TEST(HostileFiles, ADamagedOrOversizedSettingsFileIsNamedNotTakenForAMissingEntry) {
    test_support::TempFolder dir("ravok_settings");
    const fs::path file = dir / "registry.reg";
    const std::string entry =
        "[HKLM\\Software\\Microsoft\\Microsoft Games\\Train Simulator\\1.0]\n"
        "\"Path\"=\"/srv/msts\"\n"
        "[HKCU\\SOFTWARE\\RAVOK]\n"
        "\"east\"=hex:0c,00,00,00\n";
    struct Case {
        const char* what;
        std::function<void()> write;
        std::string message;
        std::string mstsPath;
        int east;
    };
    const Case cases[] = {
        {"one line that cannot be read",
         [&] { std::ofstream(file, std::ios::binary) << entry << "\"elev\"=hex:zz\n"; },
         "The settings file " + file.string() +
             " has a line that cannot be read (line 5). It is kept as written; every other "
             "setting was read and is saved as usual.",
         "/srv/msts", 12},
        {"larger than the reader takes",
         [&] {
             std::ofstream(file, std::ios::binary) << entry;
             fs::resize_file(file, (std::uintmax_t(16) << 20) + 1);
         },
         "The settings file " + file.string() +
             " is larger than 16 MB and cannot be read: no settings are read from it or "
             "saved to it until it is repaired or removed.",
         "", 0},
    };
    for (const Case& c : cases) {
        c.write();
        plat::FileSettingsStore store(file);
        CRavok2App app;
        plat::ScriptedPrompter prompter([](const std::string& m) { ADD_FAILURE() << m; });
        prompter.ExpectMessage(plat::Answer::Ok);
        LoadStartUpSettings(app, store, prompter, dir.path().string());
        EXPECT_EQ(prompter.MessageTexts(), std::vector<std::string>{c.message}) << c.what;
        EXPECT_EQ(app.mstsPath, c.mstsPath) << c.what;
        EXPECT_EQ(app.east, c.east) << c.what;
    }
}

}  // namespace
}  // namespace ravok
