/*
 * Hosts the map view controller in a wxWidgets window. Port carries out the controller's window
 * requests with wx calls, and NullFrame swallows frame reports until SetFrameSink names a real
 * frame. OnMouse turns each wx mouse event into a MapMouseEvent and routes it to the controller's
 * button and move handlers. Painting asks the controller to draw the clipped update region into
 * buffer_, then copies that region to the screen. LinkDocument ties a document to the controller
 * and replaces any earlier link.
 */
#include "editor/app/map_view/wx/tilvane_view.h"

#include <wx/dcclient.h>
#include <wx/utils.h>

#include "editor/app/map_view/map_view_document.h"
#include "editor/app/state/tilvane_app.h"
#include "platform/keys/wx/super_key.h"
#include "platform/wx/wx_pixels.h"

namespace tilvane {

// The window side the controller drives.
class CTilvaneView::Port : public MapViewWindow {
public:
    explicit Port(CTilvaneView& view) : view_(view) {}
    plat::Size ClientSize() const override {
        const wxSize s = view_.GetClientSize();
        return {s.x, s.y};
    }
    void Invalidate(const plat::Rect& r) override {
        // false: the rectangle is marked without erasing the background first.
        view_.RefreshRect(wxRect(r.left, r.top, r.Width(), r.Height()), false);
    }
    void UpdateNow() override { view_.Update(); }
    void SetCursor(MapCursor cursor) override {
        wxStockCursor stock = wxCURSOR_ARROW;
        switch (cursor) {
        case MapCursor::Arrow:
            stock = wxCURSOR_ARROW;
            break;
        case MapCursor::Pan:
            stock = wxCURSOR_HAND;
            break;
        case MapCursor::Zoom:
            stock = wxCURSOR_MAGNIFIER;
            break;
        case MapCursor::Move:
            stock = wxCURSOR_SIZING;
            break;
        case MapCursor::Turn:
            stock = wxCURSOR_CROSS;
            break;
        case MapCursor::SizeWE:
            stock = wxCURSOR_SIZEWE;
            break;
        case MapCursor::SizeNS:
            stock = wxCURSOR_SIZENS;
            break;
        }
        view_.SetCursor(wxCursor(stock));
    }
    void CaptureMouse() override {
        // wxWidgets keeps a stack of captures, so a second capture would need a second release.
        // The guard keeps it to one.
        if (!view_.HasCapture()) view_.CaptureMouse();
    }
    void ReleaseMouse() override {
        if (view_.HasCapture()) view_.ReleaseMouse();
    }
    void ShowContextMenu(plat::Point point) override { view_.ShowContextMenu(point); }
    void Beep() override { wxBell(); }

private:
    CTilvaneView& view_;
};

// Takes the controller's frame reports, and drops them, until SetFrameSink supplies a frame.
class CTilvaneView::NullFrame : public MapViewFrame {
public:
    void ShowCursorReadout(const CursorReadout&) override {}
    void SetPosition(const ViewCentreReadout&) override {}
    void RefreshProperties(const TrackSectionInfo*) override {}
};

CTilvaneView::CTilvaneView(wxWindow* parent)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
               wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS),
      port_(std::make_unique<Port>(*this)),
      nullFrame_(std::make_unique<NullFrame>()) {
    CTilvaneApp& app = TheApp();
    // Built in the body, after port_ and nullFrame_ exist, because the controller keeps references
    // to both.
    controller_ = std::make_unique<CMapViewController>(
        MapViewAppState{app.settings, app.editorMode, app.terrainSet}, *port_, *nullFrame_);
    // Every paint fills what it repaints, so the background is never erased first.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CTilvaneView::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &CTilvaneView::OnMouse, this);
    Bind(wxEVT_LEFT_UP, &CTilvaneView::OnMouse, this);
    Bind(wxEVT_LEFT_DCLICK, &CTilvaneView::OnMouse, this);
    Bind(wxEVT_RIGHT_DOWN, &CTilvaneView::OnMouse, this);
    Bind(wxEVT_RIGHT_UP, &CTilvaneView::OnMouse, this);
    Bind(wxEVT_MOTION, &CTilvaneView::OnMouse, this);
    // A middle click makes the pane active and then passes the event on.
    Bind(wxEVT_MIDDLE_DOWN, [this](wxMouseEvent& e) {
        SetFocus();
        Activate();
        e.Skip();
    });
    Bind(wxEVT_MOUSE_CAPTURE_LOST,
         [this](wxMouseCaptureLostEvent&) { controller_->OnCaptureLost(); });
    InstallKeysAndMenus();
}

CTilvaneView::~CTilvaneView() {
    // The link, which refers to the controller, is destroyed first. A capture still held is
    // released so it does not outlive the window.
    documentLink_.reset();
    if (HasCapture()) ReleaseMouse();
}

void CTilvaneView::LinkDocument(CTilvaneDoc* doc) {
    documentLink_.reset();
    if (doc) documentLink_ = std::make_unique<MapViewDocumentLink>(*doc, *controller_);
}

void CTilvaneView::SetFrameSink(MapViewFrame* frame) {
    // A null frame goes back to the null sink rather than leaving the controller without one.
    controller_->SetFrame(frame ? *frame : static_cast<MapViewFrame&>(*nullFrame_));
}

void CTilvaneView::Activate() {
    if (onActivate_) onActivate_(&commands_);
}

void CTilvaneView::OnMouse(wxMouseEvent& e) {
    MapMouseEvent m;
    m.x = e.GetX();
    m.y = e.GetY();
    // Buttons held during this event; the drag handlers check these, not only the press flags.
    m.buttons = (e.LeftIsDown() ? kMouseLeft : 0u) | (e.RightIsDown() ? kMouseRight : 0u);
    m.ctrl = e.ControlDown();
    m.shift = e.ShiftDown();
    m.alt = e.AltDown();
    m.super = e.MetaDown();
    const wxEventType type = e.GetEventType();
    if (type == wxEVT_LEFT_DOWN || type == wxEVT_RIGHT_DOWN) {
        // A click makes a pane the active view (focus alone does not, as with the
        // framework's splitter panes).
        SetFocus();
        Activate();
        // The drag key is chosen on the settings page; a press takes the present choice.
        controller_->SetTextureDragKey(TheApp().settings.textureDragKey == kTextureDragAltOrSuper
                                           ? TextureDragKey::AltOrSuper
                                           : TextureDragKey::AltOnly);
        // GTK reports Super as Meta only where the keyboard map says so, and its key
        // state knows no Super at all: ask the keys.
        m.super = m.super || plat::IsSuperKeyDown();
    }
    if (type == wxEVT_LEFT_DOWN)
        controller_->OnLButtonDown(m);
    else if (type == wxEVT_LEFT_UP)
        controller_->OnLButtonUp(m);
    else if (type == wxEVT_LEFT_DCLICK)
        controller_->OnLButtonDblClk(m);
    else if (type == wxEVT_RIGHT_DOWN)
        controller_->OnRButtonDown(m);
    else if (type == wxEVT_RIGHT_UP)
        controller_->OnRButtonUp(m);
    else if (type == wxEVT_MOTION)
        controller_->OnMouseMove(m);
    // Skipped so the default handling still runs after the controller.
    e.Skip();
}

void CTilvaneView::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    // The update region's bounding box, clipped to the client area. An empty result means nothing
    // is drawn.
    const wxRect box = GetUpdateRegion().GetBox();
    const wxSize client = GetClientSize();
    const plat::Rect clip =
        plat::Rect{box.x, box.y, box.x + box.width, box.y + box.height}.Intersect(
            {0, 0, client.x, client.y});
    if (clip.IsEmpty()) return;
    // The controller fills buffer_ for the clip, and the buffer is painted at the clip's top-left
    // corner.
    controller_->OnDraw(buffer_, clip);
    plat::PaintPixelBuffer(dc, buffer_, clip.left, clip.top);
}

}  // namespace tilvane
