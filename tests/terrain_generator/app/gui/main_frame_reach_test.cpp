// The terrain generator's commands reached as a person reaches them: real clicks on the
// tool-bar buttons, the pointer over them, the keyboard, Help and About; and the status
// window of a terrain run kept above the main window, with and without a window manager.
// Screenshots go to the build tree's "screenshots" folder.
#include <cmath>
#include <cstdlib>
#include <fstream>

#include <wx/button.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/timer.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include "platform/prompts.h"
#include "platform/wx/wx_command_ids.h"
#include "platform/wx/wx_progress_dialog.h"
#include "terrain_generator/app/dialogs/wx/about_dialog.h"
#include "terrain_generator/app/dialogs/wx/route_chooser_dialog.h"
#include "terrain_generator/app/gui/choose_route_when_shown.h"
#include "terrain_generator/app/gui/ravok2_test_start.h"
#include "terrain_generator/app/gui/route_run_fixture.h"
#include "terrain_generator/app/route/route_loading.h"
#include "terrain_generator/app/state/command_ids.h"
#include "terrain_generator/app/state/ravok2_app.h"
#include "terrain_generator/app/wx/main_frame.h"
#include "terrain_generator/app/wx/ravok2_view.h"
#include "terrain_generator/app/wx/ravok2_wx_app.h"
#include "terrain_generator/app/wx/status_dialog.h"
#include "tools/fixtures/elevation/elevation_fixtures.h"
#include "tools/fixtures/installation/msts_installation.h"

#include "support/desktop_stand_in.h"
#include "support/real_input.h"
#include "support/temp_folder.h"
#include "support/wx_gui_test.h"
#include "support/x11_windows.h"

namespace {

namespace fs = std::filesystem;
namespace ids = ravok::ids;
using ravok_test::Fixture;

ravok::CMainFrame* Start(ravok::Ravok2WxApp*& app, const Fixture& f,
                         plat::ScriptedPrompter& prompter) {
    app = ravok::testing::PrepareStart(f.inst.root.string());
    if (!app) return nullptr;
    app->UsePrompter(&prompter);
    if (!app->OnInit()) return nullptr;
    ravok::CMainFrame* frame = app->mainFrame();
    frame->SetSize(900, 650);
    guitest::WaitForPaint(guitest::PaintedFlag(*frame->view()), *frame, 200);
    return frame;
}

void Finish(ravok::Ravok2WxApp* app, wxWeakRef<ravok::CMainFrame>& frame) {
    if (frame) frame->Destroy();
    guitest::YieldUntil([&] { return !frame; });
    app->UsePrompter(nullptr);
    app->ResetState();
}

// The bar's own order: the index of the button of a command.
int ToolIndex(wxToolBar& bar, int command) {
    return bar.GetToolPos(plat::WxIdForCommand(command));
}

using guitest::ClickTool;
using guitest::ToolCentre;

void MoveTo(wxUIActionSimulator& sim, wxPoint p) {
    sim.MouseMove(p);
    guitest::YieldFor(80);
}

std::string StatusText(ravok::CMainFrame& frame) {
    return std::string(frame.GetStatusBar()->GetStatusText(0).utf8_str());
}

using ravok_test::PickRouteWhenShown;

// A menu item chosen from the keyboard, as a person does. What the command does is
// waited for by the caller.
void MenuCommand(ravok::CMainFrame& frame, int command) {
    ASSERT_TRUE(guitest::GiveKeyboardTo(*frame.view())) << "the main window has no keyboard";
    ASSERT_TRUE(guitest::PickFromMenu(frame, command)) << "no enabled menu item for " << command;
}

TEST(Ravok2Reach, ToolBarClicksPromptsKeysHelpAndAbout) {
    test_support::TempFolder dir("ravok2_reach");
    Fixture f(dir.path());
    plat::ScriptedPrompter prompter([](const std::string& m) { ADD_FAILURE() << m; });
    ravok::Ravok2WxApp* app = nullptr;
    wxWeakRef<ravok::CMainFrame> frame(Start(app, f, prompter));
    ASSERT_TRUE(frame);
    ravok::CRavok2App& state = app->state();
    const ravok::ElevationGrid& grid = app->document().grid();
    wxToolBar& bar = *frame->GetToolBar();
    wxUIActionSimulator sim;

    // The pointer over a button shows its prompt; off the buttons, "Ready" again.
    MoveTo(sim, ToolCentre(bar, ids::kFileOpen));
    EXPECT_TRUE(
        guitest::YieldUntil([&] { return StatusText(*frame) == "Open an existing DEM"; }, 2000))
        << StatusText(*frame);
    MoveTo(sim, ToolCentre(bar, ids::kZoomTool));
    EXPECT_TRUE(
        guitest::YieldUntil([&] { return StatusText(*frame) == "Zoom the DEM view in/out"; }, 2000))
        << StatusText(*frame);
    guitest::SaveScreenshot(guitest::Screenshot(*frame), "ravok2_tool_prompt.png");
    MoveTo(sim, bar.GetScreenPosition() + wxPoint(bar.GetSize().x - 20, bar.GetSize().y / 2));
    EXPECT_TRUE(guitest::YieldUntil([&] { return StatusText(*frame) == "Ready"; }, 2000))
        << StatusText(*frame);

    // Open, Merge DEM and Save As, each as its menu item does.
    prompter.ExpectOpen({f.gridFile.string()});
    ClickTool(sim, bar, ids::kFileOpen);
    EXPECT_TRUE(guitest::YieldUntil([&] { return grid.IsLoaded(); }, 3000)) << "Open did nothing";
    EXPECT_EQ(frame->GetTitle(), "urseren.rvk - RAVOK");
    prompter.ExpectOpen({f.eastFile.string()});
    ClickTool(sim, bar, ids::kMergeDem);
    EXPECT_TRUE(guitest::YieldUntil([&] { return grid.columns == f.columns + 20; }, 3000))
        << "Merge DEM did nothing";
    const fs::path saved = dir.path() / "saved.rvk";
    prompter.ExpectSave(saved.string());
    ClickTool(sim, bar, ids::kSaveAs);
    EXPECT_TRUE(guitest::YieldUntil([&] { return fs::exists(saved); }, 3000))
        << "Save As did nothing";

    // Right after Select Route the route's buttons are enabled, with no menu opened.
    const int routeButtons[] = {ids::kShowStandardTiles, ids::kShowDistantMountainTiles,
                                ids::kSelectAllRouteTiles, ids::kDeselectAllRouteTiles};
    for (int command : routeButtons)
        EXPECT_FALSE(bar.GetToolEnabled(plat::WxIdForCommand(command))) << command;
    {
        PickRouteWhenShown choose("Demo");
        MenuCommand(*frame, ids::kSelectRoute);
        ASSERT_TRUE(guitest::YieldUntil([&] { return choose.answered; }, 10000))
            << "the route chooser did not come up";
        EXPECT_TRUE(choose.picked) << "the route is not in the chooser";
    }
    ASSERT_TRUE(guitest::YieldUntil([&] { return state.routeTileCount() == 4; }, 5000));
    ASSERT_GT(state.distantTileCount(), 0);
    for (int command : routeButtons)
        EXPECT_TRUE(guitest::YieldUntil(
            [&] { return bar.GetToolEnabled(plat::WxIdForCommand(command)); }, 1000))
            << "button " << command << " stayed greyed after Select Route";
    EXPECT_TRUE(bar.IsEnabled()) << "the bar itself was disabled";
    // On the screen too: Select all's red tiles are drawn in full colour, not greyed.
    guitest::YieldFor(200);
    const wxImage routed = guitest::Screenshot(*frame);
    guitest::SaveScreenshot(routed, "ravok2_tool_bar_route_selected.png");
    if (const std::optional<wxRect> r =
            guitest::ToolScreenRect(bar, ToolIndex(bar, ids::kSelectAllRouteTiles))) {
        int red = 0;
        const wxPoint at = r->GetPosition() - frame->GetScreenPosition();
        for (int y = at.y; y < at.y + r->height; ++y)
            for (int x = at.x; x < at.x + r->width; ++x)
                if (routed.GetRed(x, y) == 255 && routed.GetGreen(x, y) == 0 &&
                    routed.GetBlue(x, y) == 0)
                    ++red;
        EXPECT_GT(red, 20) << "Select all is drawn greyed";
    }

    // The zoom tool: chosen on the bar, then a press and drag in the view zooms in.
    ClickTool(sim, bar, ids::kZoomTool);
    EXPECT_TRUE(guitest::YieldUntil([&] { return state.currentTool == ravok::kToolZoom; }, 2000));
    EXPECT_EQ(state.toolCursor, ravok::ToolCursor::Zoom);
    EXPECT_TRUE(bar.GetToolState(plat::WxIdForCommand(ids::kZoomTool)));
    wxWindow* view = frame->view();
    const wxPoint inView = view->GetScreenPosition() + wxPoint(60, 60);
    MoveTo(sim, inView);
    sim.MouseDown();
    MoveTo(sim, inView + wxPoint(30, 20));
    sim.MouseUp();
    EXPECT_TRUE(guitest::YieldUntil([&] { return grid.viewScale == 0.5; }, 2000))
        << "a drag with the zoom tool did not zoom; scale " << grid.viewScale;
    ClickTool(sim, bar, ids::kTileSelectTool);
    EXPECT_TRUE(
        guitest::YieldUntil([&] { return state.currentTool == ravok::kToolTileSelect; }, 2000));
    EXPECT_EQ(state.toolCursor, ravok::ToolCursor::Arrow);
    EXPECT_FALSE(bar.GetToolState(plat::WxIdForCommand(ids::kZoomTool)));

    // Deselect all and Select all, on the displayed list.
    const auto allSelected = [&](int selected) {
        for (const ravok::RouteTile& t : state.routeTiles)
            if (t.selected != selected) return false;
        return true;
    };
    ClickTool(sim, bar, ids::kDeselectAllRouteTiles);
    EXPECT_TRUE(guitest::YieldUntil([&] { return allSelected(0); }, 2000));
    ClickTool(sim, bar, ids::kSelectAllRouteTiles);
    EXPECT_TRUE(guitest::YieldUntil([&] { return allSelected(1); }, 2000));

    // Show Distant Mountain Terrain Tiles toggles the display and its check marks.
    ClickTool(sim, bar, ids::kShowDistantMountainTiles);
    EXPECT_TRUE(guitest::YieldUntil([&] { return state.tileDisplayMode == 1; }, 2000));
    EXPECT_TRUE(guitest::YieldUntil(
        [&] { return bar.GetToolState(plat::WxIdForCommand(ids::kShowDistantMountainTiles)); },
        2000));
    EXPECT_FALSE(bar.GetToolState(plat::WxIdForCommand(ids::kShowStandardTiles)));
    guitest::SaveScreenshot(guitest::Screenshot(*frame), "ravok2_tool_bar_distant_shown.png");
    ClickTool(sim, bar, ids::kShowStandardTiles);
    EXPECT_TRUE(guitest::YieldUntil([&] { return state.tileDisplayMode == 0; }, 2000));
    EXPECT_TRUE(guitest::YieldUntil(
        [&] { return bar.GetToolState(plat::WxIdForCommand(ids::kShowStandardTiles)); }, 2000));

    // About: the program's name and version, closed with a click on OK.
    std::string aboutTitle, aboutText;
    wxTimer aboutTimer;
    int ticks = 0;
    aboutTimer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* w : wxTopLevelWindows) {
            auto* d = dynamic_cast<ravok::CRavokAboutDlg*>(w);
            if (!d || !d->IsModal() || !d->IsShownOnScreen() || ++ticks < 4) continue;
            aboutTimer.Stop();
            aboutTitle = d->GetTitle().utf8_str();
            for (wxWindow* c : d->GetChildren())
                if (auto* text = dynamic_cast<wxStaticText*>(c))
                    aboutText += text->GetLabel().utf8_str();
            guitest::SaveScreenshot(guitest::Screenshot(*d), "ravok2_about.png");
            wxWindow* ok = d->FindWindow(wxID_OK);
            ASSERT_TRUE(ok);
            sim.MouseMove(ok->GetScreenPosition() + wxPoint(ok->GetSize().x / 2, 5));
            guitest::YieldFor(60);
            sim.MouseClick();
            return;
        }
    });
    aboutTimer.Start(50);
    ClickTool(sim, bar, ids::kAppAbout);
    EXPECT_TRUE(guitest::YieldUntil([&] { return !aboutTitle.empty(); }, 3000))
        << "About showed no box";
    aboutTimer.Stop();
    EXPECT_EQ(aboutTitle, "About RAVOK");
    EXPECT_EQ(aboutText, "RAVOK Version 1.0");

    // Keys, right after a grid is opened from the bar (the status window of its load
    // has come and gone), without a click in the window: Ctrl+Q is no key of this
    // program; Ctrl+N empties the grid, Ctrl+O opens. Without a window manager the
    // keyboard follows the pointer.
    prompter.ExpectOpen({f.gridFile.string()});
    ClickTool(sim, bar, ids::kFileOpen);
    ASSERT_TRUE(
        guitest::YieldUntil([&] { return prompter.remaining() == 0 && grid.IsLoaded(); }, 5000));
    MoveTo(sim, view->GetScreenPosition() + wxPoint(100, 100));
    sim.Char('q', wxMOD_CONTROL);
    guitest::YieldFor(300);  // time for a close that must not come
    ASSERT_TRUE(frame) << "Ctrl+Q closed the program";
    ASSERT_TRUE(grid.IsLoaded());
    sim.Char('n', wxMOD_CONTROL);
    EXPECT_TRUE(guitest::YieldUntil([&] { return !grid.IsLoaded(); }, 2000))
        << "Ctrl+N did not empty the grid";
    EXPECT_EQ(frame->GetTitle(), "Untitled - RAVOK");
    prompter.ExpectCancel(plat::ScriptedPrompter::Kind::OpenFiles);
    sim.Char('o', wxMOD_CONTROL);
    EXPECT_TRUE(guitest::YieldUntil([&] { return prompter.remaining() == 0; }, 2000))
        << "Ctrl+O did not reach Open";
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->GetMenuBar()->FindItem(wxID_EXIT)->GetItemLabel(), "E&xit");

    // Help Topics with the page there but no desktop program to open it.
    fs::copy_file(fs::path(TEST_SOURCE_DIR) / "../../../../terrain_generator/app/ravok.htm",
                  dir.path() / "ravok.htm");
    state.startFolder = dir.path().string();
    {
        const guitest::DesktopStandIn nothingOpensPages;
        prompter.ExpectMessage(plat::Answer::Ok);
        MenuCommand(*frame, ids::kHelpTopics);
        EXPECT_TRUE(guitest::YieldUntil([&] { return prompter.remaining() == 0; }, 5000))
            << "Help Topics said nothing";
    }
    EXPECT_EQ(prompter.MessageTexts(),
              std::vector<std::string>{"The help file ravok.htm could not be opened.\nOpen this "
                                       "page in a web browser:\n" +
                                       (dir.path() / "ravok.htm").string()});

    EXPECT_EQ(prompter.remaining(), 0u);
    Finish(app, frame);
}

// What the screen showed while a terrain run went on.
struct RunSight {
    std::vector<int> stacking;  // the main window's place, then the status window's
    wxRect status;              // the status window, in the screenshot's coordinates
    wxImage shot;               // the main window's part of the screen
    std::string text;
};

// Create Route Terrain from the menu; once its status window is up, a click on the main
// window (which a window manager answers by raising it), then a look at the screen.
std::optional<RunSight> WatchRouteRun(ravok::CMainFrame& frame, plat::ScriptedPrompter& prompter,
                                      const std::string& screenshot) {
    std::optional<RunSight> sight;
    wxUIActionSimulator sim;
    int shownTicks = 0;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        plat::WxProgressDialog* status = nullptr;
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<plat::WxProgressDialog*>(w); d && d->IsShownOnScreen())
                status = d;
        if (!status || sight) return;
        ++shownTicks;
        if (shownTicks == 2) {
            // The main window's title bar, where a window manager has put one.
            sim.MouseMove(frame.GetScreenPosition() + wxPoint(frame.GetSize().x - 200, -8));
            sim.MouseClick();
        }
        if (shownTicks < 8) return;
        RunSight s;
        s.stacking =
            guitest::StackingPositions({guitest::XWindowOf(frame), guitest::XWindowOf(*status)});
        s.shot = guitest::Screenshot(frame);
        s.status =
            wxRect(status->GetScreenPosition() - frame.GetScreenPosition(), status->GetSize());
        s.text = status->text();
        guitest::SaveScreenshot(s.shot, screenshot);
        sight = s;
    });
    timer.Start(20);
    prompter.ExpectMessage(plat::Answer::Ok);  // the report
    MenuCommand(frame, ids::kCreateRouteTerrain);
    EXPECT_TRUE(guitest::YieldUntil([&] { return prompter.remaining() == 0; }, 60000))
        << "the run showed no report";
    timer.Stop();
    return sight;
}

// The status window of a run is the main window's own: it stays above it while the run
// goes on, also when the user clicks the main window, with a window manager or none.
TEST(Ravok2Reach, StatusWindowStaysAboveTheMainWindowDuringARun) {
    for (const bool managed : {false, true}) {
        SCOPED_TRACE(managed ? "with a window manager" : "without a window manager");
        std::optional<guitest::WindowManager> wm;
        if (managed) {
            wm.emplace();
            ASSERT_TRUE(wm->started()) << "no window manager (openbox) to run";
        }
        test_support::TempFolder dir("ravok2_status_stack");
        // Enough tiles that the run outlasts the watch, however busy the machine is.
        Fixture f(dir.path(), 7);
        plat::ScriptedPrompter prompter([](const std::string& m) { ADD_FAILURE() << m; });
        ravok::Ravok2WxApp* app = nullptr;
        wxWeakRef<ravok::CMainFrame> frame(Start(app, f, prompter));
        ASSERT_TRUE(frame);
        if (managed) {
            ASSERT_TRUE(wm->Manages(*frame)) << "the window manager did not take the window";
        }
        prompter.ExpectOpen({f.gridFile.string()});
        MenuCommand(*frame, ids::kFileOpen);
        ASSERT_TRUE(guitest::YieldUntil([&] { return app->document().grid().IsLoaded(); }, 10000));
        {
            PickRouteWhenShown choose("Demo");
            MenuCommand(*frame, ids::kSelectRoute);
            ASSERT_TRUE(guitest::YieldUntil([&] { return choose.answered; }, 10000))
                << "the route chooser did not come up";
            EXPECT_TRUE(choose.picked) << "the route is not in the chooser";
        }
        ASSERT_TRUE(
            guitest::YieldUntil([&] { return app->state().routeTileCount() == 49; }, 10000));

        const std::optional<RunSight> sight = WatchRouteRun(
            *frame, prompter,
            managed ? "ravok2_status_over_frame_wm.png" : "ravok2_status_over_frame.png");
        EXPECT_EQ(prompter.MessageTexts(),
                  std::vector<std::string>{"49 tiles updated, 0 tiles skipped"});
        ASSERT_TRUE(sight) << "the run ended before its status window was seen";
        ASSERT_EQ(sight->stacking.size(), 2u);
        EXPECT_GE(sight->stacking[0], 0);
        EXPECT_GT(sight->stacking[1], sight->stacking[0])
            << "the status window is stacked below the main window";
        EXPECT_TRUE(wxRect(wxPoint(0, 0), frame->GetSize()).Contains(sight->status))
            << "the status window is not over the main window";
        // What a person sees there: the status window's face, not the blue of the view.
        const wxRect inside = wxRect(sight->status).Deflate(8);
        int blue = 0;
        for (int y = inside.y; y < inside.GetBottom(); ++y)
            for (int x = inside.x; x < inside.GetRight(); ++x)
                if (x >= 0 && y >= 0 && x < sight->shot.GetWidth() && y < sight->shot.GetHeight() &&
                    sight->shot.GetBlue(x, y) == 255 && sight->shot.GetRed(x, y) == 0)
                    ++blue;
        EXPECT_LT(blue, inside.width * inside.height / 20)
            << "the view shows through where the status window is";
        Finish(app, frame);
        if (wm) wm->Stop();
        guitest::YieldFor(200);
    }
}

}  // namespace
