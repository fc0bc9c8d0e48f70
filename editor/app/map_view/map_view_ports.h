// What the map view's controller talks to: the document it shows, the frame it reports
// to, the window it paints in and the track edits it drives. Each is a small interface
// so the controller draws and edits without a display, and tests fake every side.
#pragma once

#include <cstdint>
#include <filesystem>

#include "editor/model/geometry/drect.h"
#include "editor/model/geometry/vec3.h"
#include "platform/document_hints.h"
#include "platform/pixel_rect.h"

namespace tilvane {

class CPatchSelection;
class CRouteData;
class CRouteEditOps;
class CTextureRecord;
class CTrackPiece;
struct ShadePalette;
struct TrackSectionInfo;

// The status bar's cursor readout: degrees, metres and the tile under the cursor.
struct CursorReadout {
    double latitude = 0;
    double longitude = 0;
    double elevation = 0;
    int tileX = 0;
    int tileZ = 0;
};

// The latitude and longitude of the view's centre, degrees, for the position bar.
struct ViewCentreReadout {
    double latitude = 0;
    double longitude = 0;
};

// Both readouts' value for a point the projection cannot place.
inline constexpr double kReadoutUndetermined = -10000.0;

// The route's tiles span minX..maxX and minZ..maxZ (maxima exclusive, in tiles).
struct MapTileExtent {
    int minX = 0, minZ = 0, maxX = 0, maxZ = 0;
    bool Empty() const { return maxX <= minX || maxZ <= minZ; }
};

// The document as the map view sees it.
class MapViewDocument {
public:
    virtual ~MapViewDocument() = default;
    virtual CRouteData& Route() = 0;
    // A route has been loaded (until then mouse moves do nothing).
    virtual bool RouteLoaded() const = 0;
    virtual MapTileExtent TileExtent() const = 0;
    // The route file's start tile; false when no route file gave one.
    virtual bool RouteStart(int& tileX, int& tileZ) const = 0;
    virtual const std::filesystem::path& RouteFolder() const = 0;
    virtual int Season() const = 0;
    virtual const ShadePalette* Shading() const = 0;
    virtual CTextureRecord* CurrentTexture() const = 0;
    virtual CRouteEditOps& TextureOps() = 0;
    // The document's views (the map view among them) for update hints.
    virtual plat::HintSource& Views() = 0;
    // What the clipboard commands use: the patch clipboard that Copy fills (null: Paste
    // stays disabled) and the lowest free number for a texture "tilvane_nnnn.ace" (-1
    // when none is free).
    virtual CPatchSelection* PatchClipboard() { return nullptr; }
    virtual int FindFreeTextureNumber() const { return -1; }
};

// The track edits a drag runs; the document's edit operations provide them. Each
// answers the world rectangle to repaint.
class MapViewTrackOps {
public:
    virtual ~MapViewTrackOps() = default;
    virtual DRect MovePiece(CTrackPiece* piece, const Vec3& displacement) = 0;
    virtual DRect AimPiece(CTrackPiece* piece, double x, double z) = 0;
    virtual DRect AdjustCurve(CTrackPiece* curve, double radiusChange, double angleChange) = 0;
    virtual DRect MoveControlPoint(CTrackPiece* spline, const Vec3& displacement, int index) = 0;
    virtual void BeginPieceDrag(CTrackPiece* piece) = 0;
    virtual DRect DragPreviousEnd(CTrackPiece* piece, const Vec3& displacement,
                                  unsigned keyFlags) = 0;
    virtual DRect SlideShape(CTrackPiece* shape, const Vec3& displacement, unsigned keyFlags) = 0;
};

// The main frame's side: the records live on the caller's stack for the call only.
class MapViewFrame {
public:
    virtual ~MapViewFrame() = default;
    virtual void ShowCursorReadout(const CursorReadout& readout) = 0;
    virtual void SetPosition(const ViewCentreReadout& centre) = 0;
    // Null: rebuild the page from the selection; else the piece's sizes during a drag.
    virtual void RefreshProperties(const TrackSectionInfo* info) = 0;
};

// The map view's cursors.
enum class MapCursor { Arrow, Pan, Zoom, Move, Turn, SizeWE, SizeNS };

// The window the controller paints in.
class MapViewWindow {
public:
    virtual ~MapViewWindow() = default;
    virtual plat::Size ClientSize() const = 0;
    // Marks the client rectangle for repainting; nothing is erased first.
    virtual void Invalidate(const plat::Rect& rect) = 0;
    // Repaints what is invalid now, before returning (the live drags).
    virtual void UpdateNow() = 0;
    virtual void SetCursor(MapCursor cursor) = 0;
    virtual void CaptureMouse() = 0;
    virtual void ReleaseMouse() = 0;
    // The context menu of the current editor at the client point.
    virtual void ShowContextMenu(plat::Point point) = 0;
    // A request the view cannot carry out (a jump to a point no tile holds).
    virtual void Beep() = 0;
};

}  // namespace tilvane
