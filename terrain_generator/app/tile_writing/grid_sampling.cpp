/*
 * Samples the elevation grid bilinearly, one position at a time through SampleGrid or many through
 * GridSampler, whose Corners takes the cells the inline fast path leaves. Both read the four
 * corners of the cell holding the position. They replace a missing corner with
 * FillMissingGridSample when seams are filled, then raise valid heights below the threshold to the
 * offset elevation, and give nothing if a corner is still missing. Corners repeats SampleGrid's
 * steps in the same order, so the answers match bit for bit.
 */
#include "terrain_generator/app/tile_writing/grid_sampling.h"

#include <algorithm>
#include <cmath>

namespace ravok {
namespace {

// Cell indices beyond this lie far outside any grid; they are kept from the integer
// conversion, whose overflow would be undefined.
constexpr double kIndexLimit = 1e15;

// Any index off the grid reads as missing, so edge cells can still be filled or refused instead of
// read out of range.
double GridValue(const ElevationGrid& grid, std::int64_t column, std::int64_t row) {
    if (column < 0 || column >= grid.columns || row < 0 || row >= grid.rows) return kMissingHeight;
    return grid.At(static_cast<std::int32_t>(column), static_cast<std::int32_t>(row));
}

}  // namespace

// The searches are bounded to the whole grid, so a sample outside it draws only on grid samples
// along its row or column.
double FillMissingGridSample(const ElevationGrid& grid, std::int64_t column, std::int64_t row) {
    return FillFromNeighbours(
        column, row, 0, std::int64_t{grid.columns} - 1, 0, std::int64_t{grid.rows} - 1,
        [&](std::int64_t c, std::int64_t r) {
            return double(grid.At(static_cast<std::int32_t>(c), static_cast<std::int32_t>(r)));
        });
}

std::optional<double> SampleGrid(const ElevationGrid& grid, double x, double y,
                                 const GridSamplingOptions& options) {
    const double dx = x - grid.west;
    const double dy = y - grid.south;
    const double ti = std::trunc(dx / grid.spacing);
    const double tj = std::trunc(dy / grid.spacing);
    // Written negated so that a NaN or infinite position, which fails every comparison, is refused
    // too.
    if (!(std::fabs(ti) < kIndexLimit) || !(std::fabs(tj) < kIndexLimit)) return std::nullopt;
    const auto i = static_cast<std::int64_t>(ti);
    const auto j = static_cast<std::int64_t>(tj);
    // Example: spacing 3, dx 7 gives i 2 and fx 1/3; dx -1 truncates toward zero to i 0 with fx
    // -1/3.
    const double fx = (dx - double(i) * grid.spacing) / grid.spacing;
    const double fy = (dy - double(j) * grid.spacing) / grid.spacing;

    double corner[4];  // south-west, south-east, north-west, north-east
    const std::int64_t cols[4] = {i, i + 1, i, i + 1};
    const std::int64_t rows[4] = {j, j, j + 1, j + 1};
    for (int k = 0; k < 4; ++k) {
        double v = GridValue(grid, cols[k], rows[k]);
        // The fill runs before the offset, so a filled estimate below the threshold is offset as
        // well.
        if (options.fillseams && v < kMissingInput)
            v = FillMissingGridSample(grid, cols[k], rows[k]);
        if (options.selectiveOffsetEnabled && v > kMissingInput && v < options.selectiveThreshold)
            v = options.selectiveElevation;
        if (v < kMissingInput) return std::nullopt;
        corner[k] = v;
    }
    return Lerp(fy, Lerp(fx, corner[0], corner[1]), Lerp(fx, corner[2], corner[3]));
}

// A negative row count becomes zero because rows_ serves as the stride between columns.
GridSampler::GridSampler(const ElevationGrid& grid, const GridSamplingOptions& options)
    : grid_(grid),
      options_(options),
      plain_(!options.fillseams && !options.selectiveOffsetEnabled),
      rows_(static_cast<std::size_t>(std::max(grid.rows, 0))),
      spacing_(grid.spacing) {
    int exponent = 0;
    // x / 2^k and x * 2^-k are the same real number, so both round to the same double.
    if (std::isfinite(spacing_) && spacing_ > 0 && std::frexp(spacing_, &exponent) == 0.5) {
        // frexp giving 0.5 means the spacing is a power of two; a reciprocal that is not a normal
        // number is still refused.
        reciprocal_ = 1.0 / spacing_;
        exactReciprocal_ = std::isnormal(reciprocal_) && reciprocal_ * spacing_ == 1.0;
    }
}

std::optional<double> GridSampler::Corners(std::int64_t i, double fx) const {
    const std::int64_t j = j_;
    double corner[4];  // south-west, south-east, north-west, north-east
    // Samples are stored column by column: the north neighbour is the next element and the east
    // one is a whole column further on.
    if (i >= 0 && i + 1 < grid_.columns && j >= 0 && j + 1 < grid_.rows) {
        const float* west = grid_.samples.data() + static_cast<std::size_t>(i) * rows_ + j;
        const float* east = west + rows_;
        corner[0] = west[0];
        corner[1] = east[0];
        corner[2] = west[1];
        corner[3] = east[1];
    } else {
        corner[0] = GridValue(grid_, i, j);
        corner[1] = GridValue(grid_, i + 1, j);
        corner[2] = GridValue(grid_, i, j + 1);
        corner[3] = GridValue(grid_, i + 1, j + 1);
    }
    const std::int64_t cols[4] = {i, i + 1, i, i + 1};
    const std::int64_t rows[4] = {j, j, j + 1, j + 1};
    for (int k = 0; k < 4; ++k) {
        // A reference, so the fill and offset change the corner that the interpolation reads.
        double& v = corner[k];
        if (options_.fillseams && v < kMissingInput)
            v = FillMissingGridSample(grid_, cols[k], rows[k]);
        if (options_.selectiveOffsetEnabled && v > kMissingInput && v < options_.selectiveThreshold)
            v = options_.selectiveElevation;
        if (v < kMissingInput) return std::nullopt;
    }
    return Lerp(fy_, Lerp(fx, corner[0], corner[1]), Lerp(fx, corner[2], corner[3]));
}

}  // namespace ravok
