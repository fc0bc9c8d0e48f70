// A start of the editor prints nothing of GTK's on the terminal: no warning and no
// critical message comes from the program's own windows, bare on the X server and under
// a window manager (openbox), which takes the first window of a run through another road.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <wx/weakref.h>

#include "editor/app/frame/wx/main_frame.h"
#include "editor/app/map_view/wx/tilvane_view.h"
#include "editor/app/start/wx/tilvane_wx_app.h"
#include "platform/prompts.h"
#include "platform/settings/settings_store.h"

#include "support/gtk_messages.h"
#include "support/wx_gui_test.h"
#include "support/x11_windows.h"

namespace {

TEST(TilvaneStartupMessages, AStartPrintsNoGtkWarningBareOrUnderAWindowManager) {
    for (const bool managed : {false, true}) {
        SCOPED_TRACE(managed ? "with a window manager" : "without a window manager");
        std::optional<guitest::WindowManager> wm;
        if (managed) {
            wm.emplace();
            ASSERT_TRUE(wm->started()) << "no window manager (openbox) to run";
            // Until the manager has taken the screen: a window mapped before would be
            // shown as on a bare server.
            ASSERT_TRUE(wm->Running()) << "the window manager did not take the screen";
        }
        guitest::GtkMessages messages;
        ASSERT_TRUE(messages.listening());

        plat::ScriptedPrompter prompter([](const std::string& m) { ADD_FAILURE() << m; });
        tilvane::TilvaneWxApp* app = tilvane::GetTilvaneWxApp();
        app->UsePrompter(&prompter);
        app->UseCommandLine({});
        ASSERT_TRUE(app->OnInit());
        wxWeakRef<tilvane::CMainFrame> frame(app->mainFrame());
        ASSERT_TRUE(frame);
        const std::shared_ptr<bool> painted = guitest::PaintedFlag(*frame->mapView());
        // Under a manager the window is mapped only once the manager has framed it, which
        // on a loaded machine can take longer than a paint is waited for.
        if (wm) {
            EXPECT_TRUE(wm->Manages(*frame)) << "the window manager did not take the window";
        }
        EXPECT_TRUE(guitest::WaitForPaint(painted, *frame, 500));
        // The window's first layouts after the manager has framed it.
        guitest::YieldFor(500);
        guitest::SaveScreenshot(guitest::Screenshot(*frame), managed
                                                                 ? "tilvane_start_messages_wm.png"
                                                                 : "tilvane_start_messages.png");
        EXPECT_TRUE(messages.heard().empty()) << messages.heardText();

        frame->Close();
        guitest::YieldUntil([&] { return !frame; });
        app->OnExit();
        app->UsePrompter(nullptr);
    }
}

// The first start of a run under a window manager puts the window where the last run
// left it, as large as it was, and ends storing that place unchanged: wx learns the size
// of the manager's frame only once the window is on the screen.
TEST(TilvaneStartupMessages, UnderAWindowManagerTheFirstStartPutsTheWindowAtItsStoredPlace) {
    guitest::WindowManager wm;
    ASSERT_TRUE(wm.started()) << "no window manager (openbox) to run";
    ASSERT_TRUE(wm.Running()) << "the window manager did not take the screen";
    const char* const kPlace[] = {"minmax", "left", "top", "right", "bottom"};
    const int stored[] = {1, 230, 140, 1130, 790};
    std::vector<int> before;
    {
        plat::FileSettingsStore store(plat::FileSettingsStore::DefaultPath());
        plat::Profile profile(store, "Tilvane");
        for (const char* name : kPlace)
            before.push_back(profile.GetProfileInt("mainframe", name, -1));
        for (std::size_t i = 0; i < std::size(kPlace); ++i)
            profile.WriteProfileInt("mainframe", kPlace[i], stored[i]);
    }
    const wxRect expected(230, 140, 900, 650);
    plat::ScriptedPrompter prompter([](const std::string& m) { ADD_FAILURE() << m; });
    tilvane::TilvaneWxApp* app = tilvane::GetTilvaneWxApp();
    app->UsePrompter(&prompter);
    app->UseCommandLine({});
    ASSERT_TRUE(app->OnInit());
    wxWeakRef<tilvane::CMainFrame> frame(app->mainFrame());
    ASSERT_TRUE(frame);
    ASSERT_TRUE(wm.Manages(*frame)) << "the window manager did not take the window";
    const auto rectText = [&] {
        const wxRect r = frame->GetRect();
        return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) +
               "x" + std::to_string(r.height);
    };
    EXPECT_TRUE(guitest::YieldUntil([&] { return frame->GetRect() == expected; }, 5000))
        << "the window is at " << rectText() << " instead of 230,140 900x650";
    // And stays so once the manager's frame is known and the window has settled.
    guitest::YieldFor(800);
    EXPECT_EQ(frame->GetRect(), expected) << rectText();
    guitest::SaveScreenshot(guitest::Screenshot(*frame), "tilvane_first_start_stored_place.png");
    frame->Close();
    guitest::YieldUntil([&] { return !frame; });
    app->OnExit();
    app->UsePrompter(nullptr);

    plat::FileSettingsStore store(plat::FileSettingsStore::DefaultPath());
    plat::Profile profile(store, "Tilvane");
    std::vector<int> after;
    for (const char* name : kPlace) after.push_back(profile.GetProfileInt("mainframe", name, -1));
    EXPECT_EQ(after, std::vector<int>(std::begin(stored), std::end(stored)))
        << "the run stored another place";
    for (std::size_t i = 0; i < std::size(kPlace); ++i)
        if (before[i] != -1) profile.WriteProfileInt("mainframe", kPlace[i], before[i]);
}

}  // namespace
