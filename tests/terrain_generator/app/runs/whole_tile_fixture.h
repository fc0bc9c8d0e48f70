// A route of two tiles with shading files and a grid over both, for the tests that stop a
// terrain run half-way (a kill, a failing call, a full or read-only disk) and then look at
// every tile: its heights and its terrain file must come from one run, the floor and
// scale in the terrain file being those of the run that wrote the heights, and its
// shading files must be there exactly when its heights are the old ones.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/prompts.h"
#include "terrain_generator/app/route/route_loading.h"
#include "terrain_generator/app/runs/create_terrain_run.h"
#include "terrain_generator/app/state/ravok2_app.h"
#include "terrain_generator/app/tile_writing/terrain_tokens.h"
#include "terrain_generator/input/grid/terrain_document.h"
#include "tests/terrain_generator/app/route/route_test_support.h"
#include "tests/terrain_generator/app/runs/run_test_doubles.h"

#include "support/write_step_kill.h"

namespace whole_tiles {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

// A tile's pair as one run left it.
struct Pair {
    Bytes heights, terrain;
};

inline std::pair<float, float> FloorAndScale(const Bytes& terrain) {
    const std::span<const std::uint8_t> t(terrain.data(), terrain.size());
    return {ravok::FloatTerrainToken(t, ravok::TerrainTokenId::Floor).value_or(-99999.f),
            ravok::FloatTerrainToken(t, ravok::TerrainTokenId::Scale).value_or(-1.f)};
}

struct RouteRun {
    route_test::TestInstallation inst{route_test::SmallRoute(2, 1)};
    plat::ScriptedPrompter prompter{[](const std::string&) {}};
    ravok::CRavok2Doc doc{prompter};
    run_test::TestWindows windows;
    ravok::CRavok2App app;
    std::vector<std::pair<std::string, Bytes>> oldFiles;
    std::vector<Pair> oldPairs, newPairs;
    std::set<std::string> written;  // the tile folder's names after a run that went through

    explicit RouteRun(int backup) {
        doc.SetStatusWindows(&windows);
        app.mstsPath = inst.root().string();
        app.routeFolder = inst.route().string();
        app.deleteBuffers = 1;
        app.backup = backup;
        ravok::LoadRouteTiles(app, doc.grid());
        EXPECT_EQ(app.routeTileCount(), 2);
        doc.grid() =
            writer_test::GeoGridOver(route_test::PlaceOf(inst.made.tiles[0]), 3.0, 200,
                                     [](double x, double y) { return 1500 + 0.01 * x - 0.02 * y; });
        for (const auto& name : test_support::NamesIn(folder()))
            oldFiles.emplace_back(name, test_support::FileBytesOf(folder() / name));
        for (std::size_t i = 0; i < tiles(); ++i) {
            oldPairs.push_back(PairOf(i));
            EXPECT_FALSE(OldOf(Name(i) + "_n.raw").empty()) << "the fixture has no shading file";
        }
        EXPECT_EQ(Run(), ravok::RunOutcome::Reported);
        for (std::size_t i = 0; i < tiles(); ++i) {
            newPairs.push_back(PairOf(i));
            EXPECT_NE(newPairs[i].heights, oldPairs[i].heights);
            EXPECT_NE(FloorAndScale(newPairs[i].terrain), FloorAndScale(oldPairs[i].terrain))
                << "the runs must differ in floor or scale to tell them apart";
        }
        written = test_support::NamesIn(folder());
        Reset();
    }

    fs::path folder() const { return inst.tiles(); }
    fs::path backupFolder() const { return inst.route() / "tiles_backup"; }
    std::size_t tiles() const { return inst.made.tiles.size(); }
    std::string Name(std::size_t i) const { return inst.made.tiles[i].name; }
    Pair PairOf(std::size_t i) const {
        return {test_support::FileBytesOf(folder() / (Name(i) + "_y.raw")),
                test_support::FileBytesOf(folder() / (Name(i) + ".t"))};
    }
    Bytes OldOf(const std::string& name) const {
        for (const auto& [n, bytes] : oldFiles)
            if (n == name) return bytes;
        return {};
    }

    // The route's tiles as before the first run; no backups.
    void Reset() {
        test_support::ResetFolder(folder(), oldFiles);
        fs::remove_all(backupFolder());
    }

    ravok::RunOutcome Run() {
        prompter = plat::ScriptedPrompter([](const std::string&) {});
        prompter.ExpectMessage(plat::Answer::Ok);  // the report, or the message that stops it
        return ravok::CreateRouteTerrain(app, doc);
    }

    // What the folders' next user (a run, or the editor opening the route) does first.
    void Recover() const {
        for (const fs::path& f : {folder(), backupFolder()}) {
            const plat::Recovery r = plat::RecoverReplacements(f);
            EXPECT_NE(r.outcome, plat::RecoveryOutcome::Failed) << f;
            EXPECT_NE(r.outcome, plat::RecoveryOutcome::InUse) << f;
        }
    }

    // Every tile is wholly old or wholly new: both files and the floor and scale of one run,
    // the shading files there exactly with the old heights. Answers how many are new.
    int CheckEveryTileWhole() const {
        int fresh = 0;
        for (std::size_t i = 0; i < tiles(); ++i) {
            SCOPED_TRACE(Name(i));
            const Pair now = PairOf(i);
            const bool oldHeights = now.heights == oldPairs[i].heights;
            const bool newHeights = now.heights == newPairs[i].heights;
            EXPECT_TRUE(oldHeights || newHeights)
                << "heights of " << now.heights.size() << " bytes";
            const Pair& run = newHeights ? newPairs[i] : oldPairs[i];
            EXPECT_EQ(FloorAndScale(now.terrain), FloorAndScale(run.terrain))
                << "the terrain file's floor " << FloorAndScale(now.terrain).first
                << " beside heights written with floor " << FloorAndScale(run.terrain).first;
            EXPECT_EQ(now.terrain, run.terrain) << "the terrain file is not the heights' run's";
            for (const char* shading : {"_n.raw", "_e.raw"}) {
                const fs::path file = folder() / (Name(i) + shading);
                if (newHeights) {
                    EXPECT_FALSE(fs::exists(file)) << shading << " beside new heights";
                } else if (!OldOf(Name(i) + shading).empty()) {
                    EXPECT_EQ(test_support::FileBytesOf(file), OldOf(Name(i) + shading))
                        << shading << " of the old heights was not kept";
                }
            }
            if (newHeights) ++fresh;
        }
        return fresh;
    }

    // With backups on, each backup pair is whole too: both copies of the old pair, or none.
    void CheckBackupsWhole() const {
        for (std::size_t i = 0; i < tiles(); ++i) {
            SCOPED_TRACE("backup of " + Name(i));
            const fs::path h = backupFolder() / (Name(i) + "_y.raw");
            const fs::path t = backupFolder() / (Name(i) + ".t");
            EXPECT_EQ(fs::exists(h), fs::exists(t));
            if (fs::exists(h)) {
                EXPECT_EQ(test_support::FileBytesOf(h), oldPairs[i].heights);
                EXPECT_EQ(test_support::FileBytesOf(t), oldPairs[i].terrain);
            }
        }
    }

    // The next run writes every tile whatever the stopped one left, and leaves nothing
    // behind: no temporary file, no journal, no old file's name.
    void CheckNextRunCleansUp() {
        EXPECT_EQ(Run(), ravok::RunOutcome::Reported);
        EXPECT_EQ(test_support::NamesIn(folder()), written);
        for (std::size_t i = 0; i < tiles(); ++i) {
            EXPECT_EQ(PairOf(i).heights, newPairs[i].heights);
            EXPECT_EQ(PairOf(i).terrain, newPairs[i].terrain);
        }
        if (app.backup == 1) {
            std::set<std::string> backups;
            for (std::size_t i = 0; i < tiles(); ++i) {
                backups.insert(Name(i) + "_y.raw");
                backups.insert(Name(i) + ".t");
            }
            EXPECT_EQ(test_support::NamesIn(backupFolder()), backups);
        }
    }
};

}  // namespace whole_tiles
