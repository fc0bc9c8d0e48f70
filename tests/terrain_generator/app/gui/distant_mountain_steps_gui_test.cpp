// The distant-mountain steps as a route builder runs them from the Distant Mountains
// Terrain menu: the route and the temporary route picked in the route chooser, each
// step's message read from the message box on the screen and answered, and the files
// each step changes in the route and the temporary route. Screenshots go to the build
// tree's "screenshots" folder.
#include <dlfcn.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>

#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include "platform/settings/settings_store.h"
#include "platform/text.h"
#include "platform/wx/wx_command_ids.h"
#include "terrain_generator/app/dialogs/wx/route_chooser_dialog.h"
#include "terrain_generator/app/gui/choose_route_when_shown.h"
#include "terrain_generator/app/gui/native_message_box.h"
#include "terrain_generator/app/gui/ravok2_test_start.h"
#include "terrain_generator/app/runs/distant_mountain_steps.h"
#include "terrain_generator/app/state/command_ids.h"
#include "terrain_generator/app/state/ravok2_app_settings.h"
#include "terrain_generator/app/wx/main_frame.h"
#include "terrain_generator/app/wx/ravok2_view.h"
#include "terrain_generator/app/wx/ravok2_wx_app.h"
#include "tests/terrain_generator/app/runs/distant_mountain_test_support.h"

#include "support/real_input.h"
#include "support/wx_gui_test.h"

namespace {

namespace fs = std::filesystem;
namespace ids = ravok::ids;
using route_test::Files;
using route_test::Snapshot;

using ravok_test::PickRouteWhenShown;

// The message boxes are GTK's own dialogs, run by GTK's loop rather than wx's; they are
// found through GTK itself, read, photographed and answered with a click on OK.
using ravok_test::NativeMessageBox;

// Runs `command` and answers the one message box it shows; the box's text, or nullopt
// when none came.
std::optional<std::string> AnswerTheBoxOf(const std::function<void()>& command,
                                          const std::string& screenshot) {
    std::optional<std::string> text;
    int seen = 0, waited = 0;
    bool clicked = false;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        const std::optional<NativeMessageBox> box = ravok_test::FindNativeMessageBox();
        if (!box || !box->mapped) {
            clicked = false;
            seen = 0;
            return;
        }
        if (clicked) {
            // A click that missed must not leave the test waiting for ever.
            if (++waited == 60) {
                ADD_FAILURE() << "the click on OK did not close the message box";
                auto respond = reinterpret_cast<void (*)(void*, int)>(
                    dlsym(RTLD_DEFAULT, "gtk_dialog_response"));
                constexpr int kGtkResponseOk = -5;
                if (respond) respond(box->window, kGtkResponseOk);
            }
            return;
        }
        if (++seen < 5) return;  // let it be drawn first
        const std::optional<wxPoint> ok = ravok_test::OkButtonCentre(*box);
        if (!ok) return;
        const wxRect& r = box->rect;
        if (r.width > 0 && r.height > 0) {
            wxScreenDC screen;
            if (auto* cr = static_cast<cairo_t*>(screen.GetImpl()->GetCairoContext()))
                cairo_surface_mark_dirty(cairo_get_target(cr));
            wxBitmap bitmap(r.width, r.height, 24);
            {
                wxMemoryDC target(bitmap);
                target.Blit(0, 0, r.width, r.height, &screen, r.x, r.y);
            }
            guitest::SaveScreenshot(bitmap.ConvertToImage(), screenshot);
        }
        EXPECT_FALSE(text) << "a second message box: " << box->text;
        text = box->text;
        clicked = true;
        waited = 0;
        wxUIActionSimulator sim;
        sim.MouseMove(*ok);
        sim.MouseClick();
    });
    timer.Start(40);
    command();
    // The command may still be on its way from the keyboard.
    guitest::YieldUntil([&] { return text.has_value() && !clicked; }, 60000);
    timer.Stop();
    return text;
}

bool MenuEnabled(ravok::CMainFrame& frame, int command) {
    frame.UpdateWindowUI(wxUPDATE_UI_RECURSE);
    wxMenuItem* item = frame.GetMenuBar()->FindItem(plat::WxIdForCommand(command));
    return item && item->IsEnabled();
}

// The menu item of a command chosen from the keyboard, as a person does. What the
// command does is waited for by the caller.
void ChooseMenuItem(ravok::CMainFrame& frame, int command) {
    ASSERT_TRUE(MenuEnabled(frame, command)) << command << " is greyed";
    ASSERT_TRUE(guitest::GiveKeyboardTo(*frame.view())) << "the main window has no keyboard";
    ASSERT_TRUE(guitest::PickFromMenu(frame, command)) << "no menu item for " << command;
}

wxImage ShootFrame(ravok::CMainFrame& frame, const std::string& name) {
    guitest::RepaintedScreenshot(*frame.view());  // the view drawn, then the whole window
    const wxImage shot = guitest::Screenshot(frame);
    guitest::SaveScreenshot(shot, name);
    return shot;
}

std::vector<std::uint8_t> Utf16File(const std::string& ascii) {
    std::vector<std::uint8_t> bytes{0xFF, 0xFE};
    for (char c : ascii) {
        bytes.push_back(std::uint8_t(c));
        bytes.push_back(0);
    }
    return bytes;
}

TEST(DistantMountainStepsGui, TheMenuStepsWriteTheRouteAndMoveItsTilesThroughTheTemporaryRoute) {
    // The demo route, 4 x 2 standard tiles under two distant-mountain tiles, and an
    // empty route "Temp" beside it.
    route_test::TestInstallation inst(dm_test::AlignedRoute(4, 2));
    ASSERT_EQ(inst.made.distantTiles.size(), 2u);
    const fs::path temporaryTiles = inst.root() / "Routes" / "Temp" / "tiles";
    fs::create_directories(temporaryTiles);
    const fs::path lo = inst.route() / "lo_tiles";
    std::vector<std::string> stems;
    for (const auto& t : inst.made.distantTiles) stems.push_back(t.name);

    ravok::Ravok2WxApp* app = ravok::testing::PrepareStart(inst.root().string());
    ASSERT_TRUE(app);
    ASSERT_TRUE(app->OnInit());
    wxWeakRef<ravok::CMainFrame> frame(app->mainFrame());
    ASSERT_TRUE(frame);
    // Earlier tests of this program may have left options set in the one application.
    ravok::CRavok2App& state = app->state();
    state.latoffset = state.longoffset = 0;
    state.east = state.north = state.elev = 0;
    state.retaindata = state.ignore = state.fillseams = state.tileseams = 0;
    state.selectiveOffsetEnabled = 0;
    state.backup = 0;
    state.showdem = 1;
    state.temporarypath.clear();
    app->document().grid() = ravok::ElevationGrid{};
    frame->SetSize(1000, 800);
    ASSERT_TRUE(guitest::YieldUntil([&] { return frame->IsShownOnScreen(); }));

    {
        PickRouteWhenShown choose("Demo");
        ChooseMenuItem(*frame, ids::kSelectRoute);
        EXPECT_TRUE(guitest::YieldUntil([&] { return choose.answered; }, 10000))
            << "the route chooser did not come up";
        EXPECT_TRUE(choose.picked) << "the route is not in the chooser";
    }
    ASSERT_TRUE(guitest::YieldUntil([&] { return !state.routeFolder.empty(); }, 5000));
    ASSERT_TRUE(fs::equivalent(state.routeFolder, inst.route()));
    ASSERT_EQ(state.distantTiles.size(), 2u);
    EXPECT_TRUE(MenuEnabled(*frame, ids::kSelectTemporaryRoute));
    EXPECT_TRUE(MenuEnabled(*frame, ids::kCloneDmTerrain));
    EXPECT_FALSE(MenuEnabled(*frame, ids::kCreateDistantMountainTerrain)) << "no grid yet";

    // Step 0 refuses the route itself, which Step 3 would fill with its own lo_tiles and
    // Step 5 would then refuse: the message comes at once, and nothing is stored.
    {
        PickRouteWhenShown choose("Demo");
        const auto refused =
            AnswerTheBoxOf([&] { ChooseMenuItem(*frame, ids::kSelectTemporaryRoute); },
                           "ravok2_temporary_route_is_the_route_message.png");
        EXPECT_TRUE(choose.picked) << "the route is not in the chooser";
        EXPECT_EQ(refused,
                  "The temporary route cannot be the route itself.\nChoose another, empty route "
                  "as the temporary route.");
    }
    EXPECT_TRUE(state.temporarypath.empty()) << state.temporarypath;
    EXPECT_FALSE(
        plat::ReadStringValue(ravok::testing::TestSettings(), ravok::kRavokKey, "temporarypath"));

    // Step 0: the temporary route, stored at once.
    {
        PickRouteWhenShown choose("Temp");
        ChooseMenuItem(*frame, ids::kSelectTemporaryRoute);
        EXPECT_TRUE(guitest::YieldUntil([&] { return choose.answered; }, 10000))
            << "the route chooser did not come up";
        EXPECT_TRUE(choose.picked) << "the route is not in the chooser";
        EXPECT_EQ(choose.title, "Select temporary MSTS Route");
    }
    ASSERT_TRUE(guitest::YieldUntil([&] { return !state.temporarypath.empty(); }, 5000));
    EXPECT_TRUE(fs::equivalent(state.temporarypath, temporaryTiles.parent_path()));
    EXPECT_EQ(
        plat::ReadStringValue(ravok::testing::TestSettings(), ravok::kRavokKey, "temporarypath"),
        state.temporarypath);

    // Step 1: the index written, the ".trk" Mountains record switched on in place.
    const fs::path trk = inst.route() / "Demo.trk";
    const std::vector<std::uint8_t> trkBefore = terrain_test::ReadBytes(trk);
    ASSERT_FALSE(fs::exists(inst.route() / "td" / "lo_td_idx.dat"));
    const auto prepared = AnswerTheBoxOf([&] { ChooseMenuItem(*frame, ids::kPrepareRoute); },
                                         "ravok2_distant_mountain_prepared_message.png");
    EXPECT_EQ(
        prepared,
        "Route Prepared.\n\nComplete Step 2 by opening your route in the MSTS RGE,\ncreate the "
        "DM quadtree, and generate your intial lo_tiles.\n(Don't forget to 'Refresh Route "
        "Tiles' in RAVOK when you return)");
    EXPECT_EQ(terrain_test::ReadBytes(inst.route() / "td" / "lo_td_idx.dat"),
              Utf16File("SIMISA@@@@@@@@@@JINX0D0t______\r\n\r\nterrain_desc (\r\n"
                        "\tterrain_desc_size ( 67108864 )\r\n\tDepth ( 6 )\r\n\tterrain_desc_tiles "
                        "(\r\n\t)\r\n)\r\n"));
    std::u16string trkText = plat::DecodeUtf16Le(trkBefore, true);
    const std::size_t off = trkText.find(u"Mountains ( 00000000 )");
    ASSERT_NE(off, std::u16string::npos);
    trkText.replace(off, 22, u"Mountains ( 00000001 )");
    EXPECT_TRUE(terrain_test::ReadBytes(trk) == plat::EncodeUtf16Le(trkText, true))
        << "the .trk is not patched";

    // A grid over both distant-mountain tiles; they are shown and selected.
    writer_test::TilePlace area = dm_test::DistantPlaceOf(inst.made.distantTiles[0]);
    area.size = 4;
    const writer_test::GeoBox box = writer_test::TileGeoBox(area);
    app->document().grid() = writer_test::MakeGrid(
        true, box.west * 3600 - 30, box.south * 3600 - 30, 3.0,
        int((box.east - box.west) * 1200) + 20, int((box.north - box.south) * 1200) + 20,
        [](double x, double y) { return 2000 + 300 * std::sin(x / 90) + 200 * std::cos(y / 70); });
    EXPECT_TRUE(MenuEnabled(*frame, ids::kCreateDistantMountainTerrain));
    ChooseMenuItem(*frame, ids::kShowDistantMountainTiles);
    EXPECT_TRUE(guitest::YieldUntil([&] { return state.tileDisplayMode == 1; }, 5000));
    ChooseMenuItem(*frame, ids::kSelectAllRouteTiles);
    EXPECT_TRUE(guitest::YieldUntil(
        [&] {
            for (const ravok::RouteTile& t : state.distantTiles)
                if (t.selected != 1) return false;
            return true;
        },
        5000));
    for (const ravok::RouteTile& t : state.distantTiles) EXPECT_EQ(t.selected, 1) << t.fileName;
    const wxImage shown = ShootFrame(*frame, "ravok2_distant_mountain_tiles.png");
    const wxRect viewArea(frame->view()->GetScreenPosition() - frame->GetScreenPosition(),
                          wxSize(300, 300));
    EXPECT_GE(guitest::DistinctColours(shown, viewArea), 20u) << "no grid on the screen";
    int red = 0;
    for (int y = viewArea.y; y < viewArea.GetBottom(); ++y)
        for (int x = viewArea.x; x < viewArea.GetRight(); ++x)
            red +=
                shown.GetRed(x, y) == 255 && shown.GetGreen(x, y) == 0 && shown.GetBlue(x, y) == 0;
    EXPECT_GT(red, 100) << "the distant-mountain tiles are not drawn";

    // Step 3: heights into both lo_tiles, and copies of them in the temporary route.
    const Snapshot loBefore = Files(lo);
    const auto created =
        AnswerTheBoxOf([&] { ChooseMenuItem(*frame, ids::kCreateDistantMountainTerrain); },
                       "ravok2_distant_mountain_created_message.png");
    EXPECT_EQ(
        created,
        "\n\nDistant Mountain Terrain Creation Complete\n2 lo_tiles updated, 0 lo_tiles skipped"
        "\n\nComplete step 4 by opening the temporary route\nin the MSTS RE to create the "
        "terrain buffers.");
    EXPECT_TRUE(frame->IsEnabled()) << "the main window stayed disabled after the run";
    ShootFrame(*frame, "ravok2_distant_mountain_step3.png");
    const Snapshot loAfter = Files(lo);
    Snapshot expectedCopies;
    for (const std::string& stem : stems) {
        const std::string y = stem + "_y.raw", t = stem + ".t";
        ASSERT_TRUE(loAfter.count(y) && loAfter.count(t)) << stem;
        EXPECT_EQ(loAfter.at(y).size(), ravok::kDistantHeightFileBytes);
        EXPECT_FALSE(loAfter.at(y) == loBefore.at(y)) << y << " kept its old heights";
        expectedCopies[y] = loAfter.at(y);
        expectedCopies[t] = loAfter.at(t);
    }
    EXPECT_TRUE(Files(temporaryTiles) == expectedCopies) << "the temporary route holds other files";

    // Step 4 is MSTS's route editor's: it adds the tiles' terrain buffers.
    Snapshot waiting = expectedCopies;
    for (std::size_t i = 0; i < stems.size(); ++i) {
        waiting[stems[i] + "_n.raw"] = std::vector<std::uint8_t>(4096, std::uint8_t(20 + i));
        waiting[stems[i] + "_e.raw"] = std::vector<std::uint8_t>(300, std::uint8_t(30 + i));
        terrain_test::WriteBytes(temporaryTiles / (stems[i] + "_n.raw"),
                                 waiting[stems[i] + "_n.raw"]);
        terrain_test::WriteBytes(temporaryTiles / (stems[i] + "_e.raw"),
                                 waiting[stems[i] + "_e.raw"]);
    }

    // Step 5: everything moves back into the route's lo_tiles.
    const auto copied = AnswerTheBoxOf([&] { ChooseMenuItem(*frame, ids::kCopyDmTilesBack); },
                                       "ravok2_distant_mountain_copied_message.png");
    EXPECT_EQ(copied, "2 lo_tiles copied to route.\n\nDistant Mountains are ready for viewing.");
    EXPECT_TRUE(Files(temporaryTiles).empty()) << "tiles left in the temporary route";
    const Snapshot loFinal = Files(lo);
    for (const auto& [name, bytes] : waiting)
        EXPECT_TRUE(loFinal.count(name) && loFinal.at(name) == bytes) << name;

    frame->Destroy();
    guitest::YieldUntil([&] { return !frame; });
    state.routeTiles.clear();
    state.distantTiles.clear();
    state.markers.clear();
    state.routeFolder.clear();
    state.temporarypath.clear();
    app->document().grid() = ravok::ElevationGrid{};
}

}  // namespace
