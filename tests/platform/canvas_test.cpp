/*
 * Tests for Canvas, which draws onto a PixelBuffer it is given: lines with solid, dashed, empty
 * and inverting pens, rectangles, ellipses and polygons with their pen and brush rules, clipped
 * and stretched copies, a window origin with a clip rectangle, and text. Each test fills a buffer
 * with a known colour, wraps it in a Canvas, sets pen, brush or mode, draws, and then reads pixels
 * back. Filled, Picture and PixelsOf turn buffers into values a test can compare. The canvas keeps
 * working on the same buffer: resizing the buffer later changes where the canvas can draw.
 */
#include "platform/canvas.h"

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace plat {
namespace {

constexpr Colour kWhite = Rgb(255, 255, 255);
constexpr Colour kRed = Rgb(255, 0, 0);
constexpr Colour kBlue = Rgb(0, 0, 255);
constexpr Colour kGreen = Rgb(0, 255, 0);

// Gives a w x h buffer of one colour, the known background that every drawn pixel is measured
// against.
PixelBuffer Filled(int w, int h, Colour c) {
    PixelBuffer b(w, h);
    b.Fill(c);
    return b;
}

// The buffer as rows of characters: '.' for `background`, 'P' for `pen`, 'B' for
// `brush`, '?' for anything else.
std::vector<std::string> Picture(const PixelBuffer& b, Colour background, Colour pen,
                                 Colour brush = 0x01020304) {
    std::vector<std::string> rows;
    for (int y = 0; y < b.Height(); ++y) {
        std::string row;
        for (int x = 0; x < b.Width(); ++x) {
            const Colour c = b.GetPixel(x, y);
            // The checks run in order, so if pen or brush equals the background the pixel reads
            // '.'; passing pen 0 maps only pixels of colour 0 to 'P'.
            row += c == background ? '.' : c == pen ? 'P' : c == brush ? 'B' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

// Collects the coordinates of every pixel of exactly colour c, row by row, so a test can count or
// inspect what a call drew.
std::vector<Point> PixelsOf(const PixelBuffer& b, Colour c) {
    std::vector<Point> out;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            if (b.GetPixel(x, y) == c) out.push_back({x, y});
    return out;
}

// The line starts at (10, 10) and ends at each point in the list, so every octant, both axes and
// both diagonals are covered, including the one-pixel steps to (11, 10) and (10, 11).
TEST(CanvasLine, IncludesStartExcludesEndInEveryDirection) {
    // From the centre of a 21 x 21 buffer to points in all octants, on the axes and
    // the diagonals.
    const std::vector<Point> ends = {{20, 10}, {20, 14}, {20, 20}, {14, 20}, {10, 20}, {6, 20},
                                     {0, 20},  {0, 14},  {0, 10},  {0, 6},   {0, 0},   {6, 0},
                                     {10, 0},  {14, 0},  {20, 0},  {20, 6},  {11, 10}, {10, 11}};
    for (const Point& end : ends) {
        SCOPED_TRACE(::testing::Message() << "to " << end.x << "," << end.y);
        PixelBuffer b = Filled(21, 21, kWhite);
        Canvas c(b);
        c.SetPen(Pen::Solid(kRed));
        c.MoveTo({10, 10});
        c.LineTo(end);
        EXPECT_EQ(c.CurrentPosition(), end);
        // With the end pixel left out, a line draws one pixel per step along its longer axis; to
        // (20, 14) that is max(10, 4) = 10 pixels, and to (11, 10) it is one.
        const int steps = std::max(std::abs(end.x - 10), std::abs(end.y - 10));
        const std::vector<Point> drawn = PixelsOf(b, kRed);
        EXPECT_EQ(int(drawn.size()), steps);
        EXPECT_EQ(b.GetPixel(10, 10), kRed);
        EXPECT_EQ(b.GetPixel(end.x, end.y), kWhite);
        // The pixels stay within half a pixel of the ideal line.
        for (const Point& p : drawn) {
            // The cross product of the pixel's offset with the line's direction, divided by the
            // longer-axis length, is the pixel's distance from the ideal line along the shorter
            // axis.
            const double cross = double(p.x - 10) * (end.y - 10) - double(p.y - 10) * (end.x - 10);
            EXPECT_LE(std::abs(cross) / steps, 0.5 + 1e-9) << p.x << "," << p.y;
        }
    }
}

// From (0, 0) to (5, 2) there are five steps: two pixels in each of rows 0 and 1, then (4, 2),
// with (5, 2) itself left out.
TEST(CanvasLine, ExactPixelsAndDashes) {
    PixelBuffer b = Filled(6, 3, kWhite);
    Canvas c(b);
    c.SetPen(Pen::Solid(kRed));
    c.MoveTo({0, 0});
    c.LineTo({5, 2});
    EXPECT_EQ(Picture(b, kWhite, kRed), (std::vector<std::string>{"PP....", "..PP..", "....P."}));

    PixelBuffer d = Filled(32, 1, kWhite);
    Canvas dc(d);
    dc.SetPen(Pen::Dashed(kRed));
    dc.MoveTo({0, 0});
    dc.LineTo({31, 0});
    // The dashed pen draws 18 pixels, leaves 6, and draws 7 more; pixel 31 stays white because it
    // is the end point.
    EXPECT_EQ(Picture(d, kWhite, kRed)[0], "PPPPPPPPPPPPPPPPPP......PPPPPPP.");

    PixelBuffer n = Filled(4, 4, kWhite);
    Canvas nc(n);
    nc.SetPen(Pen::None());
    nc.MoveTo({0, 0});
    nc.LineTo({3, 3});
    // A line drawn with Pen::None changes none of the 16 pixels.
    EXPECT_TRUE(PixelsOf(n, kWhite).size() == 16u);
}

TEST(CanvasLine, HugeCoordinatesAreClippedNotWalked) {
    PixelBuffer b = Filled(8, 8, kWhite);
    Canvas c(b);
    c.SetPen(Pen::Solid(kRed));
    // Walking from INT_MIN to INT_MAX would take over four billion steps, and the difference does
    // not fit in an int, so the line has to be clipped to the buffer before it is walked.
    c.MoveTo({INT_MIN, 3});
    c.LineTo({INT_MAX, 3});
    EXPECT_EQ(Picture(b, kWhite, kRed)[3], "PPPPPPPP");
    EXPECT_EQ(PixelsOf(b, kRed).size(), 8u);
    // A steep line from far above to far below crosses the buffer in column 5.
    c.MoveTo({5, -2000000000});
    c.LineTo({5, 2000000000});
    for (int y = 0; y < 8; ++y) EXPECT_EQ(b.GetPixel(5, y), kRed);
}

// The current position starts at (0, 0), which the first MoveTo returns.
TEST(CanvasLine, MoveToAnswersOldPositionAndPolylineLeavesIt) {
    PixelBuffer b = Filled(5, 5, kWhite);
    Canvas c(b);
    EXPECT_EQ(c.MoveTo({3, 4}), (Point{0, 0}));
    EXPECT_EQ(c.MoveTo({1, 1}), (Point{3, 4}));
    const Point pts[] = {{0, 0}, {4, 0}, {4, 4}};
    // Polyline draws from (0, 0) to (4, 0), then down to (4, 4), leaving out the last point; row 4
    // stays empty, and the current position is neither used nor changed.
    c.Polyline(pts);
    EXPECT_EQ(c.CurrentPosition(), (Point{1, 1}));
    // No pen was set, so the lines are drawn in colour 0, which this picture maps to 'P'.
    EXPECT_EQ(Picture(b, kWhite, 0),
              (std::vector<std::string>{"PPPPP", "....P", "....P", "....P", "....."}));
}

TEST(CanvasInvert, DoubleInversionRestoresAndCrossingsReturn) {
    PixelBuffer original(9, 9);
    // Each pixel gets a different colour, so inverting the wrong pixel, or one the wrong number of
    // times, shows up in the comparison.
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) original.SetPixel(x, y, Rgb(x * 20, y * 20, 7 * x + y));
    {
        PixelBuffer b = original;
        Canvas c(b);
        c.SetPen(Pen::Solid(kRed));  // the colour is ignored in invert mode
        c.SetDrawMode(DrawMode::Invert);
        c.MoveTo({0, 4});
        c.LineTo({9, 4});
        // At (3, 4) the original colour is Rgb(60, 80, 25), so inverting it gives Rgb(195, 175,
        // 230).
        EXPECT_EQ(b.GetPixel(3, 4), Rgb(255 - 60, 255 - 80, 255 - 25));
        c.MoveTo({0, 4});
        c.LineTo({9, 4});
        // Drawing the same inverting line again restores every pixel it touched.
        EXPECT_EQ(b, original);
    }
    {
        // Patch-grid style: a horizontal and a vertical line, each its own LineTo.
        PixelBuffer b = original;
        Canvas c(b);
        c.SetDrawMode(DrawMode::Invert);
        c.MoveTo({0, 4});
        c.LineTo({9, 4});
        c.MoveTo({6, 0});
        c.LineTo({6, 9});
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 9; ++x) {
                // Pixels on just one of the two lines are inverted once; the crossing (6, 4) is
                // inverted by both LineTo calls and ends up as it was.
                const bool once = (y == 4) != (x == 6);
                const Colour o = original.GetPixel(x, y);
                const Colour want =
                    once ? Rgb(255 - GetRValue(o), 255 - GetGValue(o), 255 - GetBValue(o)) : o;
                EXPECT_EQ(b.GetPixel(x, y), want) << x << "," << y;
            }
        // Row gives the pixel bytes four to a pixel, so index 6 * 4 + 3 is the fourth byte of
        // pixel (6, 4), which inverting must leave 0.
        EXPECT_EQ(b.Row(4)[6 * 4 + 3], 0) << "the fourth byte stays 0";
    }
}

// The box from (1, 1) to (6, 5) leaves out its right and bottom edges: the pen outlines columns 1
// to 5 and rows 1 to 4, and the brush fills what lies inside.
TEST(CanvasShapes, RectanglePixelRules) {
    struct Case {
        Pen pen;
        Brush brush;
        std::vector<std::string> want;
    };
    const std::vector<Case> cases = {
        {Pen::Solid(kRed),
         Brush::Solid(kBlue),
         {".......", ".PPPPP.", ".PBBBP.", ".PBBBP.", ".PPPPP.", "......."}},
        {Pen::Solid(kRed),
         Brush::None(),
         {".......", ".PPPPP.", ".P...P.", ".P...P.", ".PPPPP.", "......."}},
        // No pen: GDI fills one pixel less on the right and at the bottom.
        {Pen::None(),
         Brush::Solid(kBlue),
         {".......", ".BBBB..", ".BBBB..", ".BBBB..", ".......", "......."}},
    };
    for (const Case& k : cases) {
        PixelBuffer b = Filled(7, 6, kWhite);
        Canvas c(b);
        c.SetPen(k.pen);
        c.SetBrush(k.brush);
        c.Rectangle({6, 5, 1, 1});  // corners in either order
        EXPECT_EQ(Picture(b, kWhite, kRed, kBlue), k.want);
    }
}

TEST(CanvasShapes, EllipseStaysInsideItsBoxAndIsSymmetric) {
    // The marker ellipse: (sx - 3, sy - 3) to (sx + 3, sy + 3) around (4, 4).
    PixelBuffer b = Filled(9, 9, kWhite);
    Canvas c(b);
    c.SetPen(Pen::Solid(kRed));
    c.SetBrush(Brush::Solid(kBlue));
    // The box [1, 7) x [1, 7) gives the shape columns and rows 1 to 6, with the corners of the box
    // left blank.
    c.Ellipse({1, 1, 7, 7});
    EXPECT_EQ(Picture(b, kWhite, kRed, kBlue), (std::vector<std::string>{
                                                   ".........",
                                                   "..PPPP...",
                                                   ".PBBBBP..",
                                                   ".PBBBBP..",
                                                   ".PBBBBP..",
                                                   ".PBBBBP..",
                                                   "..PPPP...",
                                                   ".........",
                                                   ".........",
                                               }));

    // Without a pen the brush covers what the shape one pixel smaller would cover.
    PixelBuffer np = Filled(9, 9, kWhite), smaller = Filled(9, 9, kWhite);
    Canvas npc(np), sc(smaller);
    npc.SetPen(Pen::None());
    npc.SetBrush(Brush::Solid(kBlue));
    npc.Ellipse({1, 1, 7, 7});
    sc.SetPen(Pen::Solid(kBlue));
    sc.SetBrush(Brush::Solid(kBlue));
    sc.Ellipse({1, 1, 6, 6});
    // The pen-less fill of [1, 7) matches a pen-and-brush ellipse on [1, 6), both in the same
    // blue.
    EXPECT_EQ(np, smaller);

    // A larger one: inside [2, 19) x [3, 14), touching each side, mirror-symmetric.
    PixelBuffer e = Filled(22, 17, kWhite);
    Canvas ec(e);
    ec.SetPen(Pen::Solid(kRed));
    ec.SetBrush(Brush::Solid(kBlue));
    ec.Ellipse({2, 3, 19, 14});
    int minX = 99, maxX = -1, minY = 99, maxY = -1;
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 22; ++x) {
            const Colour p = e.GetPixel(x, y);
            // Columns 2 and 18 mirror each other, so x maps to 20 - x; rows 3 and 13 mirror each
            // other, so y maps to 16 - y. The symmetry is checked only inside the box.
            if (x >= 2 && x < 19 && y >= 3 && y < 14) {
                EXPECT_EQ(p, e.GetPixel(20 - x, y)) << x << "," << y;
                EXPECT_EQ(p, e.GetPixel(x, 16 - y)) << x << "," << y;
            }
            if (p == kWhite) continue;
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
    EXPECT_EQ(minX, 2);
    EXPECT_EQ(maxX, 18);
    EXPECT_EQ(minY, 3);
    EXPECT_EQ(maxY, 13);
    // The centre of the box gets the brush colour, so the shape is filled and not only outlined.
    EXPECT_EQ(e.GetPixel(10, 8), kBlue);
}

TEST(CanvasShapes, PolygonFillsAlternateAndOutlines) {
    // A filled arrowhead-like triangle, outline red, inside blue.
    PixelBuffer b = Filled(8, 6, kWhite);
    Canvas c(b);
    c.SetPen(Pen::Solid(kRed));
    c.SetBrush(Brush::Solid(kBlue));
    const Point tri[] = {{1, 1}, {7, 1}, {1, 5}};
    c.Polygon(tri);
    // Each vertex is drawn as the start of an edge, so (7, 1) and (1, 5) are pen pixels even
    // though each is also the end of an edge.
    EXPECT_EQ(Picture(b, kWhite, kRed, kBlue), (std::vector<std::string>{
                                                   "........",
                                                   ".PPPPPPP",
                                                   ".PBBBPP.",
                                                   ".PBBP...",
                                                   ".PPP....",
                                                   ".P......",
                                               }));

    // Alternate rule: a square drawn twice around (one polygon of two loops) is empty
    // where the loops overlap.
    PixelBuffer s = Filled(6, 6, kWhite);
    Canvas sc(s);
    sc.SetPen(Pen::None());
    sc.SetBrush(Brush::Solid(kBlue));
    // The point (0, 0) repeated and the jump to (2, 2) join the two loops into one outline. Under
    // the alternate rule, pixels inside both loops cross an even number of edges and stay
    // unfilled. The outer loop reaches past the 6 x 6 buffer, so its right and bottom edges are
    // clipped away.
    const Point loops[] = {{0, 0}, {6, 0}, {6, 6}, {0, 6}, {0, 0},
                           {2, 2}, {4, 2}, {4, 4}, {2, 4}, {2, 2}};
    sc.Polygon(loops);
    EXPECT_EQ(Picture(s, kWhite, 0, kBlue), (std::vector<std::string>{
                                                "BBBBBB",
                                                "BBBBBB",
                                                "BB..BB",
                                                "BB..BB",
                                                "BBBBBB",
                                                "BBBBBB",
                                            }));
}

TEST(CanvasCopy, CopyRectClipsSourceAndDestination) {
    PixelBuffer src(4, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) src.SetPixel(x, y, Rgb(10 * x + 1, 10 * y + 1, 0));
    struct Case {
        Point to;
        Rect from;
        std::vector<std::pair<Point, Point>> copied;  // (dst pixel, src pixel)
    };
    const std::vector<Case> cases = {
        // Source rectangle sticking out on the left and top of src.
        {{1, 1}, {-1, -1, 2, 1}, {{{2, 2}, {0, 0}}, {{3, 2}, {1, 0}}}},
        // Destination past the right and bottom of the target.
        {{4, 3}, {0, 0, 4, 3}, {{{4, 3}, {0, 0}}}},
        // Destination before the left and top edge.
        {{-3, -2}, {0, 0, 4, 3}, {{{0, 0}, {3, 2}}}},
    };
    for (const Case& k : cases) {
        PixelBuffer dst = Filled(5, 4, kWhite);
        Canvas c(dst);
        c.CopyRect(k.to, src, k.from);
        int changed = 0;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x) changed += dst.GetPixel(x, y) != kWhite;
        EXPECT_EQ(changed, int(k.copied.size()));
        for (const auto& [d, s] : k.copied)
            EXPECT_EQ(dst.GetPixel(d.x, d.y), src.GetPixel(s.x, s.y)) << d.x << "," << d.y;
    }

    // Within one buffer, overlapping: a shift right by one.
    PixelBuffer row(5, 1);
    for (int x = 0; x < 5; ++x) row.SetPixel(x, 0, Rgb(x, 0, 0));
    Canvas rc(row);
    // Source and destination overlap, so each source pixel must be read before it is overwritten;
    // otherwise Rgb(0, 0, 0) would be copied along the whole row.
    rc.CopyRect({1, 0}, row, {0, 0, 4, 1});
    for (int x = 1; x < 5; ++x) EXPECT_EQ(row.GetPixel(x, 0), Rgb(x - 1, 0, 0));
}

TEST(CanvasCopy, StretchUsesTheFixedNearestMapping) {
    struct Case {
        int srcW, dstW;
        std::vector<int> sourceColumn;  // floor(d * srcW / dstW)
    };
    // For 3 to 7, destination column 4 takes floor(4 * 3 / 7) = 1; for 7 to 3, column 2 takes
    // floor(14 / 3) = 4.
    const std::vector<Case> cases = {
        {3, 7, {0, 0, 0, 1, 1, 2, 2}},
        {7, 3, {0, 2, 4}},
        {4, 4, {0, 1, 2, 3}},
        {2, 5, {0, 0, 0, 1, 1}},
    };
    for (const Case& k : cases) {
        // Each source pixel is Rgb(x, y, 9), so a destination colour names the source column and
        // row it came from; the buffers are square, so rows follow the same mapping as columns.
        PixelBuffer src(k.srcW, k.srcW);
        for (int y = 0; y < k.srcW; ++y)
            for (int x = 0; x < k.srcW; ++x) src.SetPixel(x, y, Rgb(x, y, 9));
        PixelBuffer dst = Filled(k.dstW + 2, k.dstW + 2, kWhite);
        Canvas c(dst);
        c.StretchCopy({1, 1, 1 + k.dstW, 1 + k.dstW}, src, {0, 0, k.srcW, k.srcW});
        for (int y = 0; y < k.dstW; ++y)
            for (int x = 0; x < k.dstW; ++x)
                EXPECT_EQ(dst.GetPixel(1 + x, 1 + y), Rgb(k.sourceColumn[x], k.sourceColumn[y], 9));
        for (int i = 0; i < k.dstW + 2; ++i) {  // the frame around stays untouched
            EXPECT_EQ(dst.GetPixel(i, 0), kWhite);
            EXPECT_EQ(dst.GetPixel(0, i), kWhite);
            EXPECT_EQ(dst.GetPixel(k.dstW + 1, i), kWhite);
        }
    }
}

TEST(CanvasState, WindowOriginAndClip) {
    // A memory DC over the screen area starting at (100, 50).
    PixelBuffer b = Filled(6, 4, kWhite);
    Canvas c(b);
    // Logical (100, 50) now falls on pixel (0, 0), so the clip {101, 51, 104, 53} covers pixels x
    // 1 to 3, y 1 to 2.
    c.SetWindowOrigin({100, 50});
    c.SetClip({101, 51, 104, 53});
    EXPECT_EQ(c.Clip(), (Rect{101, 51, 104, 53}));
    // The fill asks for far more than the buffer, but only the six clipped pixels turn blue.
    c.FillRect({0, 0, 1000, 1000}, kBlue);
    c.SetPen(Pen::Solid(kRed));
    c.MoveTo({100, 51});
    // The line runs across row 1 past the buffer's right edge, but only pixels x 1 to 3 are drawn,
    // over the blue.
    c.LineTo({106, 51});
    // A pixel outside the clip is not set, and SetPixel answers false.
    EXPECT_FALSE(c.SetPixel({100, 50}, kRed));
    EXPECT_TRUE(c.SetPixel({103, 52}, kGreen));
    EXPECT_EQ(c.GetPixel({103, 52}), kGreen);
    EXPECT_EQ(Picture(b, kWhite, kRed, kBlue), (std::vector<std::string>{
                                                   "......",
                                                   ".PPP..",
                                                   ".BB?..",
                                                   "......",
                                               }));
    c.ResetClip();
    // With no clip, Clip answers the whole 6 x 4 buffer in logical coordinates.
    EXPECT_EQ(c.Clip(), (Rect{100, 50, 106, 54}));

    // The buffer resized under the canvas: drawing follows its new size.
    b.Reset(2, 2);
    c.FillRect({0, 0, 1000, 1000}, kRed);
    EXPECT_EQ(c.Clip(), (Rect{100, 50, 102, 52}));
    EXPECT_EQ(PixelsOf(b, kRed).size(), 4u);
    b.Reset(8, 8);
    c.FillRect({0, 0, 1000, 1000}, kRed);
    EXPECT_EQ(PixelsOf(b, kRed).size(), 64u);
}

TEST(CanvasText, TransparentTextDrawsInItsColourInsideItsExtent) {
    const std::string text = "Marker 7";
    PixelBuffer b = Filled(120, 40, kGreen);
    Canvas c(b);
    const Size extent = c.TextExtent(text);
    ASSERT_GT(extent.cx, 20);
    ASSERT_GT(extent.cy, 5);
    // Twice the text must measure wider, so the extent depends on the text and is not a fixed
    // size.
    EXPECT_GT(c.TextExtent(text + text).cx, extent.cx);
    // SetTextColour returns the previous colour, and the text colour starts as 0.
    EXPECT_EQ(c.SetTextColour(kRed), Colour(0));
    c.SetTransparentText(true);
    c.TextOut({10, 8}, text);
    int red = 0, green = 0;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
            // The box is [10, 10 + cx) x [8, 8 + cy); pixels outside it must keep the green
            // background.
            const bool inside = x >= 10 && x < 10 + extent.cx && y >= 8 && y < 8 + extent.cy;
            const Colour p = b.GetPixel(x, y);
            if (!inside) {
                EXPECT_EQ(p, kGreen) << x << "," << y;
                continue;
            }
            red += p == kRed;
            green += p == kGreen;
            EXPECT_EQ(b.Row(y)[x * 4 + 3], 0);
        }
    EXPECT_GT(red, 10) << "glyph stems are fully covered";
    // Transparent text changes only glyph pixels, so more than half of the box must still be
    // green.
    EXPECT_GT(green, extent.cx * extent.cy / 2) << "transparent: the background shows";

    // Opaque text paints its box in the background colour first.
    PixelBuffer o = Filled(120, 40, kGreen);
    Canvas oc(o);
    oc.SetBackgroundColour(kBlue);
    oc.TextOut({10, 8}, text);
    // Opaque drawing is the default: the whole box, from its top-left pixel to its bottom-right
    // one, takes the background colour, and the pixel just right of the box stays green.
    EXPECT_EQ(o.GetPixel(10, 8), kBlue);
    EXPECT_EQ(o.GetPixel(10 + extent.cx - 1, 8 + extent.cy - 1), kBlue);
    EXPECT_EQ(o.GetPixel(10 + extent.cx, 8), kGreen);

    // Bytes that are not UTF-8 (a Latin-1 name from a file) still draw.
    PixelBuffer l = Filled(120, 40, kGreen);
    Canvas lc(l);
    lc.SetTransparentText(true);
    lc.TextOut({2, 2}, "M\xFCnchen");
    // The text colour is still the default 0, so finding pixels of colour 0 shows that the bytes
    // were drawn.
    EXPECT_FALSE(PixelsOf(l, 0).empty());
}

}  // namespace
}  // namespace plat
