// A line from the drawing target's current position to a head point, ending in an
// arrowhead; the track-node drawing uses it with width 10, angle pi/4, not filled.
#pragma once

#include <array>
#include <cstdint>

namespace tilvane {

struct ArrowPoint {
    int x = 0;
    int y = 0;
    bool operator==(const ArrowPoint&) const = default;
};

struct ArrowParams {
    std::int32_t width = 10;    // pixels across the head at its base
    float angle = 0.7853982f;   // radians between the shaft and each side of the head
    std::uint8_t filled = 0;    // non-zero fills the head
};

// Where the arrow is drawn, in the device context's terms: a current position, lines
// that end there (end pixel excluded), and a filled triangle with the current pen and
// brush. The drawing code adapts its canvas to this.
class ArrowTarget {
public:
    virtual ~ArrowTarget() = default;
    // Moves the current position and answers the previous one.
    virtual ArrowPoint MoveTo(int x, int y) = 0;
    virtual void LineTo(int x, int y) = 0;
    virtual void FillPolygon(const std::array<ArrowPoint, 3>& corners) = 0;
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

// Draws from the current position (the tail) to head; the current position ends at head.
void DrawArrowLine(ArrowTarget& dc, ArrowPoint head, const ArrowParams& params);
void DrawArrowLineXY(ArrowTarget& dc, int x, int y, const ArrowParams& params);

}  // namespace tilvane
