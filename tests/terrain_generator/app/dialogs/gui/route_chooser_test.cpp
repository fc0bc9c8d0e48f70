/*
 * Tests the route chooser dialog with real X input driven from inside its modal loop. OpenChooser
 * finds the modal chooser, and WhileModal polls for it on a timer and hands it to a step. The step
 * uses PointAt, Press and ChooseInList to move the pointer, click and type as a person would. The
 * first test picks Demo through the Select Route menu command, runs Create Route Terrain over a
 * flat grid, and reads the written tiles back with the Tilvane loader. The second test shows that
 * a chooser with no routes reports so, and that a manual pick still yields a route folder.
 */
#include <cmath>
#include <functional>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include "editor/model/heights/height_samples.h"
#include "editor/model/log/log_file.h"
#include "editor/model/terrain/tile_list.h"
#include "editor/model/textures/texture_record.h"
#include "platform/files.h"
#include "platform/prompts.h"
#include "platform/settings/settings_store.h"
#include "platform/wx/wx_command_ids.h"
#include "terrain_generator/app/dialogs/wx/route_chooser_dialog.h"
#include "terrain_generator/app/runs/create_terrain_commands.h"
#include "terrain_generator/app/state/command_ids.h"
#include "terrain_generator/app/state/ravok2_app.h"
#include "terrain_generator/app/wx/main_frame.h"
#include "terrain_generator/app/wx/ravok2_view.h"
#include "terrain_generator/app/wx/ravok2_wx_app.h"
#include "tools/fixtures/installation/msts_installation.h"
#include "tools/fixtures/installation/tile_names.h"

#include "support/modal_step.h"
#include "support/real_input.h"
#include "support/temp_folder.h"
#include "support/wx_gui_test.h"

namespace {

namespace fs = std::filesystem;
namespace ids = ravok::ids;

// Any modal chooser is returned, not just one that is on the screen; callers that need it painted
// check IsShownOnScreen themselves.
ravok::CRouteChooserDlg* OpenChooser() {
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<ravok::CRouteChooserDlg*>(w); d && d->IsModal()) return d;
    return nullptr;
}

// Runs `step` on the open chooser from inside its modal loop: once it is on the screen
// and has painted, `step` gets it; answering true ends the polling. The step's real
// input lets the timer in again, which then waits for it.
class WhileModal {
public:
    explicit WhileModal(std::function<bool(ravok::CRouteChooserDlg&)> step)
        : step_(std::move(step)) {
        timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            // The step's simulated input yields to the event loop, which can fire this timer
            // again; without this guard the step would re-enter itself.
            if (running_) return;
            ravok::CRouteChooserDlg* dialog = OpenChooser();
            // ticks_ only counts once the dialog is on the screen, so at a 50 ms period the step
            // waits about 300 ms after the dialog shows.
            if (!dialog || !dialog->IsShownOnScreen() || ++ticks_ < 6) return;
            running_ = true;
            const bool done = step_(*dialog);
            running_ = false;
            // When the step answers false, ticks_ is already past 6, so the next tick runs the
            // step again at once.
            if (done) timer_.Stop();
        });
        timer_.Start(50);
    }
    // Stopping here keeps the timer's lambda, which captures this, from firing after the object is
    // gone.
    ~WhileModal() { timer_.Stop(); }

private:
    std::function<bool(ravok::CRouteChooserDlg&)> step_;
    wxTimer timer_;
    int ticks_ = 0;
    bool running_ = false;
};

// The pointer over `window`: without a window manager the keyboard follows it.
void PointAt(wxWindow& window) {
    wxUIActionSimulator sim;
    sim.MouseMove(guitest::CentreOf(window));
    guitest::YieldFor(60);
}

// A real click on the dialog's button `id`, at its place on the screen.
void Press(wxDialog& dialog, int id) {
    wxWindow* button = dialog.FindWindow(id);
    ASSERT_TRUE(button) << id;
    wxUIActionSimulator sim;
    guitest::ClickAt(sim, guitest::CentreOf(*button));
}

// The route `name` chosen in the list from the keyboard: Home, then Down until it is the
// one shown.
void ChooseInList(wxChoice& list, const wxString& name) {
    const int wanted = list.FindString(name, true);
    ASSERT_NE(wanted, wxNOT_FOUND) << name;
    PointAt(list);
    ASSERT_TRUE(guitest::GiveKeyboardTo(list)) << "the route list has no keyboard";
    guitest::PressKey(WXK_HOME);
    // The loop is bounded by the item count, so it ends even when the keys never reach the list;
    // the check after it reports that case.
    for (unsigned i = 0; i < list.GetCount() && list.GetSelection() != wanted; ++i)
        guitest::PressKey(WXK_DOWN);
    EXPECT_EQ(list.GetSelection(), wanted) << "the keys did not reach " << name;
}

// A menu item chosen from the keyboard, as a person does; without a window manager the
// keyboard follows the pointer, so the pointer goes over the main window first. What the
// command does is waited for by the caller.
void SendCommand(ravok::CMainFrame& frame, int command) {
    PointAt(*frame.view());
    ASSERT_TRUE(guitest::GiveKeyboardTo(*frame.view())) << "the main window has no keyboard";
    ASSERT_TRUE(guitest::PickFromMenu(frame, command)) << "no enabled menu item for " << command;
}

TEST(RouteChooserDialog, ChooseTheDemoRouteCreateItsTerrainAndTheEditorReadsTheNewHeights) {
    const test_support::TempFolder dir("ravok_chooser_gui");
    fixtures::InstallationOptions options = fixtures::DemoInstallationOptions();
    options.textures = false;
    fixtures::Installation inst;
    std::string error;
    ASSERT_TRUE(fixtures::BuildInstallation(dir.path() / "MSTS", options, inst, error)) << error;
    fs::create_directories(dir.path() / "MSTS" / "Routes" / "Alpine");
    fs::create_directories(dir.path() / "MSTS" / "Routes" / "zurich");

    plat::MemorySettingsStore store;
    store.CreateKey(plat::kMstsKey);
    store.Set(plat::kMstsKey, plat::kMstsPathValue, plat::RegValue::FromString(inst.root.string()));
    plat::ScriptedPrompter prompter([](const std::string& m) { ADD_FAILURE() << m; });
    ravok::Ravok2WxApp* app = ravok::GetRavok2WxApp();
    ASSERT_TRUE(app);
    app->ResetState();  // a fresh start, whatever an earlier test left
    app->UseSettingsStore(&store);
    app->UsePrompter(&prompter);
    ASSERT_TRUE(app->OnInit());
    // The weak reference becomes null when the frame is destroyed, which is what the final wait
    // relies on.
    wxWeakRef<ravok::CMainFrame> frame(app->mainFrame());
    ASSERT_TRUE(frame);
    guitest::YieldUntil([&] { return frame->IsShownOnScreen(); });

    // The document's route commands in the document's place of the routing.
    ravok::WxRouteChooser chooser(app->state(), app->prompter(), frame);
    ravok::CTerrainCommands commands(
        app->state(), app->document(), chooser,
        {[&](int) { frame->view()->Refresh(); }, [&] { frame->Close(); }});
    plat::CommandMap documentCommands;
    commands.Register(documentCommands);
    // documentCommands is a local, so the router's pointer to it is cleared again before the test
    // returns.
    frame->router().SetDocument(&documentCommands);

    std::vector<std::string> listed;
    wxString title;
    {
        bool answered = false;
        WhileModal pick([&](ravok::CRouteChooserDlg& d) {
            title = d.GetTitle();
            for (unsigned i = 0; i < d.routeList()->GetCount(); ++i)
                listed.push_back(d.routeList()->GetString(i).utf8_str().data());
            ChooseInList(*d.routeList(), "Demo");
            // Update forces a repaint of the new selection before the screenshot is taken.
            d.Update();
            guitest::SaveScreenshot(guitest::Screenshot(d), "ravok2_route_chooser.png");
            Press(d, wxID_OK);
            answered = true;
            return true;
        });
        SendCommand(*frame, ids::kSelectRoute);
        // Both conditions are needed: the step must have run, and the chooser must have closed
        // after the OK click, within 15 s.
        ASSERT_TRUE(guitest::YieldUntil([&] { return answered && !OpenChooser(); }, 15000))
            << "the route chooser did not come up and close";
    }
    EXPECT_EQ(title, "Select MSTS Route");
    // The two empty folders made beside Demo are listed as routes too, in this order.
    EXPECT_EQ(listed, (std::vector<std::string>{"Alpine", "Demo", "zurich"}));
    EXPECT_EQ(app->state().routeFolder, inst.routeFolder.string());
    ASSERT_EQ(app->state().routeTileCount(), 4);
    EXPECT_GT(app->state().markerCount(), 0);

    // A flat grid of 2345 m well beyond the route; the shading files stay, so the
    // editor can load the samples as they are.
    ravok::ElevationGrid& grid = app->document().grid();
    grid = ravok::ElevationGrid{};
    grid.isGeographic = 1;
    grid.spacing = 3;
    // Positions are in arc-seconds with 3-second spacing, so one degree is 1200 samples. The grid
    // starts 300 arc-seconds (100 samples) south-west of the route, and the extra 200 samples give
    // about the same margin on the other side. For a 0.01 degree span, columns = 12 + 200 = 212,
    // and east = west + 211 * 3.
    grid.west = app->state().routeMinLongitude * 3600 - 300;
    grid.south = app->state().routeMinLatitude * 3600 - 300;
    grid.columns =
        int((app->state().routeMaxLongitude - app->state().routeMinLongitude) * 1200) + 200;
    grid.rows = int((app->state().routeMaxLatitude - app->state().routeMinLatitude) * 1200) + 200;
    grid.east = grid.west + (grid.columns - 1) * grid.spacing;
    grid.north = grid.south + (grid.rows - 1) * grid.spacing;
    grid.samples.assign(std::size_t(grid.columns) * std::size_t(grid.rows), 2345.0f);
    // The grid's minimum and maximum are recomputed from the samples, which are all 2345.
    ravok::ComputeElevationRange(grid);
    // Earlier tests of this program may have left options set in the one application.
    ravok::CRavok2App& o = app->state();
    o.latoffset = o.longoffset = 0;
    o.east = o.north = o.elev = 0;
    o.retaindata = o.ignore = o.fillseams = o.tileseams = 0;
    o.selectiveOffsetEnabled = 0;
    o.backup = 0;
    o.deleteBuffers = 0;

    // The single scripted message is the run's report; any other prompt fails the test through the
    // callback given above.
    prompter.ExpectMessage(plat::Answer::Ok);
    SendCommand(*frame, ids::kCreateRouteTerrain);
    EXPECT_TRUE(guitest::YieldUntil([&] { return prompter.remaining() == 0; }, 60000))
        << "the run showed no report";
    EXPECT_EQ(prompter.MessageTexts(),
              (std::vector<std::string>{"4 tiles updated, 0 tiles skipped"}));
    // The run disables the main window while it works; this checks the window is enabled again
    // afterwards.
    EXPECT_TRUE(frame->IsEnabled()) << "the main window stayed disabled after the run";

    // Ravok2 writes, Tilvane reads.
    const fs::path savedLog = tilvane::LogFilePath();
    // The loader logs to a file inside the temporary folder, and the earlier log path is restored
    // after the checks.
    tilvane::SetLogFilePath(dir.path() / "tilvane.log");
    tilvane::CTileList tiles;
    tilvane::CTextureList textures;
    // The extremes start at opposite ends so that Load can narrow them to the tiles it finds.
    int minX = 1 << 30, minZ = 1 << 30, maxX = -(1 << 30), maxZ = -(1 << 30);
    ASSERT_EQ(
        tiles.Load(plat::ResolvePath(inst.routeFolder, "tiles"), minX, minZ, maxX, maxZ, textures),
        1);
    ASSERT_EQ(tiles.Count(), 4u);
    for (tilvane::CTerrainTile& tile : tiles.tiles) {
        ASSERT_TRUE(tilvane::LoadSamples(tile, inst.routeFolder, tilvane::kSeasonSummer))
            << tile.sampleProblem;
        double worst = 0;
        // Each raw sample is scaled and offset back to metres, and the largest error from the flat
        // 2345 m is kept.
        for (std::uint16_t raw : tile.heights)
            worst = std::max(worst, std::abs(raw * tile.scale + tile.floor - 2345.0));
        EXPECT_LT(worst, 0.01) << tile.fileName;
        tilvane::ReleaseTileTextures(tile);
    }
    tilvane::SetLogFilePath(savedLog);

    frame->router().SetDocument(nullptr);
    frame->Destroy();
    guitest::YieldUntil([&] { return !frame; });
    app->UsePrompter(nullptr);
}

TEST(RouteChooserDialog, WithoutRoutesItSaysSoAndAManualPickEndsIt) {
    const test_support::TempFolder dir("ravok_chooser_gui");
    // The only route folder lies outside any MSTS tree, so it can only be reached through the
    // manual pick.
    fs::create_directories(dir.path() / "Other" / "Test");
    plat::ScriptedPrompter prompter([](const std::string& m) { ADD_FAILURE() << m; });
    prompter.ExpectMessage(plat::Answer::Ok);
    // The scripted open dialog answers the manual pick with a .trk file inside that folder.
    prompter.ExpectOpen({(dir.path() / "Other" / "Test" / "Test.trk").string()});
    ravok::CRavok2App state;
    // The MSTS path does not exist, so the chooser finds no routes and reports that in a message
    // first.
    state.mstsPath = (dir.path() / "NoMsts").string();
    ravok::WxRouteChooser chooser(state, prompter);

    wxString title;
    // 99 is a sentinel, so a count of 0 shows that the step really read the list.
    unsigned count = 99;
    ravok::RouteChoice choice;
    {
        WhileModal manual([&](ravok::CRouteChooserDlg& d) {
            title = d.GetTitle();
            count = d.routeList()->GetCount();
            guitest::SaveScreenshot(guitest::Screenshot(d), "ravok2_route_chooser_empty.png");
            Press(d, ravok::kManualSelectId);
            return true;
        });
        // Choose runs the dialog modally. The WhileModal block ends with it, so its timer stops
        // before the checks.
        choice = chooser.Choose(ravok::kCaptionTemporaryRoute,
                                ravok::RouteSearchPattern(state.mstsPath));
    }
    ASSERT_EQ(prompter.MessageTexts().size(), 1u);
    EXPECT_EQ(prompter.MessageTexts()[0], state.mstsPath + "/Routes/*  Can't locate routes.");
    EXPECT_EQ(std::string(title.utf8_str()), "Select Route");
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(choice.ok);
    // The chosen folder is the directory that holds the picked .trk file.
    EXPECT_EQ(ravok::ChosenRouteFolder(choice, state.mstsPath),
              (dir.path() / "Other" / "Test").string());
}

}  // namespace
