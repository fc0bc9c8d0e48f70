#include "platform/canvas.h"

#include <cairo.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <pango/pangocairo.h>

namespace plat {

namespace {

using i64 = std::int64_t;

// GDI keeps coordinates within 27 bits; shapes beyond that are refused rather than
// letting the exact integer arithmetic below overflow.
constexpr i64 kCoordLimit = i64(1) << 27;

bool InLimit(i64 v) {
    return v > -kCoordLimit && v < kCoordLimit;
}

i64 FloorDiv(i64 a, i64 b) {  // b > 0
    i64 q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}
i64 CeilDiv(i64 a, i64 b) {
    return -FloorDiv(-a, b);
}  // b > 0

i64 ISqrt(i64 v) {  // floor(sqrt(v)), v >= 0
    i64 r = i64(std::sqrt(double(v)));
    while (r > 0 && r * r > v) --r;
    while ((r + 1) * (r + 1) <= v) ++r;
    return r;
}

constexpr std::uint32_t kRgbMask = 0x00FFFFFF;

// A Pango layout of the text in the UI font, for a Cairo context.
PangoLayout* MakeLayout(cairo_t* cr, std::string_view utf8) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string(Canvas::kUiFont);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    // Pango requires valid UTF-8; a bad byte from a file becomes U+FFFD instead.
    if (g_utf8_validate(utf8.data(), gssize(utf8.size()), nullptr)) {
        pango_layout_set_text(layout, utf8.data(), int(utf8.size()));
    } else {
        gchar* valid = g_utf8_make_valid(utf8.data(), gssize(utf8.size()));
        pango_layout_set_text(layout, valid, -1);
        g_free(valid);
    }
    return layout;
}

}  // namespace

Canvas::Canvas(PixelBuffer& target) : target_(target) {}

void Canvas::SetWindowOrigin(Point origin) {
    origin_ = origin;
}

void Canvas::SetClip(const Rect& clip) {
    const Rect c = clip.Normalized();
    auto device = [](i64 v) { return int(std::clamp<i64>(v, INT_MIN, INT_MAX)); };
    clip_ = {device(i64(c.left) - origin_.x), device(i64(c.top) - origin_.y),
             device(i64(c.right) - origin_.x), device(i64(c.bottom) - origin_.y)};
    hasClip_ = true;
}

void Canvas::ResetClip() {
    hasClip_ = false;
}

Rect Canvas::Clip() const {
    return DeviceClip().Offset(origin_.x, origin_.y);
}

// The clip cut to the buffer as it is now, so a buffer resized under the canvas is
// never written past its end.
Rect Canvas::DeviceClip() const {
    const Rect whole{0, 0, target_.Width(), target_.Height()};
    return hasClip_ ? clip_.Intersect(whole) : whole;
}

Pen Canvas::SetPen(const Pen& pen) {
    return std::exchange(pen_, pen);
}
Brush Canvas::SetBrush(const Brush& brush) {
    return std::exchange(brush_, brush);
}
DrawMode Canvas::SetDrawMode(DrawMode mode) {
    return std::exchange(mode_, mode);
}
Colour Canvas::SetTextColour(Colour c) {
    return std::exchange(textColour_, c);
}
Colour Canvas::SetBackgroundColour(Colour c) {
    return std::exchange(backgroundColour_, c);
}
bool Canvas::SetTransparentText(bool t) {
    return std::exchange(transparentText_, t);
}

void Canvas::PlotPen(int px, int py) {
    std::uint32_t& p = target_.Pixels32()[std::size_t(py) * target_.Width() + px];
    p = mode_ == DrawMode::Invert ? (p ^ kRgbMask) : PixelFromColour(pen_.colour);
}

void Canvas::PlotBrush(int px, int py) {
    std::uint32_t& p = target_.Pixels32()[std::size_t(py) * target_.Width() + px];
    p = mode_ == DrawMode::Invert ? (p ^ kRgbMask) : PixelFromColour(brush_.colour);
}

Point Canvas::MoveTo(Point p) {
    return std::exchange(position_, p);
}

void Canvas::LineTo(Point p) {
    DrawLine(position_, p);
    position_ = p;
}

void Canvas::Polyline(std::span<const Point> points) {
    for (std::size_t i = 1; i < points.size(); ++i) DrawLine(points[i - 1], points[i]);
}

// Bresenham in closed form: at major-axis step i the minor offset is
// round(i * minor / major), a tie rounding away from the start. The closed form lets a
// line far outside the buffer be clipped to the steps that can be visible, so even a
// line across the whole int range costs no more than the buffer's size.
void Canvas::DrawLine(Point from, Point to) {
    const Rect clip = DeviceClip();
    if (pen_.style == PenStyle::Null || clip.IsEmpty()) return;
    const i64 x0 = i64(from.x) - origin_.x, y0 = i64(from.y) - origin_.y;
    const i64 dx = i64(to.x) - from.x, dy = i64(to.y) - from.y;
    const i64 adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const bool xMajor = adx >= ady;
    const i64 n = xMajor ? adx : ady;  // pixels drawn: the end pixel is excluded
    if (n == 0) return;
    const i64 major0 = xMajor ? x0 : y0, minor0 = xMajor ? y0 : x0;
    const i64 majorStep = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const i64 minorStep = (xMajor ? dy : dx) < 0 ? -1 : 1;
    const i64 aMinor = xMajor ? ady : adx;
    const i64 lo = xMajor ? clip.left : clip.top, hi = (xMajor ? clip.right : clip.bottom) - 1;
    const i64 minorLo = xMajor ? clip.top : clip.left;
    const i64 minorHi = (xMajor ? clip.bottom : clip.right) - 1;
    // Steps i whose major coordinate major0 + i * majorStep lies in [lo, hi].
    i64 first = majorStep > 0 ? lo - major0 : major0 - hi;
    i64 last = majorStep > 0 ? hi - major0 : major0 - lo;
    first = std::max<i64>(first, 0);
    last = std::min<i64>(last, n - 1);
    for (i64 i = first; i <= last; ++i) {
        if (pen_.style == PenStyle::Dash && i % 24 >= 18) continue;
        const __int128 num = __int128(2) * i * aMinor + n;
        const i64 offset = i64(num / (__int128(2) * n));
        const i64 minor = minor0 + minorStep * offset;
        if (minor < minorLo || minor > minorHi) continue;
        const i64 major = major0 + majorStep * i;
        xMajor ? PlotPen(int(major), int(minor)) : PlotPen(int(minor), int(major));
    }
}

bool Canvas::SetPixel(Point p, Colour c) {
    const Rect clip = DeviceClip();
    const i64 x = i64(p.x) - origin_.x, y = i64(p.y) - origin_.y;
    if (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom) return false;
    return target_.SetPixel(int(x), int(y), c);
}

Colour Canvas::GetPixel(Point p) const {
    const i64 x = i64(p.x) - origin_.x, y = i64(p.y) - origin_.y;
    if (x < 0 || y < 0 || x >= target_.Width() || y >= target_.Height()) return kInvalidColour;
    return target_.GetPixel(int(x), int(y));
}

void Canvas::FillRect(const Rect& r, Colour c) {
    const Rect clip = DeviceClip();
    Rect n = r.Normalized();
    const i64 l = std::max<i64>(i64(n.left) - origin_.x, clip.left);
    const i64 t = std::max<i64>(i64(n.top) - origin_.y, clip.top);
    const i64 rr = std::min<i64>(i64(n.right) - origin_.x, clip.right);
    const i64 b = std::min<i64>(i64(n.bottom) - origin_.y, clip.bottom);
    const std::uint32_t word = PixelFromColour(c);
    for (i64 y = t; y < b; ++y) {
        std::uint32_t* row = target_.Pixels32() + std::size_t(y) * target_.Width();
        std::fill(row + l, row + std::max(l, rr), word);
    }
}

// Shapes are walked row by row as spans [x0, x1) of device pixels. With a pen, a pixel
// of the shape is outline when a 4-neighbour lies outside the shape.
namespace {

struct Span {
    i64 x0 = 0, x1 = 0;  // empty when x1 <= x0
    bool Has(i64 x) const { return x >= x0 && x < x1; }
};

template <class SpanOf>
void DrawShape(i64 top, i64 bottom, SpanOf spanOf, bool withPen, bool withBrush, const Rect& clip,
               auto plotPen, auto plotBrush) {
    const i64 y0 = std::max<i64>(top, clip.top), y1 = std::min<i64>(bottom, clip.bottom);
    for (i64 y = y0; y < y1; ++y) {
        const Span s = spanOf(y);
        const i64 x0 = std::max<i64>(s.x0, clip.left), x1 = std::min<i64>(s.x1, clip.right);
        if (x0 >= x1) continue;
        if (!withPen) {
            for (i64 x = x0; x < x1; ++x) plotBrush(int(x), int(y));
            continue;
        }
        const Span above = y > top ? spanOf(y - 1) : Span{};
        const Span below = y + 1 < bottom ? spanOf(y + 1) : Span{};
        for (i64 x = x0; x < x1; ++x) {
            const bool edge = x == s.x0 || x == s.x1 - 1 || !above.Has(x) || !below.Has(x);
            if (edge) {
                plotPen(int(x), int(y));
            } else if (withBrush) {
                plotBrush(int(x), int(y));
            }
        }
    }
}

}  // namespace

void Canvas::Rectangle(const Rect& r) {
    const Rect clip = DeviceClip();
    const bool withPen = pen_.style != PenStyle::Null, withBrush = !brush_.null;
    if (!withPen && !withBrush) return;
    Rect n = r.Normalized();
    i64 l = i64(n.left) - origin_.x, t = i64(n.top) - origin_.y;
    i64 rr = i64(n.right) - origin_.x, b = i64(n.bottom) - origin_.y;
    if (!withPen) --rr, --b;  // GDI: no outline, one pixel less on the right and bottom
    if (rr <= l || b <= t) return;
    DrawShape(
        t, b,
        [&](i64) {
            return Span{l, rr};
        },
        withPen, withBrush, clip, [this](int x, int y) { PlotPen(x, y); },
        [this](int x, int y) { PlotBrush(x, y); });
}

void Canvas::Ellipse(const Rect& r) {
    const Rect clip = DeviceClip();
    const bool withPen = pen_.style != PenStyle::Null, withBrush = !brush_.null;
    if (!withPen && !withBrush) return;
    Rect n = r.Normalized();
    i64 l = i64(n.left) - origin_.x, t = i64(n.top) - origin_.y;
    i64 rr = i64(n.right) - origin_.x, b = i64(n.bottom) - origin_.y;
    if (!withPen) --rr, --b;
    if (rr <= l || b <= t) return;
    if (!InLimit(l) || !InLimit(t) || !InLimit(rr) || !InLimit(b)) return;
    // The ellipse inscribed in the box [l, rr) x [t, b); a pixel belongs to it when its
    // centre lies inside or on the curve. In doubled coordinates relative to the centre,
    // X = 2x + 1 - (l + rr), Y = 2y + 1 - (t + b): X^2 h^2 + Y^2 w^2 <= w^2 h^2.
    const i64 w = rr - l, h = b - t;
    const __int128 w2 = __int128(w) * w, h2 = __int128(h) * h;
    auto spanOf = [&](i64 y) -> Span {
        const i64 Y = 2 * y + 1 - (t + b);
        const __int128 k = w2 * h2 - __int128(Y) * Y * w2;
        if (k < 0) return {};
        const i64 lim = ISqrt(i64(k / h2));  // |X| <= lim
        return {CeilDiv(l + rr - 1 - lim, 2), FloorDiv(l + rr - 1 + lim, 2) + 1};
    };
    DrawShape(
        t, b, spanOf, withPen, withBrush, clip, [this](int x, int y) { PlotPen(x, y); },
        [this](int x, int y) { PlotBrush(x, y); });
}

void Canvas::Polygon(std::span<const Point> points) {
    const Rect clip = DeviceClip();
    if (points.size() < 2) return;
    for (const Point& p : points)
        if (!InLimit(i64(p.x) - origin_.x) || !InLimit(i64(p.y) - origin_.y)) return;
    if (!brush_.null && points.size() >= 3 && !clip.IsEmpty()) {
        i64 top = kCoordLimit, bottom = -kCoordLimit;
        for (const Point& p : points) {
            top = std::min<i64>(top, i64(p.y) - origin_.y);
            bottom = std::max<i64>(bottom, i64(p.y) - origin_.y);
        }
        std::vector<i64> cuts;
        for (i64 y = std::max<i64>(top, clip.top); y < std::min<i64>(bottom, clip.bottom); ++y) {
            // Pixel centres sit on the integer coordinates, as the lines' pixels do, so
            // outline and fill meet without gaps. An edge counts on rows from its upper
            // end (included) to its lower end (excluded); pixel x is inside when
            // xa <= x < xb, that is ceil(xa) <= x < ceil(xb), computed exactly.
            cuts.clear();
            for (std::size_t i = 0; i < points.size(); ++i) {
                const Point& a = points[i];
                const Point& c = points[(i + 1) % points.size()];
                i64 ax = i64(a.x) - origin_.x, ay = i64(a.y) - origin_.y;
                i64 cx = i64(c.x) - origin_.x, cy = i64(c.y) - origin_.y;
                if (ay == cy) continue;
                if (ay > cy) std::swap(ax, cx), std::swap(ay, cy);
                if (y < ay || y >= cy) continue;
                const i64 ddx = cx - ax, ddy = cy - ay;  // ddy > 0
                cuts.push_back(CeilDiv(ax * ddy + (y - ay) * ddx, ddy));
            }
            std::sort(cuts.begin(), cuts.end());
            for (std::size_t i = 0; i + 1 < cuts.size(); i += 2) {
                const i64 x0 = std::max<i64>(cuts[i], clip.left);
                const i64 x1 = std::min<i64>(cuts[i + 1], clip.right);
                for (i64 x = x0; x < x1; ++x) PlotBrush(int(x), int(y));
            }
        }
    }
    for (std::size_t i = 0; i < points.size(); ++i)
        DrawLine(points[i], points[(i + 1) % points.size()]);
}

void Canvas::CopyRect(Point to, const PixelBuffer& src, const Rect& from) {
    const Rect clip = DeviceClip();
    if (from.IsEmpty() || src.Empty()) return;
    // Source part inside src, and where it lands in device pixels.
    i64 sl = std::max(from.left, 0), st = std::max(from.top, 0);
    i64 sr = std::min(from.right, src.Width()), sb = std::min(from.bottom, src.Height());
    i64 dl = i64(to.x) - origin_.x + (sl - from.left), dt = i64(to.y) - origin_.y + (st - from.top);
    // Clip the destination and move the source with it.
    if (dl < clip.left) sl += clip.left - dl, dl = clip.left;
    if (dt < clip.top) st += clip.top - dt, dt = clip.top;
    sr = std::min<i64>(sr, sl + (clip.right - dl));
    sb = std::min<i64>(sb, st + (clip.bottom - dt));
    if (sr <= sl || sb <= st) return;
    const std::size_t rowBytes = std::size_t(sr - sl) * PixelBuffer::kBytesPerPixel;
    std::vector<std::uint8_t> staging;
    const bool self = &src == &target_;
    if (self) {  // overlapping copy within one buffer: read everything first
        staging.resize(rowBytes * std::size_t(sb - st));
        for (i64 y = st; y < sb; ++y)
            std::copy_n(src.Row(int(y)) + sl * 4, rowBytes, staging.data() + (y - st) * rowBytes);
    }
    for (i64 y = st; y < sb; ++y) {
        const std::uint8_t* in =
            self ? staging.data() + (y - st) * rowBytes : src.Row(int(y)) + sl * 4;
        std::copy_n(in, rowBytes, target_.Row(int(dt + y - st)) + dl * 4);
    }
}

void Canvas::StretchCopy(const Rect& to, const PixelBuffer& src, const Rect& from) {
    const Rect clip = DeviceClip();
    if (to.IsEmpty() || from.IsEmpty() || src.Empty()) return;
    if (&src == &target_) {  // reading and writing one buffer: stretch from a copy
        const PixelBuffer copy = src;
        StretchCopy(to, copy, from);
        return;
    }
    const i64 dl = i64(to.left) - origin_.x, dt = i64(to.top) - origin_.y;
    const i64 dw = i64(to.right) - to.left, dh = i64(to.bottom) - to.top;
    const i64 sw = i64(from.right) - from.left, sh = i64(from.bottom) - from.top;
    const i64 x0 = std::max<i64>(dl, clip.left), x1 = std::min<i64>(dl + dw, clip.right);
    const i64 y0 = std::max<i64>(dt, clip.top), y1 = std::min<i64>(dt + dh, clip.bottom);
    if (x0 >= x1 || y0 >= y1) return;
    std::vector<i64> column(std::size_t(x1 - x0));
    for (i64 x = x0; x < x1; ++x) column[x - x0] = from.left + (x - dl) * sw / dw;
    const std::uint32_t* in = src.Pixels32();
    for (i64 y = y0; y < y1; ++y) {
        const i64 sy = from.top + (y - dt) * sh / dh;
        if (sy < 0 || sy >= src.Height()) continue;
        std::uint32_t* out = target_.Pixels32() + std::size_t(y) * target_.Width();
        const std::uint32_t* srow = in + std::size_t(sy) * src.Width();
        for (i64 x = x0; x < x1; ++x) {
            const i64 sx = column[x - x0];
            if (sx >= 0 && sx < src.Width()) out[x] = srow[sx];
        }
    }
}

// Cairo may set the unused fourth byte of the RGB24 pixels it touches; the rest of the
// program keeps it 0, so buffers compare equal byte for byte.
void Canvas::FinishCairoDrawing(const Rect& area) {
    const Rect clip = DeviceClip();
    const Rect a = area.Intersect(clip);
    for (int y = a.top; y < a.bottom; ++y) {
        std::uint32_t* row = target_.Pixels32() + std::size_t(y) * target_.Width();
        for (int x = a.left; x < a.right; ++x) row[x] &= kRgbMask;
    }
}

void Canvas::TextOut(Point p, std::string_view utf8) {
    const Rect clip = DeviceClip();
    if (utf8.empty() || clip.IsEmpty()) return;
    const i64 px = i64(p.x) - origin_.x, py = i64(p.y) - origin_.y;
    if (!InLimit(px) || !InLimit(py)) return;
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        target_.Data(), CAIRO_FORMAT_RGB24, target_.Width(), target_.Height(), target_.Stride());
    cairo_t* cr = cairo_create(surface);
    PangoLayout* layout = MakeLayout(cr, utf8);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    const Rect box{int(px), int(py), int(px + w), int(py + h)};
    if (!transparentText_) FillRect(box.Offset(origin_.x, origin_.y), backgroundColour_);
    if (cairo_status(cr) == CAIRO_STATUS_SUCCESS) {
        cairo_rectangle(cr, clip.left, clip.top, clip.Width(), clip.Height());
        cairo_clip(cr);
        cairo_set_source_rgb(cr, GetRValue(textColour_) / 255.0, GetGValue(textColour_) / 255.0,
                             GetBValue(textColour_) / 255.0);
        cairo_move_to(cr, double(px), double(py));
        pango_cairo_show_layout(cr, layout);
        cairo_surface_flush(surface);
    }
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    // Glyphs may reach a little outside the line box (italics, accents).
    FinishCairoDrawing({box.left - h, box.top - h, box.right + h, box.bottom + h});
}

Size Canvas::TextExtent(std::string_view utf8) const {
    // Measured on a scratch surface of the same format, so the font options (and with
    // them the metrics) are those TextOut gets.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    cairo_t* cr = cairo_create(surface);
    PangoLayout* layout = MakeLayout(cr, utf8);
    Size size;
    pango_layout_get_pixel_size(layout, &size.cx, &size.cy);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return size;
}

}  // namespace plat

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig keeps its configuration and font caches for the life of the process and
// never frees them; without this every program that draws text would report them as
// leaks under LeakSanitizer.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
#endif
