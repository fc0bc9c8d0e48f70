/*
 * Tests Create Route Terrain and Create Terrain To Directory on a generated route of three tiles
 * in a row. Each test builds a RunFixture, changes the selection, grid, backup flag or the files
 * on disk, scripts every answer the prompter must give, runs the command, and then checks four
 * things: snapshots of the tile files, the messages word for word, the app's counters, and the
 * TestWindows progress record. Changed reduces two snapshots to one flag per tile, so the
 * expectations read as "which tiles were written".
 */
#include <memory>

#include <gtest/gtest.h>

#include "platform/progress.h"
#include "platform/prompts.h"
#include "terrain_generator/app/route/route_loading.h"
#include "terrain_generator/app/runs/create_terrain_run.h"
#include "terrain_generator/app/state/ravok2_app.h"
#include "terrain_generator/input/grid/status_windows.h"
#include "terrain_generator/input/grid/terrain_document.h"
#include "tests/terrain_generator/app/route/route_test_support.h"
#include "tests/terrain_generator/app/runs/run_test_doubles.h"

namespace {

namespace fs = std::filesystem;
using plat::Answer;
using ravok::RunOutcome;
using route_test::Files;
using route_test::Snapshot;

using run_test::TestWindows;

// The run's message, word for word: a changed text must fail here.
constexpr std::string_view kWrongTileSize =
    "File size is not correct for a Standard Terrain Tile.\nTerrain Generation may corrupt the "
    "tiles.\nContinue?";

// A generated route of three tiles in a row, loaded, with a grid over the first tile
// only.
struct RunFixture {
    route_test::TestInstallation inst;
    // Any message or question the test has not scripted becomes a test failure through this
    // callback. Every prompt a run shows must therefore be matched by an ExpectMessage, ExpectOpen
    // or ExpectCancel.
    plat::ScriptedPrompter prompter{[](const std::string& m) { ADD_FAILURE() << m; }};
    // The document holds the prompter given here, and members are built in declaration order. So
    // prompter must stay declared above doc.
    ravok::CRavok2Doc doc{prompter};
    TestWindows windows;
    ravok::CRavok2App app;

    // The status windows are attached and both paths are set before LoadRouteTiles is given the
    // app. The grid over tile 0 only replaces the document's grid after the load, so the loaded
    // tile list does not depend on it.
    RunFixture() {
        doc.SetStatusWindows(&windows);
        app.mstsPath = inst.root().string();
        app.routeFolder = inst.route().string();
        ravok::LoadRouteTiles(app, doc.grid());
        doc.grid() = route_test::GridInside(inst.made.tiles[0]);
    }
    // Looks a tile up by its height file name. If no tile matches, it records a failure and
    // returns the first tile so the test can go on, which needs routeTiles to be non-empty.
    ravok::RouteTile& Tile(std::size_t i) {
        for (ravok::RouteTile& t : app.routeTiles)
            if (t.fileName == inst.HeightFile(i)) return t;
        ADD_FAILURE() << "no tile " << i;
        return app.routeTiles.front();
    }
    // Which of the three tiles differ between two snapshots of the tile folder.
    std::vector<bool> Changed(const Snapshot& before, const Snapshot& after) const {
        std::vector<bool> changed;
        for (const auto& tile : inst.made.tiles) {
            bool differs = false;
            for (const char* suffix : {"_y.raw", ".t", "_n.raw"}) {
                const std::string name = tile.name + suffix;
                const auto b = before.find(name), a = after.find(name);
                // A file that is present in one snapshot and missing from the other counts as a
                // difference, and so do different bytes. For example, a run that only creates tile
                // 0's "_n.raw" still marks tile 0 as changed.
                if ((b == before.end()) != (a == after.end()) ||
                    (b != before.end() && b->second != a->second))
                    differs = true;
            }
            changed.push_back(differs);
        }
        return changed;
    }
    std::vector<std::string> Messages() const { return prompter.MessageTexts(); }
};

// Tile 0 lies in the grid and is written; tile 1 is selected but outside the grid and is skipped.
// Tile 2 is deselected, and the report shows that it is counted neither as updated nor as skipped.
TEST(CreateRouteTerrain, WritesTheSelectedTilesSkipsThoseOutsideTheGridAndReports) {
    RunFixture f;
    f.Tile(2).selected = 0;
    const Snapshot before = Files(f.inst.tiles());
    f.prompter.ExpectMessage(Answer::Ok);

    EXPECT_EQ(ravok::CreateRouteTerrain(f.app, f.doc), RunOutcome::Reported);
    EXPECT_EQ(f.Changed(before, Files(f.inst.tiles())), (std::vector<bool>{true, false, false}));
    ASSERT_EQ(f.Messages(), (std::vector<std::string>{"1 tiles updated, 1 tiles skipped"}));
    EXPECT_EQ(f.prompter.shown()[0].caption, "Extraction Report");
    EXPECT_EQ(f.app.updatedTileCount, 1);
    EXPECT_EQ(f.app.skippedTileCount, 1);
    EXPECT_EQ(f.windows.opened, (std::vector<std::string>{"Updating Tiles"}));
    EXPECT_EQ(f.windows.progress.texts.front(), "Reading terrain data.");
    EXPECT_EQ(f.windows.progress.text(), "1 tiles updated, 1 tiles skipped");
    // The progress pumps once for each tile of the route list, the deselected one included.
    EXPECT_EQ(f.windows.progress.pumps, 3) << "one pump per tile of the list";
    EXPECT_EQ(f.windows.progress.position(), 100);
    EXPECT_FALSE(f.app.busy());
    // The run changes no route state.
    EXPECT_EQ(f.app.routeTileCount(), 3);
    EXPECT_EQ(f.Tile(2).selected, 0);
}

// With nothing selected the report counts no tile at all. Every progress position the window saw
// is 0, and no file under the route changes.
TEST(CreateRouteTerrain, EveryTileDeselectedWritesNothingAndReportsNoTiles) {
    RunFixture f;
    for (auto& t : f.app.routeTiles) t.selected = 0;
    const Snapshot before = Files(f.inst.route());
    f.prompter.ExpectMessage(Answer::Ok);
    EXPECT_EQ(ravok::CreateRouteTerrain(f.app, f.doc), RunOutcome::Reported);
    EXPECT_EQ(Files(f.inst.route()), before);
    EXPECT_EQ(f.Messages(), (std::vector<std::string>{"0 tiles updated, 0 tiles skipped"}));
    for (int p : f.windows.progress.positions) EXPECT_EQ(p, 0);
}

// Tiles 0 and 2 are selected; only tile 0 lies in the grid. The backup must hold both tiles as
// they were, so backups follow the selection and not the grid.
TEST(CreateRouteTerrain, BackupsHoldExactlyTheSelectedTilesAsTheyWereBeforeTheRun) {
    RunFixture f;
    f.app.backup = 1;
    f.Tile(1).selected = 0;
    // A copy of an earlier run is replaced.
    fs::create_directories(f.inst.route() / "tiles_backup");
    // A stale two-byte copy from an earlier run must end up replaced by the tile's current height
    // file.
    terrain_test::WriteBytes(f.inst.route() / "tiles_backup" / f.inst.HeightFile(0), {9, 9});
    const Snapshot before = Files(f.inst.tiles());
    f.prompter.ExpectMessage(Answer::Ok);

    EXPECT_EQ(ravok::CreateRouteTerrain(f.app, f.doc), RunOutcome::Reported);
    Snapshot expected;
    // Only the height and terrain files of the selected tiles 0 and 2 are expected in the backup.
    // Tile 1's files and the "_n.raw" shading files are not.
    for (std::size_t i : {0, 2})
        for (const std::string& name : {f.inst.HeightFile(i), f.inst.made.tiles[i].name + ".t"})
            expected[name] = before.at(name);
    EXPECT_EQ(Files(f.inst.route() / "tiles_backup"), expected);
    EXPECT_TRUE(f.Changed(before, Files(f.inst.tiles()))[0]) << "the tile was not written";
    EXPECT_NE(std::find(f.windows.progress.texts.begin(), f.windows.progress.texts.end(),
                        "Backing-up tiles"),
              f.windows.progress.texts.end());
}

TEST(CreateRouteTerrain, AFailedBackupStopsTheRunBeforeAnyTileIsWritten) {
    struct Case {
        const char* what;
        std::function<void(RunFixture&)> breakBackup;
    } cases[] = {
        {"the backup folder cannot be made",
         [](RunFixture& f) { terrain_test::WriteBytes(f.inst.route() / "tiles_backup", {1}); }},
        {"the last tile's terrain file is missing",
         [](RunFixture& f) {
             // Only the last tile loses its terrain file. The earlier tiles could still be backed
             // up, so an unchanged tile folder shows that the backups are all made before any tile
             // is written.
             fs::remove(f.inst.tiles() / (f.app.routeTiles.back().fileName.substr(0, 9) + ".t"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunFixture f;
        f.app.backup = 1;
        c.breakBackup(f);
        const Snapshot before = Files(f.inst.tiles());
        f.prompter.ExpectMessage(Answer::Ok);
        EXPECT_EQ(ravok::CreateRouteTerrain(f.app, f.doc), RunOutcome::Stopped);
        EXPECT_EQ(Files(f.inst.tiles()), before) << "a tile was written without its backup";
        ASSERT_EQ(f.Messages().size(), 1u);
        // The message must begin with this text; rfind with position 0 tests for a prefix only.
        EXPECT_EQ(f.Messages()[0].rfind("Can't back up the tile file ", 0), 0u) << f.Messages()[0];
        EXPECT_NE(f.Messages()[0].find("No tile has been written."), std::string::npos);
        EXPECT_EQ(f.app.updatedTileCount, 0);
        EXPECT_EQ(f.app.routeTileCount(), 3);
    }
}

// Tile 1's terrain file is removed, so the writer refuses that tile. Its own message is shown
// instead of a report, and tile 2, which comes after it in the list, must stay untouched.
TEST(CreateRouteTerrain, AWriterRefusalStopsTheRunWithoutAReport) {
    RunFixture f;
    // The grid covers the first two tiles; the second cannot be written.
    f.doc.grid() = writer_test::GeoGridOver(route_test::PlaceOf(f.inst.made.tiles[1]), 3.0, 2000,
                                            [](double, double) { return 1500.0; });
    fs::remove(f.inst.tiles() / (f.inst.made.tiles[1].name + ".t"));
    const Snapshot before = Files(f.inst.tiles());
    f.prompter.ExpectMessage(Answer::Ok);
    EXPECT_EQ(ravok::CreateRouteTerrain(f.app, f.doc), RunOutcome::Stopped);
    EXPECT_EQ(f.Messages(), (std::vector<std::string>{"can't find tile gridcount"}));
    const std::vector<bool> changed = f.Changed(before, Files(f.inst.tiles()));
    EXPECT_FALSE(changed[1]);
    EXPECT_FALSE(changed[2]) << "the run went on after the refusal";
}

// The run queues its tiles' files and writes them together: the files it leaves are
// byte for byte those of one writer call per tile, with no temporary file left over, and
// a run stopped by a refusal still writes the tiles done before it.
TEST(CreateRouteTerrain, QueuedTilesAreWrittenAsByTheWriterAloneAndBeforeAStop) {
    RunFixture f;
    f.doc.grid() =
        writer_test::GeoGridOver(route_test::PlaceOf(f.inst.made.tiles[1]), 3.0, 2000,
                                 [](double x, double y) { return 1500.0 + 0.01 * x - 0.02 * y; });
    // Builds the reference: a copy of the tile folder in which each tile is written by one direct
    // GenerateTileTerrain call. The calls use a separate prompter that fails on any prompt, and
    // the same writer settings the app would pass.
    const fs::path copy = f.inst.root() / "tiles_by_writer";
    fs::copy(f.inst.tiles(), copy);
    ravok::TileRunCounters counters;
    plat::ScriptedPrompter quiet([](const std::string& m) { ADD_FAILURE() << m; });
    for (const auto& tile : f.inst.made.tiles) {
        std::string name = tile.name + "_y.raw";
        ASSERT_EQ(ravok::GenerateTileTerrain(copy, name, f.doc.grid(), quiet, 0,
                                             ravok::TileWriterSettingsOf(f.app), counters),
                  1);
    }
    f.prompter.ExpectMessage(Answer::Ok);
    EXPECT_EQ(ravok::CreateRouteTerrain(f.app, f.doc), RunOutcome::Reported);
    // At least two tiles lie under this grid, so the queued run writes more than one tile in a
    // single pass.
    EXPECT_GE(counters.updatedTileCount, 2);
    EXPECT_EQ(f.app.updatedTileCount, counters.updatedTileCount);
    EXPECT_EQ(Files(f.inst.tiles()), Files(copy));

    // Second half: a flat grid and a missing terrain file for tile 1 make the writer refuse tile
    // 1. Tile 0, queued before the refusal, must still reach the disk.
    const Snapshot before = Files(f.inst.tiles());
    f.doc.grid() = writer_test::GeoGridOver(route_test::PlaceOf(f.inst.made.tiles[1]), 3.0, 2000,
                                            [](double, double) { return 900.0; });
    fs::remove(f.inst.tiles() / (f.inst.made.tiles[1].name + ".t"));
    f.prompter.ExpectMessage(Answer::Ok);
    EXPECT_EQ(ravok::CreateRouteTerrain(f.app, f.doc), RunOutcome::Stopped);
    const std::vector<bool> changed = f.Changed(before, Files(f.inst.tiles()));
    EXPECT_TRUE(changed[0]) << "the tile before the refusal is written";
    EXPECT_FALSE(changed[2]);
    // No file whose name starts with a dot may remain. That is how this test detects a leftover
    // temporary file.
    for (const auto& [name, bytes] : Files(f.inst.tiles())) EXPECT_NE(name.front(), '.') << name;
}

// The busy scope and the empty grid are each refused with NotReady before anything is shown. No
// window opens and no prompt is raised.
TEST(CreateRouteTerrain, RefusedWithoutGridOrTilesOrWhileAnotherRunGoesOn) {
    RunFixture f;
    {
        ravok::LongCommandScope running(f.app);
        EXPECT_EQ(ravok::CreateRouteTerrain(f.app, f.doc), RunOutcome::NotReady);
    }
    f.doc.grid() = ravok::ElevationGrid{};
    EXPECT_EQ(ravok::CreateRouteTerrain(f.app, f.doc), RunOutcome::NotReady);
    EXPECT_TRUE(f.windows.opened.empty());
    EXPECT_TRUE(f.prompter.shown().empty());
}

// The directory command on the route's own "tiles" folder.
struct DirectoryCase {
    const char* what;
    std::function<void(RunFixture&)> setUp;
    std::vector<Answer> answers;  // to the messages, in order
    RunOutcome outcome;
    // The first message may only be known after setup, because it names fixture paths.
    std::vector<std::string> messages;  // a first "": the one naming tile 0's twin
    std::vector<bool> changed;
};

TEST(CreateTerrainToDirectory, WritesTheFoldersTilesAndReports) {
    // Grid edges: 35 seconds inside the outer east and west edges, and 5 seconds inside the
    // overlap of the two tiles' north and south edges, with a 3-second spacing. For example, with
    // tile 0 spanning 0 to 360 seconds and tile 1 spanning 360 to 720, west is 35 and columns is
    // int(650/3)+1 = 217, so the last column sits at 683.
    const auto overTwo = [](RunFixture& f) {
        // A grid over the first two tiles of the row.
        const auto a = writer_test::TileGeoBox(route_test::PlaceOf(f.inst.made.tiles[0]));
        const auto b = writer_test::TileGeoBox(route_test::PlaceOf(f.inst.made.tiles[1]));
        const double west = a.west * 3600 + 35, south = std::max(a.south, b.south) * 3600 + 5;
        const int columns = int((b.east * 3600 - 35 - west) / 3) + 1;
        const int rows = int((std::min(a.north, b.north) * 3600 - 5 - south) / 3) + 1;
        f.doc.grid() = writer_test::MakeGrid(true, west, south, 3, columns, rows,
                                             [](double, double) { return 2000.0; });
    };
    const DirectoryCase cases[] = {
        {"one of three outside the grid",
         overTwo,
         {Answer::Ok},
         RunOutcome::Reported,
         {"2 tiles updated, 1 tiles skipped"},
         {true, true, false}},
        {"a name that is no tile name",
         [&](RunFixture& f) {
             overTwo(f);
             // No size question is scripted for this file, so the test expects it to be refused by
             // its name alone. It is then named in its own message and counted among the skipped.
             terrain_test::WriteBytes(f.inst.tiles() / "notes_y.raw",
                                      std::vector<std::uint8_t>(131072));
         },
         {Answer::Ok, Answer::Ok},
         RunOutcome::Reported,
         {"These files are not MSTS terrain tiles and are skipped:\nnotes_y.raw",
          "2 tiles updated, 2 tiles skipped"},
         {true, true, false}},
        // One tile in two spellings of its ending: written once, under the spelling a
        // lookup finds, the other named and counted as skipped.
        {"a height file beside its twin in other letter case",
         [&](RunFixture& f) {
             overTwo(f);
             // A copy of tile 0's height file with its ending in capitals. The expected message,
             // filled in at the check below, says the capitalised twin is the one used.
             const std::string twin = f.inst.made.tiles[0].name + "_Y.RAW";
             fs::copy_file(f.inst.tiles() / f.inst.HeightFile(0), f.inst.tiles() / twin);
         },
         {Answer::Ok, Answer::Ok},
         RunOutcome::Reported,
         {"", "2 tiles updated, 2 tiles skipped"},
         {true, true, false}},
        {"cancel at the size question of the first file",
         [&](RunFixture& f) {
             overTwo(f);
             // Both written tiles are shrunk, but Cancel at the first size question ends the run.
             // So only one message is shown and no tile changes.
             fs::resize_file(f.inst.tiles() / f.inst.HeightFile(0), 1000);
             fs::resize_file(f.inst.tiles() / f.inst.HeightFile(1), 1000);
         },
         {Answer::Cancel},
         RunOutcome::Cancelled,
         {std::string(kWrongTileSize)},
         {false, false, false}},
        {"OK at the size question goes on with the file",
         [&](RunFixture& f) {
             overTwo(f);
             // Only tile 0 is shrunk. Answering OK lets the tile be written anyway, and tile 2
             // stays skipped because it lies outside the grid.
             fs::resize_file(f.inst.tiles() / f.inst.HeightFile(0), 1000);
         },
         {Answer::Ok, Answer::Ok},
         RunOutcome::Reported,
         {std::string(kWrongTileSize), "2 tiles updated, 1 tiles skipped"},
         {true, true, false}},
    };
    for (const DirectoryCase& c : cases) {
        SCOPED_TRACE(c.what);
        RunFixture f;
        c.setUp(f);
        const Snapshot before = Files(f.inst.tiles());
        // The user picks tile 2's file, yet tiles 0 and 1 are the ones written. The command works
        // on every tile file in the picked file's folder.
        f.prompter.ExpectOpen({(f.inst.tiles() / f.inst.HeightFile(2)).string()});
        for (Answer a : c.answers) f.prompter.ExpectMessage(a);

        EXPECT_EQ(ravok::CreateTerrainToDirectory(f.app, f.doc), c.outcome);
        std::vector<std::string> messages = c.messages;
        if (!messages.empty() && messages[0].empty())
            messages[0] =
                "These files have the same name as another tile file but for letter "
                "case and are skipped:\n" +
                f.inst.HeightFile(0) + " (" + f.inst.made.tiles[0].name + "_Y.RAW is used)";
        EXPECT_EQ(f.Messages(), messages);
        EXPECT_EQ(f.Changed(before, Files(f.inst.tiles())), c.changed);
        EXPECT_EQ(f.prompter.remaining(), 0u);
        EXPECT_EQ(f.windows.opened, (std::vector<std::string>{"Generating Tiles"}));
        const auto& open = f.prompter.shown().front().open;
        ASSERT_TRUE(open);
        EXPECT_EQ(open->title, "Select MSTS Route Tile");
        EXPECT_EQ(open->defaultExtension, "RAW");
        // The chooser opens in the installation's Routes folder.
        EXPECT_EQ(open->initialFolder, f.inst.root().string() + "/Routes/");
    }
}

// A cancelled chooser returns Cancelled before any window opens. A folder whose only file is
// "x.raw" stops with the search pattern in the message and leaves that file alone.
TEST(CreateTerrainToDirectory, AFolderWithoutTileFilesOrACancelledChooserWritesNothing) {
    RunFixture f;
    const fs::path other = f.inst.root() / "empty";
    fs::create_directories(other);
    terrain_test::WriteBytes(other / "x.raw", {1});
    f.prompter.ExpectCancel(plat::ScriptedPrompter::Kind::OpenFiles);
    EXPECT_EQ(ravok::CreateTerrainToDirectory(f.app, f.doc), RunOutcome::Cancelled);
    EXPECT_TRUE(f.windows.opened.empty());

    f.prompter.ExpectOpen({(other / "x.raw").string()});
    f.prompter.ExpectMessage(Answer::Ok);
    EXPECT_EQ(ravok::CreateTerrainToDirectory(f.app, f.doc), RunOutcome::Stopped);
    EXPECT_EQ(f.Messages(), (std::vector<std::string>{(other / "*_y.raw").string() +
                                                      "  Can't locat _y.raw tile files."}));
    EXPECT_EQ(Files(other).size(), 1u);
}

TEST(CreateTerrainToDirectory, BackupsAreMadeBeforeTheFirstTileIsWritten) {
    RunFixture f;
    f.app.backup = 1;
    const Snapshot before = Files(f.inst.tiles());
    // At the first pump one tile has been written; by then every backup must exist.
    Snapshot backupsAtFirstPump;
    // Records the backup folder on a pump while nothing has been recorded yet. Here the backup
    // folder lies inside the chosen tiles folder, not beside it under the route.
    f.windows.progress.onPump = [&] {
        if (backupsAtFirstPump.empty()) backupsAtFirstPump = Files(f.inst.tiles() / "tiles_backup");
    };
    f.prompter.ExpectOpen({(f.inst.tiles() / f.inst.HeightFile(0)).string()});
    f.prompter.ExpectMessage(Answer::Ok);
    EXPECT_EQ(ravok::CreateTerrainToDirectory(f.app, f.doc), RunOutcome::Reported);
    Snapshot expected;
    for (std::size_t i = 0; i < 3; ++i)
        for (const std::string& name : {f.inst.HeightFile(i), f.inst.made.tiles[i].name + ".t"})
            expected[name] = before.at(name);
    // The backups hold all three tiles as they were, since the whole folder is processed; only
    // height and terrain files are included.
    EXPECT_EQ(backupsAtFirstPump, expected);
    EXPECT_EQ(Files(f.inst.tiles() / "tiles_backup"), expected);
}

}  // namespace
