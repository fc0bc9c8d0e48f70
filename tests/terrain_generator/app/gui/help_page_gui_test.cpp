// Help Topics as a route builder reaches it, from the Help menu with the keyboard: the
// help page shown through the desktop's launcher, else through the browser the desktop
// registers for web pages, and when nothing can show it, a message that says where the
// page is. The desktop is a stand-in the test sets up; what it received is checked.
#include <filesystem>
#include <string>
#include <vector>

#include <wx/uiaction.h>
#include <wx/weakref.h>

#include "platform/prompts.h"
#include "terrain_generator/app/gui/native_message_box.h"
#include "terrain_generator/app/gui/ravok2_test_start.h"
#include "terrain_generator/app/gui/real_message_boxes.h"
#include "terrain_generator/app/state/command_ids.h"
#include "terrain_generator/app/state/ravok2_app.h"
#include "terrain_generator/app/wx/main_frame.h"
#include "terrain_generator/app/wx/ravok2_view.h"
#include "terrain_generator/app/wx/ravok2_wx_app.h"

#include "support/desktop_stand_in.h"
#include "support/modal_step.h"
#include "support/real_input.h"
#include "support/temp_folder.h"
#include "support/wx_gui_test.h"

namespace {

namespace fs = std::filesystem;
namespace ids = ravok::ids;
using ravok_test::BoxButton;

TEST(HelpPageGui, HelpTopicsShowsThePageInTheBrowserOrSaysWhereItIs) {
    enum class Desktop { Launcher, FailingLauncherAndBrowser, BrowserOnly, Nothing };
    struct Case {
        const char* what;
        Desktop desktop;
        std::vector<std::string> launcher;  // what the launcher stand-in received
        std::vector<std::string> browser;   // what the browser stand-in received
        bool told;                          // the message saying where the page is
    };
    test_support::TempFolder start("ravok2-help");
    const fs::path page = start / "ravok.htm";
    fs::copy_file(fs::path(TEST_SOURCE_DIR) / "../../../../terrain_generator/app/ravok.htm", page);
    const Case cases[] = {
        {"the desktop's launcher", Desktop::Launcher, {page.string()}, {}, false},
        {"a launcher that cannot, then the registered browser",
         Desktop::FailingLauncherAndBrowser,
         {page.string()},
         {"--new-window", page.string()},
         false},
        {"no launcher, the registered browser",
         Desktop::BrowserOnly,
         {},
         {"--new-window", page.string()},
         false},
        {"nothing that opens a page", Desktop::Nothing, {}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        guitest::DesktopStandIn desktop;
        if (c.desktop == Desktop::Launcher) desktop.InstallLauncher();
        if (c.desktop == Desktop::FailingLauncherAndBrowser) desktop.InstallLauncher(4);
        if (c.desktop == Desktop::FailingLauncherAndBrowser || c.desktop == Desktop::BrowserOnly)
            desktop.RegisterBrowser();

        plat::ScriptedPrompter files([](const std::string& m) { ADD_FAILURE() << m; });
        ravok_test::RealMessageBoxes boxes(files);
        ravok::Ravok2WxApp* app = ravok::testing::PrepareStart();
        ASSERT_TRUE(app);
        app->UsePrompter(&boxes);
        ASSERT_TRUE(app->OnInit());
        wxWeakRef<ravok::CMainFrame> frame(app->mainFrame());
        ASSERT_TRUE(frame);
        guitest::WaitForPaint(guitest::PaintedFlag(*frame->view()), *frame, 200);
        // The page of the folder the program was started in.
        app->state().startFolder = start.path().string();
        if (c.told) boxes.Answer(BoxButton::Ok, "ravok2_help_page_not_shown.png");

        wxUIActionSimulator sim;
        sim.MouseMove(guitest::CentreOf(*frame->view()));
        guitest::YieldFor(60);
        ASSERT_TRUE(guitest::GiveKeyboardTo(*frame->view()));
        ASSERT_TRUE(guitest::PickFromMenu(*frame, ids::kHelpTopics)) << "no Help Topics";
        EXPECT_TRUE(guitest::YieldUntil(
            [&] {
                return desktop.Received("xdg-open") == c.launcher &&
                       desktop.Received("stand-in-browser") == c.browser &&
                       boxes.texts.size() == (c.told ? 1u : 0u);
            },
            10000));
        guitest::YieldFor(300);  // time for a second opening or message that must not come
        EXPECT_EQ(desktop.Received("xdg-open"), c.launcher);
        EXPECT_EQ(desktop.Received("stand-in-browser"), c.browser);
        EXPECT_EQ(boxes.texts,
                  c.told ? std::vector<std::string>{"The help file ravok.htm could not be opened."
                                                    "\nOpen this page in a web browser:\n" +
                                                    page.string()}
                         : std::vector<std::string>{});

        frame->Destroy();
        guitest::YieldUntil([&] { return !frame; });
        app->UsePrompter(nullptr);
        app->ResetState();
    }
}

}  // namespace
