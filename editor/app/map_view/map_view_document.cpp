// The map view's side of the document: CTilvaneDoc and its edit operations behind the
// controller's ports, and the registration that keeps the two in step.
#include "editor/app/map_view/map_view_document.h"

#include "editor/app/document/tilvane_doc.h"

namespace tilvane {

CRouteData& TilvaneDocMapView::Route() {
    return doc_.routeData;
}

bool TilvaneDocMapView::RouteLoaded() const {
    return doc_.routeLoaded != 0;
}

MapTileExtent TilvaneDocMapView::TileExtent() const {
    // The document's maxima already include the tile's size: they are exclusive.
    MapTileExtent e;
    e.minX = doc_.tileExtent[kExtentMinX];
    e.minZ = doc_.tileExtent[kExtentMinZ];
    e.maxX = doc_.tileExtent[kExtentMaxX];
    e.maxZ = doc_.tileExtent[kExtentMaxZ];
    return e;
}

// The start is stored with z at index 0 and x at index 1. Until it has been read, false sends the
// controller to the extent's centre instead.
bool TilvaneDocMapView::RouteStart(int& tileX, int& tileZ) const {
    if (!doc_.routeStartRead) return false;
    tileX = doc_.routeStart[1];
    tileZ = doc_.routeStart[0];
    return true;
}

const std::filesystem::path& TilvaneDocMapView::RouteFolder() const {
    return doc_.routeFolder;
}

int TilvaneDocMapView::Season() const {
    return doc_.season;
}

// Points into the document itself, so the pointer is valid only as long as the document lives.
const ShadePalette* TilvaneDocMapView::Shading() const {
    return &doc_.shadePalette;
}

CTextureRecord* TilvaneDocMapView::CurrentTexture() const {
    return doc_.currentTexture;
}

CRouteEditOps& TilvaneDocMapView::TextureOps() {
    return doc_.editOps();
}

plat::HintSource& TilvaneDocMapView::Views() {
    return doc_;
}

CPatchSelection* TilvaneDocMapView::PatchClipboard() {
    return &doc_.patchClipboard;
}

int TilvaneDocMapView::FindFreeTextureNumber() const {
    return doc_.FindFreeTextureNumber();
}

// Each track operation passes straight to the document's edit operations and returns their
// rectangle unchanged.
DRect RouteEditTrackOps::MovePiece(CTrackPiece* piece, const Vec3& displacement) {
    return ops_.MovePiece(piece, displacement);
}

DRect RouteEditTrackOps::AimPiece(CTrackPiece* piece, double x, double z) {
    return ops_.AimPiece(piece, x, z);
}

DRect RouteEditTrackOps::AdjustCurve(CTrackPiece* curve, double radiusChange, double angleChange) {
    return ops_.AdjustCurve(curve, radiusChange, angleChange);
}

DRect RouteEditTrackOps::MoveControlPoint(CTrackPiece* spline, const Vec3& displacement,
                                          int index) {
    return ops_.MoveControlPoint(spline, displacement, index);
}

void RouteEditTrackOps::BeginPieceDrag(CTrackPiece* piece) {
    ops_.BeginPieceDrag(piece);
}

DRect RouteEditTrackOps::DragPreviousEnd(CTrackPiece* piece, const Vec3& displacement,
                                         unsigned keyFlags) {
    return ops_.DragPreviousEnd(piece, displacement, keyFlags);
}

DRect RouteEditTrackOps::SlideShape(CTrackPiece* shape, const Vec3& displacement,
                                    unsigned keyFlags) {
    return ops_.SlideShape(shape, displacement, keyFlags);
}

// Members initialize in declaration order, so document_ and trackOps_ exist before the body hands
// them to the view. The document is set before the view is registered as an observer, so the first
// hint already finds a document to read. The listener id is kept so the destructor can remove
// exactly this listener.
MapViewDocumentLink::MapViewDocumentLink(CTilvaneDoc& doc, CMapViewController& view)
    : doc_(doc), view_(view), document_(doc), trackOps_(doc.editOps()) {
    view_.SetDocument(&document_);
    view_.SetTrackOps(&trackOps_);
    doc_.AddObserver(&view_);
    initialUpdateListener_ = doc_.AddInitialUpdateListener([this] { view_.OnInitialUpdate(); });
}

// Reverses the constructor: the listener and observer go first, so no hint or initial update
// reaches the view once its document and track operations are cleared.
MapViewDocumentLink::~MapViewDocumentLink() {
    doc_.RemoveInitialUpdateListener(initialUpdateListener_);
    doc_.RemoveObserver(&view_);
    view_.SetTrackOps(nullptr);
    view_.SetDocument(nullptr);
}

}  // namespace tilvane
