// The editor on the demo route with real input events: after the property tree is
// scrolled with the wheel, the map view's keys still turn the selected patch, and keys
// pressed in the tree that it has no use for go on to the map view; Route Stats closes
// with Escape; a track laid through the map view's menu makes closing say that track
// edits are not saved.
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include "editor/app/bars/wx/editor_tool_bars.h"
#include "editor/app/bars/wx/main_tool_bar.h"
#include "editor/app/bars/wx/property_bar.h"
#include "editor/app/document/tilvane_doc.h"
#include "editor/app/document/wx/route_chooser_dialog.h"
#include "editor/app/document/wx/route_stat_dialog.h"
#include "editor/app/frame/wx/main_frame.h"
#include "editor/app/map_view/wx/tilvane_view.h"
#include "editor/app/start/wx/tilvane_wx_app.h"
#include "editor/app/state/command_ids.h"
#include "editor/app/state/tilvane_app.h"
#include "editor/app/support/demo_route_open.h"
#include "editor/property_tree/wx/property_tree_window.h"
#include "platform/prompts.h"
#include "tools/fixtures/installation/msts_installation.h"

#include "support/modal_step.h"
#include "support/real_input.h"
#include "support/temp_folder.h"
#include "support/wx_gui_test.h"
#include "support/x_wheel.h"

namespace {

using namespace tilvane;

struct Program {
    test_support::TempFolder dir{"tilvane_edits_kept_gui"};
    fixtures::Installation inst;
    plat::ScriptedPrompter prompter{[](const std::string& m) { ADD_FAILURE() << m; }};
    TilvaneWxApp* app = GetTilvaneWxApp();
    wxWeakRef<CMainFrame> frame;
    wxUIActionSimulator sim;

    bool Open(std::string& error) {
        if (!fixtures::BuildInstallation(dir / "MSTS", fixtures::DemoInstallationOptions(), inst,
                                         error))
            return false;
        app->UsePrompter(&prompter);
        app->UseCommandLine({"/qadri"});  // the track editor on
        if (!app->OnInit()) return (error = "the program did not start"), false;
        frame = app->mainFrame();
        frame->SetSize(wxSize(1100, 860));
        return guitest::OpenDemoRouteWithKeys(frame, inst.root.string(), error);
    }
    ~Program() {
        if (frame) frame->Destroy();
        guitest::YieldUntil([&] { return !frame; });
        app->UsePrompter(nullptr);
        app->UseCommandLine({});
    }
    CTilvaneView& View() { return *frame->mapView(); }
    wxImage MapShot() { return guitest::RepaintedScreenshot(View()); }
    void ClickMap(wxPoint client, int button = wxMOUSE_BTN_LEFT) {
        sim.MouseMove(View().ClientToScreen(client));
        guitest::YieldFor(60);
        sim.MouseClick(button);
        // Past the double-click time, so the next press is a press of its own.
        guitest::YieldFor(700);
    }
};

TEST(EditsKeptGui, MapKeysOutliveATreeScrollRouteStatsEscapesAndLaidTrackIsMentioned) {
    Program p;
    std::string error;
    ASSERT_TRUE(p.Open(error)) << error;
    CTilvaneDoc& doc = *p.app->document();
    p.View().controller().metresPerPixel = 2;  // a patch is 64 pixels
    ASSERT_TRUE(guitest::ClickButton(*p.frame->positionToolBar(), toolbar_id::kStartTile));
    const wxSize client = p.View().GetClientSize();
    const wxPoint centre(client.x / 2, client.y / 2);
    const wxRect around(centre.x - 64, centre.y - 64, 128, 128);
    p.ClickMap(centre);
    ASSERT_TRUE(doc.routeData.selection.HasPatches()) << "the click selected no patch";

    // The wheel over the property tree scrolls it; '.' then still turns the patch.
    PropertyTreeWindow* tree = p.frame->propertyBar()->Tree();
    // The settings page with every category open: longer than the bar.
    for (CPropertyItem* c = tree->Tree().GetRootItem()->GetChild(); c; c = c->GetSibling())
        c->Expand(true);
    tree->Tree().Refresh();  // the scroll range of the longer page
    ASSERT_TRUE(guitest::WaitUntilDrawn(*tree->GetListWindow())) << "the open page was not drawn";
    ASSERT_TRUE(guitest::WaitForFocus(&p.View()));
    guitest::SaveScreenshot(guitest::Screenshot(*p.frame), "tilvane_settings_page_labels.png");
    const wxImage before = p.MapShot();
    p.sim.MouseMove(tree->GetListWindow()->GetScreenPosition() + wxPoint(60, 120));
    guitest::YieldFor(100);
    ASSERT_TRUE(guitest::TurnWheel(-3)) << "no XTest";
    guitest::YieldUntil([&] { return tree->Tree().GetScrollOffset() > 0; }, 2000);
    EXPECT_GT(tree->Tree().GetScrollOffset(), 0) << "the page did not scroll";
    guitest::YieldFor(200);
    p.sim.Char('.');
    wxImage turned;
    EXPECT_TRUE(guitest::YieldUntil(
        [&] {
            turned = p.MapShot();
            return guitest::DifferingPixels(before, turned, around) > 500;
        },
        3000))
        << "'.' did not reach the map view after the wheel";
    guitest::SaveScreenshot(turned, "tilvane_turned_after_tree_wheel.png");

    // A key pressed in the tree that it does not use goes on to the map view.
    guitest::ClickAt(p.sim, tree->GetListWindow()->GetScreenPosition() + wxPoint(30, 10));
    ASSERT_TRUE(guitest::WaitForFocus(tree->GetListWindow()));
    p.sim.Char(',');
    EXPECT_TRUE(guitest::YieldUntil(
        [&] { return guitest::DifferingPixels(turned, p.MapShot(), around) > 500; }, 3000))
        << "',' in the tree did not reach the map view";
    EXPECT_TRUE(doc.routeData.selection.HasPatches()) << "the selection stays";

    // Route Stats shows the route's lines whole and closes with Escape.
    bool closedByEscape = false;
    {
        guitest::WhileModal<CRouteStatDlg> look([&](CRouteStatDlg& d) {
            guitest::SaveScreenshot(guitest::Screenshot(d), "tilvane_route_stats_demo.png");
            wxUIActionSimulator s;
            s.Char(WXK_ESCAPE);
            closedByEscape = guitest::YieldUntil([&] { return !d.IsModal(); }, 2000);
            if (!closedByEscape) d.EndModal(wxID_OK);
        });
        // View > Route Stats, from the keyboard.
        ASSERT_TRUE(guitest::GiveKeyboardTo(p.View()));
        ASSERT_TRUE(guitest::PickFromMenu(*p.frame, ids::kRouteStats));
        EXPECT_TRUE(guitest::YieldUntil([&] { return look.ran(); }, 5000));
    }
    EXPECT_TRUE(closedByEscape) << "Escape did not close Route Stats";

    // Track laid through the map view's menu: closing says track edits are not saved.
    // The Wayforge Editor button; the track tool bar comes, and the map view is drawn
    // again where the bar leaves it.
    {
        const guitest::EventCount<wxPaintEvent> painted(p.View(), wxEVT_PAINT);
        guitest::ClickTool(p.sim, *p.frame->mainToolBar(), ids::kWayforgeEditor);
        ASSERT_TRUE(guitest::YieldUntil([&] {
            return TheApp().editorMode == kEditorModeTrack &&
                   p.frame->trackToolBar()->IsShownOnScreen() && painted.count() > 0;
        }))
            << "the track editor did not come";
    }
    const guitest::OnMenuOpen placeTangent(p.View(), [] {
        wxUIActionSimulator keys;
        keys.Char(WXK_DOWN);  // Place Tangent
        guitest::YieldFor(100);
        keys.Char(WXK_RETURN);
    });
    p.ClickMap(centre + wxPoint(-150, 0), wxMOUSE_BTN_RIGHT);
    ASSERT_TRUE(guitest::YieldUntil([&] { return placeTangent.done(); }, 5000))
        << "the map view's menu did not open";
    ASSERT_TRUE(guitest::YieldUntil([&] { return doc.routeData.selectedPiece != nullptr; }, 3000))
        << "no tangent was laid";
    guitest::SaveScreenshot(guitest::Screenshot(*p.frame), "tilvane_track_laid.png");

    const std::string trackText =
        "Track edits are not saved to the route.\nThe track laid or changed in this session "
        "will be lost.";
    p.prompter.ExpectMessage(plat::Answer::Cancel);
    p.frame->Close();
    guitest::YieldFor(300);  // time for a destruction that must not come
    ASSERT_TRUE(p.frame) << "Cancel keeps the program";
    EXPECT_EQ(p.prompter.MessageTexts(), std::vector<std::string>{trackText});
    // OK goes on to the save question of the turned patches; No ends the program.
    p.prompter.ExpectMessage(plat::Answer::Ok);
    p.prompter.ExpectMessage(plat::Answer::No);
    p.frame->Close();
    guitest::YieldUntil([&] { return !p.frame; }, 3000);
    EXPECT_FALSE(p.frame);
    EXPECT_EQ(p.prompter.MessageTexts(),
              (std::vector<std::string>{
                  trackText, trackText,
                  "Terrain Tiles have been edited.\n Do you wish to save your changes?"}));
    TheApp().editorMode = kEditorModeTexture;
}

}  // namespace
