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

}  // namespace ravok
