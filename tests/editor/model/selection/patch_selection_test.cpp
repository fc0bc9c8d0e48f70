/*
 * Tests CPatchSelection, a set of (tile, patch index) pairs. Adding, removing and toggling answer
 * the patch's rectangle when they change the set, and an empty rectangle when they do not. First
 * and Next walk the pairs newest tile first and newest entry first, and the walk keeps its place
 * while pairs are removed. Each pair can carry a saved texture state, and CopyFrom fills one
 * selection from another with the states as they are at that moment. Bounds only grow as patches
 * are added, until Clear resets them.
 */
#include "editor/model/selection/patch_selection.h"

#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "editor/model/terrain/terrain_tile.h"
#include "editor/model/textures/texture_mapping.h"
#include "editor/model/textures/texture_record.h"

namespace tilvane {
namespace {

// A standard tile at (x, z) whose patches all use one texture.
CTerrainTile MakeTile(int x, int z, CTextureRecord* texture) {
    CTerrainTile t;
    t.x = x;
    t.z = z;
    t.readable = true;
    t.patchesPerSide = 16;
    // 16 patches a side gives 256 patches, so valid indices run from 0 to 255.
    t.patches.resize(256);
    TerrainShader shader;
    shader.slots.push_back(TextureSlot{});
    shader.slots[0].record = texture;
    // Two copies of a shader whose one slot points at the given texture, so any patch resolves to
    // that texture.
    t.shaders = {shader, shader};
    return t;
}

bool SameRect(const DRect& a, const DRect& b) {
    // Compares all four coordinates exactly.
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

using Pairs = std::vector<std::pair<const CTerrainTile*, int>>;

// Walks the selection with First and Next and checks that each rectangle answered is the rectangle
// of that pair's patch. The walk ends when tile comes back null, and index must then be 0.
Pairs Iterate(CPatchSelection& s) {
    Pairs out;
    CTerrainTile* tile = nullptr;
    int index = -1;
    for (DRect r = s.First(tile, index); tile; r = s.Next(tile, index)) {
        EXPECT_TRUE(SameRect(r, tile->GetPatchRect(index)));
        out.emplace_back(tile, index);
    }
    EXPECT_EQ(index, 0);
    return out;
}

class PatchSelectionTest : public ::testing::Test {
protected:
    // Declared before the tiles because they keep a pointer to it and members are built in
    // declaration order.
    CTextureRecord grass{"grass.ace"};
    CTerrainTile a = MakeTile(10, 20, &grass);
    CTerrainTile b = MakeTile(11, 20, &grass);
    CPatchSelection sel;
};

TEST_F(PatchSelectionTest, AddsRemovesAndTogglesPairsOnce) {
    struct Step {
        const char* what;
        char op;  // a add, r remove, t toggle
        CTerrainTile* tile;
        int index;
        bool answersPatch;  // else an empty rectangle
        std::size_t tilesAfter;
    };
    // Each expectation follows from the steps before it. For example, after adding a 5, a 6 and b
    // 0, removing a 5 still leaves a 6, so tile a stays and the count stays at 2.
    const Step steps[] = {
        {"first patch", 'a', &a, 5, true, 1},
        {"same patch again", 'a', &a, 5, false, 1},
        {"second patch of the tile", 'a', &a, 6, true, 1},
        {"patch of another tile", 'a', &b, 0, true, 2},
        {"no such patch", 'a', &b, 256, false, 2},
        {"negative index", 'a', &b, -1, false, 2},
        {"remove one that keeps its tile", 'r', &a, 5, true, 2},
        {"remove it again", 'r', &a, 5, false, 2},
        {"remove one never selected", 'r', &b, 1, false, 2},
        {"remove the tile's last patch", 'r', &b, 0, true, 1},
        {"toggle on", 't', &b, 3, true, 2},
        {"toggle off", 't', &b, 3, true, 1},
    };
    for (const Step& s : steps) {
        DRect r = s.op == 'a'   ? sel.AddPatch(s.tile, s.index)
                  : s.op == 'r' ? sel.RemovePatch(s.tile, s.index)
                                : sel.TogglePatch(s.tile, s.index);
        if (s.answersPatch)
            EXPECT_TRUE(SameRect(r, s.tile->GetPatchRect(s.index))) << s.what;
        else
            EXPECT_TRUE(DRect::IsEmpty(r)) << s.what;
        EXPECT_EQ(sel.Tiles().size(), s.tilesAfter) << s.what;
    }
    // After all the steps only (a, 6) is left.
    EXPECT_EQ(Iterate(sel), (Pairs{{&a, 6}}));
    EXPECT_TRUE(SameRect(sel.FindPatch(&a, 6), a.GetPatchRect(6)));
    EXPECT_TRUE(DRect::IsEmpty(sel.FindPatch(&a, 5)));
}

TEST_F(PatchSelectionTest, BoundsOnlyGrowUntilCleared) {
    sel.AddPatch(&a, 0);    // north-west corner of tile a
    sel.AddPatch(&b, 255);  // south-east corner of tile b
    sel.RemovePatch(&a, 0);
    sel.RemovePatch(&b, 255);
    EXPECT_FALSE(sel.HasPatches());
    // Tiles a and b sit at x 10 and 11 and z 20, each 2048 wide. Their corner patches make the
    // bounds run from 10 × 2048 to 12 × 2048 in x and from 20 × 2048 to 21 × 2048 in z, and
    // removing both patches does not shrink them.
    const DRect expected{10 * 2048.0, 20 * 2048.0, 12 * 2048.0, 21 * 2048.0};
    EXPECT_TRUE(SameRect(sel.Bounds(), expected));
    // Clear answers the bounds it had, then leaves empty bounds at zero.
    EXPECT_TRUE(SameRect(sel.Clear(), expected));
    EXPECT_TRUE(DRect::IsEmpty(sel.Bounds()));
    EXPECT_EQ(sel.Bounds().x0, 0);
}

TEST_F(PatchSelectionTest, IteratesNewestTileAndEntryFirst) {
    sel.AddPatch(&a, 1);
    sel.AddPatch(&b, 7);
    sel.AddPatch(&a, 2);
    // Tiles are ordered by when each was first added, newest first, so b leads even though a 2 was
    // added after b 7. Within tile a, entry 2 comes before entry 1.
    EXPECT_EQ(Iterate(sel), (Pairs{{&b, 7}, {&a, 2}, {&a, 1}}));
    CPatchSelection empty;
    EXPECT_TRUE(Iterate(empty).empty());
}

TEST_F(PatchSelectionTest, RemovingWhileIteratingVisitsEveryOtherPairOnce) {
    for (int i = 0; i < 4; ++i) sel.AddPatch(&a, i);
    sel.AddPatch(&b, 9);
    // Iteration order: (b 9), (a 3), (a 2), (a 1), (a 0). Remove the pair answered, and
    // also one not yet reached.
    CTerrainTile* tile = nullptr;
    int index = 0;
    Pairs seen;
    for (sel.First(tile, index); tile; sel.Next(tile, index)) {
        seen.emplace_back(tile, index);
        sel.RemovePatch(tile, index);
        if (tile == &a && index == 3) sel.RemovePatch(&a, 2);
    }
    // (a, 2) was removed before the walk reached it, so it is skipped. Removing the pair just
    // answered does not make the walk lose its place.
    EXPECT_EQ(seen, (Pairs{{&b, 9}, {&a, 3}, {&a, 1}, {&a, 0}}));
    EXPECT_FALSE(sel.HasPatches());
}

TEST_F(PatchSelectionTest, SavedStatesBelongToSelectedPairs) {
    PatchTextureState state;
    // A state cannot be saved for a pair that is not selected.
    EXPECT_FALSE(sel.SaveState(&a, 4, state));
    sel.AddPatch(&a, 4);
    EXPECT_FALSE(sel.GetSavedState(&a, 4, state));  // selected, never saved
    a.patches[4].u = 0.25f;
    a.patches[4].v = 0.5f;
    // Sets one matrix entry so the test can check that the current state carries the matrix as
    // well as the offsets.
    TexEntry(a.patches[4].matrix, 0, 1) = -0.0625;
    ASSERT_TRUE(sel.GetCurrentState(&a, 4, state));
    EXPECT_EQ(state.u, 0.25f);
    EXPECT_EQ(state.v, 0.5f);
    EXPECT_EQ(TexEntry(state.matrix, 0, 1), -0.0625);
    // The texture is the grass record that MakeTile put into the shader's slot.
    EXPECT_EQ(state.texture, &grass);
    EXPECT_FALSE(sel.GetCurrentState(&a, 5, state));

    ASSERT_TRUE(sel.SaveState(&a, 4, state));
    state.u = 0.75f;
    ASSERT_TRUE(sel.SaveState(&a, 4, state));  // replaces
    PatchTextureState saved;
    ASSERT_TRUE(sel.GetSavedState(&a, 4, saved));
    EXPECT_EQ(saved.u, 0.75f);
    sel.RemovePatch(&a, 4);
    sel.AddPatch(&a, 4);
    EXPECT_FALSE(sel.GetSavedState(&a, 4, saved));  // freed with the pair
}

TEST_F(PatchSelectionTest, CopyTakesPairsWithTheirPresentStates) {
    CPatchSelection clipboard;
    clipboard.AddPatch(&b, 1);  // replaced by the copy
    // Copying an empty selection succeeds and empties the clipboard, its bounds included.
    EXPECT_TRUE(clipboard.CopyFrom(sel));
    EXPECT_FALSE(clipboard.HasPatches());
    EXPECT_TRUE(DRect::IsEmpty(clipboard.Bounds()));

    sel.AddPatch(&a, 1);
    sel.AddPatch(&b, 2);
    b.patches[2].u = 1;
    EXPECT_TRUE(clipboard.CopyFrom(sel));
    const Pairs copied = Iterate(clipboard);
    // Compared as sets, so the check does not depend on the order of the copy.
    EXPECT_EQ(std::set(copied.begin(), copied.end()),
              (std::set<Pairs::value_type>{{&a, 1}, {&b, 2}}));
    PatchTextureState saved;
    ASSERT_TRUE(clipboard.GetSavedState(&b, 2, saved));
    // The copy saved b 2's state as it was at copy time, so it carries u = 1.
    EXPECT_EQ(saved.u, 1);
    EXPECT_EQ(saved.texture, &grass);
    // A set copied onto itself keeps its pairs, now with saved states.
    EXPECT_TRUE(sel.CopyFrom(sel));
    EXPECT_EQ(Iterate(sel).size(), 2u);
    EXPECT_TRUE(sel.GetSavedState(&a, 1, saved));
}

TEST_F(PatchSelectionTest, OutlinesEachSelectedPatchOnItsPixels) {
    // 8 m/pixel with tile a's north-west corner at pixel (0, 0): patches are 16 pixels.
    ViewTransform view;
    view.metresPerPixel = 8;
    // At 8 m/pixel a 2048-wide tile spans 256 pixels, so shifting by 10 and 20 tiles puts tile a's
    // north-west corner at pixel (0, 0).
    view.originX = -10 * 256;
    view.originZ = -20 * 256;
    view.windowHeight = 256;
    MapDrawSettings settings;
    settings.colors[kColorSelectionBorders] = plat::Rgb(0, 255, 0);
    sel.AddPatch(&a, 17);  // row 1, column 1: pixels 16..32
    sel.AddPatch(&b, 0);   // off to the east, outside the visible rectangle
    plat::PixelBuffer buffer(64, 64);
    plat::Canvas dc(buffer);
    const plat::Pen pen = dc.GetPen();
    sel.DrawOutlines(a.GetWorldRect(), dc, view, settings);
    EXPECT_EQ(dc.GetPen(), pen);
    int green = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // A 16-pixel patch is outlined from 16 to 32 inclusive. Each side has 17 pixels and
            // the four corners are shared, so 4 × 17 − 4 = 64 pixels, which the count below
            // confirms.
            const bool onOutline = (x >= 16 && x <= 32 && (y == 16 || y == 32)) ||
                                   (y >= 16 && y <= 32 && (x == 16 || x == 32));
            EXPECT_EQ(buffer.GetPixel(x, y) == plat::Rgb(0, 255, 0), onOutline) << x << "," << y;
            green += onOutline;
        }
    EXPECT_EQ(green, 64);
}

}  // namespace
}  // namespace tilvane
