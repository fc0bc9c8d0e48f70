#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include <wx/menu.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include "editor/app/frame/wx/main_frame.h"
#include "editor/app/map_view/wx/tilvane_view.h"
#include "editor/app/profile/wx/profile_view.h"
#include "editor/app/start/wx/tilvane_wx_app.h"
#include "editor/app/state/command_ids.h"
#include "platform/settings/settings_store.h"
#include "platform/wx/wx_command_ids.h"
#include "tools/fixtures/installation/msts_installation.h"

#include "support/temp_folder.h"
#include "support/wx_gui_test.h"

namespace {

using tilvane::CMainFrame;

// Starts the program as the user does and waits until the map view has painted. The
// pointer goes to the screen's far corner first: left over a button by an earlier test,
// it would put the button's prompt in the new window's status bar.
CMainFrame* StartProgram() {
    wxUIActionSimulator().MouseMove(wxPoint(wxGetDisplaySize().x - 2, wxGetDisplaySize().y - 2));
    tilvane::TilvaneWxApp* app = tilvane::GetTilvaneWxApp();
    if (!app || !app->OnInit()) return nullptr;
    CMainFrame* frame = app->mainFrame();
    if (!frame) return nullptr;
    guitest::WaitForPaint(guitest::PaintedFlag(*frame->mapView()), *frame, 200);
    return frame;
}

using guitest::CloseAndWait;

TEST(TilvaneShell, ShowsTheMainWindowAndFileExitClosesIt) {
    wxWeakRef<CMainFrame> frame(StartProgram());
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->GetTitle(), "Untitled - Tilvane");
    ASSERT_TRUE(frame->GetMenuBar());
    EXPECT_EQ(frame->GetMenuBar()->GetMenuLabelText(0), "File");
    EXPECT_EQ(frame->GetMenuBar()->GetMenuLabelText(1), "Edit");
    EXPECT_EQ(frame->GetMenuBar()->GetMenuLabelText(2), "View");
    EXPECT_EQ(frame->GetMenuBar()->GetMenuLabelText(3), "Help");
    ASSERT_TRUE(frame->GetStatusBar());
    EXPECT_EQ(frame->GetStatusBar()->GetFieldsCount(), 4);
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), "Ready");
    // The palette pane sits above the map view.
    ASSERT_TRUE(frame->splitter()->IsSplit());
    EXPECT_EQ(frame->splitter()->GetWindow1(), frame->profileView());
    EXPECT_EQ(frame->splitter()->GetWindow2(), frame->mapView());
    EXPECT_LT(frame->profileView()->GetScreenPosition().y, frame->mapView()->GetScreenPosition().y);

    const wxImage shot = guitest::Screenshot(*frame);
    guitest::SaveScreenshot(shot, "tilvane_shell.png");
    ASSERT_TRUE(shot.IsOk());
    EXPECT_GE(guitest::DistinctColours(shot, wxRect(0, 0, shot.GetWidth(), shot.GetHeight())), 4u)
        << "the screenshot looks blank";
    // The menu bar's strip holds its labels: more than a flat background.
    const int menuHeight = frame->GetMenuBar()->GetSize().y;
    ASSERT_GT(menuHeight, 0);
    EXPECT_GE(guitest::DistinctColours(shot, wxRect(0, 0, 200, menuHeight)), 2u)
        << "no menu bar in the screenshot";
    // The map view's area is the view's white, not garbage.
    const wxPoint viewAt = frame->mapView()->GetScreenPosition() - frame->GetScreenPosition();
    const wxSize viewSize = frame->mapView()->GetSize();
    EXPECT_EQ(guitest::DistinctColours(
                  shot, wxRect(viewAt.x + 10, viewAt.y + 10, viewSize.x - 20, viewSize.y - 20)),
              1u);

    // As when the user picks File/Exit.
    frame->GetMenuBar()->GetMenu(0)->SendEvent(plat::WxIdForCommand(tilvane::ids::kAppExit));
    EXPECT_TRUE(guitest::YieldUntil([&] { return !frame; }))
        << "File/Exit did not close the window";
    EXPECT_TRUE(wxTopLevelWindows.empty());
}

TEST(TilvaneShell, ClickingAPaneMakesItTheFirstToAnswerCommands) {
    wxWeakRef<CMainFrame> frame(StartProgram());
    ASSERT_TRUE(frame);
    constexpr int kOnlyInMapView = 33001;
    const int wxOnlyInMapView = plat::WxIdForCommand(kOnlyInMapView);
    frame->mapView()->commands().On(kOnlyInMapView, [] {});
    wxMenu* help = frame->GetMenuBar()->GetMenu(3);
    help->Append(wxOnlyInMapView, "Map view command");
    EXPECT_EQ(frame->router().activeView(), &frame->mapView()->commands());

    wxUIActionSimulator sim;
    auto clickInto = [&](wxWindow* w) {
        sim.MouseMove(w->GetScreenPosition() + wxPoint(w->GetSize().x / 2, w->GetSize().y / 2));
        guitest::YieldFor(50);
        sim.MouseClick();
    };
    clickInto(frame->profileView());
    EXPECT_TRUE(guitest::YieldUntil([&] {
        return frame->router().activeView() == &frame->profileView()->commands();
    })) << "a click into the palette pane did not make it the active view";
    frame->DoMenuUpdates();
    EXPECT_FALSE(frame->GetMenuBar()->IsEnabled(wxOnlyInMapView));

    clickInto(frame->mapView());
    EXPECT_TRUE(guitest::YieldUntil(
        [&] { return frame->router().activeView() == &frame->mapView()->commands(); }));
    frame->DoMenuUpdates();
    EXPECT_TRUE(frame->GetMenuBar()->IsEnabled(wxOnlyInMapView));
    CloseAndWait(frame);
}

TEST(TilvaneShell, MenuItemNobodyHandlesIsDisabled) {
    wxWeakRef<CMainFrame> frame(StartProgram());
    ASSERT_TRUE(frame);
    constexpr int kUnhandled = 196;
    wxMenu* file = frame->GetMenuBar()->GetMenu(0);
    file->Append(kUnhandled, "Nobody handles this");
    frame->DoMenuUpdates();
    EXPECT_FALSE(frame->GetMenuBar()->IsEnabled(kUnhandled));
    EXPECT_TRUE(frame->GetMenuBar()->IsEnabled(wxID_EXIT));
    EXPECT_TRUE(frame->GetMenuBar()->IsEnabled(wxID_ABOUT));
    // A disabled command does not run even when its event arrives.
    bool ran = false;
    frame->commands().OnUpdate(kUnhandled, [](plat::CommandUi& ui) { ui.Enable(false); });
    frame->commands().On(kUnhandled, [&] { ran = true; });
    wxCommandEvent ev(wxEVT_MENU, kUnhandled);
    frame->ProcessWindowEvent(ev);
    EXPECT_FALSE(ran);
    // Controls are not commands: the splitter and views stay enabled.
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(frame->mapView()->IsEnabled());
    EXPECT_TRUE(frame->splitter()->IsEnabled());
    CloseAndWait(frame);
}

// Every command number of the editor must survive the trip through a wx menu id.
TEST(TilvaneShell, CommandNumbersRoundTripThroughWxIds) {
    namespace ids = tilvane::ids;
    const int commands[] = {ids::kFileNew,
                            ids::kEditCopy,
                            ids::kEditPaste,
                            ids::kAppAbout,
                            ids::kAppExit,
                            ids::kHelpTopics,
                            ids::kContextHelp,
                            ids::kHelp,
                            ids::kDefaultHelp,
                            ids::kStandardTerrain,
                            ids::kDistantMountainTerrain,
                            ids::kWayforgeEditor,
                            ids::kTilvaneEditor,
                            ids::kSaveRouteEdits,
                            ids::kBitmapCopyTextures,
                            ids::kSummer,
                            ids::kSnow,
                            ids::kRouteStats,
                            ids::kPropertyBar,
                            2024,
                            3023,
                            32774,
                            32796};
    std::set<int> seen;
    for (int c : commands) {
        const int w = plat::WxIdForCommand(c);
        EXPECT_TRUE(w > 0 && w < 0x7fff) << c << " -> " << w;
        EXPECT_TRUE(seen.insert(w).second) << c << " shares wx id " << w;
        EXPECT_EQ(plat::CommandForWxId(w), c);
    }
    EXPECT_EQ(plat::WxIdForCommand(ids::kAppExit), wxID_EXIT);
    EXPECT_EQ(plat::WxIdForCommand(ids::kAppAbout), wxID_ABOUT);
}

}  // namespace

namespace {

// Every test starts as on a first run: a settings store that holds only the entry of
// an installation with everything start-up looks for, a current folder of its own for
// the log, no window left by the test before, and the program's start as main() runs
// it, with none of the prompter, command line, display depth, link opener or view
// failure an earlier test gave it (one that stopped at a failed check gives none back).
class FirstRun : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override {
        namespace fs = std::filesystem;
        if (tilvane::TilvaneWxApp* app = tilvane::GetTilvaneWxApp()) {
            app->UsePrompter(nullptr);
            app->UseCommandLine({});
            app->UseDisplayDepth({});
            app->UseLinkOpener(nullptr);
            app->FailViewCreationForTests(false);
        }
        // A copy: a window's Destroy() may take it off the list at once.
        const std::vector<wxWindow*> left(wxTopLevelWindows.begin(), wxTopLevelWindows.end());
        for (wxWindow* window : left) window->Destroy();
        guitest::YieldUntil([] { return wxTopLevelWindows.empty(); });
        if (!root_) {
            root_.emplace("tilvane-gui");
            fixtures::InstallationOptions options = fixtures::DemoInstallationOptions();
            const fs::path converter = fs::path(PROJECT_BINARY_DIR) / "tools" / "makeace";
            if (fs::exists(converter)) options.converter = converter;
            fixtures::Installation inst;
            std::string error;
            if (!fixtures::BuildInstallation(*root_ / "MSTS", options, inst, error))
                ADD_FAILURE() << error;
        }
        const char* registry = std::getenv("MSTS_TOOLS_REGISTRY");
        if (!registry) return;
        std::error_code ec;
        fs::remove(registry, ec);
        plat::FileSettingsStore store(registry);
        store.Set(plat::kMstsKey, plat::kMstsPathValue,
                  plat::RegValue::FromString((*root_ / "MSTS").string()));
        fs::remove_all(*root_ / "cwd", ec);
        fs::create_directories(*root_ / "cwd", ec);
        fs::current_path(*root_ / "cwd", ec);
    }
    void OnTestProgramEnd(const ::testing::UnitTest&) override { root_.reset(); }

private:
    std::optional<test_support::TempFolder> root_;
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FirstRun);
    return guitest::RunGuiTests<tilvane::TilvaneWxApp>(argc, argv);
}
