// The document's terrain-set, season and Copy commands and their menu states, through
// the command router as the menus reach them.
#include "editor/app/document/document_commands.h"

#include <gtest/gtest.h>

#include "editor/app/state/command_ids.h"
#include "editor/app/state/tilvane_app.h"
#include "tests/editor/app/edit_ops/route_edit_test_support.h"

namespace {

using namespace tilvane;
using namespace route_edit_test;

// Keeps every hint that reaches the views, in arrival order, so a test can compare the whole list
// with the hint values it expects.
struct HintLog : plat::HintObserver {
    std::vector<int> hints;
    void OnUpdate(plat::HintObserver*, int hint, const plat::HintObject&) override {
        hints.push_back(hint);
    }
};

// Wires the document commands to the menus' path: the commands add themselves to the document's
// command map, and the router reaches them through that map. Every Execute and Update in these
// tests therefore goes through the router, as a menu would.
struct CommandRoute : Route {
    RouteEditParts parts = Parts();
    CPatchSelection clipboard;
    plat::HintSource views;
    HintLog log;
    DocumentCommands commands{parts, clipboard, views};
    plat::CommandMap document;
    plat::CommandRouter router;
    CTerrainTile* tile;

    // The terrain set lives in the shared application state, so it is set here and put back in the
    // destructor; otherwise one test's set would leak into the next. Patches 0 and 1 of the first
    // tile start selected.
    CommandRoute() {
        TheApp().terrainSet = kTerrainSetStandard;
        views.AddObserver(&log);
        commands.AddTo(document);
        router.SetDocument(&document);
        tile = &AddTile(FileLayout(16, {"grass.ace", "rock.ace"}, {0, 1}));
        selection.AddPatch(tile, 0);
        selection.AddPatch(tile, 1);
    }
    ~CommandRoute() { TheApp().terrainSet = kTerrainSetStandard; }
};

// Each case gives the starting set, the command, the set expected after it, and whether the
// selection survives. For example, starting at 0 with Distant Mountain Terrain ends at set 1 with
// the selection cleared. Choosing the set that is already active keeps the selection.
TEST(DocumentCommands, TheTerrainSetClearsTheSelectionOnlyWhenItChanges) {
    const struct {
        int start;
        int command;
        int set;
        bool selectionKept;
    } cases[] = {
        {0, ids::kStandardTerrain, 0, true},
        {0, ids::kDistantMountainTerrain, 1, false},
        {1, ids::kDistantMountainTerrain, 1, true},
        {1, ids::kStandardTerrain, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " " << c.command);
        CommandRoute route;
        // A second tile at 3,3 is what enables Distant Mountain Terrain, as the next test shows.
        route.AddTile(FileLayout(4, {"grass.ace"}, {0}), 3, 3);  // the command is greyed without
        TheApp().terrainSet = c.start;
        // Fills the clipboard first, so the test can show that a change of terrain set leaves it
        // alone.
        route.clipboard.CopyFrom(route.selection);
        EXPECT_TRUE(route.router.Execute(c.command));
        EXPECT_EQ(TheApp().terrainSet, c.set);
        EXPECT_EQ(route.selection.HasPatches(), c.selectionKept);
        EXPECT_TRUE(route.clipboard.HasPatches()) << "the clipboard lives across terrain sets";
        // Exactly one hint 10 is sent, even when the set does not change.
        EXPECT_EQ(route.log.hints, std::vector<int>{10});
        EXPECT_EQ(route.router.Update(ids::kStandardTerrain).checked, c.set == 0);
        EXPECT_EQ(route.router.Update(ids::kDistantMountainTerrain).checked, c.set == 1);
    }
}

// When the active set is Distant Mountain, the command stays checked while it is greyed, and
// executing it while greyed returns false.
TEST(DocumentCommands, DistantMountainTerrainIsGreyedWithoutDistantTiles) {
    CommandRoute route;
    TheApp().terrainSet = kTerrainSetDistantMountain;
    plat::CommandUi ui = route.router.Update(ids::kDistantMountainTerrain);
    EXPECT_FALSE(ui.enabled);
    EXPECT_EQ(ui.checked, true);
    EXPECT_FALSE(route.router.Execute(ids::kDistantMountainTerrain));
    route.AddTile(FileLayout(4, {"grass.ace"}, {0}), 3, 3);
    EXPECT_TRUE(route.router.Update(ids::kDistantMountainTerrain).enabled);
}

// Each season command sends a single hint 0 and changes only the season; the selection and the
// clipboard both stay.
TEST(DocumentCommands, TheSeasonRepaintsAndKeepsSelectionAndClipboard) {
    CommandRoute route;
    route.clipboard.CopyFrom(route.selection);
    EXPECT_TRUE(route.router.Execute(ids::kSnow));
    EXPECT_EQ(route.season, 1);
    EXPECT_EQ(route.router.Update(ids::kSnow).checked, true);
    EXPECT_EQ(route.router.Update(ids::kSummer).checked, false);
    EXPECT_TRUE(route.router.Execute(ids::kSummer));
    EXPECT_EQ(route.season, 0);
    EXPECT_EQ(route.log.hints, (std::vector<int>{0, 0}));
    EXPECT_TRUE(route.selection.HasPatches());
    PatchTextureState state;
    EXPECT_TRUE(route.clipboard.GetSavedState(route.tile, 1, state));
}

// Copy stores a snapshot of each selected patch's texture state and sends no hint to the views.
TEST(DocumentCommands, CopyKeepsEachPatchsTextureState) {
    CommandRoute route;
    route.tile->patches[1].u = 0.25f;
    EXPECT_TRUE(route.router.Update(ids::kEditCopy).enabled);
    EXPECT_TRUE(route.router.Execute(ids::kEditCopy));
    PatchTextureState state;
    ASSERT_TRUE(route.clipboard.GetSavedState(route.tile, 1, state));
    EXPECT_EQ(state.u, 0.25f);
    EXPECT_EQ(state.texture->name, "rock.ace");
    ASSERT_TRUE(route.clipboard.GetSavedState(route.tile, 0, state));
    EXPECT_EQ(state.texture->name, "grass.ace");
    // A later edit does not reach the copy.
    route.tile->patches[1].u = 0.5f;
    ASSERT_TRUE(route.clipboard.GetSavedState(route.tile, 1, state));
    EXPECT_EQ(state.u, 0.25f);
    EXPECT_TRUE(route.log.hints.empty());

    route.selection.Clear();
    EXPECT_FALSE(route.router.Update(ids::kEditCopy).enabled);
    EXPECT_FALSE(route.router.Update(ids::kBitmapCopyTextures).enabled);
    // Called directly, OnEditCopy with no selection leaves the clipboard empty, even though it
    // held patches before.
    route.commands.OnEditCopy();
    EXPECT_FALSE(route.clipboard.HasPatches());
}

// Mirroring through a second CRouteEditOps over the same parts sets the modified flag, and that
// flag is what enables Save Route Edits.
TEST(DocumentCommands, SaveRouteEditsFollowsTheModifiedFlag) {
    CommandRoute route;
    EXPECT_FALSE(route.router.Update(ids::kSaveRouteEdits).enabled);
    CRouteEditOps ops(route.Parts());
    ops.MirrorSelected(0, 0);
    EXPECT_TRUE(route.router.Update(ids::kSaveRouteEdits).enabled);
    // Bitmap Copy-Textures is the map view's; here it is enabled and does nothing.
    EXPECT_TRUE(route.router.Update(ids::kBitmapCopyTextures).enabled);
    // Comparing the encoded tile before and after shows that Bitmap Copy-Textures leaves the tile
    // unchanged.
    const std::vector<std::uint8_t> before = EncodeTerrainFile(*route.tile);
    EXPECT_TRUE(route.router.Execute(ids::kBitmapCopyTextures));
    EXPECT_EQ(EncodeTerrainFile(*route.tile), before);
}

}  // namespace
