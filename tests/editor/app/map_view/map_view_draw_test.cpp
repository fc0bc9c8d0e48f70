// The map view's mapping, paint and update hints, through the display-free controller.
#include <numbers>

#include <gtest/gtest.h>

#include "editor/app/state/update_hints.h"
#include "editor/model/drawing/tile_renderer.h"
#include "editor/track/chains/track_chain.h"
#include "editor/track/chains/track_node.h"
#include "editor/track/pieces/tangent_piece.h"
#include "tests/editor/app/map_view/map_view_test_support.h"
#include "tests/editor/model/drawing/tile_renderer_test_support.h"

namespace {

using namespace tilvane;
using map_view_test::Rig;

constexpr plat::Colour kBackground = plat::Rgb(10, 20, 30);

// Every pixel of the buffer is the colour.
bool AllPixels(const plat::PixelBuffer& b, plat::Colour c) {
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            if (b.GetPixel(x, y) != c) return false;
    return true;
}

struct TransformCase {
    double mpp;
    std::int64_t scrollX, scrollY;
    double x, z;
    plat::Point expected;
};

// A route of tiles -5..5 east and 10..20 north: at 8 m/pixel the map is 2560 pixels
// high and its north-west corner is client (0, 0) before scrolling.
TEST(MapViewTransform, WorldToScreenAndBackFollowTheTruncatingFormulas) {
    const TransformCase cases[] = {
        {8, 0, 0, -10240, 40960, {0, 0}},       // north-west corner of the map
        {8, 0, 0, 0, 20480, {1280, 2560}},      // south edge, x = 0
        {8, 0, 0, -10244, 40960, {0, 0}},       // -0.5 pixel truncates toward zero, not down
        {8, 0, 0, -10252, 40964, {-1, 0}},      // -1.5 -> -1; z 0.5 above the top -> 0
        {8, 100, -50, 0, 20480, {1180, 2610}},  // scrolled right and down
        {2, 0, 0, 0, 30720, {5120, 5120}},      // zoomed: the map is 10240 pixels high
    };
    for (const TransformCase& c : cases) {
        Rig rig;
        rig.doc.extent = {-5, 10, 5, 20};
        rig.view.metresPerPixel = c.mpp;
        rig.view.scrollX = c.scrollX;
        rig.view.scrollY = c.scrollY;
        rig.view.SetupTransform();
        EXPECT_EQ(rig.view.WorldToScreen(c.x, c.z), c.expected)
            << c.x << "," << c.z << " @" << c.mpp;
        // Back: the pixel's world point lies within one pixel of the start.
        double x = 0, z = 0;
        rig.view.ScreenToWorld(c.expected, x, z);
        EXPECT_NEAR(x, c.x, c.mpp) << c.x;
        EXPECT_NEAR(z, c.z, c.mpp) << c.z;
    }
}

TEST(MapViewTransform, RectanglesAreOrderedBothWays) {
    Rig rig;
    rig.doc.extent = {-5, 10, 5, 20};
    rig.view.SetupTransform();
    EXPECT_EQ(rig.view.WorldRectToScreen(DRect{0, 20480, -8192, 28672}),
              (plat::Rect{256, 1536, 1280, 2560}));
    const DRect w = rig.view.ScreenRectToWorld({256, 1536, 1280, 2560});
    EXPECT_DOUBLE_EQ(w.x0, -8192);
    EXPECT_DOUBLE_EQ(w.x1, 0);
    EXPECT_DOUBLE_EQ(w.y0, 20480);
    EXPECT_DOUBLE_EQ(w.y1, 28672);
}

// A route 600 tiles across at the closest zoom is 2.4 billion pixels high: the map size
// and scroll positions must not wrap, and far points saturate instead of overflowing.
TEST(MapViewTransform, WideRouteAtTheClosestZoomKeepsItsSizeAndSaturates) {
    Rig rig;
    rig.doc.extent = {0, 0, 600, 600};
    rig.view.metresPerPixel = kClosestMetresPerPixel;
    std::int64_t w = 0, h = 0;
    rig.view.MapSize(w, h);
    EXPECT_EQ(w, 2457600000LL);
    EXPECT_EQ(h, 2457600000LL);
    // Scrolled to the north-west corner, which must come to client (0, 0).
    rig.view.scrollX = 0;
    rig.view.scrollY = 0;
    rig.view.SetupTransform();
    EXPECT_EQ(rig.view.WorldToScreen(0, 600 * 2048.0), (plat::Point{0, 0}));
    // Scrolled to the south-east corner.
    rig.view.scrollX = w - 400;
    rig.view.scrollY = h - 300;
    rig.view.SetupTransform();
    EXPECT_EQ(rig.view.WorldToScreen(600 * 2048.0, 0), (plat::Point{400, 300}));
    double x = 0, z = 0;
    rig.view.ScreenToWorld({400, 300}, x, z);
    EXPECT_NEAR(x, 600 * 2048.0, 1e-3);
    EXPECT_NEAR(z, 0, 1e-3);
    // The other corner is billions of pixels away: held at the limit.
    const plat::Point far = rig.view.WorldToScreen(0, 600 * 2048.0);
    EXPECT_EQ(far.x, -(1 << 30));
    EXPECT_EQ(far.y, -(1 << 30));
}

// ---- Paint ----

struct PaintRig : Rig {
    PaintRig() {
        settings.colors[kColorBackground] = kBackground;
        doc.extent = {0, 0, 1, 1};  // 256 pixels a side at 8 m/pixel
    }
    plat::PixelBuffer Paint(plat::Rect clip = {0, 0, 400, 300}) {
        plat::PixelBuffer b;
        view.OnDraw(b, clip);
        return b;
    }
    void Show(int layer) { settings.viewLayers[std::size_t(layer)].show = 1; }
};

TEST(MapViewPaint, BeforeARouteOnlyTheBackgroundIsDrawn) {
    PaintRig rig;
    for (auto& l : rig.settings.viewLayers) l.show = 1;
    rig.view.SetDocument(nullptr);
    plat::PixelBuffer b = rig.Paint({10, 20, 110, 70});
    EXPECT_EQ(b.Width(), 100);
    EXPECT_EQ(b.Height(), 50);
    EXPECT_TRUE(AllPixels(b, kBackground));
    // A document with no route yet: the same.
    rig.view.SetDocument(&rig.doc);
    rig.doc.extent = {};
    EXPECT_TRUE(AllPixels(rig.Paint(), kBackground));
}

// Three nodes on a tangent running north from (1000, 1000): its start an end node, its
// end a junction (two chains leave it).
struct NodeRig : PaintRig {
    CTrackNode* start = nullptr;
    CTrackNode* junction = nullptr;
    NodeRig() {
        auto* a =
            new CTangentPiece(doc.environment, 100, {1000, 0, 1000}, {0, std::numbers::pi, 0});
        CTrackChain* chainA = doc.route.tracks.AddChain(a);
        start = doc.route.tracks.AddStartNode(chainA);
        junction = doc.route.tracks.AddEndNode(chainA);
        for (double heading : {std::numbers::pi - 0.1, std::numbers::pi + 0.1}) {
            auto* b = new CTangentPiece(doc.environment, 50, {1000, 0, 1100}, {0, heading, 0});
            junction->AddOutPin(doc.route.tracks.AddChain(b), 1);
        }
        Show(kLayerNodes);
    }
};

TEST(MapViewPaint, NodesAreWhiteFilledAndJunctionsRed) {
    NodeRig rig;
    ASSERT_TRUE(rig.junction->IsJunction());
    rig.view.SetupTransform();
    const plat::Point s = rig.view.WorldToScreen(1000, 1000);  // (125, 131)
    const plat::Point j = rig.view.WorldToScreen(1000, 1100);
    EXPECT_EQ(s, (plat::Point{125, 131}));
    const plat::PixelBuffer b = rig.Paint();
    EXPECT_EQ(b.GetPixel(s.x, s.y), plat::Rgb(255, 255, 255));
    EXPECT_EQ(b.GetPixel(s.x - 5, s.y), plat::Rgb(0, 0, 0));  // the outline's left edge
    EXPECT_EQ(b.GetPixel(s.x + 5, s.y), kBackground);         // right edge excluded, as GDI
    EXPECT_EQ(b.GetPixel(j.x, j.y), plat::Rgb(255, 0, 0));
    EXPECT_EQ(b.GetPixel(j.x, j.y - 5), plat::Rgb(0, 0, 0));
    // Nodes are a layer of their own.
    rig.settings.viewLayers[kLayerNodes].show = 0;
    EXPECT_TRUE(AllPixels(rig.Paint(), kBackground));
}

TEST(MapViewPaint, ANodeOnTheEdgeOfTheRepaintedAreaIsDrawn) {
    NodeRig rig;
    rig.view.SetupTransform();
    // The repaint's world rectangle is the clip box one pixel larger: put its right edge
    // exactly on the start node (client x 125).
    const plat::PixelBuffer b = rig.Paint({100, 100, 124, 160});
    EXPECT_EQ(b.GetPixel(123 - 100, 131 - 100), plat::Rgb(255, 255, 255));
    // One pixel further left, the node lies outside and nothing is drawn.
    EXPECT_TRUE(AllPixels(rig.Paint({100, 100, 123, 160}), kBackground));
}

TEST(MapViewPaint, AClipPaintMatchesTheSamePixelsOfAFullPaint) {
    NodeRig rig;
    rig.Show(kLayerTracks);
    const plat::PixelBuffer full = rig.Paint();
    const plat::Rect clip{118, 60, 133, 135};  // cuts through the nodes and the track
    const plat::PixelBuffer part = rig.Paint(clip);
    ASSERT_EQ(part.Width(), clip.Width());
    for (int y = clip.top; y < clip.bottom; ++y)
        for (int x = clip.left; x < clip.right; ++x)
            ASSERT_EQ(part.GetPixel(x - clip.left, y - clip.top), full.GetPixel(x, y))
                << x << "," << y;
}

TEST(MapViewPaint, TheHoverMarkerIsDrawnOnlyInTheTrackEditor) {
    struct Case {
        int hitKind;
        plat::Point probe;  // offset from the marker's point
        plat::Colour colour;
    };
    const Case cases[] = {
        {0, {-5, 0}, plat::Rgb(200, 200, 0)},   // the yellow ring
        {0, {0, 0}, plat::Rgb(255, 255, 255)},  // white inside
        {1, {0, 0}, plat::Rgb(255, 0, 0)},      // a handle of kind 1 mod 3: red circle
        {1, {-5, 0}, plat::Rgb(255, 0, 0)},
        {2, {-3, -3}, plat::Rgb(255, 0, 0)},  // other handles: a red square of +-3
        {2, {-5, 0}, kBackground},
    };
    for (const Case& c : cases) {
        PaintRig rig;
        rig.view.hoverX = 1000;
        rig.view.hoverZ = 1000;
        rig.view.hitKind = c.hitKind;
        rig.editorMode = kEditorModeTrack;
        const plat::PixelBuffer b = rig.Paint();
        EXPECT_EQ(b.GetPixel(125 + c.probe.x, 131 + c.probe.y), c.colour) << c.hitKind;
        rig.editorMode = kEditorModeTexture;
        EXPECT_TRUE(AllPixels(rig.Paint(), kBackground));
    }
}

// With the terrain layer off nothing of the terrain is drawn, whatever the terrain's
// other layers say; with it on the tiles appear.
TEST(MapViewPaint, NoTerrainWithItsLayerOff) {
    render_test::RenderRoute source;
    std::string error;
    ASSERT_TRUE(source.Build(error, 2, 2, 32)) << error;
    PaintRig rig;
    ASSERT_EQ(rig.doc.LoadRouteTiles(source.installation.routeFolder, &source.palette), 1);
    for (int layer : {kLayerTileBorders, kLayerSubtileGrid, kLayerTerrainRelief, kLayerWater})
        rig.Show(layer);
    EXPECT_TRUE(AllPixels(rig.Paint(), kBackground));
    rig.Show(kLayerTerrainTextures);
    const plat::PixelBuffer b = rig.Paint({0, 0, 200, 200});
    EXPECT_FALSE(AllPixels(b, kBackground));
    EXPECT_NE(b.GetPixel(100, 100), kBackground);
}

// ---- Update hints and placement ----

TEST(MapViewHints, EachHintInvalidatesWhatItSays) {
    using plat::HintRect;
    struct Case {
        int hint;
        plat::HintObject object;
        std::vector<plat::Rect> expected;
    };
    const std::vector<Case> cases = {
        {HintInvalidateRect,
         HintRect{390, 10, 450, 40},
         {{390, 10, 400, 40}}},  // cut to the client
        {kHintRepaintHover, HintRect{5, 5, 16, 16}, {{5, 5, 16, 16}}},
        {HintInvalidateRect, HintRect{500, 500, 600, 600}, {}},  // all outside
        {HintBackgroundChanged, {}, {}},                         // the sender follows with 0
        {HintForwardKeyToMap, plat::HintKey{65}, {}},
        {kHintRepaintAll, {}, {{0, 0, 400, 300}}},
        {HintTerrainSetChanged, {}, {{0, 0, 400, 300}}},
        {HintPaletteChanged, {}, {{0, 0, 400, 300}}},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.view.OnUpdate(nullptr, c.hint, c.object);
        EXPECT_EQ(rig.window.invalidated, c.expected) << c.hint;
    }
}

TEST(MapViewHints, ScrollingToTheSamePositionTwiceRepaintsOnce) {
    Rig rig;
    rig.view.SetScrollPosition(10, 20);
    rig.view.SetScrollPosition(10, 20);
    EXPECT_EQ(rig.window.invalidated.size(), 1u);
}

TEST(MapViewPlacement, TheRouteStartComesToTheMiddleOfTheWindow) {
    Rig rig;
    rig.doc.extent = {-3, 7, 4, 12};
    rig.doc.hasStart = true;
    rig.doc.startX = 1;
    rig.doc.startZ = 9;
    rig.view.metresPerPixel = 3;
    rig.view.OnInitialUpdate();
    EXPECT_EQ(rig.view.metresPerPixel, 8.0);
    EXPECT_EQ(rig.view.WorldToScreen(1.5 * 2048, 9.5 * 2048), (plat::Point{200, 150}));
    EXPECT_TRUE(rig.window.InvalidatedAll());
}

// A route without a route file has no start: its tiles' middle is shown, not tile (0, 0).
TEST(MapViewPlacement, WithoutARouteStartTheMiddleOfTheTilesIsShown) {
    Rig rig;
    rig.doc.extent = {-6000, 9000, -5990, 9010};
    rig.view.OnInitialUpdate();
    EXPECT_EQ(rig.view.WorldToScreen(-5995 * 2048.0, 9005 * 2048.0), (plat::Point{200, 150}));
    std::int64_t w = 0, h = 0;
    rig.view.MapSize(w, h);
    EXPECT_EQ(w, 2560);
    EXPECT_EQ(h, 2560);
}

TEST(MapViewPlacement, JumpCentresOnThePointOrStaysWhenTheProjectionFails) {
    Rig rig;
    rig.doc.extent = {-10, -10, 10, 10};
    rig.doc.hasStart = true;
    rig.view.OnInitialUpdate();
    // 0.8993220294 N, 4.4934682084 E lies at Goode (500000, 100000) (PROJ's igh inverse).
    const double deg = std::numbers::pi / 180;
    rig.view.OnUpdate(nullptr, HintJumpTo, plat::HintPoint{0.8993220294 * deg, 4.4934682084 * deg});
    const double wx = 500000 - 13539432.0, wz = 100000 + 24881432.0;
    const plat::Point c = rig.view.WorldToScreen(wx, wz);
    EXPECT_NEAR(c.x, 200, 1);
    EXPECT_NEAR(c.y, 150, 1);
    // Beyond the poles: the view stays and the user hears it.
    const std::int64_t sx = rig.view.scrollX, sy = rig.view.scrollY;
    rig.window.invalidated.clear();
    rig.view.OnUpdate(nullptr, HintJumpTo, plat::HintPoint{2.0, 0.0});
    EXPECT_EQ(rig.view.scrollX, sx);
    EXPECT_EQ(rig.view.scrollY, sy);
    EXPECT_EQ(rig.window.beeps, 1);
    EXPECT_TRUE(rig.window.invalidated.empty());
    // Without an object: back to the route start.
    rig.view.OnUpdate(nullptr, HintJumpTo, {});
    EXPECT_EQ(rig.view.WorldToScreen(0.5 * 2048, 0.5 * 2048), (plat::Point{200, 150}));
}

}  // namespace
