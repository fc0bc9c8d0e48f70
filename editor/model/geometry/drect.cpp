/*
 * Static helpers on world-plan rectangles that return the int flags their callers test, plus an
 * in-place normalisation.
 */
#include "editor/model/geometry/drect.h"

#include <algorithm>
#include <utility>

namespace tilvane {

int DRect::Set(DRect& out, double nx0, double ny0, double nx1, double ny1) {
    out = {nx0, ny0, nx1, ny1};
    return 1;
}

int DRect::SetEmpty(DRect& out) {
    out = {};
    return 1;
}

int DRect::Copy(DRect& out, const DRect& r) {
    out = r;
    return 1;
}

bool DRect::IsEmpty(const DRect& r) {
    return r.x1 - r.x0 <= 0 || r.y1 - r.y0 <= 0;
}

int DRect::Inflate(DRect& r, double dx, double dy) {
    r.x0 -= dx;
    r.x1 += dx;
    r.y0 -= dy;
    r.y1 += dy;
    return 1;
}

int DRect::PtIn(const DRect& r, double x, double y) {
    return r.x0 <= x && x <= r.x1 && r.y0 <= y && y <= r.y1 ? 1 : 0;
}

void DRect::ExpandToPoint(DRect& r, double x, double y) {
    if (IsEmpty(r)) {
        // A first point into an empty rectangle starts a 0.1 × 0.1 square, so the box is not empty
        // and later points grow it.
        r = {x, y, x + 0.1, y + 0.1};
        return;
    }
    r.y0 = std::min(r.y0, y);
    r.y1 = std::max(r.y1, y);
    r.x0 = std::min(r.x0, x);
    r.x1 = std::max(r.x1, x);
}

int DRect::Intersect(DRect& out, const DRect& a, const DRect& b) {
    if (IsEmpty(a) || IsEmpty(b)) return 0;
    // Through a temporary, so out may be a or b.
    const DRect r{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1),
                  std::min(a.y1, b.y1)};
    out = r;
    // Touching rectangles give a zero-width overlap and answer 1. Disjoint ones answer 0, but out
    // has still been written with inverted edges.
    return out.x1 - out.x0 >= 0 && out.y1 - out.y0 >= 0 ? 1 : 0;
}

int DRect::Union(DRect& out, const DRect& a, const DRect& b) {
    const bool aEmpty = IsEmpty(a);
    const bool bEmpty = IsEmpty(b);
    if (aEmpty && bEmpty) return 0;
    if (aEmpty) {
        out = b;
    } else if (bEmpty) {
        out = a;
    } else {
        // A temporary again, so out may alias a or b.
        const DRect r{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1),
                      std::max(a.y1, b.y1)};
        out = r;
    }
    return 1;
}

void DRect::Normalize() {
    // Each axis is swapped on its own, so only the reversed one changes.
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
}

}  // namespace tilvane
