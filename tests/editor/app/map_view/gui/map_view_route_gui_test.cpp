// The editor on the demo route, with real input events: after New Edit Session the
// map view shows the route, a texture drag on a selected patch and a drag of a track
// piece each change what the window shows, and the status bar follows the cursor. A
// drag of a master with parallel tracks keeps every track joined and leaves nothing of
// the old picture behind.
#include <cstdlib>
#include <optional>

#include <wx/statusbr.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include "editor/app/bars/wx/editor_tool_bars.h"
#include "editor/app/bars/wx/main_tool_bar.h"
#include "editor/app/bars/wx/property_bar.h"
#include "editor/app/document/tilvane_doc.h"
#include "editor/app/document/wx/route_chooser_dialog.h"
#include "editor/app/frame/wx/main_frame.h"
#include "editor/app/map_view/wx/tilvane_view.h"
#include "editor/app/start/wx/tilvane_wx_app.h"
#include "editor/app/state/command_ids.h"
#include "editor/app/state/tilvane_app.h"
#include "editor/app/support/demo_route_open.h"
#include "editor/property_tree/wx/property_tree_window.h"
#include "editor/property_tree/wx/unit_value_combo.h"
#include "platform/keys/wx/super_key.h"
#include "platform/prompts.h"
#include "tests/editor/track/support/track_network_invariants.h"
#include "tools/fixtures/installation/msts_installation.h"

#include "support/modal_step.h"
#include "support/real_input.h"
#include "support/temp_folder.h"
#include "support/wx_gui_test.h"
#include "support/x11_windows.h"

namespace {

using namespace tilvane;

// The program started afresh, with the demo route opened through Ctrl+N and the route
// chooser.
struct Program {
    test_support::TempFolder dir{"tilvane_map_view_route_gui"};
    fixtures::Installation inst;
    plat::ScriptedPrompter prompter{[](const std::string& m) { ADD_FAILURE() << m; }};
    TilvaneWxApp* app = GetTilvaneWxApp();
    wxWeakRef<CMainFrame> frame;

    bool Open(std::string& error) {
        if (!fixtures::BuildInstallation(dir / "MSTS", fixtures::DemoInstallationOptions(), inst,
                                         error))
            return false;
        if (!app) return (error = "no application"), false;
        app->UsePrompter(&prompter);
        app->UseCommandLine({"/qadri"});  // the track editor's switch
        if (!app->OnInit()) return (error = "the program did not start"), false;
        frame = app->mainFrame();
        frame->SetSize(wxSize(1100, 860));
        return guitest::OpenDemoRouteWithKeys(frame, inst.root.string(), error);
    }
    ~Program() {
        if (frame) {
            // Laid track is not saved, which closing says; the drags changed the route:
            // leave without saving.
            if (CTilvaneDoc* doc = app->document(); doc && doc->editOps().TrackEdited())
                prompter.ExpectMessage(plat::Answer::Ok);
            if (CTilvaneDoc* doc = app->document(); doc && doc->IsModified())
                prompter.ExpectMessage(plat::Answer::No);
            frame->Close();
            guitest::YieldUntil([&] { return !frame; });
        }
        if (app) {
            app->UsePrompter(nullptr);
            app->UseCommandLine({});
        }
    }

    CTilvaneView& View() { return *frame->mapView(); }
    CTilvaneDoc& Doc() { return *app->document(); }
    plat::Point Centre() {
        const wxSize s = View().GetClientSize();
        return {s.x / 2, s.y / 2};
    }
    wxPoint Screen(plat::Point client) { return View().ClientToScreen({client.x, client.y}); }
    wxImage Shot(const std::string& name) {
        wxImage image = guitest::RepaintedScreenshot(View());
        guitest::SaveScreenshot(image, name);
        return image;
    }
    void Click(plat::Point at) {
        guitest::EventCount<wxMouseEvent> ups(View(), wxEVT_LEFT_UP);
        wxUIActionSimulator sim;
        sim.MouseMove(Screen(at));
        guitest::YieldFor(60);
        sim.MouseClick();
        EXPECT_TRUE(guitest::YieldUntil([&] { return ups.count() > 0; })) << "no click";
        // Past the double-click time, so the next press is a press of its own.
        guitest::YieldFor(700);
    }
    // StartTile on the position bar, clicked: the route's start tile in the middle.
    void StartTile() {
        EXPECT_TRUE(guitest::ClickButton(*frame->positionToolBar(), toolbar_id::kStartTile))
            << "StartTile did not answer the click";
    }
    // The Wayforge Editor button on the main tool bar, clicked.
    void TrackEditor() {
        wxUIActionSimulator sim;
        guitest::ClickTool(sim, *frame->mainToolBar(), ids::kWayforgeEditor);
        EXPECT_TRUE(guitest::YieldUntil([] { return TheApp().editorMode == kEditorModeTrack; }))
            << "the track editor was not chosen";
    }
    // A drag at a hand's pace; it returns once the view has handled the button's release.
    void Drag(plat::Point from, plat::Point to, int button) {
        guitest::EventCount<wxMouseEvent> ups(
            View(), button == wxMOUSE_BTN_LEFT ? wxEVT_LEFT_UP : wxEVT_RIGHT_UP);
        wxUIActionSimulator sim;
        sim.MouseMove(Screen(from));
        guitest::YieldFor(60);
        sim.MouseDown(button);
        guitest::YieldFor(60);
        for (int i = 1; i <= 8; ++i) {
            sim.MouseMove(
                Screen({from.x + (to.x - from.x) * i / 8, from.y + (to.y - from.y) * i / 8}));
            guitest::YieldFor(40);
        }
        sim.MouseUp(button);
        EXPECT_TRUE(guitest::YieldUntil([&] { return ups.count() > 0; })) << "no release";
    }
    // A right click at the point, then the context menu's enabled entries walked with the
    // arrow keys as a person would: `downs` times Down, Right into a submenu when asked,
    // Return. The keys go once the menu is up, from a timer inside its own loop, at a
    // hand's pace: a menu moves its highlight and opens a submenu in steps of its own.
    // It returns once the menu has gone and its command has run.
    void ChooseFromMenu(plat::Point at, int downs, bool intoSubmenu) {
        guitest::EventCount<wxMouseEvent> ups(View(), wxEVT_RIGHT_UP);
        wxUIActionSimulator sim;
        sim.MouseMove(Screen(at));
        guitest::YieldFor(60);
        const guitest::OnMenuOpen keys(View(), [&] {
            wxUIActionSimulator menu;
            for (int i = 0; i < downs; ++i) {
                menu.Char(WXK_DOWN);
                guitest::YieldFor(60);
            }
            if (intoSubmenu) {
                menu.Char(WXK_RIGHT);
                guitest::YieldFor(200);
                menu.Char(WXK_DOWN);
                guitest::YieldFor(60);
            }
            menu.Char(WXK_RETURN);
        });
        sim.MouseClick(wxMOUSE_BTN_RIGHT);
        EXPECT_TRUE(guitest::YieldUntil([&] { return ups.count() > 0; }, 10000));
        EXPECT_TRUE(keys.done()) << "the menu did not open";
    }
};

TEST(MapViewOnTheDemoRoute, TheRouteIsShownAndTheStatusBarFollowsTheCursor) {
    Program p;
    std::string error;
    ASSERT_TRUE(p.Open(error)) << error;
    const wxImage shown = p.Shot("tilvane_demo_route_shown.png");
    // The start tile lies in the middle of the view: terrain, not the background.
    const plat::Point c = p.Centre();
    EXPECT_GT(guitest::DistinctColours(shown, wxRect(c.x - 60, c.y - 60, 120, 120)), 50u);
    wxUIActionSimulator sim;
    sim.MouseMove(p.Screen({c.x + 3, c.y + 3}));
    guitest::YieldUntil(
        [&] { return p.frame->GetStatusBar()->GetStatusText(0).Contains(" Tile:"); });
    const wxString text = p.frame->GetStatusBar()->GetStatusText(0);
    EXPECT_TRUE(text.StartsWith("Lat:")) << text;
    EXPECT_TRUE(text.Contains(" meters Tile:" + std::to_string(p.inst.originTileX) + " " +
                              std::to_string(p.inst.originTileZ)))
        << text;

    // A pan puts the view centre into the position bar: the Alps near Andermatt.
    std::int64_t sx = 0, sy = 0;
    p.View().controller().GetScrollPosition(sx, sy);
    p.Drag(c, {c.x + 40, c.y + 20}, wxMOUSE_BTN_LEFT);
    std::int64_t ax = 0, ay = 0;
    p.View().controller().GetScrollPosition(ax, ay);
    EXPECT_EQ(ax, sx - 40);
    EXPECT_EQ(ay, sy - 20);
    const wxString latitude = p.frame->positionToolBar()->LatitudeField()->GetValue();
    const wxString longitude = p.frame->positionToolBar()->LongitudeField()->GetValue();
    EXPECT_TRUE(latitude.StartsWith("46.")) << latitude;
    EXPECT_TRUE(longitude.StartsWith("8.")) << longitude;
    p.Shot("tilvane_demo_route_panned.png");

    // With the route loaded the settings page keeps the MSTS folder.
    PropertyTreeWindow* tree = p.frame->propertyBar()->Tree();
    tree->SetPrompter(&p.prompter);
    p.frame->UsePrompter(&p.prompter);
    p.prompter.ExpectOpen({(p.inst.root / "train.exe").string()});
    p.prompter.ExpectMessage(plat::Answer::Ok);
    CPropertyItem* msts = tree->Tree().FindItem(settings_row::kMstsPath);
    ASSERT_TRUE(msts);
    const plat::Rect& r = msts->GetValueRect();
    guitest::ClickAt(
        sim, tree->GetListWindow()->ClientToScreen(wxPoint(r.left + 20, r.top + r.Height() / 2)));
    EXPECT_TRUE(guitest::YieldUntil([&] { return !p.prompter.MessageTexts().empty(); }, 3000));
    EXPECT_EQ(p.prompter.MessageTexts(),
              std::vector<std::string>{
                  "MSTS Installation Path cannot be changed while a route is loaded in Tilvane"});
    EXPECT_EQ(TheApp().settings.mstsPath, p.inst.root.string());
    tree->SetPrompter(nullptr);
    p.frame->UsePrompter(nullptr);
}

TEST(MapViewOnTheDemoRoute, AnAltDragScalesTheTextureOfTheSelectedPatch) {
    Program p;
    std::string error;
    ASSERT_TRUE(p.Open(error)) << error;
    ASSERT_EQ(TheApp().editorMode, kEditorModeTexture);
    // At 2 metres a pixel a patch is 64 pixels across; StartTile centres the view again.
    p.View().controller().metresPerPixel = 2;
    p.StartTile();
    const plat::Point c = p.Centre();
    p.Click(c);
    ASSERT_TRUE(p.Doc().routeData.selection.HasPatches()) << "the click selected no patch";
    const wxImage before = p.Shot("tilvane_demo_patch_selected.png");
    wxUIActionSimulator sim;
    sim.KeyDown(WXK_ALT);
    guitest::YieldFor(60);
    p.Drag(c, {c.x + 60, c.y + 60}, wxMOUSE_BTN_RIGHT);
    sim.KeyUp(WXK_ALT);
    EXPECT_TRUE(guitest::YieldUntil([] { return !wxGetKeyState(WXK_ALT); })) << "Alt stays down";
    const wxImage after = p.Shot("tilvane_demo_patch_texture_scaled.png");
    EXPECT_EQ(p.View().controller().metresPerPixel, 2) << "the drag zoomed instead";
    // Somewhere in the 64-pixel patch around the click the picture changed; a patch
    // well away from it stayed as it was.
    EXPECT_GT(guitest::DifferingPixels(before, after, wxRect(c.x - 64, c.y - 64, 128, 128)), 500);
    EXPECT_EQ(guitest::DifferingPixels(before, after, wxRect(c.x + 200, c.y - 40, 60, 80)), 0);
    EXPECT_TRUE(p.Doc().IsModified());
}

// Chooses the texture drag key on the settings page as a person does: a click into the
// row's value, then the list's entry with the keys.
bool ChooseTextureDragKey(Program& p, int downs) {
    PropertyTreeWindow* tree = p.frame->propertyBar()->Tree();
    CPropertyItem* row = tree->Tree().FindItem(settings_row::kTextureDragKey);
    if (!row) return false;
    const plat::Rect& r = row->GetValueRect();
    wxUIActionSimulator sim;
    // The row's list opens on the click; the keys go to it once it is up.
    const guitest::EventCount<wxCommandEvent> dropped(*tree->GetListWindow(),
                                                      wxEVT_COMBOBOX_DROPDOWN);
    guitest::ClickAt(
        sim, tree->GetListWindow()->ClientToScreen(wxPoint(r.left + 20, r.top + r.Height() / 2)));
    if (!guitest::YieldUntil([&] { return row->IsActive() && dropped.count() > 0; }, 3000))
        return false;
    for (int i = 0; i < std::abs(downs); ++i) {
        sim.Char(downs > 0 ? WXK_DOWN : WXK_UP);
        guitest::YieldFor(100);
    }
    sim.Char(WXK_RETURN);
    return guitest::YieldUntil([&] { return !row->IsActive(); }, 2000);
}

// "Alt or Super" chosen on the settings page is stored with the settings; in the next
// session a drag with Super held on a selected patch moves its texture instead of
// panning, on a bare display and under a window manager.
TEST(MapViewOnTheDemoRoute, SuperChosenOnTheSettingsPageMovesTheTextureInTheNextSession) {
    {
        Program p;
        std::string error;
        ASSERT_TRUE(p.Open(error)) << error;
        ASSERT_EQ(TheApp().settings.textureDragKey, kTextureDragAlt);
        ASSERT_TRUE(ChooseTextureDragKey(p, 1));
        EXPECT_EQ(TheApp().settings.textureDragKey, kTextureDragAltOrSuper);
        p.frame->Close();
        guitest::YieldUntil([&] { return !p.frame; });
        // The demo's folder goes with the test: the next start is not to look for it.
        TheApp().settings.mstsPath = TheApp().settings.defaultMstsPath;
        p.app->OnExit();
    }
    for (const bool managed : {false, true}) {
        SCOPED_TRACE(managed ? "under a window manager" : "on a bare display");
        std::optional<guitest::WindowManager> wm;
        if (managed) wm.emplace();
        Program p;
        std::string error;
        ASSERT_TRUE(p.Open(error)) << error;
        if (wm) {
            ASSERT_TRUE(wm->Manages(*p.frame)) << "the window manager did not take the window";
        }
        EXPECT_EQ(TheApp().settings.textureDragKey, kTextureDragAltOrSuper) << "not stored";
        p.frame->Raise();
        ASSERT_TRUE(guitest::WaitForFocus(p.frame.get())) << "the window was not raised";
        p.View().controller().metresPerPixel = 2;
        p.StartTile();
        const plat::Point c = p.Centre();
        p.Click(c);
        ASSERT_TRUE(p.Doc().routeData.selection.HasPatches());
        std::int64_t sx = 0, sy = 0;
        p.View().controller().GetScrollPosition(sx, sy);
        const wxImage before = p.Shot(managed ? "tilvane_demo_patch_selected_super_wm.png"
                                              : "tilvane_demo_patch_selected_super.png");
        ASSERT_TRUE(guitest::SuperKey(true));
        guitest::YieldFor(60);
        p.Drag(c, {c.x + 20, c.y + 10}, wxMOUSE_BTN_LEFT);
        guitest::SuperKey(false);
        EXPECT_TRUE(guitest::YieldUntil([] { return !plat::IsSuperKeyDown(); }))
            << "Super stays down";
        const wxImage after = p.Shot(managed ? "tilvane_demo_patch_texture_moved_wm.png"
                                             : "tilvane_demo_patch_texture_moved.png");
        std::int64_t ax = 0, ay = 0;
        p.View().controller().GetScrollPosition(ax, ay);
        EXPECT_EQ(ax, sx) << "the drag panned instead";
        EXPECT_EQ(ay, sy);
        EXPECT_GT(guitest::DifferingPixels(before, after, wxRect(c.x - 64, c.y - 64, 128, 128)),
                  500);
        EXPECT_EQ(guitest::DifferingPixels(before, after, wxRect(c.x + 200, c.y - 40, 60, 80)), 0);
        if (managed) {
            // Back to Alt for the tests after this one, stored as the user would.
            ASSERT_TRUE(ChooseTextureDragKey(p, -1));
            EXPECT_EQ(TheApp().settings.textureDragKey, kTextureDragAlt);
            p.prompter.ExpectMessage(plat::Answer::No);
            p.frame->Close();
            guitest::YieldUntil([&] { return !p.frame; });
            TheApp().settings.mstsPath = TheApp().settings.defaultMstsPath;
            p.app->OnExit();
        }
    }
}

TEST(MapViewOnTheDemoRoute, ADragOfALaidTrackPieceMovesIt) {
    Program p;
    std::string error;
    ASSERT_TRUE(p.Open(error)) << error;
    p.TrackEditor();
    CTilvaneView& view = p.View();
    const plat::Point c = p.Centre();
    double x = 0, z = 0;
    view.controller().SetupTransform();
    view.controller().ScreenToWorld({c.x - 100, c.y}, x, z);
    // A piece laid as Place Tangent lays it, then 400 metres long.
    CRouteEditOps& ops = p.Doc().editOps();
    CTrackPiece* piece = ops.PlaceTangent(nullptr, {x, 0, z});
    ASSERT_NE(piece, nullptr);
    ops.SetTrackSectionValues(piece, 400, 0, 0);
    Vec3 end, orientation;
    ASSERT_TRUE(piece->GetEnd(end, orientation));
    const Vec3 start = piece->start;
    view.controller().SetupTransform();
    const plat::Point mid =
        view.controller().WorldToScreen((start.x + end.x) / 2, (start.z + end.z) / 2);
    view.Refresh(false);
    p.Click(mid);
    ASSERT_EQ(p.Doc().routeData.selectedPiece, piece) << "the click did not select the piece";
    const wxImage before = p.Shot("tilvane_demo_track_selected.png");
    p.Drag(mid, {mid.x + 60, mid.y + 30}, wxMOUSE_BTN_LEFT);
    const wxImage after = p.Shot("tilvane_demo_track_moved.png");
    EXPECT_NEAR(piece->start.x, start.x + 60 * 8, 8.0);
    EXPECT_NEAR(piece->start.z, start.z - 30 * 8, 8.0);
    // The piece left its old place and shows at the new one.
    EXPECT_GT(guitest::DifferingPixels(before, after, wxRect(mid.x - 4, mid.y - 4, 9, 9)), 10);
    EXPECT_GT(guitest::DifferingPixels(before, after, wxRect(mid.x + 56, mid.y + 26, 9, 9)), 10);
}

TEST(MapViewOnTheDemoRoute, ADragOfAMasterWithTwoParallelTracksKeepsThemJoined) {
    Program p;
    std::string error;
    ASSERT_TRUE(p.Open(error)) << error;
    p.TrackEditor();
    CTilvaneView& view = p.View();
    p.View().controller().metresPerPixel = 2;
    p.StartTile();
    const plat::Point c = p.Centre();
    double x = 0, z = 0;
    view.controller().SetupTransform();
    view.controller().ScreenToWorld({c.x - 150, c.y + 250}, x, z);
    // Tangent, curve, tangent, with two parallel tracks to the right of all three.
    CRouteEditOps& ops = p.Doc().editOps();
    CTrackPiece* first = ops.PlaceTangent(nullptr, {x, 0, z});
    ASSERT_NE(first, nullptr);
    ops.SetTrackSectionValues(first, 300, 0, 0);
    CTrackPiece* curve = ops.PlaceCurve(first, {x, 0, z + 300});
    ASSERT_NE(curve, nullptr);
    ops.SetTrackSectionValues(curve, 0, 300, 0.6);
    Vec3 end, orientation;
    ASSERT_TRUE(curve->GetEnd(end, orientation));
    CTrackPiece* last = ops.PlaceTangent(curve, end);
    ASSERT_NE(last, nullptr);
    ops.SetTrackSectionValues(last, 200, 0, 0);
    CTrackNetwork& tracks = p.Doc().routeData.tracks;
    ParallelTrackParams two{2, 0, 4.985, 2};
    tracks.PlaceParallelTracks(first, two);
    ASSERT_EQ(first->GetSlaves().size(), 2u);
    ASSERT_TRUE(test_support::TrackNetworkIsSound(tracks.chains, tracks.nodes));

    view.controller().SetupTransform();
    const Vec3 start = first->start;
    const plat::Point mid = view.controller().WorldToScreen(start.x, start.z + 150);
    view.Refresh(false);
    p.Click(mid);
    ASSERT_EQ(p.Doc().routeData.selectedPiece, first) << "the click did not select the master";
    p.Shot("tilvane_parallels_selected.png");
    p.Drag(mid, {mid.x + 48, mid.y - 24}, wxMOUSE_BTN_LEFT);
    // What the drag left on the screen, before any full redraw: a moment for the live
    // repaint to reach the screen, since a repaint of the test's own would be that redraw.
    guitest::YieldFor(150);
    const wxImage dragged = guitest::Screenshot(view);
    guitest::SaveScreenshot(dragged, "tilvane_parallels_dragged.png");
    EXPECT_NEAR(first->start.x, start.x + 48 * 2, 4.0);
    EXPECT_NEAR(first->start.z, start.z + 24 * 2, 4.0);
    EXPECT_TRUE(test_support::TrackNetworkIsSound(tracks.chains, tracks.nodes));
    // Each parallel track still runs beside its master, to its end.
    for (CTrackPiece* s : first->GetSlaves()) {
        const CTrackChain* chain = tracks.FindChainOfPiece(s);
        ASSERT_NE(chain, nullptr);
        EXPECT_EQ(chain->firstPiece, s);
        EXPECT_EQ(tracks.NextPieceThrough(s), s->next);
        ASSERT_NE(s->next, nullptr);
        ASSERT_NE(s->next->next, nullptr);
    }
    // A full redraw shows what the live repaint showed: no trail of the old track or of
    // its nodes' circles.
    const wxImage redrawn = p.Shot("tilvane_parallels_redrawn.png");
    EXPECT_EQ(guitest::DifferingPixels(dragged, redrawn,
                                       wxRect(0, 0, dragged.GetWidth(), dragged.GetHeight())),
              0);
}

// Tangent then curve, the curve at the chain's end, with two parallel tracks beside
// both: a switch inserted into the master tangent from the context menu, and then the
// master curve toggled from it, keep every track joined, in the network and on the
// screen.
TEST(MapViewOnTheDemoRoute, AnAutoslideAndAToggleOfAMasterWithTwoParallelsKeepThemJoined) {
    Program p;
    std::string error;
    ASSERT_TRUE(p.Open(error)) << error;
    p.TrackEditor();
    CTilvaneView& view = p.View();
    view.controller().metresPerPixel = 2;
    p.StartTile();
    const plat::Point c = p.Centre();
    double x = 0, z = 0;
    view.controller().SetupTransform();
    view.controller().ScreenToWorld({c.x - 150, c.y + 250}, x, z);
    CRouteEditOps& ops = p.Doc().editOps();
    CTrackPiece* first = ops.PlaceTangent(nullptr, {x, 0, z});
    ASSERT_NE(first, nullptr);
    ops.SetTrackSectionValues(first, 300, 0, 0);
    CTrackPiece* curve = ops.PlaceCurve(first, {x, 0, z + 300});
    ASSERT_NE(curve, nullptr);
    ops.SetTrackSectionValues(curve, 0, 300, 0.6);
    CTrackNetwork& tracks = p.Doc().routeData.tracks;
    ParallelTrackParams two{2, 0, 4.985, 2};
    tracks.PlaceParallelTracks(first, two);
    ASSERT_EQ(first->GetSlaves().size(), 2u);
    ASSERT_EQ(curve->GetSlaves().size(), 2u);
    ASSERT_NE(tracks.CountGroupLinks(curve), -1);
    const auto sound = [&] {
        return test_support::TrackNetworkIsSound(tracks.chains, tracks.nodes);
    };
    ASSERT_TRUE(sound());

    // The master tangent: Place Curve, Place Spline, then Place Autoslide Switch and its
    // first shape.
    view.controller().SetupTransform();
    const plat::Point onTangent =
        view.controller().WorldToScreen(first->start.x, first->start.z + 150);
    view.Refresh(false);
    p.Click(onTangent);
    ASSERT_EQ(p.Doc().routeData.selectedPiece, first) << "the click did not select the master";
    p.ChooseFromMenu(onTangent, 3, true);
    CTrackPiece* inserted = tracks.NextPieceThrough(first);
    ASSERT_NE(inserted, nullptr);
    EXPECT_NE(inserted->GetKind() & kKindBitMstsShape, 0) << "no switch was inserted";
    EXPECT_TRUE(sound());
    for (CTrackPiece* s : first->GetSlaves()) EXPECT_NE(tracks.NextPieceThrough(s), nullptr);
    p.Shot("tilvane_parallels_autoslide.png");

    // The master curve: Place Tangent, Place Curve, Place Spline, Place Parallel Track,
    // then Toggle.
    view.controller().SetupTransform();
    Vec3 middle, orientation;
    {
        // Half-way along the curve, on the master.
        const double angle = curve->GetAngle();
        curve->SetAngle(angle / 2);
        curve->GetEnd(middle, orientation);
        curve->SetAngle(angle);
        curve->Recompute();
    }
    const plat::Point onCurve = view.controller().WorldToScreen(middle.x, middle.z);
    p.Click(onCurve);
    ASSERT_EQ(p.Doc().routeData.selectedPiece, curve) << "the click did not select the curve";
    const double before = curve->GetAngle();
    p.ChooseFromMenu(onCurve, 5, false);
    EXPECT_NEAR(curve->GetAngle(), -before, 1e-12) << "the curve was not toggled";
    EXPECT_TRUE(sound());
    for (CTrackPiece* s : curve->GetSlaves()) {
        EXPECT_NEAR(s->GetAngle(), -before, 1e-12);
        const CTrackPiece* b = tracks.PreviousPieceThrough(s);
        ASSERT_NE(b, nullptr);
        Vec3 end, endOrientation;
        ASSERT_TRUE(b->GetEnd(end, endOrientation));
        EXPECT_NEAR(s->start.x, end.x, 1e-3);
        EXPECT_NEAR(s->start.z, end.z, 1e-3);
    }
    p.Shot("tilvane_parallels_toggled.png");
}

}  // namespace
