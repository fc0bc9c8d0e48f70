// The map view over the real document: a route load places and repaints it, the
// document's hints reach it, and its drags edit the document's track network.
#include "editor/app/map_view/map_view_document.h"

#include <gtest/gtest.h>

#include "editor/app/state/update_hints.h"
#include "editor/track/chains/track_chain.h"
#include "msts/tile_coord.h"
#include "tests/editor/app/document/doc_test_support.h"
#include "tests/editor/app/map_view/map_view_test_support.h"

namespace {

using namespace doc_test;
using map_view_test::FakeFrame;
using map_view_test::FakeWindow;

// Binds a real document to a controller with fake window and frame through a MapViewDocumentLink;
// members initialise in declaration order, so the view's state, taken from d.app(), needs d first,
// and the link needs both the document and the view.
struct Linked {
    Doc d;
    FakeWindow window;
    FakeFrame frame;
    CMapViewController view{
        MapViewAppState{d.app().settings, d.app().editorMode, d.app().terrainSet}, window, frame};
    // Held by pointer so a test can destroy the link early and check that the view is detached
    // from the document.
    std::unique_ptr<MapViewDocumentLink> link = std::make_unique<MapViewDocumentLink>(d.doc, view);

    // Pixels of the client rectangle that a paint gives other than the background.
    std::size_t PaintedPixels(plat::Rect r = {0, 0, 400, 300}) {
        // Paints the whole client but counts only inside r; any pixel equal to the background
        // colour is not counted.
        plat::PixelBuffer buffer;
        view.OnDraw(buffer, {0, 0, window.client.cx, window.client.cy});
        const plat::Colour background = d.app().settings.colors[kColorBackground];
        std::size_t n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (buffer.GetPixel(x, y) != background) ++n;
        return n;
    }
    plat::Point ScreenOf(double x, double z) {
        // Recomputed before each mapping so a load, zoom or scroll since the last paint is taken
        // into account.
        view.SetupTransform();
        return view.WorldToScreen(x, z);
    }
};

TEST(MapViewDocument, ALoadedRouteIsPlacedOnItsStartPaintedAndHeard) {
    test_support::TempFolder dir("map_view_doc");
    const fixtures::Installation inst = BuildDemo(dir / "MSTS");
    Linked l;
    EXPECT_EQ(l.view.Document(), &l.link->Document());
    EXPECT_EQ(l.PaintedPixels(), 0u) << "before a route only the background";

    ASSERT_TRUE(l.d.Open(inst.root, "Demo"));
    EXPECT_EQ(l.view.metresPerPixel, 8.0);
    // A tile is 2048 m, so a tile's centre is its index plus a half, times 2048; at 8 m/pixel it
    // lands in the middle of the 400 by 300 client.
    const double startX = (inst.originTileX + 0.5) * 2048, startZ = (inst.originTileZ + 0.5) * 2048;
    EXPECT_EQ(l.ScreenOf(startX, startZ), (plat::Point{200, 150})) << "the start tile's centre";
    EXPECT_TRUE(l.window.InvalidatedAll());
    // The start is the south-west tile of two by two: terrain north-east of the
    // start tile's south-west corner, nothing west or south of it.
    // (A snowy pixel may match the white background.)
    EXPECT_GT(l.PaintedPixels({72, 0, 400, 278}), std::size_t(328 * 278 * 95 / 100)) << "tiles";
    EXPECT_EQ(l.PaintedPixels({0, 0, 71, 300}), 0u) << "west of the route";
    EXPECT_EQ(l.PaintedPixels({0, 280, 400, 300}), 0u) << "south of the route";

    l.window.invalidated.clear();
    // Sent through the document, not the view, so this proves the link registered the view as an
    // observer.
    l.d.doc.UpdateAllViews(nullptr, HintTerrainSetChanged);
    EXPECT_TRUE(l.window.InvalidatedAll()) << "the document's hints reach the view";

    // The client's middle is the start tile's centre, so the readout reports the origin tile.
    l.view.OnMouseMove({200, 150, 0});
    ASSERT_EQ(l.frame.readouts.size(), 1u);
    EXPECT_EQ(l.frame.readouts[0].tileX, inst.originTileX);
    EXPECT_EQ(l.frame.readouts[0].tileZ, inst.originTileZ);
    EXPECT_GT(l.frame.readouts[0].elevation, 1000.0) << "the Alps under the cursor";

    // Destroying the link must clear the view's document and remove it from the document's
    // observers.
    l.link.reset();
    EXPECT_EQ(l.view.Document(), nullptr);
    for (plat::HintObserver* o : l.d.doc.observers()) EXPECT_NE(o, &l.view);
}

TEST(MapViewDocument, WithoutARouteStartTheViewCentresOnTheTilesAtTheirSize) {
    test_support::TempFolder dir("map_view_doc_nostart");
    const fixtures::Installation demo = BuildDemo(dir / "MSTS");
    fixtures::InstallationOptions far = fixtures::DemoInstallationOptions();
    far.routeName = "Far";
    far.origin.reset();
    // No origin and no route file, so the second route has no start and the view falls back to the
    // tiles' middle.
    far.tileX = demo.originTileX + 300;
    far.tileZ = demo.originTileZ - 40;
    far.tilesEast = 3;
    far.distantMountains = false;
    far.trkFile = false;
    const fixtures::Installation inst = BuildDemo(dir / "MSTS", far);

    Linked l;
    ASSERT_TRUE(l.d.Open(demo.root, "Demo"));
    // The second open replaces the first route; the placement must follow the new route, not the
    // old start.
    ASSERT_TRUE(l.d.Open(inst.root, "Far"));
    // Three tiles east, two north: the middle is a tile edge, not a tile's centre.
    EXPECT_EQ(l.ScreenOf((far.tileX + 1.5) * 2048, (far.tileZ + 1.0) * 2048),
              (plat::Point{200, 150}));
    std::int64_t w = 0, h = 0;
    l.view.MapSize(w, h);
    // Three tiles east and two north at 256 pixels a tile: 768 by 512 pixels.
    EXPECT_EQ(w, 3 * 256);
    EXPECT_EQ(h, 2 * 256);
    EXPECT_EQ(l.d.doc.mapSize, (std::array<int, 2>{3 * 256, 2 * 256}));
    // The 768 by 512 map covers the 400 by 300 client, so every client pixel is painted.
    EXPECT_EQ(l.PaintedPixels(), std::size_t(400 * 300));
}

TEST(MapViewDocument, DragsEditTheDocumentsTrackNetwork) {
    test_support::TempFolder dir("map_view_doc_track");
    const fixtures::Installation inst = BuildDemo(dir / "MSTS");
    Linked l;
    ASSERT_TRUE(l.d.Open(inst.root, "Demo"));
    l.d.app().editorMode = kEditorModeTrack;
    CRouteEditOps& ops = l.d.doc.editOps();
    ASSERT_EQ(ops.TrackNetwork(), &l.d.doc.routeData.tracks);

    const double x0 = (inst.originTileX + 0.5) * 2048, z0 = (inst.originTileZ + 0.5) * 2048;
    CTrackPiece* piece = ops.PlaceTangent(nullptr, {x0, 0, z0});
    ASSERT_NE(piece, nullptr);
    // Makes the tangent 400 m long so its midpoint lies well clear of both ends.
    ops.SetTrackSectionValues(piece, 400, 0, 0);
    const Vec3 start = piece->start;
    const plat::Point at = l.ScreenOf(start.x, start.z);
    Vec3 end, endOrientation;
    ASSERT_TRUE(piece->GetEnd(end, endOrientation));
    const plat::Point on = l.ScreenOf((start.x + end.x) / 2, (start.z + end.z) / 2);

    // The first click selects; only a press on the already selected piece starts a drag.
    l.view.OnLButtonDown({on.x, on.y, kMouseLeft});
    l.view.OnLButtonUp({on.x, on.y, 0});
    ASSERT_EQ(l.d.doc.routeData.selectedPiece, piece) << "the click selected the piece";
    l.view.OnLButtonDown({on.x, on.y, kMouseLeft});
    // Four moves of 10 pixels end 40 pixels east: at 8 m/pixel the piece moves 320 m east and
    // keeps its z.
    for (int dx = 10; dx <= 40; dx += 10) l.view.OnMouseMove({on.x + dx, on.y, kMouseLeft});
    l.view.OnLButtonUp({on.x + 40, on.y, 0});
    EXPECT_NEAR(piece->start.x, start.x + 40 * 8, 1e-6);
    EXPECT_NEAR(piece->start.z, start.z, 1e-6);
    EXPECT_NE(at, l.ScreenOf(piece->start.x, piece->start.z));
}

}  // namespace
