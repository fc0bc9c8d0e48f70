// A plan rectangle in world metres: (x0, y0) lower left, (x1, y1) upper right once
// normalised, where x is world x and y is world z.
//
// Empty means x1 - x0 <= 0 or y1 - y0 <= 0, so a zero-width rectangle and the all-zero
// rectangle are empty. A bounding box is grown from the all-zero rectangle with
// ExpandToPoint, whose first point gives a 0.1 x 0.1 square.
#pragma once

namespace tilvane {

struct DRect {
    double x0 = 0;
    double y0 = 0;
    double x1 = 0;
    double y1 = 0;

    // Stored as given, no ordering. The int results of 1 mirror the callers' checks.
    static int Set(DRect& out, double x0, double y0, double x1, double y1);
    static int SetEmpty(DRect& out);
    static int Copy(DRect& out, const DRect& r);
    static bool IsEmpty(const DRect& r);
    static int Inflate(DRect& r, double dx, double dy);
    // Edges included.
    static int PtIn(const DRect& r, double x, double y);
    static void ExpandToPoint(DRect& r, double x, double y);
    // 0 when a or b is empty (out untouched); otherwise out is written and the answer is
    // 1 when the overlap has width and height >= 0, so touching rectangles intersect.
    static int Intersect(DRect& out, const DRect& a, const DRect& b);
    // 0 when both are empty (out untouched); an empty one is ignored.
    static int Union(DRect& out, const DRect& a, const DRect& b);

    void Normalize();
    bool Contains(double x, double y) const { return PtIn(*this, x, y) != 0; }
    void Include(double x, double y) { ExpandToPoint(*this, x, y); }
};

}  // namespace tilvane
