// The map view's keys, context menu and clipboard in a real window under real input
// events: a key turns the selected patch's texture and a digit hides the terrain, the
// right button's menu runs its command, and pictures go through the X clipboard to and
// from an outside program (xclip), read back by Pillow.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>

#include <fstream>

#include <sys/wait.h>
#include <wx/clipbrd.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/frame.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include "editor/app/map_view/wx/tilvane_view.h"
#include "editor/app/state/command_ids.h"
#include "editor/app/state/tilvane_app.h"
#include "editor/track/chains/track_chain.h"
#include "editor/track/pieces/tangent_piece.h"
#include "platform/wx/wx_clipboard.h"
#include "tests/editor/app/map_view/map_view_command_support.h"
#include "tests/editor/model/drawing/tile_renderer_test_support.h"
#include "tests/editor/track/support/section_tables.h"

#include "support/temp_folder.h"
#include "support/wx_gui_test.h"

extern char** environ;

namespace {

using namespace tilvane;
namespace fs = std::filesystem;

struct Window {
    CTilvaneAppSettings savedSettings = TheApp().settings;
    int savedMode = TheApp().editorMode;
    render_test::RenderRoute source;
    map_view_command_test::CommandDocument doc;
    wxWeakRef<wxFrame> frame;
    CTilvaneView* view = nullptr;

    bool Open(std::string& error) {
        if (!source.Build(error, 2, 2, 32)) return false;
        doc.LoadRouteTiles(source.installation.routeFolder, &source.palette);
        doc.ops.SetTrackNetwork(&doc.route.tracks);
        TheApp().editorMode = kEditorModeTexture;
        for (auto& layer : TheApp().settings.viewLayers) layer.show = 0;
        for (int layer : {kLayerTerrainTextures, kLayerSelectedTiles, kLayerTracks})
            TheApp().settings.viewLayers[std::size_t(layer)].show = 1;
        frame = new wxFrame(nullptr, wxID_ANY, "Map view", wxPoint(20, 20), wxSize(640, 560));
        view = new CTilvaneView(frame);
        view->controller().SetDocument(&doc);
        doc.views.AddObserver(&view->controller());
        // At 2 m a pixel a patch is 64 pixels.
        view->controller().metresPerPixel = 2;
        const guitest::EventCount<wxPaintEvent> paints(*view, wxEVT_PAINT);
        frame->Show();
        if (!guitest::YieldUntil([&] { return paints.count() > 0 && frame->IsShownOnScreen(); }))
            return (error = "the map view was not shown"), false;
        return true;
    }
    ~Window() {
        guitest::CloseAndWait(frame);
        TheApp().settings = savedSettings;
        TheApp().editorMode = savedMode;
    }
    wxPoint Screen(int x, int y) const { return view->ClientToScreen(wxPoint(x, y)); }
    wxImage Shot() { return guitest::RepaintedScreenshot(*view); }
    // A click that returns once the view has handled the button's release: for the right
    // button, once its context menu has come and gone again.
    void Click(int x, int y, int button = wxMOUSE_BTN_LEFT) {
        guitest::EventCount<wxMouseEvent> ups(
            *view, button == wxMOUSE_BTN_RIGHT ? wxEVT_RIGHT_UP : wxEVT_LEFT_UP);
        wxUIActionSimulator sim;
        sim.MouseMove(Screen(x, y));
        guitest::YieldFor(50);
        sim.MouseClick(button);
        EXPECT_TRUE(guitest::YieldUntil([&] { return ups.count() > 0; }, 10000)) << "no click";
        // Past the double-click time, so the next press is a press of its own.
        guitest::YieldFor(700);
    }
    CTerrainTile& NorthWestTile() {
        for (CTerrainTile& t : doc.route.tiles.tiles)
            if (t.x == doc.extent.minX && t.z == doc.extent.maxZ - 1) return t;
        return doc.route.tiles.tiles.front();
    }
};

// An outside program, its output into a file; the event loop runs while it does, since
// the clipboard's owner (this program, for a copy) must answer it.
struct Program {
    pid_t pid = -1;
    Program(std::vector<std::string> argv, const fs::path& output) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (!output.empty())
            posix_spawn_file_actions_addopen(&actions, 1, output.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<char*> args;
        for (std::string& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    // True when it ended with 0 in time.
    bool Finish() {
        int status = -1;
        const bool ended = guitest::YieldUntil(
            [&] { return pid < 0 || ::waitpid(pid, &status, WNOHANG) == pid; }, 10000);
        if (!ended) Stop();
        pid = -1;
        return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    void Stop() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
        pid = -1;
    }
    ~Program() { Stop(); }
};

bool HaveXclip() {
    return std::system("command -v xclip >/dev/null 2>&1") == 0;
}

// Opens the context menu at the client point with a right click and, while it is up
// (in its own loop), presses the keys `before`, takes a picture of it and then presses
// the keys `after`.
wxImage MenuAt(Window& w, int x, int y, std::vector<int> before, std::vector<int> after) {
    wxImage shot;
    wxTimer timer;
    int ticks = 0;
    const guitest::EventCount<wxMenuEvent> opened(*w.view, wxEVT_MENU_OPEN);
    // Each step on a tick of its own once the menu is up, so the menu's loop handles the
    // keys in between.
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (opened.count() == 0) return;
        ++ticks;
        const int first = 2, shotTick = first + int(before.size()) + 3;
        if (ticks >= first && ticks < first + int(before.size())) {
            wxUIActionSimulator().Char(before[std::size_t(ticks - first)]);
        } else if (ticks == shotTick) {
            wxScreenDC screen;
            // The screen's surface keeps its last read; the menu is only seen on a new one.
            if (auto* cr = static_cast<cairo_t*>(screen.GetImpl()->GetCairoContext()))
                cairo_surface_mark_dirty(cairo_get_target(cr));
            const wxPoint at = w.Screen(x, y);
            wxBitmap bitmap(460, 380, 24);
            {
                wxMemoryDC target(bitmap);
                target.Blit(0, 0, 460, 380, &screen, at.x - 10, at.y - 10);
            }
            shot = bitmap.ConvertToImage();
        } else if (ticks > shotTick && ticks <= shotTick + int(after.size())) {
            wxUIActionSimulator().Char(after[std::size_t(ticks - shotTick - 1)]);
        } else if (ticks > shotTick + int(after.size()) + 20) {
            // A menu still up long after the steps would hold the test for ever.
            wxUIActionSimulator().Char(WXK_ESCAPE);
        }
    });
    timer.Start(100);
    // The click returns once the menu has closed and its command has run.
    w.Click(x, y, wxMOUSE_BTN_RIGHT);
    timer.Stop();
    return shot;
}

TEST(MapViewKeysGui, KeysTurnTheSelectedPatchAndHideTheTerrain) {
    Window w;
    std::string error;
    ASSERT_TRUE(w.Open(error)) << error;
    w.Click(96, 96);
    ASSERT_TRUE(w.doc.route.selection.HasPatches()) << "the click selected nothing";
    ASSERT_TRUE(guitest::WaitForFocus(w.view));
    const wxImage before = w.Shot();
    wxUIActionSimulator sim;
    sim.Char('.');  // a quarter turn clockwise
    wxImage turned;
    EXPECT_TRUE(guitest::YieldUntil(
        [&] {
            turned = w.Shot();
            return guitest::DifferingPixels(before, turned, wxRect(66, 66, 60, 60)) > 500;
        },
        3000))
        << "the patch is as it was";
    guitest::SaveScreenshot(turned, "tilvane_map_view_key_turned.png");
    EXPECT_EQ(guitest::DifferingPixels(before, turned, wxRect(200, 200, 100, 100)), 0);
    // '9' is layer 8, the terrain's textures: the view shows its background only.
    const auto terrainShown = [] {
        return TheApp().settings.viewLayers[kLayerTerrainTextures].show;
    };
    sim.Char('9');
    EXPECT_TRUE(guitest::YieldUntil([&] { return terrainShown() == 0; }, 3000));
    const wxImage hidden = w.Shot();
    guitest::SaveScreenshot(hidden, "tilvane_map_view_key_terrain_hidden.png");
    EXPECT_LE(guitest::DistinctColours(hidden, wxRect(140, 140, 200, 200)), 1u);
    sim.Char('9');
    EXPECT_TRUE(guitest::YieldUntil([&] { return terrainShown() == 1; }, 3000));
    EXPECT_EQ(guitest::DifferingPixels(turned, w.Shot(), wxRect(0, 0, 400, 400)), 0)
        << "not shown again";
}

TEST(MapViewKeysGui, TheRightButtonsMenuShowsTheTextureCommandsAndRunsTheChosenOne) {
    Window w;
    std::string error;
    ASSERT_TRUE(w.Open(error)) << error;
    w.Click(96, 96);
    ASSERT_TRUE(w.doc.route.selection.HasPatches());
    CTextureRecord* texture = w.NorthWestTile().PatchTexture(1 + 16);
    ASSERT_NE(texture, nullptr);
    ASSERT_FALSE(texture->InPalette());
    const wxImage menuShot = MenuAt(w, 96, 96, {}, {WXK_DOWN, WXK_RETURN});
    ASSERT_TRUE(menuShot.IsOk());
    guitest::SaveScreenshot(menuShot, "tilvane_map_view_texture_menu.png");
    EXPECT_GT(guitest::DistinctColours(menuShot, wxRect(20, 20, 300, 300)), 4u);
    EXPECT_TRUE(texture->InPalette()) << "Add Ace to Palette did not run";
}

TEST(MapViewKeysGui, TheTrackMenusSwitchSubmenuLaysTheChosenShape) {
    Window w;
    std::string error;
    ASSERT_TRUE(w.Open(error)) << error;
    TheApp().editorMode = kEditorModeTrack;
    GlobalTrackTables tables = test_support::SectionTables();
    test_support::AddShapes(tables);
    w.doc.environment.SetGlobalTables(&tables);
    w.view->controller().SetupTransform();
    double x0 = 0, z0 = 0;
    w.view->controller().ScreenToWorld({60, 300}, x0, z0);
    auto* tangent =
        new CTangentPiece(w.doc.environment, 400, {x0, 0, z0}, {0, 3.14159265358979, 0});
    CTrackChain* chain = w.doc.route.tracks.AddChain(tangent);
    w.doc.route.tracks.AddStartNode(chain);
    w.doc.route.tracks.AddEndNode(chain);
    tangent->SetSelectionState(kSelectionSelected);
    w.doc.route.selectedPiece = tangent;
    // Over the tangent, down to the switches (the greyed Place Tangent is passed over)
    // and into their submenu; the first shape is laid into the tangent.
    const wxImage shot =
        MenuAt(w, 60, 250, {WXK_DOWN, WXK_DOWN, WXK_DOWN, WXK_RIGHT}, {WXK_RETURN});
    ASSERT_TRUE(shot.IsOk());
    guitest::SaveScreenshot(shot, "tilvane_map_view_track_menu.png");
    EXPECT_GT(guitest::DistinctColours(shot, wxRect(20, 20, 200, 250)), 4u);
    CTrackPiece* placed = w.doc.route.selectedPiece;
    ASSERT_NE(placed, nullptr);
    EXPECT_NE(placed, tangent) << "no switch was placed";
    EXPECT_TRUE(placed->GetKind() & kKindBitMstsShape);
    guitest::SaveScreenshot(w.Shot(), "tilvane_map_view_switch_placed.png");
}

TEST(MapViewKeysGui, PicturesGoThroughTheXClipboardBothWays) {
    if (!HaveXclip()) GTEST_FAIL() << "xclip is needed (Debian package xclip)";
    Window w;
    std::string error;
    ASSERT_TRUE(w.Open(error)) << error;
    TheApp().settings.copyResolution = 4;  // 16 pixels a patch
    CTerrainTile& tile = w.NorthWestTile();
    for (int i : {0, 1, 16, 17}) w.doc.route.selection.AddPatch(&tile, i);
    // What the copy makes, taken first through an in-memory clipboard.
    plat::MemoryClipboard memory;
    plat::ScriptedPrompter prompter;
    CMapViewController& controller = w.view->controller();
    controller.SetCommandPlatform({&memory, &prompter, {}});
    controller.RunCommand(ids::kBitmapCopyTextures);
    plat::PixelBuffer expected;
    ASSERT_EQ(memory.GetImage(expected), plat::ClipboardStatus::Ok);
    ASSERT_EQ(expected.Width(), 32);
    // The same through the X clipboard, as an outside program sees it.
    plat::WxClipboard x;
    controller.SetCommandPlatform({&x, &prompter, {}});
    ASSERT_TRUE(w.view->commands().OnCommand(ids::kBitmapCopyTextures));
    test_support::TempFolder dir("x_clipboard");
    {
        Program targets({"xclip", "-selection", "clipboard", "-o", "-t", "TARGETS"},
                        dir.path() / "targets");
        ASSERT_TRUE(targets.Finish());
        std::ifstream in(dir.path() / "targets");
        const std::string list{std::istreambuf_iterator<char>(in), {}};
        EXPECT_NE(list.find("image/png"), std::string::npos) << list;
        EXPECT_NE(list.find("image/bmp"), std::string::npos) << list;
    }
    for (const char* type : {"image/png", "image/bmp"}) {
        SCOPED_TRACE(type);
        const fs::path file = dir.path() / (std::string("copy.") + (type + 6));
        Program read({"xclip", "-selection", "clipboard", "-o", "-t", type}, file);
        ASSERT_TRUE(read.Finish());
        const auto picture = map_view_command_test::ReadWithPillow(file);
        ASSERT_EQ(picture.width, 32) << "Pillow could not read it (python3-pil)";
        EXPECT_EQ(picture.height, 32);
        EXPECT_EQ(picture.rgb, map_view_command_test::RgbBytes(expected));
    }

    // A picture another program offers, written by Pillow, pasted into one patch.
    const fs::path offered = dir.path() / "offered.png";
    const std::string script = map_view_command_test::PillowPython() +
                               " -c \"from PIL import Image; im = Image.new('RGB', (64, 64)); "
                               "im.putdata([(x * 4, y * 4, 77) for y in range(64) for x in "
                               "range(64)]); im.save('" +
                               offered.string() + "')\"";
    ASSERT_EQ(std::system(script.c_str()), 0);
    // Our own copy leaves the clipboard first, so what arrives is the other program's.
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->Clear();
    wxTheClipboard->Close();
    ASSERT_FALSE(x.HasImage());
    Program owner(
        {"xclip", "-quiet", "-selection", "clipboard", "-t", "image/png", "-i", offered.string()},
        "/dev/null");
    ASSERT_TRUE(guitest::YieldUntil([&] { return x.HasImage(); }, 5000))
        << "the outside program's picture never arrived";
    TheApp().settings.copyResolution = 11;
    w.doc.route.selection.Clear();
    w.doc.route.selection.AddPatch(&tile, 17);
    ASSERT_TRUE(w.view->commands().OnCommand(ids::kBitmapPaste));
    owner.Stop();
    EXPECT_TRUE(prompter.MessageTexts().empty());
    const CTextureRecord* pasted = tile.PatchTexture(17);
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->name, "tilvane_0000.ace");
    ASSERT_EQ(pasted->bitmap[0].Width(), 64);
    for (int y : {0, 17, 63})
        for (int xx : {0, 40, 63})
            EXPECT_EQ(pasted->bitmap[0].GetPixel(xx, y),
                      plat::Rgb(std::uint8_t(xx * 4), std::uint8_t(y * 4), 77));
    const wxImage shot = w.Shot();
    guitest::SaveScreenshot(shot, "tilvane_map_view_bitmap_pasted.png");
}

}  // namespace
