#include "terrain_generator/app/tile_writing/grid_sampling.h"

#include <cmath>

#include "terrain_generator/app/tile_writing/neighbour_fill.h"

namespace ravok {
namespace {

// Cell indices beyond this lie far outside any grid; they are kept from the integer
// conversion, whose overflow would be undefined.
constexpr double kIndexLimit = 1e15;

double GridValue(const ElevationGrid& grid, std::int64_t column, std::int64_t row) {
    if (column < 0 || column >= grid.columns || row < 0 || row >= grid.rows) return kMissingHeight;
    return grid.At(static_cast<std::int32_t>(column), static_cast<std::int32_t>(row));
}

}  // namespace

double FillMissingGridSample(const ElevationGrid& grid, std::int64_t column, std::int64_t row) {
    return FillFromNeighbours(column, row, 0, std::int64_t{grid.columns} - 1, 0,
                              std::int64_t{grid.rows} - 1,
                              [&](std::int64_t c, std::int64_t r) {
                                  return double(grid.At(static_cast<std::int32_t>(c),
                                                        static_cast<std::int32_t>(r)));
                              });
}

std::optional<double> SampleGrid(const ElevationGrid& grid, double x, double y,
                                 const GridSamplingOptions& options) {
    const double dx = x - grid.west;
    const double dy = y - grid.south;
    const double ti = std::trunc(dx / grid.spacing);
    const double tj = std::trunc(dy / grid.spacing);
    if (!(std::fabs(ti) < kIndexLimit) || !(std::fabs(tj) < kIndexLimit)) return std::nullopt;
    const auto i = static_cast<std::int64_t>(ti);
    const auto j = static_cast<std::int64_t>(tj);
    const double fx = (dx - double(i) * grid.spacing) / grid.spacing;
    const double fy = (dy - double(j) * grid.spacing) / grid.spacing;

    double corner[4];  // south-west, south-east, north-west, north-east
    const std::int64_t cols[4] = {i, i + 1, i, i + 1};
    const std::int64_t rows[4] = {j, j, j + 1, j + 1};
    for (int k = 0; k < 4; ++k) {
        double v = GridValue(grid, cols[k], rows[k]);
        if (options.fillseams && v < kMissingInput) v = FillMissingGridSample(grid, cols[k], rows[k]);
        if (options.selectiveOffsetEnabled && v > kMissingInput && v < options.selectiveThreshold)
            v = options.selectiveElevation;
        if (v < kMissingInput) return std::nullopt;
        corner[k] = v;
    }
    return Lerp(fy, Lerp(fx, corner[0], corner[1]), Lerp(fx, corner[2], corner[3]));
}

}  // namespace ravok
