#include "terrain_generator/app/wx/ravok2_view.h"

#include <wx/dcclient.h>

namespace ravok {

CRavok2View::CRavok2View(wxWindow* parent)
    : wxScrolledCanvas(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                       wxHSCROLL | wxVSCROLL | wxFULL_REPAINT_ON_RESIZE) {
    SetBackgroundColour(*wxWHITE);
    Bind(wxEVT_PAINT, &CRavok2View::OnPaint, this);
}

void CRavok2View::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    DoPrepareDC(dc);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
}

}  // namespace ravok
