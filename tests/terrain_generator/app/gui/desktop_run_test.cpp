// The terrain generator on a real desktop, as a route builder meets it: started on a
// file as a file manager starts it, keys and clicks while a terrain run goes on, closing
// the main window during a run, the run's report over its status window, Return in the
// route chooser, where the dialogs open, and a declined height question. Real X input
// (XTest through wxUIActionSimulator), with and without a window manager (openbox).
// Screenshots go to the build tree's "screenshots" folder.

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include "platform/prompts.h"
#include "platform/wx/wx_command_ids.h"
#include "platform/wx/wx_progress_dialog.h"
#include "terrain_generator/app/dialogs/wx/about_dialog.h"
#include "terrain_generator/app/dialogs/wx/height_scale_dialog.h"
#include "terrain_generator/app/dialogs/wx/route_chooser_dialog.h"
#include "terrain_generator/app/gui/choose_route_when_shown.h"
#include "terrain_generator/app/gui/native_message_box.h"
#include "terrain_generator/app/gui/ravok2_test_start.h"
#include "terrain_generator/app/gui/route_run_fixture.h"
#include "terrain_generator/app/state/command_ids.h"
#include "terrain_generator/app/wx/main_frame.h"
#include "terrain_generator/app/wx/ravok2_view.h"
#include "terrain_generator/app/wx/ravok2_wx_app.h"

#include "support/modal_step.h"
#include "support/real_input.h"
#include "support/temp_folder.h"
#include "support/wx_gui_test.h"
#include "support/x11_windows.h"

namespace {

namespace fs = std::filesystem;
namespace ids = ravok::ids;
using ravok_test::FindNativeMessageBox;
using ravok_test::Fixture;
using ravok_test::NativeMessageBox;
using ravok_test::PickRouteWhenShown;

// The program started as a desktop starts it: on the command line's file when one is
// given, its questions in its own windows unless the test answers them.
ravok::CMainFrame* Start(ravok::Ravok2WxApp*& app, const Fixture& f,
                         std::vector<std::string> commandLine, plat::Prompter* prompter) {
    app = ravok::testing::PrepareStart(f.inst.root.string());
    if (!app) return nullptr;
    app->UsePrompter(prompter);
    app->UseCommandLine(std::move(commandLine));
    if (!app->OnInit()) return nullptr;
    ravok::CMainFrame* frame = app->mainFrame();
    guitest::WaitForPaint(guitest::PaintedFlag(*frame->view()), *frame, 200);
    return frame;
}

void Finish(ravok::Ravok2WxApp* app, wxWeakRef<ravok::CMainFrame>& frame) {
    if (frame) frame->Destroy();
    guitest::YieldUntil([&] { return !frame; });
    app->UsePrompter(nullptr);
    app->ResetState();
}

// A menu item chosen from the keyboard, as a person does; without a window manager the
// keyboard follows the pointer, so the pointer goes over the main window first. What the
// command does is waited for by the caller.
void MenuCommand(ravok::CMainFrame& frame, int command) {
    wxUIActionSimulator sim;
    sim.MouseMove(guitest::CentreOf(*frame.view()));
    guitest::YieldFor(60);
    ASSERT_TRUE(guitest::GiveKeyboardTo(*frame.view())) << "the main window has no keyboard";
    ASSERT_TRUE(guitest::PickFromMenu(frame, command)) << "no enabled menu item for " << command;
}

// Select Route from the menu, the demo route picked in the chooser and OK clicked.
void SelectDemoRoute(ravok::Ravok2WxApp& app, ravok::CMainFrame& frame) {
    PickRouteWhenShown choose("Demo");
    MenuCommand(frame, ids::kSelectRoute);
    ASSERT_TRUE(guitest::YieldUntil([&] { return choose.answered; }, 10000))
        << "the route chooser did not come up";
    ASSERT_TRUE(choose.picked) << "the route is not in the chooser";
    ASSERT_TRUE(guitest::YieldUntil([&] { return app.state().routeTileCount() > 0; }, 10000))
        << "OK did not choose the route";
}

// No modal route chooser is left open.
bool ChooserGone() {
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<ravok::CRouteChooserDlg*>(w); d && d->IsModal()) return false;
    return true;
}

plat::WxProgressDialog* StatusOnScreen() {
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<plat::WxProgressDialog*>(w); d && d->IsShownOnScreen()) return d;
    return nullptr;
}

// A window manager for the test when `managed`, which has taken the main window.
struct Desktop {
    std::optional<guitest::WindowManager> wm;
    explicit Desktop(bool managed) {
        if (managed) wm.emplace();
    }
    bool Ready(ravok::CMainFrame& frame) { return !wm || (wm->started() && wm->Manages(frame)); }
};

// The frame the window manager put around `window`: its screen rectangle, or nothing
// when there is none.
std::optional<wxRect> ManagerFrameOf(wxWindow& window) {
    const guitest::x11::Window own = guitest::XWindowOf(window);
    const guitest::x11::Window frame = guitest::x11::RootChildHolding(own);
    if (!own || frame == own) return std::nullopt;
    return guitest::x11::Geometry(frame);
}

// Where the window's own X window (below the window manager's title bar) begins.
int ClientTopOf(wxWindow& window) {
    return guitest::x11::ScreenOrigin(guitest::XWindowOf(window)).y;
}

// Without a window manager the keyboard follows the pointer: the pointer goes over the
// window that is to have the keys.
void PointAt(wxUIActionSimulator& sim, wxWindow& window) {
    sim.MouseMove(guitest::CentreOf(window));
    guitest::YieldFor(60);
}

// Started on a file, as a file manager starts it, the program takes Ctrl+N at once:
// no click is needed first to give the keyboard somewhere to go.
TEST(Ravok2Desktop, CtrlNWorksRightAfterStartingOnAFile) {
    for (const bool managed : {false, true}) {
        SCOPED_TRACE(managed ? "with a window manager" : "without a window manager");
        Desktop desktop(managed);
        test_support::TempFolder dir("ravok2_start_keys");
        Fixture f(dir.path());
        plat::ScriptedPrompter prompter([](const std::string& m) { ADD_FAILURE() << m; });
        ravok::Ravok2WxApp* app = nullptr;
        wxWeakRef<ravok::CMainFrame> frame(Start(app, f, {f.gridFile.string()}, &prompter));
        ASSERT_TRUE(frame);
        ASSERT_TRUE(desktop.Ready(*frame)) << "the window manager did not take the window";
        const ravok::ElevationGrid& grid = app->document().grid();
        ASSERT_TRUE(grid.IsLoaded());
        EXPECT_EQ(frame->GetTitle(), "urseren.rvk - RAVOK");

        wxUIActionSimulator sim;
        PointAt(sim, *frame->view());
        sim.Char('n', wxMOD_CONTROL);
        EXPECT_TRUE(guitest::YieldUntil([&] { return !grid.IsLoaded(); }, 3000))
            << "Ctrl+N did nothing before a click";
        EXPECT_EQ(frame->GetTitle(), "Untitled - RAVOK");
        // Ctrl+O as well, still without a click.
        prompter.ExpectCancel(plat::ScriptedPrompter::Kind::OpenFiles);
        sim.Char('o', wxMOD_CONTROL);
        EXPECT_TRUE(guitest::YieldUntil([&] { return prompter.remaining() == 0; }, 3000))
            << "Ctrl+O did not reach Open";
        Finish(app, frame);
    }
}

// What a timer saw of a terrain run and its report.
struct RunWatch {
    bool keysSent = false;
    int positionAtKeys = -1;
    bool reportSeen = false;
    std::string reportText;
    std::vector<int> stacking;  // the status window's place, then the report's
    bool reportAnswered = false;
};

// Create Route Terrain over the demo route, reported in the program's own message box.
// While the status window is up, `duringRun` acts once; once the report has been on the
// screen for a moment, `onReport` acts once and then the report is answered with a real
// Return, as a person closes it.
RunWatch RunWithRealReport(
    ravok::CMainFrame& frame,
    const std::function<void(wxUIActionSimulator&, plat::WxProgressDialog&, RunWatch&)>& duringRun,
    const std::function<void(wxUIActionSimulator&, plat::WxProgressDialog*, const NativeMessageBox&,
                             RunWatch&)>& onReport) {
    RunWatch watch;
    wxUIActionSimulator sim;
    int statusTicks = 0, reportTicks = 0;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        plat::WxProgressDialog* status = StatusOnScreen();
        const std::optional<NativeMessageBox> report = FindNativeMessageBox();
        if (!report) {
            if (status && ++statusTicks == 3) duringRun(sim, *status, watch);
            return;
        }
        if (!report->mapped || ++reportTicks < 4 || watch.reportAnswered) return;
        watch.reportSeen = true;
        watch.reportText = report->text;
        onReport(sim, status, *report, watch);
        watch.reportAnswered = true;
        sim.MouseMove(report->rect.GetPosition() + wxPoint(report->rect.width / 2, 10));
        guitest::YieldFor(60);
        sim.Char(WXK_RETURN);
    });
    timer.Start(25);
    MenuCommand(frame, ids::kCreateRouteTerrain);
    // The run and its report come and go inside the waiting.
    EXPECT_TRUE(guitest::YieldUntil(
        [&] { return watch.reportAnswered && !FindNativeMessageBox() && !StatusOnScreen(); },
        60000))
        << "the run did not end with its report answered";
    timer.Stop();
    return watch;
}

// Escape and Return pressed while the status window is up go nowhere: the report that
// follows stays on the screen until the user answers it.
TEST(Ravok2Desktop, KeysPressedDuringARunLeaveTheReportForTheUser) {
    for (const bool managed : {false, true}) {
        SCOPED_TRACE(managed ? "with a window manager" : "without a window manager");
        Desktop desktop(managed);
        test_support::TempFolder dir("ravok2_run_keys");
        Fixture f(dir.path(), 7);
        ravok::Ravok2WxApp* app = nullptr;
        wxWeakRef<ravok::CMainFrame> frame(Start(app, f, {f.gridFile.string()}, nullptr));
        ASSERT_TRUE(frame);
        ASSERT_TRUE(desktop.Ready(*frame));
        SelectDemoRoute(*app, *frame);
        ASSERT_EQ(app->state().routeTileCount(), 49);

        const RunWatch watch = RunWithRealReport(
            *frame,
            [&](wxUIActionSimulator& sim, plat::WxProgressDialog& status, RunWatch& w) {
                // The person turns to the main window (a window manager gives it the
                // keyboard on a click on its title bar; without one the keyboard follows
                // the pointer) and types there.
                sim.MouseMove(frame->GetScreenPosition() + wxPoint(frame->GetSize().x - 200, -8));
                guitest::YieldFor(60);
                if (managed) sim.MouseClick();
                PointAt(sim, *frame->view());
                w.positionAtKeys = status.position();
                sim.Char(WXK_ESCAPE);
                sim.Char(WXK_RETURN);
                sim.Char(WXK_RETURN);
                w.keysSent = true;
            },
            [](wxUIActionSimulator&, plat::WxProgressDialog*, const NativeMessageBox& report,
               RunWatch&) {
                wxImage shot;
                guitest::SaveScreenshot(guitest::Screenshot(*wxTheApp->GetTopWindow()),
                                        "ravok2_report_after_keys.png");
                (void)report;
            });
        ASSERT_TRUE(watch.keysSent) << "the run ended before the keys could be pressed";
        EXPECT_LT(watch.positionAtKeys, 50) << "the keys came late in the run";
        EXPECT_TRUE(watch.reportSeen) << "the report was closed before the user saw it";
        EXPECT_EQ(watch.reportText, "49 tiles updated, 0 tiles skipped");
        EXPECT_FALSE(FindNativeMessageBox()) << "Return did not close the report";
        EXPECT_FALSE(StatusOnScreen());
        Finish(app, frame);
    }
}

// A key held down through the end of a run (a person leaning on Return while waiting)
// repeats into whatever comes up next: the report waits until the key is up, and then
// stays on the screen until the user answers it.
TEST(Ravok2Desktop, AKeyHeldThroughTheEndOfARunLeavesTheReportForTheUser) {
    for (const bool managed : {false, true}) {
        SCOPED_TRACE(managed ? "with a window manager" : "without a window manager");
        Desktop desktop(managed);
        test_support::TempFolder dir("ravok2_run_held_key");
        Fixture f(dir.path(), 7);
        ravok::Ravok2WxApp* app = nullptr;
        wxWeakRef<ravok::CMainFrame> frame(Start(app, f, {f.gridFile.string()}, nullptr));
        ASSERT_TRUE(frame);
        ASSERT_TRUE(desktop.Ready(*frame));
        SelectDemoRoute(*app, *frame);
        ASSERT_EQ(app->state().routeTileCount(), 49);

        wxUIActionSimulator sim;
        bool held = false, released = false, answered = false;
        int positionAtPress = -1, ticksAfterLastTile = 0, reportTicks = 0;
        std::string reportText;
        wxTimer timer;
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            plat::WxProgressDialog* status = StatusOnScreen();
            const std::optional<NativeMessageBox> report = FindNativeMessageBox();
            if (!held && status) {
                // The person's keyboard goes to the status window, the one in front.
                PointAt(sim, *status);
                positionAtPress = status->position();
                sim.KeyDown(WXK_RETURN);
                held = true;
                return;
            }
            // Held well past the last tile (the key repeats meanwhile), then let go: a
            // second after the last tile, or half a second after the report came up.
            if (report && report->mapped) ++reportTicks;
            if (held && !released &&
                (reportTicks == 20 ||
                 (status && status->position() == 100 && ++ticksAfterLastTile == 40))) {
                sim.KeyUp(WXK_RETURN);
                released = true;
                return;
            }
            if (!report || !report->mapped || answered || !released) return;
            if (reportTicks < 28) return;
            reportText = report->text;
            guitest::SaveScreenshot(
                guitest::Screenshot(*wxTheApp->GetTopWindow()),
                std::string("ravok2_report_after_held_key") + (managed ? "_wm" : "") + ".png");
            answered = true;
            sim.MouseMove(report->rect.GetPosition() + wxPoint(report->rect.width / 2, 10));
            guitest::YieldFor(60);
            sim.Char(WXK_RETURN);
        });
        timer.Start(25);
        MenuCommand(*frame, ids::kCreateRouteTerrain);
        EXPECT_TRUE(guitest::YieldUntil(
            [&] { return answered && !FindNativeMessageBox() && !StatusOnScreen(); }, 60000))
            << "the run did not end with its report answered";
        timer.Stop();
        if (held && !released) sim.KeyUp(WXK_RETURN);
        ASSERT_TRUE(held) << "the run ended before the key could be pressed";
        EXPECT_LT(positionAtPress, 50) << "the key came late in the run";
        EXPECT_TRUE(answered) << "the report was closed before the user saw it";
        EXPECT_EQ(reportText, "49 tiles updated, 0 tiles skipped");
        EXPECT_FALSE(FindNativeMessageBox()) << "Return did not close the report";
        Finish(app, frame);
    }
}

// The report of a run is above its status window, and stays there when the user clicks
// the status window (a window manager raises what is clicked).
TEST(Ravok2Desktop, AClickOnTheStatusWindowLeavesTheReportOnTop) {
    Desktop desktop(true);
    test_support::TempFolder dir("ravok2_report_top");
    Fixture f(dir.path(), 3);
    ravok::Ravok2WxApp* app = nullptr;
    wxWeakRef<ravok::CMainFrame> frame(Start(app, f, {f.gridFile.string()}, nullptr));
    ASSERT_TRUE(frame);
    ASSERT_TRUE(desktop.Ready(*frame)) << "no window manager (openbox) to run";
    SelectDemoRoute(*app, *frame);

    const RunWatch watch = RunWithRealReport(
        *frame, [](wxUIActionSimulator&, plat::WxProgressDialog&, RunWatch&) {},
        [](wxUIActionSimulator& sim, plat::WxProgressDialog* status, const NativeMessageBox& report,
           RunWatch& w) {
            ASSERT_TRUE(status) << "the status window went before the report";
            // A click on the part of the status window that the report leaves free.
            const wxRect s = status->GetScreenRect();
            wxPoint at = guitest::CentreOf(*status);
            for (const wxPoint p : {wxPoint(s.x + 8, s.y + 8), wxPoint(s.GetRight() - 8, s.y + 8),
                                    wxPoint(s.x + 8, s.GetBottom() - 8),
                                    wxPoint(s.GetRight() - 8, s.GetBottom() - 8)})
                if (!report.rect.Contains(p)) at = p;
            sim.MouseMove(at);
            guitest::YieldFor(60);
            sim.MouseClick();
            // Until the window manager has restacked (or has had its chance to).
            guitest::YieldFor(400);
            w.stacking = guitest::StackingPositions({guitest::XWindowOf(*status), report.xid});
            wxScreenDC screen;
            const wxRect both = wxRect(s).Union(report.rect).Inflate(40);
            guitest::SaveScreenshot(guitest::Screenshot(*wxTheApp->GetTopWindow()),
                                    "ravok2_report_over_status.png");
            (void)both;
        });
    ASSERT_TRUE(watch.reportSeen);
    ASSERT_EQ(watch.stacking.size(), 2u);
    EXPECT_GE(watch.stacking[0], 0);
    EXPECT_GT(watch.stacking[1], watch.stacking[0]) << "the report went under the status window";
    Finish(app, frame);
}

// Closing the main window while a run goes on closes the program once the run is done
// and its report answered.
TEST(Ravok2Desktop, ClosingTheMainWindowDuringARunClosesTheProgramAfterIt) {
    Desktop desktop(true);
    test_support::TempFolder dir("ravok2_close_in_run");
    Fixture f(dir.path(), 7);
    plat::ScriptedPrompter prompter([](const std::string& m) { ADD_FAILURE() << m; });
    ravok::Ravok2WxApp* app = nullptr;
    wxWeakRef<ravok::CMainFrame> frame(Start(app, f, {f.gridFile.string()}, &prompter));
    ASSERT_TRUE(frame);
    ASSERT_TRUE(desktop.Ready(*frame)) << "no window manager (openbox) to run";
    SelectDemoRoute(*app, *frame);
    const std::optional<wxRect> decorated = ManagerFrameOf(*frame);
    ASSERT_TRUE(decorated) << "the main window has no frame of the window manager";
    const int titleHeight = ClientTopOf(*frame) - decorated->y;
    ASSERT_GT(titleHeight, 8) << "no title bar";

    wxUIActionSimulator sim;
    bool clicked = false;
    int ticks = 0, positionAtClick = -1;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        plat::WxProgressDialog* status = StatusOnScreen();
        if (!status || clicked || ++ticks < 3) return;
        clicked = true;
        positionAtClick = status->position();
        // The close button, at the right end of the title bar.
        const wxPoint close(decorated->GetRight() - titleHeight / 2,
                            decorated->y + titleHeight / 2);
        guitest::SaveScreenshot(guitest::Screenshot(*frame), "ravok2_close_during_run.png");
        sim.MouseMove(close);
        guitest::YieldFor(60);
        sim.MouseClick();
    });
    timer.Start(25);
    prompter.ExpectMessage(plat::Answer::Ok);  // the report
    MenuCommand(*frame, ids::kCreateRouteTerrain);
    EXPECT_TRUE(guitest::YieldUntil([&] { return prompter.remaining() == 0; }, 60000))
        << "the run showed no report";
    timer.Stop();
    ASSERT_TRUE(clicked) << "the run ended before the close button could be clicked";
    EXPECT_LT(positionAtClick, 50);
    EXPECT_EQ(prompter.MessageTexts(),
              std::vector<std::string>{"49 tiles updated, 0 tiles skipped"})
        << "the run did not finish and report";
    EXPECT_TRUE(guitest::YieldUntil([&] { return !frame; }, 5000))
        << "the program stayed open after the run";
    Finish(app, frame);
}

// Return in Select MSTS Route confirms the chosen route, as OK does.
TEST(Ravok2Desktop, ReturnConfirmsTheRouteChooser) {
    test_support::TempFolder dir("ravok2_chooser_return");
    Fixture f(dir.path());
    plat::ScriptedPrompter prompter([](const std::string& m) { ADD_FAILURE() << m; });
    ravok::Ravok2WxApp* app = nullptr;
    wxWeakRef<ravok::CMainFrame> frame(Start(app, f, {}, &prompter));
    ASSERT_TRUE(frame);
    wxUIActionSimulator sim;
    bool pressed = false;
    wxTimer timer;
    int ticks = 0;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        ravok::CRouteChooserDlg* chooser = nullptr;
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<ravok::CRouteChooserDlg*>(w); d && d->IsModal()) chooser = d;
        if (!chooser || !chooser->IsShownOnScreen() || ++ticks < 4) return;
        if (pressed) {
            // Return did nothing to it: Cancel is clicked, so the test does not wait for
            // ever.
            if (ticks == 80)
                guitest::ClickAt(sim, guitest::CentreOf(*chooser->FindWindow(wxID_CANCEL)));
            return;
        }
        pressed = true;
        // The person opens the list with a click and closes it again with Escape: the
        // list has the keyboard.
        sim.MouseMove(guitest::CentreOf(*chooser->routeList()));
        guitest::YieldFor(60);
        sim.MouseClick();
        // A hand's pause while the list opens (GTK tells no one), then Escape closes it.
        guitest::YieldFor(300);
        sim.Char(WXK_ESCAPE);
        guitest::YieldFor(200);  // the list's closing reaches the screen
        guitest::SaveScreenshot(guitest::Screenshot(*chooser), "ravok2_chooser_before_return.png");
        PointAt(sim, *chooser);
        sim.Char(WXK_RETURN);
    });
    timer.Start(50);
    MenuCommand(*frame, ids::kSelectRoute);
    EXPECT_TRUE(guitest::YieldUntil([&] { return pressed && ChooserGone(); }, 20000))
        << "the route chooser stayed open";
    timer.Stop();
    ASSERT_TRUE(pressed);
    EXPECT_EQ(app->state().routeTileCount(), 4) << "Return did not choose the route";
    EXPECT_EQ(fs::path(app->state().routeFolder).filename(), "Demo");
    Finish(app, frame);
}

// How far the centre of `dialog` lies from the centre of `frame`, on the screen.
wxPoint OffCentre(wxWindow& dialog, wxWindow& frame) {
    return guitest::CentreOf(dialog) - guitest::CentreOf(frame);
}

// About and Select MSTS Route open centred on the main window, wherever it is, also the
// chooser's first opening of the run.
TEST(Ravok2Desktop, AboutAndTheRouteChooserOpenCentredOnTheMainWindow) {
    for (const bool managed : {false, true}) {
        SCOPED_TRACE(managed ? "with a window manager" : "without a window manager");
        Desktop desktop(managed);
        test_support::TempFolder dir("ravok2_centred");
        Fixture f(dir.path());
        plat::ScriptedPrompter prompter([](const std::string& m) { ADD_FAILURE() << m; });
        ravok::Ravok2WxApp* app = nullptr;
        wxWeakRef<ravok::CMainFrame> frame(Start(app, f, {}, &prompter));
        ASSERT_TRUE(frame);
        ASSERT_TRUE(desktop.Ready(*frame));
        frame->SetSize(wxRect(420, 300, 900, 650));
        ASSERT_TRUE(guitest::YieldUntil(
            [&] { return std::abs(frame->GetScreenPosition().x - 420) < 40; }, 3000))
            << "the main window did not move";
        // A window manager may still configure the moved window once more; the dialogs'
        // places are measured against where it ends.
        guitest::YieldFor(200);

        std::vector<std::pair<std::string, wxPoint>> seen;
        wxTimer timer;
        int ticks = 0;
        bool busy = false;  // the click below lets the timer in again
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (busy) return;
            for (wxWindow* w : wxTopLevelWindows) {
                auto* d = dynamic_cast<wxDialog*>(w);
                if (!d || !d->IsModal() || !d->IsShownOnScreen() || ++ticks < 6) continue;
                ticks = 0;
                const std::string title(d->GetTitle().utf8_str());
                seen.emplace_back(title, OffCentre(*d, *frame));
                guitest::SaveScreenshot(guitest::Screenshot(*frame),
                                        std::string("ravok2_centred_") +
                                            (title == "About RAVOK" ? "about" : "chooser") +
                                            (managed ? "_wm" : "") + ".png");
                busy = true;
                const bool clicked = guitest::ClickCloseButton(*d);
                busy = false;
                if (!clicked) ADD_FAILURE() << title << " has no button to close it";
                return;
            }
        });
        timer.Start(50);
        wxUIActionSimulator sim;
        const std::optional<wxRect> about = guitest::ToolScreenRect(
            *frame->GetToolBar(),
            frame->GetToolBar()->GetToolPos(plat::WxIdForCommand(ids::kAppAbout)));
        ASSERT_TRUE(about);
        sim.MouseMove(about->GetPosition() + wxPoint(about->width / 2, about->height / 2));
        guitest::YieldFor(60);
        sim.MouseClick();
        ASSERT_TRUE(guitest::YieldUntil([&] { return seen.size() == 1; }, 5000))
            << "About did not open";
        ASSERT_TRUE(guitest::YieldUntil([&] { return !guitest::OpenModal<wxDialog>(); }, 5000))
            << "About stayed open";
        MenuCommand(*frame, ids::kSelectRoute);
        EXPECT_TRUE(guitest::YieldUntil(
            [&] { return seen.size() == 2 && !guitest::OpenModal<wxDialog>(); }, 10000))
            << "the route chooser did not open and close";
        timer.Stop();
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0].first, "About RAVOK");
        EXPECT_EQ(seen[1].first, "Select MSTS Route");
        for (const auto& [title, off] : seen) {
            SCOPED_TRACE(title);
            // Within a title bar's height: a window manager puts its frame around it.
            EXPECT_LE(std::abs(off.x), 30) << "opened " << off.x << " px off the centre";
            EXPECT_LE(std::abs(off.y), 40) << "opened " << off.y << " px off the centre";
        }
        Finish(app, frame);
    }
}

// Declining the height question of an XYZ file leaves an untitled, empty document over
// which the route's tiles are still drawn.
TEST(Ravok2Desktop, DecliningTheHeightQuestionLeavesAnUntitledDocumentWithTheRoute) {
    test_support::TempFolder dir("ravok2_xyz_declined");
    Fixture f(dir.path());
    const fs::path xyz = dir.path() / "points.xyz";
    std::ofstream(xyz) << "500000 5000000 10\n500000 5000010 11\n";
    plat::ScriptedPrompter prompter([](const std::string& m) { ADD_FAILURE() << m; });
    ravok::Ravok2WxApp* app = nullptr;
    wxWeakRef<ravok::CMainFrame> frame(Start(app, f, {f.gridFile.string()}, &prompter));
    ASSERT_TRUE(frame);
    SelectDemoRoute(*app, *frame);
    ASSERT_EQ(frame->GetTitle(), "urseren.rvk - RAVOK");
    const auto redPixels = [&] {
        const wxImage shot = guitest::RepaintedScreenshot(*frame->view());
        int red = 0;
        for (int y = 0; y < shot.GetHeight(); ++y)
            for (int x = 0; x < shot.GetWidth(); ++x)
                if (shot.GetRed(x, y) == 255 && shot.GetGreen(x, y) == 0 && shot.GetBlue(x, y) == 0)
                    ++red;
        return std::make_pair(red, shot);
    };
    // After New the route's outlines stand alone in the view: what a declined file must
    // leave too.
    wxUIActionSimulator sim;
    bool cancelled = false;
    wxTimer timer;
    int ticks = 0;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* w : wxTopLevelWindows) {
            auto* d = dynamic_cast<ravok::CHeightScaleDlg*>(w);
            if (!d || !d->IsModal() || !d->IsShownOnScreen() || ++ticks < 4 || cancelled) continue;
            cancelled = true;
            wxWindow* cancel = d->FindWindow(wxID_CANCEL);
            ASSERT_TRUE(cancel);
            sim.MouseMove(guitest::CentreOf(*cancel));
            guitest::YieldFor(60);
            sim.MouseClick();
            return;
        }
    });
    timer.Start(50);
    prompter.ExpectOpen({xyz.string()});
    PointAt(sim, *frame->view());
    sim.Char('o', wxMOD_CONTROL);
    ASSERT_TRUE(guitest::YieldUntil([&] { return cancelled; }, 5000))
        << "no height question; open questions left " << prompter.remaining();
    ASSERT_TRUE(guitest::YieldUntil(
        [&] {
            for (wxWindow* w : wxTopLevelWindows)
                if (dynamic_cast<ravok::CHeightScaleDlg*>(w) && w->IsShown()) return false;
            return true;
        },
        3000));
    timer.Stop();
    EXPECT_FALSE(app->document().grid().IsLoaded());
    EXPECT_EQ(frame->GetTitle(), "Untitled - RAVOK");
    const auto [declined, declinedShot] = redPixels();
    guitest::SaveScreenshot(declinedShot, "ravok2_xyz_declined.png");
    {
        // New's command reaches the view or, past it, the frame.
        const guitest::EventCount<wxCommandEvent> atView(*frame->view(), wxEVT_MENU);
        const guitest::EventCount<wxCommandEvent> atFrame(*frame, wxEVT_MENU);
        sim.Char('n', wxMOD_CONTROL);
        ASSERT_TRUE(guitest::YieldUntil([&] { return atView.count() + atFrame.count() > 0; }))
            << "Ctrl+N ran no command";
    }
    const auto [afterNew, newShot] = redPixels();
    ASSERT_GT(afterNew, 20) << "no route outlines after New";
    EXPECT_GE(declined, afterNew / 2) << "the route outlines vanished";
    Finish(app, frame);
}

}  // namespace
