/*
 * Tests the settings page. BuildSettingsPage fills a property tree from CTilvaneAppSettings, and
 * ApplySettingsRow writes one edited row back into the settings and calls the host for side
 * effects. FakeHost records each host call as a short string and each message as text, so the
 * tests can compare exact call order. The Page fixture builds a fresh tree for every test and
 * finds rows by numeric id, and MstsPath adds temporary folders for the installation path checks.
 * Other tests cover refreshing the layer rows, category expansion flags and FolderOfChosenFile.
 */
#include "editor/app/bars/settings_page.h"

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/property_tree/property_items.h"

#include "support/temp_folder.h"

namespace tilvane {
namespace {

struct FakeHost : SettingsPageHost {
    std::vector<std::string> calls;
    std::vector<std::string> messages;
    bool routeLoaded = false;
    void UpdateAllViews(int hint) override { calls.push_back("hint " + std::to_string(hint)); }
    void BuildShadePalette() override { calls.push_back("shade"); }
    bool RouteLoaded() const override { return routeLoaded; }
    void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
    void ReloadTrackTables() override { calls.push_back("reload"); }
};

struct Page : ::testing::Test {
    CTilvaneAppSettings settings;
    CPropertyTreeCtrl tree;
    FakeHost host;
    void SetUp() override { BuildSettingsPage(tree, settings); }
    // Finds a row by id and casts it to the expected item type; a missing or differently typed row
    // is reported with its id.
    template <class T>
    T& Row(int id) {
        auto* item = dynamic_cast<T*>(tree.FindItem(id));
        EXPECT_NE(item, nullptr) << id;
        return *item;
    }
};

TEST_F(Page, RowsComeInPageOrderUnderTheirCategories) {
    std::vector<std::pair<int, std::string>> seen;
    // The callback returns true for every item and records each id and label in the order visited.
    tree.EnumItems(tree.GetRootItem(), [&](CPropertyItem* i) {
        seen.emplace_back(i->GetID(), i->GetLabelText());
        return true;
    });
    // Category ids are 349 General, 348 View and 347 Color, with the general rows numbered 330 to
    // 338.
    std::vector<std::pair<int, std::string>> expected = {
        {349, "General Properties"}, {330, "Copy Resolution"},       {331, "Sun Azimuth"},
        {332, "Sun Angle"},          {333, "Default Texture Scale"}, {334, "MSTS path"},
        {335, "MakeACE path"},       {336, "Distance Units"},        {337, "Angle Units"},
        {338, "Texture Drag Key"},   {348, "View Properties"}};
    const char* layers[] = {"1 Tile Borders",   "2 Subtile Grid", "3 Selected Tiles",
                            "4 Markers",        "5 Marker Names", "6 Nodes",
                            "7 Tracks",         "8 Roads",        "9 Terrain Textures",
                            "0 Terrain Relief", "ctrl-1 Water"};
    // Layer rows run from 310 to 320, so layer i has id 310+i; for example "4 Markers" is 313 and
    // maps to viewLayers[3].
    for (int i = 0; i < 11; ++i) expected.emplace_back(310 + i, layers[i]);
    expected.emplace_back(347, "Color Properties");
    const char* colours[] = {"Tile Borders",   "Selection Borders",
                             "Marker Centers", "Marker Edges",
                             "Marker Text",    "Marker Text Shadows",
                             "Roads",          "MSTS Track",
                             "Tilvane Track",  "Compiled Track",
                             "Selected Track", "Projected Track",
                             "Background",     "Water"};
    // Colour rows run from 350 to 363, so Background at index 12 is 362 and Water at index 13 is
    // 363.
    for (int i = 0; i < 14; ++i) expected.emplace_back(350 + i, colours[i]);
    EXPECT_EQ(seen, expected);

    // Categories sit at the top, their rows below them; information texts as the page says.
    EXPECT_TRUE(tree.FindItem(330)->GetParent()->IsRootLevel());
    EXPECT_EQ(tree.FindItem(336)->GetInfoText(), "Default Distance Units");
    EXPECT_EQ(tree.FindItem(337)->GetInfoText(), "Default Angle Units");
    // Layer rows carry no information text.
    EXPECT_EQ(tree.FindItem(310)->GetInfoText(), "");
    EXPECT_EQ(tree.FindItem(362)->GetInfoText(), "Background");

    auto& copy = Row<CComboPropertyItem>(330);
    // There are eleven power-of-two sizes from 1x1 (entry 0) to 1024x1024 (entry 10), followed by
    // Auto Size.
    ASSERT_EQ(copy.Entries().size(), 12u);
    EXPECT_EQ(copy.Entries()[0].text, "1x1");
    EXPECT_EQ(copy.Entries()[10].text, "1024x1024");
    EXPECT_EQ(copy.Entries()[11].text, "Auto Size");
    EXPECT_EQ(copy.GetValueText(), "Auto Size");  // the default 11
    EXPECT_EQ(Row<CComboPropertyItem>(337).Entries()[1].text, "Deg Min Sec");
    EXPECT_EQ(Row<CComboPropertyItem>(336).GetValueText(), "Meters");
    // The default azimuth is shown with three decimals and its unit.
    EXPECT_EQ(Row<CUnitValuePropertyItem>(331).GetValueText(), "135.000 deg");
}

TEST_F(Page, EachRowAppliesAsItSays) {
    // Sun Angle -5 degrees: the light would come from below; 1.5 radians is stored.
    auto& sun = Row<CUnitValuePropertyItem>(332);
    // -5 degrees is about -0.087 rad, yet 1.5 rad is what gets stored. 1.5 rad is 85.944 deg,
    // which the row then shows.
    sun.SetValue(PropertyValue::Double(-5 * M_PI / 180));
    ApplySettingsRow(sun, settings, host);
    EXPECT_DOUBLE_EQ(settings.sunAngle, 1.5);
    EXPECT_EQ(sun.GetValueText(), "85.944 deg") << "the row shows what was stored";
    // A sun change rebuilds the shade palette before the general redraw hint 0.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"shade", "hint 0"}));

    auto& copy = Row<CComboPropertyItem>(330);
    // OnEditorSelect picks by entry index; for this combo, index 11 stores 11 and index 10 stores
    // 10.
    copy.OnEditorSelect(11);
    ApplySettingsRow(copy, settings, host);
    EXPECT_EQ(settings.copyResolution, 11);
    copy.OnEditorSelect(10);
    ApplySettingsRow(copy, settings, host);
    EXPECT_EQ(settings.copyResolution, 10);

    auto& angles = Row<CComboPropertyItem>(337);
    angles.OnEditorSelect(1);  // "Deg Min Sec"
    ApplySettingsRow(angles, settings, host);
    // Here entry index 1 stores angle unit 5, so the index and the stored value differ.
    EXPECT_EQ(settings.angleUnits, 5);

    // Unchecking "Tab" of layer 3 leaves its show flag as the "Show" box says.
    settings.viewLayers[3].tab = 1;
    // The key for the texture drags: Alt until the user also allows Super.
    auto& dragKey = Row<CComboPropertyItem>(338);
    ASSERT_EQ(dragKey.Entries().size(), 2u);
    EXPECT_EQ(dragKey.Entries()[0].text, "Alt");
    EXPECT_EQ(dragKey.Entries()[1].text, "Alt or Super");
    EXPECT_EQ(dragKey.GetValueText(), "Alt");
    dragKey.OnEditorSelect(1);
    ApplySettingsRow(dragKey, settings, host);
    EXPECT_EQ(settings.textureDragKey, kTextureDragAltOrSuper);

    // Row 313 is layer 3. A value of 1 sets only the show bit, so the tab flag set to 1 above is
    // cleared.
    auto& layer = Row<CCheckSetPropertyItem>(313);
    layer.SetValue(PropertyValue::Int(1));
    ApplySettingsRow(layer, settings, host);
    EXPECT_EQ(settings.viewLayers[3].tab, 0);
    EXPECT_EQ(settings.viewLayers[3].show, 1);

    auto& scale = Row<CEditPropertyItem>(333);
    scale.SetValue(PropertyValue::Double(2.5));
    ApplySettingsRow(scale, settings, host);
    // defaultScale is a float, hence the float comparison.
    EXPECT_FLOAT_EQ(settings.defaultScale, 2.5f);

    host.calls.clear();
    auto& background = Row<CColorPropertyItem>(362);
    background.SetValue(PropertyValue::Colour(0x123456));
    ApplySettingsRow(background, settings, host);
    // Background, colour 12, sends hint 15 before hint 0, while Water below sends only hint 0.
    EXPECT_EQ(settings.colors[12], 0x123456u);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"hint 15", "hint 0"}));
    host.calls.clear();
    auto& water = Row<CColorPropertyItem>(363);
    water.SetValue(PropertyValue::Colour(0x00FF00));
    ApplySettingsRow(water, settings, host);
    EXPECT_EQ(settings.colors[13], 0x00FF00u);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"hint 0"}));
}

TEST_F(Page, EmptyFieldsAreNotStored) {
    auto& scale = Row<CEditPropertyItem>(333);
    // kPropMixedValueF marks an empty field, and applying it must leave the setting as it was.
    scale.SetValue(PropertyValue::Double(kPropMixedValueF));
    const float before = settings.defaultScale;
    ApplySettingsRow(scale, settings, host);
    EXPECT_EQ(settings.defaultScale, before);
}

TEST_F(Page, ALayerKeyThenARefreshSetsOnlyThatShowBox) {
    auto& tab = Row<CCheckSetPropertyItem>(314);
    // Row 314 is layer 4, with show and tab both set (1|4).
    tab.SetValue(PropertyValue::Int(1 | 4));
    settings.viewLayers[4].tab = 1;
    settings.viewLayers[2].show = 0;  // as the layer key does
    // The freshly built tree counts as showing the settings page.
    ASSERT_TRUE(IsSettingsPageShown(tree));
    // Each layer row is reread from the settings. Layer 2 drops to 0, layer 4 keeps 5 because show
    // and tab are both set, and layer 0 reads 1.
    RefreshSettingsPageLayers(tree, settings);
    EXPECT_EQ(Row<CCheckSetPropertyItem>(312).GetValue().AsInt(), 0);
    EXPECT_EQ(Row<CCheckSetPropertyItem>(314).GetValue().AsInt(), 5);
    EXPECT_EQ(Row<CCheckSetPropertyItem>(310).GetValue().AsInt(), 1);
}

TEST_F(Page, CategoryExpansionFlipsItsFlag) {
    // Each call flips the flag for that category id; expandColor starts at 1, so one call gives 0
    // and a second gives 1.
    OnSettingsCategoryExpanding(347, settings);
    EXPECT_EQ(settings.expandColor, 0);
    OnSettingsCategoryExpanding(347, settings);
    EXPECT_EQ(settings.expandColor, 1);
    OnSettingsCategoryExpanding(348, settings);
    OnSettingsCategoryExpanding(349, settings);
    EXPECT_EQ(settings.expandView, 0);
    EXPECT_EQ(settings.expandGeneral, 0);
    CTilvaneAppSettings closed;
    closed.expandGeneral = 0;
    // Rebuilding from settings with expandGeneral 0 collapses General, whose row 330 sits under
    // it, while View, the parent of 310, stays expanded.
    BuildSettingsPage(tree, closed);
    EXPECT_FALSE(tree.FindItem(330)->GetParent()->IsExpanded());
    EXPECT_TRUE(tree.FindItem(310)->GetParent()->IsExpanded());
}

TEST(SettingsPageMstsPath, FolderOfTheChosenFile) {
    // Keeps the text before the last slash.
    EXPECT_EQ(FolderOfChosenFile("/games/msts/train.exe"), "/games/msts");
    // A file directly under the root gives "", not "/", and so does a bare file name.
    EXPECT_EQ(FolderOfChosenFile("/train.exe"), "");
    EXPECT_EQ(FolderOfChosenFile("train.exe"), "");
}

struct MstsPath : Page {
    test_support::TempFolder chosen{"msts_chosen"};
    test_support::TempFolder fallback{"msts_default"};
    static void Touch(const std::filesystem::path& p) { std::ofstream(p) << "x"; }
    // Puts a full file path into the MSTS path row and applies it as the tree would after the user
    // picks a file.
    void Commit(const std::string& path) {
        auto& row = Row<CFilePropertyItem>(334);
        row.SetValue(PropertyValue::Text(path));
        ApplySettingsRow(row, settings, host);
    }
};

TEST_F(MstsPath, GivesItsThreeMessages) {
    Touch(chosen.path() / "TRAIN.EXE");  // found whatever its case
    Commit((chosen.path() / "TRAIN.EXE").string());
    // The folder of the chosen file is stored, not the file itself.
    EXPECT_EQ(settings.mstsPath, chosen.path().string());
    EXPECT_TRUE(host.messages.empty());
    // A changed path reloads the track tables before the redraw hint.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"reload", "hint 0"}));
    EXPECT_EQ(Row<CFilePropertyItem>(334).GetValueText(), chosen.path().string());

    // No train.exe here, none in the default: kept, with the warning.
    test_support::TempFolder empty{"msts_empty"};
    // The fallback folder consulted when the chosen folder has no train.exe.
    settings.defaultMstsPath = fallback.path().string();
    Commit((empty.path() / "x.txt").string());
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(
        host.messages[0],
        "Tilvane could not locate MSTS.\n The MSTS installation location must be set in Tilvane "
        "Properties\n before a route may be edited.");
    // With train.exe in neither folder, the chosen folder is still stored and one warning is
    // shown.
    EXPECT_EQ(settings.mstsPath, empty.path().string());

    // The default holds one: the default is used.
    Touch(fallback.path() / "train.exe");
    Commit((empty.path() / "x.txt").string());
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[1],
              "Tilvane could not locate MSTS in designated location.\n The default installation "
              "will be used.");
    // Once the default holds train.exe, it replaces the chosen folder.
    EXPECT_EQ(settings.mstsPath, fallback.path().string());

    // While a route is loaded nothing changes and the row shows the setting again.
    host.routeLoaded = true;
    host.calls.clear();
    Commit((chosen.path() / "TRAIN.EXE").string());
    ASSERT_EQ(host.messages.size(), 3u);
    EXPECT_EQ(host.messages[2],
              "MSTS Installation Path cannot be changed while a route is loaded in Tilvane");
    EXPECT_EQ(settings.mstsPath, fallback.path().string());
    EXPECT_EQ(Row<CFilePropertyItem>(334).GetValueText(), fallback.path().string());
    // The refused change sends only the redraw hint, with no table reload.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"hint 0"}));
}

}  // namespace
}  // namespace tilvane
