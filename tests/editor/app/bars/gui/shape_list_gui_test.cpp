// The track tool bar's shape list with thousands of shapes, worked as a person works it:
// a click opens it, the scroll bar scrolls it, a click on a row chooses that shape, and
// typing the start of a name chooses the first shape whose name begins so.
#include <algorithm>
#include <cctype>
#include <string>

#include <wx/uiaction.h>
#include <wx/vlbox.h>
#include <wx/weakref.h>

#include "editor/app/bars/wx/editor_tool_bars.h"
#include "editor/app/bars/wx/shape_list_combo.h"
#include "editor/app/frame/wx/main_frame.h"
#include "editor/app/map_view/wx/tilvane_view.h"
#include "editor/app/start/wx/tilvane_wx_app.h"
#include "editor/app/state/command_ids.h"
#include "editor/app/state/tilvane_app.h"
#include "editor/track/sections/tsection_reader.h"
#include "tools/fixtures/installation/real_size_tsection.h"

#include "support/real_input.h"
#include "support/wx_gui_test.h"

namespace {

using tilvane::CMainFrame;

void ClickAt(wxUIActionSimulator& sim, wxPoint screen) {
    sim.MouseMove(screen);
    guitest::YieldFor(60);
    sim.MouseClick();
    guitest::YieldFor(120);
}

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

TEST(ShapeList, OpensScrollsAndChoosesByClickAndByTyping) {
    tilvane::TheApp().editorMode = tilvane::kEditorModeTexture;
    tilvane::TheApp().trackShapeChoice = -1;
    tilvane::TheApp().settings = tilvane::CTilvaneAppSettings();
    tilvane::TilvaneWxApp* app = tilvane::GetTilvaneWxApp();
    ASSERT_TRUE(app && app->OnInit());
    // Start-up makes the application's state afresh.
    tilvane::CTilvaneApp& state = tilvane::TheApp();
    wxWeakRef<CMainFrame> frame(app->mainFrame());
    ASSERT_TRUE(frame);
    guitest::YieldUntil([&] { return frame->IsShownOnScreen(); });
    frame->Raise();
    state.settings.trackEditorEnabled = 1;
    ASSERT_TRUE(guitest::GiveKeyboardTo(*frame->mapView()));
    ASSERT_TRUE(guitest::PickFromMenu(*frame, tilvane::ids::kWayforgeEditor));
    ASSERT_TRUE(guitest::YieldUntil([&] { return state.editorMode == tilvane::kEditorModeTrack; }))
        << "the track editor did not come up";

    // A few thousand shapes as a real installation names them, every tenth a road shape.
    auto& shapes = frame->globalTracks().trackShapes;
    shapes.clear();
    shapes.resize(3000);
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        shapes[i].SetFileName(fixtures::RealSizeShapeName(int(i)));
        shapes[i].roadShape = i % 10 == 9;
    }
    frame->FillTrackShapeCombo();
    tilvane::CTrackToolBar* bar = frame->trackToolBar();
    tilvane::ShapeListCombo* combo = bar->ShapeCombo();
    const std::vector<tilvane::ShapeListEntry>& entries = bar->ShapeEntries();
    ASSERT_EQ(combo->GetCount(), 2700u) << "road shapes are not offered";
    EXPECT_EQ(combo->GetString(0), wxString::FromUTF8(entries[0].name));
    EXPECT_EQ(combo->GetValue(), "");
    EXPECT_EQ(state.trackShapeChoice, -1);

    // A click opens the list at its first rows.
    ASSERT_TRUE(guitest::WaitUntilDrawn(*combo));
    wxUIActionSimulator sim;
    ClickAt(sim,
            combo->GetScreenPosition() + wxPoint(combo->GetSize().x / 2, combo->GetSize().y / 2));
    ASSERT_TRUE(guitest::YieldUntil([&] { return combo->IsPopupShown(); }, 3000))
        << "the click did not open the list";
    auto* list = dynamic_cast<wxVListBox*>(combo->GetPopupControl()->GetControl());
    ASSERT_TRUE(list);
    guitest::YieldFor(200);  // the list is to stay at its first rows once it has settled
    EXPECT_EQ(list->GetVisibleRowsBegin(), 0u);
    guitest::SaveScreenshot(guitest::Screenshot(*frame), "tilvane_shape_list_open.png");

    // A click low in the scroll bar scrolls the list down.
    const wxRect area(list->GetScreenPosition(), list->GetClientSize());
    const int bar_x = list->GetScreenPosition().x + list->GetSize().x - 4;
    ClickAt(sim, wxPoint(bar_x, area.GetBottom() - 6));
    EXPECT_TRUE(guitest::YieldUntil([&] { return list->GetVisibleRowsBegin() > 0; }, 2000))
        << "the scroll bar did not scroll the list";
    const std::size_t first = list->GetVisibleRowsBegin();
    guitest::SaveScreenshot(guitest::Screenshot(*frame), "tilvane_shape_list_scrolled.png");

    // A click on the third visible row chooses that shape and closes the list.
    const int row = int(first) + 2;
    wxRect rowRect = list->GetItemRect(std::size_t(row));
    ASSERT_FALSE(rowRect.IsEmpty());
    ClickAt(sim, list->ClientToScreen(wxPoint(rowRect.x + 20, rowRect.y + rowRect.height / 2)));
    ASSERT_TRUE(guitest::YieldUntil([&] { return !combo->IsPopupShown(); }, 2000));
    EXPECT_TRUE(guitest::YieldUntil(
        [&] { return state.trackShapeChoice == entries[std::size_t(row)].index; }, 2000))
        << "chosen: " << state.trackShapeChoice << ", row's shape "
        << entries[std::size_t(row)].index;
    EXPECT_EQ(combo->GetSelection(), row);
    EXPECT_EQ(combo->GetValue(), wxString::FromUTF8(entries[std::size_t(row)].name));

    // Typing the start of a name chooses the first shape whose name begins so, without
    // regard to case.
    if (!guitest::WaitForFocus(combo, 1000)) combo->SetFocus();
    ASSERT_TRUE(guitest::WaitForFocus(combo));
    sim.Text("uk_3tcrv");
    const auto typed = std::find_if(
        entries.begin(), entries.end(),
        [](const tilvane::ShapeListEntry& e) { return Lower(e.name).starts_with("uk_3tcrv"); });
    ASSERT_NE(typed, entries.end());
    EXPECT_TRUE(guitest::YieldUntil([&] { return state.trackShapeChoice == typed->index; }, 3000))
        << "chosen: " << state.trackShapeChoice << ", wanted " << typed->name;
    EXPECT_EQ(combo->GetValue(), wxString::FromUTF8(typed->name));
    guitest::YieldFor(100);
    guitest::SaveScreenshot(guitest::Screenshot(*frame), "tilvane_shape_list_typed.png");

    state.trackShapeChoice = -1;
    state.editorMode = tilvane::kEditorModeTexture;
    state.settings = tilvane::CTilvaneAppSettings();
    frame->Destroy();
    guitest::YieldUntil([&] { return !frame; });
}

}  // namespace
