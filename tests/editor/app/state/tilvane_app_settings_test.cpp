/*
 * Tests how CTilvaneAppSettings loads from and saves to a plat::Profile, over a memory store and
 * over a settings file. WithRegistryPaths sets the paths the way start-up does before Load, and
 * ExpectDefaults lists every value Load gives when nothing is stored. The tests check that a first
 * start writes each value with its type and bytes, that unloaded settings are never saved, and
 * that wrong types, wrong sizes and non-finite numbers read as absent. They also check that
 * expansion flags are reduced to 0 or 1 and that a settings file round-trips unchanged, including
 * under a German locale.
 */
#include "editor/app/state/tilvane_app_settings.h"

#include <unistd.h>

#include <bit>
#include <clocale>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "editor/app/state/tilvane_app.h"
#include "platform/settings/settings_store.h"

#include "support/temp_folder.h"

namespace tilvane {
namespace {

namespace fs = std::filesystem;

// The key prefix for the profile's section keys; each section becomes one key, such as kRoot
// followed by "viewsettings".
constexpr const char* kRoot = "HKCU\\Software\\Local AppWizard-Generated Applications\\Tilvane\\";

plat::Profile ProfileOn(plat::SettingsStore& store) {
    return plat::Profile(store, std::string(kTilvaneProfileApplication));
}

// Slots from kViewLayerCount up to kViewLayerSlots must stay hidden with an empty label. The
// converter path is expected to be the folder followed by "/utils/makeace.exe".
void ExpectDefaults(const CTilvaneAppSettings& s, const std::string& paths) {
    const char* labels[] = {"1 Tile Borders",   "2 Subtile Grid", "3 Selected Tiles",
                            "4 Markers",        "5 Marker Names", "6 Nodes",
                            "7 Tracks",         "8 Roads",        "9 Terrain Textures",
                            "0 Terrain Relief", "ctrl-1 Water"};
    const int show[] = {1, 0, 1, 1, 1, 0, 1, 1, 1, 1, 0};
    for (int i = 0; i < kViewLayerSlots; ++i) {
        EXPECT_EQ(s.viewLayers[i].show, i < kViewLayerCount ? show[i] : 0) << i;
        EXPECT_EQ(s.viewLayers[i].tab, 0) << i;
        EXPECT_EQ(s.viewLayers[i].label, i < kViewLayerCount ? labels[i] : "") << i;
    }
    const ColorRef colors[] = {0xFF0000, 0x00FF00, 0xFFFFFF, 0x000000, 0xFFFFFF,
                               0x000000, 0xFF0000, 0x0000FF, 0x00FF00, 0xFFFF00,
                               0x00FFFF, 0xFF00FF, 0xFFFFFF, 0xD0E040};
    for (int i = 0; i < kColorCount; ++i) EXPECT_EQ(s.colors[i], colors[i]) << i;
    EXPECT_EQ(s.copyResolution, 11);
    EXPECT_EQ(s.sunAzimuth, 2.3561944901865);
    EXPECT_EQ(s.sunAngle, 0.7853981633955);
    // Checked bit for bit as well as approximately, so any drift in how the float is stored or
    // read fails.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(s.defaultScale), 0x3F7F0004u);
    EXPECT_FLOAT_EQ(s.defaultScale, 0.99609399f);
    EXPECT_EQ(s.expandView, 1);
    EXPECT_EQ(s.expandColor, 1);
    EXPECT_EQ(s.expandGeneral, 1);
    EXPECT_EQ(s.mstsPath, paths);
    EXPECT_EQ(s.makeacePath, paths + "/utils/makeace.exe");
    EXPECT_EQ(s.distanceUnits, 2);
    EXPECT_EQ(s.angleUnits, 6);
}

// What start-up has set before the settings load: the registry's folder.
CTilvaneAppSettings WithRegistryPaths(const std::string& folder) {
    // Sets each path and its default to the same folder, with a fixed temporary folder that the
    // tests later check is never stored.
    CTilvaneAppSettings s;
    s.mstsPath = s.defaultMstsPath = folder;
    s.makeacePath = s.defaultMakeacePath = folder + "/utils/makeace.exe";
    s.tempBaseDirectory = "/tmp/work";
    return s;
}

TEST(TilvaneAppSettings, FirstStartGivesTheDefaultsAndStoresEveryValue) {
    plat::MemorySettingsStore store;
    plat::Profile profile = ProfileOn(store);
    CTilvaneAppSettings s = WithRegistryPaths("/srv/msts");
    s.Load(profile);
    ExpectDefaults(s, "/srv/msts");
    EXPECT_EQ(s.trackEditorEnabled, 0);

    ASSERT_TRUE(s.Save(profile));
    struct Section {
        const char* name;
        std::size_t values;
    };
    // The value counts are exact, so an extra value or a missing one in any section fails.
    for (const Section& sec : {Section{"viewsettings", 22}, Section{"colorsettings", 14},
                               Section{"generalsettings", 8}, Section{"treesettings", 3}}) {
        const std::string key = std::string(kRoot) + sec.name;
        const plat::MemorySettingsStore::Key* found = nullptr;
        for (const auto& k : store.Keys())
            if (k.path == key) found = &k;
        ASSERT_NE(found, nullptr) << key;
        EXPECT_EQ(found->values.size(), sec.values) << key;
    }
    const auto expectValue = [&](const char* section, const char* name, plat::RegType type,
                                 std::vector<std::uint8_t> bytes) {
        const std::optional<plat::RegValue> v = store.Get(std::string(kRoot) + section, name);
        ASSERT_TRUE(v.has_value()) << name;
        EXPECT_EQ(v->type, type) << name;
        EXPECT_EQ(v->data, bytes) << name;
    };
    using plat::RegType;
    expectValue("viewsettings", "view 1", RegType::Dword, {0, 0, 0, 0});
    expectValue("viewsettings", "tab 10", RegType::Dword, {0, 0, 0, 0});
    // A Dword is stored lowest byte first: 0xD0E040 becomes 40 E0 D0 00.
    expectValue("colorsettings", "color 13", RegType::Dword, {0x40, 0xE0, 0xD0, 0});
    expectValue("generalsettings", "defaultscale", RegType::Binary, {0x04, 0x00, 0x7F, 0x3F});
    const std::uint64_t az = std::bit_cast<std::uint64_t>(2.3561944901865);
    std::vector<std::uint8_t> azBytes;
    // Builds the double's eight bytes lowest first, to match the binary value that Save stores.
    for (int i = 0; i < 8; ++i) azBytes.push_back(std::uint8_t(az >> (8 * i)));
    expectValue("generalsettings", "sunazimuth", RegType::Binary, azBytes);
    expectValue("treesettings", "expand_sys", RegType::Dword, {1, 0, 0, 0});
    std::string path = "/srv/msts";
    // A string value's data includes the terminating zero byte, hence size() + 1.
    expectValue("generalsettings", "mstspath", RegType::String,
                std::vector<std::uint8_t>(path.c_str(), path.c_str() + path.size() + 1));
    // The texture drag key is ours: beside the program's values, Alt by default.
    EXPECT_EQ(s.textureDragKey, kTextureDragAlt);
    // The drag key lives under a separate root, and the Alt default is stored as Dword 0.
    const std::optional<plat::RegValue> dragKey =
        store.Get("HKCU\\Software\\MSTS Route Tools\\Tilvane\\Map View", "texture drag key");
    ASSERT_TRUE(dragKey.has_value());
    EXPECT_EQ(dragKey->type, RegType::Dword);
    EXPECT_EQ(dragKey->data, (std::vector<std::uint8_t>{0, 0, 0, 0}));
}

// Save refuses settings that Load never filled, so the store keeps its single value.
TEST(TilvaneAppSettings, UnloadedSettingsAreNeverWritten) {
    plat::MemorySettingsStore store;
    plat::Profile profile = ProfileOn(store);
    profile.WriteProfileInt("colorsettings", "color 12", 0x123456);
    CTilvaneAppSettings s;
    EXPECT_FALSE(s.Loaded());
    EXPECT_FALSE(s.Save(profile));
    EXPECT_EQ(profile.GetProfileInt("colorsettings", "color 12", 0), 0x123456);
    std::size_t values = 0;
    for (const auto& k : store.Keys()) values += k.values.size();
    EXPECT_EQ(values, 1u);
}

TEST(TilvaneAppSettings, ValuesOfTheWrongTypeOrSizeReadAsAbsent) {
    plat::MemorySettingsStore store;
    plat::Profile profile = ProfileOn(store);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::uint8_t four[4] = {1, 2, 3, 4};
    const std::uint8_t nine[9] = {};
    // Each value below has a wrong size (four or nine bytes for a double), a non-finite number, or
    // the wrong type for its name; Load must fall back to the default for every one of them.
    profile.WriteProfileBinary("generalsettings", "sunazimuth", four, sizeof four);
    profile.WriteProfileBinary("generalsettings", "sunangle", nine, sizeof nine);
    profile.WriteProfileBinary("generalsettings", "defaultscale", &nan, sizeof nan);
    profile.WriteProfileString("viewsettings", "view 0", "0");
    profile.WriteProfileBinary("colorsettings", "color 0", four, sizeof four);
    profile.WriteProfileBinary("generalsettings", "mstspath", four, sizeof four);
    profile.WriteProfileInt("generalsettings", "makeacepath", 7);
    CTilvaneAppSettings s = WithRegistryPaths("/srv/msts");
    s.Load(profile);
    ExpectDefaults(s, "/srv/msts");

    // Even values of the right size are rejected when they are NaN or infinite.
    for (const double bad : {nan, std::numeric_limits<double>::infinity()}) {
        profile.WriteProfileBinary("generalsettings", "sunangle", &bad, sizeof bad);
        profile.WriteProfileBinary("generalsettings", "defaultscale", &inf, sizeof inf);
        s.Load(profile);
        EXPECT_EQ(s.sunAngle, 0.7853981633955);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(s.defaultScale), 0x3F7F0004u);
    }
}

TEST(TilvaneAppSettings, ExpansionFlagsReadAsZeroOrOne) {
    plat::MemorySettingsStore store;
    plat::Profile profile = ProfileOn(store);
    // Any nonzero value, including 5 and -1, reads as 1; a stored 0 overrides the 1 that was set
    // before Load.
    profile.WriteProfileInt("treesettings", "expand_view", 5);
    profile.WriteProfileInt("treesettings", "expand_color", 0);
    profile.WriteProfileInt("treesettings", "expand_sys", -1);
    CTilvaneAppSettings s;
    s.expandColor = 1;
    s.Load(profile);
    EXPECT_EQ(s.expandView, 1);
    EXPECT_EQ(s.expandColor, 0);
    EXPECT_EQ(s.expandGeneral, 1);
}

class SettingsFileTest : public ::testing::Test {
protected:
    // One run of the editor: load, let `change` edit the settings, save at exit.
    static CTilvaneAppSettings LoadOnly(const fs::path& file) {
        // LoadOnly opens its own store and loads without saving, so it sees the file as the next
        // start would.
        plat::FileSettingsStore store(file);
        CTilvaneAppSettings s = WithRegistryPaths("/srv/msts");
        s.Load(ProfileOn(store));
        return s;
    }
    template <class Change>
    CTilvaneAppSettings Run(const fs::path& file, Change change) {
        // Each run opens a fresh FileSettingsStore, so what is loaded comes from the file and not
        // from an earlier run's memory.
        plat::FileSettingsStore store(file);
        plat::Profile profile = ProfileOn(store);
        CTilvaneAppSettings s = WithRegistryPaths("/srv/msts");
        s.Load(profile);
        change(s);
        EXPECT_TRUE(s.Save(profile));
        return s;
    }
    static void Change(CTilvaneAppSettings& s) {
        s.viewLayers[kLayerSubtileGrid].show = 1;
        s.viewLayers[kLayerWater].tab = 1;
        s.colors[kColorBackground] = 0x00336699;
        s.copyResolution = 4;
        s.sunAzimuth = 0.1234567890123;
        s.sunAngle = 1.25;
        s.defaultScale = 0.5f;
        s.expandGeneral = 0;
        s.mstsPath = "/data/Train Simulator/" + std::string(1200, 'x');  // no 1000 limit
        s.makeacePath = "/data/ütils/makeace.exe";
        s.distanceUnits = 1;
        s.angleUnits = 5;
        s.textureDragKey = kTextureDragAltOrSuper;
        s.trackEditorEnabled = 1;    // not stored
        s.tempBaseDirectory = "/x";  // not stored
    }
    // trackEditorEnabled and tempBaseDirectory come back with their WithRegistryPaths values,
    // which shows that neither was stored. The water colour and the layer label keep their
    // defaults.
    static void ExpectChanged(const CTilvaneAppSettings& s) {
        EXPECT_EQ(s.viewLayers[kLayerSubtileGrid].show, 1);
        EXPECT_EQ(s.viewLayers[kLayerWater].tab, 1);
        EXPECT_EQ(s.viewLayers[kLayerWater].label, "ctrl-1 Water");
        EXPECT_EQ(s.colors[kColorBackground], 0x00336699u);
        EXPECT_EQ(s.colors[kColorWater], 0xD0E040u);
        EXPECT_EQ(s.copyResolution, 4);
        EXPECT_EQ(s.sunAzimuth, 0.1234567890123);  // bit for bit
        EXPECT_EQ(s.sunAngle, 1.25);
        EXPECT_EQ(s.defaultScale, 0.5f);
        EXPECT_EQ(s.expandGeneral, 0);
        EXPECT_EQ(s.expandView, 1);
        EXPECT_EQ(s.mstsPath, "/data/Train Simulator/" + std::string(1200, 'x'));
        EXPECT_EQ(s.makeacePath, "/data/ütils/makeace.exe");
        EXPECT_EQ(s.distanceUnits, 1);
        EXPECT_EQ(s.angleUnits, 5);
        EXPECT_EQ(s.textureDragKey, kTextureDragAltOrSuper);
        EXPECT_EQ(s.trackEditorEnabled, 0);
        EXPECT_EQ(s.tempBaseDirectory, "/tmp/work");
    }
    static std::string Contents(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    const test_support::TempFolder folder_{"tilvane-settings"};
    const fs::path dir_ = folder_.path();
};

TEST_F(SettingsFileTest, AChangedValueSurvivesARestart) {
    const fs::path file = dir_ / "registry.reg";
    Run(file, [](CTilvaneAppSettings& s) {
        ExpectDefaults(s, "/srv/msts");
        Change(s);
    });
    // The next start sees the changes, and saving them unchanged keeps them.
    Run(file, [](CTilvaneAppSettings& s) { ExpectChanged(s); });
    ExpectChanged(LoadOnly(file));
}

TEST_F(SettingsFileTest, AGermanLocaleChangesNothing) {
    const fs::path plainFile = dir_ / "c.reg";
    const fs::path germanFile = dir_ / "de.reg";
    // The plain file is written before the locale changes, so a missing German locale skips the
    // test without having altered anything.
    Run(plainFile, Change);

    const std::string saved = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed (scripts/setup adds it)";
    char buffer[16];
    // Confirms that the locale really switched the decimal separator; otherwise the byte
    // comparison would prove nothing.
    std::snprintf(buffer, sizeof buffer, "%.2f", 1.5);
    const bool german = std::string(buffer) == "1,50";
    Run(germanFile, Change);
    const CTilvaneAppSettings reloaded = LoadOnly(germanFile);
    // The locale is restored before any expectation, so a failure cannot leave the process in the
    // German locale.
    std::setlocale(LC_ALL, saved.c_str());

    EXPECT_TRUE(german) << "the locale did not switch the decimal separator";
    ExpectChanged(reloaded);
    // The byte-equal files show that number formatting in the settings file does not follow the
    // locale.
    EXPECT_EQ(Contents(plainFile), Contents(germanFile));
    ExpectChanged(LoadOnly(germanFile));
}

}  // namespace
}  // namespace tilvane
