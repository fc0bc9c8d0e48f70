// The map view's mapping, paint, first placement and update hints (the mouse editing is
// in map_view_mouse.cpp).
#include "editor/app/map_view/map_view_controller.h"

#include <algorithm>
#include <cmath>

#include "editor/app/state/tilvane_app.h"
#include "editor/app/state/tilvane_app_settings.h"
#include "editor/app/state/update_hints.h"
#include "editor/model/drawing/tile_renderer.h"
#include "editor/track/chains/track_node.h"
#include "editor/track/route/route_data.h"
#include "msts/tile_coord.h"
#include "platform/canvas.h"

namespace tilvane {

namespace {

// A node is drawn when this flag is set; every node has it (database nodes and those
// the editor makes), so every node is shown, junctions in red.
constexpr std::uint32_t kNodeDrawnFlag = kNodeFlagNew;
constexpr int kNodeRadius = kNodeCirclePixels;
// Half the side of the square marking a hit handle: the square runs from the point minus 3 to the
// point plus 3 on each axis.
constexpr int kHandleHalfSide = 3;
constexpr plat::Colour kRed = plat::Rgb(255, 0, 0);
constexpr plat::Colour kHoverColour = plat::Rgb(200, 200, 0);
constexpr plat::Colour kWhite = plat::Rgb(255, 255, 255);
constexpr plat::Colour kBlack = plat::Rgb(0, 0, 0);

// Toward zero into 64 bits; values beyond the range (a corrupt extent at the closest
// zoom) are held at the limit instead of being undefined.
std::int64_t Trunc64(double v) {
    // Below the largest int64 (about 9.22e18), so a clamped value always converts. NaN is caught
    // first because clamp would pass it through, and converting NaN to an integer is undefined.
    constexpr double kLimit = 4.0e18;
    if (std::isnan(v)) return 0;
    return std::int64_t(std::trunc(std::clamp(v, -kLimit, kLimit)));
}

// The ellipse's bounding box is centred on c with side 2r. With r = 5 it runs from c-5 to c+5,
// giving a circle.
void Circle(plat::Canvas& dc, plat::Point c, int r) {
    dc.Ellipse({c.x - r, c.y - r, c.x + r, c.y + r});
}

}  // namespace

CMapViewController::CMapViewController(MapViewAppState app, MapViewWindow& window,
                                       MapViewFrame& frame)
    : app_(app), window_(window), frame_(&frame) {}

bool CMapViewController::IsTrackEditor() const {
    return app_.editorMode == kEditorModeTrack;
}

// Falls back to 800 by 900 when there is no document or the extent is empty. Otherwise an extent 3
// tiles wide at 8 metres per pixel gives 3 × kTileSizeMetres / 8 pixels across.
void CMapViewController::MapSize(std::int64_t& width, std::int64_t& height) const {
    width = kDefaultMapWidth;
    height = kDefaultMapHeight;
    if (!document_) return;
    const MapTileExtent e = document_->TileExtent();
    if (e.Empty()) return;
    // Always from the extent, so a route that gave no route file still gets its own size.
    width = Trunc64(double(e.maxX - e.minX) * msts::kTileSizeMetres / metresPerPixel);
    height = Trunc64(double(e.maxZ - e.minZ) * msts::kTileSizeMetres / metresPerPixel);
}

// Must run before any mapping once zoom or scroll has changed; OnDraw and CentreOn call it first.
// The origin moves the extent's minimum tile corner to pixel 0 before the scroll offset is
// applied. An empty extent leaves both origins at 0.
void CMapViewController::SetupTransform() {
    transform.metresPerPixel = metresPerPixel;
    MapTileExtent e;
    if (document_ && !document_->TileExtent().Empty()) e = document_->TileExtent();
    transform.originX = -double(e.minX) * msts::kTileSizeMetres / metresPerPixel;
    transform.originZ = -double(e.minZ) * msts::kTileSizeMetres / metresPerPixel;
    std::int64_t w = 0, h = 0;
    MapSize(w, h);
    transform.windowHeight = h;
    transform.offsetX = scrollX;
    transform.offsetZ = scrollY;
}

plat::Point CMapViewController::WorldToScreen(double x, double z) const {
    return WorldPointToScreen(x, z, transform);
}

plat::Rect CMapViewController::WorldRectToScreen(const DRect& rect) const {
    return tilvane::WorldRectToScreen(rect, transform);
}

void CMapViewController::ScreenToWorld(plat::Point p, double& x, double& z) const {
    ScreenPointToWorld(p.x, p.y, transform, x, z);
}

// Maps the bottom-left and top-right corners, then normalizes so that x0 <= x1 and y0 <= y1
// whichever way the axes run.
DRect CMapViewController::ScreenRectToWorld(const plat::Rect& r) const {
    DRect out;
    ScreenPointToWorld(r.left, r.bottom, transform, out.x0, out.y0);
    ScreenPointToWorld(r.right, r.top, transform, out.x1, out.y1);
    out.Normalize();
    return out;
}

void CMapViewController::SetScrollPosition(std::int64_t x, std::int64_t y) {
    if (x == scrollX && y == scrollY) return;
    scrollX = x;
    scrollY = y;
    OnUpdate(nullptr, kHintRepaintAll, {});
}

// Layers paint in a fixed order, so later ones cover earlier ones: terrain, markers, selection
// outlines, tracks, roads, nodes, then the hover marker. With no document or an empty clip, only
// the background fill is left.
void CMapViewController::OnDraw(plat::PixelBuffer& buffer, const plat::Rect& clip) {
    const plat::Colour background = app_.settings.colors[kColorBackground];
    // A clip with a negative width or height gives a zero-sized buffer, not a negative one.
    buffer = plat::PixelBuffer(std::max(clip.Width(), 0), std::max(clip.Height(), 0));
    buffer.Fill(background);
    if (!document_ || clip.IsEmpty()) return;

    plat::Canvas dc(buffer);
    // Client coordinates then land in the buffer offset by the clip's top left.
    dc.SetWindowOrigin({clip.left, clip.top});
    dc.SetBackgroundColour(background);
    SetupTransform();
    const MapDrawSettings settings = MapDrawSettingsFrom(app_.settings);
    CRouteData& route = document_->Route();

    if (settings.Shows(kLayerTerrainTextures)) {
        TileDrawContext context;
        context.update = clip;
        context.target = &dc;
        context.view = &transform;
        context.settings = settings;
        context.routeFolder = document_->RouteFolder();
        context.season = document_->Season();
        context.shadePalette = document_->Shading();
        context.editorMode = app_.editorMode;
        context.tileBitmap = &tileScratch_;
        CTileList& tiles =
            app_.terrainSet == kTerrainSetDistantMountain ? route.loTiles : route.tiles;
        DrawTileList(tiles, context);
    }

    // One pixel wider on each side so that items straddling the clip edge are still included.
    const plat::Rect wider{clip.left - 1, clip.top - 1, clip.right + 1, clip.bottom + 1};
    const DRect visible = ScreenRectToWorld(wider);
    // The stock pen and brush are saved here and restored after each layer group, so no layer's
    // pen or brush leaks into the next.
    const plat::Pen pen0 = dc.GetPen();
    const plat::Brush brush0 = dc.GetBrush();

    route.markers.Draw(visible, dc, transform, settings);
    if (app_.editorMode == kEditorModeTexture && settings.Shows(kLayerSelectedTiles))
        route.selection.DrawOutlines(visible, dc, transform, settings);
    if (settings.Shows(kLayerTracks)) route.tracks.Draw(visible, dc, transform);
    if (settings.Shows(kLayerRoads)) route.roads.Draw(visible, dc, transform);
    dc.SetPen(pen0);
    dc.SetBrush(brush0);

    if (settings.Shows(kLayerNodes)) {
        dc.SetPen(plat::Pen::Solid(kBlack));
        // Walks the route's singly linked node list.
        for (const CTrackNode* n = route.tracks.nodes; n; n = n->next) {
            if (!(n->flags & kNodeDrawnFlag)) continue;
            if (!DRect::PtIn(visible, n->position.x, n->position.z)) continue;
            // Non-junction nodes take the stock white brush a fresh device context holds.
            dc.SetBrush(plat::Brush::Solid(n->IsJunction() ? kRed : kWhite));
            Circle(dc, WorldToScreen(n->position.x, n->position.z), kNodeRadius);
        }
        dc.SetPen(pen0);
        dc.SetBrush(brush0);
    }

    // A hover position of exactly (0, 0) counts as no hover at all.
    if (IsTrackEditor() && (hoverX != 0 || hoverZ != 0)) {
        const plat::Point c = WorldToScreen(hoverX, hoverZ);
        if (hitKind != 0) {
            dc.SetPen(plat::Pen::Solid(kRed));
            dc.SetBrush(plat::Brush::Solid(kRed));
            // Hit kinds 1, 4, 7 and so on draw a circle; every other non-zero kind draws a square
            // handle.
            if (hitKind % 3 == 1)
                Circle(dc, c, kNodeRadius);
            else
                dc.Rectangle({c.x - kHandleHalfSide, c.y - kHandleHalfSide, c.x + kHandleHalfSide,
                              c.y + kHandleHalfSide});
        } else {
            dc.SetPen(plat::Pen::Solid(kHoverColour));
            dc.SetBrush(plat::Brush::Solid(kWhite));
            Circle(dc, c, kNodeRadius);
        }
        dc.SetPen(pen0);
        dc.SetBrush(brush0);
    }
}

// Shifts the scroll by the target's offset from the client centre. For example, a target at pixel
// (700, 300) in an 800 by 600 client adds 300 to scrollX and 0 to scrollY. The second
// SetupTransform picks up the new scroll.
void CMapViewController::CentreOn(double x, double z) {
    SetupTransform();
    const plat::Point p = WorldToScreen(x, z);
    const plat::Size client = window_.ClientSize();
    SetScrollPosition(scrollX + p.x - client.cx / 2, scrollY + p.y - client.cy / 2);
    SetupTransform();
}

void CMapViewController::CentreOnRouteStart() {
    int tx = 0, tz = 0;
    if (document_ && document_->RouteStart(tx, tz)) {
        // Adding 0.5 centres on the middle of the start tile rather than its corner.
        CentreOn((tx + 0.5) * msts::kTileSizeMetres, (tz + 0.5) * msts::kTileSizeMetres);
        return;
    }
    // No route file said where to start: the middle of the route's tiles, not tile
    // (0, 0), which may lie thousands of kilometres away.
    if (document_ && !document_->TileExtent().Empty()) {
        const MapTileExtent e = document_->TileExtent();
        CentreOn((e.minX + e.maxX) * 0.5 * msts::kTileSizeMetres,
                 (e.minZ + e.maxZ) * 0.5 * msts::kTileSizeMetres);
        return;
    }
    // With neither a start nor an extent, the centre of tile (0, 0) is used.
    CentreOn(0.5 * msts::kTileSizeMetres, 0.5 * msts::kTileSizeMetres);
}

void CMapViewController::OnInitialUpdate() {
    // The zoom is reset before centring because CentreOn maps with the current metresPerPixel.
    metresPerPixel = kInitialMetresPerPixel;
    CentreOnRouteStart();
    OnUpdate(nullptr, kHintRepaintAll, {});
}

void CMapViewController::OnUpdate(plat::HintObserver*, int hint, const plat::HintObject& object) {
    const plat::Size client = window_.ClientSize();
    const plat::Rect all{0, 0, client.cx, client.cy};
    switch (hint) {
    case kHintRepaintHover:
    case HintInvalidateRect:
        if (const auto* r = std::get_if<plat::HintRect>(&object)) {
            // The hinted rectangle is clipped to the client area, and a part that lies wholly
            // outside is dropped.
            const plat::Rect part = plat::Rect{r->left, r->top, r->right, r->bottom}.Intersect(all);
            if (!part.IsEmpty()) window_.Invalidate(part);
        }
        return;
    case HintForwardKeyToMap:
        // A key the palette passed on acts as if pressed here.
        if (const auto* key = std::get_if<plat::HintKey>(&object))
            OnKeyDown(key->virtualKey, {key->shift, key->ctrl, key->alt});
        return;
    // Deliberately causes no repaint.
    case HintBackgroundChanged:
        return;
    case HintJumpTo:
        if (const auto* ll = std::get_if<plat::HintPoint>(&object)) {
            double tx = 0, tz = 0;
            // The hint point carries latitude in y and longitude in x. A return other than 1, or a
            // non-finite coordinate, counts as failure.
            if (msts::LatLongToTileCoord(ll->y, ll->x, tx, tz) != 1 || !std::isfinite(tx) ||
                !std::isfinite(tz)) {
                // The projection could not place the point: stay where we are.
                window_.Beep();
                return;
            }
            CentreOn(tx * msts::kTileSizeMetres, tz * msts::kTileSizeMetres);
        } else {
            // A jump hint without a point goes back to the route start.
            CentreOnRouteStart();
        }
        window_.Invalidate(all);
        return;
    default:
        // Any other hint repaints the whole client area.
        window_.Invalidate(all);
        return;
    }
}

}  // namespace tilvane
