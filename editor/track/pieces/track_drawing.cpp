#include "editor/track/pieces/track_drawing.h"

#include <algorithm>
#include <cmath>

namespace tilvane {
namespace {

// GDI's dash: 18 pixels on, 6 off, counted along the line's major axis.
constexpr double kDashPeriod = 24.0;
constexpr double kMarginPixels = 2.0;
constexpr double kPixelLimit = double(1 << 30);
// No drawn part of a long line spans more than about this many pixels.
constexpr double kMaxPartPixels = 32000.0;

int ToPixel(double v) {
    return int(std::trunc(std::clamp(v, -kPixelLimit, kPixelLimit)));
}

// n = int(length / (metres per pixel * 32000)) + 1, and 1 when that overflows an int.
int PartCount(double length, double metresPerPixel) {
    const double n = length / (metresPerPixel * kMaxPartPixels);
    if (!(n >= 0) || n >= 2147483647.0) return 1;
    return int(n) + 1;
}

}  // namespace

bool ClipSegment(double ax, double ay, double bx, double by, double xmin, double ymin, double xmax,
                 double ymax, double& t0, double& t1) {
    if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by))
        return false;
    const double dx = bx - ax, dy = by - ay;
    double lo = 0, hi = 1;
    // Each edge as p t <= q.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {ax - xmin, xmax - ax, ay - ymin, ymax - ay};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;  // parallel to this edge and outside it
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0) {
            lo = std::max(lo, r);
        } else {
            hi = std::min(hi, r);
        }
        if (lo > hi) return false;
    }
    t0 = lo;
    t1 = hi;
    return true;
}

namespace {

// The world rectangle a line may show in: the caller's, cut to the canvas's clip, and
// grown by the margin. False when nothing can show.
bool PlanClipRect(const plat::Canvas& dc, const ViewTransform& view, const DRect& viewRect,
                  DRect& r) {
    if (!view.Usable()) return false;
    r = viewRect;
    r.Normalize();
    // The canvas's own clip bounds what can show too, whatever rectangle the caller
    // passed.
    const plat::Rect clip = dc.Clip();
    double cx0, cz0, cx1, cz1;
    ScreenPointToWorld(clip.left, clip.bottom, view, cx0, cz0);
    ScreenPointToWorld(clip.right, clip.top, view, cx1, cz1);
    const double margin = kMarginPixels * view.metresPerPixel;
    r = {std::max(r.x0, std::min(cx0, cx1)) - margin, std::max(r.y0, std::min(cz0, cz1)) - margin,
         std::min(r.x1, std::max(cx0, cx1)) + margin, std::min(r.y1, std::max(cz0, cz1)) + margin};
    return r.x0 <= r.x1 && r.y0 <= r.y1;
}

bool DrawClipped(plat::Canvas& dc, const ViewTransform& view, const DRect& r, PlanPoint a,
                 PlanPoint b) {
    double t0 = 0, t1 = 1;
    if (!ClipSegment(a.x, a.z, b.x, b.z, r.x0, r.y0, r.x1, r.y1, t0, t1)) return false;
    if (t0 > 0 && dc.GetPen().style == plat::PenStyle::Dash) {
        // The pixels along the major axis from the true start to the clipped one, cut
        // back to a whole number of dash periods.
        const double major =
            std::max(std::fabs(b.x - a.x), std::fabs(b.z - a.z)) / view.metresPerPixel;
        if (major > 0) t0 = std::floor(t0 * major / kDashPeriod) * kDashPeriod / major;
    }
    const double dx = b.x - a.x, dz = b.z - a.z;
    const PlanPoint from{a.x + t0 * dx, a.z + t0 * dz};
    const PlanPoint to = t1 >= 1 ? b : PlanPoint{a.x + t1 * dx, a.z + t1 * dz};
    dc.MoveTo(WorldPointToScreen(from.x, from.z, view));
    dc.LineTo(WorldPointToScreen(to.x, to.z, view));
    return true;
}

}  // namespace

bool DrawPlanLine(plat::Canvas& dc, const ViewTransform& view, const DRect& viewRect, PlanPoint a,
                  PlanPoint b) {
    DRect r;
    return PlanClipRect(dc, view, viewRect, r) && DrawClipped(dc, view, r, a, b);
}

void DrawPlanLineInParts(plat::Canvas& dc, const ViewTransform& view, const DRect& viewRect,
                         PlanPoint a, PlanPoint b, double length) {
    const int n = PartCount(length, view.metresPerPixel);
    const double dx = b.x - a.x, dz = b.z - a.z;
    for (int i = 0; i < n; ++i) {
        const PlanPoint p0{a.x + dx * i / n, a.z + dz * i / n};
        const PlanPoint p1 =
            i + 1 == n ? b : PlanPoint{a.x + dx * (i + 1) / n, a.z + dz * (i + 1) / n};
        DRect part, overlap;
        DRect::Set(part, p0.x, p0.z, p1.x, p1.z);
        part.Normalize();
        DRect::Inflate(part, 0.1, 0.1);
        if (!DRect::Intersect(overlap, part, viewRect)) continue;
        DrawPlanLine(dc, view, viewRect, p0, p1);
    }
}

void DrawPlanPolyline(plat::Canvas& dc, const ViewTransform& view, const DRect& viewRect,
                      std::span<const PlanPoint> points) {
    DRect r;
    if (points.size() < 2 || !PlanClipRect(dc, view, viewRect, r)) return;
    for (std::size_t i = 1; i < points.size(); ++i)
        DrawClipped(dc, view, r, points[i - 1], points[i]);
}

void DrawPixelLine(plat::Canvas& dc, const plat::Rect& clip, double x0, double y0, double x1,
                   double y1) {
    const plat::Rect c = clip.Normalized();
    double t0 = 0, t1 = 1;
    if (!ClipSegment(x0, y0, x1, y1, c.left - kMarginPixels, c.top - kMarginPixels,
                     c.right + kMarginPixels, c.bottom + kMarginPixels, t0, t1))
        return;
    const double dx = x1 - x0, dy = y1 - y0;
    dc.MoveTo({ToPixel(x0 + t0 * dx), ToPixel(y0 + t0 * dy)});
    dc.LineTo({ToPixel(t1 >= 1 ? x1 : x0 + t1 * dx), ToPixel(t1 >= 1 ? y1 : y0 + t1 * dy)});
}

}  // namespace tilvane
