// The distant-mountain steps that copy tiles between the route's lo_tiles and the
// temporary route, killed at each write step and with each write, flush, close, rename
// and link failing in turn: Step 3 (its heights into lo_tiles, then the copies into the
// temporary route) and Step 5 (the tiles and their buffers back into lo_tiles). Every
// tile is then wholly old or wholly new on both sides, no tile of the temporary route
// has one file of its pair without the other, and the next run leaves nothing behind.
#include <algorithm>
#include <cerrno>
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "terrain_generator/app/runs/distant_mountain_steps.h"
#include "tests/terrain_generator/app/runs/distant_mountain_test_support.h"

#include "support/write_step_fault.h"
#include "support/write_step_kill.h"

namespace {

namespace fs = std::filesystem;
using plat::WriteStepKind;
using ravok::RunOutcome;
using Bytes = std::vector<unsigned char>;
using Files = std::map<std::string, Bytes>;

// The visible files of a folder (hidden ones are the commits' own).
Files Visible(const fs::path& folder) {
    Files files;
    for (const std::string& name : test_support::NamesIn(folder))
        if (name.front() != '.') files[name] = test_support::FileBytesOf(folder / name);
    return files;
}

void Restore(const fs::path& folder, const Files& files) {
    test_support::ResetFolder(
        folder, std::vector<std::pair<std::string, Bytes>>(files.begin(), files.end()));
}

// `now`'s files of tile `stem` are all those of `a` or all those of `b`.
void ExpectTileFrom(const Files& now, const std::string& stem, const Files& a, const Files& b,
                    const char* what) {
    const auto of = [&](const Files& f) {
        Files t;
        for (const auto& [name, bytes] : f)
            if (name.rfind(stem, 0) == 0) t[name] = bytes;
        return t;
    };
    const Files mine = of(now);
    EXPECT_TRUE(mine == of(a) || mine == of(b))
        << what << ": tile " << stem << " is torn (" << mine.size() << " files)";
}

struct Step3Run : dm_test::RouteFixture {
    Files oldLoTiles, newLoTiles, copies;
    std::vector<std::string> stems;

    Step3Run() : RouteFixture(dm_test::AlignedRoute(6, 2)) {
        const auto& first = inst.made.distantTiles.at(0);
        writer_test::TilePlace area = dm_test::DistantPlaceOf(first);
        area.size = 6;
        const writer_test::GeoBox box = writer_test::TileGeoBox(area);
        doc.grid() = writer_test::MakeGrid(
            true, box.west * 3600 + 2, box.south * 3600 - 30, 3.0,
            int((box.east - box.west) * 3600 / 3) + 20,
            int((box.north - box.south) * 3600 / 3) + 20, [](double x, double y) {
                return 2000 + 80 * std::sin(x / 90) + 60 * std::cos(y / 70);
            });
        app.temporarypath = temporary.string();
        app.deleteBuffers = 1;
        for (const auto& t : inst.made.distantTiles) stems.push_back(t.name);
        // Shading files to be removed with the old heights.
        for (const std::string& stem : stems)
            test_support::PutFileBytes(loTiles() / (stem + "_n.raw"), Bytes(2048, 7));
        oldLoTiles = Visible(loTiles());
        EXPECT_EQ(Run(), RunOutcome::Reported);
        newLoTiles = Visible(loTiles());
        copies = Visible(temporaryTiles());
        EXPECT_EQ(copies.size(), 2 * stems.size());
        for (const std::string& stem : stems)
            EXPECT_NE(newLoTiles.at(stem + "_y.raw"), oldLoTiles.at(stem + "_y.raw"));
        Reset();
    }
    void Reset() {
        Restore(loTiles(), oldLoTiles);
        Restore(temporaryTiles(), {});
    }
    RunOutcome Run() {
        prompter = plat::ScriptedPrompter([](const std::string&) {});
        prompter.ExpectMessage(plat::Answer::Ok);
        return ravok::CreateDistantMountainTerrain(app, doc, chooser);
    }
    void CheckWhole() const {
        const Files lo = Visible(loTiles()), temp = Visible(temporaryTiles());
        for (const std::string& stem : stems) {
            ExpectTileFrom(lo, stem, oldLoTiles, newLoTiles, "lo_tiles");
            ExpectTileFrom(temp, stem, {}, copies, "the temporary route");
        }
        // The copies are of the heights the route now holds.
        for (const auto& [name, bytes] : temp) EXPECT_EQ(lo.at(name), bytes) << name;
    }
    void CheckNextRun() {
        // A user who finds the copies there clears the folder, as the step asks.
        for (const auto& [name, bytes] : Visible(temporaryTiles()))
            fs::remove(temporaryTiles() / name);
        EXPECT_EQ(Run(), RunOutcome::Reported);
        EXPECT_TRUE(Visible(loTiles()) == newLoTiles);
        std::set<std::string> names;
        for (const auto& [name, bytes] : copies) names.insert(name);
        EXPECT_EQ(test_support::NamesIn(temporaryTiles()), names);
        std::set<std::string> loNames;
        for (const auto& [name, bytes] : newLoTiles) loNames.insert(name);
        EXPECT_EQ(test_support::NamesIn(loTiles()), loNames);
    }
};

struct Step5Run : dm_test::RouteFixture {
    Files oldLoTiles, waiting, newLoTiles;
    std::vector<std::string> stems;

    Step5Run() : RouteFixture(dm_test::AlignedRoute(4, 2)) {
        app.temporarypath = temporary.string();
        for (const auto& t : inst.made.distantTiles) stems.push_back(t.name);
        EXPECT_EQ(stems.size(), 2u);
        for (std::size_t i = 0; i < stems.size(); ++i) {
            const std::string& stem = stems[i];
            // The route's tiles carry shading of their old heights.
            test_support::PutFileBytes(loTiles() / (stem + "_n.raw"), Bytes(4096, 3));
            test_support::PutFileBytes(loTiles() / (stem + "_e.raw"), Bytes(300, 4));
            waiting[stem + "_y.raw"] = Bytes(8192, std::uint8_t(10 + i));
            waiting[stem + ".t"] = test_support::FileBytesOf(loTiles() / (stem + ".t"));
            waiting[stem + ".t"].push_back(std::uint8_t(i));
            waiting[stem + "_n.raw"] = Bytes(4096, std::uint8_t(20 + i));
            waiting[stem + "_e.raw"] = Bytes(300, std::uint8_t(30 + i));
        }
        oldLoTiles = Visible(loTiles());
        newLoTiles = oldLoTiles;
        for (const auto& [name, bytes] : waiting) newLoTiles[name] = bytes;
        Reset();
    }
    void Reset() {
        Restore(loTiles(), oldLoTiles);
        Restore(temporaryTiles(), waiting);
    }
    RunOutcome Run() {
        prompter = plat::ScriptedPrompter([](const std::string&) {});
        prompter.ExpectMessage(plat::Answer::Ok);
        return ravok::CopyDistantMountainTilesBack(app, doc, chooser);
    }
    void CheckWhole() const {
        const Files lo = Visible(loTiles());
        for (const std::string& stem : stems)
            ExpectTileFrom(lo, stem, oldLoTiles, newLoTiles, "lo_tiles");
    }
    void CheckNextRun() {
        // A kill while the temporary copies of a moved tile were being removed leaves some
        // of them: the next run asks about the missing ones, and the user goes on.
        prompter = plat::ScriptedPrompter([](const std::string&) {});
        for (int i = 0; i < 8; ++i) prompter.ExpectMessage(plat::Answer::Ok);
        ravok::CopyDistantMountainTilesBack(app, doc, chooser);
        // Every tile new; a buffer the user went on without is gone, never an old one.
        const Files lo = Visible(loTiles());
        for (const std::string& stem : stems)
            for (const char* suffix : {"_y.raw", ".t", "_n.raw", "_e.raw"}) {
                const std::string name = stem + suffix;
                const bool buffer = suffix[1] == 'n' || suffix[1] == 'e';
                if (buffer && !lo.count(name)) continue;
                EXPECT_TRUE(lo.count(name) && lo.at(name) == newLoTiles.at(name)) << name;
            }
        for (const auto& name : test_support::NamesIn(loTiles()))
            EXPECT_NE(name.front(), '.') << name << " was left behind";
        EXPECT_TRUE(test_support::NamesIn(temporaryTiles()).empty());
    }
};

template <class R>
void KillEverywhere(R& r) {
    const int steps = test_support::KillAtEveryStep(
        [&] { r.Reset(); }, [&] { return r.Run() == RunOutcome::Reported; },
        [&](int) {
            // What the folders' next user does first.
            for (const fs::path& f : {r.loTiles(), r.temporaryTiles()})
                EXPECT_NE(plat::RecoverReplacements(f).outcome, plat::RecoveryOutcome::Failed);
            r.CheckWhole();
            r.CheckNextRun();
        });
    EXPECT_GT(steps, 8);
}

template <class R>
void FailEverywhere(R& r) {
    struct Case {
        WriteStepKind kind;
        int error;
        const char* reason;
    };
    const Case cases[] = {
        {WriteStepKind::Write, ENOSPC, "the disk is full"},
        {WriteStepKind::Sync, EIO, "an I/O error"},
        {WriteStepKind::Close, EIO, "an I/O error"},
        {WriteStepKind::Rename, EIO, "an I/O error"},
        {WriteStepKind::Link, EIO, "an I/O error"},
        {WriteStepKind::Create, ENOSPC, "the disk is full"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(test_support::KindName(c.kind)) + " failing with " + c.reason);
        RunOutcome outcome{};
        const int calls = test_support::FailAtEveryCall(
            c.kind, c.error, [&] { r.Reset(); }, [&] { outcome = r.Run(); },
            [&](int) {
                r.CheckWhole();
                EXPECT_NE(outcome, RunOutcome::Reported) << "success after a failure";
                const auto texts = r.prompter.MessageTexts();
                ASSERT_FALSE(texts.empty());
                EXPECT_NE(texts.back().find(std::string(": ") + c.reason), std::string::npos)
                    << texts.back();
                r.CheckNextRun();
            });
        EXPECT_GT(calls, 0);
    }
}

TEST(DistantMountainWholeTiles, Step3KeepsEveryTileWholeWhereverItIsKilled) {
    Step3Run r;
    KillEverywhere(r);
}

TEST(DistantMountainWholeTiles, Step3KeepsEveryTileWholeWhicheverCallFails) {
    Step3Run r;
    FailEverywhere(r);
}

TEST(DistantMountainWholeTiles, Step5KeepsEveryTileWholeWhereverItIsKilled) {
    Step5Run r;
    KillEverywhere(r);
}

TEST(DistantMountainWholeTiles, Step5KeepsEveryTileWholeWhicheverCallFails) {
    Step5Run r;
    FailEverywhere(r);
}

}  // namespace
