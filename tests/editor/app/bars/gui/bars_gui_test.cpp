#include <cmath>

#include <wx/combobox.h>
#include <wx/notebook.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include "editor/app/bars/settings_page.h"
#include "editor/app/bars/wx/editor_tool_bars.h"
#include "editor/app/bars/wx/property_bar.h"
#include "editor/app/document/tilvane_doc.h"
#include "editor/app/frame/wx/main_frame.h"
#include "editor/app/map_view/wx/tilvane_view.h"
#include "editor/app/start/wx/tilvane_wx_app.h"
#include "editor/app/state/command_ids.h"
#include "editor/app/state/tilvane_app.h"
#include "editor/property_tree/property_items.h"
#include "editor/property_tree/tree_text.h"
#include "editor/property_tree/wx/property_tree_window.h"
#include "editor/property_tree/wx/unit_value_combo.h"
#include "editor/track/chains/track_environment.h"
#include "editor/track/pieces/tangent_piece.h"
#include "editor/track/route/route_data.h"
#include "platform/prompts.h"
#include "platform/settings/settings_store.h"
#include "platform/wx/wx_command_ids.h"
#include "tests/editor/app/edit_ops/route_edit_test_support.h"
#include "tools/fixtures/installation/msts_installation.h"

#include "support/real_input.h"
#include "support/temp_folder.h"
#include "support/wx_gui_test.h"

namespace {

using tilvane::CMainFrame;

// Each test starts from the application's defaults.
void ResetApp() {
    tilvane::CTilvaneApp& app = tilvane::TheApp();
    app.editorMode = tilvane::kEditorModeTexture;
    app.trackShapeChoice = -1;
    app.settings = tilvane::CTilvaneAppSettings();
}

CMainFrame* StartProgram() {
    ResetApp();
    tilvane::TilvaneWxApp* app = tilvane::GetTilvaneWxApp();
    if (!app || !app->OnInit()) return nullptr;
    CMainFrame* frame = app->mainFrame();
    if (!frame) return nullptr;
    guitest::YieldUntil([&] { return frame->IsShownOnScreen(); });
    frame->Raise();
    guitest::WaitForFocus(frame);  // raised: the keyboard comes with it
    return frame;
}

using guitest::CloseAndWait;

void ClickAt(wxUIActionSimulator& sim, wxPoint screen) {
    sim.MouseMove(screen);
    guitest::YieldFor(60);
    sim.MouseClick();
    guitest::YieldFor(120);
}

// Without a window manager the X server may keep the keyboard on a window that went;
// the click has been made, so hand the field the focus if it did not take it.
void FocusField(wxWindow* field) {
    auto focused = [&] {
        wxWindow* f = wxWindow::FindFocus();
        return f && (f == field || f->GetParent() == field);
    };
    if (!guitest::YieldUntil(focused, 500)) {
        field->GetParent()->Raise();
        field->SetFocus();
        guitest::YieldUntil(focused, 1000);
    }
}

wxPoint Centre(wxWindow* w) {
    return w->GetScreenPosition() + wxPoint(w->GetSize().x / 2, w->GetSize().y / 2);
}

using guitest::TabPoint;

// Every label the page shows is drawn whole left of the divider: its text, measured in
// the tree's font, ends before the column, and on the screen the two pixel columns just
// left of the divider hold no ink of any row's label.
void ExpectLabelsWhole(CMainFrame& frame, const wxImage& shot) {
    tilvane::PropertyTreeWindow* window = frame.propertyBar()->Tree();
    tilvane::CPropertyTreeCtrl& tree = window->Tree();
    const int column = tree.GetColumn();
    const wxPoint list = window->GetListWindow()->GetScreenPosition() - frame.GetScreenPosition();
    int rows = 0;
    for (tilvane::CPropertyItem* item = tree.GetVisibleHead(); item;
         item = item->GetNextVisible()) {
        if (item->IsRootLevel() || item->GetLabelText().empty()) continue;
        ++rows;
        const plat::Point at = item->GetLocation();
        const int left = at.x + 16 + 5 + (item->HasCheckBox() ? 24 : 0);
        const int width =
            tilvane::MeasureTreeText(tilvane::TreeFont::Normal, item->GetLabelText()).cx;
        EXPECT_LE(left + width, column) << item->GetLabelText();
        const int top = at.y - tree.GetScrollOffset();
        // Rows below the list's bottom are measured, not looked at.
        if (top + item->GetHeight() > window->GetListWindow()->GetClientSize().y) continue;
        int ink = 0;
        for (int y = top + 2; y < top + item->GetHeight() - 3; ++y)
            for (int x = column - 2; x < column; ++x) {
                const int px = list.x + x, py = list.y + y;
                if (py < 0 || py >= shot.GetHeight()) continue;
                if (shot.GetRed(px, py) < 200 || shot.GetGreen(px, py) < 200 ||
                    shot.GetBlue(px, py) < 200)
                    ++ink;
            }
        EXPECT_EQ(ink, 0) << "the label runs into the divider: " << item->GetLabelText();
    }
    EXPECT_GT(rows, 5) << "no rows shown";
}

TEST(EditorBars, PropertyBarDocksLeftWithBothPages) {
    wxWeakRef<CMainFrame> frame(StartProgram());
    ASSERT_TRUE(frame);
    wxAuiPaneInfo& pane = frame->dockManager().GetPane(tilvane::kPropertyBarPane);
    ASSERT_TRUE(pane.IsOk());
    EXPECT_EQ(pane.caption, "Properties Bar");
    EXPECT_TRUE(pane.IsShown());
    EXPECT_EQ(pane.dock_direction, wxAUI_DOCK_LEFT);
    tilvane::CPropertyBar* bar = frame->propertyBar();
    tilvane::CPropertyTreeCtrl& tree = bar->Tree()->Tree();
    EXPECT_EQ(bar->SelectedTab(), tilvane::kSettingsTab);
    EXPECT_TRUE(tilvane::IsSettingsPageShown(tree));
    EXPECT_LT(bar->GetScreenPosition().x, frame->mapView()->GetScreenPosition().x);
    guitest::YieldFor(200);
    const wxImage settingsShot = guitest::Screenshot(*frame);
    guitest::SaveScreenshot(settingsShot, "tilvane_property_bar_settings.png");
    ExpectLabelsWhole(*frame, settingsShot);
    // The values keep their room beside the wider labels: a colour row's text is whole.
    tilvane::CPropertyItem* marker = tree.FindItem(352);  // "Marker Centers", white
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->GetValueText(), "R:255 G:255 B:255");
    EXPECT_LE(marker->GetValueRect().left + marker->GetValueOffset() + marker->GetValueWidth(),
              bar->Tree()->GetListWindow()->GetClientSize().x - 2);

    wxUIActionSimulator sim;
    const std::optional<wxPoint> objectTab = TabPoint(bar->Tabs(), 0);
    ASSERT_TRUE(objectTab);
    ClickAt(sim, *objectTab);
    EXPECT_TRUE(guitest::YieldUntil([&] { return bar->SelectedTab() == tilvane::kObjectTab; }));
    EXPECT_FALSE(tilvane::IsSettingsPageShown(tree))
        << "the object page replaces the settings rows";
    ASSERT_NE(tree.GetRootItem()->GetChild(), nullptr);
    // Texture editing: the page of the (empty) patch selection.
    EXPECT_EQ(tree.GetRootItem()->GetChild()->GetLabelText(), "Tile Properties");
    guitest::YieldFor(200);
    guitest::SaveScreenshot(guitest::Screenshot(*frame), "tilvane_property_bar_object.png");

    const std::optional<wxPoint> settingsTab = TabPoint(bar->Tabs(), 1);
    ASSERT_TRUE(settingsTab);
    ClickAt(sim, *settingsTab);
    EXPECT_TRUE(guitest::YieldUntil([&] { return tilvane::IsSettingsPageShown(tree); }));

    // Command 214, View > Property Bar, hides and shows the bar.
    const auto barShown = [&] {
        return frame->dockManager().GetPane(tilvane::kPropertyBarPane).IsShown();
    };
    ASSERT_TRUE(guitest::GiveKeyboardTo(*frame->mapView()));
    ASSERT_TRUE(guitest::PickFromMenu(*frame, tilvane::ids::kPropertyBar));
    EXPECT_TRUE(guitest::YieldUntil([&] { return !barShown(); }, 2000));
    ASSERT_TRUE(guitest::GiveKeyboardTo(*frame->mapView()));
    ASSERT_TRUE(guitest::PickFromMenu(*frame, tilvane::ids::kPropertyBar));
    EXPECT_TRUE(guitest::YieldUntil([&] { return barShown(); }, 2000));
    CloseAndWait(frame);
    // A column nobody chose is not stored: the next start fits it to its own font.
    plat::FileSettingsStore store(plat::FileSettingsStore::DefaultPath());
    EXPECT_EQ(plat::Profile(store, "Tilvane").GetProfileInt("property bar", "column", -1), -1);
}

struct FakeEditor : tilvane::TrackSectionEditor {
    std::vector<tilvane::TrackSectionInfo> calls;
    tilvane::DRect SetTrackSectionValues(tilvane::CTrackPiece&,
                                         const tilvane::TrackSectionInfo& v) override {
        calls.push_back(v);
        return {};
    }
};

TEST(EditorBars, TrackAndPositionToolBars) {
    wxWeakRef<CMainFrame> frame(StartProgram());
    ASSERT_TRUE(frame);
    wxAuiManager& aui = frame->dockManager();
    EXPECT_FALSE(aui.GetPane(tilvane::kTrackToolBarPane).IsShown()) << "hidden in texture editing";
    for (const char* name : {tilvane::kTrackToolBarPane, tilvane::kPositionToolBarPane}) {
        const wxAuiPaneInfo& p = aui.GetPane(name);
        EXPECT_TRUE(p.IsToolbar()) << name;
        EXPECT_FALSE(p.IsLeftDockable()) << name;
        EXPECT_FALSE(p.IsRightDockable()) << name;
        EXPECT_TRUE(p.IsFloatable()) << name;
    }
    // View > Wayforge Editor: greyed without the track-editor switch.
    ASSERT_TRUE(guitest::GiveKeyboardTo(*frame->mapView()));
    EXPECT_FALSE(guitest::PickFromMenu(*frame, tilvane::ids::kWayforgeEditor))
        << "not without the track-editor switch";
    EXPECT_FALSE(aui.GetPane(tilvane::kTrackToolBarPane).IsShown());
    tilvane::TheApp().settings.trackEditorEnabled = 1;
    ASSERT_TRUE(guitest::GiveKeyboardTo(*frame->mapView()));
    ASSERT_TRUE(guitest::PickFromMenu(*frame, tilvane::ids::kWayforgeEditor));
    EXPECT_TRUE(guitest::YieldUntil(
        [&] { return aui.GetPane(tilvane::kTrackToolBarPane).IsShown(); }, 2000));
    EXPECT_EQ(tilvane::TheApp().editorMode, tilvane::kEditorModeTrack);

    tilvane::CTrackToolBar* track = frame->trackToolBar();
    auto& shapes = frame->globalTracks().trackShapes;
    shapes.clear();  // not the installation's shapes read at start-up
    shapes.resize(8);
    shapes[3].SetFileName("b_switch.s");
    shapes[5].SetFileName("road.s");
    shapes[5].roadShape = true;
    shapes[7].SetFileName("a_straight.s");
    tilvane::TheApp().trackShapeChoice = 3;
    frame->FillTrackShapeCombo();
    EXPECT_EQ(tilvane::TheApp().trackShapeChoice, -1) << "a refilled list resets the choice";
    ASSERT_EQ(track->ShapeCombo()->GetCount(), 2u);
    EXPECT_EQ(track->ShapeCombo()->GetString(0), "a_straight.s");
    track->ShapeCombo()->SetSelection(1);
    frame->OnTrackShapeCloseUp(1);
    EXPECT_EQ(tilvane::TheApp().trackShapeChoice, 3);

    // The page on tab 0 with a piece's record: states (2, 0, 1).
    frame->propertyBar()->SelectTab(tilvane::kObjectTab);
    tilvane::TrackSectionInfo info;
    info.length = 100;
    info.radius = 400;
    info.angle = 0.25;
    info.lengthState = 2;
    info.radiusState = 0;
    info.angleState = 1;
    frame->OnRefreshProperties(&info);
    EXPECT_TRUE(track->LengthField()->IsEnabled());
    EXPECT_FALSE(track->RadiusField()->IsEnabled());
    EXPECT_EQ(track->RadiusField()->GetValue(), "");
    EXPECT_FALSE(track->DeltaField()->IsEnabled());
    EXPECT_NE(track->DeltaField()->GetValue(), "");

    // Typing a length and leaving the field reaches the edit operation.
    FakeEditor editor;
    // A real piece, outside any network: the profile view paints the selected piece's
    // path while the field is edited.
    static const tilvane::TrackEnvironment environment;
    static tilvane::CTangentPiece piece(environment, 100, {0, 0, 0}, {0, 0, 0});
    frame->SetTrackSectionEditor(&editor);
    tilvane::CRouteData& route = tilvane::GetTilvaneWxApp()->document()->routeData;
    route.selectedPiece = &piece;
    wxUIActionSimulator sim;
    ClickAt(sim, track->LengthField()->GetScreenPosition() +
                     wxPoint(20, track->LengthField()->GetSize().y / 2));
    FocusField(track->LengthField());
    track->LengthField()->SelectAll();
    sim.Text("50 m");
    EXPECT_TRUE(
        guitest::YieldUntil([&] { return track->LengthField()->GetValue() == "50 m"; }, 2000))
        << track->LengthField()->GetValue().utf8_str();
    guitest::SaveScreenshot(guitest::Screenshot(*frame), "tilvane_track_tool_bar.png");
    ClickAt(sim, Centre(frame->mapView()));
    EXPECT_TRUE(guitest::YieldUntil([&] { return !editor.calls.empty(); }, 2000))
        << "leaving the field did not edit";
    if (!editor.calls.empty()) {
        EXPECT_NEAR(editor.calls[0].length, 50, 1e-9);
    }

    // The buttons nobody handles are disabled by the router: all three of the track
    // bar's, which share one number, and the position bar's last one, which has no
    // picture.
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_FALSE(track->GetToolEnabled(plat::WxIdForCommand(tilvane::toolbar_id::kNoHandler)));
    ASSERT_EQ(track->NoHandlerButtons().size(), 3u);
    for (const wxToolBarToolBase* tool : track->NoHandlerButtons())
        EXPECT_FALSE(tool->IsEnabled()) << track->GetToolPos(tool->GetId());
    EXPECT_EQ(track->GetToolsCount(), 12u);
    tilvane::CPositionToolBar* positions = frame->positionToolBar();
    ASSERT_EQ(positions->GetToolsCount(), 7u);
    const wxToolBarToolBase* slot6 = positions->GetToolByPos(6);
    EXPECT_TRUE(slot6->IsButton());
    EXPECT_EQ(slot6->GetId(), plat::WxIdForCommand(tilvane::toolbar_id::kNoHandler));
    EXPECT_FALSE(slot6->IsEnabled());
    // Over the last of the three a hover frame would show an enabled button.
    sim.MouseMove(track->ClientToScreen(
        wxPoint(track->GetClientSize().x - 12, track->GetClientSize().y / 2)));
    guitest::YieldFor(200);
    guitest::SaveScreenshot(guitest::Screenshot(*frame), "tilvane_track_tool_bar_buttons.png");

    // Position bar: the centre is shown, Jump sends the typed position with hint 16.
    std::vector<std::pair<int, plat::HintObject>> hints;
    frame->onUpdateAllViews = [&](int hint, const plat::HintObject& o) {
        hints.emplace_back(hint, o);
    };
    frame->OnSetPosition(47.5, -120.5);
    tilvane::CPositionToolBar* position = frame->positionToolBar();
    EXPECT_EQ(position->LatitudeField()->GetValue(), "47.500 deg");
    ClickAt(sim, position->LongitudeField()->GetScreenPosition() +
                     wxPoint(20, position->LongitudeField()->GetSize().y / 2));
    FocusField(position->LongitudeField());
    position->LongitudeField()->SelectAll();
    sim.Text("-121");
    EXPECT_TRUE(
        guitest::YieldUntil([&] { return position->LongitudeField()->GetValue() == "-121"; }, 2000))
        << position->LongitudeField()->GetValue().utf8_str();
    wxWindow* jump =
        wxWindow::FindWindowById(plat::WxIdForCommand(tilvane::toolbar_id::kJump), position);
    ASSERT_TRUE(jump);
    ClickAt(sim, Centre(jump));
    EXPECT_TRUE(guitest::YieldUntil([&] { return !hints.empty(); }, 2000));
    ASSERT_FALSE(hints.empty());
    EXPECT_EQ(hints.back().first, 16);
    const auto* point = std::get_if<plat::HintPoint>(&hints.back().second);
    ASSERT_TRUE(point);
    EXPECT_NEAR(point->x, 47.5 * M_PI / 180, 1e-9);
    EXPECT_NEAR(point->y, -121 * M_PI / 180, 1e-9);
    guitest::SaveScreenshot(guitest::Screenshot(*frame), "tilvane_position_tool_bar.png");

    // StartTile, clicked as well, jumps to the route's start tile (hint 16, no point).
    wxWindow* startTile =
        wxWindow::FindWindowById(plat::WxIdForCommand(tilvane::toolbar_id::kStartTile), position);
    ASSERT_TRUE(startTile);
    hints.clear();
    ClickAt(sim, Centre(startTile));
    EXPECT_TRUE(guitest::YieldUntil([&] { return !hints.empty(); }, 2000))
        << "StartTile did nothing";
    if (!hints.empty()) {
        EXPECT_EQ(hints.back().first, 16);
        EXPECT_TRUE(std::holds_alternative<std::monostate>(hints.back().second));
    }
    // The bars answer the frame's updates as a whole too: neither is disabled by them.
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(position->IsEnabled());
    EXPECT_TRUE(track->IsEnabled());
    EXPECT_TRUE(startTile->IsEnabled());

    // The longest values the fields show, for the screenshot: a 50 km tangent in feet,
    // a tight curve's degree of curve, nearly a full turn, a position at the date line's
    // far south. Each is drawn whole, clear of its field's button.
    tilvane::TrackSectionInfo longest;
    longest.length = 50000;
    longest.radius = 16;
    longest.angle = 2 * M_PI - 1e-4;
    longest.lengthState = longest.radiusState = longest.angleState = 2;
    frame->OnRefreshProperties(&longest);
    frame->OnSetPosition(-89.99999, -179.99999);
    guitest::YieldFor(200);
    guitest::SaveScreenshot(guitest::Screenshot(*frame), "tilvane_tool_bars_longest_values.png");
    EXPECT_EQ(track->LengthField()->GetValue(), "164041.995 ft");
    EXPECT_EQ(track->RadiusField()->GetValue(), "144d 32' 21\"");
    EXPECT_EQ(track->DeltaField()->GetValue(), "359.994 deg");
    EXPECT_EQ(position->LatitudeField()->GetValue(), "-90.000 deg");
    EXPECT_EQ(position->LongitudeField()->GetValue(), "-180.000 deg");
    frame->onUpdateAllViews = nullptr;
    frame->SetTrackSectionEditor(nullptr);
    route.selectedPiece = nullptr;
    ResetApp();
    CloseAndWait(frame);
}

}  // namespace

namespace {

wxPoint ValuePoint(tilvane::PropertyTreeWindow* tree, tilvane::CPropertyItem* item, int x = 20) {
    const plat::Rect& r = item->GetValueRect();
    return tree->GetListWindow()->ClientToScreen(wxPoint(r.left + x, r.top + r.Height() / 2));
}

TEST(EditorBars, SettingsPageTakesTypedValuesAndTheMstsFolder) {
    test_support::TempFolder dir{"tilvane_settings_gui"};
    fixtures::InstallationOptions options = fixtures::DemoInstallationOptions();
    options.distantMountains = false;
    options.textures = false;
    fixtures::Installation inst;
    std::string error;
    ASSERT_TRUE(fixtures::BuildInstallation(dir.path() / "MSTS", options, inst, error)) << error;

    wxWeakRef<CMainFrame> frame(StartProgram());
    ASSERT_TRUE(frame);
    tilvane::PropertyTreeWindow* tree = frame->propertyBar()->Tree();
    plat::ScriptedPrompter prompter([](const std::string& m) { ADD_FAILURE() << m; });
    tree->SetPrompter(&prompter);
    frame->UsePrompter(&prompter);
    std::vector<int> hints;
    frame->onUpdateAllViews = [&](int hint, const plat::HintObject&) { hints.push_back(hint); };

    // Sun Angle: typed -5 degrees, the light from below the horizon, stores 1.5.
    wxUIActionSimulator sim;
    tilvane::CPropertyItem* sun = tree->Tree().FindItem(tilvane::settings_row::kSunAngle);
    ASSERT_TRUE(sun);
    ClickAt(sim, ValuePoint(tree, sun));
    ASSERT_TRUE(guitest::WaitForFocus(tree->GetListWindow()->FindWindow(sun->GetID())));
    sim.Char('a', wxMOD_CONTROL);
    sim.Text("-5");
    guitest::YieldFor(100);
    sim.Char(WXK_RETURN);
    EXPECT_TRUE(
        guitest::YieldUntil([&] { return tilvane::TheApp().settings.sunAngle == 1.5; }, 2000))
        << tilvane::TheApp().settings.sunAngle;
    EXPECT_FALSE(hints.empty());
    EXPECT_EQ(sun->GetValueText(), "85.944 deg");

    // The MSTS path: choosing the demo's train.exe takes its folder and reads the
    // installation's shapes into the track tool bar's list.
    prompter.ExpectOpen({(inst.root / "train.exe").string()});
    tilvane::CPropertyItem* msts = tree->Tree().FindItem(tilvane::settings_row::kMstsPath);
    ASSERT_TRUE(msts);
    ClickAt(sim, ValuePoint(tree, msts));
    EXPECT_TRUE(guitest::YieldUntil(
        [&] { return tilvane::TheApp().settings.mstsPath == inst.root.string(); }, 2000));
    EXPECT_TRUE(prompter.MessageTexts().empty());
    EXPECT_GT(frame->trackToolBar()->ShapeCombo()->GetCount(), 0u)
        << "no shapes from the demo's tsection.dat";
    EXPECT_EQ(tilvane::TheApp().trackShapeChoice, -1);
    guitest::YieldFor(200);
    guitest::SaveScreenshot(guitest::Screenshot(*frame), "tilvane_settings_page_msts.png");

    // The user drags the divider left, narrower than the labels: the column is theirs.
    const int fitted = tree->Tree().GetColumn();
    const plat::Rect& row = sun->GetValueRect();
    const wxPoint grab =
        tree->GetListWindow()->ClientToScreen(wxPoint(fitted, row.top + row.Height() / 2));
    sim.MouseMove(grab);
    guitest::YieldFor(60);
    sim.MouseDown();
    guitest::YieldFor(60);
    for (int dx = 10; dx <= 40; dx += 10) {
        sim.MouseMove(grab - wxPoint(dx, 0));
        guitest::YieldFor(30);
    }
    sim.MouseUp();
    EXPECT_TRUE(guitest::YieldUntil([&] { return tree->Tree().GetColumn() == fitted - 40; }, 2000))
        << tree->Tree().GetColumn();
    const int dragged = tree->Tree().GetColumn();

    // Resizing the bar and closing the program keeps the size under the kit's names.
    frame->dockManager().GetPane(tilvane::kPropertyBarPane).BestSize(320, 500);
    frame->dockManager().Update();
    guitest::YieldFor(200);
    const int width = frame->propertyBar()->GetSize().x;
    frame->onUpdateAllViews = nullptr;
    tree->SetPrompter(nullptr);
    ResetApp();
    CloseAndWait(frame);
    plat::FileSettingsStore store(plat::FileSettingsStore::DefaultPath());
    plat::Profile profile(store, "Tilvane");
    EXPECT_EQ(profile.GetProfileInt("property bar-SCBar-123", "sizeVertCX", -1), width);
    EXPECT_EQ(profile.GetProfileString("property bar", "layout", ""),
              "dock=left;visible=1;x=0;y=0");
    EXPECT_EQ(profile.GetProfileInt("property bar", "column", -1), dragged);
    // The next start docks it with that width and keeps the dragged column, though
    // labels are cut there.
    wxWeakRef<CMainFrame> again(StartProgram());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->dockManager().GetPane(tilvane::kPropertyBarPane).best_size.x, width);
    EXPECT_EQ(again->propertyBar()->Tree()->Tree().GetColumn(), dragged);
    guitest::SaveScreenshot(guitest::Screenshot(*again), "tilvane_property_bar_stored_column.png");
    CloseAndWait(again);
}

}  // namespace

namespace {

// The object page in texture editing shows the selected patches' page and edits them;
// with no patch selected a change does nothing and the page stays.
TEST(EditorBars, ObjectPageEditsTheSelectedPatches) {
    route_edit_test::Route route;
    tilvane::CTerrainTile& tile =
        route.AddTile(route_edit_test::FileLayout(16, {"grass.ace", "rock.ace"}, {0, 1}));
    route.selection.AddPatch(&tile, 0);
    tilvane::CRouteEditOps ops{route.Parts()};

    wxWeakRef<CMainFrame> frame(StartProgram());
    ASSERT_TRUE(frame);
    frame->SetRouteEditOps(&ops);
    tilvane::CPropertyBar* bar = frame->propertyBar();
    tilvane::CPropertyTreeCtrl& tree = bar->Tree()->Tree();
    wxUIActionSimulator sim;
    const std::optional<wxPoint> objectTab = TabPoint(bar->Tabs(), 0);
    ASSERT_TRUE(objectTab);
    ClickAt(sim, *objectTab);
    ASSERT_TRUE(guitest::YieldUntil([&] { return bar->SelectedTab() == tilvane::kObjectTab; }));
    tilvane::CPropertyItem* floor = tree.FindItem(123);
    ASSERT_TRUE(floor) << "no tile page on the object tab";
    guitest::YieldFor(200);
    const wxImage tileShot = guitest::Screenshot(*frame);
    guitest::SaveScreenshot(tileShot, "tilvane_property_bar_tile_page.png");
    ExpectLabelsWhole(*frame, tileShot);

    // A row changed as the tree reports it reaches the tile; the page is rebuilt.
    floor->SetValue(tilvane::PropertyValue::Double(250));
    tree.SendNotify(tilvane::PTCN_ITEMCHANGED, floor);
    EXPECT_TRUE(guitest::YieldUntil(
        [&] { return tree.FindItem(123) != floor || tile.floor == 250; }, 2000));
    EXPECT_EQ(tile.floor, 250);
    EXPECT_TRUE(route.modified);

    // Without a selection: nothing changes and the page is not rebuilt.
    route.selection.Init();
    route.modified = false;
    frame->OnRefreshProperties();
    const unsigned generation = tree.Generation();
    if (tilvane::CPropertyItem* any = tree.GetRootItem()->GetChild()) {
        tree.SendNotify(tilvane::PTCN_ITEMCHANGED, any);
        guitest::YieldFor(200);  // time for a rebuild that must not come
    }
    EXPECT_EQ(tree.Generation(), generation);
    EXPECT_FALSE(route.modified);
    frame->SetRouteEditOps(nullptr);
    CloseAndWait(frame);
}

}  // namespace
