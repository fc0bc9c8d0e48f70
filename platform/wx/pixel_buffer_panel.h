// A window that shows a PixelBuffer at its top-left corner; the rest of the window is
// its background colour.
#pragma once

#include <wx/window.h>

#include "platform/pixel_buffer.h"

namespace plat {

class PixelBufferPanel : public wxWindow {
public:
    explicit PixelBufferPanel(wxWindow* parent, wxWindowID id = wxID_ANY,
                              const wxPoint& pos = wxDefaultPosition,
                              const wxSize& size = wxDefaultSize);

    const PixelBuffer& buffer() const { return buffer_; }
    // Replaces the picture and repaints.
    void SetBuffer(PixelBuffer buffer);

private:
    void OnPaint(wxPaintEvent& event);

    PixelBuffer buffer_;
};

}  // namespace plat
