// A small GDI-like drawing surface over a PixelBuffer: the drawing code of the editor and
// the terrain generator was written against a device context, and its pictures are
// checked pixel by pixel, so the pixel rules here are exact and deterministic:
//
// - Lines are our own Bresenham, no antialiasing; a line includes its start pixel and
//   excludes its end pixel, in every direction. The pixel for major-axis step i is the
//   one nearest the ideal line, a tie going in the direction of travel.
// - Shapes take a bounding rectangle whose right and bottom edges are excluded. With a
//   pen, the outermost ring of the shape is the outline and the rest is the brush's;
//   with the null pen the brush fills a shape one pixel smaller on the right and at the
//   bottom, as GDI does.
// - Polygons fill the pixels inside (even-odd rule; a pixel exactly on a left or top
//   edge is inside, on a right or bottom edge outside), then the pen draws the closed
//   outline as lines, every vertex included.
// - In invert mode (GDI's R2_NOT) pen and brush invert the RGB bytes under them instead
//   of painting; each line inverts its own pixels, so where two lines cross the pixel is
//   inverted twice and returns to its value.
// - Text goes through Pango/Cairo into the same memory, antialiased; it is the one
//   drawing that is not pixel-exact across font versions.
//
// Coordinates are logical: logical (x, y) is pixel (x - origin.x, y - origin.y) of the
// buffer, as a memory DC whose window origin is set to the top left of the area it
// holds. Everything is clipped to the buffer and to the clip rectangle.
//
// The defaults are GDI's: black solid pen, white brush, black text, opaque text on a
// white background, copy mode, current position (0, 0).
#pragma once

#include <span>
#include <string_view>

#include "platform/pixel_buffer.h"
#include "platform/pixel_rect.h"

namespace plat {

enum class PenStyle {
    Solid,
    Dash,  // 18 pixels on, 6 off, restarting with every line; rectangle and ellipse
           // outlines stay solid (the programs dash only lines)
    Null,  // draws nothing
};

struct Pen {
    PenStyle style = PenStyle::Solid;
    Colour colour = 0;
    static Pen Solid(Colour c) { return {PenStyle::Solid, c}; }
    static Pen Dashed(Colour c) { return {PenStyle::Dash, c}; }
    static Pen None() { return {PenStyle::Null, 0}; }
    bool operator==(const Pen&) const = default;
};

struct Brush {
    bool null = false;
    Colour colour = Rgb(255, 255, 255);
    static Brush Solid(Colour c) { return {false, c}; }
    static Brush None() { return {true, 0}; }
    bool operator==(const Brush&) const = default;
};

enum class DrawMode {
    Copy,    // R2_COPYPEN
    Invert,  // R2_NOT: the pen and brush colours are ignored
};

class Canvas {
public:
    // The canvas draws into `target`, which must outlive it.
    explicit Canvas(PixelBuffer& target);

    PixelBuffer& Target() { return target_; }

    // Logical point `origin` becomes pixel (0, 0). The clip rectangle stays on the same
    // pixels.
    void SetWindowOrigin(Point origin);
    Point WindowOrigin() const { return origin_; }

    // In logical coordinates; drawing is always cut to the buffer as well. ResetClip:
    // the whole buffer, whatever its size later.
    void SetClip(const Rect& clip);
    void ResetClip();
    Rect Clip() const;

    // The setters answer the previous value, so drawing code can restore it.
    Pen SetPen(const Pen& pen);
    Pen GetPen() const { return pen_; }
    Brush SetBrush(const Brush& brush);
    Brush GetBrush() const { return brush_; }
    DrawMode SetDrawMode(DrawMode mode);
    DrawMode GetDrawMode() const { return mode_; }
    Colour SetTextColour(Colour c);
    Colour GetTextColour() const { return textColour_; }
    // The background colour behind opaque text.
    Colour SetBackgroundColour(Colour c);
    Colour GetBackgroundColour() const { return backgroundColour_; }
    // True: text leaves the pixels between its glyphs alone (GDI's TRANSPARENT mode).
    bool SetTransparentText(bool transparent);
    bool GetTransparentText() const { return transparentText_; }

    // Answers the old current position.
    Point MoveTo(Point p);
    Point CurrentPosition() const { return position_; }
    // From the current position to p, excluding p; p becomes the current position.
    void LineTo(Point p);
    // Lines through the points in turn, each excluding its end; the current position is
    // neither used nor changed.
    void Polyline(std::span<const Point> points);

    // Always paints (the pen and mode do not apply), as GDI's SetPixel.
    bool SetPixel(Point p, Colour c);
    Colour GetPixel(Point p) const;

    void Rectangle(const Rect& r);
    void Ellipse(const Rect& r);
    void Polygon(std::span<const Point> points);
    // Paints the rectangle in the colour whatever the pen, brush and mode.
    void FillRect(const Rect& r, Colour c);

    // Copies `from` (pixels of src) so that its top left lands on logical point `to`
    // (BitBlt with SRCCOPY). Parts of `from` outside src are not copied. src may be the
    // target itself.
    void CopyRect(Point to, const PixelBuffer& src, const Rect& from);
    // Nearest-neighbour stretch of `from` (pixels of src) onto the logical rectangle
    // `to`. The fixed mapping: destination pixel (dx, dy), counted from the top left of
    // `to`, takes source pixel (from.left + floor(dx * from.Width() / to.Width()),
    // from.top + floor(dy * from.Height() / to.Height())). Nothing is drawn when either
    // rectangle is empty; pixels whose source lies outside src are left alone. src may
    // be the target itself.
    void StretchCopy(const Rect& to, const PixelBuffer& src, const Rect& from);

    // UTF-8 text with the top left of its line at logical p, in the fixed UI font.
    void TextOut(Point p, std::string_view utf8);
    // Width and height of the text's line box in the UI font.
    Size TextExtent(std::string_view utf8) const;

    // The fixed UI font, as a Pango font description.
    static constexpr const char* kUiFont = "DejaVu Sans 11px";

private:
    void PlotPen(int px, int py);  // device pixel, already clipped
    void PlotBrush(int px, int py);
    void DrawLine(Point from, Point to);
    Rect DeviceClip() const;
    void FinishCairoDrawing(const Rect& deviceArea);

    PixelBuffer& target_;
    Point origin_{};
    Rect clip_{};  // device pixels, as set
    bool hasClip_ = false;
    Pen pen_{};
    Brush brush_{};
    DrawMode mode_ = DrawMode::Copy;
    Colour textColour_ = 0;
    Colour backgroundColour_ = Rgb(255, 255, 255);
    bool transparentText_ = false;
    Point position_{};
};

}  // namespace plat
