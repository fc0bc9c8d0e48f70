// Showing and exchanging PixelBuffers in wx: painting one into a device context, and
// turning one into a wxImage and back (clipboard, screenshots).
#pragma once

#include <wx/image.h>

#include "platform/pixel_buffer.h"

class wxDC;

namespace plat {

wxImage ToWxImage(const PixelBuffer& buffer);
// False (buffer unchanged) for an invalid or oversized image.
bool FromWxImage(const wxImage& image, PixelBuffer& buffer);

// Draws the buffer with its top-left corner at (x, y) in logical coordinates, pixel for
// pixel (no smoothing).
void PaintPixelBuffer(wxDC& dc, const PixelBuffer& buffer, int x = 0, int y = 0);

}  // namespace plat
