/*
 * Draws the document's grid in a scrolled window and turns mouse clicks into grid changes.
 * Painting asks DrawGridView for a picture of only the damaged box and blits it. Clicks zoom or
 * toggle a tile, then send a hint through UpdateAll, which goes to the document's update-all
 * function when one is set and otherwise straight to OnUpdate. OnUpdate turns the hint into a
 * partial or full repaint, and resizes the scroll area after a scale change. Every handler checks
 * the document and application first, so nothing is drawn or changed before SetDocument.
 */
#include "terrain_generator/app/wx/ravok2_view.h"

#include <wx/dcclient.h>

#include "platform/pixel_buffer.h"
#include "platform/wx/wx_pixels.h"
#include "terrain_generator/app/state/ravok2_app.h"
#include "terrain_generator/app/view/grid_view_geometry.h"
#include "terrain_generator/app/view/grid_view_renderer.h"
#include "terrain_generator/input/grid/terrain_document.h"

namespace ravok {

CRavok2View::CRavok2View(wxWindow* parent)
    : wxScrolledCanvas(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                       wxHSCROLL | wxVSCROLL | wxFULL_REPAINT_ON_RESIZE) {
    // The view paints every pixel itself (or, with Show DEM off, the plain background),
    // so the background is not erased first: no flicker while scrolling.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(*wxWHITE);
    // One pixel per scroll unit, so scroll positions, virtual size and the pixel boxes of tile
    // hints share one unit.
    SetScrollRate(1, 1);
    Bind(wxEVT_PAINT, &CRavok2View::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &CRavok2View::OnLeftDown, this);
    Bind(wxEVT_RIGHT_DOWN, &CRavok2View::OnRightDown, this);
    Bind(wxEVT_MOTION, &CRavok2View::OnMotion, this);
    Bind(wxEVT_SET_CURSOR, &CRavok2View::OnSetCursor, this);
}

void CRavok2View::SetDocument(CRavok2Doc* document, CRavok2App* app) {
    document_ = document;
    app_ = app;
}

void CRavok2View::SetScrollSize(int width, int height) {
    scrollSize_ = wxSize(width, height);
    SetVirtualSize(width, height);
}

// The final OnUpdate with hint 0 falls through to a full Refresh.
void CRavok2View::OnInitialUpdate() {
    if (!document_ || !app_) return;
    PrepareNoGridCanvas(document_->grid(), *app_);
    const plat::Size size = InitialScrollSize(document_->grid(), *app_);
    SetScrollSize(size.cx, size.cy);
    OnUpdate(nullptr, 0, {});
}

void CRavok2View::OnUpdate(plat::HintObserver*, int hint, const plat::HintObject& object) {
    if (!document_ || !app_) return;
    PrepareNoGridCanvas(document_->grid(), *app_);
    // A tile hint carrying no HintRect falls through to the full Refresh below.
    if (hint == kHintRepaintTileBox) {
        if (const auto* box = std::get_if<plat::HintRect>(&object)) {
            const wxPoint topLeft = CalcScrolledPosition(wxPoint(box->left, box->top));
            // One pixel more on the right and at the bottom: the box's own edges are
            // pixels of the outline.
            RefreshRect(wxRect(topLeft.x, topLeft.y, box->right - box->left + 1,
                               box->bottom - box->top + 1));
            return;
        }
    } else if (hint == kHintScaleChanged) {
        const plat::Size size = ScaledScrollSize(document_->grid(), *app_);
        SetScrollSize(size.cx, size.cy);
    }
    Refresh();
}

void CRavok2View::UpdateAll(int hint, const plat::HintObject& object) {
    if (updateAllViews_)
        updateAllViews_(hint, object);
    else
        OnUpdate(nullptr, hint, object);
}

void CRavok2View::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    DoPrepareDC(dc);
    // The update region's bounding box in window coordinates. DoPrepareDC has moved the DC origin
    // by the scroll offset, so drawing at the unscrolled origin lands on the box.
    const wxRect box = GetUpdateRegion().GetBox();
    if (box.IsEmpty()) return;
    const wxPoint origin = CalcUnscrolledPosition(box.GetTopLeft());
    plat::PixelBuffer picture(box.width, box.height);
    // A picture with no pixels paints nothing, not even the background.
    if (picture.Empty()) return;
    if (document_ && app_ &&
        DrawGridView(picture, {origin.x, origin.y}, document_->grid(), *app_)) {
        plat::PaintPixelBuffer(dc, picture, origin.x, origin.y);
        return;
    }
    // Show DEM off: only the window's plain background, as an erase would leave it.
    dc.SetBrush(wxBrush(GetBackgroundColour()));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(origin.x, origin.y, box.width, box.height);
}

wxPoint CRavok2View::ViewPoint(const wxMouseEvent& event) const {
    return CalcUnscrolledPosition(event.GetPosition());
}

void CRavok2View::OnLeftDown(wxMouseEvent& event) {
    SetFocus();
    if (document_ && app_) {
        const wxPoint p = ViewPoint(event);
        if (app_->currentTool == kToolZoom) {
            ZoomIn(document_->grid());
            UpdateAll(kHintScaleChanged, plat::HintPoint{double(p.x), double(p.y)});
        } else if (const auto box = ToggleTileAt(document_->grid(), *app_, {p.x, p.y})) {
            UpdateAll(kHintRepaintTileBox, *box);
        }
    }
    event.Skip();
}

void CRavok2View::OnRightDown(wxMouseEvent& event) {
    if (document_ && app_ && app_->currentTool == kToolZoom) {
        ZoomOut(document_->grid());
        UpdateAll(0);  // the scroll size is kept
    }
    event.Skip();
}

void CRavok2View::OnMotion(wxMouseEvent& event) {
    if (document_ && app_ && readoutSink_) {
        const wxPoint p = ViewPoint(event);
        readoutSink_(MakeCursorReadout(document_->grid(), *app_, {p.x, p.y}));
    }
    event.Skip();
}

void CRavok2View::OnSetCursor(wxSetCursorEvent& event) {
    // Skip keeps the default cursor when there is no application or no tool cursor. Otherwise the
    // zoom cursor is the magnifier, and any other cursor is the arrow.
    if (!app_ || app_->toolCursor == ToolCursor::None) {
        event.Skip();
        return;
    }
    event.SetCursor(app_->toolCursor == ToolCursor::Zoom ? wxCursor(wxCURSOR_MAGNIFIER)
                                                         : wxCursor(wxCURSOR_ARROW));
}

}  // namespace ravok
