// The map view's keys: layer toggles, the texture keys (checked against the edit
// operation each should run), arrows passed to the palette with their modifiers, and
// keys the palette passes back.
#include <algorithm>
#include <functional>
#include <variant>

#include <gtest/gtest.h>

#include "editor/app/state/update_hints.h"
#include "tests/editor/app/map_view/map_view_command_support.h"

namespace {

using namespace tilvane;
using map_view_command_test::CommandRig;

// What a key should change, run directly on a twin of the route.
using Operation = std::function<void(CRouteEditOps&, CTextureRecord*)>;

// One texture key with the Shift state it is pressed with, and the call on the twin document's
// edit operations that pressing it must match.
struct TextureKeyCase {
    const char* name;
    int key;
    bool shift;
    Operation operation;
};

// Compares only the shader index, the u and v offsets and every entry of the mapping matrix, so
// other patch fields may differ without failing a comparison.
bool SamePatch(const TerrainPatch& a, const TerrainPatch& b) {
    return a.shaderIndex == b.shaderIndex && a.u == b.u && a.v == b.v &&
           std::equal(std::begin(a.matrix.e), std::end(a.matrix.e), std::begin(b.matrix.e));
}

TEST(MapViewKeys, TextureKeysRunTheirOperationInBothEditorsAndRepaintThePatches) {
    // Shift turns comma and full stop from a rotation into a mirror; the two mirrors differ only
    // in their second argument, and Enter assigns the twin's current palette texture to the
    // selection.
    const TextureKeyCase cases[] = {
        {"comma", 188, false, [](CRouteEditOps& o, CTextureRecord*) { o.RotateSelected(0, -270); }},
        {"shift comma", 188, true,
         [](CRouteEditOps& o, CTextureRecord*) { o.MirrorSelected(0, 0); }},
        {"full stop", 190, false,
         [](CRouteEditOps& o, CTextureRecord*) { o.RotateSelected(0, -90); }},
        {"shift full stop", 190, true,
         [](CRouteEditOps& o, CTextureRecord*) { o.MirrorSelected(0, 1); }},
        {"enter", 13, false, [](CRouteEditOps& o, CTextureRecord* t) { o.AssignSelected(t, 0); }},
    };
    for (const TextureKeyCase& c : cases) {
        // Every key runs once in the texture editor and once in the track editor, and both must
        // give the same patch.
        for (int mode : {kEditorModeTexture, kEditorModeTrack}) {
            SCOPED_TRACE(std::string(c.name) + (mode == kEditorModeTrack ? " (track)" : ""));
            // The keyed rig gets the key press and the direct rig runs the operation itself; both
            // are built by the same steps, so equal patches afterwards mean the key ran exactly
            // that operation.
            CommandRig keyed, direct;
            for (CommandRig* rig : {&keyed, &direct}) {
                rig->editorMode = mode;
                rig->AddTiles(1, {"a.ace", "b.ace"}, {0});
                // A palette texture is chosen so that Enter has something to assign.
                rig->doc.current = rig->doc.textures.FindTexture("b.ace");
                // Patch 17 of the only tile is the subject that every operation here acts on.
                rig->doc.route.selection.AddPatch(&rig->Tile(0), 17);
            }
            // A turn of a mapping that is already turned shows a mistake in either sense.
            keyed.doc.ops.RotateSelected(0, -90);
            // The twin gets the same turn, so both rigs start from equal patches.
            direct.doc.ops.RotateSelected(0, -90);
            // Property calls made during setup are dropped, so the check below sees only those
            // caused by the key.
            keyed.frame.propertyCallsWithInfo.clear();
            // Kept to prove the key changed the patch, and not just matched an operation that did
            // nothing.
            const TerrainPatch before = keyed.Tile(0).patches[17];

            // The modifier fields are in the order shift, ctrl, alt.
            keyed.view.OnKeyDown(c.key, {c.shift, false, false});
            c.operation(direct.doc.ops, direct.doc.current);
            EXPECT_TRUE(SamePatch(keyed.Tile(0).patches[17], direct.Tile(0).patches[17]));
            EXPECT_FALSE(SamePatch(keyed.Tile(0).patches[17], before));
            // Exactly one property refresh, and one without the piece info.
            EXPECT_EQ(keyed.frame.propertyCallsWithInfo, std::vector<bool>{false});
            // Patch 17 is column 1, row 1: 16 pixels a patch at 8 m a pixel, one more
            // on each side.
            ASSERT_FALSE(keyed.other.hints.empty());
            EXPECT_EQ(keyed.other.hints.back().first, HintInvalidateRect);
            EXPECT_EQ(std::get<plat::HintRect>(keyed.other.hints.back().second),
                      (plat::HintRect{15, 15, 33, 33}));
            // Besides the hint to the other view, the keyed view's own window is invalidated.
            EXPECT_FALSE(keyed.window.invalidated.empty());
        }
    }
}

TEST(MapViewKeys, TextureKeysChangeNothingWithoutTheirSubject) {
    // Enter without a palette texture, and any texture key without a selection.
    for (int key : {13, 188, 190}) {
        // A fresh rig for each key, so one key's edits cannot reach the next.
        CommandRig rig;
        rig.AddTiles(1, {"a.ace", "b.ace"}, {0});
        const TerrainPatch before = rig.Tile(0).patches[5];
        // Only Enter gets a selection; it still has no palette texture, while comma and full stop
        // lack a selection.
        if (key == 13) rig.doc.route.selection.AddPatch(&rig.Tile(0), 5);
        rig.view.OnKeyDown(key, {});
        EXPECT_TRUE(SamePatch(rig.Tile(0).patches[5], before)) << key;
        // The modified flag is checked only for Enter.
        if (key == 13) {
            EXPECT_FALSE(rig.doc.modified);
        }
    }
}

TEST(MapViewKeys, TabAndDigitsToggleLayersThenRefreshPageAndViews) {
    struct Case {
        int key;
        bool ctrl;
        std::vector<int> toggled;  // slots
    };
    // Digits 1 to 9 toggle slots 0 to 8 and 0 toggles slot 9; Ctrl adds ten, so Ctrl+1 is slot 10,
    // Ctrl+5 slot 14 and Ctrl+0 slot 19.
    const Case cases[] = {
        {9, false, {1, 4, 10}},  // Tab: only the layers flagged for it
        {'1', false, {0}},      {'9', false, {8}},
        {'0', false, {9}},      {'1', true, {10}},  // Ctrl+1: Water
        {'5', true, {14}},                          // Ctrl+5: a slot no layer uses, still refreshed
        {'0', true, {19}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        CommandRig rig;
        // Odd slots start shown and even ones hidden, so toggles are checked in both directions.
        for (int slot = 0; slot < kViewLayerSlots; ++slot)
            rig.settings.viewLayers[std::size_t(slot)].show = slot % 2;
        for (int slot : {1, 4, 10, 15}) rig.settings.viewLayers[std::size_t(slot)].tab = 1;
        // A copy of every slot, compared slot by slot below.
        const auto before = rig.settings.viewLayers;
        rig.view.OnKeyDown(c.key, {false, c.ctrl, false});
        for (int slot = 0; slot < kViewLayerSlots; ++slot) {
            const bool toggled =
                std::find(c.toggled.begin(), c.toggled.end(), slot) != c.toggled.end();
            // A toggled slot flips between 0 and 1 and every other slot keeps its value.
            EXPECT_EQ(rig.settings.viewLayers[std::size_t(slot)].show,
                      toggled ? 1 - before[std::size_t(slot)].show : before[std::size_t(slot)].show)
                << "slot " << slot;
        }
        EXPECT_EQ(rig.frame.propertyCallsWithInfo, std::vector<bool>{false});
        // One repaint-all hint to the other view, and the whole window invalidated.
        ASSERT_EQ(rig.other.hints.size(), 1u);
        EXPECT_EQ(rig.other.hints[0].first, kHintRepaintAll);
        EXPECT_TRUE(rig.window.InvalidatedAll());
    }
}

TEST(MapViewKeys, ArrowsGoToTheOtherViewsWithTheirModifiersAndOtherKeysDoNothing) {
    CommandRig rig;
    rig.AddTiles(1, {"a.ace"}, {0});
    const struct {
        int key;
        MapKeyModifiers modifiers;
    } arrows[] = {{37, {}},
                  {38, {true, false, false}},
                  {39, {false, true, false}},
                  {40, {false, false, true}}};
    // Each arrow is pressed with at most one modifier, so a modifier sent to the wrong field would
    // show.
    for (const auto& a : arrows) rig.view.OnKeyDown(a.key, a.modifiers);
    // Neither 'A' nor Home sends a hint, which keeps the count at the four arrows.
    rig.view.OnKeyDown('A', {});
    rig.view.OnKeyDown(36, {});  // Home
    ASSERT_EQ(rig.other.hints.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(rig.other.hints[i].first, HintForwardKeyToPalette);
        const auto& m = arrows[i].modifiers;
        // The forwarded hint carries the key and its modifiers in the order shift, ctrl, alt.
        EXPECT_EQ(std::get<plat::HintKey>(rig.other.hints[i].second),
                  (plat::HintKey{arrows[i].key, m.shift, m.ctrl, m.alt}));
    }
    EXPECT_TRUE(rig.window.invalidated.empty());  // the view itself is not told
    EXPECT_TRUE(rig.frame.propertyCallsWithInfo.empty());
}

TEST(MapViewKeys, AKeyThePalettePassesOnActsAsIfPressedHere) {
    CommandRig rig;
    rig.AddTiles(1, {"a.ace"}, {0});
    rig.doc.route.selection.AddPatch(&rig.Tile(0), 0);
    // The twin applies the mirror that Shift+comma stands for, through the edit operation itself.
    CommandRig direct;
    direct.AddTiles(1, {"a.ace"}, {0});
    direct.doc.route.selection.AddPatch(&direct.Tile(0), 0);
    direct.doc.ops.MirrorSelected(0, 0);
    // From the palette: Shift+comma, carried in the hint.
    rig.doc.views.UpdateAllViews(&rig.other, HintForwardKeyToMap, plat::HintKey{188, true});
    EXPECT_TRUE(SamePatch(rig.Tile(0).patches[0], direct.Tile(0).patches[0]));
    // Tab from the palette toggles the tab layers.
    rig.settings.viewLayers[3].tab = 1;
    const int shown = rig.settings.viewLayers[3].show;
    // Only the key is given, so the forwarded Tab arrives without modifiers.
    rig.doc.views.UpdateAllViews(&rig.other, HintForwardKeyToMap, plat::HintKey{9});
    EXPECT_EQ(rig.settings.viewLayers[3].show, 1 - shown);
}

}  // namespace
