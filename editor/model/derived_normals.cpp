#include "editor/model/derived_normals.h"

#include "editor/model/shade_palette.h"
#include "editor/model/vec3.h"

namespace tilvane {
namespace {

// The rise per metre along one axis at position i of n samples `step` apart in
// `heights`; i grows in the direction of the axis.
double Slope(std::span<const std::uint16_t> heights, std::size_t at, std::size_t step, int i, int n,
             double spacing, double scale) {
    if (n < 2) return 0;
    const std::size_t before = i > 0 ? at - step : at;
    const std::size_t after = i < n - 1 ? at + step : at;
    const double span = spacing * ((i > 0 ? 1 : 0) + (i < n - 1 ? 1 : 0));
    return (double(heights[after]) - double(heights[before])) * scale / span;
}

}  // namespace

void DeriveNormalIndices(std::span<const std::uint16_t> heights, int gridCount, double spacing,
                         double scale, std::span<std::uint8_t> out) {
    const std::size_t n = gridCount > 0 ? std::size_t(gridCount) : 0;
    if (heights.size() < n * n || out.size() < n * n || !(spacing > 0)) return;
    for (std::size_t row = 0; row < n; ++row)
        for (std::size_t column = 0; column < n; ++column) {
            const std::size_t at = row * n + column;
            const double east = Slope(heights, at, 1, int(column), int(n), spacing, scale);
            // Rows count southwards.
            const double south = Slope(heights, at, n, int(row), int(n), spacing, scale);
            // The surface z = h(x, y) has the upward normal (−∂h/∂x, 1, −∂h/∂z).
            out[at] = std::uint8_t(NearestShadeIndex(Vec3{-east, 1.0, south}));
        }
}

}  // namespace tilvane
