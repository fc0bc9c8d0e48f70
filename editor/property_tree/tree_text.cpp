/*
 * Measures and draws the property tree's text, plus the plain frame edges and check box it uses.
 * Text goes through Pango on Cairo. MakeLayout builds a layout in the chosen font from the text
 * made valid as UTF-8. WithCairo wraps the canvas's own pixel buffer in a Cairo image surface,
 * moved and clipped, and runs the drawing inside it. Measuring uses a throwaway 1 x 1 surface
 * instead. The edges and the tick use only the canvas's FillRect and SetPixel, without Cairo.
 */
#include "editor/property_tree/tree_text.h"

#include <cairo.h>

#include <string>

#include <pango/pangocairo.h>

namespace tilvane {

namespace {

// Both sizes are given in pixels, so measuring and drawing agree whatever the output's resolution.
const char* FontName(TreeFont font) {
    return font == TreeFont::Bold ? "DejaVu Sans Bold 11px" : "DejaVu Sans 11px";
}

PangoLayout* MakeLayout(cairo_t* cr, TreeFont font, std::string_view utf8) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* desc = pango_font_description_from_string(FontName(font));
    pango_layout_set_font_description(layout, desc);
    // The layout keeps its own copy of the description, so it can be freed at once.
    pango_font_description_free(desc);
    // Pango wants valid UTF-8; texts from route files may not be.
    gchar* valid = g_utf8_make_valid(utf8.data(), gssize(utf8.size()));
    // The made-valid copy ends with a NUL, so -1 lets Pango find its length.
    pango_layout_set_text(layout, valid, -1);
    g_free(valid);
    return layout;
}

// Runs `draw` with a Cairo context over the canvas's buffer, translated to the
// canvas's logical coordinates and clipped to `rect` and the canvas's clip.
template <class Draw>
void WithCairo(plat::Canvas& canvas, const plat::Rect& rect, Draw draw) {
    plat::PixelBuffer& target = canvas.Target();
    if (target.Empty()) return;
    const plat::Point o = canvas.WindowOrigin();
    const plat::Rect clip = rect.Intersect(canvas.Clip());
    if (clip.IsEmpty()) return;
    // The surface writes straight into the buffer's memory, 32 bits a pixel at the buffer's
    // stride; nothing is copied.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        target.Data(), CAIRO_FORMAT_RGB24, target.Width(), target.Height(), target.Stride());
    cairo_t* cr = cairo_create(surface);
    if (cairo_status(cr) == CAIRO_STATUS_SUCCESS) {
        // Maps logical coordinates to buffer pixels: with origin (100, 50), the point (110, 60)
        // lands on buffer pixel (10, 10).
        cairo_translate(cr, -o.x, -o.y);
        cairo_rectangle(cr, clip.left, clip.top, clip.Width(), clip.Height());
        cairo_clip(cr);
        draw(cr);
        // Pushes Cairo's pending drawing into the buffer before the surface goes away.
        cairo_surface_flush(surface);
    }
    // cairo_create always returns an object, even a failed one, so it is destroyed on both paths.
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

void SetColour(cairo_t* cr, plat::Colour c) {
    cairo_set_source_rgb(cr, plat::GetRValue(c) / 255.0, plat::GetGValue(c) / 255.0,
                         plat::GetBValue(c) / 255.0);
}

}  // namespace

plat::Size MeasureTreeText(TreeFont font, std::string_view utf8) {
    plat::Size size;
    if (utf8.empty()) return size;
    // The surface only gives the layout a context for its metrics; nothing is drawn on it.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    cairo_t* cr = cairo_create(surface);
    PangoLayout* layout = MakeLayout(cr, font, utf8);
    pango_layout_get_pixel_size(layout, &size.cx, &size.cy);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return size;
}

void DrawTreeTextLine(plat::Canvas& canvas, TreeFont font, const plat::Rect& rect,
                      std::string_view utf8, plat::Colour colour, bool vcentre) {
    if (utf8.empty()) return;
    WithCairo(canvas, rect, [&](cairo_t* cr) {
        PangoLayout* layout = MakeLayout(cr, font, utf8);
        pango_layout_set_single_paragraph_mode(layout, TRUE);
        int w = 0, h = 0;
        pango_layout_get_pixel_size(layout, &w, &h);
        // For example, a row 20 high and text 13 high gives y = top + 3, since the division rounds
        // down.
        const int y = vcentre ? rect.top + (rect.Height() - h) / 2 : rect.top;
        SetColour(cr, colour);
        cairo_move_to(cr, rect.left, y);
        pango_cairo_show_layout(cr, layout);
        g_object_unref(layout);
    });
}

int DrawTreeTextWrapped(plat::Canvas& canvas, TreeFont font, const plat::Rect& rect,
                        std::string_view utf8, plat::Colour colour) {
    int used = 0;
    if (utf8.empty() || rect.Width() <= 0) return 0;
    WithCairo(canvas, rect, [&](cairo_t* cr) {
        PangoLayout* layout = MakeLayout(cr, font, utf8);
        // Pango takes widths in its own units, pixels times PANGO_SCALE. WORD_CHAR also splits a
        // word longer than the line between its characters.
        pango_layout_set_width(layout, rect.Width() * PANGO_SCALE);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        int w = 0;
        // Gets the height of all wrapped lines; it stays 0 when WithCairo returns without drawing
        // (empty buffer or clip).
        pango_layout_get_pixel_size(layout, &w, &used);
        SetColour(cr, colour);
        cairo_move_to(cr, rect.left, rect.top);
        pango_cairo_show_layout(cr, layout);
        g_object_unref(layout);
    });
    return used;
}

void DrawThinEdge(plat::Canvas& canvas, const plat::Rect& r, bool sunken, plat::Colour shadow,
                  plat::Colour highlight) {
    if (r.IsEmpty()) return;
    const plat::Colour topLeft = sunken ? shadow : highlight;
    const plat::Colour bottomRight = sunken ? highlight : shadow;
    // The right and bottom lines lie inside r, on its last column and row, as right and bottom are
    // exclusive.
    canvas.FillRect({r.left, r.top, r.right, r.top + 1}, topLeft);
    canvas.FillRect({r.left, r.top, r.left + 1, r.bottom}, topLeft);
    canvas.FillRect({r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
    canvas.FillRect({r.right - 1, r.top, r.right, r.bottom}, bottomRight);
}

void DrawCheckBoxFrame(plat::Canvas& canvas, const plat::Rect& rect, bool checked, bool inactive) {
    const plat::Rect box{rect.left, rect.top, rect.left + 14, rect.top + 14};
    canvas.FillRect(box, plat::Rgb(255, 255, 255));
    DrawThinEdge(canvas, box, true, plat::Rgb(128, 128, 128), plat::Rgb(255, 255, 255));
    // A second sunken edge one pixel further in makes the frame two pixels deep.
    DrawThinEdge(canvas, {box.left + 1, box.top + 1, box.right - 1, box.bottom - 1}, true,
                 plat::Rgb(64, 64, 64), plat::Rgb(212, 208, 200));
    if (!checked) return;
    const plat::Colour tick = inactive ? plat::Rgb(128, 128, 128) : plat::Rgb(0, 0, 0);
    // The classic 7-pixel tick, three pixels thick.
    const int x0 = box.left + 3, y0 = box.top + 5;
    for (int i = 0; i < 7; ++i) {
        // Rows y0, y0+1, y0+2, y0+3, then y0+2, y0+1, y0: down to column 3, then up. Each column
        // is painted t = 0..2 rows tall.
        const int y = i < 3 ? y0 + i : y0 + 4 - i + 2;
        for (int t = 0; t < 3; ++t) canvas.SetPixel({x0 + i, y + t}, tick);
    }
}

}  // namespace tilvane
