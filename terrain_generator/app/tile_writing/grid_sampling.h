// Heights of the elevation grid at arbitrary positions, as the tile writer samples it:
// bilinear between the four grid samples around the position, with the optional seam
// filling and selective offset applied to those four first.
#pragma once

#include <cstdint>
#include <optional>

#include "terrain_generator/input/elevation_grid.h"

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
// of a cell inside the grid are read without the edge tests.
class GridSampler {
public:
    GridSampler(const ElevationGrid& grid, const GridSamplingOptions& options);
    std::optional<double> operator()(double x, double y);

private:
    // Cell index and fraction along one axis; false when the index is far outside.
    bool Axis(double d, std::int64_t& index, double& fraction) const;
    double Divided(double v) const { return exactReciprocal_ ? v * reciprocal_ : v / spacing_; }

    const ElevationGrid& grid_;
    GridSamplingOptions options_;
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
