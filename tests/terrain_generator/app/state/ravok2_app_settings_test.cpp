/*
 * Tests how the application object is filled from a settings store at start-up and how its
 * settings are written back. Every test uses an in-memory store, and the scripted prompter turns
 * any unscripted message into a failure. The checks cover a first start, stored values laid over
 * members by their raw bytes, the set and form of options written in bulk, settings written one at
 * a time, the MSTS folder lookup with its messages, and the global application instance with its
 * busy scope and tile lists.
 */
#include "terrain_generator/app/state/ravok2_app_settings.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/prompts.h"
#include "platform/settings/settings_store.h"
#include "terrain_generator/app/state/ravok2_app.h"
#include "tests/terrain_generator/app/state/ravok_settings_values.h"

namespace ravok {
namespace {

using ravok_test::RavokValues;

using plat::MemorySettingsStore;
using plat::RegType;
using plat::RegValue;

// The callback passes the prompter's text to ADD_FAILURE. A test that expects a message must
// script it with ExpectMessage first.
plat::ScriptedPrompter Prompter() {
    return plat::ScriptedPrompter([](const std::string& m) { ADD_FAILURE() << m; });
}

// Int and Double store the value's in-memory bytes as a binary value, the same form the
// application writes (north, for example, is stored as 40 9c 00 00).
RegValue Double(double d) {
    return RegValue::FromBinary(&d, sizeof d);
}
RegValue Int(std::int32_t i) {
    return RegValue::FromBinary(&i, sizeof i);
}
RegValue Bytes(std::vector<std::uint8_t> b) {
    return RegValue::FromBinary(b.data(), b.size());
}

// Start-up reads this entry. Without it a message is shown, which the scripted prompter would
// fail, so every start-up test but the MSTS one adds it.
void AddMsts(MemorySettingsStore& store, const std::string& path = "/msts") {
    store.Set(plat::kMstsKey, plat::kMstsPathValue, RegValue::FromString(path));
}

TEST(Ravok2AppSettings, FirstStartCreatesTheKeyAndRunsOnTheDefaults) {
    MemorySettingsStore store;
    AddMsts(store);
    CRavok2App app;
    // Setting east to 9 first shows that loading does not reset members that have no stored value.
    app.east = 9;  // start-up overlays whatever a previous start left
    plat::ScriptedPrompter prompter = Prompter();
    LoadStartUpSettings(app, store, prompter, "/home/user/work");

    // The settings key is created even when nothing is stored under it.
    EXPECT_TRUE(store.KeyExists(kRavokKey));
    EXPECT_TRUE(prompter.shown().empty());
    EXPECT_EQ(app.deleteBuffers, 1);
    EXPECT_EQ(app.showdem, 1);
    EXPECT_EQ(app.showmarkers, 1);
    EXPECT_EQ(app.east, 9) << "a missing value keeps what the member held";
    for (std::int32_t v : {app.north, app.elev, app.mark0, app.fillseams, app.ignore,
                           app.retaindata, app.tileseams, app.backup, app.selectiveOffsetEnabled})
        EXPECT_EQ(v, 0);
    EXPECT_EQ(app.latoffset, 0.0);
    EXPECT_EQ(app.longoffset, 0.0);
    EXPECT_EQ(app.dempath, "");
    EXPECT_EQ(app.usapath, "");
    EXPECT_EQ(app.temporarypath, "");
    EXPECT_EQ(app.startFolder, "/home/user/work");
    EXPECT_EQ(app.mstsPath, "/msts");
    // The reader settings follow the app's mark0 member, which is 0 here.
    EXPECT_FALSE(app.readerSettings().mark0);
}

// Each value is read as raw bytes into its member, whatever its type; too large a value
// is ignored and a smaller one fills only the first bytes.
TEST(Ravok2AppSettings, StoredValuesOverlayTheirMembersByTheirRawBytes) {
    // FromString adds a terminating zero, so this text stored as a string is 1001 bytes. As raw
    // bytes it is exactly 1000.
    const std::string thousand(1000, 'x');
    std::vector<std::uint8_t> thousandBytes(thousand.begin(), thousand.end());
    // Exactly one of the three member pointers is set in each case, and the loop checks only that
    // member.
    struct Case {
        const char* what;
        const char* name;
        RegValue value;
        std::int32_t CRavok2App::*intMember;
        std::int32_t intExpected;
        double CRavok2App::*doubleMember;
        double doubleExpected;
        std::string CRavok2App::*textMember;
        std::string textExpected;
    };
    // Here are the int cases traced. "1234" plus its zero is 5 bytes, more than the 4 of an int,
    // so east stays 0. "123" plus its zero is 4 bytes, 31 32 33 00, which read little-endian gives
    // 0x00333231. Bytes {0,0} overwrite only the low two bytes of deleteBuffers, whose default is
    // 1, giving 0. A double of 8 bytes is too large for an int, so deleteBuffers keeps its 1.
    const Case cases[] = {
        {"binary int", "east", Int(-250), &CRavok2App::east, -250, nullptr, 0, nullptr, ""},
        {"dword int", "north", RegValue::FromDword(75), &CRavok2App::north, 75, nullptr, 0, nullptr,
         ""},
        {"string of 5 bytes is too large", "east", RegValue::FromString("1234"), &CRavok2App::east,
         0, nullptr, 0, nullptr, ""},
        {"string of 4 bytes is read raw", "elev", RegValue::FromString("123"), &CRavok2App::elev,
         0x00333231, nullptr, 0, nullptr, ""},
        {"2 bytes replace the low bytes only", "delete", Bytes({0, 0}), &CRavok2App::deleteBuffers,
         0, nullptr, 0, nullptr, ""},
        {"8 bytes into an int are ignored", "delete", Double(5.0), &CRavok2App::deleteBuffers, 1,
         nullptr, 0, nullptr, ""},
        {"toggle off", "showdem", RegValue::FromDword(0), &CRavok2App::showdem, 0, nullptr, 0,
         nullptr, ""},
        {"toggle off", "showmarkers", Int(0), &CRavok2App::showmarkers, 0, nullptr, 0, nullptr, ""},
        {"option", "mark0", Int(1), &CRavok2App::mark0, 1, nullptr, 0, nullptr, ""},
        {"option", "backup", Int(1), &CRavok2App::backup, 1, nullptr, 0, nullptr, ""},
        {"double", "latoffset", Double(-0.001), nullptr, 0, &CRavok2App::latoffset, -0.001, nullptr,
         ""},
        {"double", "longoffset", Double(2.5), nullptr, 0, &CRavok2App::longoffset, 2.5, nullptr,
         ""},
        {"9 bytes into a double are ignored", "latoffset", Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9}),
         nullptr, 0, &CRavok2App::latoffset, 0.0, nullptr, ""},
        {"folder", "dempath", RegValue::FromString("/data/dem/"), nullptr, 0, nullptr, 0,
         &CRavok2App::dempath, "/data/dem/"},
        {"folder stored without its zero", "usapath", Bytes({'/', 'w', 'p'}), nullptr, 0, nullptr,
         0, &CRavok2App::usapath, "/wp"},
        {"folder of exactly 1000 bytes and no zero", "temporarypath", Bytes(thousandBytes), nullptr,
         0, nullptr, 0, &CRavok2App::temporarypath, thousand},
        {"folder of 1001 bytes is ignored", "dempath", RegValue::FromString(thousand), nullptr, 0,
         nullptr, 0, &CRavok2App::dempath, ""},
    };
    // Each case gets a fresh store and app, so any member not named by the case holds its
    // first-start default.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.what);
        MemorySettingsStore store;
        AddMsts(store);
        store.Set(kRavokKey, c.name, c.value);
        CRavok2App app;
        plat::ScriptedPrompter prompter = Prompter();
        LoadStartUpSettings(app, store, prompter, "/cwd");
        // Pointers to members let one loop check int, double or string members of the app.
        if (c.intMember) {
            EXPECT_EQ(app.*c.intMember, c.intExpected);
        }
        if (c.doubleMember) {
            EXPECT_EQ(app.*c.doubleMember, c.doubleExpected);
        }
        if (c.textMember) {
            EXPECT_EQ(app.*c.textMember, c.textExpected);
        }
    }
}

TEST(Ravok2AppSettings, OptionsAreWrittenAsBinaryValuesAndReadBackTheSame) {
    CRavok2App app;
    app.east = -3;
    app.elev = 12;
    app.north = 40000;
    app.deleteBuffers = 0;
    app.fillseams = 1;
    app.ignore = 1;
    app.mark0 = 1;
    app.backup = 1;
    app.latoffset = -0.001;
    app.longoffset = 0.25;
    app.selectiveOffsetEnabled = 1;
    app.selectiveThreshold = 5.0f;
    app.showdem = 0;
    MemorySettingsStore store;
    // StoreOptions writes the bulk options only. showdem and the selective offset are set above
    // but are not part of that set.
    StoreOptions(app, store);

    // The names are collected in store order, so the test also fixes the order of writing.
    // retaindata and tileseams appear even though they were left at their defaults.
    const std::vector<std::string> written = [&] {
        std::vector<std::string> names;
        for (const auto& e : RavokValues(store)) names.push_back(e.name);
        return names;
    }();
    EXPECT_EQ(written, (std::vector<std::string>{"east", "elev", "north", "delete", "fillseams",
                                                 "ignore", "mark0", "retaindata", "tileseams",
                                                 "backup", "latoffset", "longoffset"}))
        << "the selective offset and the view toggles are not options that are stored";
    for (const auto& e : RavokValues(store)) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(e.value.type, RegType::Binary);
        // The two offsets are doubles stored in 8 bytes. Every other option is an int32 stored in
        // 4.
        EXPECT_EQ(e.value.data.size(), e.name.find("offset") != std::string::npos ? 8u : 4u);
    }
    const std::vector<std::uint8_t> north = store.Get(kRavokKey, "north")->data;
    // 40000 is 0x9C40, so its little-endian bytes are 40 9c 00 00.
    EXPECT_EQ(north, (std::vector<std::uint8_t>{0x40, 0x9c, 0x00, 0x00})) << "little-endian int32";

    // The MSTS entry is added only now, so that the option names checked above were the only
    // values under the settings key.
    AddMsts(store);
    CRavok2App again;
    plat::ScriptedPrompter prompter = Prompter();
    LoadStartUpSettings(again, store, prompter, "/cwd");
    EXPECT_EQ(again.east, -3);
    EXPECT_EQ(again.elev, 12);
    EXPECT_EQ(again.north, 40000);
    EXPECT_EQ(again.deleteBuffers, 0);
    EXPECT_EQ(again.fillseams, 1);
    EXPECT_EQ(again.ignore, 1);
    EXPECT_EQ(again.mark0, 1);
    EXPECT_EQ(again.backup, 1);
    EXPECT_EQ(again.latoffset, -0.001);
    EXPECT_EQ(again.longoffset, 0.25);
    // showdem and the selective fields were never stored, so the fresh app keeps its defaults of 1
    // and 0.
    EXPECT_EQ(again.showdem, 1);
    EXPECT_EQ(again.selectiveOffsetEnabled, 0);
    EXPECT_EQ(again.selectiveThreshold, 0.0f);
}

TEST(Ravok2AppSettings, TogglesAndFoldersAreWrittenOneByOneInTheirForms) {
    CRavok2App app;
    app.showdem = 0;
    app.showmarkers = 1;
    app.dempath = "/data/";
    app.usapath = "/wp/";
    app.temporarypath = "/msts/Routes/Temp";
    MemorySettingsStore store;
    // StoreSetting returns true for a name it knows and writes only that value. The two unknown
    // names write nothing, which is why exactly five values remain.
    EXPECT_TRUE(StoreSetting(app, store, "showdem"));
    EXPECT_TRUE(StoreSetting(app, store, "showmarkers"));
    EXPECT_TRUE(StoreSetting(app, store, "dempath"));
    EXPECT_TRUE(StoreSetting(app, store, "usapath"));
    EXPECT_TRUE(StoreSetting(app, store, "temporarypath"));
    EXPECT_FALSE(StoreSetting(app, store, "selectiveThreshold"));
    EXPECT_FALSE(StoreSetting(app, store, "routeFolder"));

    // A toggle is written as a 4-byte binary int, here 0.
    EXPECT_EQ(store.Get(kRavokKey, "showdem")->data, (std::vector<std::uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(store.Get(kRavokKey, "showdem")->type, RegType::Binary);
    const RegValue dem = *store.Get(kRavokKey, "dempath");
    EXPECT_EQ(dem.type, RegType::String);
    EXPECT_EQ(dem.data, (std::vector<std::uint8_t>{'/', 'd', 'a', 't', 'a', '/', 0}))
        << "with its terminating zero";
    // Reading through the platform helper gives the text without its terminating zero.
    EXPECT_EQ(*plat::ReadStringValue(store, kRavokKey, "temporarypath"), "/msts/Routes/Temp");
    EXPECT_EQ(RavokValues(store).size(), 5u);
}

TEST(Ravok2AppSettings, TheMstsFolderComesFromTheInstallationEntryOrAMessageSaysWhy) {
    struct Case {
        const char* what;
        bool key;
        std::optional<RegValue> path;
        std::string expectedPath;
        std::vector<std::string> messages;
    };
    // These are four outcomes: a usable path; no MSTS key at all; a key with no Path value; a Path
    // too long for the 1000-byte limit. Each failure shows one message and leaves the path empty.
    const Case cases[] = {
        {"entry with a path", true, RegValue::FromString("/opt/msts"), "/opt/msts", {}},
        {"no entry",
         false,
         std::nullopt,
         "",
         {"Can't locate the MSTS Registry Entry.\nYou will need to manually locate your routes "
          "when selecting."}},
        {"entry without Path", true, std::nullopt, "", {"2 registry error - note this number."}},
        {"Path longer than 1000 bytes",
         true,
         RegValue::FromString(std::string(1200, 'p')),
         "",
         {"234 registry error - note this number."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemorySettingsStore store;
        // The key is created on its own so that "entry without Path" differs from "no entry".
        if (c.key) store.CreateKey(plat::kMstsKey);
        if (c.path) store.Set(plat::kMstsKey, plat::kMstsPathValue, *c.path);
        CRavok2App app;
        // "stale" shows that a failed lookup clears mstsPath rather than keeping an earlier value.
        app.mstsPath = "stale";
        plat::ScriptedPrompter prompter = Prompter();
        // One OK answer is scripted for each message the case expects.
        for (std::size_t i = 0; i < c.messages.size(); ++i)
            prompter.ExpectMessage(plat::Answer::Ok);
        LoadStartUpSettings(app, store, prompter, "/cwd");
        EXPECT_EQ(app.mstsPath, c.expectedPath);
        EXPECT_EQ(prompter.MessageTexts(), c.messages);
        // A failed lookup does not stop start-up: the settings key is still created.
        EXPECT_TRUE(store.KeyExists(kRavokKey)) << "start-up goes on after the message";
    }
}

TEST(Ravok2App, TheAppIsTheInstalledApplicationAndLongCommandsMarkItBusy) {
    CRavok2App& builtIn = TheApp();
    EXPECT_EQ(builtIn.deleteBuffers, 1);
    EXPECT_EQ(builtIn.showdem, 1);
    CRavok2App mine;
    // SetTheApp returns the app installed before. It is nullptr at first, and after
    // SetTheApp(nullptr) TheApp() falls back to the built-in instance with its defaults.
    EXPECT_EQ(SetTheApp(&mine), nullptr);
    EXPECT_EQ(&TheApp(), &mine);
    EXPECT_EQ(SetTheApp(nullptr), &mine);
    EXPECT_EQ(&TheApp(), &builtIn);

    EXPECT_FALSE(mine.busy());
    {
        // Scopes nest: busy stays true until the outermost LongCommandScope ends.
        LongCommandScope outer(mine);
        {
            LongCommandScope inner(mine);
            EXPECT_TRUE(mine.busy());
        }
        EXPECT_TRUE(mine.busy()) << "a nested run's end does not end the outer one";
    }
    EXPECT_FALSE(mine.busy());

    // displayedTiles returns the list chosen by tileDisplayMode. The two counts are the list sizes
    // whatever the mode.
    mine.routeTiles.resize(3);
    mine.distantTiles.resize(1);
    EXPECT_EQ(&mine.displayedTiles(), &mine.routeTiles);
    mine.tileDisplayMode = kTileDisplayDistantMountain;
    EXPECT_EQ(&mine.displayedTiles(), &mine.distantTiles);
    EXPECT_EQ(mine.routeTileCount(), 3);
    EXPECT_EQ(mine.distantTileCount(), 1);
}

}  // namespace
}  // namespace ravok
