// Heights of the elevation grid at arbitrary positions, as the tile writer samples it:
// bilinear between the four grid samples around the position, with the optional seam
// filling and selective offset applied to those four first.
#pragma once

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "terrain_generator/app/tile_writing/neighbour_fill.h"
#include "terrain_generator/input/grid/elevation_grid.h"

namespace ravok {

struct GridSamplingOptions {
    bool fillseams = false;  // estimate missing neighbours from the grid
    bool selectiveOffsetEnabled = false;
    float selectiveThreshold = 0;  // valid heights below this ...
    float selectiveElevation = 0;  // ... become this
};

// The estimate for grid sample (column, row), which may lie outside the grid; -32765
// when neither axis gives one. Reads only samples inside the grid.
double FillMissingGridSample(const ElevationGrid& grid, std::int64_t column, std::int64_t row);

// The height at grid position (x, y) (arc-seconds or metres, as the grid's edges), or
// nothing when any of the four neighbours has no height (below -20000) after the fill.
// A position less than one spacing west or south of the grid uses its first column or
// row with a negative fraction, as tiles have always been sampled.
std::optional<double> SampleGrid(const ElevationGrid& grid, double x, double y,
                                 const GridSamplingOptions& options);

// SampleGrid for many positions on one grid, with the same bits for every answer. The
// set-up of an axis (cell index and fraction) is kept for the last y, so a row of
// positions on one grid row works it out once; a spacing that is a power of two is
// divided by multiplying with its reciprocal, which is exact; and the four neighbours
// of a cell inside the grid are read without the edge tests, and without the tests of
// the seam filling and selective offset when neither is on.
class GridSampler {
public:
    GridSampler(const ElevationGrid& grid, const GridSamplingOptions& options);

    // Inline in the tile writer's loop, where the grid's fields stay in registers.
    [[gnu::always_inline]] std::optional<double> operator()(double x, double y) {
        const std::uint64_t bits = std::bit_cast<std::uint64_t>(y);
        if (!haveY_ || bits != yBits_) {
            haveY_ = true;
            yBits_ = bits;
            yOk_ = Axis(y - grid_.south, j_, fy_);
        }
        std::int64_t i = 0;
        double fx = 0;
        if (!Axis(x - grid_.west, i, fx) || !yOk_) return std::nullopt;
        if (plain_ && i >= 0 && i + 1 < grid_.columns && j_ >= 0 && j_ + 1 < grid_.rows) {
            const float* west = grid_.samples.data() + static_cast<std::size_t>(i) * rows_ + j_;
            const float* east = west + rows_;
            const double sw = west[0], se = east[0], nw = west[1], ne = east[1];
            if (sw < kMissingInput || se < kMissingInput || nw < kMissingInput ||
                ne < kMissingInput)
                return std::nullopt;
            return Lerp(fy_, Lerp(fx, sw, se), Lerp(fx, nw, ne));
        }
        return Corners(i, fx);
    }

private:
    // Cell index and fraction along one axis; false when the index is far outside. The
    // index is trunc(d / spacing): the conversion to an integer rounds toward zero by
    // itself, and a quotient below the limit truncates to an index below it (the limit
    // being a whole number), so the quotient is tested instead.
    bool Axis(double d, std::int64_t& index, double& fraction) const {
        const double q = Divided(d);
        if (!(std::fabs(q) < kIndexLimit)) return false;
        index = static_cast<std::int64_t>(q);
        fraction = Divided(d - double(index) * spacing_);
        return true;
    }
    double Divided(double v) const { return exactReciprocal_ ? v * reciprocal_ : v / spacing_; }
    // The general case: a cell on or beyond the grid's edge, the fill or the offset.
    std::optional<double> Corners(std::int64_t i, double fx) const;

    // Cell indices beyond this lie far outside any grid; they are kept from the integer
    // conversion, whose overflow would be undefined.
    static constexpr double kIndexLimit = 1e15;

    const ElevationGrid& grid_;
    GridSamplingOptions options_;
    bool plain_;  // neither the seam filling nor the selective offset
    std::size_t rows_;
    double spacing_;
    double reciprocal_ = 0;
    bool exactReciprocal_ = false;
    bool haveY_ = false;
    std::uint64_t yBits_ = 0;
    bool yOk_ = false;
    std::int64_t j_ = 0;
    double fy_ = 0;
};

}  // namespace ravok
