// The README's first half as a new user takes it: the demo installation made by
// make-demo-msts, as scripts/run makes it; in Ravok2 the demo's elevation data opened with
// Ctrl+O, the demo route chosen with File > Select Route... and its terrain written with
// Standard Terrain > Create Route Terrain, every step through real key presses and clicks,
// with the options a new user has. The editor's half runs next in its own program.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <wx/choice.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include "platform/processes/process.h"
#include "platform/prompts.h"
#include "terrain_generator/app/dialogs/wx/route_chooser_dialog.h"
#include "terrain_generator/app/gui/ravok2_test_start.h"
#include "terrain_generator/app/wx/main_frame.h"
#include "terrain_generator/app/wx/ravok2_view.h"
#include "terrain_generator/app/wx/ravok2_wx_app.h"

#include "end_to_end/readme_path.h"
#include "support/modal_step.h"
#include "support/wx_gui_test.h"

namespace {

namespace fs = std::filesystem;

void Press(int key, int modifiers = wxMOD_NONE) {
    wxUIActionSimulator sim;
    sim.Char(key, modifiers);
    guitest::YieldFor(150);
}

// A menu item from the keyboard: F10 opens the first menu, Right moves along the bar,
// Down through the items (separators are passed over).
void MenuItem(int menusRight, int itemsDown) {
    Press(WXK_F10);
    for (int i = 0; i < menusRight; ++i) Press(WXK_RIGHT);
    for (int i = 0; i < itemsDown; ++i) Press(WXK_DOWN);
    Press(WXK_RETURN);
}

std::map<std::string, std::uintmax_t> Files(const fs::path& folder) {
    std::map<std::string, std::uintmax_t> files;
    for (const auto& e : fs::directory_iterator(folder))
        files[e.path().filename().string()] = e.file_size();
    return files;
}

std::vector<char> Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

TEST(ReadmePath, Ravok2WritesTheDemoRoutesTerrainWithTheDefaultOptions) {
    const fs::path folder = readme_path::Folder();
    fs::remove_all(folder);
    fs::create_directories(folder);
    plat::PosixProcessRunner runner;
    const plat::ProcessResult made =
        runner.RunAndWait({(fs::path(PROJECT_BINARY_DIR) / "tools" / "make-demo-msts").string(),
                           readme_path::Written().string()});
    ASSERT_TRUE(made.Succeeded()) << made.error << " exit " << made.exitCode;
    fs::copy(readme_path::Written(), readme_path::Before(), fs::copy_options::recursive);
    const fs::path route = readme_path::Written() / "Routes" / "Demo";
    const fs::path tiles = route / "tiles";
    const std::map<std::string, std::uintmax_t> before = Files(tiles);

    plat::ScriptedPrompter prompter([](const std::string& m) { ADD_FAILURE() << m; });
    ravok::Ravok2WxApp* app = ravok::testing::PrepareStart(readme_path::Written().string());
    ASSERT_TRUE(app);
    app->UsePrompter(&prompter);
    ASSERT_TRUE(app->OnInit());
    wxWeakRef<ravok::CMainFrame> frame(app->mainFrame());
    ASSERT_TRUE(frame);
    frame->SetSize(40, 40, 1000, 800);
    ASSERT_TRUE(guitest::YieldUntil([&] { return frame->IsShownOnScreen(); }));
    frame->Raise();
    frame->view()->SetFocus();
    ASSERT_TRUE(guitest::WaitForFocus(frame));
    EXPECT_EQ(app->state().deleteBuffers, 1) << "a new user deletes the terrain buffer files";

    // File > Open... with Ctrl+O; the chooser gets the demo's elevation file.
    const fs::path elevation = readme_path::Written() / "Elevation" / "demo_urseren.rvk";
    prompter.ExpectOpen({elevation.string()});
    Press('o', wxMOD_CONTROL);
    ASSERT_TRUE(guitest::YieldUntil([&] { return app->document().grid().IsLoaded(); }, 20000))
        << "the elevation data did not load";

    // File > Select Route..., the fourth item; the chooser's OK takes the demo route.
    {
        std::string offered;
        guitest::WhileModal<ravok::CRouteChooserDlg> pick([&](ravok::CRouteChooserDlg& d) {
            offered = d.routeList()->GetStringSelection().utf8_str().data();
            guitest::SaveScreenshot(guitest::Screenshot(d), "readme_path_1_route_chooser.png");
            wxUIActionSimulator sim;
            guitest::ClickAt(sim, guitest::CentreOf(*d.FindWindow(wxID_OK)));
        });
        MenuItem(0, 4);
        ASSERT_TRUE(guitest::YieldUntil([&] { return !app->state().routeFolder.empty(); }, 10000))
            << "no route was selected";
        EXPECT_EQ(offered, "Demo");
    }
    EXPECT_TRUE(fs::equivalent(app->state().routeFolder, route));
    ASSERT_EQ(app->state().routeTiles.size(), 4u);
    guitest::RepaintedScreenshot(*frame->view());  // the route drawn, then the whole window
    guitest::SaveScreenshot(guitest::Screenshot(*frame), "readme_path_2_ravok2_route.png");

    // Standard Terrain > Create Route Terrain: the third menu's fourth item.
    prompter.ExpectMessage(plat::Answer::Ok);
    MenuItem(2, 4);
    ASSERT_TRUE(guitest::YieldUntil([&] { return prompter.remaining() == 0; }, 60000))
        << "no report of the run";
    EXPECT_EQ(prompter.MessageTexts(),
              std::vector<std::string>{"4 tiles updated, 0 tiles skipped"});
    guitest::SaveScreenshot(guitest::Screenshot(*frame), "readme_path_3_ravok2_written.png");

    // Every tile has new heights and has lost its shading file, as MSTS would want it.
    const std::map<std::string, std::uintmax_t> after = Files(tiles);
    int heights = 0;
    for (const auto& [name, size] : before) {
        SCOPED_TRACE(name);
        if (name.ends_with("_n.raw")) {
            EXPECT_FALSE(after.count(name)) << "the shading file is still there";
        } else if (name.ends_with("_y.raw")) {
            ++heights;
            ASSERT_TRUE(after.count(name));
            EXPECT_NE(Bytes(tiles / name),
                      Bytes(readme_path::Before() / "Routes/Demo/tiles" / name))
                << "the heights were not rewritten";
        }
    }
    EXPECT_EQ(heights, 4);

    app->UsePrompter(nullptr);
    frame->Destroy();
    guitest::YieldUntil([&] { return !frame; });
}

}  // namespace

int main(int argc, char** argv) {
    return guitest::RunGuiTests<ravok::Ravok2WxApp>(argc, argv);
}
