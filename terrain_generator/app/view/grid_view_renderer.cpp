#include "terrain_generator/app/view/grid_view_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/canvas.h"
#include "terrain_generator/app/state/ravok2_app.h"
#include "terrain_generator/app/view/grid_view_geometry.h"
#include "terrain_generator/input/grid/elevation_grid.h"

namespace ravok {

namespace {

constexpr std::uint32_t GreyPixel(std::uint32_t level) {
    return level | (level << 8) | (level << 16);
}

// One 256th of the range, as float. An empty or inverted range (a flat grid, or a
// grid whose range was never computed) gives 0: every sample is then black.
float GreyStep(const ElevationGrid& grid) {
    const float g = (grid.maxElevation - grid.minElevation) * 0.00390625f;
    return g > 0.0f ? g : 0.0f;
}

std::uint32_t GreyLevel(float v, float minimum, float step) {
    if (step == 0.0f) return 0;
    const float q = (v - minimum) / step;
    if (!(q > 0.0f)) return 0;  // below the minimum (a stale range) is black too
    if (!(q < 255.0f)) return 255;
    return static_cast<std::uint32_t>(q);
}

// The grey picture over the target's pixels. Each view column maps to one grid column
// and each view row to one grid row, so both are worked out once; the samples are then
// read in strips of view columns, which keeps the reads of each grid column (stored
// south to north) close together.
void DrawGrey(plat::PixelBuffer& target, plat::Point origin, const ElevationGrid& grid) {
    if (!GridDrawable(grid)) return;
    const int width = target.Width(), height = target.Height();
    const double s = grid.viewScale;
    const float minimum = grid.minElevation;
    const float step = GreyStep(grid);

    // Start of the grid column each view column shows, or -1 off the grid.
    std::vector<std::ptrdiff_t> columnStart(static_cast<std::size_t>(width), -1);
    int firstColumn = width, lastColumn = -1;
    for (int i = 0; i < width; ++i) {
        const double c = std::trunc((double(origin.x) + i) * s);
        if (!(c >= 0 && c < grid.columns)) continue;
        columnStart[std::size_t(i)] = std::ptrdiff_t(c) * grid.rows;
        if (firstColumn == width) firstColumn = i;
        lastColumn = i;
    }
    if (lastColumn < 0) return;
    // The grid row each view row shows, or -1.
    std::vector<std::ptrdiff_t> gridRow(static_cast<std::size_t>(height), -1);
    for (int y = 0; y < height; ++y) {
        const double r = grid.rows - std::trunc((double(origin.y) + y) * s);
        if (r >= 0 && r < grid.rows) gridRow[std::size_t(y)] = std::ptrdiff_t(r);
    }

    const float* samples = grid.samples.data();
    std::uint32_t* pixels = target.Pixels32();
    constexpr int kStrip = 16;
    for (int x0 = firstColumn; x0 <= lastColumn; x0 += kStrip) {
        const int x1 = std::min(x0 + kStrip, lastColumn + 1);
        for (int y = 0; y < height; ++y) {
            const std::ptrdiff_t r = gridRow[std::size_t(y)];
            if (r < 0) continue;
            std::uint32_t* row = pixels + std::size_t(y) * std::size_t(width);
            for (int x = x0; x < x1; ++x) {
                const std::ptrdiff_t start = columnStart[std::size_t(x)];
                if (start < 0) continue;
                const float v = samples[start + r];
                if (v > kLowestDrawnSample) row[x] = GreyPixel(GreyLevel(v, minimum, step));
            }
        }
    }
}

void DrawTileOutlines(plat::Canvas& canvas, const ElevationGrid& grid, const CRavok2App& app) {
    const plat::Pen red = plat::Pen::Solid(kTileOutline);
    const plat::Pen green = plat::Pen::Solid(kZoneCrossingOutline);
    const bool utm = grid.isGeographic == 0;
    const plat::Pen previous = canvas.SetPen(red);
    for (const RouteTile& tile : DisplayedTiles(app)) {
        const ProjectedTile p = ProjectTile(grid, app, tile);
        const plat::Point p0 = p.corner[0].pixel, p1 = p.corner[1].pixel;
        const plat::Point p2 = p.corner[2].pixel, p3 = p.corner[3].pixel;
        const int z0 = p.corner[0].zone, z1 = p.corner[1].zone;
        const int z2 = p.corner[2].zone, z3 = p.corner[3].zone;
        // A tile whose corners fall in different zones than its first one crosses a
        // zone boundary: its heights come from a resampled neighbour zone.
        if (utm && z1 + z3 + z2 != 3 * z0) canvas.SetPen(green);
        canvas.MoveTo(p0);
        canvas.LineTo(p1);
        canvas.LineTo(p3);
        canvas.LineTo(p2);
        canvas.LineTo(p0);
        if (tile.selected != 0) {
            canvas.LineTo(p3);
            canvas.MoveTo(p2);
            canvas.LineTo(p1);
        }
        if (utm && (z2 != z0 || z3 != z1)) canvas.SetPen(red);
    }
    canvas.SetPen(previous);
}

void DrawMarkers(plat::Canvas& canvas, const ElevationGrid& grid, const CRavok2App& app) {
    for (const RouteMarker& marker : app.markers) {
        const plat::Point p = ProjectLatLong(grid, app, marker.latitude, marker.longitude).pixel;
        canvas.SetPixel(p, kMarkerColour);
        canvas.SetPixel({p.x + 1, p.y}, kMarkerColour);
        canvas.SetPixel({p.x + 1, p.y + 1}, kMarkerColour);
        canvas.SetPixel({p.x, p.y + 1}, kMarkerColour);
    }
}

}  // namespace

bool DrawGridView(plat::PixelBuffer& target, plat::Point origin, const ElevationGrid& grid,
                  const CRavok2App& app) {
    if (app.showdem == 0) return false;
    target.Fill(kViewBackground);
    DrawGrey(target, origin, grid);
    plat::Canvas canvas(target);
    canvas.SetWindowOrigin(origin);
    DrawTileOutlines(canvas, grid, app);
    if (app.showmarkers != 0) DrawMarkers(canvas, grid, app);
    return true;
}

}  // namespace ravok
