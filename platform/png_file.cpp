/*
 * Moves pixel buffers to and from PNG files through Cairo image surfaces. Saving wraps the
 * buffer's own memory as an RGB24 surface. Loading copies a decoded surface row by row into a
 * fresh buffer, turns premultiplied alpha back into plain colour and zeroes the fourth byte.
 */
#include "platform/png_file.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace plat {

bool SavePng(const PixelBuffer& pixels, const std::filesystem::path& path) {
    if (pixels.Empty()) return false;
    // Cairo only reads from the memory, but its API takes a non-const pointer.
    auto* data = const_cast<std::uint8_t*>(pixels.Data());
    // The buffer's stride of width*4 with no padding is the layout Cairo uses for RGB24. If Cairo
    // rejects the surface, its status says so and no file is written.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        data, CAIRO_FORMAT_RGB24, pixels.Width(), pixels.Height(), pixels.Stride());
    const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS &&
                    cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

bool LoadPng(const std::filesystem::path& path, PixelBuffer& out) {
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_surface_flush(surface);
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const bool usable = data && (format == CAIRO_FORMAT_RGB24 || format == CAIRO_FORMAT_ARGB32);
    // Asking for 0 x 0 when the surface is unusable lets one Empty() check cover both that case
    // and a size Reset refuses. `out` is assigned only at the end, so it stays untouched on every
    // failure.
    PixelBuffer pixels(usable ? w : 0, usable ? h : 0);
    if (!usable || pixels.Empty()) {
        cairo_surface_destroy(surface);
        return false;
    }
    for (int y = 0; y < h; ++y) {
        const std::uint32_t* in =
            reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
        std::uint32_t* o = reinterpret_cast<std::uint32_t*>(pixels.Row(y));
        for (int x = 0; x < w; ++x) {
            std::uint32_t p = in[x];
            const std::uint32_t a = p >> 24;
            if (format == CAIRO_FORMAT_ARGB32 && a != 0xFF) {
                // Cairo premultiplies; undo it so a half-transparent pixel keeps its colour.
                auto un = [a](std::uint32_t c) {
                    // For a = 128 and a stored channel of 64: (64*255 + 64) / 128 = 128. Adding
                    // a/2 rounds the result, and min caps a channel that exceeds its alpha.
                    return a == 0 ? 0u : std::min(255u, (c * 255 + a / 2) / a);
                };
                p = (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) | un(p & 0xFF);
            }
            o[x] = p & 0x00FFFFFF;
        }
    }
    cairo_surface_destroy(surface);
    out = std::move(pixels);
    return true;
}

}  // namespace plat
