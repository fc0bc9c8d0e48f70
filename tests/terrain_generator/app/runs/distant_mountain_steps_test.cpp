/*
 * Tests the distant-mountain steps: choosing the temporary route, preparing the route's index and
 * .trk file, creating or cloning lo_tiles into the temporary route, copying tiles and buffers back
 * into the route, the chosen-folder variant, and the menu states. RouteFixture provides the route,
 * its lo_tiles, a temporary route, the chooser, the prompter and the windows. Step3Fixture adds a
 * grid and a stored temporary route; Step5Fixture plants finished tiles in the temporary route.
 * Each test scripts the prompter's answers, runs the step, and compares file snapshots of the
 * route and the temporary route with the message texts, which are matched word for word against
 * the constants.
 */
#include "terrain_generator/app/runs/distant_mountain_steps.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

#include <gtest/gtest.h>

#include "platform/command_router.h"
#include "platform/files.h"
#include "platform/settings/settings_store.h"
#include "platform/text.h"
#include "terrain_generator/app/runs/distant_mountain_steps_commands.h"
#include "terrain_generator/app/state/command_ids.h"
#include "terrain_generator/app/state/ravok2_app_settings.h"
#include "tests/terrain_generator/app/runs/distant_mountain_test_support.h"

namespace {

namespace fs = std::filesystem;
using dm_test::RouteFixture;
using plat::Answer;
using ravok::RunOutcome;
using route_test::Files;
using route_test::Snapshot;

// The steps' messages, word for word: a changed text must fail here.
constexpr std::string_view kBackupFailed = "Can't back up the tile file";
constexpr std::string_view kLoTdIndexExists =
    "A lo_td_idx.dat file already exists in your routes td directory. Are you sure you wish to "
    "overwrite it?\n(Overwriting can loose all DM tiles created)";
constexpr std::string_view kNeedNFile =
    "Unable to locate a needed _n.raw file in temporary route.\nDid you remember to load the "
    "temporary route in the RE?\nContinue?";
constexpr std::string_view kNoMountainsRecord =
    "Can't locate 'Mountains' record in trk file for selected route.\nRoute Preparation Failed";
constexpr std::string_view kNoTemporaryTiles = "No tiles found in temporary route.";
constexpr std::string_view kNoTrkFile =
    "Can't locate trk file for selected route.\nRoute Preparation Failed";
constexpr std::string_view kNotTileFiles =
    "These files are not MSTS terrain tiles and are skipped:";
constexpr std::string_view kRoutePrepared =
    "Route Prepared.\n\nComplete Step 2 by opening your route in the MSTS RGE,\ncreate the DM "
    "quadtree, and generate your intial lo_tiles.\n(Don't forget to 'Refresh Route Tiles' in RAVOK "
    "when you return)";
// This one, kBackupFailed and kNotTileFiles are the starts of longer messages that go on with
// paths or file names, so tests compare them as prefixes.
constexpr std::string_view kTemporaryTilesMissing = "The temporary route has no tiles directory:";
constexpr std::string_view kTemporaryTilesNotEmpty =
    "The tiles directory in the temporary route is not empty.\nAll files must be removed from this "
    "directory.\nDistant Mountain terrain creation aborted.";
constexpr std::string_view kWrongDistantTileSize =
    "File size is not correct for a Distant Mountain Terrain Tile.\nTerrain Generation may corrupt "
    "the tiles.\nContinue?";
constexpr std::string_view kWrongTemporaryTileSize =
    "A tile has an incorrect file size for a Distant Mountain Terrain Tile.\nDid you select the "
    "proper Temporary Route?.\nTile copying aborted!";

// Encodes ASCII text as UTF-16LE with a leading FF FE byte-order mark by appending a zero byte
// after each character. For example, "A" becomes FF FE 41 00. Characters above 127 would not come
// out as their UTF-16 code units.
std::vector<std::uint8_t> Utf16File(const std::string& ascii) {
    std::vector<std::uint8_t> bytes{0xFF, 0xFE};
    for (char c : ascii) {
        bytes.push_back(std::uint8_t(c));
        bytes.push_back(0);
    }
    return bytes;
}

// td/lo_td_idx.dat as MSTS expects it, byte for byte.
const std::vector<std::uint8_t>& ExpectedIndex() {
    // Built once on first use and shared by every case that expects a written index.
    static const std::vector<std::uint8_t> bytes = Utf16File(
        "SIMISA@@@@@@@@@@JINX0D0t______\r\n"
        "\r\n"
        "terrain_desc (\r\n"
        "\tterrain_desc_size ( 67108864 )\r\n"
        "\tDepth ( 6 )\r\n"
        "\tterrain_desc_tiles (\r\n"
        "\t)\r\n"
        ")\r\n");
    return bytes;
}

// The file with the first `from` of its UTF-16 text replaced by `to` (same length).
std::vector<std::uint8_t> Replaced(const std::vector<std::uint8_t>& file, std::u16string_view from,
                                   std::u16string_view to) {
    // Only the first match is replaced. If there is none, a failure is recorded and the file is
    // returned re-encoded with its text unchanged, so the result stays comparable.
    std::u16string text = plat::DecodeUtf16Le(file, true);
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::u16string::npos);
    if (at != std::u16string::npos) text.replace(at, from.size(), to);
    return plat::EncodeUtf16Le(text, true);
}

// ---- Step 0 ---------------------------------------------------------------------

TEST(DistantMountainSteps, SelectTemporaryRouteStoresTheChosenFolderAtOnce) {
    // The route itself, however it is reached, is no temporary route: Step 3 would copy
    // its lo_tiles among its own standard tiles.
    constexpr std::string_view kTemporaryIsTheRoute =
        "The temporary route cannot be the route itself.\nChoose another, empty route as the "
        "temporary route.";
    // Three of the picks reach the route itself by different paths: by its folder name, by typing
    // its .trk file, and by picking the folder while routeFolder ends in a slash. All three must
    // be refused like the plain pick.
    enum class Pick { Temp, Cancel, TheRoute, TheRouteManually, TheRouteWithSlash };
    struct Case {
        Pick pick;
        bool stored;
    };
    const Case cases[] = {
        {Pick::Temp, true},
        {Pick::Cancel, false},
        {Pick::TheRoute, false},
        {Pick::TheRouteManually, false},
        {Pick::TheRouteWithSlash, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.pick));
        RouteFixture f(dm_test::AlignedRoute(2, 2));
        plat::MemorySettingsStore store;
        f.app.temporarypath = "/earlier";
        const fs::path route(f.app.routeFolder);
        switch (c.pick) {
        case Pick::Temp:
            f.chooser.Pick("Temp");
            break;
        case Pick::Cancel:
            f.chooser.Cancel();
            break;
        case Pick::TheRoute:
            f.chooser.Pick(route.filename().string());
            break;
        case Pick::TheRouteManually:
            f.chooser.Manual((route / (route.filename().string() + ".trk")).string());
            break;
        case Pick::TheRouteWithSlash:
            // The trailing slash makes routeFolder differ as a string from the picked folder. The
            // step must still see them as the same folder.
            f.app.routeFolder += "/";
            f.chooser.Pick(route.filename().string());
            break;
        }
        // A refusal shows exactly one message, while Cancel shows none; both leave the earlier
        // path and the settings store untouched.
        const bool refused = !c.stored && c.pick != Pick::Cancel;
        if (refused) f.prompter.ExpectMessage(Answer::Ok);
        EXPECT_EQ(ravok::SelectTemporaryRoute(f.app, f.chooser, store, f.prompter), c.stored);
        EXPECT_EQ(f.chooser.captions, std::vector<std::string>{"Select temporary MSTS Route"});
        EXPECT_EQ(f.prompter.MessageTexts(),
                  refused ? std::vector<std::string>{std::string(kTemporaryIsTheRoute)}
                          : std::vector<std::string>{});
        // The setting is written only when a folder is accepted, and it then holds exactly the new
        // temporarypath.
        const auto stored = plat::ReadStringValue(store, ravok::kRavokKey, "temporarypath");
        if (c.stored) {
            EXPECT_EQ(fs::path(f.app.temporarypath), f.temporary);
            ASSERT_TRUE(stored);
            EXPECT_EQ(*stored, f.app.temporarypath);
        } else {
            EXPECT_EQ(f.app.temporarypath, "/earlier");
            EXPECT_FALSE(stored);
        }
    }
}

// ---- Step 1 ---------------------------------------------------------------------

TEST(DistantMountainSteps, PrepareRouteWritesTheIndexAndSwitchesTheMountainsRecordOn) {
    enum class Trk { Unchanged, Patched };
    struct Case {
        const char* what;
        std::function<void(fixtures::InstallationOptions&)> options;
        std::function<void(RouteFixture&)> setup;
        std::vector<Answer> answers;  // to the messages in order
        std::vector<std::string> messages;
        bool indexWritten;
        Trk trk;
        std::string trkName = "Demo.trk";
    };
    const std::string prepared(kRoutePrepared), noRecord(kNoMountainsRecord),
        exists(kLoTdIndexExists), noTrk(kNoTrkFile);
    // One generic lambda serves both as the installation-options hook and as the setup hook.
    const auto none = [](auto&) {};
    const auto oldIndex = [](RouteFixture& f) {
        terrain_test::WriteBytes(f.inst.route() / "td" / "lo_td_idx.dat", {1, 2, 3});
    };
    const Case cases[] = {
        {"record off", none, none, {Answer::Ok}, {prepared}, true, Trk::Patched},
        {"record already on",
         [](auto& o) { o.mountainsOn = true; },
         none,
         {Answer::Ok},
         {prepared},
         true,
         Trk::Unchanged},
        {"no record",
         [](auto& o) { o.mountainsRecord = false; },
         none,
         {Answer::Ok},
         {noRecord},
         false,
         Trk::Unchanged},
        {"another value",
         none,
         [](RouteFixture& f) {
             // Sets the record to a value that is neither off nor on. The step then reports no
             // record and writes nothing.
             const fs::path trk = f.inst.route() / "Demo.trk";
             terrain_test::WriteBytes(
                 trk, Replaced(terrain_test::ReadBytes(trk), u"00000000 )", u"00000002 )"));
         },
         {Answer::Ok},
         {noRecord},
         false,
         Trk::Unchanged},
        {"no trk file",
         [](auto& o) { o.trkFile = false; },
         none,
         {Answer::Ok},
         {noTrk},
         false,
         Trk::Unchanged},
        {"the index exists, keep it",
         none,
         oldIndex,
         {Answer::Cancel},
         {exists},
         false,
         Trk::Unchanged},
        {"the index exists, overwrite it",
         none,
         oldIndex,
         {Answer::Ok, Answer::Ok},
         {exists, prepared},
         true,
         Trk::Patched},
        {"the trk file under another name",
         none,
         [](RouteFixture& f) {
             // The step finds the route's .trk file under a name other than the route's, and
             // patches that file.
             fs::rename(f.inst.route() / "Demo.trk", f.inst.route() / "Other.trk");
         },
         {Answer::Ok},
         {prepared},
         true,
         Trk::Patched,
         "Other.trk"},
        {"no td folder",
         none,
         [](RouteFixture& f) { fs::remove_all(f.inst.route() / "td"); },
         {Answer::Ok},
         {prepared},
         true,
         Trk::Patched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fixtures::InstallationOptions options = dm_test::AlignedRoute(2, 2);
        c.options(options);
        RouteFixture f(options);
        c.setup(f);
        const Snapshot before = Files(f.inst.route());
        for (Answer a : c.answers) f.prompter.ExpectMessage(a);
        const RunOutcome outcome = ravok::PrepareRoute(f.app, f.prompter);
        EXPECT_EQ(f.prompter.MessageTexts(), c.messages);
        // The outcome is Reported exactly when the last message is the "Route Prepared" text.
        EXPECT_EQ(outcome == RunOutcome::Reported, c.messages.back() == prepared);

        Snapshot after = Files(f.inst.route());
        const std::string index = (fs::path("td") / "lo_td_idx.dat").string();
        if (c.indexWritten) {
            EXPECT_EQ(after[index], ExpectedIndex());
        } else {
            EXPECT_EQ(after.count(index), before.count(index));
            if (before.count(index)) {
                EXPECT_EQ(after[index], before.at(index));
            }
        }
        // Turning the record on changes 00000000 to 00000001, which has the same length. So the
        // patched file must keep the old byte count and differ only there.
        if (before.count(c.trkName)) {
            const auto& old = before.at(c.trkName);
            const auto want = c.trk == Trk::Patched ? Replaced(old, u"Mountains ( 00000000 )",
                                                               u"Mountains ( 00000001 )")
                                                    : old;
            EXPECT_EQ(after[c.trkName].size(), old.size());
            EXPECT_TRUE(after[c.trkName] == want);
        }
        // Nothing else in the route changes.
        after.erase(index);
        after.erase(c.trkName);
        Snapshot rest = before;
        rest.erase(index);
        rest.erase(c.trkName);
        EXPECT_TRUE(after == rest);
    }
}

// The record is found where it stands, never in a quoted name or description that
// mentions it; an unclosed quote hides everything after it, and a quote inside a word
// (an inch mark) opens no string.
TEST(DistantMountainSteps, PrepareRouteSwitchesTheRecordNotQuotedText) {
    const std::string prepared =
        "Route Prepared.\n\nComplete Step 2 by opening your route in the MSTS RGE,\ncreate the "
        "DM quadtree, and generate your intial lo_tiles.\n(Don't forget to 'Refresh Route "
        "Tiles' in RAVOK when you return)";
    const std::string noRecord =
        "Can't locate 'Mountains' record in trk file for selected route.\nRoute Preparation "
        "Failed";
    // A .trk text that has only a header line and an open Tr_RouteFile block. Each case adds
    // records and a closing line, and the whole text is encoded by Utf16File.
    const std::string head = "SIMISA@@@@@@@@@@JINX0r1t______\r\n\r\nTr_RouteFile (\r\n";
    const std::string off = "\tMountains ( 00000000 )\r\n", on = "\tMountains ( 00000001 )\r\n";
    struct Case {
        const char* what;
        std::string before, after;  // the .trk text, and what it must be afterwards
        std::string message;
    };
    const Case cases[] = {
        {"a description naming the record off",
         head + "\tDescription ( \"Mountains ( 00000000 ) are nice\" )\r\n" + off + ")\r\n",
         head + "\tDescription ( \"Mountains ( 00000000 ) are nice\" )\r\n" + on + ")\r\n",
         prepared},
        {"a description naming the record on",
         head + "\tDescription ( \"Mountains ( 00000001 )\" )\r\n" + off + ")\r\n",
         head + "\tDescription ( \"Mountains ( 00000001 )\" )\r\n" + on + ")\r\n", prepared},
        {"a name naming another value", head + "\tName ( \"Mountains ( 2 )\" )\r\n" + off + ")\r\n",
         head + "\tName ( \"Mountains ( 2 )\" )\r\n" + on + ")\r\n", prepared},
        {"two quoted strings before the record",
         head + "\tName ( \"a\" )\r\n\tDescription ( \"Mountains (\" )\r\n" + off + ")\r\n",
         head + "\tName ( \"a\" )\r\n\tDescription ( \"Mountains (\" )\r\n" + on + ")\r\n",
         prepared},
        {"an inch mark inside a word", head + "\tDescription ( 30\"pipe )\r\n" + off + ")\r\n",
         head + "\tDescription ( 30\"pipe )\r\n" + on + ")\r\n", prepared},
        {"the record only inside a description",
         head + "\tDescription ( \"Mountains ( 00000000 )\" )\r\n)\r\n",
         head + "\tDescription ( \"Mountains ( 00000000 )\" )\r\n)\r\n", noRecord},
        {"an unclosed quote before the record",
         head + "\tDescription ( \"no end )\r\n" + off + ")\r\n",
         head + "\tDescription ( \"no end )\r\n" + off + ")\r\n", noRecord},
        {"the record already on after a quoted mention",
         head + "\tDescription ( \"Mountains ( 00000000 )\" )\r\n" + on + ")\r\n",
         head + "\tDescription ( \"Mountains ( 00000000 )\" )\r\n" + on + ")\r\n", prepared},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RouteFixture f(dm_test::AlignedRoute(2, 2));
        const fs::path trk = f.inst.route() / "Demo.trk";
        terrain_test::WriteBytes(trk, Utf16File(c.before));
        f.prompter.ExpectMessage(Answer::Ok);
        ravok::PrepareRoute(f.app, f.prompter);
        EXPECT_EQ(f.prompter.MessageTexts(), std::vector<std::string>{c.message});
        EXPECT_TRUE(terrain_test::ReadBytes(trk) == Utf16File(c.after));
    }
}

// ---- Step 3 ---------------------------------------------------------------------

// A route of 6 x 2 standard tiles under three size-2 distant-mountain tiles, a grid
// over the tiles `gridFrom` .. 2 of them, and "Temp" as the stored temporary route.
struct Step3Fixture : RouteFixture {
    // area.size is 2*(3-gridFrom) units, so gridFrom 0 covers all three size-2 tiles (6) and
    // gridFrom 2 only the third (2). The grid starts 2 seconds inside the box's west edge and 30
    // seconds south of it, and runs 20 columns and 20 rows past the box's size in 3-second steps.
    // For example, a 0.1-degree-wide box gives 360/3+20 = 140 columns.
    explicit Step3Fixture(int gridFrom = 0) : RouteFixture(dm_test::AlignedRoute(6, 2)) {
        const auto& first = inst.made.distantTiles.at(std::size_t(gridFrom));
        writer_test::TilePlace area = dm_test::DistantPlaceOf(first);
        area.size = 2 * (3 - gridFrom);
        const writer_test::GeoBox box = writer_test::TileGeoBox(area);
        doc.grid() = writer_test::MakeGrid(
            true, box.west * 3600 + 2, box.south * 3600 - 30, 3.0,
            int((box.east - box.west) * 3600 / 3) + 20,
            int((box.north - box.south) * 3600 / 3) + 20, [](double x, double y) {
                return 2000 + 80 * std::sin(x / 90) + 60 * std::cos(y / 70);
            });
        app.temporarypath = temporary.string();
        EXPECT_EQ(app.distantTiles.size(), 3u);
    }
    // Deselects every distant tile before selecting tile i, so a run touches that one tile only.
    void SelectOnly(std::size_t i) {
        for (auto& t : app.distantTiles) t.selected = 0;
        Distant(i).selected = 1;
    }
};

TEST(DistantMountainSteps, Step3WritesTheSelectedTilesAndCopiesThemIntoTheTemporaryRoute) {
    for (int backup : {0, 1}) {
        SCOPED_TRACE(backup);
        Step3Fixture f;
        f.app.backup = backup;
        f.SelectOnly(1);
        // A dot-named file does not count against an empty temporary tiles folder. Its neighbour
        // "old_y.raw" in the failure cases does.
        terrain_test::WriteBytes(f.temporaryTiles() / ".keep", {1});
        const Snapshot before = Files(f.loTiles());
        f.prompter.ExpectMessage(Answer::Ok);
        EXPECT_EQ(ravok::CreateDistantMountainTerrain(f.app, f.doc, f.chooser),
                  RunOutcome::Reported);
        EXPECT_EQ(
            f.prompter.MessageTexts(),
            std::vector<std::string>{
                "\n\nDistant Mountain Terrain Creation Complete\n1 lo_tiles updated, 0 lo_tiles "
                "skipped"
                "\n\nComplete step 4 by opening the temporary route\nin the MSTS RE to create the "
                "terrain buffers."});
        EXPECT_EQ(f.app.updatedTileCount, 1);
        EXPECT_EQ(f.windows.opened, std::vector<std::string>{"Updating Lo_Tiles"});
        EXPECT_EQ(f.windows.progress.texts.front(), "Reading terrain data.");
        EXPECT_EQ(f.windows.progress.position(), 100);

        const Snapshot after = Files(f.loTiles());
        const std::string y = f.DistantFile(1), t = f.inst.made.distantTiles[1].name + ".t";
        // Only tile 1's height, terrain and "_n.raw" files may differ or vanish; every other
        // lo_tiles file keeps its bytes.
        for (const auto& [name, bytes] : before) {
            const bool written =
                name == y || name == t || name == f.inst.made.distantTiles[1].name + "_n.raw";
            EXPECT_EQ(after.count(name) && after.at(name) == bytes, !written) << name;
        }
        // The temporary route receives only the written height and terrain files, byte for byte as
        // they now are in the route, next to the untouched ".keep".
        EXPECT_TRUE(Files(f.temporaryTiles()) ==
                    (Snapshot{{".keep", {1}}, {y, after.at(y)}, {t, after.at(t)}}));
        const Snapshot backups = Files(f.inst.route() / "lo_tiles_backup");
        // Backups live in the route's lo_tiles_backup folder and hold tile 1's files as they were
        // before the run; with backups off the folder stays empty.
        if (backup == 1)
            EXPECT_TRUE(backups == (Snapshot{{y, before.at(y)}, {t, before.at(t)}}));
        else
            EXPECT_TRUE(backups.empty());
    }
}

TEST(DistantMountainSteps, Step3FailurePathsLeaveRouteAndTemporaryRouteUnchanged) {
    struct Case {
        const char* what;
        std::function<void(Step3Fixture&)> setup;
        std::vector<Answer> answers;
        std::string message;  // the first message starts with this; empty: none
        RunOutcome outcome;
    };
    const Case cases[] = {
        {"temporary tiles not empty",
         [](Step3Fixture& f) { terrain_test::WriteBytes(f.temporaryTiles() / "old_y.raw", {1}); },
         {Answer::Ok},
         std::string(kTemporaryTilesNotEmpty),
         RunOutcome::Stopped},
        {"no temporary tiles folder",
         [](Step3Fixture& f) { fs::remove_all(f.temporaryTiles()); },
         {Answer::Ok},
         std::string(kTemporaryTilesMissing),
         RunOutcome::Stopped},
        {"backup folder cannot be made",
         [](Step3Fixture& f) {
             f.app.backup = 1;
             terrain_test::WriteBytes(f.inst.route() / "lo_tiles_backup", {1});
         },
         {Answer::Ok},
         std::string(kBackupFailed),
         RunOutcome::Stopped},
        {"wrong size, cancelled",
         [](Step3Fixture& f) {
             // A two-byte height file for the first tile of the list raises the size question
             // before anything is written.
             terrain_test::WriteBytes(f.loTiles() / f.app.distantTiles.front().fileName, {1, 2});
         },
         {Answer::Cancel},
         std::string(kWrongDistantTileSize),
         RunOutcome::Cancelled},
        {"the writer refuses a tile",
         [](Step3Fixture& f) {
             const std::string first = f.app.distantTiles.front().fileName;
             // Drops the six characters of "_y.raw" to name the tile's terrain file, whose absence
             // makes the writer refuse the tile.
             fs::remove(f.loTiles() / (first.substr(0, first.size() - 6) + ".t"));
         },
         {Answer::Ok},
         "can't find tile gridcount",
         RunOutcome::Stopped},
        {"no temporary route chosen",
         [](Step3Fixture& f) {
             // With no stored temporary route the chooser is asked. Cancelling it ends the step
             // with no message at all.
             f.app.temporarypath.clear();
             f.chooser.Cancel();
         },
         {},
         "",
         RunOutcome::Cancelled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Step3Fixture f;
        c.setup(f);
        const Snapshot route = Files(f.inst.route()), temporary = Files(f.temporary);
        for (Answer a : c.answers) f.prompter.ExpectMessage(a);
        EXPECT_EQ(ravok::CreateDistantMountainTerrain(f.app, f.doc, f.chooser), c.outcome);
        const auto texts = f.prompter.MessageTexts();
        // One message per scripted answer; on the chooser case that means none.
        EXPECT_EQ(texts.size(), c.answers.size());
        if (!c.message.empty() && !texts.empty()) {
            EXPECT_EQ(texts[0].rfind(c.message, 0), 0u) << texts[0];
        }
        EXPECT_TRUE(Files(f.inst.route()) == route);
        EXPECT_TRUE(Files(f.temporary) == temporary);
        // The busy flag must be cleared on every failure path, so later commands are not refused.
        EXPECT_FALSE(f.app.busy());
    }
}

TEST(DistantMountainSteps, Step3NamesACopyThatFailedInsteadOfSendingTheUserToStep4) {
    // The selected tile 0 lies outside this grid, so it is skipped, yet the step still goes on to
    // copy it.
    Step3Fixture f(2);  // the grid covers the third tile only
    f.SelectOnly(0);
    // The tile's height file went away after the route was loaded.
    const fs::path gone = f.loTiles() / f.DistantFile(0);
    // Removing the file makes the size question come first, and then makes the copy of the height
    // file fail as "missing". The report must name the source, the destination and that reason
    // instead of sending the user on to Step 4.
    fs::remove(gone);
    f.prompter.ExpectMessage(Answer::Ok);  // the size question: go on
    f.prompter.ExpectMessage(Answer::Ok);
    EXPECT_EQ(ravok::CreateDistantMountainTerrain(f.app, f.doc, f.chooser), RunOutcome::Stopped);
    const auto texts = f.prompter.MessageTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], kWrongDistantTileSize);
    EXPECT_EQ(
        texts[1],
        "\n\nDistant Mountain Terrain Creation Complete\n0 lo_tiles updated, 1 lo_tiles skipped"
        "\n\nSome files could not be copied into the temporary route, the first:\n" +
            gone.string() + "\nto " + (f.temporaryTiles() / f.DistantFile(0)).string() + ".\n" +
            gone.string() +
            ": the file is missing.\nNo file was copied: the temporary route's tiles folder was "
            "kept as it was.");
    // Not even the terrain file went across: a tile is copied whole or not at all.
    EXPECT_TRUE(Files(f.temporaryTiles()).empty());
}

TEST(DistantMountainSteps, CloneBuildsTheTilesFromStandardTerrainWithoutAGrid) {
    struct Case {
        const char* what;
        Answer sizeAnswer;  // to the wrong-size question about the first tile
        RunOutcome outcome;
        int updated;
    };
    const Case cases[] = {{"go on", Answer::Ok, RunOutcome::Reported, 3},
                          {"cancel", Answer::Cancel, RunOutcome::Cancelled, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Step3Fixture f;
        // Clone builds the lo_tiles from the standard terrain, so an empty grid must not stop it.
        f.doc.grid() = ravok::ElevationGrid{};
        // The first tile of the list, so a Cancel comes before any tile is written.
        const fs::path first = f.loTiles() / f.app.distantTiles.front().fileName;
        terrain_test::WriteBytes(first, writer_test::FlatHeightFile(32, 500));
        const Snapshot route = Files(f.inst.route());
        f.prompter.ExpectMessage(c.sizeAnswer);
        if (c.outcome == RunOutcome::Reported) f.prompter.ExpectMessage(Answer::Ok);
        EXPECT_EQ(ravok::CloneDistantMountainTerrain(f.app, f.doc, f.chooser), c.outcome);
        EXPECT_EQ(f.app.updatedTileCount, c.updated);
        const auto texts = f.prompter.MessageTexts();
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts[0], kWrongDistantTileSize);
        if (c.outcome == RunOutcome::Reported) {
            ASSERT_EQ(texts.size(), 2u);
            EXPECT_EQ(
                texts[1],
                "\n\nDistant Mountain Terrain Creation Complete\n3 lo_tiles updated, 0 lo_tiles "
                "skipped\n\nComplete step 4 by opening the temporary route\nin the MSTS RE to "
                "create the terrain buffers.");
            // Three tiles with a height and a terrain file each make six files in the temporary
            // route.
            EXPECT_EQ(Files(f.temporaryTiles()).size(), 6u);
            // The first tile, planted at a wrong size, is rewritten at 8192 bytes once the user
            // goes on.
            EXPECT_EQ(terrain_test::ReadBytes(first).size(), 8192u);
        } else {
            EXPECT_EQ(texts.size(), 1u);
            EXPECT_TRUE(Files(f.inst.route()) == route);
            EXPECT_TRUE(Files(f.temporaryTiles()).empty());
        }
    }
}

// ---- Step 5 ---------------------------------------------------------------------

// Two distant-mountain tiles waiting in the temporary route with the buffers MSTS's
// route editor made for them.
// Tile 0 is the one the folder search gives first.
struct Step5Fixture : RouteFixture {
    Snapshot waiting;
    // Sorted case-insensitively so that stem 0 names the tile the folder search gives first.
    std::vector<std::string> stems;
    Step5Fixture() : RouteFixture(dm_test::AlignedRoute(4, 2)) {
        app.temporarypath = temporary.string();
        for (const auto& t : inst.made.distantTiles) stems.push_back(t.name);
        std::sort(stems.begin(), stems.end(), [](const std::string& a, const std::string& b) {
            return plat::NameLessNoCase(a, b);
        });
        EXPECT_EQ(stems.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            const std::string stem = stems.at(i);
            // Each planted file is filled with its own byte per tile (10+i, 20+i, 30+i), and each
            // terrain file gains one extra byte i. A file moved into the route can so be told from
            // the route's own copy and from the other tile's.
            waiting[stem + "_y.raw"] = std::vector<std::uint8_t>(8192, std::uint8_t(10 + i));
            waiting[stem + ".t"] = terrain_test::ReadBytes(loTiles() / (stem + ".t"));
            waiting[stem + ".t"].push_back(std::uint8_t(i));
            waiting[stem + "_n.raw"] = std::vector<std::uint8_t>(4096, std::uint8_t(20 + i));
            waiting[stem + "_e.raw"] = std::vector<std::uint8_t>(300, std::uint8_t(30 + i));
        }
        for (const auto& [name, bytes] : waiting)
            terrain_test::WriteBytes(temporaryTiles() / name, bytes);
    }
    std::string Stem(std::size_t i) const { return stems.at(i); }
};

TEST(DistantMountainSteps, Step5MovesTilesAndBuffersBackIntoTheRoute) {
    const std::string ready =
        " lo_tiles copied to route.\n\nDistant Mountains are ready for viewing.";
    struct Case {
        const char* what;
        std::function<void(Step5Fixture&)> setup;
        std::vector<Answer> answers;
        std::function<std::vector<std::string>(Step5Fixture&)> messages;
        // Written in the short form expanded below, "0_e.raw" meaning stem 0 followed by "_e.raw".
        std::vector<std::string> notMoved;  // files of `waiting` left in the temporary route
        RunOutcome outcome;
    };
    const Case cases[] = {
        {"both complete",
         [](Step5Fixture&) {},
         {Answer::Ok},
         [&](Step5Fixture&) { return std::vector<std::string>{"2" + ready}; },
         {},
         RunOutcome::Reported},
        {"a missing _n.raw, go on",
         [](Step5Fixture& f) {
             // The file is dropped from `waiting` as well, so the move checks neither expect it in
             // the route nor in the temporary route.
             fs::remove(f.temporaryTiles() / (f.Stem(0) + "_n.raw"));
             f.waiting.erase(f.Stem(0) + "_n.raw");
         },
         {Answer::Ok, Answer::Ok},
         [&](Step5Fixture&) {
             return std::vector<std::string>{std::string(kNeedNFile), "2" + ready};
         },
         {},
         RunOutcome::Reported},
        {"a missing _n.raw, cancel",
         [](Step5Fixture& f) {
             fs::remove(f.temporaryTiles() / (f.Stem(0) + "_n.raw"));
             f.waiting.erase(f.Stem(0) + "_n.raw");
         },
         {Answer::Cancel},
         [&](Step5Fixture&) { return std::vector<std::string>{std::string(kNeedNFile)}; },
         // Not even the _e.raw asked about before: a tile moves whole or not at all.
         {"0_e.raw", "0.t", "0_y.raw", "1_y.raw", "1.t", "1_n.raw", "1_e.raw"},
         RunOutcome::Cancelled},
        {"a height file that cannot replace the route's",
         [](Step5Fixture& f) {
             // The route's height file is replaced by a non-empty directory, so moving tile 1's
             // height file over it fails with "Is a directory". Tile 0 still moves, and all four
             // of tile 1's files stay behind.
             const fs::path blocked = f.loTiles() / (f.Stem(1) + "_y.raw");
             fs::remove(blocked);
             fs::create_directories(blocked);
             terrain_test::WriteBytes(blocked / "keep", {1});
         },
         {Answer::Ok},
         [&](Step5Fixture& f) {
             return std::vector<std::string>{
                 "1 lo_tiles copied to route.\n\nThese tiles could not be copied into "
                 "the route's lo_tiles:\n" +
                 f.Stem(1) + "_y.raw (" + (f.loTiles() / (f.Stem(1) + "_y.raw")).string() +
                 ": Is a directory; the route's tile was kept as it was)"};
         },
         {"1_y.raw", "1.t", "1_n.raw", "1_e.raw"},
         RunOutcome::Stopped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Step5Fixture f;
        c.setup(f);
        const Snapshot route = Files(f.loTiles());
        for (Answer a : c.answers) f.prompter.ExpectMessage(a);
        EXPECT_EQ(ravok::CopyDistantMountainTilesBack(f.app, f.doc, f.chooser), c.outcome);
        EXPECT_EQ(f.prompter.MessageTexts(), c.messages(f));

        // "0.t" names tile 0's ".t", and so on.
        std::set<std::string> left;
        // The leading digit picks the stem and the rest is the suffix, so "1_n.raw" becomes
        // Stem(1) + "_n.raw".
        for (const std::string& n : c.notMoved)
            left.insert(f.Stem(std::size_t(n[0] - '0')) + n.substr(1));
        const Snapshot after = Files(f.loTiles()), temporary = Files(f.temporaryTiles());
        // A file left behind must still be in the temporary route, and the route's copy, if any,
        // must keep its bytes. Any other file must be gone from the temporary route and present in
        // the route with its planted bytes.
        for (const auto& [name, bytes] : f.waiting) {
            if (left.count(name)) {
                EXPECT_TRUE(temporary.count(name)) << name;
                if (route.count(name)) {
                    EXPECT_TRUE(after.count(name) && after.at(name) == route.at(name)) << name;
                }
            } else {
                EXPECT_FALSE(temporary.count(name)) << name;
                EXPECT_TRUE(after.count(name) && after.at(name) == bytes) << name;
            }
        }
    }
}

// A copy that cannot be removed from the temporary route is a failure too: the tile is
// not counted as moved, and the message names what stays behind (the next Step 3 would
// otherwise refuse the folder as not empty without saying why).
TEST(DistantMountainSteps, Step5ReportsTemporaryFilesItCouldNotRemove) {
    for (const char* stuck : {"_y.raw", "_n.raw"}) {
        SCOPED_TRACE(stuck);
        Step5Fixture f;
        // Static so the capture-less remove lambda can read it; it is reassigned on each pass.
        static std::string stuckName;
        stuckName = f.Stem(0) + stuck;
        ravok::CopyBackFileOps ops;
        // Only the stuck file's removal fails; every other file is removed through
        // plat::DeleteFile.
        ops.remove = [](const fs::path& file) {
            return file.filename() == stuckName ? false : plat::DeleteFile(file);
        };
        f.prompter.ExpectMessage(Answer::Ok);
        EXPECT_EQ(ravok::CopyDistantMountainTilesBack(f.app, f.doc, f.chooser, ops),
                  RunOutcome::Stopped);
        // Only one tile counts as copied, since the tile whose temporary copy stuck is not
        // counted. The message names that file, even though all of the tile's files reached the
        // route.
        EXPECT_EQ(
            f.prompter.MessageTexts(),
            std::vector<std::string>{
                "1 lo_tiles copied to route.\n\nThese files were copied into the route's lo_tiles, "
                "but their copies in the temporary route could not be removed; remove them before "
                "the next Create Distant Mountain Terrain:\n" +
                stuckName});
        // Every file reached the route; only the stuck one is left behind.
        const Snapshot after = Files(f.loTiles()), temporary = Files(f.temporaryTiles());
        for (const auto& [name, bytes] : f.waiting) {
            EXPECT_TRUE(after.count(name) && after.at(name) == bytes) << name;
            EXPECT_EQ(temporary.count(name), name == stuckName ? 1u : 0u) << name;
        }
    }
}

TEST(DistantMountainSteps, Step5RefusesBeforeMovingAnything) {
    struct Case {
        const char* what;
        std::function<void(Step5Fixture&)> setup;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"a tile of the wrong size",
         [](Step5Fixture& f) {
             // The wrong size is on tile 1, after tile 0 in folder order, yet nothing moves. The
             // sizes are all checked before the first move.
             terrain_test::WriteBytes(f.temporaryTiles() / (f.Stem(1) + "_y.raw"), {1, 2, 3});
         },
         {std::string(kWrongTemporaryTileSize)}},
        {"no tiles",
         [](Step5Fixture& f) {
             fs::remove_all(f.temporaryTiles());
             fs::create_directories(f.temporaryTiles());
         },
         {std::string(kNoTemporaryTiles)}},
        {"only a file that is no tile",
         [](Step5Fixture& f) {
             fs::remove_all(f.temporaryTiles());
             fs::create_directories(f.temporaryTiles());
             // A file of the tiles' byte count whose name is no tile name is named as skipped. The
             // step then stops with "No tiles found", since nothing else is left.
             terrain_test::WriteBytes(f.temporaryTiles() / "stray_y.raw",
                                      std::vector<std::uint8_t>(8192, 1));
         },
         {std::string(kNotTileFiles) + "\nstray_y.raw", std::string(kNoTemporaryTiles)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Step5Fixture f;
        c.setup(f);
        const Snapshot route = Files(f.inst.route()), temporary = Files(f.temporary);
        for (std::size_t i = 0; i < c.messages.size(); ++i) f.prompter.ExpectMessage(Answer::Ok);
        EXPECT_EQ(ravok::CopyDistantMountainTilesBack(f.app, f.doc, f.chooser),
                  RunOutcome::Stopped);
        EXPECT_EQ(f.prompter.MessageTexts(), c.messages);
        EXPECT_TRUE(Files(f.inst.route()) == route);
        EXPECT_TRUE(Files(f.temporary) == temporary);
    }
}

// ---- To a chosen folder -------------------------------------------------------

TEST(DistantMountainSteps, ToSpecifiedDirectoryWritesEveryTileOfTheFolderOnly) {
    Step3Fixture f;
    // The chosen folder holds only tiles 0 and 1, so the run writes exactly these two. The route
    // and the temporary route must not change.
    const terrain_test::TempFolder d("dm_folder");
    for (std::size_t i = 0; i < 2; ++i)
        for (const char* suffix : {"_y.raw", ".t"}) {
            const std::string name = f.inst.made.distantTiles[i].name + suffix;
            fs::copy_file(f.loTiles() / name, d.path() / name);
        }
    f.app.backup = 1;
    const Snapshot original = Files(d.path()), route = Files(f.inst.route());
    f.prompter.ExpectOpen({(d.path() / f.DistantFile(0)).string()});
    f.prompter.ExpectMessage(Answer::Ok);
    EXPECT_EQ(ravok::CreateDistantMountainTerrainToDirectory(f.app, f.doc), RunOutcome::Reported);
    ASSERT_EQ(f.prompter.shown().size(), 2u);
    EXPECT_EQ(f.prompter.shown()[0].text, "Select MSTS Route Lo_Tile");
    EXPECT_EQ(
        f.prompter.shown()[1].text,
        "\n\nDistant Mountain Terrain Creation Complete\n2 lo_tiles updated, 0 lo_tiles skipped");
    // With backups on, the folder's lo_tiles_backup holds the two tiles as they were before the
    // run.
    EXPECT_TRUE(Files(d.path() / "lo_tiles_backup") == original);
    EXPECT_TRUE(Files(f.inst.route()) == route);
    EXPECT_TRUE(Files(f.temporary).empty());
    EXPECT_EQ(f.windows.opened, std::vector<std::string>{"Generating Lo_Tiles"});

    // A folder without height files.
    const terrain_test::TempFolder empty("dm_empty");
    f.prompter.ExpectOpen({(empty.path() / "x.raw").string()});
    f.prompter.ExpectMessage(Answer::Ok);
    EXPECT_EQ(ravok::CreateDistantMountainTerrainToDirectory(f.app, f.doc), RunOutcome::Stopped);
    EXPECT_EQ(f.prompter.MessageTexts().back(),
              (empty.path() / "*_y.raw").string() + "  Can't locat _y.raw tile files.");
}

// ---- Menu states ----------------------------------------------------------------

TEST(DistantMountainSteps, MenuStatesFollowRouteGridAndRunningCommand) {
    namespace ids = ravok::ids;
    Step3Fixture f;
    plat::MemorySettingsStore store;
    int afterRuns = 0;
    // The callback counts how often a command that ran hands control back to the windows.
    ravok::CDistantMountainCommands commands(f.app, f.doc, f.chooser, store, [&] { ++afterRuns; });
    plat::CommandMap map;
    commands.Register(map);
    const auto enabled = [&](int id) {
        plat::CommandUi ui;
        // OnUpdateCommandUi must report every id of `all` as handled; the returned flag is whether
        // the command is enabled.
        EXPECT_TRUE(map.OnUpdateCommandUi(id, ui));
        return ui.enabled;
    };
    const int all[] = {
        ids::kSelectTemporaryRoute, ids::kPrepareRoute,    ids::kCreateDistantMountainTerrain,
        ids::kCloneDmTerrain,       ids::kCopyDmTilesBack, ids::kCreateDmTerrainToDirectory};
    struct State {
        const char* what;
        std::function<void()> change;
        std::vector<bool> enabled;  // in the order of `all`
    };
    // The changes accumulate, so "no lo_tiles" also has no grid and "no route" has neither grid
    // nor lo_tiles. Prepare and copy-back stay enabled as long as there is a route.
    const State states[] = {
        {"route, lo_tiles and grid", [] {}, {true, true, true, true, true, true}},
        {"no grid",
         [&] { f.doc.grid() = ravok::ElevationGrid{}; },
         {true, true, false, true, true, false}},
        {"no lo_tiles",
         [&] { f.app.distantTiles.clear(); },
         {false, true, false, false, true, false}},
        {"no route",
         [&] { f.app.routeFolder.clear(); },
         {false, false, false, false, false, false}},
    };
    for (const State& s : states) {
        SCOPED_TRACE(s.what);
        s.change();
        for (std::size_t i = 0; i < std::size(all); ++i)
            EXPECT_EQ(enabled(all[i]), s.enabled[i]) << all[i];
    }
    // A second fixture that has a route, lo_tiles and a grid, so only the running command can be
    // what disables every entry.
    Step3Fixture g;
    ravok::CDistantMountainCommands running(g.app, g.doc, g.chooser, store);
    plat::CommandMap busyMap;
    running.Register(busyMap);
    ravok::LongCommandScope scope(g.app);
    for (int id : all) {
        plat::CommandUi ui;
        busyMap.OnUpdateCommandUi(id, ui);
        EXPECT_FALSE(ui.enabled) << id;
    }
    // Called directly rather than through the menu, the command is still refused while another
    // runs.
    EXPECT_EQ(running.OnPrepareRoute(), RunOutcome::NotReady);

    // A step that ran hands over to the windows afterwards.
    f.app.routeFolder = f.inst.route().string();
    f.prompter.ExpectMessage(Answer::Ok);
    EXPECT_TRUE(map.OnCommand(ids::kPrepareRoute));
    EXPECT_EQ(afterRuns, 1);
}

}  // namespace
