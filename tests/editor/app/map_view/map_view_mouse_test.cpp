// Mouse scripts over the map view's controller: selection, pan, zoom, texture and track
// drags, the invalidated rectangles and the readouts sent to the frame.
#include <algorithm>
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "editor/app/state/update_hints.h"
#include "editor/model/terrain/terrain_tile.h"
#include "editor/track/chains/track_chain.h"
#include "editor/track/pieces/curve_piece.h"
#include "editor/track/pieces/spline_piece.h"
#include "editor/track/pieces/tangent_piece.h"
#include "tests/editor/app/edit_ops/route_edit_test_support.h"
#include "tests/editor/app/map_view/map_view_test_support.h"

namespace {

using namespace tilvane;
using map_view_test::RecordingView;
using map_view_test::Rig;

// A heading of pi about the vertical axis, which the track rigs use for pieces laid north.
constexpr double kNorth = std::numbers::pi;

// A mouse event at a client point with the given buttons held.
MapMouseEvent Ev(int x, int y, unsigned buttons = 0) {
    return Rig::At(x, y, buttons);
}
// Sets all three modifiers at once, overwriting whatever the event had.
MapMouseEvent With(MapMouseEvent e, bool alt, bool ctrl = false, bool shift = false) {
    e.alt = alt;
    e.ctrl = ctrl;
    e.shift = shift;
    return e;
}

// One standard tile (16 x 16 patches of 128 m) at tile (0, 0): at 8 m/pixel it fills
// client 0..256 with scroll 0, each patch 16 pixels.
struct TextureRig : Rig {
    // A second observer of the document, registered below, that records the hints this view sends
    // to other views.
    RecordingView other;
    CTerrainTile* tile = nullptr;
    TextureRig() {
        doc.extent = {0, 0, 1, 1};
        // With room for two reserved, a push_back up to that size does not reallocate, so the tile
        // pointer taken below stays valid.
        doc.route.tiles.tiles.reserve(2);
        doc.route.tiles.tiles.push_back(route_edit_test::ReadTile(
            route_edit_test::FileLayout(16, {"a.ace"}, {0}), doc.textures));
        tile = &doc.route.tiles.tiles.back();
        doc.views.AddObserver(&other);
        // The transform is set up last, once the extent and the tile are in place.
        view.SetupTransform();
    }
    // Patch (column, row from the north) centre in client pixels.
    static plat::Point PatchPoint(int column, int row) { return {column * 16 + 8, row * 16 + 8}; }
    // A press with the left button held, then a release with none, at the same point and modifiers
    // and with no move between.
    void Click(plat::Point p, bool ctrl = false, bool shift = false) {
        view.OnLButtonDown(With(Ev(p.x, p.y, kMouseLeft), false, ctrl, shift));
        view.OnLButtonUp(With(Ev(p.x, p.y), false, ctrl, shift));
    }
    // Walks the selection from First with Next until the tile pointer is null, and sorts the patch
    // indices so the comparisons do not depend on selection order.
    std::vector<int> Selected() {
        std::vector<int> out;
        CTerrainTile* t = nullptr;
        int i = 0;
        for (doc.route.selection.First(t, i); t; doc.route.selection.Next(t, i)) out.push_back(i);
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST(MapViewMouse, AClickSelectsThePatchAndAMoveOfFourPixelsIsStillAClick) {
    TextureRig rig;
    // Client (40, 24) is column 40 / 16 = 2 and row 24 / 16 = 1, which is patch 2 + 16 * 1 = 18.
    rig.view.OnLButtonDown(Ev(40, 24, kMouseLeft));
    rig.view.OnMouseMove(Ev(44, 20, kMouseLeft));  // 4 pixels each way: no drag
    rig.view.OnLButtonUp(Ev(44, 20));
    EXPECT_EQ(rig.Selected(), std::vector<int>{2 + 16 * 1});  // column 2, row 1 from the north
    EXPECT_EQ(rig.view.scrollX, 0);
    EXPECT_EQ(rig.frame.propertyCallsWithInfo, std::vector<bool>{false});
    EXPECT_TRUE(rig.window.InvalidatedAll());
    ASSERT_FALSE(rig.other.hints.empty());
    EXPECT_EQ(rig.other.hints.back().first, kHintRepaintAll);
    // The press captures the mouse and the release lets it go, exactly once each.
    EXPECT_EQ(rig.window.captures, 1);
    EXPECT_EQ(rig.window.releases, 1);
    // Ctrl toggles one patch in and out, keeping the rest.
    rig.Click(TextureRig::PatchPoint(0, 0), true);
    EXPECT_EQ(rig.Selected(), (std::vector<int>{0, 18}));
    rig.Click(TextureRig::PatchPoint(0, 0), true);
    EXPECT_EQ(rig.Selected(), std::vector<int>{18});
}

// After a plain click, a Shift-click selects the block between the two patches, but not
// the patches that only touch it; with nothing selected it selects the one patch.
TEST(MapViewMouse, ShiftClickSelectsTheBlockButNotThePatchesTouchingIt) {
    TextureRig rig;
    // With an empty selection, a Shift-click on (5, 4) selects only patch 5 + 16 * 4 = 69.
    rig.Click(TextureRig::PatchPoint(5, 4), false, true);
    EXPECT_EQ(rig.Selected(), std::vector<int>{5 + 16 * 4});
    rig.Click(TextureRig::PatchPoint(2, 1));
    // From anchor (2, 1) to (5, 4) the block covers columns 2 to 5 of rows 1 to 4, sixteen
    // patches, built in the same sorted order below.
    rig.Click(TextureRig::PatchPoint(5, 4), false, true);
    std::vector<int> block;
    for (int row = 1; row <= 4; ++row)
        for (int column = 2; column <= 5; ++column) block.push_back(column + 16 * row);
    EXPECT_EQ(rig.Selected(), block);
    // A click outside every tile changes nothing.
    rig.window.invalidated.clear();
    // Client x 300 lies right of the tile, which ends at pixel 256.
    rig.Click({300, 100});
    EXPECT_EQ(rig.Selected(), block);
    EXPECT_TRUE(rig.window.invalidated.empty());
}

TEST(MapViewMouse, PanMovesTheScrollAndReportsTheViewCentre) {
    TextureRig rig;
    // A plain press with no modifier and nothing selected starts a pan.
    rig.view.OnLButtonDown(Ev(100, 100, kMouseLeft));
    rig.view.OnMouseMove(Ev(110, 120, kMouseLeft));
    EXPECT_EQ(rig.view.dragState, 1);
    // The scroll moves against the cursor: a move of (10, 20) from the press gives scroll (-10,
    // -20).
    EXPECT_EQ(rig.view.scrollX, -10);
    EXPECT_EQ(rig.view.scrollY, -20);
    rig.view.OnMouseMove(Ev(111, 118, kMouseLeft));
    // Each move is measured from the press, not from the last move: (111, 118) is (11, 18) from
    // (100, 100), so the scroll is (-11, -18).
    EXPECT_EQ(rig.view.scrollX, -11);
    EXPECT_EQ(rig.view.scrollY, -18);
    EXPECT_EQ(rig.window.cursors.front(), MapCursor::Pan);
    // One view-centre report for each pan move.
    EXPECT_EQ(rig.frame.centres.size(), 2u);
    rig.view.OnLButtonUp(Ev(111, 118));
    EXPECT_EQ(rig.view.dragState, 0);
    EXPECT_EQ(rig.window.cursors.back(), MapCursor::Arrow);
    EXPECT_TRUE(rig.Selected().empty());  // the release after a drag is no click
}

TEST(MapViewMouse, ZoomKeepsThePressedPointAndClampsAtTheClosestScale) {
    TextureRig rig;
    rig.view.OnRButtonDown(Ev(200, 150, kMouseRight));
    // The world point under the press, which every zoom step must keep under the same pixel.
    const double ax = rig.view.zoomAnchorX, az = rig.view.zoomAnchorZ;
    struct Step {
        int y;
        double mpp;
    };
    // Up 10 pixels: 10 % closer; down 5: 5 % further; a flick of 200 up: the clamp.
    for (const Step s :
         {Step{140, 7.2}, Step{145, 7.2 * 1.05}, Step{-55, kClosestMetresPerPixel}}) {
        // Each move scales the metres per pixel by 1 % for each pixel moved since the last move:
        // 10 up from 150 gives 8 * 0.9 = 7.2, then 5 down gives 7.2 * 1.05, then 200 up would go
        // below zero and is clamped.
        rig.view.OnMouseMove(Ev(200, s.y, kMouseRight));
        EXPECT_NEAR(rig.view.metresPerPixel, s.mpp, 1e-12) << s.y;
        double x = 0, z = 0;
        rig.view.ScreenToWorld({200, 150}, x, z);
        // The pressed pixel still maps to the anchor within one pixel's worth of metres at the
        // current scale.
        EXPECT_NEAR(x, ax, rig.view.metresPerPixel) << s.y;
        EXPECT_NEAR(z, az, rig.view.metresPerPixel) << s.y;
    }
    EXPECT_EQ(rig.view.dragState, 1);
    std::int64_t w = 0, h = 0;
    // The map size in pixels follows the clamped scale.
    rig.view.MapSize(w, h);
    EXPECT_EQ(h, 4096000);
    rig.view.OnRButtonUp(Ev(200, -55));
    // A right release after a drag opens no menu.
    EXPECT_TRUE(rig.window.menus.empty());  // a drag, not a click
}

// The texture drags through the real edit operations: Alt (or the chosen alternative)
// with patches selected; Ctrl picks rotation or shear; Shift holds to one axis.
TEST(MapViewMouse, TextureDragsChangeTheSelectedPatchesAndRepaintWithMargin5) {
    struct Case {
        bool right, ctrl, shift;
        plat::Point to;
        int mode;
        MapCursor cursor;
    };
    // Alt is held in every case: left without Ctrl is mode 8, left with Ctrl 9, right without Ctrl
    // 10, right with Ctrl 11; Shift picks an axis, vertical for (120, 70) since |dy| 30 exceeds
    // |dx| 20, horizontal for (130, 95) since |dx| 30 exceeds |dy| 5.
    const Case cases[] = {
        {false, false, false, {120, 90}, 8, MapCursor::Move},
        {false, false, true, {120, 70}, 8, MapCursor::SizeNS},
        {false, true, false, {120, 90}, 9, MapCursor::Turn},
        {true, false, false, {120, 90}, 10, MapCursor::Move},
        {true, false, true, {130, 95}, 10, MapCursor::SizeWE},
        {true, true, false, {120, 90}, 11, MapCursor::Move},
    };
    for (const Case& c : cases) {
        TextureRig rig;
        // Patch (6, 6) is index 102, with client centre (104, 104), so the press at (100, 100)
        // lies inside it.
        rig.Click(TextureRig::PatchPoint(6, 6));
        const TerrainPatch before = rig.tile->patches[6 + 16 * 6];
        // Invalidations from the selecting click are cleared, so the last one is the drag's.
        rig.window.invalidated.clear();
        const unsigned button = c.right ? kMouseRight : kMouseLeft;
        const MapMouseEvent press = With(Ev(100, 100, button), true, c.ctrl, c.shift);
        c.right ? rig.view.OnRButtonDown(press) : rig.view.OnLButtonDown(press);
        // The mode is chosen at the press; the drag state takes it only after the first move
        // beyond the click distance.
        EXPECT_EQ(rig.view.dragMode, c.mode);
        rig.view.OnMouseMove(With(Ev(c.to.x, c.to.y, button), true, c.ctrl, c.shift));
        EXPECT_EQ(rig.view.dragState, c.mode);
        EXPECT_EQ(rig.window.cursors.back(), c.cursor) << c.mode;
        const TerrainPatch& after = rig.tile->patches[6 + 16 * 6];
        const int dx = c.to.x - 100, dy = c.to.y - 100;
        switch (c.mode) {
        case 8:
            EXPECT_TRUE(after.u != before.u || after.v != before.v);
            // The anchor's z is the vertical move in metres, upward positive, at 8 m a pixel: a
            // move to y 90 gives 10 * 8 = 80.
            EXPECT_EQ(rig.doc.ops.anchor.z, c.shift ? (100 - c.to.y) * 8.0 : (100 - c.to.y) * 8.0);
            break;
        case 9:
            // The change of rotation is proportional to the vertical move, with its sign reversed.
            EXPECT_NEAR(after.rotation - before.rotation, -dy * 0.0017453292519900002, 1e-6);
            break;
        case 10:
        case 11: {
            // In modes 10 and 11 the anchor holds the raw pixel displacement; with Shift only its
            // larger component is kept, so (130, 95) keeps (30, 0, 0).
            const Vec3 expected = c.shift ? (std::abs(dy) > std::abs(dx) ? Vec3{0, 0, double(dy)}
                                                                         : Vec3{double(dx), 0, 0})
                                          : Vec3{double(dx), 0, double(dy)};
            EXPECT_EQ(rig.doc.ops.anchor.x, expected.x) << c.mode;
            EXPECT_EQ(rig.doc.ops.anchor.z, expected.z) << c.mode;
            break;
        }
        }
        // The patch's rectangle (client 96..112) with a margin of 5, repainted at once.
        ASSERT_FALSE(rig.window.invalidated.empty()) << c.mode;
        // Patch (6, 6) covers client 96 to 112; with a margin of 5 that is 91 to 117.
        EXPECT_EQ(rig.window.invalidated.back(), (plat::Rect{91, 91, 117, 117})) << c.mode;
        // The window is updated at once, so the drag is repainted during the move.
        EXPECT_GE(rig.window.updates, 1);
        EXPECT_FALSE(rig.frame.propertyCallsWithInfo.back());
        const MapMouseEvent up = Ev(c.to.x, c.to.y);
        c.right ? rig.view.OnRButtonUp(up) : rig.view.OnLButtonUp(up);
        EXPECT_EQ(rig.view.dragState, 0);
        EXPECT_EQ(rig.Selected(), std::vector<int>{6 + 16 * 6});  // the drag kept the selection
    }
}

TEST(MapViewMouse, AltWithoutSelectedPatchesPansAndSuperIsTheChosenAlternative) {
    TextureRig rig;
    // With Alt held but no patch selected, the press chooses mode 0, a pan, and its release then
    // selects patch (6, 6) as a click.
    rig.view.OnLButtonDown(With(Ev(100, 100, kMouseLeft), true));
    EXPECT_EQ(rig.view.dragMode, 0);
    rig.view.OnLButtonUp(Ev(100, 100));
    // Now patch (6, 6) is selected.
    MapMouseEvent super = Ev(100, 100, kMouseLeft);
    super.super = true;
    rig.view.OnLButtonDown(super);
    EXPECT_EQ(rig.view.dragMode, 0);  // Alt only, by default
    rig.view.OnLButtonUp(Ev(100, 100));
    // Only after this choice does Super alone start a texture drag.
    rig.view.SetTextureDragKey(TextureDragKey::AltOrSuper);
    rig.view.OnLButtonDown(super);
    EXPECT_EQ(rig.view.dragMode, 8);
    rig.view.OnLButtonUp(Ev(100, 100));
}

TEST(MapViewMouse, ASecondPressWhileCapturedDoesNotCaptureTwice) {
    TextureRig rig;
    rig.view.OnLButtonDown(Ev(100, 100, kMouseLeft));
    rig.view.OnLButtonUp(Ev(100, 100));
    // A second press while still captured, as in a double click, must not capture again.
    rig.view.OnLButtonDown(Ev(100, 100, kMouseLeft));  // GTK's press of a double click
    rig.view.OnLButtonDown(Ev(100, 100, kMouseLeft));
    rig.view.OnLButtonDblClk(Ev(100, 100, kMouseLeft));
    rig.view.OnLButtonUp(Ev(100, 100));
    // One capture and one release for each of the two clicks.
    EXPECT_EQ(rig.window.captures, 2);
    EXPECT_EQ(rig.window.releases, 2);
}

TEST(MapViewMouse, NothingHappensBeforeARouteIsLoaded) {
    TextureRig rig;
    // With the route marked as not loaded, the press, move and release must all be ignored.
    rig.doc.loaded = false;
    rig.view.OnLButtonDown(Ev(100, 100, kMouseLeft));
    rig.view.OnMouseMove(Ev(150, 150, kMouseLeft));
    rig.view.OnLButtonUp(Ev(150, 150));
    EXPECT_TRUE(rig.frame.readouts.empty());
    EXPECT_EQ(rig.view.scrollX, 0);
    EXPECT_TRUE(rig.Selected().empty());
}

// ---- Readout against an independent inverse ----

// Goode plane points and PROJ's answer for them (proj -I +proj=igh +R=6370997), in
// degrees. World x = X - 13539432, world z = Y + 24881432 (MSTS's tile origin).
TEST(MapViewReadout, LatitudeAndLongitudeAgreeWithPROJ) {
    struct Case {
        double X, Y;
        double longitude, latitude;  // PROJ's, or kReadoutUndetermined for "*"
    };
    const Case cases[] = {
        {-8000000, 4000000, -65.3349720005, 35.9728811758},
        {1500000, 6000000, 4.2051612571, 54.5719948528},
        {3000000, -3000000, 27.8320404210, -26.9796608818},
        {-12000000, -500000, -107.7578408004, -4.4966101470},
        {500000, 100000, 4.4934682084, 0.8993220294},
        {-2000000, -6000000, kReadoutUndetermined, kReadoutUndetermined},  // between two lobes
        {0, 10500000, kReadoutUndetermined, kReadoutUndetermined},         // beyond the pole
    };
    for (const Case& c : cases) {
        TextureRig rig;
        rig.doc.extent = {0, 0, 1, 1};
        // Goode plane coordinates are shifted onto the world axes by the tile origin.
        const double x = c.X - 13539432, z = c.Y + 24881432;
        // Scroll so that client (100, 100) is exactly that world point.
        rig.view.scrollX = std::int64_t(x / 8) - 100;
        rig.view.scrollY = 256 - 100 - std::int64_t(z / 8);
        rig.view.OnMouseMove(Ev(100, 100));
        // A move with no button gives one readout.
        ASSERT_EQ(rig.frame.readouts.size(), 1u);
        const CursorReadout& r = rig.frame.readouts[0];
        EXPECT_NEAR(r.longitude, c.longitude, 1e-7) << c.X << "," << c.Y;
        EXPECT_NEAR(r.latitude, c.latitude, 1e-7) << c.X << "," << c.Y;
        // The tile numbers are the world coordinates in whole tiles of 2048 m, rounded down,
        // negatives included.
        EXPECT_EQ(r.tileX, int(std::floor(x / 2048)));
        EXPECT_EQ(r.tileZ, int(std::floor(z / 2048)));
    }
}

TEST(MapViewReadout, TheViewCentreIsZeroWhereTheProjectionFails) {
    TextureRig rig;
    // Client centre (200, 150) on Goode (0, 10500000), beyond the pole.
    // The pan below moves the scroll by (-10, -20).
    rig.view.scrollX = std::int64_t((0 - 13539432) / 8) - 200 + 10;
    rig.view.scrollY = 256 - 150 - std::int64_t((10500000 + 24881432) / 8) + 20;
    rig.view.OnLButtonDown(Ev(100, 100, kMouseLeft));
    rig.view.OnMouseMove(Ev(110, 120, kMouseLeft));
    // One pan move gives one centre report, and a point the projection cannot resolve is reported
    // as zero.
    ASSERT_EQ(rig.frame.centres.size(), 1u);
    EXPECT_EQ(rig.frame.centres[0].latitude, 0);
    EXPECT_EQ(rig.frame.centres[0].longitude, 0);
}

// ---- Track editing ----

// Two tangents north from (1000, 1000) in one chain: client (125, 131) is their start.
struct TrackRig : Rig {
    RecordingView other;
    CTangentPiece* first = nullptr;
    CTangentPiece* second = nullptr;
    CTrackChain* chain = nullptr;
    TrackRig() {
        editorMode = kEditorModeTrack;
        doc.extent = {0, 0, 1, 1};
        // The first tangent runs 100 m north from z 1000 and the second continues from z 1100.
        first = new CTangentPiece(doc.environment, 100, {1000, 0, 1000}, {0, kNorth, 0});
        second = new CTangentPiece(doc.environment, 100, {1000, 0, 1100}, {0, kNorth, 0});
        // The pieces are linked both ways before the chain is added.
        first->next = second;
        second->previous = first;
        chain = doc.route.tracks.AddChain(first);
        doc.views.AddObserver(&other);
        view.SetupTransform();
    }
    // The client pixel of a world point.
    plat::Point On(double x, double z) { return view.WorldToScreen(x, z); }
    void Select(CTrackPiece* piece) {
        // Clicks the middle of the chosen piece, z 1050 or 1150.
        const plat::Point p = piece == first ? On(1000, 1050) : On(1000, 1150);
        view.OnLButtonDown(Ev(p.x, p.y, kMouseLeft));
        view.OnLButtonUp(Ev(p.x, p.y));
        // Calls, invalidations and hints from the selecting click are dropped, so the checks that
        // follow see only later events.
        trackOps.calls.clear();
        window.invalidated.clear();
        other.hints.clear();
    }
};

TEST(MapViewTrack, AClickSelectsThePieceAndAClickOnEmptyGroundClearsIt) {
    TrackRig rig;
    rig.Select(rig.first);
    EXPECT_EQ(rig.doc.route.selectedPiece, rig.first);
    EXPECT_EQ(rig.first->GetSelectionState(), kSelectionSelected);
    // Selecting a piece sends the frame a property call with piece info, whose length is the
    // tangent's 100 m.
    EXPECT_TRUE(rig.frame.propertyCallsWithInfo.back());
    EXPECT_DOUBLE_EQ(rig.frame.lastInfo.length, 100);
    rig.Select(rig.second);
    EXPECT_EQ(rig.first->GetSelectionState(), kSelectionNone);
    EXPECT_EQ(rig.doc.route.selectedPiece, rig.second);
    // The bounds of both pieces were repainted, one pixel larger right and bottom.
    rig.view.OnLButtonDown(Ev(300, 250, kMouseLeft));
    rig.view.OnLButtonUp(Ev(300, 250));
    EXPECT_EQ(rig.doc.route.selectedPiece, nullptr);
    EXPECT_EQ(rig.frame.lastInfo.lengthState, 0);
    const plat::Rect b = rig.view.WorldRectToScreen(rig.second->GetBounds());
    ASSERT_FALSE(rig.other.hints.empty());
    EXPECT_EQ(rig.other.hints.back().first, HintInvalidateRect);
    // The hint repaints the second piece's bounds, one pixel larger right and bottom.
    EXPECT_EQ(std::get<plat::HintRect>(rig.other.hints.back().second),
              (plat::HintRect{b.left, b.top, b.right + 1, b.bottom + 1}));
}

// The modes in the order the press chooses them, each run for two moves.
TEST(MapViewTrack, DragsRunTheTrackEditOfTheirModeAndRepaintWithMargin1) {
    struct Case {
        bool selectSecond;
        bool right, ctrl, shift;
        int mode;
        std::vector<std::string> calls;
    };
    // The cases: a plain left drag on the selected piece moves it, Ctrl with the second piece
    // drags the end joining it to the one before, and a right drag aims the piece.
    const Case cases[] = {
        {false, false, false, false, 2, {"MovePiece", "MovePiece"}},
        {true, false, true, false, 5, {"BeginPieceDrag", "DragPreviousEnd", "DragPreviousEnd"}},
        {false, true, false, false, 3, {"AimPiece", "AimPiece"}},
    };
    for (const Case& c : cases) {
        TrackRig rig;
        CTrackPiece* piece = c.selectSecond ? rig.second : rig.first;
        rig.Select(piece);
        const plat::Point p = c.selectSecond ? rig.On(1000, 1150) : rig.On(1000, 1050);
        const unsigned button = c.right ? kMouseRight : kMouseLeft;
        const MapMouseEvent press = With(Ev(p.x, p.y, button), false, c.ctrl, c.shift);
        c.right ? rig.view.OnRButtonDown(press) : rig.view.OnLButtonDown(press);
        EXPECT_EQ(rig.view.dragMode, c.mode);
        // Two moves, so the last step is (2, -1) pixels from the move before.
        rig.view.OnMouseMove(With(Ev(p.x + 10, p.y - 5, button), false, c.ctrl, c.shift));
        rig.view.OnMouseMove(With(Ev(p.x + 12, p.y - 6, button), false, c.ctrl, c.shift));
        EXPECT_EQ(rig.view.dragState, c.mode);
        EXPECT_EQ(rig.trackOps.calls, c.calls) << c.mode;
        if (c.mode == 2 || c.mode == 5) {
            // World displacement since the last event: (2, 1) pixels at 8 m.
            EXPECT_EQ(rig.trackOps.arguments.back().x, 16);
            EXPECT_EQ(rig.trackOps.arguments.back().z, 8);
        }
        if (c.mode == 5) {
            // With Ctrl the end is dragged without snapping.
            EXPECT_EQ(rig.trackOps.flags.back(), kDragNoSnap);  // Ctrl: exact
        }
        if (c.mode == 3) {
            // Aiming gets the cursor's absolute world point, not a displacement.
            double x = 0, z = 0;
            rig.view.ScreenToWorld({p.x + 12, p.y - 6}, x, z);
            EXPECT_EQ(rig.trackOps.arguments.back().x, x);
            EXPECT_EQ(rig.trackOps.arguments.back().z, z);
        }
        // The answer (1000..1016 m) is client 125..127 x 129..131; with margin 1. The
        // view itself repaints 6 pixels more: the circles of the nodes at the track's ends
        // reach 5 pixels beyond it, and a drag must not leave their edges behind.
        const plat::Rect r = rig.view.WorldRectToScreen(rig.trackOps.answer);
        const plat::Rect expected{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
        EXPECT_EQ(rig.window.invalidated.back(),
                  (plat::Rect{expected.left - 6, expected.top - 6, expected.right + 6,
                              expected.bottom + 6}));
        // The other views get the answer's rectangle with margin 1 only, without the six pixels
        // for the node circles.
        EXPECT_EQ(std::get<plat::HintRect>(rig.other.hints.back().second),
                  (plat::HintRect{expected.left, expected.top, expected.right, expected.bottom}));
        EXPECT_TRUE(rig.frame.propertyCallsWithInfo.back());  // the sizes follow the drag
        const MapMouseEvent up = Ev(p.x + 12, p.y - 6);
        c.right ? rig.view.OnRButtonUp(up) : rig.view.OnLButtonUp(up);
        EXPECT_EQ(rig.view.dragState, 0);
        // The drag keeps the piece selected.
        EXPECT_EQ(rig.doc.route.selectedPiece, piece);
    }
}

TEST(MapViewTrack, ACurveIsResizedByARightDragAndASplineHandleMoved) {
    TrackRig rig;
    auto* curve = new CCurvePiece(rig.doc.environment, 300, 0.5, {1500, 0, 1000}, {0, kNorth, 0});
    curve->Recompute();
    rig.doc.route.tracks.AddChain(curve);
    rig.view.SetupTransform();
    // Select the curve by its start.
    PlanPoint foot, snapped;
    // The foot is the curve point nearest (1510, 1074) within 100 m, and clicking it selects the
    // curve.
    curve->NearestPoint({1510, 1074}, 100, foot, snapped);  // halfway round
    const plat::Point c = rig.On(foot.x, foot.z);
    rig.view.OnLButtonDown(Ev(c.x, c.y, kMouseLeft));
    rig.view.OnLButtonUp(Ev(c.x, c.y));
    ASSERT_EQ(rig.doc.route.selectedPiece, curve);
    rig.trackOps.calls.clear();
    // Right button with Ctrl and Shift on the selected curve chooses mode 4.
    rig.view.OnRButtonDown(With(Ev(c.x, c.y, kMouseRight), false, true, true));
    EXPECT_EQ(rig.view.dragMode, 4);
    // 10 pixels down with Shift and Ctrl changes the radius by 10 * 0.01 = 0.1 and leaves the
    // angle.
    rig.view.OnMouseMove(With(Ev(c.x, c.y + 10, kMouseRight), false, true, true));  // Shift+Ctrl
    // 2 more pixels down without modifiers changes the angle by 2 * 0.01 = 0.02, so the modifiers
    // at each move choose which of the two changes.
    rig.view.OnMouseMove(With(Ev(c.x, c.y + 12, kMouseRight), false, false, false));
    ASSERT_EQ(rig.trackOps.calls, (std::vector<std::string>{"AdjustCurve", "AdjustCurve"}));
    EXPECT_DOUBLE_EQ(rig.trackOps.arguments[0].x, 0.1);  // radius change, angle 0
    EXPECT_DOUBLE_EQ(rig.trackOps.arguments[0].z, 0);
    EXPECT_DOUBLE_EQ(rig.trackOps.arguments[1].x, 0);  // angle change 2 * 0.01
    EXPECT_DOUBLE_EQ(rig.trackOps.arguments[1].z, 0.02);
    rig.view.OnRButtonUp(Ev(c.x, c.y + 12));

    auto* spline = new CSplinePiece(rig.doc.environment, {3000, 0, 500}, {0, kNorth, 0});
    rig.doc.route.tracks.AddChain(spline);
    // The spline is made the selected piece directly, without a click.
    rig.doc.route.selectedPiece = spline;
    const PlanPoint handle = spline->controlPoints[1];
    const plat::Point h = rig.On(handle.x, handle.z);
    rig.view.OnLButtonDown(Ev(h.x, h.y, kMouseLeft));
    // A press on control point 1 of the selected spline chooses mode 6 and records hit kind 2.
    EXPECT_EQ(rig.view.dragMode, 6);
    EXPECT_EQ(rig.view.hitKind, 2);
    rig.trackOps.calls.clear();
    rig.view.OnMouseMove(Ev(h.x + 6, h.y, kMouseLeft));
    EXPECT_EQ(rig.trackOps.calls, std::vector<std::string>{"MoveControlPoint2"});
    const plat::Rect r = rig.view.WorldRectToScreen(rig.trackOps.answer);
    // A handle drag repaints with a margin of 11 pixels around the answer, four more than a piece
    // drag's 7.
    EXPECT_EQ(rig.window.invalidated.back(),
              (plat::Rect{r.left - 11, r.top - 11, r.right + 11, r.bottom + 11}));
    rig.view.OnLButtonUp(Ev(h.x + 6, h.y));
}

TEST(MapViewTrack, DatabaseTrackIsNeverDraggedAndAShortMoveIsAClick) {
    TrackRig rig;
    rig.Select(rig.first);
    // A chain from the database cannot be dragged, so a press on it pans instead.
    rig.chain->fromDatabase = 1;
    const plat::Point p = rig.On(1000, 1050);
    rig.view.OnLButtonDown(Ev(p.x, p.y, kMouseLeft));
    EXPECT_EQ(rig.view.dragMode, 0);  // pans
    rig.view.OnLButtonUp(Ev(p.x, p.y));
    rig.chain->fromDatabase = 0;
    // Mode 2 chosen, but the cursor moves only 4 pixels: a click, no edit.
    rig.view.OnLButtonDown(Ev(p.x, p.y, kMouseLeft));
    EXPECT_EQ(rig.view.dragMode, 2);
    // 4 pixels is within the click distance, so no track edit runs and the selection stays.
    rig.view.OnMouseMove(Ev(p.x, p.y - 4, kMouseLeft));
    rig.view.OnLButtonUp(Ev(p.x, p.y - 4));
    EXPECT_TRUE(rig.trackOps.calls.empty());
    EXPECT_EQ(rig.doc.route.selectedPiece, rig.first);
}

TEST(MapViewTrack, TheHoverMarkerFollowsTheNearestTrackPoint) {
    TrackRig rig;
    // 2 m east of the track is a quarter of a pixel.
    const plat::Point p = rig.On(1002, 1050);
    rig.view.OnMouseMove(Ev(p.x, p.y));
    // The marker sits on the track's line at x 1000, and within one pixel's 8 m of the cursor's z.
    EXPECT_NEAR(rig.view.hoverX, 1000, 1e-9);
    EXPECT_NEAR(rig.view.hoverZ, 1050, 8);
    const plat::Point m = rig.On(rig.view.hoverX, rig.view.hoverZ);
    // The marker's rectangle spans 5 pixels before its centre and 6 after.
    EXPECT_EQ(rig.window.invalidated.back(), (plat::Rect{m.x - 5, m.y - 5, m.x + 6, m.y + 6}));
    EXPECT_TRUE(rig.other.hints.empty());  // the hover is this view's own business
    // Far from any track the marker is removed, its x reset to 0, and its old rectangle is
    // invalidated again to erase it.
    rig.view.OnMouseMove(Ev(350, 280));
    EXPECT_EQ(rig.view.hoverX, 0);
    EXPECT_EQ(rig.window.invalidated.back(), (plat::Rect{m.x - 5, m.y - 5, m.x + 6, m.y + 6}));
}

TEST(MapViewTrack, ARightClickPlacesOnTheSelectedPieceAndOpensTheMenu) {
    TrackRig rig;
    rig.view.OnRButtonDown(Ev(300, 250, kMouseRight));
    rig.view.OnRButtonUp(Ev(300, 250));
    double x = 0, z = 0;
    rig.view.ScreenToWorld({300, 250}, x, z);
    // With no piece selected the place point is the world point under the press.
    EXPECT_EQ(rig.view.placeX, x);  // no piece selected: the press point
    EXPECT_EQ(rig.view.placeZ, z);
    EXPECT_EQ(rig.window.menus, (std::vector<plat::Point>{{300, 250}}));
    rig.Select(rig.first);
    rig.view.OnRButtonDown(Ev(300, 250, kMouseRight));
    rig.view.OnRButtonUp(With(Ev(300, 250), false, true));  // Ctrl: the exact nearest point
    // With a piece selected and Ctrl held at release, the place point is the nearest point on that
    // piece, which lies on the line x 1000.
    EXPECT_NEAR(rig.view.placeX, 1000, 1e-9);
}

}  // namespace
