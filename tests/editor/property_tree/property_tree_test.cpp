// The tree's model rules: ids, hit tests, the divider, focus moves, removal with its
// veto, the commit guard, and the list window's clicks, keys and scrolling.
#include <gtest/gtest.h>

#include "tests/editor/property_tree/tree_test_support.h"

namespace tilvane {
namespace {

using testing::Notice;
using testing::TreeFixture;

// A category "General" (expanded) with rows "Alpha", "Beta" (check box) and "Gamma"
// (expanded, with "Delta" below it), and a collapsed category "More" with "Epsilon".
struct SampleTree : TreeFixture {
    CPropertyItem* general = Add("General");
    CPropertyItem* alpha = Add<CStaticPropertyItem>("Alpha", general);
    CPropertyItem* beta = Add<CStaticPropertyItem>("Beta", general);
    CPropertyItem* gamma = Add("Gamma", general);
    CPropertyItem* delta = Add<CStaticPropertyItem>("Delta", gamma);
    CPropertyItem* more = Add("More");
    CPropertyItem* epsilon = Add<CStaticPropertyItem>("Epsilon", more);

    SampleTree() {
        general->Expand();
        gamma->Expand();
        beta->SetCheckBox();
        tree.List().Layout();
        notices.clear();
    }
};

TEST(PropertyTree, InsertGivesRunningIdsAndFindSearchesRowsOnly) {
    SampleTree t;
    EXPECT_EQ(t.general->GetID(), 1);
    EXPECT_EQ(t.epsilon->GetID(), 7);
    CPropertyItem* deep = t.Add<CStaticPropertyItem>("Deep", t.delta);  // fourth level
    EXPECT_EQ(t.tree.FindItem(2), t.alpha);
    EXPECT_EQ(t.tree.FindItem(5), t.delta);  // a grandchild of a category
    EXPECT_EQ(t.tree.FindItem(1), nullptr);  // categories are not searched
    EXPECT_EQ(t.tree.FindItem(deep->GetID()), nullptr);
    EXPECT_EQ(t.tree.FindItem(99), nullptr);
    EXPECT_EQ(t.Codes(), std::vector<int>{PTCN_INSERTITEM});
    EXPECT_EQ(t.tree.InsertItem(nullptr), nullptr);
}

TEST(PropertyTree, HitTestZonesAroundTheDivider) {
    SampleTree t;  // column 100
    struct Case {
        plat::Point p;
        int code;
    } cases[] = {
        {TreeFixture::Row(1, 95), PTHT_COLUMN},   // 5 left of the divider
        {TreeFixture::Row(1, 105), PTHT_COLUMN},  // 5 right
        {TreeFixture::Row(1, 106), PTHT_VALUE},   // 6 right
        {TreeFixture::Row(1, 94), PTHT_LABEL},
        {TreeFixture::Row(0, 100), PTHT_LABEL},  // no divider zone on a category
        {TreeFixture::Row(0, 105), PTHT_LABEL},
        {TreeFixture::Row(0, 106), PTHT_VALUE},
        {{6, 6}, PTHT_EXPAND},              // the category's expand box
        {{25, 18 * 2 + 8}, PTHT_CHECKBOX},  // Beta's box at x 21 ... 34
        {{50, 380}, PTHT_NOWHERE},
    };
    for (const Case& c : cases) EXPECT_EQ(t.tree.HitTest(c.p), c.code) << c.p.x << "," << c.p.y;
    EXPECT_EQ(t.tree.FindItemAt(TreeFixture::Row(4, 50)), t.delta);
}

TEST(PropertyTree, SetColumnKeepsTheDividerInside) {
    TreeFixture t;
    struct Case {
        int wanted, column;
    } cases[] = {{3, 16}, {290, 284}, {284, 284}, {283, 283}, {150, 150}};
    for (const Case& c : cases) {
        t.tree.SetColumn(c.wanted);
        EXPECT_EQ(t.tree.GetColumn(), c.column) << c.wanted;
    }
    CPropertyTreeCtrl unsized;  // no client area yet: only the left limit
    unsized.SetColumn(5000);
    EXPECT_EQ(unsized.GetColumn(), 5000);
}

TEST(PropertyTree, VetoedDeleteKeepsTheItemAndStillResetsTheIds) {
    SampleTree t;
    t.veto.push_back({PTCN_DELETEITEM, t.more});
    t.tree.DeleteAllItems();
    EXPECT_EQ(t.tree.GetRootItem()->GetChild(), t.more);
    EXPECT_EQ(t.more->GetChild(), t.epsilon);  // kept with its children
    EXPECT_EQ(t.more->GetSibling(), nullptr);
    CPropertyItem* fresh = t.Add("Fresh");
    EXPECT_EQ(fresh->GetID(), 1);

    // A kept child keeps its parent, so it never hangs from a deleted row.
    t.veto = {{PTCN_DELETEITEM, t.epsilon}};
    t.tree.DeleteItem(t.more);
    EXPECT_EQ(t.tree.GetRootItem()->GetChild(), t.more);
    EXPECT_EQ(t.more->GetChild(), t.epsilon);
    t.veto.clear();
    t.tree.DeleteItem(t.more);
    EXPECT_EQ(t.tree.GetRootItem()->GetChild(), fresh);
}

TEST(PropertyTree, DeletingTheFocusedItemDropsTheFocus) {
    SampleTree t;
    t.tree.SetFocusedItem(t.delta);
    t.tree.DeleteItem(t.gamma);
    EXPECT_EQ(t.tree.GetFocusedItem(), nullptr);
    EXPECT_EQ(t.general->GetChild()->GetSibling()->GetSibling(), nullptr);
    EXPECT_EQ(t.tree.FindItem(5), nullptr);
}

TEST(PropertyTree, WithoutTheNotifyStyleNothingIsSentOrVetoed) {
    SampleTree t;
    t.tree.SetNotify(false);
    t.veto.push_back({PTCN_DELETEITEM, nullptr});
    t.veto.push_back({PTCN_ITEMEXPANDING, nullptr});
    t.tree.List().OnLButtonDown({6, 6});  // collapse General
    EXPECT_FALSE(t.general->IsExpanded());
    t.tree.DeleteAllItems();
    EXPECT_EQ(t.tree.GetRootItem()->GetChild(), nullptr);
    EXPECT_TRUE(t.notices.empty());
}

TEST(PropertyTree, UpAndDownWithoutFocusGoToTheEnds) {
    {
        SampleTree t;
        EXPECT_EQ(t.tree.FocusPrev(), t.more);  // the last visible item
        EXPECT_EQ(t.tree.GetFocusedItem(), t.more);
        EXPECT_TRUE(t.more->IsSelected());
        EXPECT_EQ(t.notices, (std::vector<Notice>{{PTCN_SELCHANGE, t.more}}));
    }
    {
        SampleTree t;
        t.tree.List().OnKeyDown(ListKey::Down);
        EXPECT_EQ(t.tree.GetFocusedItem(), t.general);
        t.tree.List().OnKeyDown(ListKey::Down);
        EXPECT_EQ(t.tree.GetFocusedItem(), t.alpha);
        EXPECT_FALSE(t.general->IsSelected());
        t.tree.List().OnKeyDown(ListKey::Home);
        EXPECT_EQ(t.tree.GetFocusedItem(), t.general);
        EXPECT_EQ(t.tree.FocusPrev(), nullptr);  // nothing above the first
        t.tree.List().OnKeyDown(ListKey::End);
        EXPECT_EQ(t.tree.GetFocusedItem(), t.more);
        EXPECT_EQ(t.tree.FocusNext(), nullptr);
        // Right on a collapsed category opens it; Left closes it again.
        t.tree.List().OnKeyDown(ListKey::Right);
        EXPECT_TRUE(t.more->IsExpanded());
        t.tree.List().OnKeyDown(ListKey::Right);
        EXPECT_EQ(t.tree.GetFocusedItem(), t.epsilon);
    }
}

TEST(PropertyTree, CollapsingTheCategoryOfTheFocusDropsTheFocus) {
    SampleTree t;
    t.tree.List().OnLButtonDown(TreeFixture::Row(4, 60));  // Delta's label
    ASSERT_EQ(t.tree.GetFocusedItem(), t.delta);
    t.notices.clear();
    t.tree.List().OnLButtonDown({6, 6});  // General's expand box
    EXPECT_FALSE(t.general->IsExpanded());
    EXPECT_EQ(t.tree.GetFocusedItem(), nullptr);
    EXPECT_FALSE(t.delta->IsSelected());
    EXPECT_EQ(t.notices,
              (std::vector<Notice>{{PTCN_ITEMEXPANDING, t.general}, {PTCN_SELCHANGE, nullptr}}));

    // A veto keeps it open.
    t.veto.push_back({PTCN_ITEMEXPANDING, t.general});
    t.tree.List().OnLButtonDown({6, 6});
    EXPECT_FALSE(t.general->IsExpanded());
}

TEST(PropertyTree, CheckBoxClicksAndDoubleClicks) {
    SampleTree t;
    const plat::Point box{25, 18 * 2 + 8};
    t.beta->SetCheckState(kIndeterminate);
    t.tree.List().OnLButtonDown(box);
    EXPECT_EQ(t.beta->GetCheckState(), kUnchecked);  // indeterminate becomes unchecked
    EXPECT_EQ(t.notices,
              (std::vector<Notice>{{PTCN_CHECKCLICK, t.beta}, {PTCN_ITEMCHANGED, t.beta}}));
    t.notices.clear();
    t.tree.List().OnLButtonDown(box);
    EXPECT_EQ(t.beta->GetCheckState(), kChecked);

    // A double click on the box of an item with children toggles it with a check click
    // only; without children the double click does nothing.
    t.gamma->SetCheckBox();
    t.tree.List().Layout();
    t.notices.clear();
    t.tree.List().OnLButtonDblClk({25, 18 * 3 + 8});
    EXPECT_EQ(t.gamma->GetCheckState(), kChecked);
    EXPECT_EQ(t.notices, (std::vector<Notice>{{PTCN_CHECKCLICK, t.gamma}}));
    t.notices.clear();
    t.tree.List().OnLButtonDblClk(box);
    EXPECT_TRUE(t.notices.empty());
    // A double click on a label toggles the expansion.
    t.tree.List().OnLButtonDblClk(TreeFixture::Row(5, 200));  // "More", value area of a category
    EXPECT_TRUE(t.more->IsExpanded());
    EXPECT_EQ(t.tree.GetFocusedItem(), t.more);
}

TEST(PropertyTree, ValueClickActivatesAndTheGuardCommitsOnce) {
    SampleTree t;
    auto* edit = t.Add<CEditPropertyItem>("Name", t.general);
    t.tree.List().Layout();
    t.notices.clear();
    t.tree.List().OnLButtonDown(TreeFixture::Row(5, 150));
    EXPECT_TRUE(edit->IsActive());
    EXPECT_EQ(t.notices, (std::vector<Notice>{{PTCN_SELCHANGE, edit}, {PTCN_PROPCLICK, edit}}));
    t.notices.clear();
    t.editors.edits.at(edit)->text = "Main line";
    edit->CommitChangesAndNotify();  // Enter
    edit->CommitChangesAndNotify();  // then the focus loss
    edit->CommitChanges();
    EXPECT_EQ(t.notices, (std::vector<Notice>{{PTCN_ITEMCHANGED, edit}}));
    EXPECT_EQ(edit->GetValue(), PropertyValue::Text("Main line"));
    EXPECT_FALSE(t.editors.edits.at(edit)->shown);
}

TEST(PropertyTree, TheOwnerMayRebuildThePageWhileItHandlesAChange) {
    TreeFixture t;
    CPropertyItem* cat = t.Add("Cat");
    cat->Expand();
    auto* edit = t.Add<CEditPropertyItem>("Name", cat);
    t.tree.SetListener([&](const PropertyTreeNotify& n) {
        if (n.code == PTCN_ITEMCHANGED) t.tree.DeleteAllItems();
        return 0;
    });
    edit->Activate();
    edit->CommitChangesAndNotify();  // must not touch the deleted item
    EXPECT_EQ(t.tree.GetRootItem()->GetChild(), nullptr);
}

TEST(PropertyTree, DividerDragMovesTheColumnUnlessVetoed) {
    SampleTree t;
    CPropertyListWnd& list = t.tree.List();
    list.OnLButtonDown(TreeFixture::Row(1, 102));
    ASSERT_TRUE(list.IsDragging());
    EXPECT_EQ(t.host.captures, 1);
    list.OnMouseMove(TreeFixture::Row(1, 160));
    // The bar is drawn inverted into the picture, not on the screen.
    const plat::PixelBuffer& shown = list.OnPaint();
    EXPECT_EQ(shown.GetPixel(160, 300), plat::Rgb(0, 0, 0));  // inverted white
    EXPECT_EQ(shown.GetPixel(170, 300), plat::Rgb(255, 255, 255));
    list.OnLButtonUp(TreeFixture::Row(1, 160));
    EXPECT_FALSE(list.IsDragging());
    EXPECT_EQ(t.host.releases, 1);
    EXPECT_EQ(t.tree.GetColumn(), 160);
    EXPECT_EQ(t.notices, (std::vector<Notice>{{PTCN_COLUMNCLICK, nullptr}}));

    t.veto.push_back({PTCN_COLUMNCLICK, nullptr});
    list.OnLButtonDown(TreeFixture::Row(1, 160));
    EXPECT_FALSE(list.IsDragging());
}

TEST(PropertyTree, ScrollingStaysWithinTheTree) {
    TreeFixture t;
    CPropertyItem* cat = t.Add("Rows");
    cat->Expand();
    std::vector<CPropertyItem*> rows;
    for (int i = 0; i < 40; ++i)
        rows.push_back(t.Add<CStaticPropertyItem>("Row " + std::to_string(i), cat));
    CPropertyListWnd& list = t.tree.List();
    list.Layout();
    // 42 rows of 18 (the root's row counts) in a 350-pixel list.
    EXPECT_EQ(list.ScrollMaximum(), 42 * 18);
    list.OnVScroll(ScrollCode::LineDown);
    EXPECT_EQ(t.tree.GetScrollOffset(), 21);
    list.OnVScroll(ScrollCode::ThumbTrack, 10000);
    EXPECT_EQ(t.tree.GetScrollOffset(), 42 * 18 - 351);
    list.OnMouseWheel(2);
    EXPECT_EQ(t.tree.GetScrollOffset(), 42 * 18 - 351 - 42);
    list.OnVScroll(ScrollCode::PageUp);
    list.OnVScroll(ScrollCode::PageUp);
    EXPECT_EQ(t.tree.GetScrollOffset(), 0);

    t.tree.EnsureVisible(rows[30]);  // row top 31 * 18: one free row below it
    EXPECT_EQ(t.tree.GetScrollOffset(), 31 * 18 + 2 * 18 - 350);
    t.tree.EnsureVisible(rows[0]);
    EXPECT_EQ(t.tree.GetScrollOffset(), 18);

    // A tree shorter than the page never scrolls below zero.
    cat->Expand(false);
    list.UpdateScrollRange();
    list.OnVScroll(ScrollCode::ThumbTrack, 50);
    EXPECT_EQ(t.tree.GetScrollOffset(), 0);
    list.OnVScroll(ScrollCode::LineDown);
    EXPECT_EQ(t.tree.GetScrollOffset(), 0);
}

TEST(PropertyTree, EnsureVisibleOpensTheAncestors) {
    SampleTree t;
    t.tree.SetFocusedItem(t.epsilon);
    EXPECT_TRUE(t.more->IsExpanded());
    EXPECT_TRUE(t.tree.IsItemVisible(t.epsilon));
}

TEST(PropertyTree, TooltipsShowClippedLabelsAndValues) {
    SampleTree t;
    t.alpha->SetLabelText("A label far too long for a column of one hundred pixels");
    t.beta->SetValue(PropertyValue::Text(std::string(400, 'x')));
    t.tree.List().Layout();
    CPropertyListWnd& list = t.tree.List();
    list.OnMouseMove(TreeFixture::Row(1, 40));
    ASSERT_EQ(t.host.tooltips.size(), 1u);
    EXPECT_EQ(t.host.tooltips[0], t.alpha->GetLabelText());
    EXPECT_EQ(t.host.tooltipAt, (plat::Point{1000 + 18, 2000 + 18 - 1}));
    list.OnMouseMove(TreeFixture::Row(2, 200));
    ASSERT_EQ(t.host.tooltips.size(), 2u);
    EXPECT_EQ(t.host.tooltips[1], std::string(199, 'x'));
    EXPECT_EQ(t.host.tooltipAt, (plat::Point{1000 + 100 + 2, 2000 + 36}));
    list.OnMouseMove(TreeFixture::Row(4, 50));  // Delta: nothing clipped
    EXPECT_FALSE(list.IsTooltipShown());
    EXPECT_EQ(t.host.hides, 1);
    EXPECT_EQ(list.OnSetCursor(TreeFixture::Row(1, 100)), ListCursor::SizeWE);
    EXPECT_EQ(list.OnSetCursor({6, 6}), ListCursor::Hand);
}

// Where a label ends, as a label column needs it, is where the painted label ends:
// under a category, after a check box, a level deeper, and under a category that was
// collapsed once it opens.
TEST(PropertyTree, LabelRightIsWhereThePaintedLabelEnds) {
    SampleTree t;
    t.beta->SetLabelText("Beta with a longer label");
    t.more->Expand();
    t.tree.SetColumn(260);
    const plat::PixelBuffer& shown = t.tree.List().OnPaint();
    const struct {
        CPropertyItem* item;
        int row;
    } rows[] = {{t.alpha, 1}, {t.beta, 2}, {t.gamma, 3}, {t.delta, 4}, {t.epsilon, 6}};
    for (const auto& r : rows) {
        int inkRight = -1;
        for (int y = 18 * r.row; y < 18 * r.row + 18; ++y)
            for (int x = 0; x < 258; ++x) {
                const plat::Colour c = shown.GetPixel(x, y);
                if (plat::GetRValue(c) < 160 && plat::GetGValue(c) < 160 &&
                    plat::GetBValue(c) < 160)
                    inkRight = std::max(inkRight, x);
            }
        const int right = r.item->GetLabelRight();
        EXPECT_LT(inkRight, right) << r.item->GetLabelText();
        EXPECT_GE(inkRight, right - 3) << r.item->GetLabelText();
    }
}

TEST(PropertyTree, InputIsIgnoredWhileDisabled) {
    SampleTree t;
    t.tree.DisableInput(true);
    t.tree.List().OnLButtonDown(TreeFixture::Row(1, 40));
    t.tree.List().OnKeyDown(ListKey::Down);
    EXPECT_EQ(t.tree.GetFocusedItem(), nullptr);
    t.tree.DisableInput(false);
    t.host.enabled = false;
    t.tree.List().OnKeyDown(ListKey::Down);
    EXPECT_EQ(t.tree.GetFocusedItem(), nullptr);
}

TEST(PropertyTree, PaintShowsSelectionDividerAndPane) {
    SampleTree t;
    t.tree.List().OnLButtonDown(TreeFixture::Row(1, 40));
    const plat::PixelBuffer& shown = t.tree.List().OnPaint();
    const PropertyTreeColours col;
    EXPECT_EQ(shown.GetPixel(8, 200), col.buttonFace);             // the left margin
    EXPECT_EQ(shown.GetPixel(20, 18 + 2), col.highlight);          // the selected row
    EXPECT_EQ(shown.GetPixel(100, 18 * 2 + 5), col.buttonShadow);  // the divider
    EXPECT_EQ(shown.GetPixel(101, 18 * 2 + 5), col.buttonHighlight);
    EXPECT_EQ(shown.GetPixel(200, 4), col.buttonFace);  // the category row
    EXPECT_EQ(t.tree.GetPaneRect(), (plat::Rect{0, 350, 300, 400}));
    const plat::PixelBuffer& pane = t.tree.InfoPane().OnPaint(300, 50);
    EXPECT_EQ(pane.Width(), 300);
}

}  // namespace
}  // namespace tilvane
