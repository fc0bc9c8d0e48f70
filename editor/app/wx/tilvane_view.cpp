#include "editor/app/wx/tilvane_view.h"

#include <wx/dcclient.h>

namespace tilvane {

CTilvaneView::CTilvaneView(wxWindow* parent)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
               wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS) {
    SetBackgroundColour(*wxWHITE);
    Bind(wxEVT_PAINT, &CTilvaneView::OnPaint, this);
    // A click makes a pane the active view (focus alone does not, as with the
    // framework's splitter panes).
    auto click = [this](wxMouseEvent& e) {
        SetFocus();
        Activate();
        e.Skip();
    };
    Bind(wxEVT_LEFT_DOWN, click);
    Bind(wxEVT_RIGHT_DOWN, click);
    Bind(wxEVT_MIDDLE_DOWN, click);
}

void CTilvaneView::Activate() {
    if (onActivate_) onActivate_(&commands_);
}

void CTilvaneView::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
}

}  // namespace tilvane
