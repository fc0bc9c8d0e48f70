// Under a dark GTK theme the settings page and the About box's link stay readable: the
// contrast between the text and what it is drawn on, measured in the screenshot's pixels.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>

#include <wx/uiaction.h>
#include <wx/weakref.h>

#include "editor/app/bars/settings_page.h"
#include "editor/app/bars/wx/main_tool_bar.h"
#include "editor/app/bars/wx/property_bar.h"
#include "editor/app/frame/wx/main_frame.h"
#include "editor/app/help/wx/about_dialog.h"
#include "editor/app/help/wx/hyperlink_ctrl.h"
#include "editor/app/map_view/wx/tilvane_view.h"
#include "editor/app/start/wx/tilvane_wx_app.h"
#include "editor/app/state/command_ids.h"
#include "editor/app/state/tilvane_app.h"
#include "editor/property_tree/property_items.h"
#include "editor/property_tree/wx/property_tree_window.h"
#include "platform/processes/process.h"

#include "support/modal_step.h"
#include "support/real_input.h"
#include "support/wx_gui_test.h"

namespace {

using tilvane::CMainFrame;

// The theme the test needs to be running under; the parent run sets it in the environment of the
// child it starts.
constexpr const char* kDarkTheme = "Adwaita:dark";
// This must name this very test, so that the child run's gtest filter runs this test and nothing
// else.
constexpr const char* kThisTest = "DarkTheme.SettingsPageAndAboutLinkAreReadable";

// Relative luminance and contrast ratio as the web's accessibility rules define them.
double Luminance(unsigned char r, unsigned char g, unsigned char b) {
    // Turns an sRGB channel into linear light. For example, 128 gives s≈0.502, and
    // ((0.502+0.055)/1.055)^2.4 ≈ 0.216.
    const auto lin = [](unsigned char v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
}

// contrast starts at 1, a colour's ratio to itself. An empty area, or one of a single colour,
// therefore reports 1 and keeps the default colours.
struct Measured {
    wxColour background;  // the commonest colour of the area
    wxColour ink;         // the pixel that stands out from it the most
    double contrast = 1;
};

// Counts every colour in the area, takes the most frequent one as the background, then takes as
// ink the colour with the highest contrast ratio to that background. A single stray pixel is
// enough to count as ink.
Measured MeasureText(const wxImage& shot, wxRect area) {
    // Clipping keeps the pixel reads inside the image. An area wholly outside the image leaves
    // nothing to count.
    area.Intersect(wxRect(0, 0, shot.GetWidth(), shot.GetHeight()));
    std::map<unsigned long, int> counts;
    for (int y = area.GetTop(); y <= area.GetBottom(); ++y)
        for (int x = area.GetLeft(); x <= area.GetRight(); ++x)
            ++counts[(unsigned long)shot.GetRed(x, y) << 16 | shot.GetGreen(x, y) << 8 |
                     shot.GetBlue(x, y)];
    Measured m;
    if (counts.empty()) return m;
    unsigned long common = 0;
    int most = 0;
    // The map iterates in ascending key order and the comparison is strict, so on a tie the
    // lowest-valued colour becomes the background.
    for (const auto& [rgb, n] : counts)
        if (n > most) most = n, common = rgb;
    m.background = wxColour((common >> 16) & 255, (common >> 8) & 255, common & 255);
    const double lb = Luminance(m.background.Red(), m.background.Green(), m.background.Blue());
    for (const auto& [rgb, n] : counts) {
        const double l = Luminance((rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255);
        // For example, white on black gives (1+0.05)/(0+0.05) = 21.
        const double c = (std::max(l, lb) + 0.05) / (std::min(l, lb) + 0.05);
        if (c > m.contrast) {
            m.contrast = c;
            m.ink = wxColour((rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255);
        }
    }
    return m;
}

// Builds a failure message such as "#RRGGBB on #RRGGBB, contrast N".
std::string Describe(const Measured& m) {
    return (m.ink.GetAsString(wxC2S_HTML_SYNTAX) + " on " +
            m.background.GetAsString(wxC2S_HTML_SYNTAX) + ", contrast " +
            std::to_string(m.contrast))
        .utf8_string();
}

// Body text must stand out at least this much to be read with ease.
constexpr double kReadable = 4.5;

// This runs twice. Without the dark theme it only launches itself again under that theme; with the
// theme set it does the measuring.
TEST(DarkTheme, SettingsPageAndAboutLinkAreReadable) {
    const char* theme = std::getenv("GTK_THEME");
    if (!theme || std::string(theme) != kDarkTheme) {
        // GTK takes its theme once, as the program starts: this test runs again in a
        // program of its own started under the dark theme.
        ::setenv("GTK_THEME", kDarkTheme, 1);
        ::setenv(guitest::kDisplayHeldByParent, guitest::LockedDisplayName().c_str(), 1);
        // The child is this same executable, given the display name the parent holds through
        // guitest::kDisplayHeldByParent.
        plat::PosixProcessRunner runner;
        const plat::ProcessResult run =
            runner.RunAndWait({std::filesystem::read_symlink("/proc/self/exe").string(),
                               std::string("--gtest_filter=") + kThisTest});
        ::unsetenv("GTK_THEME");
        ::unsetenv(guitest::kDisplayHeldByParent);
        // The parent's verdict is just the child's exit status.
        EXPECT_TRUE(run.Succeeded())
            << "under " << kDarkTheme << ": exit code " << run.exitCode << " " << run.error;
        return;
    }

    // Fresh default settings, so the settings page shows its default rows.
    tilvane::TheApp().settings = tilvane::CTilvaneAppSettings();
    tilvane::TilvaneWxApp* app = tilvane::GetTilvaneWxApp();
    ASSERT_TRUE(app && app->OnInit());
    wxWeakRef<CMainFrame> frame(app->mainFrame());
    ASSERT_TRUE(frame);
    ASSERT_TRUE(guitest::YieldUntil([&] { return frame->IsShownOnScreen(); }));
    tilvane::PropertyTreeWindow* tree = frame->propertyBar()->Tree();
    ASSERT_TRUE(tilvane::IsSettingsPageShown(tree->Tree()));
    // The picture is thrown away; this call is there so the rows are painted before the frame is
    // captured.
    guitest::RepaintedScreenshot(*tree->GetListWindow());  // the rows drawn
    const wxImage shot = guitest::Screenshot(*frame);
    guitest::SaveScreenshot(shot, "tilvane_settings_dark_theme.png");

    // Each row's label, and a value, against what they are drawn on.
    const wxPoint list = tree->GetListWindow()->GetScreenPosition() - frame->GetScreenPosition();
    const int column = tree->Tree().GetColumn();
    for (int id : {tilvane::settings_row::kSunAngle, tilvane::settings_row::kDefaultScale,
                   tilvane::settings_row::kDistanceUnits}) {
        tilvane::CPropertyItem* item = tree->Tree().FindItem(id);
        ASSERT_TRUE(item) << id;
        // The item's location is in tree coordinates, so the scroll offset is taken off to get the
        // row's place on screen.
        const int top = item->GetLocation().y - tree->Tree().GetScrollOffset();
        // The label's area runs from 20 px past the item's x to 4 px short of the column, and
        // trims a pixel or two off the row's top and bottom.
        const wxRect label(list.x + item->GetLocation().x + 20, list.y + top + 1,
                           column - item->GetLocation().x - 24, item->GetHeight() - 3);
        const Measured l = MeasureText(shot, label);
        EXPECT_GE(l.contrast, kReadable) << item->GetLabelText() << ": " << Describe(l);
        const plat::Rect& v = item->GetValueRect();
        const wxRect value(list.x + v.left + 2, list.y + v.top + 1, v.Width() - 4, v.Height() - 2);
        const Measured m = MeasureText(shot, value);
        EXPECT_GE(m.contrast, kReadable) << item->GetLabelText() << "'s value: " << Describe(m);
    }

    // The About box, from its tool-bar button.
    Measured link;
    {
        // The lambda runs while the About box is modal. It measures the link, then clicks OK and
        // waits up to 2000 ms for the box to close.
        guitest::WhileModal<tilvane::CTilvaneAboutDlg> look([&](tilvane::CTilvaneAboutDlg& d) {
            guitest::RepaintedScreenshot(*d.link());  // the link drawn
            const wxImage about = guitest::Screenshot(d);
            guitest::SaveScreenshot(about, "tilvane_about_dark_theme.png");
            wxWindow& l = *d.link();
            link = MeasureText(about,
                               wxRect(l.GetScreenPosition() - d.GetScreenPosition(), l.GetSize()));
            wxUIActionSimulator sim;
            guitest::ClickAt(sim, guitest::CentreOf(*d.FindWindow(wxID_OK)));
            guitest::YieldUntil([&] { return !d.IsModal(); }, 2000);
        });
        wxUIActionSimulator sim;
        // This click opens the modal box; the lambda above runs inside it, and look.ran() reports
        // whether it did.
        guitest::ClickTool(sim, *frame->mainToolBar(), tilvane::ids::kAppAbout);
        ASSERT_TRUE(guitest::YieldUntil([&] { return look.ran(); }, 5000))
            << "the About button showed no About box";
    }
    // A background luminance under 0.18 shows the dark theme really took hold, so a light dialog
    // cannot pass the contrast check.
    EXPECT_LT(Luminance(link.background.Red(), link.background.Green(), link.background.Blue()),
              0.18)
        << "not a dark theme's dialog: " << Describe(link);
    EXPECT_GE(link.contrast, kReadable) << "the About box's link: " << Describe(link);
    // The weak reference lets the test wait until the frame is really gone.
    guitest::CloseAndWait(frame);
}

}  // namespace
