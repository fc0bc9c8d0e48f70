// The property tree on a real display, driven by real mouse and key events: a page with
// every kind of row, check-box clicks, the edit and unit-value editors' commits, and a
// unit picked from the drop-down list.
#include <algorithm>
#include <string>
#include <vector>

#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/settings.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include "editor/property_tree/property_items.h"
#include "editor/property_tree/wx/property_tree_window.h"
#include "editor/property_tree/wx/unit_value_combo.h"
#include "platform/prompts.h"

#include "support/wx_gui_test.h"
#include "support/x11_windows.h"
#include "support/x_wheel.h"

namespace tilvane {
namespace {

class TestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

// A frame whose tree holds one row of every kind; it records the notifications.
class PageFrame : public wxFrame {
public:
    PageFrame() : wxFrame(nullptr, wxID_ANY, "Properties", wxPoint(40, 40), wxSize(420, 560)) {
        tree = new PropertyTreeWindow(this, 7);
        Bind(EVT_PROPERTY_TREE, [this](PropertyTreeEvent& e) { codes.push_back(e.GetCode()); });
        CPropertyTreeCtrl& t = tree->Tree();

        CPropertyItem* track = t.InsertItem(std::make_unique<CPropertyItem>());
        track->SetLabelText("Track Section");
        track->Expand();
        section = Add<CStaticPropertyItem>(track, "Kind", "The kind of the selected piece");
        section->SetValue(PropertyValue::Text("Curve"));
        visible = Add<CStaticPropertyItem>(track, "Visible", "Draw the piece");
        visible->SetCheckBox();
        visible->SetCheckState(kIndeterminate);
        show = Add<CCheckSetPropertyItem>(track, "Show", "Layers");
        show->AddOption(1, "Tracks");
        show->AddOption(2, "Roads");
        colour = Add<CColorPropertyItem>(track, "Rail colour", "Colour of the rails");
        colour->SetValue(PropertyValue::Colour(plat::Rgb(200, 40, 40)));
        season = Add<CComboPropertyItem>(track, "Season", "Textures shown");
        season->CreateComboBox(kComboDropDownList);
        season->AddString("Summer", 0);
        season->AddString("Snow", 1);
        season->SetValue(PropertyValue::Int(0));
        name = Add<CEditPropertyItem>(track, "Name", "The piece's name");
        name->SetValue(PropertyValue::Text("Up main"));
        count = Add<CEditPropertyItem>(track, "Count", "Number of tracks");
        count->SetValueFormat(CEditPropertyItem::kInteger);
        count->SetValue(PropertyValue::Int(2));
        length = Add<CUnitValuePropertyItem>(track, "Length", "Length of the piece");
        length->CreateComboBox();
        length->SetQuantity(kQuantityLength, kUnitMetres);
        length->SetValue(PropertyValue::Double(12));
        curve = Add<CUnitValuePropertyItem>(track, "Radius", "Radius or degree of curve");
        curve->CreateComboBox();
        curve->SetQuantity(kQuantityCurvature, kUnitDegrees);
        curve->SetValue(PropertyValue::Double(1746.4));
        angle = Add<CUnitValuePropertyItem>(track, "Angle", "Angle of the curve");
        angle->CreateComboBox();
        angle->SetQuantity(kQuantityAngle, kUnitDms);
        angle->SetValue(PropertyValue::Double(-0.0087266));
        file = Add<CFilePropertyItem>(track, "Converter", "The texture converter");
        file->SetValue(PropertyValue::Text("/usr/local/bin/makeace"));
        CPropertyItem* more = t.InsertItem(std::make_unique<CPropertyItem>());
        more->SetLabelText("Terrain");
        Add<CStaticPropertyItem>(more, "Tile", "")->SetValue(PropertyValue::Text("-6073 14937"));
        Show();
    }

    template <class T>
    T* Add(CPropertyItem* parent, const char* label, const char* info) {
        T* item = tree->Tree().Insert(std::make_unique<T>(), parent);
        item->SetLabelText(label);
        item->SetInfoText(info);
        return item;
    }

    // A point of an item's row in screen coordinates: x pixels into its value area, or
    // (x negative) that many pixels from the left edge of the list.
    wxPoint ValuePoint(CPropertyItem* item, int x = 20) {
        const plat::Rect& r = item->GetValueRect();
        return tree->GetListWindow()->ClientToScreen(wxPoint(r.left + x, r.top + r.Height() / 2));
    }
    wxPoint LabelPoint(CPropertyItem* item) {
        const plat::Rect& r = item->GetValueRect();
        return tree->GetListWindow()->ClientToScreen(wxPoint(40, r.top + r.Height() / 2));
    }
    int Count(int code) const { return int(std::count(codes.begin(), codes.end(), code)); }

    PropertyTreeWindow* tree;
    std::vector<int> codes;
    CStaticPropertyItem *section, *visible;
    CCheckSetPropertyItem* show;
    CColorPropertyItem* colour;
    CComboPropertyItem* season;
    CEditPropertyItem *name, *count;
    CUnitValuePropertyItem *length, *curve, *angle;
    CFilePropertyItem* file;
};

class PropertyTreeGui : public ::testing::Test {
protected:
    void SetUp() override {
        frame = new PageFrame;
        ASSERT_TRUE(guitest::YieldUntil([&] { return frame->IsShownOnScreen(); }));
        ASSERT_TRUE(guitest::WaitUntilDrawn(*frame->tree->GetListWindow()));
        frame->codes.clear();
    }
    void TearDown() override {
        const wxWeakRef<PageFrame> gone(frame);
        frame->Destroy();
        EXPECT_TRUE(guitest::YieldUntil([&] { return !gone; })) << "the frame stayed";
    }
    // The waits only pace the events as a hand would; what a click does is waited for
    // where it is checked.
    void Click(wxPoint screen) {
        sim.MouseMove(screen);
        guitest::YieldFor(60);
        sim.MouseClick();
        guitest::YieldFor(150);
    }
    // Each step waits for what a person would see before the next: the focus in the
    // field, then the typed text in it.
    void ReplaceText(wxComboBox* combo, const wxString& text) {
        ASSERT_TRUE(guitest::WaitForFocus(combo));
        sim.Char('a', wxMOD_CONTROL);
        sim.Text(text.utf8_str());
        ASSERT_TRUE(guitest::YieldUntil([&] { return combo->GetValue() == text; }, 2000))
            << combo->GetValue().utf8_str();
    }
    wxWindow* ChildOf(CPropertyItem* item) {
        return frame->tree->GetListWindow()->FindWindow(item->GetID());
    }
    // Frame coordinates of a point given in the colour popup, which opens with its top
    // left at the colour row's value area.
    wxPoint InPopupOnFrame(wxPoint p) {
        const plat::Rect& r = frame->colour->GetValueRect();
        return frame->tree->GetListWindow()->ClientToScreen(wxPoint(r.left, r.top) + p) -
               frame->GetScreenPosition();
    }
    wxPoint InPopupOnScreen(wxPoint p) { return InPopupOnFrame(p) + frame->GetScreenPosition(); }
    // The colour of the swatch that the colour row paints in its cell, as on the screen.
    plat::Colour CellSwatch(const wxImage& shot) {
        const plat::Rect& r = frame->colour->GetValueRect();
        const wxPoint at =
            frame->tree->GetListWindow()->ClientToScreen(wxPoint(r.left + 6, r.top + 8)) -
            frame->GetScreenPosition();
        return plat::Rgb(shot.GetRed(at.x, at.y), shot.GetGreen(at.x, at.y),
                         shot.GetBlue(at.x, at.y));
    }
    void EscapeAndADoubleClickPickNothing(const std::string& shots);

    PageFrame* frame = nullptr;
    wxUIActionSimulator sim;
};

TEST_F(PropertyTreeGui, EveryKindOfRowIsShown) {
    frame->tree->Tree().SetFocusedItem(frame->curve);
    frame->curve->Select(true);
    frame->tree->Refresh();
    // The swatch of the colour row shows the colour.
    wxImage shot;
    EXPECT_TRUE(guitest::YieldUntil(
        [&] {
            shot = guitest::Screenshot(*frame);
            return CellSwatch(shot) == plat::Rgb(200, 40, 40);
        },
        3000))
        << "the colour row's swatch does not show its colour";
    guitest::SaveScreenshot(shot, "property_tree_every_kind.png");
    EXPECT_EQ(frame->angle->GetValueText(), "-0 deg 30' 0\"");
}

TEST_F(PropertyTreeGui, IndeterminateCheckBoxClickUnchecksAndNotifies) {
    const plat::Rect& r = frame->visible->GetValueRect();
    // The check box sits 5 pixels into the row, after the 16-pixel margin.
    Click(frame->tree->GetListWindow()->ClientToScreen(wxPoint(16 + 5 + 6, r.top + 8)));
    EXPECT_TRUE(
        guitest::YieldUntil([&] { return frame->visible->GetCheckState() == kUnchecked; }, 2000))
        << "the click left the box as it was";
    EXPECT_EQ(frame->codes, (std::vector<int>{PTCN_CHECKCLICK, PTCN_ITEMCHANGED}));
}

TEST_F(PropertyTreeGui, EnterThenFocusLossCommitsTheEditOnce) {
    Click(frame->ValuePoint(frame->name));
    wxWindow* edit = ChildOf(frame->name);
    ASSERT_TRUE(edit && edit->IsShown());
    ASSERT_TRUE(guitest::YieldUntil([&] { return wxWindow::FindFocus() == edit; }, 2000));
    sim.Text("Down loop");
    auto* text = dynamic_cast<wxTextCtrl*>(edit);
    ASSERT_TRUE(text);
    ASSERT_TRUE(guitest::YieldUntil([&] { return text->GetValue() == "Down loop"; }, 2000))
        << text->GetValue().utf8_str();
    guitest::SaveScreenshot(guitest::Screenshot(*frame), "property_tree_edit_open.png");
    sim.Char(WXK_RETURN);
    ASSERT_TRUE(guitest::YieldUntil([&] { return frame->Count(PTCN_ITEMCHANGED) > 0; }, 2000))
        << "Enter committed nothing";
    Click(frame->LabelPoint(frame->section));  // the focus moves away as well
    ASSERT_TRUE(guitest::YieldUntil([&] { return !edit->IsShown(); }, 2000));
    EXPECT_EQ(frame->Count(PTCN_ITEMCHANGED), 1);
    EXPECT_EQ(frame->name->GetValue(), PropertyValue::Text("Down loop"));
    EXPECT_FALSE(edit->IsShown());
}

TEST_F(PropertyTreeGui, UnchangedUnitValueCommitsSilently) {
    Click(frame->ValuePoint(frame->length));
    wxWindow* combo = nullptr;
    ASSERT_TRUE(guitest::YieldUntil(
        [&] { return (combo = ChildOf(frame->length)) != nullptr && combo->IsShown(); }, 2000));
    Click(frame->LabelPoint(frame->section));
    ASSERT_TRUE(guitest::YieldUntil([&] { return !combo->IsShown(); }, 2000));
    EXPECT_EQ(frame->Count(PTCN_ITEMCHANGED), 0);
    EXPECT_FALSE(frame->length->Model().modified);
    EXPECT_FALSE(frame->length->IsActive());

    // Typing a new length notifies once.
    Click(frame->ValuePoint(frame->length));
    ReplaceText(dynamic_cast<wxComboBox*>(combo), "3 km");
    Click(frame->LabelPoint(frame->section));
    ASSERT_TRUE(guitest::YieldUntil([&] { return !combo->IsShown(); }, 2000));
    EXPECT_EQ(frame->Count(PTCN_ITEMCHANGED), 1);
    EXPECT_EQ(frame->length->GetValue(), PropertyValue::Double(3000));
    EXPECT_EQ(frame->length->GetValueText(), "3000.000 m");
}

TEST_F(PropertyTreeGui, PickingAUnitSwitchesTheShownUnit) {
    Click(frame->ValuePoint(frame->length));
    CTilvaneeditcontrol* combo = nullptr;
    ASSERT_TRUE(guitest::YieldUntil(
        [&] {
            combo = dynamic_cast<CTilvaneeditcontrol*>(ChildOf(frame->length));
            return combo && combo->IsShown();
        },
        2000));
    // Open the list with the keyboard, as a user would, and pick "feet", the first entry.
    sim.KeyDown(WXK_DOWN, wxMOD_ALT);
    sim.KeyUp(WXK_DOWN, wxMOD_ALT);
    ASSERT_TRUE(guitest::YieldUntil([&] { return combo->IsListOpen(); }, 2000));
    guitest::YieldFor(200);
    ASSERT_EQ(combo->GetCount(), 4u);
    guitest::SaveScreenshot(guitest::Screenshot(*frame), "property_tree_unit_list.png");
    sim.Char(WXK_HOME);
    guitest::YieldFor(100);
    sim.Char(WXK_RETURN);
    ASSERT_TRUE(
        guitest::YieldUntil([&] { return frame->length->Model().displayUnit == kUnitFeet; }, 2000));
    EXPECT_TRUE(
        guitest::YieldUntil([&] { return frame->length->GetValueText() == "39.370 ft"; }, 2000))
        << frame->length->GetValueText();
    EXPECT_DOUBLE_EQ(frame->length->Model().value, 12);
    EXPECT_EQ(frame->Count(PTCN_ITEMCHANGED), 0);  // the value did not change
}

TEST_F(PropertyTreeGui, ColourPopupPicksASwatchWithRealClicks) {
    Click(frame->ValuePoint(frame->colour));
    ASSERT_TRUE(guitest::YieldUntil([&] { return frame->colour->IsActive(); }, 2000));
    // Swatch 13 of the popup, which opens at the value area's top left, is pure blue.
    const plat::Rect& r = frame->colour->GetValueRect();
    const plat::Rect s13 = CColorPropertyItem::SwatchRect(13);
    const wxPoint popup = frame->tree->GetListWindow()->ClientToScreen(wxPoint(r.left, r.top));
    const wxPoint blue = InPopupOnFrame({s13.left + 5, s13.top + 5});
    wxImage open;
    ASSERT_TRUE(guitest::YieldUntil(
        [&] {
            open = guitest::Screenshot(*frame);
            return open.GetBlue(blue.x, blue.y) == 255 && open.GetRed(blue.x, blue.y) == 0;
        },
        2000))
        << "the popup is not on the screen";
    guitest::SaveScreenshot(open, "property_tree_colour_popup.png");
    // A person aims at a swatch after the double-click time: a press within it still
    // belongs to the click that opened the popup.
    guitest::YieldFor(std::max(wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC, frame), 400) + 100);
    Click(popup + wxPoint(s13.left + 5, s13.top + 5));
    EXPECT_TRUE(guitest::YieldUntil([&] { return !frame->colour->IsActive(); }, 2000));
    EXPECT_EQ(frame->colour->GetValue(), PropertyValue::Colour(plat::Rgb(0, 0, 255)));
    EXPECT_EQ(frame->Count(PTCN_ITEMCHANGED), 1);
}

TEST_F(PropertyTreeGui, CheckSetBoxesToggleUnderTheClick) {
    const plat::Rect& r = frame->show->GetValueRect();
    const plat::Rect box = frame->show->GetBoxRect(1);  // "Roads", greyed
    Click(frame->tree->GetListWindow()->ClientToScreen(wxPoint(r.left + box.left + 6, r.top + 7)));
    EXPECT_TRUE(guitest::YieldUntil([&] { return frame->Count(PTCN_ITEMCHANGED) > 0; }, 2000))
        << "the click changed nothing";
    EXPECT_EQ(frame->show->GetValue(), PropertyValue::Int(0x1 | 0x4));  // both checked, none greyed
    EXPECT_EQ(frame->Count(PTCN_ITEMCHANGED), 1);
    EXPECT_FALSE(frame->show->IsActive());
}

TEST_F(PropertyTreeGui, ComboRowDropsItsListAndCommitsThePickOnce) {
    Click(frame->ValuePoint(frame->season));
    wxComboBox* combo = nullptr;
    ASSERT_TRUE(guitest::YieldUntil(
        [&] {
            combo = dynamic_cast<wxComboBox*>(ChildOf(frame->season));
            return combo && combo->IsShown();
        },
        2000));
    // Opening the list moves the focus into it on GTK: that must not end the edit.
    guitest::YieldFor(400);
    guitest::SaveScreenshot(guitest::Screenshot(*frame), "property_tree_combo_open.png");
    EXPECT_TRUE(frame->season->IsActive());
    EXPECT_EQ(frame->Count(PTCN_ITEMCHANGED), 0);
    sim.Char(WXK_DOWN);
    guitest::YieldFor(100);
    sim.Char(WXK_RETURN);
    ASSERT_TRUE(guitest::YieldUntil([&] { return !frame->season->IsActive(); }, 2000));
    EXPECT_TRUE(guitest::YieldUntil([&] { return !combo->IsShown(); }, 2000));
    Click(frame->LabelPoint(frame->section));
    EXPECT_EQ(frame->season->GetStoredData(), 1);
    EXPECT_EQ(frame->season->GetValue(), PropertyValue::Text("Snow"));
    EXPECT_EQ(frame->Count(PTCN_ITEMCHANGED), 1);
}

TEST_F(PropertyTreeGui, DraggingTheDividerMovesTheColumn) {
    wxWindow* list = frame->tree->GetListWindow();
    const int column = frame->tree->Tree().GetColumn();
    const plat::Rect& r = frame->count->GetValueRect();
    sim.MouseMove(list->ClientToScreen(wxPoint(column + 1, r.top + 8)));
    guitest::YieldFor(60);
    sim.MouseDown();
    guitest::YieldFor(60);
    for (int dx = 10; dx <= 60; dx += 10) {
        sim.MouseMove(list->ClientToScreen(wxPoint(column + 1 + dx, r.top + 8)));
        guitest::YieldFor(30);
    }
    EXPECT_TRUE(guitest::YieldUntil([&] { return frame->tree->Tree().List().IsDragging(); }, 2000));
    sim.MouseUp();
    EXPECT_TRUE(
        guitest::YieldUntil([&] { return !frame->tree->Tree().List().IsDragging(); }, 2000));
    EXPECT_EQ(frame->tree->Tree().GetColumn(), column + 61);
    EXPECT_EQ(frame->codes, std::vector<int>{PTCN_COLUMNCLICK});
}

TEST_F(PropertyTreeGui, ClippedLabelShowsTheTrackingTooltip) {
    frame->section->SetLabelText("The kind of track piece that is selected");
    ASSERT_TRUE(guitest::WaitUntilDrawn(*frame->tree->GetListWindow()));
    sim.MouseMove(frame->LabelPoint(frame->section));
    guitest::YieldFor(30);
    sim.MouseMove(frame->LabelPoint(frame->section) + wxPoint(3, 0));
    ASSERT_TRUE(guitest::YieldUntil([&] { return frame->tree->IsTooltipShown(); }, 2000));
    guitest::YieldFor(100);
    guitest::SaveScreenshot(guitest::Screenshot(*frame), "property_tree_tooltip.png");
    sim.MouseMove(frame->LabelPoint(frame->count));  // "Count" fits: no tooltip
    ASSERT_TRUE(guitest::YieldUntil([&] { return !frame->tree->IsTooltipShown(); }, 2000));
}

TEST_F(PropertyTreeGui, TheOwnerMayRebuildThePageOnAChange) {
    // As the editor's pages do: every change rebuilds the page from the model.
    frame->Bind(EVT_PROPERTY_TREE, [this](PropertyTreeEvent& e) {
        e.Skip();
        if (e.GetCode() != PTCN_ITEMCHANGED) return;
        CPropertyTreeCtrl& t = frame->tree->Tree();
        t.DeleteAllItems();
        CPropertyItem* cat = t.InsertItem(std::make_unique<CPropertyItem>());
        cat->SetLabelText("Rebuilt");
        cat->Expand();
        auto* edit = t.Insert(std::make_unique<CEditPropertyItem>(), cat);
        edit->SetLabelText("Name");
        edit->SetValue(PropertyValue::Text("again"));
    });
    Click(frame->ValuePoint(frame->name));
    ASSERT_TRUE(guitest::WaitForFocus(ChildOf(frame->name)));
    sim.Text("x");
    sim.Char(WXK_RETURN);
    CPropertyTreeCtrl& t = frame->tree->Tree();
    ASSERT_TRUE(guitest::YieldUntil(
        [&] {
            const CPropertyItem* first = t.GetRootItem()->GetChild();
            return first && first->GetLabelText() == "Rebuilt";
        },
        2000))
        << "the page was not rebuilt";
    CPropertyItem* rebuilt = t.FindItem(2);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->GetValue(), PropertyValue::Text("again"));
    // An editor open on the new page goes with the window.
    Click(frame->ValuePoint(rebuilt));
    EXPECT_TRUE(guitest::YieldUntil([&] { return rebuilt->IsActive(); }, 2000));
}

TEST_F(PropertyTreeGui, KeysMoveTheFocusAndScrollItIntoView) {
    CPropertyTreeCtrl& t = frame->tree->Tree();
    CPropertyItem* rows = t.InsertItem(std::make_unique<CPropertyItem>());
    rows->SetLabelText("Many");
    rows->Expand();
    CPropertyItem* last = nullptr;
    for (int i = 0; i < 40; ++i) {
        last = frame->Add<CStaticPropertyItem>(rows, "Row", "");
        last->SetValue(PropertyValue::Text(std::to_string(i)));
    }
    ASSERT_TRUE(guitest::WaitUntilDrawn(*frame->tree->GetListWindow()));
    Click(frame->LabelPoint(frame->section));
    sim.Char(WXK_END);  // the last visible row, far below the window
    EXPECT_TRUE(guitest::YieldUntil([&] { return t.GetFocusedItem() == last; }, 2000));
    EXPECT_GT(t.GetScrollOffset(), 0);
    EXPECT_EQ(frame->tree->GetListWindow()->GetScrollPos(wxVERTICAL), t.GetScrollOffset());
    guitest::SaveScreenshot(guitest::Screenshot(*frame), "property_tree_scrolled.png");
    sim.Char(WXK_UP);
    EXPECT_TRUE(
        guitest::YieldUntil([&] { return t.GetFocusedItem()->GetSibling() == last; }, 2000));
    // The row under the pointer after scrolling is the one the tree reports.
    EXPECT_EQ(t.FindItemAt({40, last->GetValueRect().top + 5}), last);
}

TEST_F(PropertyTreeGui, StandaloneUnitValueComboTakesTypedText) {
    auto* combo =
        new CTilvaneeditcontrol(frame, wxID_ANY, nullptr, wxPoint(200, 450), wxSize(180, -1));
    combo->Model().kind = kQuantityAngle;
    combo->Model().displayUnit = kUnitDegrees;
    combo->Model().value = 0.5;
    combo->RefreshFromValue();
    EXPECT_EQ(combo->GetValue(), "28.648 deg");
    int done = 0;
    combo->onDone = [&] { ++done; };
    Click(combo->GetScreenPosition() + wxPoint(40, combo->GetSize().y / 2));
    ReplaceText(combo, "-12d 30");
    Click(frame->LabelPoint(frame->section));
    ASSERT_TRUE(guitest::YieldUntil([&] { return done > 0; }, 2000));
    EXPECT_NEAR(combo->Model().value, -12.5 * 0.0174532925199, 1e-9);
    EXPECT_TRUE(combo->Model().modified);
    EXPECT_EQ(combo->GetValue(), "-12.500 deg");
}

// Answers the file dialog with Cancel.
class CancelChooser : public wxExpectModalBase<wxFileDialog, CancelChooser> {
protected:
    int OnInvoked(wxFileDialog* dlg) const override {
        title = dlg->GetMessage();
        return wxID_CANCEL;
    }

public:
    mutable wxString title;
};

TEST_F(PropertyTreeGui, CancelledFileDialogRestoresTheDefaultPath) {
    frame->file->SetDefaultPath("/opt/makeace");
    CancelChooser cancel;
    wxTEST_DIALOG(Click(frame->ValuePoint(frame->file)), cancel);
    EXPECT_EQ(cancel.title, "Select file");
    EXPECT_EQ(frame->file->GetValue(), PropertyValue::Text("/opt/makeace"));
    EXPECT_EQ(frame->Count(PTCN_ITEMCHANGED), 1);
}

// Escape closes the colour popup and keeps the colour. The popup opens over the value,
// so the second press of a double click on the cell lands on a swatch the user has not
// seen: it picks nothing, and a later click on a swatch still picks it.
void PropertyTreeGui::EscapeAndADoubleClickPickNothing(const std::string& shots) {
    const plat::Colour start = plat::Rgb(200, 40, 40);
    ASSERT_EQ(frame->colour->GetValue(), PropertyValue::Colour(start));
    const int dclick = std::max(wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC, frame), 400);
    const wxRect popupRect(InPopupOnFrame({0, 0}), wxSize(CColorPropertyItem::kPopupWidth,
                                                          CColorPropertyItem::kPopupHeight));
    const plat::Rect s13 = CColorPropertyItem::SwatchRect(13);
    const wxPoint on13((s13.left + s13.right) / 2, (s13.top + s13.bottom) / 2);
    const wxImage closed = guitest::Screenshot(*frame);
    ASSERT_EQ(CellSwatch(closed), start);

    Click(frame->ValuePoint(frame->colour));
    ASSERT_TRUE(frame->colour->IsActive());
    const wxPoint blue = InPopupOnFrame(on13);
    wxImage open;
    ASSERT_TRUE(guitest::YieldUntil(
        [&] {
            open = guitest::Screenshot(*frame);
            return open.GetBlue(blue.x, blue.y) == 255 && open.GetRed(blue.x, blue.y) == 0;
        },
        2000))
        << "the popup is not on the screen";
    guitest::SaveScreenshot(open, "property_tree_colour_popup_open" + shots + ".png");
    sim.Char(WXK_ESCAPE);
    EXPECT_TRUE(guitest::YieldUntil([&] { return !frame->colour->IsActive(); }, 2000))
        << "Escape left the popup open";
    wxImage escaped;
    EXPECT_TRUE(guitest::YieldUntil(
        [&] {
            escaped = guitest::Screenshot(*frame);
            return guitest::DifferingPixels(closed, escaped, popupRect) == 0;
        },
        2000))
        << "the popup is still on the screen";
    guitest::SaveScreenshot(escaped, "property_tree_colour_popup_escaped" + shots + ".png");
    EXPECT_EQ(frame->colour->GetValue().AsColour(), start);
    EXPECT_EQ(CellSwatch(escaped), start);
    EXPECT_EQ(frame->Count(PTCN_ITEMCHANGED), 0);

    // A double click on the cell, 40 pixels in: where the popup then shows swatch 2.
    const plat::Rect& r = frame->colour->GetValueRect();
    ASSERT_TRUE(CColorPropertyItem::SwatchRect(2).Contains(40, r.Height() / 2));
    guitest::YieldFor(dclick + 100);  // the Escape's click must not count as a first one
    sim.MouseMove(frame->ValuePoint(frame->colour, 40));
    guitest::YieldFor(60);
    // A real double click: both presses reach the X server back to back, so they are
    // one double click however slowly the program then handles them.
    sim.MouseDblClick();
    ASSERT_TRUE(guitest::YieldUntil(
        [&] { return frame->colour->IsActive() || frame->colour->GetValue().AsColour() != start; },
        2000))
        << "the double click did nothing";
    guitest::YieldFor(dclick + 100);  // nothing the popup does later may pick a swatch
    const wxImage doubled = guitest::Screenshot(*frame);
    guitest::SaveScreenshot(doubled, "property_tree_colour_double_click" + shots + ".png");
    EXPECT_EQ(frame->colour->GetValue().AsColour(), start) << "the double click picked a swatch";
    EXPECT_EQ(frame->Count(PTCN_ITEMCHANGED), 0);
    EXPECT_TRUE(frame->colour->IsActive()) << "the popup stays open for a pick";

    // A deliberate click on swatch 13 picks pure blue.
    Click(InPopupOnScreen(on13));
    EXPECT_TRUE(guitest::YieldUntil([&] { return !frame->colour->IsActive(); }, 2000));
    EXPECT_EQ(frame->colour->GetValue().AsColour(), plat::Rgb(0, 0, 255));
    EXPECT_EQ(frame->Count(PTCN_ITEMCHANGED), 1);
    EXPECT_TRUE(guitest::YieldUntil(
        [&] { return CellSwatch(guitest::Screenshot(*frame)) == plat::Rgb(0, 0, 255); }, 2000))
        << "the cell does not show the picked colour";
}

TEST_F(PropertyTreeGui, EscapeAndADoubleClickOnTheColourCellPickNothing) {
    EscapeAndADoubleClickPickNothing("");
}

// The colour dialog offers the current colour and fifteen white ones as its custom
// colours.
TEST_F(PropertyTreeGui, MoreColorsOffersTheCurrentColourAndFifteenWhiteOnes) {
    const PropertyValue before = frame->colour->GetValue();
    wxWindow* list = frame->tree->GetListWindow();
    Click(frame->ValuePoint(frame->colour));
    ASSERT_TRUE(guitest::YieldUntil([&] { return frame->colour->IsActive(); }, 2000));
    guitest::YieldFor(200);  // the popup comes up before a person aims at it
    const plat::Rect& r = frame->colour->GetValueRect();
    // "More Colors" in the open popup.
    plat::ScriptedPrompter prompter([](const std::string& m) { ADD_FAILURE() << m; });
    prompter.ExpectColour(plat::Rgb(1, 2, 3));
    frame->tree->SetPrompter(&prompter);
    const wxPoint popup = list->ClientToScreen(wxPoint(r.left, r.top));
    const plat::Rect& more = CColorPropertyItem::kMoreColorsBox;
    Click(popup + wxPoint((more.left + more.right) / 2, (more.top + more.bottom) / 2));
    ASSERT_TRUE(guitest::YieldUntil([&] { return !prompter.shown().empty(); }, 2000))
        << "More Colors asked nothing";
    ASSERT_EQ(prompter.shown().size(), 1u);
    ASSERT_TRUE(prompter.shown()[0].customColours);
    const plat::Prompter::CustomColours& custom = *prompter.shown()[0].customColours;
    EXPECT_EQ(custom[0], before.AsColour());
    for (std::size_t i = 1; i < custom.size(); ++i) EXPECT_EQ(custom[i], 0xFFFFFFFFu) << i;
    EXPECT_EQ(frame->colour->GetValue(), PropertyValue::Colour(plat::Rgb(1, 2, 3)));
    EXPECT_EQ(frame->Count(PTCN_ITEMCHANGED), 1);
    frame->tree->SetPrompter(nullptr);
}

// Turning the wheel over the tree scrolls it and leaves the keyboard with the window
// that had it.
TEST_F(PropertyTreeGui, TheWheelScrollsAndLeavesTheFocus) {
    CPropertyTreeCtrl& t = frame->tree->Tree();
    CPropertyItem* rows = t.InsertItem(std::make_unique<CPropertyItem>());
    rows->SetLabelText("Many");
    rows->Expand();
    for (int i = 0; i < 40; ++i)
        frame->Add<CStaticPropertyItem>(rows, "Row", "")
            ->SetValue(PropertyValue::Text(std::to_string(i)));
    auto* other = new wxTextCtrl(frame, wxID_ANY, "map", wxPoint(0, 420), wxSize(200, 30));
    frame->tree->SetSize(0, 0, 400, 400);
    ASSERT_TRUE(guitest::WaitUntilDrawn(*frame->tree->GetListWindow()));
    other->SetFocus();
    ASSERT_TRUE(guitest::WaitForFocus(other));

    sim.MouseMove(frame->tree->GetListWindow()->GetScreenPosition() + wxPoint(120, 150));
    guitest::YieldFor(100);
    ASSERT_TRUE(guitest::TurnWheel(-3)) << "no XTest";
    EXPECT_TRUE(guitest::YieldUntil([&] { return t.GetScrollOffset() > 0; }, 2000))
        << "the wheel did not scroll";
    guitest::YieldFor(200);  // time for a focus change that must not come
    EXPECT_EQ(wxWindow::FindFocus(), other) << "the wheel took the keyboard";
}

// The same on a desktop: a window manager gives the keyboard to the frame, not to the
// window under the pointer.
TEST_F(PropertyTreeGui, EscapeAndADoubleClickPickNothingWithAWindowManager) {
    guitest::WindowManager wm;
    ASSERT_TRUE(wm.started()) << "no window manager (openbox) to run";
    ASSERT_TRUE(wm.Manages(*frame)) << "the window manager did not take the window";
    guitest::YieldFor(300);  // the manager places the window it framed; no event says when
    EscapeAndADoubleClickPickNothing("_wm");
}

}  // namespace
}  // namespace tilvane

int main(int argc, char** argv) {
    return guitest::RunGuiTests<tilvane::TestApp>(argc, argv);
}
