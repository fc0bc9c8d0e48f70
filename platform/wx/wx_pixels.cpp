/*
 * Converts between PixelBuffers, which hold four bytes a pixel with blue first and a fourth byte
 * unused, and wxImage's three RGB bytes, and paints a buffer into a DC. Painting goes straight
 * through the DC's Cairo context when it has one, and through a wxBitmap made by ToWxImage
 * otherwise.
 */
#include "platform/wx/wx_pixels.h"

#include <cairo.h>

#include <wx/bitmap.h>
#include <wx/dc.h>

namespace plat {

wxImage ToWxImage(const PixelBuffer& buffer) {
    if (buffer.Empty()) return wxImage();
    wxImage image(buffer.Width(), buffer.Height(), false);
    unsigned char* out = image.GetData();
    for (int y = 0; y < buffer.Height(); ++y) {
        const std::uint8_t* row = buffer.Row(y);
        for (int x = 0; x < buffer.Width(); ++x, out += 3) {
            // Bytes swap order: a buffer pixel {10, 20, 30, x} becomes wx bytes 30, 20, 10.
            out[0] = row[4 * x + 2];
            out[1] = row[4 * x + 1];
            out[2] = row[4 * x + 0];
        }
    }
    return image;
}

bool FromWxImage(const wxImage& image, PixelBuffer& buffer) {
    if (!image.IsOk()) return false;
    PixelBuffer result(image.GetWidth(), image.GetHeight());
    // A size the buffer will not hold leaves it empty; returning here leaves the caller's buffer
    // untouched.
    if (result.Empty()) return false;
    const unsigned char* in = image.GetData();
    for (int y = 0; y < result.Height(); ++y) {
        std::uint8_t* row = result.Row(y);
        for (int x = 0; x < result.Width(); ++x, in += 3) {
            row[4 * x + 0] = in[2];
            row[4 * x + 1] = in[1];
            row[4 * x + 2] = in[0];
            // Cairo's RGB24 ignores this byte; zero keeps it defined.
            row[4 * x + 3] = 0;
        }
    }
    // Moved in only after every row is filled, so a failure never leaves a half-written buffer.
    buffer = std::move(result);
    return true;
}

void PaintPixelBuffer(wxDC& dc, const PixelBuffer& buffer, int x, int y) {
    if (buffer.Empty()) return;
    // On GTK 3 every DC draws through Cairo, and the buffer already is a Cairo RGB24
    // image: hand it over without a copy.
    auto* cr = static_cast<cairo_t*>(dc.GetImpl() ? dc.GetImpl()->GetCairoContext() : nullptr);
    if (cr) {
        cairo_surface_t* surface = cairo_image_surface_create_for_data(
            const_cast<unsigned char*>(buffer.Data()), CAIRO_FORMAT_RGB24, buffer.Width(),
            buffer.Height(), buffer.Stride());
        if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
            cairo_save(cr);
            cairo_set_source_surface(cr, surface, x, y);
            // Nearest-pixel sampling keeps pixels sharp when the DC scales.
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
            cairo_rectangle(cr, x, y, buffer.Width(), buffer.Height());
            cairo_fill(cr);
            cairo_restore(cr);
            cairo_surface_destroy(surface);
            return;
        }
        // A surface that failed must still be destroyed before falling back to the bitmap copy.
        cairo_surface_destroy(surface);
    }
    dc.DrawBitmap(wxBitmap(ToWxImage(buffer)), x, y, false);
}

}  // namespace plat
