// The first dialogs of a run under a window manager (openbox): About and the route
// chooser opened right after the start open centred on the main window, which is where
// the last run left it. Where each window is comes from the X server, not from wx.

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include "editor/app/bars/wx/main_tool_bar.h"
#include "editor/app/frame/wx/main_frame.h"
#include "editor/app/start/wx/tilvane_wx_app.h"
#include "editor/app/state/command_ids.h"
#include "platform/prompts.h"
#include "platform/settings/settings_store.h"

#include "support/modal_step.h"
#include "support/real_input.h"
#include "support/wx_gui_test.h"
#include "support/x11_windows.h"

namespace {

// The window's own X window on the screen (inside the manager's frame).
wxRect OnTheScreen(wxWindow& window) {
    const guitest::x11::Window xid = guitest::XWindowOf(window);
    const std::optional<wxRect> geometry = guitest::x11::Geometry(xid);
    if (!geometry) return {};
    return wxRect(guitest::x11::ScreenOrigin(xid), geometry->GetSize());
}

wxPoint Centre(const wxRect& r) {
    return wxPoint(r.x + r.width / 2, r.y + r.height / 2);
}

std::string Text(const wxRect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

struct Seen {
    std::string title;
    wxRect dialog, frame;
};

TEST(TilvaneFirstDialogs, AboutAndTheRouteChooserOpenCentredOnTheStoredMainWindow) {
    guitest::WindowManager wm;
    ASSERT_TRUE(wm.started()) << "no window manager (openbox) to run";
    ASSERT_TRUE(wm.Running()) << "the window manager did not take the screen";
    // Stored by an earlier run: a window off the screen's centre, on a large screen.
    const char* const kPlace[] = {"minmax", "left", "top", "right", "bottom"};
    const int stored[] = {1, 120, 90, 1020, 690};
    std::vector<int> before;
    {
        plat::FileSettingsStore store(plat::FileSettingsStore::DefaultPath());
        plat::Profile profile(store, "Tilvane");
        for (const char* name : kPlace)
            before.push_back(profile.GetProfileInt("mainframe", name, -1));
        for (std::size_t i = 0; i < std::size(kPlace); ++i)
            profile.WriteProfileInt("mainframe", kPlace[i], stored[i]);
    }
    plat::ScriptedPrompter prompter([](const std::string& m) { ADD_FAILURE() << m; });
    tilvane::TilvaneWxApp* app = tilvane::GetTilvaneWxApp();
    app->UsePrompter(&prompter);
    app->UseCommandLine({});
    ASSERT_TRUE(app->OnInit());
    wxWeakRef<tilvane::CMainFrame> frame(app->mainFrame());
    ASSERT_TRUE(frame);
    ASSERT_TRUE(guitest::YieldUntil([&] { return frame->IsShownOnScreen(); }));

    std::vector<Seen> seen;
    wxTimer timer;
    int ticks = 0;
    bool busy = false;  // the click below lets the timer in again
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (busy) return;
        for (wxWindow* w : wxTopLevelWindows) {
            auto* d = dynamic_cast<wxDialog*>(w);
            if (!d || !d->IsModal() || !d->IsShownOnScreen() || ++ticks < 10) continue;
            ticks = 0;
            seen.push_back(
                {std::string(d->GetTitle().utf8_str()), OnTheScreen(*d), OnTheScreen(*frame)});
            guitest::SaveScreenshot(guitest::Screenshot(*frame),
                                    d->GetTitle() == "About Tilvane"
                                        ? "tilvane_first_about_centred.png"
                                        : "tilvane_first_chooser_centred.png");
            busy = true;
            const bool clicked = guitest::ClickCloseButton(*d);
            busy = false;
            if (!clicked) {
                ADD_FAILURE() << d->GetTitle() << " has no button to close it";
                d->EndModal(wxID_CANCEL);
            }
            return;
        }
    });
    timer.Start(50);
    // At once, as a person does who came for the About box or for a route: About, then
    // New Edit Session, from the tool bar as soon as it is on the screen.
    wxToolBar& bar = *frame->mainToolBar();
    wxUIActionSimulator sim;
    for (const int command : {tilvane::ids::kAppAbout, tilvane::ids::kFileNew}) {
        SCOPED_TRACE(command);
        const std::size_t before = seen.size();
        ASSERT_TRUE(guitest::YieldUntil([&] {
            return guitest::ToolScreenRect(bar, bar.GetToolPos(plat::WxIdForCommand(command)))
                .has_value();
        }));
        guitest::ClickTool(sim, bar, command);
        ASSERT_TRUE(guitest::YieldUntil(
            [&] { return seen.size() > before && !guitest::OpenModal<wxDialog>(); }, 10000))
            << "the dialog did not open and close";
    }
    timer.Stop();

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].title, "About Tilvane");
    EXPECT_EQ(seen[1].title, "Select Route");
    const wxPoint storedCentre(570, 390);
    for (const Seen& s : seen) {
        SCOPED_TRACE(s.title);
        const wxPoint off = Centre(s.dialog) - Centre(s.frame);
        // Within a title bar's height: the manager's frames around both.
        EXPECT_LE(std::abs(off.x), 30) << Text(s.dialog) << " over the window at " << Text(s.frame);
        EXPECT_LE(std::abs(off.y), 40) << Text(s.dialog) << " over the window at " << Text(s.frame);
        const wxPoint fromStored = Centre(s.dialog) - storedCentre;
        EXPECT_LE(std::abs(fromStored.x), 30) << "the window is not where it was left";
        EXPECT_LE(std::abs(fromStored.y), 40) << "the window is not where it was left";
    }

    frame->Close();
    guitest::YieldUntil([&] { return !frame; });
    app->OnExit();
    app->UsePrompter(nullptr);
    plat::FileSettingsStore store(plat::FileSettingsStore::DefaultPath());
    plat::Profile profile(store, "Tilvane");
    for (std::size_t i = 0; i < std::size(kPlace); ++i)
        if (before[i] != -1) profile.WriteProfileInt("mainframe", kPlace[i], before[i]);
}

}  // namespace
