/*
 * Drives the editor's real start through the shared TilvaneWxApp, with a command line and prompter
 * supplied by the test, and checks what a start leaves behind. Start sets those inputs, Run calls
 * OnInit and waits for the map view's first paint, and Close or the destructor ends the run, so
 * each test holds one Start at a time. The tests share the settings file at
 * FileSettingsStore::DefaultPath() and tilvane.log in the working directory. A test that needs a
 * set window placement writes it first and, under the window manager, puts back any values that
 * were stored before.
 */
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>
#include <memory>

#include <wx/splitter.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include "editor/app/document/wx/route_stat_dialog.h"
#include "editor/app/frame/wx/main_frame.h"
#include "editor/app/map_view/wx/tilvane_view.h"
#include "editor/app/start/wx/tilvane_wx_app.h"
#include "editor/app/state/command_ids.h"
#include "editor/app/state/tilvane_app.h"
#include "platform/files/write_steps.h"
#include "platform/prompts.h"
#include "platform/settings/settings_store.h"
#include "platform/wx/wx_command_ids.h"

#include "support/modal_step.h"
#include "support/real_input.h"
#include "support/wx_gui_test.h"
#include "support/x11_windows.h"

namespace {

using tilvane::CMainFrame;
using tilvane::TilvaneWxApp;

// Reads the whole log as bytes; if the file cannot be opened, the stream fails and the two
// iterators are equal, so the result is an empty string.
std::string LogText() {
    std::ifstream in(std::filesystem::current_path() / "tilvane.log", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The program's start as main() runs it; the test's own command line and prompts.
struct Start {
    // Any message the program shows that was not expected becomes a test failure carrying its
    // text; cases that expect one call ExpectMessage before Run.
    plat::ScriptedPrompter prompter{[](const std::string& m) { ADD_FAILURE() << m; }};
    // The app object is shared by every test, so whatever is set on it here is reset in the
    // destructor.
    TilvaneWxApp* app = tilvane::GetTilvaneWxApp();
    wxWeakRef<CMainFrame> frame;

    // An empty argument list starts as with no command line.
    explicit Start(std::vector<std::string> arguments = {}) {
        app->UsePrompter(&prompter);
        app->UseCommandLine(std::move(arguments));
    }
    // Destroys a frame still alive after a failed assertion and waits for the weak reference to
    // clear, then puts back the default prompter, command line, display depth and view creation
    // for the next test.
    ~Start() {
        if (frame) frame->Destroy();
        guitest::YieldUntil([&] { return !frame; });
        app->UsePrompter(nullptr);
        app->UseCommandLine({});
        app->UseDisplayDepth({});
        app->FailViewCreationForTests(false);
    }
    // Returns OnInit's result; the paint wait runs only when OnInit succeeded and left a main
    // frame.
    bool Run() {
        const bool ok = app->OnInit();
        frame = app->mainFrame();
        if (ok && frame) {
            guitest::WaitForPaint(guitest::PaintedFlag(*frame->mapView()), *frame, 200);
        }
        return ok;
    }
    // The end of a run: the window closes, then the program's exit.
    void Close() {
        // Waits for the frame to be gone before OnExit, so the exit runs after the window's own
        // closing; the frame must still exist when this is called.
        frame->Close();
        guitest::YieldUntil([&] { return !frame; });
        app->OnExit();
    }
};

plat::Profile TilvaneProfile(plat::FileSettingsStore& store) {
    return plat::Profile(store, "Tilvane");
}

// The first run checks the log and moves the window and sash; the second run must come back with
// the same rect and sash, read from what the first run's end stored.
TEST(TilvaneStartup, ANormalStartLogsItsStepsAndASecondStartRestoresTheLayout) {
    wxRect placed;
    int sash = 0;
    {
        Start s;
        ASSERT_TRUE(s.Run());
        ASSERT_TRUE(s.frame);
        EXPECT_TRUE(s.prompter.MessageTexts().empty());
        const std::string log = LogText();
        // rfind from position 0 finds only a match at the very start, so this checks that the log
        // begins with these lines.
        EXPECT_EQ(log.rfind("Tilvane log\nInitialization complete\nRegistry data located\n"
                            "MSTS path:/",
                            0),
                  0u)
            << log;
        EXPECT_NE(log.find("\ntsection.dat loaded\nsectioncount:5 shapecount:3\n\n"
                           "shell processed\nUI initialized\n"),
                  std::string::npos)
            << log;
        // "UI initialized\n" is 15 characters, so the log must end with that line.
        EXPECT_EQ(log.substr(log.size() - 15), "UI initialized\n");

        // The user moves the window and drags the splitter's bar down with the mouse, once
        // the server has the window at its new place and the window has been laid out
        // at its new size.
        const wxRect moved(120, 80, 1100, 820);
        {
            const guitest::EventCount<wxSizeEvent> resized(*s.frame, wxEVT_SIZE);
            // If the frame already has the new size, SetSize may send no size event, so the wait
            // accepts either a size event or an unchanged size.
            const bool sized = s.frame->GetSize() == moved.GetSize();
            s.frame->SetSize(moved);
            ASSERT_TRUE(guitest::YieldUntil([&] {
                return (sized || resized.count() > 0) &&
                       s.frame->GetScreenPosition() == moved.GetPosition();
            }))
                << "the window did not move";
        }
        wxSplitterWindow* split = s.frame->splitter();
        const int before = split->GetSashPosition();
        // The grab point is halfway across the splitter and in the middle of the sash's thickness,
        // measured from the sash position.
        const wxPoint grab = split->ClientToScreen(
            wxPoint(split->GetSize().x / 2, before + split->GetSashSize() / 2));
        const guitest::EventCount<wxMouseEvent> released(*split, wxEVT_LEFT_UP);
        wxUIActionSimulator sim;
        sim.MouseMove(grab);
        guitest::YieldFor(60);
        sim.MouseDown();
        guitest::YieldFor(60);
        // Nine moves of 10 each take the pointer 90 below the grab point; the sash only has to
        // move more than 40 to pass.
        for (int dy = 10; dy <= 90; dy += 10) {
            sim.MouseMove(grab + wxPoint(0, dy));
            guitest::YieldFor(30);
        }
        sim.MouseUp();
        EXPECT_TRUE(guitest::YieldUntil([&] { return released.count() > 0; }))
            << "the bar never saw the button go up";
        sash = split->GetSashPosition();
        EXPECT_GT(sash, before + 40) << "the drag moved the bar";
        placed = s.frame->GetRect();
        guitest::SaveScreenshot(guitest::Screenshot(*s.frame), "tilvane_startup_first.png");

        // The end writes the window's layout once and the settings once, each in the
        // steps a single value's write takes, not once a value.
        // A static for the observer, which captures nothing; set here, since a repeated
        // run of the test would find the count of the run before.
        static int steps;
        // Reset before each measurement: first one value's write, then the whole close.
        steps = 0;
        // The previous observer is kept and put back after Close so code later in the process
        // counts as before.
        const plat::WriteStepObserver old = plat::SetWriteStepObserver([] { ++steps; });
        plat::FileSettingsStore file(plat::FileSettingsStore::DefaultPath());
        // Writing the splitter once gives the step count of a single value; it writes the same
        // sash value the close is about to store.
        TilvaneProfile(file).WriteProfileInt("mainframe", "splitter", sash);
        const int oneValue = steps;
        steps = 0;
        s.Close();
        plat::SetWriteStepObserver(old);
        EXPECT_GT(oneValue, 0);
        // Two single-value writes' worth: one for the layout and one for the settings.
        EXPECT_EQ(steps, 2 * oneValue);
    }
    plat::FileSettingsStore store(plat::FileSettingsStore::DefaultPath());
    // Read after the first Start is destroyed: the stored sash is the dragged one, and the end
    // also stored minmax and the distance units.
    EXPECT_EQ(TilvaneProfile(store).GetProfileInt("mainframe", "splitter", -1), sash);
    EXPECT_EQ(TilvaneProfile(store).GetProfileInt("mainframe", "minmax", -1), 1);
    EXPECT_EQ(TilvaneProfile(store).GetProfileInt("generalsettings", "distunits", -1), 2)
        << "the settings were written at the end";

    Start again;
    ASSERT_TRUE(again.Run());
    // Waited for first, since the restored layout may take a few events to arrive; the checks that
    // follow print the actual values if the wait ran out.
    EXPECT_TRUE(guitest::YieldUntil([&] {
        return again.frame->GetRect() == placed &&
               again.frame->splitter()->GetSashPosition() == sash;
    }));
    EXPECT_EQ(again.frame->GetRect(), placed);
    EXPECT_EQ(again.frame->splitter()->GetSashPosition(), sash);
    guitest::SaveScreenshot(guitest::Screenshot(*again.frame), "tilvane_startup_second.png");
}

// On a desktop the window manager places a new window as it likes unless the program
// asks for its place before the window is shown: the window the user moved comes back
// where it was, and as large.
TEST(TilvaneStartup, UnderAWindowManagerASecondStartRestoresTheMovedWindowsPlace) {
    guitest::WindowManager wm;
    ASSERT_TRUE(wm.started()) << "no window manager (openbox) to run";
    // The first start's place, stored as an earlier run left it; the layout the tests
    // before left is put back at the end. (A window manager keeps a window wholly on the
    // screen, so the move stays inside it.)
    const char* const kPlace[] = {"minmax", "left", "top", "right", "bottom"};
    std::vector<int> before;
    {
        plat::FileSettingsStore store(plat::FileSettingsStore::DefaultPath());
        plat::Profile profile = TilvaneProfile(store);
        for (const char* name : kPlace)
            before.push_back(profile.GetProfileInt("mainframe", name, -1));
        // Right minus left and bottom minus top give the 1024 by 768 size the first start is
        // expected to show at 100,60.
        const int first[] = {1, 100, 60, 1124, 828};
        for (std::size_t i = 0; i < std::size(kPlace); ++i)
            profile.WriteProfileInt("mainframe", kPlace[i], first[i]);
    }
    wxRect placed;
    {
        Start s;
        ASSERT_TRUE(s.Run());
        ASSERT_TRUE(wm.Manages(*s.frame)) << "the window manager did not take the window";
        // At the stored place, where the manager's own move starts from.
        ASSERT_TRUE(guitest::YieldUntil(
            [&] { return s.frame->GetRect() == wxRect(100, 60, 1024, 768); }, 5000))
            << s.frame->GetRect().x << "," << s.frame->GetRect().y;
        // This rect shadows the vector of earlier stored values inside this block.
        const wxRect before = s.frame->GetRect();
        // Alt and a drag: the window manager's own move.
        wxUIActionSimulator sim;
        // The drag starts inside the map view, well away from the manager's frame and title bar.
        const wxPoint grab = s.frame->mapView()->GetScreenPosition() + wxPoint(120, 120);
        sim.MouseMove(grab);
        guitest::YieldFor(60);
        // Alt held with the button makes the drag the window manager's move rather than one the
        // program sees.
        sim.KeyDown(WXK_ALT);
        guitest::YieldFor(60);
        sim.MouseDown();
        // Ten steps of 17 by 11 end the pointer at 170,110 from the grab point, the move the wait
        // below expects of the window.
        for (int step = 1; step <= 10; ++step) {
            guitest::YieldFor(40);
            sim.MouseMove(grab + wxPoint(17 * step, 11 * step));
        }
        guitest::YieldFor(60);
        sim.MouseUp();
        sim.KeyUp(WXK_ALT);
        ASSERT_TRUE(guitest::YieldUntil(
            [&] { return s.frame->GetPosition() == before.GetPosition() + wxPoint(170, 110); },
            5000))
            << "the window did not move: " << s.frame->GetPosition().x << ","
            << s.frame->GetPosition().y;
        // The rect after the manager's move is what the second start must restore.
        placed = s.frame->GetRect();
        guitest::SaveScreenshot(guitest::Screenshot(*s.frame), "tilvane_wm_moved.png");
        s.Close();
    }
    Start again;
    ASSERT_TRUE(again.Run());
    ASSERT_TRUE(wm.Manages(*again.frame));
    EXPECT_TRUE(guitest::YieldUntil([&] { return again.frame->GetRect() == placed; }, 5000))
        << again.frame->GetRect().x << "," << again.frame->GetRect().y << " "
        << again.frame->GetRect().width << "x" << again.frame->GetRect().height << " instead of "
        << placed.x << "," << placed.y << " " << placed.width << "x" << placed.height;
    again.Close();
    // The manager is stopped before the earlier placement is written back.
    wm.Stop();
    plat::FileSettingsStore store(plat::FileSettingsStore::DefaultPath());
    plat::Profile profile = TilvaneProfile(store);
    // A value read as -1 was absent before, so it is not written back.
    for (std::size_t i = 0; i < std::size(kPlace); ++i)
        if (before[i] != -1) profile.WriteProfileInt("mainframe", kPlace[i], before[i]);
}

TEST(TilvaneStartup, EachFailedStartEndsWithoutAWindowAndWritesOnlySettingsItRead) {
    const std::string depth =
        "Tilvane must be run in an unpaletted resolution of 16, 24 or 32 bits per pixel.\n"
        "Please adjust your Control Panel display settings and restart Tilvane.";
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        // A nonzero depth is injected in place of the real display depth; zero leaves the real one
        // in use.
        int displayDepth;  // 0: the real one
        bool failViews;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"a route's file on the command line", {"/home/me/Routes/Demo/Demo.trk"}, 0, false, {}},
        {"a print request", {"-p"}, 0, false, {}},
        {"a paletted display", {}, 8, false, {depth}},
        {"views that cannot be made", {}, 0, true, {"Failed to create empty document."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The window's place from an earlier run.
        const std::pair<const char*, int> placement[] = {
            {"top", 111}, {"bottom", 722}, {"left", 122}, {"right", 911}};
        {
            plat::FileSettingsStore store(plat::FileSettingsStore::DefaultPath());
            // A distance-units value of 4 that differs from the value the normal start stores, so
            // its survival shows the failed start did not overwrite it.
            TilvaneProfile(store).WriteProfileInt("generalsettings", "distunits", 4);
            for (const auto& [name, value] : placement)
                TilvaneProfile(store).WriteProfileInt("mainframe", name, value);
        }
        Start s(c.arguments);
        if (c.displayDepth) s.app->UseDisplayDepth([d = c.displayDepth] { return d; });
        s.app->FailViewCreationForTests(c.failViews);
        // One Ok answer is queued for each expected message, so the paletted-display and
        // view-failure cases can get past their prompts.
        for (std::size_t i = 0; i < c.messages.size(); ++i)
            s.prompter.ExpectMessage(plat::Answer::Ok);
        EXPECT_FALSE(s.Run());
        EXPECT_EQ(s.prompter.MessageTexts(), c.messages);
        // The wait's result is ignored; the check below reports a window that stays.
        guitest::YieldUntil([] { return wxTopLevelWindows.empty(); });
        EXPECT_TRUE(wxTopLevelWindows.empty()) << "no window stays";
        plat::FileSettingsStore store(plat::FileSettingsStore::DefaultPath());
        EXPECT_EQ(TilvaneProfile(store).GetProfileInt("generalsettings", "distunits", -1), 4)
            << "the user's own value survives";
        // The failed start is expected to have written angle units as 6, showing the settings it
        // read were written back.
        EXPECT_EQ(TilvaneProfile(store).GetProfileInt("generalsettings", "angleunits", -1), 6)
            << "the settings read were written back";
        for (const auto& [name, value] : placement)
            EXPECT_EQ(TilvaneProfile(store).GetProfileInt("mainframe", name, -1), value)
                << "the stored placement survives: " << name;
    }
}

TEST(TilvaneStartup, TheSwitchMakesTheTrackEditorAvailableAndRouteStatsShowsItsBox) {
    // Runs with the "/qadri" switch as its only argument.
    Start s({"/qadri"});
    ASSERT_TRUE(s.Run());
    EXPECT_EQ(tilvane::TheApp().settings.trackEditorEnabled, 1);
    // Runs the menu update handlers so the enabled and checked states below reflect the current
    // state.
    s.frame->DoMenuUpdates();
    wxMenuBar* bar = s.frame->GetMenuBar();
    EXPECT_TRUE(bar->IsEnabled(plat::WxIdForCommand(tilvane::ids::kWayforgeEditor)));
    EXPECT_TRUE(bar->IsChecked(plat::WxIdForCommand(tilvane::ids::kTilvaneEditor)));
    EXPECT_TRUE(bar->IsEnabled(plat::WxIdForCommand(tilvane::ids::kRouteStats)));

    std::string shown;
    wxString caption;
    // While the Route Stats box is modal, the callback copies its text and caption, saves a
    // screenshot and ends it with OK so the menu pick returns.
    guitest::WhileModal<tilvane::CRouteStatDlg> look([&](tilvane::CRouteStatDlg& d) {
        shown = d.edit()->GetValue().utf8_string();
        caption = d.GetTitle();
        guitest::SaveScreenshot(guitest::Screenshot(d), "tilvane_route_stats.png");
        d.EndModal(wxID_OK);
    });
    // View > Route Stats, from the keyboard.
    ASSERT_TRUE(guitest::GiveKeyboardTo(*s.frame->mapView()));
    ASSERT_TRUE(guitest::PickFromMenu(*s.frame, tilvane::ids::kRouteStats));
    EXPECT_TRUE(guitest::YieldUntil([&] { return look.ran(); }, 5000));
    EXPECT_EQ(caption, "Route Stats");
    // The empty first document: no route yet.
    EXPECT_EQ(shown,
              "Path: \nTrack Length:: 0.00 meters\nRoad Length:: 0.00 meters\n"
              "Standard Terrain Tiles:: 0 \nDistant Mountain Tiles:: 0 \nMarkers:: 0 \n"
              "Textures referenced:: 0 \n\n");
}

TEST(TilvaneStartup, TheStatusBarShowsCapsLockWhileItIsOn) {
    Start s;
    ASSERT_TRUE(s.Run());
    wxStatusBar* bar = s.frame->GetStatusBar();
    ASSERT_EQ(bar->GetFieldsCount(), 4);
    // The starting Caps Lock state decides which text each press should show, and the second press
    // leaves the key as it was found.
    const bool wasOn = wxGetKeyState(WXK_CAPITAL);
    wxUIActionSimulator sim;
    auto press = [&] {
        sim.KeyDown(WXK_CAPITAL);
        sim.KeyUp(WXK_CAPITAL);
    };
    press();
    // Field 1 of the four shows "CAP" while Caps Lock is on and is empty while it is off.
    EXPECT_TRUE(guitest::YieldUntil([&] { return bar->GetStatusText(1) == (wasOn ? "" : "CAP"); }))
        << "\"" << bar->GetStatusText(1) << "\"";
    guitest::SaveScreenshot(guitest::Screenshot(*s.frame), "tilvane_caps_lock.png");
    press();
    EXPECT_TRUE(guitest::YieldUntil([&] { return bar->GetStatusText(1) == (wasOn ? "CAP" : ""); }));
}

}  // namespace
