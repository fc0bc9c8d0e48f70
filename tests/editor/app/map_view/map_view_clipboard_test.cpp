// The map view's clipboard commands: patch paste repeating a copied block, the bitmap
// copies with their masking, resolution and caps (the clipboard's bitmap read back by
// Pillow), and bitmap paste with its checks and the textures it makes.
#include "editor/app/map_view/map_view_clipboard.h"

#include <cstring>
#include <set>

#include <gtest/gtest.h>

#include "editor/app/map_view/map_view_document.h"
#include "editor/app/state/command_ids.h"
#include "editor/app/state/update_hints.h"
#include "platform/packed_dib.h"
#include "tests/editor/app/document/doc_test_support.h"
#include "tests/editor/app/map_view/map_view_command_support.h"

#include "support/temp_folder.h"

namespace {

using namespace tilvane;
using map_view_command_test::CommandRig;

constexpr plat::Colour kBackground = plat::Rgb(1, 2, 3);

// Patch (column, row from the north) of a tile's 16 x 16.
int Patch(int column, int row) {
    return column + 16 * row;
}

std::string TextureOf(const CTerrainTile& tile, int index) {
    const CTextureRecord* t = tile.PatchTexture(index);
    return t ? t->name : std::string("none");
}

// Four textures in a 2 x 2 checker of the tile's columns and rows.
std::vector<int> Checker() {
    std::vector<int> pattern;
    for (int i = 0; i < 32; ++i) pattern.push_back(i % 2 + 2 * (i / 16));
    return pattern;
}

TEST(MapViewPatchPaste, ABlockRepeatsFromTheSelectionsNorthWestCorner) {
    CommandRig rig;
    rig.AddTiles(1, {"t0.ace", "t1.ace", "t2.ace", "t3.ace"}, Checker());
    CTerrainTile& tile = rig.Tile(0);
    // The copied block: columns 0-1, rows 0-1; its north-west patch also turned.
    rig.SelectBlock(rig.doc.route.selection, 0, 0, 1, 1);
    rig.doc.route.selection.Clear();
    rig.doc.route.selection.AddPatch(&tile, Patch(0, 0));
    rig.doc.ops.RotateSelected(0, -90);
    rig.SelectBlock(rig.doc.patchClipboard, 0, 0, 1, 1);
    rig.doc.patchClipboard.CopyFrom(rig.doc.patchClipboard);
    const TerrainPatch turned = tile.patches[std::size_t(Patch(0, 0))];
    // Pasted over columns 4-8 and rows 3-5.
    rig.doc.route.selection.Clear();
    rig.SelectBlock(rig.doc.route.selection, 4, 3, 8, 5);
    rig.view.OnEditPaste();
    for (int row = 3; row <= 5; ++row)
        for (int column = 4; column <= 8; ++column) {
            const int i = column - 4, j = row - 3;
            EXPECT_EQ(TextureOf(tile, Patch(column, row)),
                      "t" + std::to_string(i % 2 + 2 * (j % 2)) + ".ace")
                << column << "," << row;
            const TerrainPatch& p = tile.patches[std::size_t(Patch(column, row))];
            const bool fromTurned = i % 2 == 0 && j % 2 == 0;
            EXPECT_EQ(std::memcmp(p.matrix.e, turned.matrix.e, sizeof p.matrix.e) == 0, fromTurned)
                << column << "," << row;
        }
    EXPECT_EQ(TextureOf(tile, Patch(3, 3)), "t3.ace");  // outside the selection: as it was
    EXPECT_EQ(rig.busy, (std::vector<bool>{true, false}));
    EXPECT_EQ(rig.frame.propertyCallsWithInfo, std::vector<bool>{false});
    ASSERT_FALSE(rig.other.hints.empty());
    EXPECT_EQ(rig.other.hints.back().first, kHintRepaintAll);
}

TEST(MapViewPatchPaste, ABlockOffTheSelectionsGridMatchesOnlyWhereItMeetsExactly) {
    CommandRig rig;
    rig.AddTiles(1, {"t0.ace", "t1.ace", "t2.ace", "t3.ace"}, Checker());
    // A tile of 12 patches a side: 170.67 m patches, whose offsets never equal those of
    // the selection's 128 m grid but at the corner.
    rig.doc.route.tiles.tiles.push_back(route_edit_test::ReadTile(
        route_edit_test::FileLayout(12, {"z.ace"}, {0}), rig.doc.textures, 0, 5));
    CTerrainTile& odd = rig.doc.route.tiles.tiles.back();
    for (int i : {0, 1, 12, 13}) rig.doc.patchClipboard.AddPatch(&odd, i);
    rig.doc.patchClipboard.CopyFrom(rig.doc.patchClipboard);
    rig.SelectBlock(rig.doc.route.selection, 4, 3, 8, 5);
    rig.view.OnEditPaste();
    int pasted = 0;
    for (int row = 3; row <= 5; ++row)
        for (int column = 4; column <= 8; ++column)
            pasted += TextureOf(rig.Tile(0), Patch(column, row)) == "z.ace";
    EXPECT_EQ(pasted, 1);
    EXPECT_EQ(TextureOf(rig.Tile(0), Patch(4, 3)), "z.ace");
}

// The bitmap on the clipboard after a copy.
plat::PixelBuffer Copied(CommandRig& rig, int mode) {
    rig.view.CopyBitmapToClipboard(mode);
    plat::PixelBuffer out;
    EXPECT_EQ(rig.clipboard.GetImage(out), plat::ClipboardStatus::Ok);
    return out;
}

TEST(MapViewBitmapCopy, CopyTexturesMasksEveryCellOutsideTheSelection) {
    CommandRig rig;
    rig.settings.colors[kColorBackground] = kBackground;
    rig.settings.copyResolution = 2;  // 4 pixels a patch
    // Borders and grid are shown in the view, but the textures' copy has none.
    for (int layer : {kLayerTileBorders, kLayerSubtileGrid, kLayerTerrainTextures})
        rig.settings.viewLayers[std::size_t(layer)].show = 1;
    rig.AddTiles(1, {"t0.ace", "t1.ace", "t2.ace", "t3.ace"}, Checker());
    // An L of three patches; the block's south-east one is not selected.
    for (int i : {Patch(2, 0), Patch(3, 0), Patch(2, 1)})
        rig.doc.route.selection.AddPatch(&rig.Tile(0), i);
    const plat::PixelBuffer picture = Copied(rig, 0);
    ASSERT_EQ(picture.Width(), 8);
    ASSERT_EQ(picture.Height(), 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const int column = x / 4, row = y / 4;
            const plat::Colour want = column == 1 && row == 1
                                          ? kBackground
                                          : CommandRig::TextureColour(column % 2 + 2 * row);
            EXPECT_EQ(picture.GetPixel(x, y), want) << x << "," << y;
        }

    // The clipboard's bitmap as other programs get it: 40-byte header, bottom row first,
    // read back by Pillow.
    const std::vector<std::uint8_t> dib = plat::ClipboardDibFromPixels(picture);
    const std::uint8_t header[40] = {40, 0, 0,  0, 8, 0, 0, 0, 8,         0, 0, 0,
                                     1,  0, 24, 0, 0, 0, 0, 0, 8 * 3 * 8, 0, 0, 0};
    ASSERT_EQ(dib.size(), 40u + 8 * 24);
    EXPECT_EQ(std::memcmp(dib.data(), header, 40), 0);
    test_support::TempFolder dir("bitmap_copy");
    const std::vector<std::uint8_t> bmp = plat::BmpFileFromPixels(picture);
    std::ofstream(dir.path() / "copy.bmp", std::ios::binary)
        .write(reinterpret_cast<const char*>(bmp.data()), std::streamsize(bmp.size()));
    const auto read = map_view_command_test::ReadWithPillow(dir.path() / "copy.bmp");
    ASSERT_EQ(read.width, 8) << "Pillow is needed (Debian package python3-pil)";
    EXPECT_EQ(read.height, 8);
    EXPECT_EQ(read.rgb, map_view_command_test::RgbBytes(picture));
}

TEST(MapViewBitmapCopy, CopyViewMasksOnlyUpToNineteenCellsAcross) {
    struct Case {
        int lastColumn;
        bool masked;
    };
    for (const Case c : {Case{18, true}, Case{19, false}}) {
        SCOPED_TRACE(c.lastColumn);
        CommandRig rig;
        rig.settings.colors[kColorBackground] = kBackground;
        rig.settings.copyResolution = 0;  // 1 pixel a patch
        for (auto& layer : rig.settings.viewLayers) layer.show = 0;
        rig.settings.viewLayers[kLayerTerrainTextures].show = 1;
        rig.AddTiles(2, {"t0.ace", "t1.ace"}, {0, 1});
        rig.doc.route.selection.AddPatch(&rig.Tile(0), Patch(0, 0));
        rig.doc.route.selection.AddPatch(&rig.Tile(c.lastColumn / 16), Patch(c.lastColumn % 16, 0));
        const plat::PixelBuffer picture = Copied(rig, 1);
        ASSERT_EQ(picture.Width(), c.lastColumn + 1);
        ASSERT_EQ(picture.Height(), 1);
        EXPECT_EQ(picture.GetPixel(0, 0), CommandRig::TextureColour(0));
        EXPECT_EQ(picture.GetPixel(c.lastColumn, 0), CommandRig::TextureColour(c.lastColumn % 2));
        for (int x = 1; x < c.lastColumn; ++x)
            EXPECT_EQ(picture.GetPixel(x, 0),
                      c.masked ? kBackground : CommandRig::TextureColour(x % 2))
                << x;
    }
}

TEST(MapViewBitmapCopy, AutomaticResolutionTakesTheWidestTexture) {
    CommandRig rig;
    rig.settings.copyResolution = 11;
    rig.AddTiles(1, {"t0.ace", "t1.ace"}, {0, 1}, 0, 8);
    rig.doc.textures.FindTexture("t1.ace")->bitmap[0] = plat::PixelBuffer(16, 16);
    rig.doc.route.selection.AddPatch(&rig.Tile(0), Patch(0, 0));
    rig.doc.route.selection.AddPatch(&rig.Tile(0), Patch(1, 0));
    const plat::PixelBuffer picture = Copied(rig, 0);
    EXPECT_EQ(picture.Width(), 32);
    EXPECT_EQ(picture.Height(), 16);
}

TEST(MapViewBitmapCopy, FailuresSayWhatWentWrong) {
    struct Case {
        const char* name;
        int lastTile, lastPatch;
        bool failOpen, failPut;
        std::string message;
    };
    const Case cases[] = {
        // 32 patches of 1024 pixels across: wider than a bitmap can be.
        {"too wide", 1, Patch(15, 0), false, false,
         "Insufficient memory to create clipboard copy."},
        // 32768 x 16384 pixels: 1.5 GiB.
        {"too large", 1, Patch(15, 15), false, false,
         "Insufficient memory to create clipboard copy."},
        {"no clipboard", 0, Patch(1, 0), true, false, "Unable to open clipboard."},
        {"refused", 0, Patch(1, 0), false, true, "Unable to copy to clipboard."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandRig rig;
        rig.settings.copyResolution = 10;
        rig.AddTiles(2, {"t0.ace"}, {0});
        rig.doc.route.selection.AddPatch(&rig.Tile(0), Patch(0, 0));
        rig.doc.route.selection.AddPatch(&rig.Tile(c.lastTile), c.lastPatch);
        rig.clipboard.PutImage(plat::PixelBuffer(3, 3));
        rig.clipboard.failOpen = c.failOpen;
        rig.clipboard.failPut = c.failPut;
        rig.prompter.ExpectMessage(plat::Answer::Ok);
        rig.view.CopyBitmapToClipboard(0);
        EXPECT_EQ(rig.prompter.MessageTexts(), std::vector<std::string>{c.message});
        EXPECT_EQ(rig.busy, (std::vector<bool>{true, false}));
        rig.clipboard.failOpen = false;
        // Too large leaves the clipboard as it was; a refused put has emptied it.
        EXPECT_EQ(rig.clipboard.HasImage(), !c.failPut);
    }
}

// A picture whose pixel (x, y) tells where it came from.
plat::PixelBuffer Gradient(int width, int height) {
    plat::PixelBuffer b(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            b.SetPixel(x, y, plat::Rgb(std::uint8_t(x), std::uint8_t(y), 7));
    return b;
}

TEST(MapViewBitmapPaste, TheResolutionMustFitTheSelectedPatches) {
    struct Case {
        const char* name;
        int setting;
        int width, height;
        int columns;          // patches selected across row 0
        std::string message;  // empty: pasted
    };
    const Case cases[] = {
        {"64 over 2 x 1", 11, 64, 64, 2,
         "Pasted image resolution does not match selected subtiles."},
        {"64 over 1 x 1", 11, 64, 64, 1, ""},
        {"1 a patch, automatic", 11, 2, 1, 2, "texture resolution not multiple of 2."},
        {"1 a patch, fixed", 0, 2, 1, 2, ""},
        // Larger than the paste can use: refused from the picture's size alone.
        {"2048 over 1 x 1, automatic", 11, 2048, 2048, 1, "texture resolution not multiple of 2."},
        {"2050 x 2048 over 2 x 1, automatic", 11, 2050, 2048, 2,
         "Pasted image resolution does not match selected subtiles."},
        {"64 over 1 x 1 at a fixed 4 a patch", 2, 64, 64, 1,
         "Pasted image resolution does not match selected subtiles."},
        {"a patch to spare at a fixed 4 a patch", 2, 12, 8, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandRig rig;
        rig.settings.copyResolution = c.setting;
        rig.AddTiles(1, {"t0.ace"}, {0});
        rig.SelectBlock(rig.doc.route.selection, 0, 0, c.columns - 1, 0);
        rig.clipboard.PutImage(Gradient(c.width, c.height));
        const std::size_t records = rig.doc.textures.Count();
        if (!c.message.empty()) rig.prompter.ExpectMessage(plat::Answer::Ok);
        rig.view.OnBitmapPaste();
        if (!c.message.empty()) {
            EXPECT_EQ(rig.prompter.MessageTexts(), std::vector<std::string>{c.message});
            EXPECT_EQ(TextureOf(rig.Tile(0), 0), "t0.ace");
            EXPECT_EQ(rig.doc.textures.Count(), records);
            continue;
        }
        // The shared texture stays; each patch gets a new one with its square, named
        // with the free numbers in turn.
        const int n = c.setting == 11 ? c.height : 1 << c.setting;
        std::set<std::string> names;
        for (int column = 0; column < c.columns; ++column) {
            const CTextureRecord* t = rig.Tile(0).PatchTexture(column);
            ASSERT_NE(t, nullptr);
            names.insert(t->name);
            EXPECT_EQ(t->status[0], kTextureLoadedChanged);
            ASSERT_EQ(t->bitmap[0].Width(), n);
            ASSERT_EQ(t->bitmap[0].Height(), n);
            EXPECT_EQ(t->bitmap[0].GetPixel(0, 0), plat::Rgb(std::uint8_t(column * n), 0, 7));
            EXPECT_EQ(t->bitmap[0].GetPixel(n - 1, n - 1),
                      plat::Rgb(std::uint8_t(column * n + n - 1), std::uint8_t(n - 1), 7));
        }
        const std::set<std::string> want =
            c.columns == 1 ? std::set<std::string>{"tilvane_0000.ace"}
                           : std::set<std::string>{"tilvane_0000.ace", "tilvane_0001.ace"};
        EXPECT_EQ(names, want);
        EXPECT_EQ(TextureOf(rig.Tile(0), c.columns), "t0.ace");
        EXPECT_EQ(rig.frame.propertyCallsWithInfo, std::vector<bool>{false});
        EXPECT_EQ(rig.other.hints.back().first, kHintRepaintAll);
    }
}

TEST(MapViewBitmapPaste, AnUnsharedTextureIsPaintedInPlaceAndNoFreeNameStillRepaints) {
    CommandRig rig;
    rig.settings.copyResolution = 2;  // 4 pixels a patch
    // Patch 0 alone uses "own.ace"; the others share "t0.ace".
    std::vector<int> pattern(256, 0);
    pattern[0] = 1;
    rig.AddTiles(1, {"t0.ace", "own.ace"}, pattern);
    rig.doc.freeNumber = -1;
    // The newest first: patch 0 is painted, then patch 1 finds no free name.
    rig.doc.route.selection.AddPatch(&rig.Tile(0), 1);
    rig.doc.route.selection.AddPatch(&rig.Tile(0), 0);
    rig.clipboard.PutImage(Gradient(8, 4));
    rig.prompter.ExpectMessage(plat::Answer::Ok);
    rig.view.OnBitmapPaste();
    EXPECT_EQ(rig.prompter.MessageTexts(),
              std::vector<std::string>{"Unable to create unique ACE file."});
    const CTextureRecord* own = rig.doc.textures.FindTexture("own.ace");
    EXPECT_EQ(TextureOf(rig.Tile(0), 0), "own.ace");
    EXPECT_EQ(own->status[0], kTextureLoadedChanged);
    EXPECT_EQ(own->bitmap[0].Width(), 4);
    EXPECT_EQ(own->bitmap[0].GetPixel(3, 0), plat::Rgb(3, 0, 7));
    EXPECT_EQ(TextureOf(rig.Tile(0), 1), "t0.ace");
    // What changed before the failure is shown.
    EXPECT_EQ(rig.frame.propertyCallsWithInfo, std::vector<bool>{false});
    ASSERT_FALSE(rig.other.hints.empty());
    EXPECT_EQ(rig.other.hints.back().first, kHintRepaintAll);
}

TEST(MapViewBitmapPaste, WithoutAClipboardNothingChanges) {
    CommandRig rig;
    rig.AddTiles(1, {"t0.ace"}, {0});
    rig.doc.route.selection.AddPatch(&rig.Tile(0), 0);
    rig.clipboard.failOpen = true;
    rig.prompter.ExpectMessage(plat::Answer::Ok);
    rig.view.OnBitmapPaste();
    EXPECT_EQ(rig.prompter.MessageTexts(), std::vector<std::string>{"No Clipboard available."});
    // An empty clipboard pastes nothing and says nothing.
    rig.clipboard.failOpen = false;
    rig.view.OnBitmapPaste();
    EXPECT_EQ(rig.prompter.MessageTexts().size(), 1u);
    EXPECT_EQ(TextureOf(rig.Tile(0), 0), "t0.ace");
    EXPECT_FALSE(rig.doc.modified);
}

// A picture whose size can be read but whose data cannot gets the program's message, and
// nothing changes.
TEST(MapViewBitmapPaste, ADamagedPictureIsReportedAndNothingChanges) {
    CommandRig rig;
    rig.settings.copyResolution = 11;
    rig.AddTiles(1, {"t0.ace"}, {0});
    rig.doc.route.selection.AddPatch(&rig.Tile(0), 0);
    rig.clipboard.PutImage(Gradient(64, 64));
    rig.clipboard.damaged = true;
    rig.prompter.ExpectMessage(plat::Answer::Ok);
    rig.view.OnBitmapPaste();
    EXPECT_EQ(rig.prompter.MessageTexts(),
              std::vector<std::string>{"Unable to read the picture on the clipboard."});
    EXPECT_EQ(TextureOf(rig.Tile(0), 0), "t0.ace");
    EXPECT_FALSE(rig.doc.modified);
}

TEST(MapViewBitmapPaste, NewTexturesAreNamedWithFourDigits) {
    EXPECT_EQ(BitmapPasteTextureName(0), "tilvane_0000.ace");
    EXPECT_EQ(BitmapPasteTextureName(42), "tilvane_0042.ace");
    EXPECT_EQ(BitmapPasteTextureName(9999), "tilvane_9999.ace");
}

}  // namespace

namespace {

// Over the real document: its Copy fills the patch clipboard the view pastes, and the
// textures a bitmap paste makes take the route's free numbers one after the other.
TEST(MapViewClipboardDocument, CopyPasteAndNewTextureNamesGoThroughTheDocument) {
    test_support::TempFolder dir("map_view_clipboard_doc");
    const fixtures::Installation inst = doc_test::BuildDemo(dir.path() / "MSTS");
    doc_test::Doc d;
    map_view_test::FakeWindow window;
    map_view_test::FakeFrame frame;
    CMapViewController view{
        MapViewAppState{d.app().settings, d.app().editorMode, d.app().terrainSet}, window, frame};
    MapViewDocumentLink link(d.doc, view);
    plat::MemoryClipboard clipboard;
    plat::ScriptedPrompter prompter{[](const std::string& m) { ADD_FAILURE() << m; }};
    view.SetCommandPlatform({&clipboard, &prompter, {}});
    ASSERT_TRUE(d.Open(inst.root, "Demo"));
    CTerrainTile& tile = d.doc.routeData.tiles.tiles.front();
    CPatchSelection& selection = d.doc.routeData.selection;

    // Copy patch 0, paste it over patches 1 and 2.
    CTextureRecord* first = tile.PatchTexture(0);
    ASSERT_NE(first, nullptr);
    selection.AddPatch(&tile, 0);
    plat::CommandMap documentCommands;
    d.doc.AddTo(documentCommands);
    ASSERT_TRUE(documentCommands.OnCommand(ids::kEditCopy));
    selection.Clear();
    selection.AddPatch(&tile, 1);
    selection.AddPatch(&tile, 2);
    view.OnEditPaste();
    EXPECT_EQ(tile.PatchTexture(1), first);
    EXPECT_EQ(tile.PatchTexture(2), first);

    // Two patches sharing a texture: each gets a new one, numbered in turn.
    d.app().settings.copyResolution = 2;
    clipboard.PutImage(Gradient(8, 4));
    view.OnBitmapPaste();
    std::set<std::string> names{tile.PatchTexture(1)->name, tile.PatchTexture(2)->name};
    EXPECT_EQ(names, (std::set<std::string>{"tilvane_0000.ace", "tilvane_0001.ace"}));
    EXPECT_TRUE(d.doc.IsModified());
}

}  // namespace
