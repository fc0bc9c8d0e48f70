// The terrain generator's view and main window on the screen: an elevation grid
// opened through File Open, a route chosen in the route chooser, tiles toggled with
// the tile tool, the zoom tool, Show DEM, the cursor readout in the status bar and
// Help Topics. Screenshots go to the build tree's "screenshots" folder.
#include <cmath>
#include <fstream>
#include <functional>

#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/timer.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include "platform/prompts.h"
#include "platform/wx/wx_command_ids.h"
#include "terrain_generator/app/dialogs/wx/route_chooser_dialog.h"
#include "terrain_generator/app/gui/choose_route_when_shown.h"
#include "terrain_generator/app/gui/ravok2_test_start.h"
#include "terrain_generator/app/route/route_loading.h"
#include "terrain_generator/app/state/command_ids.h"
#include "terrain_generator/app/state/ravok2_app.h"
#include "terrain_generator/app/state/ravok2_app_settings.h"
#include "terrain_generator/app/view/grid_view_geometry.h"
#include "terrain_generator/app/wx/main_frame.h"
#include "terrain_generator/app/wx/ravok2_view.h"
#include "terrain_generator/app/wx/ravok2_wx_app.h"
#include "tools/fixtures/elevation/elevation_fixtures.h"
#include "tools/fixtures/installation/msts_installation.h"

#include "support/real_input.h"
#include "support/temp_folder.h"
#include "support/wx_gui_test.h"

namespace {

namespace fs = std::filesystem;
namespace ids = ravok::ids;

using ravok_test::PickRouteWhenShown;

// A command as a person reaches it: its tool-bar button when it has one, else its menu
// item from the keyboard.
void Reach(ravok::CMainFrame& frame, int command) {
    wxToolBar& bar = *frame.GetToolBar();
    if (bar.FindById(plat::WxIdForCommand(command))) {
        wxUIActionSimulator sim;
        guitest::ClickTool(sim, bar, command);
        return;
    }
    frame.Raise();
    frame.view()->SetFocus();
    ASSERT_TRUE(guitest::WaitForFocus(&frame)) << "the main window has no keyboard";
    ASSERT_TRUE(guitest::PickFromMenu(frame, command)) << "no enabled menu item for " << command;
}

bool MenuEnabled(ravok::CMainFrame& frame, int command) {
    frame.UpdateWindowUI(wxUPDATE_UI_RECURSE);
    wxMenuItem* item = frame.GetMenuBar()->FindItem(plat::WxIdForCommand(command));
    return item && item->IsEnabled();
}

// The pointer at a view point (unscrolled pixels), through the X server; with a button,
// that button clicked there. Each returns once the view has had the motion or the press.
class RealMouse {
public:
    explicit RealMouse(ravok::CRavok2View& view) : view_(view) {
        view_.Bind(wxEVT_MOTION, &RealMouse::Seen, this);
        view_.Bind(wxEVT_LEFT_DOWN, &RealMouse::Seen, this);
        view_.Bind(wxEVT_RIGHT_DOWN, &RealMouse::Seen, this);
    }
    ~RealMouse() {
        if (!alive_) return;  // the window went first, and its handlers with it
        view_.Unbind(wxEVT_MOTION, &RealMouse::Seen, this);
        view_.Unbind(wxEVT_LEFT_DOWN, &RealMouse::Seen, this);
        view_.Unbind(wxEVT_RIGHT_DOWN, &RealMouse::Seen, this);
    }
    bool MoveTo(wxPoint viewPoint) { return MoveToClient(view_.CalcScrolledPosition(viewPoint)); }
    bool MoveToClient(wxPoint client) {
        const wxPoint screen = view_.ClientToScreen(client);
        if (wxGetMousePosition() == screen) return true;  // no motion to wait for
        sim_.MouseMove(screen);
        return guitest::YieldUntil([&] { return lastMotion_ == client; }, 3000);
    }
    bool Click(wxPoint viewPoint, int button = wxMOUSE_BTN_LEFT) {
        return ClickClient(view_.CalcScrolledPosition(viewPoint), button);
    }
    bool ClickClient(wxPoint client, int button = wxMOUSE_BTN_LEFT) {
        if (!MoveToClient(client)) return false;
        const int before = presses_;
        sim_.MouseClick(button);
        return guitest::YieldUntil([&] { return presses_ > before; }, 3000);
    }

private:
    void Seen(wxMouseEvent& e) {
        if (e.GetEventType() == wxEVT_MOTION)
            lastMotion_ = e.GetPosition();
        else
            ++presses_;
        e.Skip();
    }
    ravok::CRavok2View& view_;
    wxWeakRef<ravok::CRavok2View> alive_{&view_};
    wxUIActionSimulator sim_;
    wxPoint lastMotion_ = wxDefaultPosition;
    int presses_ = 0;
};

// The view as it is on the screen, and a pixel of it at a view point.
struct ViewShot {
    wxImage image;
    wxPoint at;  // the view's top left inside the frame's screenshot
    ravok::CRavok2View* view = nullptr;
    wxColour Pixel(wxPoint viewPoint) const {
        const wxPoint p = view->CalcScrolledPosition(viewPoint) + at;
        return wxColour(image.GetRed(p.x, p.y), image.GetGreen(p.x, p.y), image.GetBlue(p.x, p.y));
    }
};
ViewShot ShootFrame(ravok::CMainFrame& frame, const std::string& name) {
    guitest::RepaintedScreenshot(*frame.view());  // the view drawn, then the whole window
    ViewShot shot;
    shot.image = guitest::Screenshot(frame);
    shot.at = frame.view()->GetScreenPosition() - frame.GetScreenPosition();
    shot.view = frame.view();
    guitest::SaveScreenshot(shot.image, name);
    return shot;
}

const wxColour kRed(255, 0, 0), kBlue(0, 0, 255), kWhite(255, 255, 255);

TEST(GridViewGui, GridLoadedRouteSelectedTilesToggledZoomAndReadout) {
    test_support::TempFolder dir("ravok_view_gui");
    fixtures::InstallationOptions options = fixtures::DemoInstallationOptions();
    options.textures = false;
    options.globalTsection = false;
    fixtures::Installation inst;
    std::string error;
    ASSERT_TRUE(fixtures::BuildInstallation(dir.path() / "MSTS", options, inst, error)) << error;

    // An RVK grid of half arc-seconds reaching 40" beyond the route's tiles: a valley
    // running north-east between two ridges.
    double minLon = 1e9, maxLon = -1e9, minLat = 1e9, maxLat = -1e9;
    for (const ravok::RouteTile& t : ravok::ListTileFolder(inst.routeFolder / "tiles").tiles)
        for (int k = 0; k < 4; ++k) {
            minLon = std::min(minLon, t.cornerLongitude[k]),
            maxLon = std::max(maxLon, t.cornerLongitude[k]);
            minLat = std::min(minLat, t.cornerLatitude[k]),
            maxLat = std::max(maxLat, t.cornerLatitude[k]);
        }
    ASSERT_LT(minLon, maxLon);
    fixtures::RvkFields rvk;
    rvk.spacing = 0.5;
    rvk.west = std::floor(minLon * 3600 - 40);
    rvk.south = std::floor(minLat * 3600 - 40);
    rvk.columns = int((maxLon - minLon) * 7200 + 160);
    rvk.rows = int((maxLat - minLat) * 7200 + 160);
    for (int c = 0; c < rvk.columns; ++c)
        for (int r = 0; r < rvk.rows; ++r) {
            const double u = (c - r) / 60.0, v = (c + r) / 90.0;
            rvk.samples.push_back(float(1500 + 700 * std::abs(std::sin(u)) + 120 * std::sin(v)));
        }
    const fs::path gridFile = dir.path() / "urseren.rvk";
    std::ofstream(gridFile, std::ios::binary) << fixtures::RvkBytes(rvk);

    ravok::Ravok2WxApp* app = ravok::testing::PrepareStart(inst.root.string());
    ASSERT_TRUE(app);
    plat::ScriptedPrompter prompter([](const std::string& m) { ADD_FAILURE() << m; });
    app->UsePrompter(&prompter);
    ASSERT_TRUE(app->OnInit());
    ravok::CRavok2App& state = app->state();
    state.latoffset = state.longoffset = 0;
    state.showdem = state.showmarkers = 1;
    state.currentTool = ravok::kToolTileSelect;
    state.toolCursor = state.arrowCursor = ravok::ToolCursor::None;
    state.routeTiles.clear();
    state.distantTiles.clear();
    state.markers.clear();
    state.routeMinLongitude = state.routeMaxLongitude = state.routeMinLatitude =
        state.routeMaxLatitude = 0;
    wxWeakRef<ravok::CMainFrame> frame(app->mainFrame());
    ASSERT_TRUE(frame);
    frame->SetSize(900, 700);
    guitest::YieldUntil([&] { return frame->IsShownOnScreen(); });
    ravok::CRavok2View& view = *frame->view();

    // Before a grid: nothing to save or merge.
    EXPECT_FALSE(MenuEnabled(*frame, ids::kSaveAs));
    EXPECT_FALSE(MenuEnabled(*frame, ids::kMergeDem));

    // File Open through the program's own readers.
    prompter.ExpectOpen({gridFile.string()});
    Reach(*frame, ids::kFileOpen);
    const ravok::ElevationGrid& grid = app->document().grid();
    ASSERT_TRUE(guitest::YieldUntil([&] { return grid.IsLoaded(); }, 10000))
        << "the grid did not load";
    EXPECT_EQ(frame->GetTitle(), "urseren.rvk - RAVOK");
    EXPECT_EQ(view.scrollSize(), wxSize(rvk.columns, rvk.rows));
    EXPECT_TRUE(MenuEnabled(*frame, ids::kSaveAs));
    EXPECT_TRUE(MenuEnabled(*frame, ids::kMergeDem));
    EXPECT_FALSE(MenuEnabled(*frame, ids::kCreateRouteTerrain)) << "no route yet";
    EXPECT_TRUE(MenuEnabled(*frame, ids::kCheckRoute)) << "the route check is always there";
    ViewShot loaded = ShootFrame(*frame, "ravok2_grid_loaded.png");
    EXPECT_EQ(loaded.Pixel({5, 0}), kBlue) << "no grid row above the northern one";
    EXPECT_GE(guitest::DistinctColours(loaded.image, wxRect(loaded.at, wxSize(200, 200))), 40u)
        << "no grey picture of the grid on the screen";

    // Merge DEM: a file that is no grid is refused with one "Merging DEM data failed",
    // the next widens the grid to the east, and the scroll size follows.
    const fs::path notAGrid = dir.path() / "broken.rvk";
    std::ofstream(notAGrid, std::ios::binary) << "not a grid at all";
    fixtures::RvkFields east = rvk;
    east.west = rvk.west + rvk.columns * rvk.spacing;
    east.columns = 40;
    east.samples.assign(std::size_t(east.columns) * std::size_t(east.rows), 3000.0f);
    const fs::path eastFile = dir.path() / "east.rvk";
    std::ofstream(eastFile, std::ios::binary) << fixtures::RvkBytes(east);
    prompter.ExpectOpen({notAGrid.string(), eastFile.string()});
    prompter.ExpectMessage(plat::Answer::Ok);
    prompter.ExpectMessage(plat::Answer::Ok);
    Reach(*frame, ids::kMergeDem);
    EXPECT_TRUE(guitest::YieldUntil([&] { return grid.columns == rvk.columns + 40; }, 10000))
        << "Merge DEM did not widen the grid";
    EXPECT_EQ(prompter.MessageTexts(),
              (std::vector<std::string>{"Not a valid RVK file.", "Merging DEM data failed"}));
    EXPECT_EQ(grid.columns, rvk.columns + 40);
    EXPECT_EQ(grid.mergeMode, 0);
    EXPECT_EQ(view.scrollSize(), wxSize(rvk.columns + 40, rvk.rows));
    ShootFrame(*frame, "ravok2_grid_merged.png");

    // Select Route: the route's tiles outlined over the grid, all selected.
    {
        PickRouteWhenShown choose("Demo");
        Reach(*frame, ids::kSelectRoute);
        EXPECT_TRUE(guitest::YieldUntil([&] { return choose.answered; }, 10000))
            << "the route chooser did not come up";
        EXPECT_TRUE(choose.picked) << "the route is not in the chooser";
    }
    ASSERT_TRUE(guitest::YieldUntil([&] { return state.routeTileCount() == 4; }, 5000))
        << state.routeTileCount();
    EXPECT_TRUE(MenuEnabled(*frame, ids::kCreateRouteTerrain));
    ViewShot routed = ShootFrame(*frame, "ravok2_route_selected.png");
    std::vector<wxRect> boxes;
    for (const ravok::RouteTile& tile : state.routeTiles) {
        const plat::HintRect b = ravok::TileBox(ravok::ProjectTile(grid, state, tile));
        boxes.emplace_back(wxPoint(b.left, b.top), wxPoint(b.right, b.bottom));
        const ravok::ProjectedTile p = ravok::ProjectTile(grid, state, tile);
        EXPECT_EQ(routed.Pixel({p.corner[0].pixel.x, p.corner[0].pixel.y}), kRed) << tile.fileName;
    }
    const wxPoint centre0(boxes[0].x + boxes[0].width / 2, boxes[0].y + boxes[0].height / 2);

    // The readout of the point under the mouse, in the status bar as soon as the view has
    // the motion.
    RealMouse mouse(view);
    ASSERT_TRUE(mouse.MoveTo(centre0)) << "the view had no motion";
    const std::string readout(frame->GetStatusBar()->GetStatusText(0).utf8_str());
    EXPECT_EQ(readout.rfind("Lat:46.", 0), 0u) << readout;
    EXPECT_NE(readout.find(" meters Tile:" + state.routeTiles[0].fileName), std::string::npos)
        << readout;

    // The tile tool: a click inside the first tile deselects it, and only it.
    Reach(*frame, ids::kTileSelectTool);
    EXPECT_TRUE(guitest::YieldUntil([&] { return state.currentTool == ravok::kToolTileSelect; }));
    ASSERT_TRUE(mouse.Click(centre0)) << "the view had no click";
    EXPECT_EQ(state.routeTiles[0].selected, 0);
    EXPECT_EQ(state.routeTiles[1].selected, 1);
    ViewShot toggled = ShootFrame(*frame, "ravok2_tiles_toggled.png");
    EXPECT_NE(toggled.Pixel(centre0), kRed) << "the deselected tile keeps its cross";
    const wxPoint centre1(boxes[1].x + boxes[1].width / 2, boxes[1].y + boxes[1].height / 2);
    EXPECT_EQ(toggled.Pixel(centre1), kRed) << "a selected tile lost its cross";
    // On the top edge of the northern tiles' boxes, which no box strictly contains.
    ASSERT_TRUE(mouse.Click({centre0.x, boxes[0].y})) << "the view had no click";
    for (std::size_t i = 0; i < state.routeTiles.size(); ++i)
        EXPECT_EQ(state.routeTiles[i].selected, i == 0 ? 0 : 1) << i;

    // The zoom tool: left click zooms in (scroll size follows), right click out (kept).
    Reach(*frame, ids::kZoomTool);
    EXPECT_TRUE(guitest::YieldUntil([&] { return state.currentTool == ravok::kToolZoom; }));
    EXPECT_EQ(state.toolCursor, ravok::ToolCursor::Zoom);
    ASSERT_TRUE(mouse.ClickClient({10, 10})) << "the view had no click";
    EXPECT_DOUBLE_EQ(grid.viewScale, 0.5);
    EXPECT_EQ(view.scrollSize(), wxSize(2 * grid.columns, 2 * rvk.rows));
    ShootFrame(*frame, "ravok2_zoomed_in.png");
    ASSERT_TRUE(mouse.ClickClient({10, 10}, wxMOUSE_BTN_RIGHT)) << "the view had no click";
    EXPECT_DOUBLE_EQ(grid.viewScale, 1.0);
    EXPECT_EQ(view.scrollSize(), wxSize(2 * grid.columns, 2 * rvk.rows));
    Reach(*frame, ids::kTileSelectTool);
    EXPECT_TRUE(guitest::YieldUntil([&] { return state.toolCursor == ravok::ToolCursor::Arrow; }));

    // Show DEM off: the view shows nothing of the grid, the route or the markers.
    Reach(*frame, ids::kShowDem);
    EXPECT_TRUE(guitest::YieldUntil([&] { return state.showdem == 0; }, 5000));
    ViewShot blank = ShootFrame(*frame, "ravok2_show_dem_off.png");
    EXPECT_EQ(
        guitest::DistinctColours(blank.image, wxRect(blank.at + wxPoint(2, 2), wxSize(150, 150))),
        1u);
    EXPECT_EQ(blank.Pixel({20, 20}), kWhite);
    Reach(*frame, ids::kShowDem);
    EXPECT_TRUE(guitest::YieldUntil([&] { return state.showdem == 1; }, 5000));
    std::int32_t stored = -1;
    EXPECT_TRUE(
        plat::ReadRawValue(ravok::testing::TestSettings(), ravok::kRavokKey, "showdem", stored));
    EXPECT_EQ(stored, 1);

    // Help Topics: the page in the start folder, handed to the desktop's opener.
    fs::copy_file(fs::path(TEST_SOURCE_DIR) / "../../../../terrain_generator/app/ravok.htm",
                  dir.path() / "ravok.htm");
    state.startFolder = dir.path().string();
    std::vector<std::string> opened;
    frame->SetHelpOpener(
        [&](const std::string& page, std::function<void()>) { opened.push_back(page); });
    Reach(*frame, ids::kHelpTopics);
    EXPECT_TRUE(guitest::YieldUntil([&] { return !opened.empty(); }, 5000));
    EXPECT_EQ(opened, std::vector<std::string>{(dir.path() / "ravok.htm").string()});

    EXPECT_EQ(prompter.remaining(), 0u);
    frame->Destroy();
    guitest::YieldUntil([&] { return !frame; });
    app->UsePrompter(nullptr);
    state.routeTiles.clear();
    state.distantTiles.clear();
    state.markers.clear();
    state.routeFolder.clear();
}

TEST(GridViewGui, ClosingDuringALongCommandWaitsForItsEnd) {
    ravok::Ravok2WxApp* app = ravok::testing::PrepareStart();
    ASSERT_TRUE(app && app->OnInit());
    wxWeakRef<ravok::CMainFrame> frame(app->mainFrame());
    ASSERT_TRUE(frame);
    {
        ravok::LongCommandScope run(app->state());
        frame->Close();
        guitest::YieldFor(200);  // time for a destruction that must not come
        EXPECT_TRUE(frame) << "the window closed under a running command";
    }
    EXPECT_TRUE(guitest::YieldUntil([&] { return !frame; })) << "the close was forgotten";
}

}  // namespace
