/*
 * Unit tests of the palette controller without a window. FakeHost records the cells it is asked to
 * repaint, the keys passed on to the map view, and the scroll sizes. The fixture's Fill builds a
 * list of palette members plus one record outside the palette. The controller writes the current
 * texture back through the `current` reference it holds. The tests cover layout by client width,
 * arrow keys, clicks and tooltips, removal, cell sizing, drawing into a pixel buffer, and how each
 * pane answers a view hint.
 */
#include "editor/app/palette/palette.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/canvas.h"

namespace tilvane {
namespace {

struct FakeHost : PaletteHost {
    std::vector<plat::Rect> repainted;
    std::vector<int> forwarded;
    std::vector<PaletteScrollSize> sizes;
    void RepaintCell(const plat::Rect& r) override { repainted.push_back(r); }
    void ForwardKeyToMap(int key) override { forwarded.push_back(key); }
    void SetScrollSizes(const PaletteScrollSize& s) override { sizes.push_back(s); }
};

struct Palette : ::testing::Test {
    CTextureList list;
    CTextureRecord* current = nullptr;
    FakeHost host;
    // Declared after `list`, `current` and `host`, which it is built from.
    PaletteController palette{list, current, host};
    std::vector<CTextureRecord*> members;  // in list order

    // n palette members (list order t0, t1, ...) and one record not in the palette.
    void Fill(int n, int width) {
        // The records are added from last to first; "tile_only.ace" is added right after t1 and
        // never joins the palette.
        for (int i = n - 1; i >= 0; --i) {
            list.AddTexture("t" + std::to_string(i) + ".ace")->PutInPalette();
            if (i == 1) list.AddTexture("tile_only.ace");
        }
        // Only palette members are kept, so "tile_only.ace" has no index.
        for (const auto& r : list.Records())
            if (r->InPalette()) members.push_back(r.get());
        palette.SetClientWidth(width);
    }
};

TEST_F(Palette, LaysOutCellsByWidth) {
    Fill(3, 300);
    const std::vector<PaletteCell> cells = palette.Layout();
    ASSERT_EQ(cells.size(), 3u);
    // Cells are 128 square with a 1-pixel gap, so the second starts at x 129. At width 300 two fit
    // in a row (2 × 129 = 258), and three would need 387.
    EXPECT_EQ(cells[0].cell, (plat::Rect{0, 0, 128, 128}));
    EXPECT_EQ(cells[1].cell, (plat::Rect{129, 0, 257, 128}));
    EXPECT_EQ(cells[2].cell, (plat::Rect{0, 129, 128, 257}));  // the third starts row 2 at y = 129
    // The hit area is the cell plus its gap: 129 wide and 129 high.
    EXPECT_EQ(cells[2].hit, (plat::Rect{0, 129, 129, 258}));
    // Two columns and two rows of 129 pixels each.
    EXPECT_EQ(PaletteScrollSizeFor(3, 128, 300), (PaletteScrollSize{258, 258}));

    palette.SetClientWidth(100);  // narrower than a cell: one a row
    const std::vector<PaletteCell> narrow = palette.Layout();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(narrow[std::size_t(i)].col, 0);
        EXPECT_EQ(narrow[std::size_t(i)].row, i);
    }
    // One column, so the scroll width is a single 129.
    EXPECT_EQ(PaletteScrollSizeFor(3, 128, 100), (PaletteScrollSize{129, 516}));
}

TEST_F(Palette, ArrowKeysMoveByTheLayout) {
    Fill(5, 400);  // three a row: t0 t1 t2 / t3 t4
    // With no current texture, Down takes the first member.
    palette.OnKeyDown(kVkDown);
    EXPECT_EQ(current, members[0]) << "without a current texture an arrow takes the first";
    EXPECT_EQ(members[0]->paletteSelected, 1);
    palette.OnKeyDown(kVkLeft);
    EXPECT_EQ(current, members[0]) << "nothing before the first";
    palette.OnKeyDown(kVkRight);
    EXPECT_EQ(current, members[1]);
    EXPECT_EQ(members[0]->paletteSelected, 0);
    // Down keeps the column: t1 is above t4.
    palette.OnKeyDown(kVkDown);
    EXPECT_EQ(current, members[4]);
    palette.OnKeyDown(kVkDown);
    EXPECT_EQ(current, members[4]) << "Down on the last row does nothing";
    palette.OnKeyDown(kVkRight);
    EXPECT_EQ(current, members[4]);
    // Up goes from t4 back to t1; a second Up on the first row stays put.
    palette.OnKeyDown(kVkUp);
    EXPECT_EQ(current, members[1]);
    palette.OnKeyDown(kVkUp);
    EXPECT_EQ(current, members[1]);
    EXPECT_TRUE(host.forwarded.empty());
    // The cells that changed were repainted: the old and the new current one.
    EXPECT_FALSE(host.repainted.empty());
}

TEST_F(Palette, EditKeysGoOnToTheMapView) {
    Fill(2, 300);
    // 'A' neither moves the selection nor is passed on.
    for (int key : {kVkTab, kVkReturn, kVkComma, kVkPeriod, int('A')}) palette.OnKeyDown(key);
    EXPECT_EQ(host.forwarded, (std::vector<int>{kVkTab, kVkReturn, kVkComma, kVkPeriod}));
    EXPECT_EQ(current, nullptr);
}

TEST_F(Palette, ClicksAndTooltipsFindTheirCell) {
    Fill(3, 300);
    // x 128 is the gap after the first cell, which counts toward that cell's hit area.
    palette.OnLButtonDown({128, 5});  // the gap column belongs to the first cell's hit area
    EXPECT_EQ(current, members[0]);
    palette.OnLButtonDown({5, 140});
    EXPECT_EQ(current, members[2]);
    EXPECT_EQ(members[0]->paletteSelected, 0);
    EXPECT_EQ(palette.TextureAt({130, 10}), members[1]);
    EXPECT_EQ(palette.TextureAt({128, 10}), nullptr) << "the tooltip uses the cell itself";
    // Below the second cell's column there is no cell in the second row.
    EXPECT_EQ(palette.TextureAt({200, 200}), nullptr);
}

TEST_F(Palette, RemovingTheCurrentMakesTheNextElseThePreviousCurrent) {
    Fill(3, 300);
    // (140, 5) is inside the second cell.
    palette.OnLButtonDown({140, 5});
    ASSERT_EQ(current, members[1]);
    // The double negative checks that Remove Selected is enabled.
    EXPECT_FALSE(palette.IsCommandEnabled(palette_cmd::kRemoveSelectedAce) == false);
    palette.OnRemoveSelectedAce();
    EXPECT_FALSE(members[1]->InPalette());
    EXPECT_EQ(members[1]->paletteSelected, 0);
    // The next member in list order becomes current.
    EXPECT_EQ(current, members[2]);
    palette.OnRemoveSelectedAce();  // the last in list order: the previous
    EXPECT_EQ(current, members[0]);
    EXPECT_EQ(members[0]->paletteSelected, 1);
    palette.OnRemoveSelectedAce();
    EXPECT_EQ(current, nullptr);
    EXPECT_FALSE(palette.IsCommandEnabled(palette_cmd::kRemoveSelectedAce));
    EXPECT_FALSE(palette.IsCommandEnabled(palette_cmd::kRenameSelectedAce));
    // Three scroll-size updates in all by this point, one per removal seen here.
    EXPECT_EQ(host.sizes.size(), 3u);

    CTextureList other;
    CTextureRecord* cur = nullptr;
    // A second controller over a fresh list, sharing the same host.
    PaletteController all(other, cur, host);
    other.AddTexture("a.ace")->PutInPalette();
    other.AddTexture("b.ace")->PutInPalette();
    // Gives this controller a current texture, so Remove All has one to clear.
    all.OnKeyDown(kVkRight);
    all.OnRemoveAllAces();
    EXPECT_EQ(cur, nullptr);
    for (const auto& r : other.Records()) {
        EXPECT_FALSE(r->InPalette());
        EXPECT_EQ(r->paletteSelected, 0);
        EXPECT_EQ(r->useCount, 0);
    }
}

TEST_F(Palette, CellSizeHalvesToZeroAndDoublesUpToItsCap) {
    Fill(1, 300);
    // Twelve doublings reach the cap and stop there.
    for (int i = 0; i < 12; ++i) palette.OnIncreaseAceSize();
    EXPECT_EQ(palette.CellSize(), kMaxCellSize);
    while (palette.CellSize() > 1) palette.OnDecreaseAceSize();
    // Halving from 1 gives 0, and doubling 0 stays 0.
    palette.OnDecreaseAceSize();
    EXPECT_EQ(palette.CellSize(), 0);
    palette.OnIncreaseAceSize();
    EXPECT_EQ(palette.CellSize(), 0);
}

TEST_F(Palette, PaintsOnlyTheCellsMeetingTheUpdateRectangle) {
    Fill(3, 300);
    const plat::Colour colours[] = {plat::Rgb(200, 0, 0), plat::Rgb(0, 200, 0),
                                    plat::Rgb(0, 0, 200)};
    for (int i = 0; i < 3; ++i) {
        // Slot 0 of each record gets a 16 by 16 bitmap in one colour and is marked loaded, which
        // is what Draw shows for summer.
        members[std::size_t(i)]->bitmap[0] = plat::PixelBuffer(16, 16);
        members[std::size_t(i)]->bitmap[0].Fill(colours[i]);
        members[std::size_t(i)]->status[0] = kTextureLoaded;
    }
    palette.OnLButtonDown({5, 140});  // the third is current
    const plat::Colour white = plat::Rgb(255, 255, 255);
    plat::PixelBuffer target(300, 300);
    target.Fill(white);
    plat::Canvas canvas(target);
    // The rectangle from (0, 130) to (50, 140) meets only the third cell, which spans x 0 to 128
    // and y 129 to 257.
    palette.Draw(canvas, {0, 130, 50, 140}, kSeasonSummer, plat::Rgb(0, 255, 0));
    EXPECT_EQ(target.GetPixel(10, 10), white) << "the first cell does not meet the rectangle";
    EXPECT_EQ(target.GetPixel(200, 10), white);
    // The 16-pixel bitmap fills the 128-pixel cell, so (60, 200) shows its colour.
    EXPECT_EQ(target.GetPixel(60, 200), colours[2]);
    // The outline of the current texture, 1 pixel, in the selection colour.
    EXPECT_EQ(target.GetPixel(0, 129), plat::Rgb(0, 255, 0));
    EXPECT_EQ(target.GetPixel(127, 256), plat::Rgb(0, 255, 0));
    EXPECT_EQ(target.GetPixel(1, 130), colours[2]);

    // A texture not loaded for the shown season keeps its empty cell: the next stays put.
    members[0]->status[0] = kTextureNotLoaded;
    target.Fill(white);
    palette.Draw(canvas, {0, 0, 300, 300}, kSeasonSummer, plat::Rgb(0, 255, 0));
    EXPECT_EQ(target.GetPixel(10, 10), white);
    EXPECT_EQ(target.GetPixel(140, 10), colours[1]);
    // Scrolled: the canvas origin is the scroll position.
    target.Fill(white);
    // With the origin at (0, 129), logical row 129 lands on pixel row 0, so the third cell now
    // starts at the top.
    canvas.SetWindowOrigin({0, 129});
    palette.Draw(canvas, {0, 129, 300, 429}, kSeasonSummer, plat::Rgb(0, 255, 0));
    EXPECT_EQ(target.GetPixel(60, 60), colours[2]);
}

}  // namespace
}  // namespace tilvane

namespace tilvane {
namespace {

// In texture editing the terrain set and the map view's repaints (10 to 13) leave the
// palette alone; in track editing the profile repaints on every hint.
TEST(PaletteHints, TextureEditingIgnoresTheMapViewsHints) {
    // PaneActionForHint(hint, textureEditing): the table lists the texture-editing answers, and
    // outside texture editing every hint repaints the whole pane.
    const struct {
        int hint;
        PaneHintAction texture;
    } cases[] = {
        {0, PaneHintAction::RepaintAll},    {10, PaneHintAction::Ignore},
        {11, PaneHintAction::Ignore},       {12, PaneHintAction::Ignore},
        {13, PaneHintAction::Ignore},       {14, PaneHintAction::Ignore},
        {15, PaneHintAction::RepaintAll},   {16, PaneHintAction::RepaintAll},
        {30, PaneHintAction::RecalcLayout}, {31, PaneHintAction::RepaintCell},
        {32, PaneHintAction::PaletteKey},
    };
    for (const auto& c : cases) {
        // Each failure names the hint it was checking.
        SCOPED_TRACE(c.hint);
        EXPECT_EQ(PaneActionForHint(c.hint, true), c.texture);
        EXPECT_EQ(PaneActionForHint(c.hint, false), PaneHintAction::RepaintAll);
    }
}

}  // namespace
}  // namespace tilvane
