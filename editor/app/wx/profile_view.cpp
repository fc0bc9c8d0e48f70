#include "editor/app/wx/profile_view.h"

#include <wx/dcclient.h>
#include <wx/settings.h>

namespace tilvane {

CProfileView::CProfileView(wxWindow* parent)
    : wxScrolledCanvas(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                       wxHSCROLL | wxVSCROLL | wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS) {
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_APPWORKSPACE));
    Bind(wxEVT_PAINT, &CProfileView::OnPaint, this);
    // A click makes a pane the active view (focus alone does not, as with the
    // framework's splitter panes).
    auto click = [this](wxMouseEvent& e) {
        SetFocus();
        Activate();
        e.Skip();
    };
    Bind(wxEVT_LEFT_DOWN, click);
    Bind(wxEVT_RIGHT_DOWN, click);
}

void CProfileView::Activate() {
    if (onActivate_) onActivate_(&commands_);
}

void CProfileView::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    DoPrepareDC(dc);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
}

}  // namespace tilvane
