// The map view bound to the editor's document: the document as the view's controller
// sees it, the document's track edits behind the view's drags, and the link that
// registers the view for the document's update hints and places it after each route
// load. The link undoes all of it when it goes, so either side may be replaced.
#pragma once

#include "editor/app/map_view/map_view_controller.h"
#include "editor/app/map_view/map_view_ports.h"

namespace tilvane {

class CTilvaneDoc;

// CTilvaneDoc as a MapViewDocument.
class TilvaneDocMapView : public MapViewDocument {
public:
    explicit TilvaneDocMapView(CTilvaneDoc& doc) : doc_(doc) {}
    CRouteData& Route() override;
    bool RouteLoaded() const override;
    MapTileExtent TileExtent() const override;
    bool RouteStart(int& tileX, int& tileZ) const override;
    const std::filesystem::path& RouteFolder() const override;
    int Season() const override;
    const ShadePalette* Shading() const override;
    CTextureRecord* CurrentTexture() const override;
    CRouteEditOps& TextureOps() override;
    plat::HintSource& Views() override;
    CPatchSelection* PatchClipboard() override;
    int FindFreeTextureNumber() const override;

private:
    CTilvaneDoc& doc_;
};

// The track half of the document's edit operations as the view's drags call them.
class RouteEditTrackOps : public MapViewTrackOps {
public:
    explicit RouteEditTrackOps(CRouteEditOps& ops) : ops_(ops) {}
    DRect MovePiece(CTrackPiece* piece, const Vec3& displacement) override;
    DRect AimPiece(CTrackPiece* piece, double x, double z) override;
    DRect AdjustCurve(CTrackPiece* curve, double radiusChange, double angleChange) override;
    DRect MoveControlPoint(CTrackPiece* spline, const Vec3& displacement, int index) override;
    void BeginPieceDrag(CTrackPiece* piece) override;
    DRect DragPreviousEnd(CTrackPiece* piece, const Vec3& displacement, unsigned keyFlags) override;
    DRect SlideShape(CTrackPiece* shape, const Vec3& displacement, unsigned keyFlags) override;

private:
    CRouteEditOps& ops_;
};

// While it lives, the view shows the document, drags through its edit operations,
// hears its update hints and takes its first placement whenever a route has loaded.
class MapViewDocumentLink {
public:
    MapViewDocumentLink(CTilvaneDoc& doc, CMapViewController& view);
    ~MapViewDocumentLink();
    MapViewDocumentLink(const MapViewDocumentLink&) = delete;
    MapViewDocumentLink& operator=(const MapViewDocumentLink&) = delete;

    MapViewDocument& Document() { return document_; }

private:
    CTilvaneDoc& doc_;
    CMapViewController& view_;
    TilvaneDocMapView document_;
    RouteEditTrackOps trackOps_;
    int initialUpdateListener_ = 0;
};

}  // namespace tilvane
