// The seven item kinds: how each shows and hands back its value, and how its editor
// commits.
#include <gtest/gtest.h>

#include "platform/prompts.h"
#include "tests/editor/property_tree/tree_test_support.h"

namespace tilvane {
namespace {

using testing::Notice;
using testing::TreeFixture;

struct ItemTree : TreeFixture {
    CPropertyItem* cat = Add("Items");
    ItemTree() { cat->Expand(); }
    // Lays the tree out (painting it, so in-place boxes are placed) and clicks the value
    // of row r (1-based below the category) at x.
    void ClickValue(int row, int x = 150) {
        tree.List().OnPaint();
        tree.List().OnLButtonDown(TreeFixture::Row(row, x));
        tree.List().OnLButtonUp(TreeFixture::Row(row, x));
    }
    int Changes() const {
        int n = 0;
        for (const Notice& x : notices) n += x.code == PTCN_ITEMCHANGED;
        return n;
    }
};

TEST(PropertyValue, HoldsOneTaggedKind) {
    EXPECT_EQ(PropertyValue::Int(-5).AsInt(), -5);
    EXPECT_EQ(PropertyValue::Colour(0x00FF0000).AsColour(), 0x00FF0000u);
    EXPECT_EQ(PropertyValue::Double(2.5).AsDouble(), 2.5);
    EXPECT_EQ(PropertyValue::Text("x").AsText(), "x");
    EXPECT_EQ(PropertyValue::Int(3).AsDouble(), 0.0);  // another kind reads as zero
    EXPECT_TRUE(PropertyValue().IsNone());
    EXPECT_NE(PropertyValue::Int(1), PropertyValue::Colour(1));
}

TEST(PropertyItems, IntegerAndFloatEditsShowTheMixedValueEmpty) {
    ItemTree t;
    auto* integer = t.Add<CEditPropertyItem>("Count", t.cat);
    integer->SetValueFormat(CEditPropertyItem::kInteger);
    struct IntCase {
        int set;
        const char* shown;
        int read;
    } ints[] = {{-200000, "", -200000},
                {-199000, "-199000", -199000},
                {-199001, "", -200000},
                {42, "42", 42}};
    for (const IntCase& c : ints) {
        integer->SetValue(PropertyValue::Int(c.set));
        EXPECT_EQ(integer->GetValueText(), c.shown) << c.set;
        EXPECT_EQ(integer->GetValue(), PropertyValue::Int(c.read)) << c.set;
    }

    auto* real = t.Add<CEditPropertyItem>("Height", t.cat);
    real->SetValueFormat(CEditPropertyItem::kFloat);
    real->SetValue(PropertyValue::Double(-199000.5));
    EXPECT_EQ(real->GetValueText(), "");
    EXPECT_EQ(real->GetValue(), PropertyValue::Double(-200000.0));
    real->SetValue(PropertyValue::Double(-199000.0));
    EXPECT_EQ(real->GetValueText(), "-199000.000000");
    real->SetValue(PropertyValue::Double(2.5));
    EXPECT_EQ(real->GetValueText(), "2.500000");

    // What the user typed, read back.
    t.tree.List().Layout();
    struct Typed {
        CEditPropertyItem* item;
        int row;
        const char* text;
        PropertyValue value;
    } typed[] = {
        {integer, 1, "17", PropertyValue::Int(17)},
        // Text that is no number is refused: the row keeps the value it had.
        {integer, 1, " 12abc", PropertyValue::Int(17)},
        {integer, 1, "abc", PropertyValue::Int(17)},
        {integer, 1, "", PropertyValue::Int(kPropMixedValue)},
        {integer, 1, "99999999999", PropertyValue::Int(kPropMixedValue)},
        {real, 2, "3.25", PropertyValue::Double(3.25)},
        {real, 2, "nan", PropertyValue::Double(3.25)},  // refused: keeps the stored float
        {real, 2, "", PropertyValue::Double(-200000.0)},
    };
    for (const Typed& c : typed) {
        t.ClickValue(c.row);
        t.editors.edits.at(c.item)->text = c.text;
        c.item->CommitChangesAndNotify();
        EXPECT_EQ(c.item->GetValue(), c.value) << c.text;
    }
}

TEST(PropertyItems, PasswordEditsShowStars) {
    ItemTree t;
    auto* secret = t.Add<CEditPropertyItem>("Key", t.cat);
    secret->SetPassword(true);
    secret->SetValue(PropertyValue::Text("abcé"));
    EXPECT_EQ(secret->GetValueText(), "****");
    EXPECT_EQ(secret->GetValue(), PropertyValue::Text("abcé"));
}

TEST(PropertyItems, ComboSelectsByItemDataAndReadsByPosition) {
    ItemTree t;
    auto* combo = t.Add<CComboPropertyItem>("Kind", t.cat);
    ASSERT_TRUE(combo->CreateComboBox(kComboDropDownList));
    combo->AddString("five", 5);
    combo->AddString("six", 6);
    combo->AddString("seven", 7);
    combo->SetValue(PropertyValue::Int(6));
    t.tree.RefreshItems(combo);
    EXPECT_EQ(combo->GetCurSel(), 1);
    EXPECT_EQ(t.editors.combos.at(combo)->selection, 1);
    EXPECT_EQ(combo->GetValueText(), "six");
    EXPECT_TRUE(combo->GetValue().IsNone());  // position 6 is past the list's end
    EXPECT_EQ(combo->FindItemData(7), 2);
    EXPECT_EQ(combo->FindItemData(8), -1);

    // A pick commits once with the picked entry's data, however many events follow.
    t.ClickValue(1);
    EXPECT_TRUE(t.editors.combos.at(combo)->shown);
    EXPECT_TRUE(t.editors.combos.at(combo)->dropped);
    combo->OnEditorSelect(2);
    combo->CommitChangesAndNotify();  // the focus loss after it
    EXPECT_EQ(combo->GetStoredData(), 7);
    EXPECT_FALSE(t.editors.combos.at(combo)->shown);
    EXPECT_EQ(t.Changes(), 1);

    // Entries whose data is their position read back as the selected text.
    auto* page = t.Add<CComboPropertyItem>("Season", t.cat);
    page->CreateComboBox();
    page->AddString("Summer", 0);
    page->AddString("Snow", 1);
    page->SetValue(PropertyValue::Int(1));
    EXPECT_EQ(page->GetValue(), PropertyValue::Text("Snow"));
}

TEST(PropertyItems, CheckSetClicksToggleTheBoxUnderThePointer) {
    ItemTree t;
    auto* set = t.Add<CCheckSetPropertyItem>("Show", t.cat);
    set->AddOption(0, "Tracks");
    set->AddOption(2, "Roads");  // greyed, unchecked
    for (int i = 0; i < 10; ++i) set->AddOption(3, "extra");
    EXPECT_EQ(set->GetOptionCount(), 10);    // an eleventh option is ignored
    set->SetValue(PropertyValue::Int(0x8));  // option 0 clear, option 1 greyed
    t.tree.List().OnPaint();
    const plat::Rect box = set->GetBoxRect(1);
    const plat::Rect& value = set->GetValueRect();
    t.notices.clear();
    t.ClickValue(1, value.left + box.left + 3);
    EXPECT_EQ(set->GetValue(), PropertyValue::Int(0x4));  // option 1 checked, not greyed
    EXPECT_EQ(t.Changes(), 1);
    EXPECT_FALSE(set->IsActive());

    // A click beside every box commits the bits unchanged, still with a notification.
    t.ClickValue(1, value.left + box.left - 2);
    EXPECT_EQ(set->GetValue(), PropertyValue::Int(0x4));
    EXPECT_EQ(t.Changes(), 2);

    // The press activates; a click elsewhere in the list ends the edit.
    t.tree.List().OnLButtonDown(TreeFixture::Row(1, value.left + set->GetBoxRect(0).left + 3));
    EXPECT_TRUE(set->IsActive());
    t.tree.List().OnLButtonDown(TreeFixture::Row(0, 40));
    EXPECT_FALSE(set->IsActive());
    EXPECT_EQ(t.Changes(), 3);
}

TEST(PropertyItems, ColourPopupIgnoresTheOpeningReleaseAndPicksSwatches) {
    ItemTree t;
    plat::ScriptedPrompter prompter([](const std::string& m) { ADD_FAILURE() << m; });
    t.tree.SetPrompter(&prompter);
    auto* colour = t.Add<CColorPropertyItem>("Background", t.cat);
    colour->SetValue(PropertyValue::Colour(plat::Rgb(10, 20, 30)));
    EXPECT_EQ(colour->GetValueText(), "R:10 G:20 B:30");
    t.ClickValue(1);
    ASSERT_TRUE(t.editors.popups.at(colour)->shown);
    const plat::Rect s13 = CColorPropertyItem::SwatchRect(13);
    const plat::Point on13{s13.left + 4, s13.top + 4};
    colour->OnPopupButtonUp(on13);  // the release of the opening click
    EXPECT_TRUE(colour->IsActive());
    colour->OnPopupMouseMove(on13);
    EXPECT_EQ(colour->HotSwatch(), 13);
    colour->OnPopupButtonDown(on13, false);
    colour->OnPopupButtonUp(on13);
    EXPECT_EQ(colour->GetValue(), PropertyValue::Colour(plat::Rgb(0, 0, 255)));
    EXPECT_FALSE(t.editors.popups.at(colour)->shown);
    EXPECT_EQ(t.Changes(), 1);
    colour->OnPopupFocusLost();  // after the commit: nothing more
    EXPECT_EQ(t.Changes(), 1);

    // "More Colors" asks the colour dialog with the current colour.
    prompter.ExpectColour(plat::Rgb(1, 2, 3));
    t.ClickValue(1);
    const plat::Point more{60, 100};
    colour->OnPopupButtonUp(more);  // the opening click's
    colour->OnPopupButtonDown(more, false);
    colour->OnPopupButtonUp(more);
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].initialColour, plat::Rgb(0, 0, 255));
    EXPECT_EQ(colour->GetValue(), PropertyValue::Colour(plat::Rgb(1, 2, 3)));
    EXPECT_FALSE(t.tree.IsInputDisabled());
    EXPECT_EQ(t.Changes(), 2);

    // The popup's picture: swatch 13 is blue.
    plat::PixelBuffer popup(CColorPropertyItem::kPopupWidth, CColorPropertyItem::kPopupHeight);
    plat::Canvas canvas(popup);
    colour->PaintPopup(canvas);
    EXPECT_EQ(popup.GetPixel(on13.x, on13.y), plat::Rgb(0, 0, 255));
}

// The popup opens over the value: a double click on the cell ends with a press and a
// release on a swatch the user has not seen. Whether or not the opening click's release
// reached the popup, neither release picks; Escape closes the popup with nothing told.
TEST(PropertyItems, ColourPopupTakesNoPickFromADoubleClickAndEscapeKeepsTheColour) {
    const plat::Colour start = plat::Rgb(200, 40, 40);
    const plat::Rect s2 = CColorPropertyItem::SwatchRect(2);
    const plat::Point on2{s2.left + 4, s2.top + 4};
    for (const bool firstReleaseReachesThePopup : {true, false}) {
        SCOPED_TRACE(firstReleaseReachesThePopup ? "release seen" : "release not seen");
        ItemTree t;
        auto* colour = t.Add<CColorPropertyItem>("Background", t.cat);
        colour->SetValue(PropertyValue::Colour(start));
        t.ClickValue(1);
        if (firstReleaseReachesThePopup) colour->OnPopupButtonUp(on2);
        colour->OnPopupButtonDown(on2, true);  // the second press, in the double-click time
        colour->OnPopupButtonUp(on2);
        EXPECT_EQ(colour->GetValue(), PropertyValue::Colour(start));
        EXPECT_TRUE(t.editors.popups.at(colour)->shown);
        EXPECT_TRUE(colour->IsActive());
        EXPECT_EQ(t.Changes(), 0);

        // Escape reaches the focused item through the list window's keys.
        EXPECT_TRUE(t.tree.List().OnKeyDown(ListKey::Escape));
        EXPECT_FALSE(t.editors.popups.at(colour)->shown);
        EXPECT_FALSE(colour->IsActive());
        EXPECT_EQ(colour->GetValue(), PropertyValue::Colour(start));
        EXPECT_EQ(t.Changes(), 0);
        EXPECT_FALSE(t.tree.List().OnKeyDown(ListKey::Escape));  // nothing open: not ours

        // Opened again, a later click on the swatch picks it.
        t.ClickValue(1);
        colour->OnPopupButtonUp(on2);  // the opening click's
        colour->OnPopupButtonDown(on2, false);
        colour->OnPopupButtonUp(on2);
        EXPECT_EQ(colour->GetValue(), PropertyValue::Colour(plat::Rgb(0, 64, 64)));
        EXPECT_FALSE(colour->IsActive());
        EXPECT_EQ(t.Changes(), 1);
    }
}

TEST(PropertyItems, FileDialogOkStoresThePathAndCancelTheDefault) {
    ItemTree t;
    plat::ScriptedPrompter prompter([](const std::string& m) { ADD_FAILURE() << m; });
    t.tree.SetPrompter(&prompter);
    auto* file = t.Add<CFilePropertyItem>("Converter", t.cat);
    file->SetDefaultPath("/opt/msts/makeace");
    file->SetValue(PropertyValue::Text("/tmp/old/tool"));
    prompter.ExpectOpen({"/tmp/new/tool"});
    t.ClickValue(1);
    EXPECT_EQ(file->GetValue(), PropertyValue::Text("/tmp/new/tool"));
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].text, "Select file");
    EXPECT_EQ(prompter.shown()[0].open->initialFolder, "/tmp/old");
    ASSERT_EQ(prompter.shown()[0].open->filters.size(), 1u);
    EXPECT_EQ(prompter.shown()[0].open->filters[0].label, "Select file");
    EXPECT_EQ(t.Changes(), 1);

    prompter.ExpectCancel(plat::ScriptedPrompter::Kind::OpenFiles);
    t.ClickValue(1);
    EXPECT_EQ(file->GetValue(), PropertyValue::Text("/opt/msts/makeace"));
    EXPECT_EQ(t.Changes(), 2);
}

TEST(PropertyItems, UnitValueNotifiesOnlyAChangedValue) {
    ItemTree t;
    auto* length = t.Add<CUnitValuePropertyItem>("Length", t.cat);
    ASSERT_TRUE(length->CreateComboBox());
    length->SetQuantity(kQuantityLength, kUnitFeet);
    length->SetValue(PropertyValue::Double(12));
    EXPECT_EQ(length->GetValueText(), "39.370 ft");

    t.ClickValue(1);
    EXPECT_TRUE(t.editors.units.at(length)->shown);
    length->OnEditorDone();  // focus loss, nothing typed
    EXPECT_EQ(t.Changes(), 0);
    EXPECT_FALSE(length->Model().modified);
    EXPECT_FALSE(t.editors.units.at(length)->shown);

    t.ClickValue(1);
    length->Model().OnEditChange("10 m");
    length->OnEditorDone();
    length->OnEditorDone();  // a second event of the same edit
    EXPECT_EQ(t.Changes(), 1);
    EXPECT_EQ(length->GetValue(), PropertyValue::Double(10));
    EXPECT_EQ(length->GetValueText(), "32.808 ft");
    EXPECT_FALSE(length->Model().modified);

    length->SetValue(PropertyValue::Double(kPropMixedValueF));
    EXPECT_EQ(length->GetValueText(), "");
}

TEST(PropertyItems, StaticTextAndCheckState) {
    ItemTree t;
    auto* text = t.Add<CStaticPropertyItem>("Tile", t.cat);
    text->SetValue(PropertyValue::Text("-6073 14937"));
    text->SetValue(PropertyValue());  // none leaves the text
    EXPECT_EQ(text->GetValue(), PropertyValue::Text("-6073 14937"));
    text->SetCheckBox();
    text->SetCheckState(kIndeterminate);
    EXPECT_EQ(text->GetValue(), PropertyValue::Int(kIndeterminate));
    EXPECT_EQ(text->GetState() & (PTIS_CHECKED | PTIS_INDETERMINATE),
              PTIS_CHECKED | PTIS_INDETERMINATE);
    t.ClickValue(1);  // no editor: nothing to commit, nothing sent
    EXPECT_EQ(t.Changes(), 0);
}

}  // namespace
}  // namespace tilvane
