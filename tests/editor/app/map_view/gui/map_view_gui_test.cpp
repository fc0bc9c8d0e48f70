// The map view in a real window under real input events: an Alt-drag of a selected
// patch's texture scale and a drag of a track piece change what the screen shows.
#include <numbers>

#include <wx/frame.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include "editor/app/map_view/wx/tilvane_view.h"
#include "editor/app/state/tilvane_app.h"
#include "editor/track/chains/track_chain.h"
#include "editor/track/pieces/tangent_piece.h"
#include "tests/editor/app/map_view/map_view_test_support.h"
#include "tests/editor/model/drawing/tile_renderer_test_support.h"

#include "support/wx_gui_test.h"

namespace {

using namespace tilvane;

// Moves the piece and its chain as the track edits will: answers old and new bounds.
struct MovingTrackOps : map_view_test::FakeTrackOps {
    CTrackNetwork* network = nullptr;
    DRect MovePiece(CTrackPiece* piece, const Vec3& d) override {
        calls.push_back("MovePiece");
        DRect before = piece->GetBounds();
        piece->start = {piece->start.x + d.x, piece->start.y, piece->start.z + d.z};
        piece->Recompute();
        if (CTrackChain* c = network->FindChainOfPiece(piece)) c->ComputeBounds();
        DRect out;
        DRect::Union(out, before, piece->GetBounds());
        return out;
    }
};

struct Window {
    CTilvaneAppSettings savedSettings = TheApp().settings;
    int savedMode = TheApp().editorMode;
    render_test::RenderRoute source;
    map_view_test::FakeDocument doc;
    MovingTrackOps ops;
    wxWeakRef<wxFrame> frame;
    CTilvaneView* view = nullptr;

    bool Open(std::string& error) {
        if (!source.Build(error, 2, 2, 32)) return false;
        doc.LoadRouteTiles(source.installation.routeFolder, &source.palette);
        ops.network = &doc.route.tracks;
        for (auto& layer : TheApp().settings.viewLayers) layer.show = 0;
        for (int layer : {kLayerTerrainTextures, kLayerTracks, kLayerSelectedTiles})
            TheApp().settings.viewLayers[std::size_t(layer)].show = 1;
        frame = new wxFrame(nullptr, wxID_ANY, "Map view", wxPoint(20, 20), wxSize(640, 560));
        view = new CTilvaneView(frame);
        view->controller().SetDocument(&doc);
        view->controller().SetTrackOps(&ops);
        doc.views.AddObserver(&view->controller());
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
    wxPoint Screen(plat::Point client) const {
        return view->ClientToScreen(wxPoint(client.x, client.y));
    }
    wxImage Shot() { return guitest::RepaintedScreenshot(*view); }
    // A drag at a hand's pace; it returns once the view has handled the button's release.
    void Drag(plat::Point from, plat::Point to, int button) {
        guitest::EventCount<wxMouseEvent> ups(
            *view, button == wxMOUSE_BTN_LEFT ? wxEVT_LEFT_UP : wxEVT_RIGHT_UP);
        wxUIActionSimulator sim;
        sim.MouseMove(Screen(from));
        guitest::YieldFor(50);
        sim.MouseDown(button);
        guitest::YieldFor(50);
        for (int i = 1; i <= 8; ++i) {
            sim.MouseMove(
                Screen({from.x + (to.x - from.x) * i / 8, from.y + (to.y - from.y) * i / 8}));
            guitest::YieldFor(30);
        }
        sim.MouseUp(button);
        EXPECT_TRUE(guitest::YieldUntil([&] { return ups.count() > 0; })) << "no release";
    }
    void Click(plat::Point at) {
        guitest::EventCount<wxMouseEvent> ups(*view, wxEVT_LEFT_UP);
        wxUIActionSimulator sim;
        sim.MouseMove(Screen(at));
        guitest::YieldFor(50);
        sim.MouseClick();
        EXPECT_TRUE(guitest::YieldUntil([&] { return ups.count() > 0; })) << "no click";
        // Past the double-click time, so the next press is a press of its own.
        guitest::YieldFor(700);
    }
};

TEST(MapViewGui, AnAltDragScalesTheSelectedPatchsTexture) {
    Window w;
    std::string error;
    ASSERT_TRUE(w.Open(error)) << error;
    TheApp().editorMode = kEditorModeTexture;
    // At 2 m/pixel a patch is 64 pixels: patch (1, 1) of the north-west tile is client
    // 64..128.
    w.view->controller().metresPerPixel = 2;
    w.view->Refresh(false);
    w.Click({96, 96});
    ASSERT_TRUE(w.doc.route.selection.HasPatches()) << "the click selected nothing";
    const wxImage before = w.Shot();
    guitest::SaveScreenshot(before, "tilvane_map_view_selected.png");
    // Alt with the right button: the texture's scale, 60 pixels right and down.
    wxUIActionSimulator sim;
    sim.KeyDown(WXK_ALT);
    guitest::YieldFor(50);
    w.Drag({96, 96}, {96 + 60, 96 + 60}, wxMOUSE_BTN_RIGHT);
    sim.KeyUp(WXK_ALT);
    EXPECT_TRUE(guitest::YieldUntil([] { return !wxGetKeyState(WXK_ALT); })) << "Alt stays down";
    const wxImage after = w.Shot();
    guitest::SaveScreenshot(after, "tilvane_map_view_texture_dragged.png");
    EXPECT_GT(guitest::DifferingPixels(before, after, wxRect(66, 66, 60, 60)), 1000)
        << "the patch looks the same";
    EXPECT_EQ(guitest::DifferingPixels(before, after, wxRect(200, 200, 100, 100)), 0)
        << "other patches changed";
    EXPECT_EQ(w.view->controller().metresPerPixel, 2) << "the drag zoomed instead";
}

TEST(MapViewGui, ADragOfTheSelectedTrackPieceMovesIt) {
    Window w;
    std::string error;
    ASSERT_TRUE(w.Open(error)) << error;
    TheApp().editorMode = kEditorModeTrack;
    // A tangent 800 m north across the north-west tile's middle.
    const double x0 = (w.doc.extent.minX + 0.5) * 2048, z0 = (w.doc.extent.maxZ - 0.8) * 2048;
    auto* piece = new CTangentPiece(w.doc.environment, 800, {x0, 0, z0}, {0, std::numbers::pi, 0});
    w.doc.route.tracks.AddChain(piece);
    w.view->controller().SetupTransform();
    const plat::Point mid = w.view->controller().WorldToScreen(x0, z0 + 400);
    w.Click(mid);
    ASSERT_EQ(w.doc.route.selectedPiece, piece) << "the click did not select the piece";
    const wxImage before = w.Shot();
    guitest::SaveScreenshot(before, "tilvane_map_view_track_selected.png");
    w.Drag(mid, {mid.x + 60, mid.y}, wxMOUSE_BTN_LEFT);
    const wxImage after = w.Shot();
    guitest::SaveScreenshot(after, "tilvane_map_view_track_dragged.png");
    EXPECT_EQ(w.ops.calls.size() > 0, true) << "no move reached the track edits";
    EXPECT_NEAR(piece->start.x, x0 + 60 * 8, 8.0);
    // The old place shows terrain again and the new one the track.
    EXPECT_GT(guitest::DifferingPixels(before, after, wxRect(mid.x - 2, mid.y - 40, 5, 80)), 40);
    EXPECT_GT(guitest::DifferingPixels(before, after, wxRect(mid.x + 58, mid.y - 40, 5, 80)), 40);
}

}  // namespace
