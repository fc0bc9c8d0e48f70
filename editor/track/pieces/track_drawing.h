// The drawing primitives every track piece uses. The editor zooms in to 0.0005 m per
// pixel while open-ended track runs 100 km, so a piece's line can end 10^8 pixels
// away: every line is clipped in double precision against the visible area first, and
// only the part that can show reaches the integer pixel code.
#pragma once

#include <span>

#include "editor/model/geometry/drect.h"
#include "editor/model/view/view_transform.h"
#include "editor/track/chains/track_piece.h"
#include "platform/canvas.h"

namespace tilvane {

// The part of the segment a + t (b - a) with t0 <= t <= t1 inside the rectangle
// [xmin, xmax] x [ymin, ymax] (Liang-Barsky). False when no part lies inside, or a
// coordinate is not a number.
bool ClipSegment(double ax, double ay, double bx, double by, double xmin, double ymin, double xmax,
                 double ymax, double& t0, double& t1);

// Draws the world line a -> b (plan x, z) with the canvas's pen, through the view
// transform, clipped against the world rectangle `viewRect` and the canvas's clip
// (grown by two pixels so a line leaving the view keeps its last pixels). A dashed line clipped at
// its start is started a whole dash period before the view, so the dashes stay in place as the view
// moves. False when nothing of it lies in the view.
bool DrawPlanLine(plat::Canvas& dc, const ViewTransform& view, const DRect& viewRect, PlanPoint a,
                  PlanPoint b);

// The world line a -> b of a piece of the given length, drawn as DrawPlanLine in parts
// of about 32000 pixels each (one part when that count is beyond an int); a part whose
// rectangle, grown by 0.1 m, misses `viewRect` is skipped. A straight of 100 km at the
// closest zoom would otherwise be one line of 10^8 pixels.
void DrawPlanLineInParts(plat::Canvas& dc, const ViewTransform& view, const DRect& viewRect,
                         PlanPoint a, PlanPoint b, double length);

// Lines through the points in turn, each clipped as DrawPlanLine.
void DrawPlanPolyline(plat::Canvas& dc, const ViewTransform& view, const DRect& viewRect,
                      std::span<const PlanPoint> points);

// Draws the pixel line (x0, y0) -> (x1, y1), given in doubles, clipped against `clip`
// (grown by two pixels) before it becomes integer pixels; coordinates are truncated
// toward zero, as a device context takes them.
void DrawPixelLine(plat::Canvas& dc, const plat::Rect& clip, double x0, double y0, double x1,
                   double y1);

// Selects a pen for one piece's drawing and puts the previous one back afterwards.
class ScopedPen {
public:
    ScopedPen(plat::Canvas& dc, const plat::Pen& pen) : dc_(dc), old_(dc.SetPen(pen)) {}
    ~ScopedPen() { dc_.SetPen(old_); }
    ScopedPen(const ScopedPen&) = delete;
    ScopedPen& operator=(const ScopedPen&) = delete;

private:
    plat::Canvas& dc_;
    plat::Pen old_;
};

}  // namespace tilvane
