// Rows of the tile and patch page changed as the user changes them, applied through the
// edit operations, and the page filled again from the edited tiles.
#include "editor/app/bars/tile_property_page.h"

#include <gtest/gtest.h>

#include "editor/app/state/tilvane_app_settings.h"
#include "editor/property_tree/property_items.h"
#include "tests/editor/app/edit_ops/route_edit_test_support.h"

namespace {

using namespace tilvane;
using namespace route_edit_test;

// Fixture with one tile built from a file layout naming grass.ace and rock.ace. Patches 0 and 2
// are selected, and the page is shown once so its rows exist.
struct PageRoute : Route {
    CTerrainTile* tile;
    CRouteEditOps ops{Parts()};
    CPropertyTreeCtrl tree;
    TilePropertyOptions options;
    PageRoute() {
        tile = &AddTile(FileLayout(16, {"grass.ace", "rock.ace"}, {0, 1}));
        selection.AddPatch(tile, 0);
        selection.AddPatch(tile, 2);
        Show();
    }
    void Show() { ShowTileProperties(selection, textures, tree, options); }
    CPropertyItem& Row(int id) { return *tree.FindItem(id); }
    // The row as the tree hands it over after the user's change.
    void Change(int id) {
        modified = false;
        ASSERT_TRUE(ApplyTilePropertyRow(ops, Row(id)).has_value());
        EXPECT_TRUE(modified);
        Show();
    }
};

TEST(TilePropertyPage, ChangedRowsReachTheTilesAndShowAgain) {
    PageRoute route;
    route.Row(123).SetValue(PropertyValue::Double(250));
    route.Change(123);
    EXPECT_EQ(route.tile->floor, 250);
    EXPECT_EQ(route.Row(123).GetValue().AsDouble(), 250);

    route.Row(219).SetValue(PropertyValue::Double(-1));
    route.Change(219);
    // The row's -1 is stored as -0.0625, a sixteenth, in both selected patches, and shown again as
    // -1.000000.
    EXPECT_EQ(route.tile->patches[0].scaleX, -0.0625f);
    EXPECT_EQ(route.tile->patches[2].scaleX, -0.0625f);
    EXPECT_EQ(route.Row(219).GetValueText(), "-1.000000");

    auto& combo = static_cast<CComboPropertyItem&>(route.Row(147));
    // Combo values are entry data, not positions, so the entry is found by its text.
    for (const ComboEntry& e : combo.Entries())
        if (e.text == "rock.ace") combo.SetValue(PropertyValue::Int(e.data));
    route.Change(147);
    EXPECT_EQ(route.tile->PatchTexture(0)->name, "rock.ace");
    EXPECT_EQ(route.tile->PatchTexture(2)->name, "rock.ace");
    EXPECT_EQ(route.Row(147).GetValueText(), "rock.ace");

    route.Row(218).SetCheckState(kUnchecked);
    route.Change(218);
    // Unchecking the row sets bit 1 in the patch flags, and checking it clears the bit.
    EXPECT_EQ(route.tile->patches[0].flags & 1u, 1u);
    EXPECT_EQ(route.Row(218).GetCheckState(), kUnchecked);
    route.Row(218).SetCheckState(kChecked);
    route.Change(218);
    EXPECT_EQ(route.tile->patches[0].flags & 1u, 0u);
    EXPECT_EQ(route.Row(218).GetCheckState(), kChecked);
}

TEST(TilePropertyPage, AMixedRowLeavesThePatchesAndNothingIsAppliedWithoutASelection) {
    PageRoute route;
    // Patch 2 now differs from patch 0, so row 138 shows the mixed, empty text.
    route.tile->patches[2].u = 0.5f;
    route.Show();
    ASSERT_EQ(route.Row(138).GetValueText(), "");
    // Applying the mixed row leaves each patch its own value, yet the tile still counts as
    // modified.
    route.Change(138);
    EXPECT_EQ(route.tile->patches[0].u, 0);
    EXPECT_EQ(route.tile->patches[2].u, 0.5f);
    EXPECT_TRUE(route.tile->modified);

    route.selection.Clear();
    // With nothing selected, the apply returns no value.
    EXPECT_FALSE(ApplyTilePropertyRow(route.ops, route.Row(123)).has_value());
}

TEST(TilePropertyPage, OptionsComeFromTheSettings) {
    CTilvaneAppSettings settings;
    settings.trackEditorEnabled = 1;
    settings.distanceUnits = kUnitFeet;
    settings.angleUnits = kUnitRadians;
    const TilePropertyOptions options = TilePropertyOptionsFrom(settings);
    // An enabled track editor turns on raw values.
    EXPECT_TRUE(options.rawValues);
    EXPECT_EQ(options.distanceUnit, kUnitFeet);
    EXPECT_EQ(options.angleUnit, kUnitRadians);
}

}  // namespace
