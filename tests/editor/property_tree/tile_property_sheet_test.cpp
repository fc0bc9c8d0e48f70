// The tile and patch page: its rows, what they show for a selection, and which the
// hidden switch shows or makes read-only.
#include "editor/property_tree/tile_property_sheet.h"

#include <gtest/gtest.h>

#include "editor/model/selection/patch_selection.h"
#include "editor/model/terrain/terrain_file_reader.h"
#include "editor/model/terrain/terrain_tile.h"
#include "editor/model/textures/texture_mapping.h"
#include "editor/model/textures/texture_record.h"
#include "editor/property_tree/property_items.h"
#include "tools/fixtures/installation/terrain_file_writer.h"

namespace {

using namespace tilvane;

// Builds a layout with n patches per side and the given texture names. Its floor of 100 and scale
// of 0.5 are what the page later shows as floor 100 and ceiling 0.5 * 65536 + 100 = 32868.
fixtures::TerrainFileLayout FileLayout(int n, std::vector<std::string> textures) {
    fixtures::TerrainFileLayout spec;
    spec.patchesPerSide = n;
    spec.textures = std::move(textures);
    spec.floor = 100;
    spec.scale = 0.5f;
    return spec;
}

struct Page {
    CTextureList textures;
    std::vector<CTerrainTile> tiles;
    CPatchSelection selection;
    CPropertyTreeCtrl tree;
    TilePropertyOptions options;

    // Tile returns a reference into this vector, and the selection keeps the tile's address.
    // Reserving four slots keeps both valid while a test adds tiles, so a page must not get more
    // than four.
    Page() { tiles.reserve(4); }

    // Encodes the layout to bytes and parses them back, so the page reads what a real file would
    // give. A failed parse reports tile.problem but still stores the tile.
    CTerrainTile& Tile(const fixtures::TerrainFileLayout& spec, int x, int z) {
        CTerrainTile tile;
        const std::vector<std::uint8_t> bytes = fixtures::EncodeTerrainFile(spec);
        EXPECT_TRUE(ParseTerrainFile(bytes.data(), bytes.size(), tile)) << tile.problem;
        tile.x = x;
        tile.z = z;
        // A tile at x 10 is named "tile10_y.raw", which is the Filename row's text when it is the
        // only tile.
        tile.fileName = "tile" + std::to_string(x) + "_y.raw";
        // Binding adds the tile's texture names to the page's list, and the texture combos offer
        // that list.
        BindTextureRecords(tile, textures);
        tiles.push_back(std::move(tile));
        return tiles.back();
    }

    void Show() { ShowTileProperties(selection, textures, tree, options); }
    CPropertyItem* Row(int id) { return tree.FindItem(id); }
    // An id with no row counts as not visible instead of failing.
    bool Visible(int id) { return Row(id) && !Row(id)->IsHidden(); }
    // Text and Number don't check for a missing row, so use them only with ids the page builds.
    std::string Text(int id) { return Row(id)->GetValueText(); }
    double Number(int id) { return Row(id)->GetValue().AsDouble(); }
};

TEST(TileProperties, BuildsEveryRowHiddenAndShowsNothingWithoutASelection) {
    Page page;
    page.Show();
    const struct {
        int id;
        const char* label;
        const char* info;
    } rows[] = {
        {111, "Filename", "Tile Filename"},
        {117, "Southwest", "Water Elevation Southwest"},
        {125, "Ceiling", "Tile Ceiling Elevation"},
        {121, "Gridcount", "Gridcount"},
        {218, "Draw", "Draw"},
        {223, "Rotation", "Texture Rotation"},
        {145, "Texture Section", "Texture Section"},
        {147, "Texture Main", "Main Texture filename"},
        {150, "Texture Detail", "Detail Texture filename"},
        {178, "     9C_a", "9C_a"},
        {211, "     Subtexture tiling", "Subtexture tiling"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.id);
        CPropertyItem* item = page.Row(r.id);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetLabelText(), r.label);
        EXPECT_EQ(item->GetInfoText(), r.info);
        EXPECT_TRUE(item->IsHidden());
    }
    // Row 130 carries a check box; its state follows the patch flags in the patch test below.
    EXPECT_TRUE(page.Row(130)->HasCheckBox());
    // The rows are nested under section rows, so a row's id does not say how deep it sits.
    EXPECT_EQ(page.Row(117)->GetParent()->GetID(), 110);
    EXPECT_EQ(page.Row(149)->GetParent()->GetID(), 146);

    // Showing a selection and then an empty one hides the page again.
    CTerrainTile& tile = page.Tile(FileLayout(16, {"grass.ace"}), 0, 0);
    page.selection.AddPatch(&tile, 0);
    page.Show();
    EXPECT_TRUE(page.Visible(111));
    page.selection.Clear();
    page.Show();
    EXPECT_FALSE(page.Visible(111));
    // Even the first top-level row hides, so an empty selection leaves nothing to see.
    EXPECT_TRUE(page.tree.GetRootItem()->GetChild()->IsHidden());
}

TEST(TileProperties, TwoTilesShowWhatTheyShareAndMixWhatTheyDoNot) {
    Page page;
    fixtures::TerrainFileLayout watered = FileLayout(16, {"grass.ace", "rock.ace"});
    watered.waterLevel = std::array<float, 4>{1, 2, 3, 4};
    // Only tile a has water levels; b has none, so the four water rows must mix.
    CTerrainTile& a = page.Tile(watered, 10, 20);
    CTerrainTile& b = page.Tile(FileLayout(16, {"grass.ace", "rock.ace"}), 11, 20);
    page.selection.AddPatch(&a, 0);
    page.selection.AddPatch(&b, 2);
    page.Show();
    // Filename and x differ between the tiles, so those rows stay blank, while the shared z of 20
    // shows.
    EXPECT_EQ(page.Text(111), "");
    EXPECT_EQ(page.Text(112), "");
    EXPECT_EQ(page.Text(113), "20");
    EXPECT_EQ(page.Text(114), "1");
    EXPECT_EQ(page.Number(123), 100);
    EXPECT_EQ(page.Text(123), "100.000 m");
    // The ceiling is derived as scale * 65536 + floor: 0.5 * 65536 + 100 = 32868.
    EXPECT_EQ(page.Number(125), 0.5 * 65536 + 100);
    EXPECT_EQ(page.Text(127), "2");
    for (int id : {116, 117, 118, 119}) {
        // A mixed number holds kPropMixedValueF and shows blank text.
        EXPECT_EQ(page.Number(id), kPropMixedValueF) << id;
        EXPECT_EQ(page.Text(id), "") << id;
    }
    page.selection.RemovePatch(&b, 2);
    page.Show();
    EXPECT_EQ(page.Text(111), "tile10_y.raw");
    EXPECT_EQ(page.Text(112), "10");
    // The water levels {1, 2, 3, 4} land on rows 117, 116, 118 and 119 in that order, not in id
    // order.
    EXPECT_EQ(page.Number(117), 1);
    EXPECT_EQ(page.Number(116), 2);
    EXPECT_EQ(page.Number(118), 3);
    EXPECT_EQ(page.Number(119), 4);
}

TEST(TileProperties, PatchRowsShowTheMappingAndTheFlags) {
    Page page;
    CTerrainTile& tile = page.Tile(FileLayout(16, {"grass.ace", "rock.ace"}), 0, 0);
    // Only patch 1 is mirrored; the composed matrix uses the same -0.0625 and 0.0625 scales, so
    // row 219 reads 1 for patch 0 and -1 for patch 1.
    tile.patches[1].scaleX = -0.0625f;
    tile.patches[1].flags = 0x01000000;  // drawn (bit 0 clear), water
    const float uv[2] = {0, 0};
    ComposeTextureMatrix(&tile.patches[1].matrix, uv, -0.0625f, 0.0625f, 0, 0, 0, nullptr);
    page.selection.AddPatch(&tile, 0);
    page.Show();
    EXPECT_EQ(page.Number(219), 1);
    EXPECT_EQ(page.Text(219), "1.000000");
    EXPECT_EQ(page.Row(218)->GetCheckState(), kUnchecked) << "fixture patches have bit 0 set";
    EXPECT_EQ(page.Row(130)->GetCheckState(), kUnchecked);
    page.selection.Clear();
    page.selection.AddPatch(&tile, 1);
    page.Show();
    EXPECT_EQ(page.Number(219), -1);
    EXPECT_EQ(page.Row(218)->GetCheckState(), kChecked);
    EXPECT_EQ(page.Row(130)->GetCheckState(), kChecked);
    page.selection.AddPatch(&tile, 0);
    page.Show();
    // With both patches selected, 219 differs and goes blank, and Draw becomes indeterminate. Row
    // 220 agrees for both patches and keeps its text.
    EXPECT_EQ(page.Text(219), "");
    EXPECT_EQ(page.Row(218)->GetCheckState(), kIndeterminate);
    EXPECT_EQ(page.Text(220), "1.000000");
}

// Tiles with 16 patches per side show the detail rows 146, 148 and 149. Tiles with 4 show only the
// section and main texture rows, and the section names a different shader.
TEST(TileProperties, TextureRowsFollowTheTileKind) {
    const struct {
        int n;
        std::vector<int> shown, hidden;
    } cases[] = {
        {16, {145, 146, 147, 148, 149}, {150}},
        {4, {145, 147}, {146, 148, 149, 150}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        Page page;
        CTerrainTile& tile = page.Tile(FileLayout(c.n, {"grass.ace", "rock.ace"}), 0, 0);
        page.selection.AddPatch(&tile, 1);
        page.Show();
        for (int id : c.shown) EXPECT_TRUE(page.Visible(id)) << id;
        for (int id : c.hidden) EXPECT_FALSE(page.Visible(id)) << id;
        EXPECT_EQ(page.Text(147), "rock.ace");
        // Every record is offered, in list order (newest first).
        auto* combo = static_cast<CComboPropertyItem*>(page.Row(147));
        // The combo offers exactly the page's texture records, in the list's own order.
        ASSERT_EQ(combo->Entries().size(), page.textures.Count());
        for (std::size_t i = 0; i < combo->Entries().size(); ++i)
            EXPECT_EQ(combo->Entries()[i].text, page.textures.Records()[i]->name);
        EXPECT_EQ(page.Text(145), c.n == 16 ? "DetailTerrain" : "TexDiff");
    }
}

TEST(TileProperties, DifferentDetailTexturesShowABlankEntry) {
    Page page;
    CTerrainTile& tile = page.Tile(FileLayout(16, {"grass.ace", "rock.ace"}), 0, 0);
    // Only patch 1 gets a different detail texture, so the two selected patches disagree on it.
    tile.shaders[1].slots[1].fileName = TerrainString::FromUtf8("fine.ace");
    tile.shaders[1].slots[1].record = page.textures.FindOrAddTexture("fine.ace");
    page.selection.AddPatch(&tile, 0);
    page.selection.AddPatch(&tile, 1);
    page.Show();
    auto* detail = static_cast<CComboPropertyItem*>(page.Row(148));
    EXPECT_EQ(detail->GetValueText(), " ");
    // A disagreement adds a blank " " entry at the end of the entries and selects it. The main
    // texture also differs between the patches and shows the same blank, while the shared shader
    // name still shows.
    EXPECT_EQ(detail->Entries().back().text, " ");
    EXPECT_TRUE(detail->GetValue().AsText() == " ");
    EXPECT_EQ(page.Text(147), " ");
    EXPECT_EQ(page.Text(145), "DetailTerrain");
}

TEST(TileProperties, TheSwitchShowsRawRowsAndTheirReadOnlyState) {
    Page page;
    fixtures::TerrainFileLayout spec = FileLayout(16, {"grass.ace"});
    spec.record89 = 2.5f;
    CTerrainTile& tile = page.Tile(spec, 0, 0);
    page.selection.AddPatch(&tile, 0);
    const int raw[] = {115, 120, 122, 128, 129, 134, 136, 140, 141,
                       142, 143, 178, 188, 198, 208, 179, 180};
    const int readOnlyRaw[] = {121, 126, 131, 133};
    // The loop ends with the switch on, so the value checks after it read the rows built in raw
    // mode.
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        page.options.rawValues = on;
        page.Show();
        for (int id : raw) EXPECT_EQ(page.Visible(id), on) << id;
        for (int id : readOnlyRaw) {
            EXPECT_EQ(page.Visible(id), on) << id;
            if (on) {
                EXPECT_TRUE(page.Row(id)->IsReadOnly()) << id;
            }
        }
        // These four rows stay hidden whichever way the switch is set.
        for (int id : {181, 191, 201, 211}) EXPECT_FALSE(page.Visible(id)) << id;
        EXPECT_TRUE(page.Visible(145));
        // The texture section row is always shown, but it can be edited only in raw mode.
        EXPECT_EQ(page.Row(145)->IsReadOnly(), !on);
        EXPECT_TRUE(page.Visible(144));
        EXPECT_TRUE(page.Visible(123));
        EXPECT_FALSE(page.Row(123)->IsReadOnly());
    }
    // The layout's record89 value of 2.5 comes through unchanged in row 115.
    EXPECT_EQ(page.Number(115), 2.5);
    EXPECT_EQ(page.Row(121)->GetValue().AsInt(), 256);
    EXPECT_EQ(page.Row(208)->GetValue().AsDouble(), 0);
    EXPECT_EQ(page.Row(179)->GetValue().AsInt(), 2);
    EXPECT_EQ(page.Number(209), 32);
    // A tile without record 8A mixes that row.
    EXPECT_EQ(page.Text(120), "");
}

}  // namespace
