#include "editor/model/derived_normals.h"

#include <vector>

#include "editor/model/shade_index_search.h"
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
    const ShadeIndexSearch& search = ShadeIndexSearch::Shared();
    // The surface z = h(x, y) has the upward normal (−∂h/∂x, 1, −∂h/∂z); rows count
    // southwards.
    const auto shade = [&](std::size_t row, std::size_t column) {
        const std::size_t at = row * n + column;
        const double east = Slope(heights, at, 1, int(column), int(n), spacing, scale);
        const double south = Slope(heights, at, n, int(row), int(n), spacing, scale);
        out[at] = std::uint8_t(search.NearestOfSlope(east, south));
    };
    const double across = spacing * 2;  // what Slope spans between two neighbours
    std::vector<std::int32_t> eastRise(n), southRise(n);
    for (std::size_t row = 0; row < n; ++row) {
        if (row == 0 || row + 1 >= n) {
            for (std::size_t column = 0; column < n; ++column) shade(row, column);
            continue;
        }
        // Inside the tile both slopes span two neighbours, a row at a time.
        shade(row, 0);
        const std::uint16_t* north = heights.data() + (row - 1) * n;
        const std::uint16_t* here = north + n;
        const std::uint16_t* south = here + n;
        for (std::size_t column = 1; column + 1 < n; ++column) {
            eastRise[column] = std::int32_t(here[column + 1]) - std::int32_t(here[column - 1]);
            southRise[column] = std::int32_t(south[column]) - std::int32_t(north[column]);
        }
        search.NearestOfRises(eastRise.data() + 1, southRise.data() + 1, n - 2, scale, across,
                              out.data() + row * n + 1);
        shade(row, n - 1);
    }
}

}  // namespace tilvane
