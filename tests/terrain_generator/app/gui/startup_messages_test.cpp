// A start of the terrain generator prints nothing of GTK's on the terminal: no warning
// and no critical message comes from the program's own windows, bare on the X server and
// under a window manager (openbox), which takes the first window of a run through
// another road.
#include <memory>
#include <optional>
#include <string>

#include <wx/weakref.h>

#include "terrain_generator/app/gui/ravok2_test_start.h"
#include "terrain_generator/app/wx/main_frame.h"
#include "terrain_generator/app/wx/ravok2_view.h"
#include "terrain_generator/app/wx/ravok2_wx_app.h"

#include "support/gtk_messages.h"
#include "support/wx_gui_test.h"
#include "support/x11_windows.h"

namespace {

TEST(Ravok2StartupMessages, AStartPrintsNoGtkWarningBareOrUnderAWindowManager) {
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

        ravok::Ravok2WxApp* app = ravok::testing::PrepareStart();
        ASSERT_TRUE(app);
        ASSERT_TRUE(app->OnInit());
        wxWeakRef<ravok::CMainFrame> frame(app->mainFrame());
        ASSERT_TRUE(frame);
        const std::shared_ptr<bool> painted = guitest::PaintedFlag(*frame->view());
        // Under a manager the window is mapped only once the manager has framed it, which
        // on a loaded machine can take longer than a paint is waited for.
        if (wm) {
            EXPECT_TRUE(wm->Manages(*frame)) << "the window manager did not take the window";
        }
        EXPECT_TRUE(guitest::WaitForPaint(painted, *frame, 500));
        // The window's first layouts after the manager has framed it.
        guitest::YieldFor(500);
        guitest::SaveScreenshot(guitest::Screenshot(*frame), managed
                                                                 ? "ravok2_start_messages_wm.png"
                                                                 : "ravok2_start_messages.png");
        EXPECT_TRUE(messages.heard().empty()) << messages.heardText();

        frame->Destroy();
        guitest::YieldUntil([&] { return !frame; });
        app->ResetState();
    }
}

}  // namespace
