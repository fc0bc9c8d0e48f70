/*
 * Tests the route chooser dialog through WxRouteChooser::Choose, using a real modal window driven
 * by simulated mouse and keys. DemoMsts builds the demo installation without textures or distant
 * mountains, then adds more route folders, a dot folder and a plain file, so the list shows which
 * entries count as routes and in what order. Each test sets up a WhileModal handler before it
 * calls Choose; the handler reads the dialog's state, saves a screenshot and ends the dialog with
 * OK, Return or Cancel. Afterwards the test checks the answer: the chosen or typed name, or an
 * empty optional after Cancel.
 */
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/uiaction.h>

#include "editor/app/document/route_chooser.h"
#include "editor/app/document/wx/route_chooser_dialog.h"
#include "platform/prompts.h"
#include "tools/fixtures/installation/msts_installation.h"

#include "support/modal_step.h"
#include "support/temp_folder.h"
#include "support/wx_gui_test.h"

namespace {

namespace fs = std::filesystem;
using tilvane::CDialog_Selectroute;

// The demo installation with a few more route folders and things that are not routes.
struct DemoMsts {
    test_support::TempFolder dir{"tilvane_chooser_gui"};
    fixtures::Installation inst;
    // Textures and distant mountains are left out; the chooser reads only the Routes folder.
    DemoMsts() {
        fixtures::InstallationOptions options = fixtures::DemoInstallationOptions();
        options.textures = false;
        options.distantMountains = false;
        std::string error;
        EXPECT_TRUE(fixtures::BuildInstallation(dir / "MSTS", options, inst, error)) << error;
        // The lowercase "alpine" sorts before "Demo" only when case is ignored, and ".svn" is a
        // folder that must stay out of the list.
        for (const char* name : {"alpine", "Zurich", ".svn"})
            fs::create_directories(inst.root / "Routes" / name);
        dir.Write("MSTS/Routes/readme.txt", "not a route");
    }
    // The pattern is built from the installation root, the form Choose takes.
    std::string pattern() const { return tilvane::RouteSearchPattern(inst.root.string()); }
};

// Copies the combo's strings in order as UTF-8, so they compare with plain std::string vectors.
std::vector<std::string> Items(wxComboBox& combo) {
    std::vector<std::string> items;
    for (unsigned i = 0; i < combo.GetCount(); ++i)
        items.push_back(combo.GetString(i).utf8_string());
    return items;
}

// What the screen shows in `rect`, pop-ups included.
wxImage ScreenArea(const wxRect& rect) {
    // A screen DC and not the dialog's own, so the dropped list, which is a separate pop-up
    // window, is in the picture.
    wxScreenDC source;
    // Marks the cairo surface dirty so cairo drops what it cached and the blit reads what the
    // screen shows now; this is done only when the DC has a cairo context.
    if (auto* cr = static_cast<cairo_t*>(source.GetImpl()->GetCairoContext()))
        cairo_surface_mark_dirty(cairo_get_target(cr));
    wxBitmap bitmap(rect.width, rect.height, 24);
    {
        // The memory DC is closed in its own scope so the bitmap is released from it before
        // ConvertToImage.
        wxMemoryDC target(bitmap);
        target.Blit(0, 0, rect.width, rect.height, &source, rect.x, rect.y);
    }
    return bitmap.ConvertToImage();
}

// The left part of the combo box: its edit field, not its drop-down button.
wxPoint EditField(wxComboBox& combo) {
    // A quarter of the width from the left at mid-height: a 200 by 30 combo gives (50, 15), well
    // away from the button at the right end.
    return combo.GetScreenPosition() + wxPoint(combo.GetSize().x / 4, combo.GetSize().y / 2);
}

TEST(RouteChooserDialog, ListsTheDemoRoutesAndAnswersTheOneChosenWithTheKeys) {
    DemoMsts msts;
    plat::ScriptedPrompter prompter([](const std::string& m) { ADD_FAILURE() << m; });
    tilvane::WxRouteChooser chooser(prompter);
    std::vector<std::string> listed;
    wxString title, firstValue, afterDown;
    std::optional<std::string> answer;
    {
        guitest::WhileModal<CDialog_Selectroute> pick([&](CDialog_Selectroute& d) {
            wxUIActionSimulator sim;
            title = d.GetTitle();
            listed = Items(*d.routeCombo());
            firstValue = d.routeCombo()->GetValue();
            // Dropped down, as the user first sees the routes.
            wxComboBox& combo = *d.routeCombo();
            // Counting the drop-down and close-up events lets the waits below see the list open
            // and close, not just guess at a delay.
            const guitest::EventCount<wxCommandEvent> dropped(combo, wxEVT_COMBOBOX_DROPDOWN);
            const guitest::EventCount<wxCommandEvent> closed(combo, wxEVT_COMBOBOX_CLOSEUP);
            // Half the height in from the right edge, at mid-height, is where the drop-down button
            // sits: a 200 by 30 combo gives (185, 15).
            guitest::ClickAt(
                sim, combo.GetScreenPosition() +
                         wxPoint(combo.GetSize().x - combo.GetSize().y / 2, combo.GetSize().y / 2));
            EXPECT_TRUE(guitest::YieldUntil([&] { return dropped.count() > 0; }, 3000))
                << "the list did not drop down";
            guitest::YieldFor(200);  // the dropped list drawn before the picture
            guitest::SaveScreenshot(
                ScreenArea(wxRect(d.GetScreenPosition(), d.GetSize() + wxSize(0, 120))),
                "tilvane_route_chooser.png");
            // Escape closes the list; the wait for close-up comes before the next click so the
            // click reaches the field and not the list.
            sim.Char(WXK_ESCAPE);
            EXPECT_TRUE(guitest::YieldUntil([&] { return closed.count() > 0; }, 3000))
                << "Escape did not close the list";
            // Down in the field moves to the next route, as in the program it copies.
            guitest::ClickAt(sim, EditField(*d.routeCombo()));
            EXPECT_TRUE(guitest::WaitForFocus(d.routeCombo()));
            sim.Char(WXK_DOWN);
            // On a timeout the value is read anyway, so the check of afterDown below reports the
            // failure.
            guitest::YieldUntil([&] { return d.routeCombo()->GetValue() != firstValue; }, 2000);
            afterDown = d.routeCombo()->GetValue();
            guitest::SaveScreenshot(guitest::Screenshot(d), "tilvane_route_chooser_demo.png");
            guitest::ClickAt(sim, guitest::CentreOf(*d.FindWindow(wxID_OK)));
        });
        answer = chooser.Choose(msts.pattern());
        EXPECT_TRUE(pick.ran());
    }
    EXPECT_EQ(title, "Select Route");
    // The dot folder and readme.txt are left out, and the order ignores case.
    EXPECT_EQ(listed, (std::vector<std::string>{"alpine", "Demo", "Zurich"}));
    EXPECT_EQ(firstValue, "alpine") << "the first route is selected at opening";
    EXPECT_EQ(afterDown, "Demo");
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, "Demo");
    // With a readable Routes folder the chooser shows no message.
    EXPECT_TRUE(prompter.shown().empty());
}

TEST(RouteChooserDialog, ATypedNameComesBackAndCancelAnswersNothing) {
    DemoMsts msts;
    plat::ScriptedPrompter prompter([](const std::string& m) { ADD_FAILURE() << m; });
    tilvane::WxRouteChooser chooser(prompter);
    std::optional<std::string> typed;
    {
        guitest::WhileModal<CDialog_Selectroute> type([&](CDialog_Selectroute& d) {
            wxUIActionSimulator sim;
            guitest::ClickAt(sim, EditField(*d.routeCombo()));
            EXPECT_TRUE(guitest::WaitForFocus(d.routeCombo()));
            // Ctrl+A selects the text already in the field, so the typed name replaces it.
            sim.Char('a', wxMOD_CONTROL);
            sim.Text("No Such Route");
            guitest::YieldUntil([&] { return d.routeCombo()->GetValue() == "No Such Route"; },
                                2000);
            guitest::SaveScreenshot(guitest::Screenshot(d), "tilvane_route_chooser_typed.png");
            sim.Char(WXK_RETURN);  // OK is the default button
        });
        typed = chooser.Choose(msts.pattern());
    }
    ASSERT_TRUE(typed);
    EXPECT_EQ(*typed, "No Such Route") << "a typed name is answered even without a folder";

    // Starts non-empty, so the check below proves that Choose returned an empty optional.
    std::optional<std::string> cancelled = std::string("unset");
    {
        guitest::WhileModal<CDialog_Selectroute> cancel([&](CDialog_Selectroute& d) {
            wxUIActionSimulator sim;
            guitest::ClickAt(sim, guitest::CentreOf(*d.FindWindow(wxID_CANCEL)));
        });
        cancelled = chooser.Choose(msts.pattern());
    }
    EXPECT_FALSE(cancelled);
}

TEST(RouteChooserDialog, WithoutARoutesFolderItSaysSoAndOpensEmpty) {
    test_support::TempFolder dir("tilvane_chooser_gui");
    // The folder is never made, so the Routes folder cannot be read.
    const std::string pattern = tilvane::RouteSearchPattern((dir / "NoMsts").string());
    plat::ScriptedPrompter prompter([](const std::string& m) { ADD_FAILURE() << m; });
    prompter.ExpectMessage(plat::Answer::Ok);
    tilvane::WxRouteChooser chooser(prompter);
    // Starts at 99, so the 0 checked below proves the handler read the count.
    unsigned count = 99;
    std::optional<std::string> answer = std::string("unset");
    {
        guitest::WhileModal<CDialog_Selectroute> look([&](CDialog_Selectroute& d) {
            count = d.routeCombo()->GetCount();
            guitest::SaveScreenshot(guitest::Screenshot(d), "tilvane_route_chooser_empty.png");
            wxUIActionSimulator sim;
            guitest::ClickAt(sim, guitest::CentreOf(*d.FindWindow(wxID_CANCEL)));
        });
        answer = chooser.Choose(pattern);
    }
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(answer);
    // The message is the pattern itself followed by two spaces and the text.
    EXPECT_EQ(prompter.MessageTexts(),
              std::vector<std::string>{pattern + "  Can't locate routes."});
}

}  // namespace
