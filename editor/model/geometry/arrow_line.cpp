/*
 * Computes an arrowhead in single precision from a shaft's tail and head, a head width and an
 * angle, and draws the shaft and head on a canvas. DrawArrowLine takes the canvas's current
 * position as the tail and leaves the current position at the head.
 */
#include "editor/model/geometry/arrow_line.h"

#include <cmath>

namespace tilvane {
namespace {

// Truncation toward zero that refuses values an int cannot hold, which a degenerate
// angle (tan near 0) would produce.
bool Trunc(float v, int& out) {
    // The limits are the first float at or above 2^31 and the first float below -2^31, so every
    // value accepted truncates into int range; NaN and infinity are refused.
    if (!std::isfinite(v) || v >= 2147483648.0f || v <= -2147483904.0f) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

ArrowShape ComputeArrowShape(ArrowPoint tail, ArrowPoint head, const ArrowParams& params) {
    ArrowShape shape;
    const float dx = static_cast<float>(head.x) - static_cast<float>(tail.x);
    const float dy = static_cast<float>(head.y) - static_cast<float>(tail.y);
    const float len = std::sqrt(dx * dx + dy * dy);
    if (!(len > 0)) return shape;  // the divisions below have no finite result

    const float width = static_cast<float>(params.width);
    // The factors 2 and 0.5 cancel, so the base lies width / tan(angle) before the head. Example:
    // width 10, angle pi/4, a shaft 100 long along x gives k1 0.1 and k2 0.05. The base is then 10
    // pixels back, and the corners are 5 pixels either side.
    const float k1 = width / (2.0f * 0.5f * std::tan(params.angle) * len);
    const float k2 = width / (2.0f * len);

    ArrowShape s;
    if (!Trunc(static_cast<float>(head.x) - k1 * dx, s.base.x) ||
        !Trunc(static_cast<float>(head.y) - k1 * dy, s.base.y))
        return shape;
    // The corners are offset from the truncated base, not from the exact one.
    const float bx = static_cast<float>(s.base.x);
    const float by = static_cast<float>(s.base.y);
    if (!Trunc(bx - k2 * dy, s.p1.x) || !Trunc(by + k2 * dx, s.p1.y) ||
        !Trunc(bx + k2 * dy, s.p2.x) || !Trunc(by - k2 * dx, s.p2.y))
        return shape;
    s.hasHead = true;
    return s;
}

void DrawArrowLine(plat::Canvas& dc, ArrowPoint head, const ArrowParams& params) {
    // MoveTo returns the previous position; the move back on the next step restores it as the
    // tail.
    const ArrowPoint tail = dc.MoveTo({0, 0});
    const ArrowShape shape = ComputeArrowShape(tail, head, params);
    dc.MoveTo(tail);
    if (!shape.hasHead) {
        dc.LineTo(head);
        return;
    }
    if (params.filled != 0) {
        dc.LineTo(head);
        const ArrowPoint corners[] = {head, shape.p1, shape.p2};
        dc.Polygon(corners);
    } else {
        // The shaft stops at the base; the head is a closed outline.
        dc.LineTo(shape.base);
        dc.LineTo(shape.p1);
        dc.LineTo(head);
        dc.LineTo(shape.p2);
        dc.LineTo(shape.base);
    }
    // Leaves the current position at the head whichever branch drew.
    dc.MoveTo(head);
}

void DrawArrowLineXY(plat::Canvas& dc, int x, int y, const ArrowParams& params) {
    DrawArrowLine(dc, ArrowPoint{x, y}, params);
}

}  // namespace tilvane
