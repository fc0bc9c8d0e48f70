// The map view's mouse editing: the cursor readout, pan and zoom, the drag modes chosen
// at a press (track pieces in the track editor, the selected patches' texture mapping in
// the texture editor), the hover marker, and clicks that select pieces or patches.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "editor/app/edit_ops/route_edit_ops.h"
#include "editor/app/map_view/map_view_controller.h"
#include "editor/app/state/tilvane_app.h"
#include "editor/app/state/update_hints.h"
#include "editor/model/heights/height_samples.h"
#include "editor/model/terrain/terrain_tile.h"
#include "editor/track/chains/track_chain.h"
#include "editor/track/chains/track_piece.h"
#include "editor/track/route/route_data.h"
#include "msts/tile_coord.h"

namespace tilvane {

namespace {

// Degrees in one radian (180 divided by pi), for turning the projection's radians into the
// readouts' degrees.
constexpr double kRadiansToDegrees = 57.2957795131;

// Toward zero into 64 bits, held at the limit (and 0 for NaN) instead of undefined.
std::int64_t Trunc64(double v) {
    // NaN compares false with everything, so it is caught before the clamp. The clamp bound of
    // ±4e18 lies well inside the int64 range, so the cast can never overflow; for example, 1e19
    // becomes 4000000000000000000.
    if (std::isnan(v)) return 0;
    return std::int64_t(std::trunc(std::clamp(v, -4.0e18, 4.0e18)));
}

// True once the pointer has left the click slop on either axis. OnMouseMove starts a drag only
// after this, unless a drag is already under way. With a slop of 3, a move from (10, 10) to (14,
// 10) counts as far.
bool FarFrom(plat::Point a, int x, int y) {
    return std::abs(x - a.x) > kClickSlopPixels || std::abs(y - a.y) > kClickSlopPixels;
}

}  // namespace

CTrackPiece* CMapViewController::SelectedPiece() const {
    // With no document there is no route, so there is no selection.
    return document_ ? document_->Route().selectedPiece : nullptr;
}

// Alt always works as the texture key. Super works only when the settings page has chosen Alt or
// Super.
bool CMapViewController::IsTextureKeyHeld(const MapMouseEvent& e) const {
    return e.alt || (textureDragKey_ == TextureDragKey::AltOrSuper && e.super);
}

// A piece without a chain is treated as read-only: nothing can say it is ours to edit.
bool CMapViewController::FromDatabase(CTrackPiece* piece) const {
    // This reads document_ without checking it, so callers must have checked it first, as the
    // drag-mode choosers do. A non-null result from here also tells ChooseLeftDragMode and
    // ChooseRightDragMode that the chain exists.
    const CTrackChain* chain = document_->Route().tracks.FindChainOfPiece(piece);
    return !chain || chain->fromDatabase != 0;
}

// The square reaches kPickPixels screen pixels from the point on each side, converted to metres,
// so picking feels the same at every zoom. At 2 metres per pixel, for example, the half side is
// twice kPickPixels metres.
DRect CMapViewController::PickSquare(double x, double z) const {
    const double half = kPickPixels * metresPerPixel;
    return DRect{x - half, z - half, x + half, z + half};
}

void CMapViewController::Press(const MapMouseEvent& e) {
    // Drags measure from downPoint (the total since the press) or from lastPoint (the step since
    // the last event).
    downPoint = lastPoint = {e.x, e.y};
    // A second press while captured (GTK's extra press of a double click) must not
    // capture twice, or the release would leave the mouse captured.
    if (!captured_) {
        window_.CaptureMouse();
        captured_ = true;
    }
    // Rebuilt so the ScreenToWorld calls that follow the press use the present scroll and scale.
    SetupTransform();
}

void CMapViewController::OnLButtonDown(const MapMouseEvent& e) {
    leftButtonDown = 1;
    Press(e);
    double x = 0, z = 0;
    ScreenToWorld({e.x, e.y}, x, z);
    // Only a hit on a spline's control point sets hitKind. Drag mode 6 then passes it on to say
    // which point moves.
    hitKind = 0;
    ChooseLeftDragMode(e, x, z);
}

void CMapViewController::OnRButtonDown(const MapMouseEvent& e) {
    rightButtonDown = 1;
    Press(e);
    double x = 0, z = 0;
    ScreenToWorld({e.x, e.y}, x, z);
    // The zoom anchor is the world point a zoom drag keeps under the press point. The place point
    // is where context menu commands act; OnRButtonUp may snap it to the selected piece.
    zoomAnchorX = placeX = x;
    zoomAnchorZ = placeZ = z;
    ChooseRightDragMode(e, x, z);
}

void CMapViewController::ChooseLeftDragMode(const MapMouseEvent& e, double x, double z) {
    // Mode 0 (pan) stays unless a test below picks something else. In the track editor, later
    // tests overwrite earlier ones, so mode 7 beats mode 2.
    dragMode = 0;
    if (!document_) return;
    CRouteData& route = document_->Route();
    const DRect square = PickSquare(x, z);
    if (!IsTrackEditor()) {
        // In the texture editor a drag edits the mapping only with patches selected and the
        // texture key held. Ctrl then picks rotation (9) over offset (8).
        if (route.selection.HasPatches() && IsTextureKeyHeld(e)) dragMode = e.ctrl ? 9 : 8;
        return;
    }
    CTrackPiece* selected = route.selectedPiece;
    // The selected spline's control points are tested before any track, so a handle wins over the
    // track lying under it.
    if (selected && (selected->GetKind() & kKindBitSpline) && !FromDatabase(selected)) {
        PlanPoint handle;
        const int code = selected->HitControlPoint(square, handle);
        if (code != 0) {
            hitKind = code;
            dragMode = 6;
            return;
        }
    }
    PlanPoint foot, snapped;
    double distance = 0;
    CTrackPiece* hit =
        route.tracks.HitTest({x, z}, square, kPickPixels * metresPerPixel, foot, snapped, distance);
    if (!hit) return;
    // Only the selected, editable piece can be moved (2, when its chain starts with it and that
    // start is free) or have its previous end dragged (5). Mode 5 also needs the piece to have no
    // master and to follow a tangent.
    if (hit == selected && !FromDatabase(hit)) {
        const CTrackChain* chain = route.tracks.FindChainOfPiece(hit);
        if (chain->firstPiece == hit && !route.tracks.IsStartConnected(hit)) dragMode = 2;
        if (!hit->GetMaster() && hit->previous && (hit->previous->GetKind() & kKindBitTangent) &&
            !route.tracks.CanToggle(hit))
            dragMode = 5;
    }
    // A piece that CanToggle slides (7) even when it is not selected, and this overrides mode 2.
    // Mode 5 excludes such pieces, so the two never meet.
    if (route.tracks.CanToggle(hit) && !FromDatabase(hit)) dragMode = 7;
}

void CMapViewController::ChooseRightDragMode(const MapMouseEvent& e, double x, double z) {
    // Mode 0 zooms. In the track editor, mode 4 (curve) overrides mode 3 (aim) when both tests
    // pass.
    dragMode = 0;
    if (!document_) return;
    CRouteData& route = document_->Route();
    if (!IsTrackEditor()) {
        if (route.selection.HasPatches() && IsTextureKeyHeld(e)) dragMode = e.ctrl ? 11 : 10;
        return;
    }
    PlanPoint foot, snapped;
    double distance = 0;
    CTrackPiece* hit = route.tracks.HitTest({x, z}, PickSquare(x, z), kPickPixels * metresPerPixel,
                                            foot, snapped, distance);
    // Right drags edit only the piece that is already selected, and only when it is editable. Any
    // other hit leaves the zoom in place.
    if (!hit || hit != route.selectedPiece || FromDatabase(hit)) return;
    const CTrackChain* chain = route.tracks.FindChainOfPiece(hit);
    if ((hit->GetKind() & (kKindBitTangent | kKindBitMstsShape)) && chain->firstPiece == hit &&
        !route.tracks.IsStartConnected(hit))
        dragMode = 3;
    if ((hit->GetKind() & kKindBitCurve) && !hit->GetMaster()) dragMode = 4;
}

void CMapViewController::SendCursorReadout(double x, double z) {
    CursorReadout readout;
    // floor keeps negative coordinates on the right tile. A point one metre west of the origin, x
    // = -1, lies in tile -1, not tile 0.
    readout.tileX = int(std::floor(x / msts::kTileSizeMetres));
    readout.tileZ = int(std::floor(z / msts::kTileSizeMetres));
    CRouteData& route = document_->Route();
    // The elevation is read from the tile set being edited: the distant mountain tiles or the
    // ordinary ones.
    readout.elevation = GetTerrainElevation(
        x, z, app_.terrainSet == kTerrainSetDistantMountain ? route.loTiles : route.tiles);
    // Set before the projection, which may fail and leave nothing usable.
    readout.latitude = readout.longitude = kReadoutUndetermined;
    double lon = 0, lat = 0;
    if (msts::TileCoordToLatLong(x / msts::kTileSizeMetres, z / msts::kTileSizeMetres, lon, lat) ==
            msts::kTileCoordOk &&
        std::isfinite(lon) && std::isfinite(lat)) {
        readout.latitude = lat * kRadiansToDegrees;
        readout.longitude = lon * kRadiansToDegrees;
        // A result below -720 degrees is also treated as unplaced, and both values then fall back
        // together.
        if (readout.latitude < -720 || readout.longitude < -720)
            readout.latitude = readout.longitude = kReadoutUndetermined;
    }
    frame_->ShowCursorReadout(readout);
}

void CMapViewController::ReportViewCentre() {
    const plat::Size client = window_.ClientSize();
    double x = 0, z = 0;
    ScreenToWorld({client.cx / 2, client.cy / 2}, x, z);
    ViewCentreReadout centre;  // 0, 0 unless the projection places the point
    double lon = 0, lat = 0;
    if (msts::TileCoordToLatLong(x / msts::kTileSizeMetres, z / msts::kTileSizeMetres, lon, lat) ==
            msts::kTileCoordOk &&
        std::isfinite(lon) && std::isfinite(lat)) {
        centre.latitude = lat * kRadiansToDegrees;
        centre.longitude = lon * kRadiansToDegrees;
        // Unlike the cursor readout, each coordinate falls back to 0 on its own.
        if (centre.latitude < -720) centre.latitude = 0;
        if (centre.longitude < -720) centre.longitude = 0;
    }
    frame_->SetPosition(centre);
}

void CMapViewController::LiveRepaint(const DRect& changed, int margin, bool notify,
                                     plat::Point point) {
    // Updated even when nothing changed, so the next step-based drag measures from this point.
    lastPoint = point;
    if (DRect::IsEmpty(changed)) return;
    const plat::Rect r = WorldRectToScreen(changed);
    // margin widens the changed rectangle by that many screen pixels on every side.
    const plat::HintRect rect{r.left - margin, r.top - margin, r.right + margin, r.bottom + margin};
    // The nodes at the moved track's ends are drawn as circles reaching beyond the
    // track's own rectangle: painted only within it, a drag would leave a trail of their
    // edges behind until the next full redraw.
    const int nodes = IsTrackEditor() ? kNodeCirclePixels + 1 : 0;
    OnUpdate(this, HintInvalidateRect,
             plat::HintRect{rect.left - nodes, rect.top - nodes, rect.right + nodes,
                            rect.bottom + nodes});
    // Paints at once rather than at the next idle time, so the drag follows the mouse.
    window_.UpdateNow();
    // Other views get the rectangle without the node allowance, which is added only for this view.
    if (notify) document_->Views().UpdateAllViews(this, HintInvalidateRect, rect);
}

void CMapViewController::RepaintHoverSquare() {
    const plat::Point c = WorldToScreen(hoverX, hoverZ);
    // Eleven pixels square centred on the marker: c.x - 5 up to c.x + 6, with the right and bottom
    // edges exclusive.
    OnUpdate(this, kHintRepaintHover, plat::HintRect{c.x - 5, c.y - 5, c.x + 1 + 5, c.y + 1 + 5});
}

// The selected spline's control points take precedence over the nearest track foot. (0, 0) stands
// for no marker, so the old marker is repainted away before hoverX and hoverZ change.
void CMapViewController::Hover(double x, double z) {
    CRouteData& route = document_->Route();
    const DRect square = PickSquare(x, z);
    hitKind = 0;
    PlanPoint found;
    bool any = false;
    if (CTrackPiece* s = route.selectedPiece; s && (s->GetKind() & kKindBitSpline)) {
        hitKind = s->HitControlPoint(square, found);
        any = hitKind != 0;
    }
    if (!any) {
        PlanPoint foot, snapped;
        double distance = 0;
        if (route.tracks.HitTest({x, z}, square, kPickPixels * metresPerPixel, foot, snapped,
                                 distance)) {
            found = foot;
            any = true;
        }
    }
    if (hoverX != 0 || hoverZ != 0) RepaintHoverSquare();
    if (!any) {
        hoverX = hoverZ = 0;
    } else {
        hoverX = found.x;
        hoverZ = found.z;
        RepaintHoverSquare();
    }
}

void CMapViewController::OnMouseMove(const MapMouseEvent& e) {
    // Until a route is loaded, movement does nothing at all, not even the readout.
    if (!document_ || !document_->RouteLoaded()) return;
    SetupTransform();
    double x = 0, z = 0;
    ScreenToWorld({e.x, e.y}, x, z);
    SendCursorReadout(x, z);

    // A button must be both remembered as pressed and still held in this event. Once a drag has
    // begun (dragState != 0), the slop no longer matters.
    if (rightButtonDown && (e.buttons & kMouseRight) &&
        (dragState != 0 || FarFrom(downPoint, e.x, e.y)))
        RightDrag(e);
    if (leftButtonDown && (e.buttons & kMouseLeft) &&
        (dragState != 0 || FarFrom(downPoint, e.x, e.y)))
        LeftDrag(e);

    // Hovering pauses while a control point is dragged. Elsewhere the transform is rebuilt because
    // the drag may have panned or zoomed the view.
    if (dragMode != 6) {
        SetupTransform();
        ScreenToWorld({e.x, e.y}, x, z);
        Hover(x, z);
    }
    // While a button is down, the properties page shows the selected piece's live sizes.
    if (CTrackPiece* s = SelectedPiece(); s && (leftButtonDown || rightButtonDown)) {
        TrackSectionInfo info;
        s->GetSectionInfo(info);
        frame_->RefreshProperties(&info);
    }
}

void CMapViewController::RightDrag(const MapMouseEvent& e) {
    const plat::Point point{e.x, e.y};
    CTrackPiece* selected = SelectedPiece();
    CRouteEditOps& texture = document_->TextureOps();
    // The first move of a drag sets dragState from 0 to the mode. That marks the press as a drag,
    // so the release does not click.
    switch (dragMode) {
    case 0: {
        dragState = 1;
        window_.SetCursor(MapCursor::Zoom);
        // Without movement it returns before lastPoint changes, so nothing is lost.
        if (point == lastPoint) return;
        // Each pixel of movement scales by 1%. Moving up 10 pixels gives 1 - 10 × 0.01 = 0.9 (zoom
        // in); moving down 10 gives 1.1.
        metresPerPixel *= 1 - (lastPoint.y - e.y) * 0.01;
        // The negated test also catches NaN, which would pass a plain less-than test.
        if (!(metresPerPixel >= kClosestMetresPerPixel)) metresPerPixel = kClosestMetresPerPixel;
        SetupTransform();
        // The scroll is chosen so that the pressed world point, zoomAnchorX and zoomAnchorZ, stays
        // under the press point, downPoint, at the new scale.
        const double x = zoomAnchorX / metresPerPixel + transform.originX - downPoint.x;
        const double y = double(transform.windowHeight) - zoomAnchorZ / metresPerPixel -
                         transform.originZ - downPoint.y;
        const std::int64_t oldX = scrollX, oldY = scrollY;
        SetScrollPosition(Trunc64(x), Trunc64(y));
        // The scale changed even when the scroll pair did not: the picture is stale.
        if (oldX == scrollX && oldY == scrollY) OnUpdate(this, kHintRepaintAll, {});
        SetupTransform();
        ReportViewCentre();
        lastPoint = point;
        return;
    }
    case 3: {
        if (!selected || !trackOps_) return;
        dragState = 3;
        window_.SetCursor(MapCursor::Turn);
        double x = 0, z = 0;
        ScreenToWorld(point, x, z);
        // AimPiece turns the piece toward the cursor's world point.
        LiveRepaint(trackOps_->AimPiece(selected, x, z), 1, true, point);
        return;
    }
    case 4: {
        if (!selected || !trackOps_) return;
        dragState = 4;
        window_.SetCursor(MapCursor::SizeNS);
        // dy is the step since the last event, because LiveRepaint sets lastPoint. Shift changes
        // the radius (dy, or dy × 0.01 with Ctrl); otherwise the angle changes, by dy × 0.01 or
        // with Ctrl dy × 0.001. For example, dy = 3 with no keys turns by 0.03.
        const double dy = e.y - lastPoint.y;
        double radius = 0, angle = 0;
        if (e.shift)
            radius = e.ctrl ? dy * 0.01 : dy;
        else
            angle = e.ctrl ? dy * 0.001 : dy * 0.01;
        LiveRepaint(trackOps_->AdjustCurve(selected, radius, angle), 1, true, point);
        return;
    }
    case 10:
    case 11: {
        // The anchor is cleared and the hover marker dropped only on the first move of the drag.
        if (dragState == 0) {
            dragState = dragMode;
            texture.ClearDragAnchor();
            hoverX = hoverZ = 0;
        }
        // These are totals since the press in screen pixels, not metres. Shift keeps only the
        // larger axis: dx = 4, dy = -9 gives {0, 0, -9} with the north-south cursor.
        const double dx = e.x - downPoint.x, dy = e.y - downPoint.y;
        Vec3 argument{dx, 0, dy};
        MapCursor cursor = MapCursor::Move;
        if (e.shift) {
            if (std::abs(dy) > std::abs(dx)) {
                argument = {0, 0, dy};
                cursor = MapCursor::SizeNS;
            } else {
                argument = {dx, 0, 0};
                cursor = MapCursor::SizeWE;
            }
        }
        window_.SetCursor(cursor);
        const DRect changed =
            dragMode == 10 ? texture.DragScale(argument) : texture.DragShear(argument);
        LiveRepaint(changed, 5, false, point);
        frame_->RefreshProperties(nullptr);
        return;
    }
    default:
        return;
    }
}

void CMapViewController::LeftDrag(const MapMouseEvent& e) {
    const plat::Point point{e.x, e.y};
    CTrackPiece* selected = SelectedPiece();
    CRouteEditOps& texture = document_->TextureOps();
    // This is the step since the last event, in metres, with screen y flipped so that z grows
    // upward. Moving 3 pixels right and 2 up at 0.5 metres per pixel gives (1.5, 0, 1.0).
    const Vec3 v{(e.x - lastPoint.x) * metresPerPixel, 0, (lastPoint.y - e.y) * metresPerPixel};
    const unsigned keyFlags = e.ctrl ? kDragNoSnap : 0u;
    switch (dragMode) {
    case 0:
        dragState = 1;
        window_.SetCursor(MapCursor::Pan);
        // The scroll moves against the mouse, so the map follows the pointer.
        SetScrollPosition(scrollX - (e.x - lastPoint.x), scrollY - (e.y - lastPoint.y));
        SetupTransform();
        ReportViewCentre();
        lastPoint = point;
        return;
    case 2:
        if (!selected || !trackOps_) return;
        dragState = 2;
        window_.SetCursor(MapCursor::Move);
        LiveRepaint(trackOps_->MovePiece(selected, v), 1, true, point);
        return;
    case 5:
    case 7:
        if (!selected || !trackOps_) return;
        if (dragState == 0) {
            dragState = dragMode;
            // The drag is begun once, on its first move; every later step is handed to the same
            // drag.
            trackOps_->BeginPieceDrag(selected);
        }
        window_.SetCursor(MapCursor::Move);
        LiveRepaint(dragMode == 5 ? trackOps_->DragPreviousEnd(selected, v, keyFlags)
                                  : trackOps_->SlideShape(selected, v, keyFlags),
                    1, true, point);
        return;
    case 6:
        if (!selected || !trackOps_) return;
        if (dragState == 0) {
            dragState = 6;
            hoverX = hoverZ = 0;
        }
        window_.SetCursor(MapCursor::Move);
        // hitKind, taken at the press, tells which control point moves.
        LiveRepaint(trackOps_->MoveControlPoint(selected, v, hitKind), 5, true, point);
        return;
    case 8: {
        if (dragState == 0) {
            dragState = 8;
            texture.ClearDragAnchor();
            hoverX = hoverZ = 0;
        }
        // A total since the press, in metres, with z up. Shift locks it to whichever pixel axis
        // moved further.
        const double dx = (e.x - downPoint.x) * metresPerPixel;
        const double dz = (downPoint.y - e.y) * metresPerPixel;
        Vec3 argument{dx, 0, dz};
        MapCursor cursor = MapCursor::Move;
        if (e.shift) {
            if (std::abs(e.y - downPoint.y) > std::abs(e.x - downPoint.x)) {
                argument = {0, 0, dz};
                cursor = MapCursor::SizeNS;
            } else {
                argument = {dx, 0, 0};
                cursor = MapCursor::SizeWE;
            }
        }
        window_.SetCursor(cursor);
        LiveRepaint(texture.DragOffset(argument), 5, false, point);
        frame_->RefreshProperties(nullptr);
        return;
    }
    case 9:
        if (dragState == 0) {
            dragState = 9;
            hoverX = hoverZ = 0;
        }
        window_.SetCursor(MapCursor::Turn);
        // Rotation is driven by the pixel step since the last event, not by metres.
        LiveRepaint(texture.DragRotate({double(e.x - lastPoint.x), 0, double(lastPoint.y - e.y)}),
                    5, false, point);
        frame_->RefreshProperties(nullptr);
        return;
    default:
        return;
    }
}

void CMapViewController::EndDrag() {
    // Mode 0 lets hovering resume; the next press chooses the mode afresh.
    leftButtonDown = rightButtonDown = 0;
    dragState = 0;
    dragMode = 0;
}

void CMapViewController::OnCaptureLost() {
    captured_ = false;
    // The arrow is restored only when a drag had changed the cursor.
    if (dragState != 0) window_.SetCursor(MapCursor::Arrow);
    EndDrag();
}

void CMapViewController::RepaintPiece(CTrackPiece* piece) {
    const plat::Rect r = WorldRectToScreen(piece->GetBounds());
    // One pixel is added so the rectangle's right and bottom edges are repainted.
    const plat::HintRect rect{r.left, r.top, r.right + 1, r.bottom + 1};
    OnUpdate(this, HintInvalidateRect, rect);
    document_->Views().UpdateAllViews(this, HintInvalidateRect, rect);
}

void CMapViewController::ClickTrack(double x, double z) {
    CRouteData& route = document_->Route();
    PlanPoint foot, snapped;
    double distance = 0;
    CTrackPiece* hit = route.tracks.HitTest({x, z}, PickSquare(x, z), kPickPixels * metresPerPixel,
                                            foot, snapped, distance);
    // A hit replaces the selection. A miss clears it, and a miss with nothing selected does
    // nothing. The old piece is repainted to take away its highlight.
    CTrackPiece* old = route.selectedPiece;
    if (hit) {
        if (old) {
            old->SetSelectionState(kSelectionNone);
            RepaintPiece(old);
        }
        route.selectedPiece = hit;
        TrackSectionInfo info;
        hit->GetSectionInfo(info);
        frame_->RefreshProperties(&info);
        hit->SetSelectionState(kSelectionSelected);
        RepaintPiece(hit);
    } else if (old) {
        old->SetSelectionState(kSelectionNone);
        route.selectedPiece = nullptr;
        // All three boxes are blank.
        const TrackSectionInfo blank{};  // all three boxes blank
        frame_->RefreshProperties(&blank);
        RepaintPiece(old);
    }
}

void CMapViewController::ClickTexture(const MapMouseEvent& e, double x, double z) {
    CRouteData& route = document_->Route();
    CTileList& tiles = app_.terrainSet == kTerrainSetDistantMountain ? route.loTiles : route.tiles;
    CPatchSelection& selection = route.selection;
    bool clicked = false;
    for (CTerrainTile& tile : tiles.tiles) {
        const double side = tile.size * msts::kTileSizeMetres;
        const double x0 = tile.x * msts::kTileSizeMetres, z0 = tile.z * msts::kTileSizeMetres;
        // Tile bounds are half open, so a point on a shared edge belongs to the tile on its east
        // or north side.
        if (!(x >= x0 && x < x0 + side && z >= z0 && z < z0 + side)) continue;
        const int n = tile.patchesPerSide;
        if (n <= 0) continue;
        const int column = std::clamp(int(n * (x - x0) / side), 0, n - 1);
        const int row = std::clamp(int(n * (z - z0) / side), 0, n - 1);
        // Row 0 lies at the lowest z, but patch indices count from the top row. With n = 4, a
        // click in column 1, row 0 gives 1 + 4 × 3 = 13.
        const int index = column + n * (n - row - 1);
        clicked = true;
        if (e.ctrl) {
            selection.TogglePatch(&tile, index);
        } else if (e.shift) {
            // Shift selects every patch meeting the box that spans the clicked patch and the first
            // selected one. Both are shrunk by one unit on each side so that neighbours touching
            // only at an edge are left out.
            DRect block = tile.GetPatchRect(index);
            DRect::Inflate(block, -1, -1);
            CTerrainTile* firstTile = nullptr;
            int firstIndex = 0;
            DRect first = selection.First(firstTile, firstIndex);
            if (!DRect::IsEmpty(first)) {
                DRect::Inflate(first, -1, -1);
                DRect::Union(block, block, first);
            }
            for (CTerrainTile& t : tiles.tiles) {
                const int m = t.patchesPerSide * t.patchesPerSide;
                for (int i = 0; i < m; ++i) {
                    DRect meet;
                    if (DRect::Intersect(meet, t.GetPatchRect(i), block)) selection.AddPatch(&t, i);
                }
            }
        } else {
            selection.Clear();
            selection.AddPatch(&tile, index);
        }
    }
    // A click outside every tile leaves the selection unchanged and repaints nothing.
    if (!clicked) return;
    frame_->RefreshProperties(nullptr);
    OnUpdate(this, kHintRepaintAll, {});
    document_->Views().UpdateAllViews(this, kHintRepaintAll);
}

void CMapViewController::OnLButtonUp(const MapMouseEvent& e) {
    // Capture is released before anything else. A press that turned into a drag ends without
    // counting as a click.
    if (captured_) {
        window_.ReleaseMouse();
        captured_ = false;
    }
    if (dragState != 0) {
        EndDrag();
        window_.SetCursor(MapCursor::Arrow);
        return;
    }
    EndDrag();
    if (!document_ || !document_->RouteLoaded()) return;
    SetupTransform();
    double x = 0, z = 0;
    ScreenToWorld({e.x, e.y}, x, z);
    if (IsTrackEditor())
        ClickTrack(x, z);
    else
        ClickTexture(e, x, z);
}

void CMapViewController::OnRButtonUp(const MapMouseEvent& e) {
    if (captured_) {
        window_.ReleaseMouse();
        captured_ = false;
    }
    if (dragState != 0) {
        EndDrag();
        window_.SetCursor(MapCursor::Arrow);
        return;
    }
    EndDrag();
    if (!document_) return;
    if (CTrackPiece* s = SelectedPiece()) {
        PlanPoint foot, snapped;
        // When the press point lies near the selected piece, the place point moves onto it. Ctrl
        // takes the unsnapped foot, otherwise the snapped point is used.
        if (s->NearestPoint({zoomAnchorX, zoomAnchorZ}, 20000.0, foot, snapped) < 200000.0) {
            const PlanPoint& p = e.ctrl ? foot : snapped;
            placeX = p.x;
            placeZ = p.z;
        }
    }
    window_.ShowContextMenu({e.x, e.y});
}

void CMapViewController::OnLButtonDblClk(const MapMouseEvent&) {
    if (!document_) return;
    CRouteData& route = document_->Route();
    CTerrainTile* tile = nullptr;
    int index = 0;
    // Every selected patch gets the palette's current texture. The texture is read again for each
    // patch, and the loop stops as soon as there is none.
    for (route.selection.First(tile, index); tile; route.selection.Next(tile, index)) {
        CTextureRecord* texture = document_->CurrentTexture();
        if (!texture) break;
        document_->TextureOps().AssignTexture(*tile, index, texture, app_.terrainSet);
    }
}

}  // namespace tilvane
