/*
 * Drives the running editor through a whole New Edit Session on a demo installation built in a
 * temporary folder. The program starts with a scripted prompter whose callback turns a message
 * into a test failure, Ctrl+N is pressed, and a WhileModal handler answers the route chooser by
 * recording its list and clicking OK. The test then checks the title, the loaded tile and marker
 * counts against the fixture, and the close path: a modified document asks to save, Cancel keeps
 * the frame, and No lets it be destroyed.
 */
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include "editor/app/document/tilvane_doc.h"
#include "editor/app/document/wx/route_chooser_dialog.h"
#include "editor/app/frame/wx/main_frame.h"
#include "editor/app/map_view/wx/tilvane_view.h"
#include "editor/app/start/wx/tilvane_wx_app.h"
#include "editor/app/state/tilvane_app.h"
#include "platform/prompts.h"
#include "tools/fixtures/installation/msts_installation.h"

#include "support/modal_step.h"
#include "support/temp_folder.h"
#include "support/wx_gui_test.h"

namespace {

using tilvane::CDialog_Selectroute;
using tilvane::CMainFrame;

// Runs OnInit on the wx app and waits for the map view's first paint, so later key presses and
// screenshots meet a drawn window; gives nullptr when there is no app or OnInit fails.
CMainFrame* StartProgram() {
    tilvane::TilvaneWxApp* app = tilvane::GetTilvaneWxApp();
    if (!app || !app->OnInit()) return nullptr;
    CMainFrame* frame = app->mainFrame();
    guitest::WaitForPaint(guitest::PaintedFlag(*frame->mapView()), *frame, 0);
    return frame;
}

TEST(NewEditSession, CtrlNOpensTheRouteChooserOnTheDemoAndTheChosenRouteIsShownInTheTitle) {
    test_support::TempFolder dir("tilvane_new_session_gui");
    fixtures::Installation inst;
    std::string error;
    ASSERT_TRUE(
        fixtures::BuildInstallation(dir / "MSTS", fixtures::DemoInstallationOptions(), inst, error))
        << error;

    plat::ScriptedPrompter prompter([](const std::string& m) { ADD_FAILURE() << m; });
    tilvane::TilvaneWxApp* app = tilvane::GetTilvaneWxApp();
    ASSERT_TRUE(app);
    app->UsePrompter(&prompter);
    // The weak reference turns null once the frame is destroyed, which is how the close checks at
    // the end tell Cancel from No.
    wxWeakRef<CMainFrame> frame(StartProgram());
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->GetTitle(), "Untitled - Tilvane");
    // Set after start-up and before Ctrl+N, so the session the keys start looks in the fixture
    // installation.
    tilvane::TheApp().settings.mstsPath = inst.root.string();

    std::vector<std::string> listed;
    wxString chosen;
    {
        // The handler runs while the dialog is modal, so everything it needs is read before the OK
        // click ends the dialog; the captured values are checked after the block.
        guitest::WhileModal<CDialog_Selectroute> pick([&](CDialog_Selectroute& d) {
            wxUIActionSimulator sim;
            for (unsigned i = 0; i < d.routeCombo()->GetCount(); ++i)
                listed.push_back(d.routeCombo()->GetString(i).utf8_string());
            chosen = d.routeCombo()->GetValue();
            guitest::SaveScreenshot(guitest::Screenshot(d), "tilvane_new_edit_session_chooser.png");
            guitest::ClickAt(sim, guitest::CentreOf(*d.FindWindow(wxID_OK)));
        });
        // Ctrl+N in the main window, as the user starts a session.
        frame->Raise();
        // Focus on the map view so the simulated Ctrl+N goes to the main window and not to another
        // one.
        frame->mapView()->SetFocus();
        ASSERT_TRUE(guitest::WaitForFocus(frame->mapView()));
        wxUIActionSimulator keys;
        keys.Char('n', wxMOD_CONTROL);
        // Both conditions are awaited because the title changes only after the dialog has closed
        // and the route has loaded.
        guitest::YieldUntil([&] { return pick.ran() && frame->GetTitle() == "Demo - Tilvane"; },
                            10000);
        EXPECT_TRUE(pick.ran()) << "the route chooser opened";
    }
    // The demo fixture holds exactly one route.
    EXPECT_EQ(listed, std::vector<std::string>{"Demo"});
    EXPECT_EQ(chosen, "Demo");
    EXPECT_EQ(frame->GetTitle(), "Demo - Tilvane");
    tilvane::CTilvaneDoc* doc = app->document();
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->routeData.tiles.Count(), inst.tiles.size());
    EXPECT_EQ(doc->routeData.markers.Count(), int(inst.markers.size()));
    guitest::YieldFor(200);
    guitest::SaveScreenshot(guitest::Screenshot(*frame), "tilvane_new_edit_session_loaded.png");

    // An edit shows in the title, and closing asks; Cancel keeps the window.
    doc->SetModified(true);
    EXPECT_EQ(frame->GetTitle(), "Demo* - Tilvane");
    // The next message gets Cancel as its answer, so the close below must be refused.
    prompter.ExpectMessage(plat::Answer::Cancel);
    frame->Close();
    guitest::YieldFor(200);  // time for a destruction that must not come
    EXPECT_TRUE(frame) << "Cancel at the save question keeps the program";
    ASSERT_EQ(prompter.MessageTexts(),
              std::vector<std::string>{
                  "Terrain Tiles have been edited.\n Do you wish to save your changes?"});
    // No discards the edit, so this close goes through and the weak reference empties.
    prompter.ExpectMessage(plat::Answer::No);
    frame->Close();
    guitest::YieldUntil([&] { return !frame; });
    EXPECT_FALSE(frame);
    // The app holds a pointer to the local prompter, so it is taken back before the prompter goes
    // out of scope.
    app->UsePrompter(nullptr);
}

}  // namespace
