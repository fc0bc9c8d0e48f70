/*
 * Drives the terrain generator's main window through wxWidgets: its menus, status bar, tool bar,
 * command enabling, keyboard shortcuts, and the progress window used by long runs. Each test
 * starts the program afresh through PrepareStart and OnInit, then holds the frame in a wxWeakRef.
 * The weak reference empties once the frame is destroyed, which is how a test waits for a close.
 * The main function runs every test under RunGuiTests with Ravok2WxApp as the application.
 */
#include <algorithm>
#include <memory>
#include <string>

#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include "platform/wx/wx_command_ids.h"
#include "platform/wx/wx_progress_dialog.h"
#include "terrain_generator/app/gui/ravok2_test_start.h"
#include "terrain_generator/app/state/command_ids.h"
#include "terrain_generator/app/wx/main_frame.h"
#include "terrain_generator/app/wx/menu_resource.h"
#include "terrain_generator/app/wx/ravok2_view.h"
#include "terrain_generator/app/wx/ravok2_wx_app.h"

#include "support/real_input.h"
#include "support/wx_gui_test.h"

namespace {

using ravok::CMainFrame;
namespace ids = ravok::ids;

// Returns null if there is no application, OnInit fails or no frame was made. Otherwise it waits,
// with a limit of 200, for the view's first paint so later screenshots show a drawn window.
CMainFrame* StartProgram() {
    ravok::Ravok2WxApp* app = ravok::testing::PrepareStart();
    if (!app || !app->OnInit()) return nullptr;
    CMainFrame* frame = app->mainFrame();
    if (!frame) return nullptr;
    guitest::WaitForPaint(guitest::PaintedFlag(*frame->view()), *frame, 200);
    return frame;
}

using guitest::CloseAndWait;

TEST(Ravok2Shell, ShowsTheMainWindowAndFileExitClosesIt) {
    wxWeakRef<CMainFrame> frame(StartProgram());
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->GetTitle(), "Untitled - RAVOK");
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_TRUE(bar);
    const char* menus[] = {
        "File",      "Options", "Standard Terrain", "Distant Mountains Terrain", "View",
        "Utilities", "Help"};
    // The count is asserted before the loop, so the loop's index never runs past the menu bar.
    ASSERT_EQ(bar->GetMenuCount(), std::size(menus));
    for (size_t i = 0; i < std::size(menus); ++i) EXPECT_EQ(bar->GetMenuLabelText(i), menus[i]);
    EXPECT_EQ(bar->FindItem(wxID_EXIT)->GetItemLabel(), "E&xit");
    EXPECT_EQ(bar->FindItem(wxID_ABOUT)->GetItemLabel(), "&About RAVOK...");
    ASSERT_TRUE(frame->GetStatusBar());
    EXPECT_EQ(frame->GetStatusBar()->GetFieldsCount(), 4);
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), "Ready");
    ASSERT_TRUE(frame->GetToolBar());

    const wxImage shot = guitest::Screenshot(*frame);
    guitest::SaveScreenshot(shot, "ravok2_shell.png");
    ASSERT_TRUE(shot.IsOk());
    // A capture of an unpainted window would hold only a colour or two, so at least 8 distinct
    // colours shows something was drawn.
    EXPECT_GE(guitest::DistinctColours(shot, wxRect(0, 0, shot.GetWidth(), shot.GetHeight())), 8u)
        << "the screenshot looks blank";
    const int menuHeight = bar->GetSize().y;
    ASSERT_GT(menuHeight, 0);
    EXPECT_GE(guitest::DistinctColours(shot, wxRect(0, 0, 300, menuHeight)), 2u)
        << "no menu bar in the screenshot";
    // The tool bar's position is made relative to the frame because the screenshot is of the
    // frame. The rectangle then covers the tool bar in the shot's own coordinates.
    const wxPoint toolsAt = frame->GetToolBar()->GetScreenPosition() - frame->GetScreenPosition();
    EXPECT_GE(guitest::DistinctColours(shot, wxRect(toolsAt, frame->GetToolBar()->GetSize())), 6u)
        << "no tool-bar buttons in the screenshot";

    ASSERT_TRUE(guitest::GiveKeyboardTo(*frame->view())) << "the main window has no keyboard";
    ASSERT_TRUE(guitest::PickFromMenu(*frame, ids::kAppExit)) << "no Exit in the File menu";
    // YieldUntil pumps events until the weak reference empties, that is, until Exit has destroyed
    // the frame.
    EXPECT_TRUE(guitest::YieldUntil([&] { return !frame; }))
        << "File/Exit did not close the window";
    // An empty list of top-level windows shows that Exit ended the whole program rather than
    // leaving another window open.
    EXPECT_TRUE(wxTopLevelWindows.empty());
}

TEST(Ravok2Shell, UnhandledCommandsAreDisabledAndCheckMarksFollowTheirHandlers) {
    wxWeakRef<CMainFrame> frame(StartProgram());
    ASSERT_TRUE(frame);
    wxMenuBar* bar = frame->GetMenuBar();
    // Enabled and checked states are set by update handlers, so every check below reads them only
    // after an explicit UI update.
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    // Nobody handles Merge DEM in this program yet: greyed in the menu and on the bar.
    const int merge = plat::WxIdForCommand(ids::kMergeDem);
    EXPECT_FALSE(bar->IsEnabled(merge));
    EXPECT_FALSE(frame->GetToolBar()->GetToolEnabled(merge));
    // The first recent-file item is greyed because PrepareStart left the recent-file list empty.
    EXPECT_FALSE(bar->IsEnabled(plat::WxIdForCommand(ids::kFileMru1)));
    EXPECT_TRUE(bar->IsEnabled(wxID_EXIT));
    EXPECT_TRUE(frame->GetToolBar()->GetToolEnabled(wxID_ABOUT));

    // A handler in the view enables the item; a check mark set by its update handler
    // reaches both the menu item and the tool-bar button of the command.
    bool shown = true;
    frame->view()->commands().On(ids::kShowStandardTiles, [&] { shown = !shown; });
    frame->view()->commands().OnUpdate(ids::kShowStandardTiles,
                                       [&](plat::CommandUi& ui) { ui.SetCheck(shown); });
    const int standard = plat::WxIdForCommand(ids::kShowStandardTiles);
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(bar->IsEnabled(standard));
    EXPECT_TRUE(bar->IsChecked(standard));
    EXPECT_TRUE(frame->GetToolBar()->GetToolState(standard));
    // Sending the menu's event dispatches the command as a choice of the item would, toggling
    // `shown` from true to false. The next update then clears the check in both places.
    bar->FindItem(standard)->GetMenu()->SendEvent(standard);
    EXPECT_FALSE(shown);
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_FALSE(bar->IsChecked(standard));
    EXPECT_FALSE(frame->GetToolBar()->GetToolState(standard));

    // View/Toolbar hides the bar and unchecks the item.
    const int toolbarItem = plat::WxIdForCommand(ids::kViewToolbar);
    bar->FindItem(toolbarItem)->GetMenu()->SendEvent(toolbarItem);
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_FALSE(frame->GetToolBar()->IsShown());
    EXPECT_FALSE(bar->IsChecked(toolbarItem));
    CloseAndWait(frame);
}

TEST(Ravok2Shell, KeyboardShortcutsReachTheRouter) {
    wxWeakRef<CMainFrame> frame(StartProgram());
    ASSERT_TRUE(frame);
    int opens = 0, news = 0;
    frame->commands().On(ids::kFileOpen, [&] { ++opens; });
    frame->commands().On(ids::kFileNew, [&] { ++news; });
    // The shortcut of a greyed item does nothing, so the items must be updated first.
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    ASSERT_TRUE(frame->GetMenuBar()->IsEnabled(wxID_OPEN));

    // Without a window manager the keyboard follows the pointer.
    wxUIActionSimulator sim;
    wxWindow* view = frame->view();
    // The pointer goes to the view's centre, and the yield lets the move arrive before the click.
    // After that, SetFocus and WaitForFocus make sure Ctrl+O and Ctrl+N reach the view.
    sim.MouseMove(view->GetScreenPosition() +
                  wxPoint(view->GetSize().x / 2, view->GetSize().y / 2));
    guitest::YieldFor(50);
    sim.MouseClick();
    view->SetFocus();
    ASSERT_TRUE(guitest::WaitForFocus(view));
    sim.Char('o', wxMOD_CONTROL);
    EXPECT_TRUE(guitest::YieldUntil([&] { return opens == 1; }))
        << "Ctrl+O did not reach File Open";
    sim.Char('n', wxMOD_CONTROL);
    EXPECT_TRUE(guitest::YieldUntil([&] { return news == 1; })) << "Ctrl+N did not reach File New";
    CloseAndWait(frame);
}

// A long command works on the user-interface thread and pumps between steps: the
// progress window must repaint, but a command the user gives meanwhile (here one that
// was already queued) waits until the run is over, and the close box does nothing.
TEST(ProgressDialog, PumpPaintsButHoldsCommandsAndTheCloseBoxUntilTheRunEnds) {
    // This test starts the program without StartProgram and waits only until the frame is on
    // screen, since it checks the progress window rather than the view's paint.
    ravok::Ravok2WxApp* app = ravok::testing::PrepareStart();
    ASSERT_TRUE(app && app->OnInit());
    wxWeakRef<ravok::CMainFrame> frame(app->mainFrame());
    ASSERT_TRUE(frame);
    guitest::YieldUntil([&] { return frame->IsShownOnScreen(); });
    int ran = 0;
    frame->commands().On(ids::kOptions, [&] { ++ran; });

    {
        plat::WxProgressDialog progress(nullptr, "Ravok STATUS", "Beginning");
        // The guard lives until the block's closing brace. Once it ends, the frame must be enabled
        // again and the held command must run.
        plat::BusyGuard busy(&progress);
        EXPECT_TRUE(progress.IsShown());
        EXPECT_EQ(progress.GetTitle(), "Ravok STATUS");
        EXPECT_EQ(progress.text(), "Beginning");
        EXPECT_EQ(progress.position(), 0);

        const auto painted = guitest::PaintedFlag(progress);
        // The command is queued before any pumping, so it is already waiting when the first Pump
        // runs.
        wxQueueEvent(frame.get(),
                     new wxCommandEvent(wxEVT_MENU, plat::WxIdForCommand(ids::kOptions)));
        // The loop runs at least 20 steps and goes on, up to 400, until a paint is seen. min(tile,
        // 19) keeps the text at "Tile 19" and the position at 19 × 5 = 95 during the extra steps,
        // so the checks below hold however many pumps were needed.
        for (int tile = 0; tile < 20 || (!*painted && tile < 400); ++tile) {
            progress.SetText("Tile " + std::to_string(std::min(tile, 19)));
            progress.SetPos(std::min(tile, 19) * 5);
            progress.Pump();
            wxMilliSleep(5);
        }
        EXPECT_TRUE(*painted) << "pumping did not paint the progress window";
        EXPECT_EQ(ran, 0) << "a command ran in the middle of the run";
        EXPECT_TRUE(progress.IsShownOnScreen());
        EXPECT_EQ(progress.text(), "Tile 19");
        EXPECT_EQ(progress.position(), 95);

        ASSERT_TRUE(guitest::RequestCloseAsWindowManager(progress));
        // The extra Pump after the wait handles any close the request queued, so the window's
        // still being shown is a real result.
        guitest::YieldFor(100);  // time for a close that must not come
        progress.Pump();
        EXPECT_TRUE(progress.IsShown()) << "the close box ended the progress window";

        const wxImage shot = guitest::Screenshot(progress);
        guitest::SaveScreenshot(shot, "ravok2_progress.png");
        EXPECT_GE(guitest::DistinctColours(shot, wxRect(0, 0, shot.GetWidth(), shot.GetHeight())),
                  3u);

        // The position is clamped to the range 0 to 100: setting 150 reads back 100, and setting
        // -3 reads back 0.
        progress.SetPos(150);
        EXPECT_EQ(progress.position(), 100);
        progress.SetPos(-3);
        EXPECT_EQ(progress.position(), 0);
    }
    EXPECT_TRUE(frame->IsEnabled()) << "the frame stayed disabled after the run";
    EXPECT_TRUE(guitest::YieldUntil([&] { return ran == 1; })) << "the held command was lost";
    // The test waits until the frame is really destroyed, so the next test starts with no window
    // left over.
    frame->Destroy();
    guitest::YieldUntil([&] { return !frame; });
}

}  // namespace

int main(int argc, char** argv) {
    return guitest::RunGuiTests<ravok::Ravok2WxApp>(argc, argv);
}
