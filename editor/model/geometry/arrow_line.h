// A line from the drawing target's current position to a head point, ending in an
// arrowhead; the track-node drawing uses it with width 10, angle pi/4, not filled.
#pragma once

#include <cstdint>

#include "platform/canvas.h"
#include "platform/pixel_rect.h"

namespace tilvane {

using ArrowPoint = plat::Point;

struct ArrowParams {
    std::int32_t width = 10;   // pixels across the head at its base
    float angle = 0.7853982f;  // radians between the shaft and each side of the head
    std::uint8_t filled = 0;   // non-zero fills the head
};

// The corners of the head for a shaft from tail to head, computed in single precision
// and truncated toward zero. hasHead is false when the shaft has no length (or the
// parameters give no finite head): then only the shaft is drawn.
struct ArrowShape {
    bool hasHead = false;
    ArrowPoint base;  // on the shaft, width / tan(angle) before the head
    ArrowPoint p1;
    ArrowPoint p2;
};
ArrowShape ComputeArrowShape(ArrowPoint tail, ArrowPoint head, const ArrowParams& params);

// Draws from the current position (the tail) to head with the canvas's pen (and, for a
// filled head, its brush); the current position ends at head.
void DrawArrowLine(plat::Canvas& dc, ArrowPoint head, const ArrowParams& params);
void DrawArrowLineXY(plat::Canvas& dc, int x, int y, const ArrowParams& params);

}  // namespace tilvane
