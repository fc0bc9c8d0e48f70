/*
 * A GUI test that opens the About box from the keyboard menu and then from the tool bar. While the
 * dialog is modal it checks the link's colours in screenshots as the real mouse hovers over it,
 * leaves it and clicks it. A scripted link opener fails the first click and accepts the second. A
 * scripted prompter takes the one failure message. Results are saved into locals inside the modal
 * callback and checked after the dialog has closed.
 */
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include "editor/app/bars/wx/main_tool_bar.h"
#include "editor/app/frame/wx/main_frame.h"
#include "editor/app/help/about_box.h"
#include "editor/app/help/hyperlink.h"
#include "editor/app/help/wx/about_dialog.h"
#include "editor/app/help/wx/hyperlink_ctrl.h"
#include "editor/app/map_view/wx/tilvane_view.h"
#include "editor/app/start/wx/tilvane_wx_app.h"
#include "editor/app/state/command_ids.h"
#include "platform/prompts.h"

#include "support/modal_step.h"
#include "support/real_input.h"
#include "support/wx_gui_test.h"

namespace {

using tilvane::CHyperlinkCtrl;
using tilvane::CMainFrame;
using tilvane::CTilvaneAboutDlg;

// Records each address it is asked to open and gives back the scripted answer for that call, in
// order. With no answers scripted, every call succeeds. When answers are given, there must be at
// least as many as there are calls.
class ScriptedOpener : public tilvane::LinkOpener {
public:
    int OpenUrl(const std::string& url) override {
        opened.push_back(url);
        return answers.empty() ? tilvane::kOpenSucceeded : answers[opened.size() - 1];
    }
    std::vector<int> answers;
    std::vector<std::string> opened;
};

// Pixels of the link's own area in a screenshot of its dialog that are close to `c`.
int PixelsNear(const wxImage& shot, wxWindow& dialog, wxWindow& link, plat::Colour c) {
    // The link's offset inside the dialog, because the screenshot starts at the dialog's own
    // corner.
    const wxPoint at = link.GetScreenPosition() - dialog.GetScreenPosition();
    int n = 0;
    // Counts pixels whose red, green and blue values each lie within 29 of the colour. The count
    // is limited to the part of the link that falls inside the screenshot.
    for (int y = at.y; y < at.y + link.GetSize().y && y < shot.GetHeight(); ++y)
        for (int x = at.x; x < at.x + link.GetSize().x && x < shot.GetWidth(); ++x)
            if (std::abs(shot.GetRed(x, y) - plat::GetRValue(c)) < 30 &&
                std::abs(shot.GetGreen(x, y) - plat::GetGValue(c)) < 30 &&
                std::abs(shot.GetBlue(x, y) - plat::GetBValue(c)) < 30)
                ++n;
    return n;
}

CMainFrame* StartProgram() {
    tilvane::TilvaneWxApp* app = tilvane::GetTilvaneWxApp();
    if (!app || !app->OnInit()) return nullptr;
    CMainFrame* frame = app->mainFrame();
    guitest::WaitForPaint(guitest::PaintedFlag(*frame->mapView()), *frame, 0);
    return frame;
}

TEST(AboutBox, HelpAboutShowsItTheLinkHoversOpensAndOkClosesIt) {
    ScriptedOpener opener;
    // The first click gets "no association" and fails. The second click succeeds.
    opener.answers = {tilvane::kOpenNoAssociation, tilvane::kOpenSucceeded};
    // Any prompt the script does not expect fails the test. Exactly one message is expected, and
    // it is answered Ok.
    plat::ScriptedPrompter prompter([](const std::string& m) { ADD_FAILURE() << m; });
    prompter.ExpectMessage(plat::Answer::Ok);
    tilvane::TilvaneWxApp* app = tilvane::GetTilvaneWxApp();
    ASSERT_TRUE(app);
    app->UseLinkOpener(&opener);
    app->UsePrompter(&prompter);
    wxWeakRef<CMainFrame> frame(StartProgram());
    ASSERT_TRUE(frame);

    wxString title, linkText;
    std::string url;
    // The starting values would fail the checks below, so a modal callback that never ran cannot
    // pass the test.
    int blueAtRest = 0, redOnHover = 0, blueAfterLeave = 0, purpleAfterOpen = 0;
    bool hovered = false, leftWithinATenth = false, underlinedOnHover = false;
    int visitedAfterFailure = -1, visitedAfterSuccess = -1;
    bool stillOpenAfterOk = true;
    {
        guitest::WhileModal<CTilvaneAboutDlg> look([&](CTilvaneAboutDlg& d) {
            wxUIActionSimulator sim;
            CHyperlinkCtrl& link = *d.link();
            title = d.GetTitle();
            linkText = link.GetLabel();
            url = link.Url();
            wxImage shot = guitest::Screenshot(d);
            guitest::SaveScreenshot(shot, "tilvane_about.png");
            blueAtRest = PixelsNear(shot, d, link, tilvane::kLinkColour);

            sim.MouseMove(guitest::CentreOf(link));
            // Waits up to two seconds for the control to see the mouse enter it.
            hovered = guitest::YieldUntil([&] { return link.state().hovering == 1; }, 2000);
            underlinedOnHover = link.GetFont().GetUnderlined();
            // Until the link has been drawn again in its hover colour.
            guitest::YieldUntil(
                [&] {
                    shot = guitest::Screenshot(d);
                    redOnHover = PixelsNear(shot, d, link, tilvane::kHoverLinkColour);
                    return redOnHover > 10;
                },
                2000);
            guitest::SaveScreenshot(shot, "tilvane_about_hover.png");

            // A point 40 pixels above the link's centre, outside the link.
            sim.MouseMove(link.GetScreenPosition() + wxPoint(link.GetSize().x / 2, -40));
            // The first wait checks that the link leaves its hover state within 100 ms. The second
            // wait lets a slow link finish leaving before the next step starts.
            leftWithinATenth = guitest::YieldUntil([&] { return link.state().hovering == 0; }, 100);
            guitest::YieldUntil([&] { return link.state().hovering == 0; }, 2000);
            guitest::YieldUntil(
                [&] {
                    shot = guitest::Screenshot(d);
                    blueAfterLeave = PixelsNear(shot, d, link, tilvane::kLinkColour);
                    return blueAfterLeave > 10;
                },
                2000);

            // The first click fails: beep and message, still unvisited; the second opens.
            guitest::ClickAt(sim, guitest::CentreOf(link));
            // The failure has been handled once its message has been shown.
            guitest::YieldUntil([&] { return prompter.MessageTexts().size() == 1; }, 2000);
            // Read after the failure message has been shown, so the failed click has been fully
            // handled.
            visitedAfterFailure = link.state().visited;
            // Two clicks within the double-click time are one double click, which the
            // link ignores as a plain label does; the user reads the message first.
            guitest::YieldFor(600);
            guitest::ClickAt(sim, guitest::CentreOf(link));
            guitest::YieldUntil([&] { return link.state().visited == 1; }, 2000);
            // Only the successful open marks the link visited.
            visitedAfterSuccess = link.state().visited;
            sim.MouseMove(link.GetScreenPosition() + wxPoint(link.GetSize().x / 2, -40));
            guitest::YieldUntil([&] { return link.state().hovering == 0; }, 2000);
            guitest::YieldUntil(
                [&] {
                    shot = guitest::Screenshot(d);
                    purpleAfterOpen = PixelsNear(shot, d, link, tilvane::kVisitedLinkColour);
                    return purpleAfterOpen > 10;
                },
                2000);
            guitest::SaveScreenshot(shot, "tilvane_about_visited.png");

            // Closing with OK ends the modal loop. The wait confirms the dialog is no longer
            // modal.
            guitest::ClickAt(sim, guitest::CentreOf(*d.FindWindow(wxID_OK)));
            guitest::YieldUntil([&] { return !d.IsModal(); }, 2000);
            stillOpenAfterOk = d.IsModal();
        });
        // Help > About Tilvane... from the keyboard: F10 opens the menu bar on "File",
        // Right three times moves past "Edit" and "View" to "Help", Down twice passes
        // "Help Topics" to the About item and Return picks it.
        wxUIActionSimulator sim;
        // A click into the map view gives the main window the keyboard focus before F10 is sent.
        guitest::ClickAt(sim, guitest::CentreOf(*frame->mapView()));
        sim.Char(WXK_F10);
        guitest::YieldFor(150);
        for (int i = 0; i < 3; ++i) {
            sim.Char(WXK_RIGHT);
            guitest::YieldFor(150);
        }
        for (int i = 0; i < 2; ++i) {
            sim.Char(WXK_DOWN);
            guitest::YieldFor(150);
        }
        sim.Char(WXK_RETURN);
        // The About box is opened from inside the modal loop, so its callback must have run by the
        // time the wait ends.
        EXPECT_TRUE(guitest::YieldUntil([&] { return look.ran(); }, 5000))
            << "Help > About showed no About box";
    }
    EXPECT_FALSE(stillOpenAfterOk);
    EXPECT_EQ(title, "About Tilvane");
    EXPECT_EQ(linkText, "Microsoft Train Simulator on Wikipedia");
    EXPECT_EQ(url, "https://en.wikipedia.org/wiki/Microsoft_Train_Simulator");
    EXPECT_GT(blueAtRest, 10) << "the link is not drawn in link blue";
    EXPECT_TRUE(hovered);
    EXPECT_TRUE(underlinedOnHover);
    EXPECT_GT(redOnHover, 10) << "the link is not red under the mouse";
    EXPECT_TRUE(leftWithinATenth) << "the link stayed in its hover state after the mouse left";
    EXPECT_GT(blueAfterLeave, 10);
    EXPECT_EQ(visitedAfterFailure, 0);
    EXPECT_EQ(visitedAfterSuccess, 1);
    EXPECT_GT(purpleAfterOpen, 10) << "an opened link is not drawn purple";
    // Both clicks asked for the same address, once each.
    EXPECT_EQ(opener.opened, (std::vector<std::string>(2, url)));
    // The failure message is the hyperlink error text for "no association", with the standard
    // prefix.
    EXPECT_EQ(prompter.MessageTexts(),
              std::vector<std::string>{"Unable to open hyperlink:\n\nThere is no application "
                                       "associated\nwith the given filename extension."});

    // Each showing starts with an unvisited link.
    int visitedAtSecondShowing = -1;
    {
        // This callback only records the fresh state and then closes the dialog with Escape.
        guitest::WhileModal<CTilvaneAboutDlg> again([&](CTilvaneAboutDlg& d) {
            visitedAtSecondShowing = d.link()->state().visited;
            wxUIActionSimulator sim;
            sim.Char(WXK_ESCAPE);
        });
        // This time from the tool bar's About button.
        wxUIActionSimulator sim;
        guitest::ClickTool(sim, *frame->mainToolBar(), tilvane::ids::kAppAbout);
        EXPECT_TRUE(guitest::YieldUntil([&] { return again.ran(); }, 5000))
            << "the About button showed no About box";
    }
    EXPECT_EQ(visitedAtSecondShowing, 0);

    // The opener and prompter are locals of this test, so the app is given back its defaults
    // before they go out of scope.
    app->UseLinkOpener(nullptr);
    app->UsePrompter(nullptr);
    frame->Destroy();
    // Destroy() is deferred, so the weak reference tells when the frame has really gone.
    guitest::YieldUntil([&] { return !frame; });
}

}  // namespace
