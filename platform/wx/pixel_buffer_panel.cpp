#include "platform/wx/pixel_buffer_panel.h"

#include <wx/dcclient.h>

#include "platform/wx/wx_pixels.h"

namespace plat {

PixelBufferPanel::PixelBufferPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                   const wxSize& size)
    : wxWindow(parent, id, pos, size, wxFULL_REPAINT_ON_RESIZE) {
    // Every pixel is painted here, so the toolkit's erase would only flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &PixelBufferPanel::OnPaint, this);
}

void PixelBufferPanel::SetBuffer(PixelBuffer buffer) {
    buffer_ = std::move(buffer);
    Refresh(false);
}

void PixelBufferPanel::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    const wxSize size = GetClientSize();
    dc.SetPen(*wxTRANSPARENT_PEN);
    // The panel takes its background colour as a flat brush with no outline, so the strips left
    // uncovered by the buffer are filled without any border.
    dc.SetBrush(wxBrush(GetBackgroundColour()));
    // The right strip spans the full height, the bottom one only the buffer's width, so the corner
    // is painted once: in a 300x200 window with a 250x150 buffer, x 250 to 300 is filled top to
    // bottom, then y 150 to 200 across x 0 to 250.
    if (size.x > buffer_.Width())
        dc.DrawRectangle(buffer_.Width(), 0, size.x - buffer_.Width(), size.y);
    if (size.y > buffer_.Height())
        dc.DrawRectangle(0, buffer_.Height(), buffer_.Width(), size.y - buffer_.Height());
    PaintPixelBuffer(dc, buffer_);
}

}  // namespace plat
