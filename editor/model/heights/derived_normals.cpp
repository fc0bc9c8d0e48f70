#include "editor/model/heights/derived_normals.h"

#include "editor/model/heights/shade_index_search.h"

namespace tilvane {

void DeriveNormalIndices(std::span<const std::uint16_t> heights, int gridCount, double spacing,
                         double scale, std::span<std::uint8_t> out) {
    const std::size_t n = gridCount > 0 ? std::size_t(gridCount) : 0;
    if (heights.size() < n * n || out.size() < n * n || !(spacing > 0)) return;
    if (n == 1) {
        out[0] = 0;  // no neighbour to take a slope to: level
        return;
    }
    const ShadeIndexSearch& search = ShadeIndexSearch::Shared();
    // The surface z = h(x, y) has the upward normal (−∂h/∂x, 1, −∂h/∂z); rows count
    // southwards. Inside the tile a slope spans two neighbours; on its edges it spans the
    // sample and its one neighbour, half as far, and that rise is doubled instead, so that
    // every slope is a rise over the same span: doubling is exact in binary, so the slope
    // (2 × rise) × scale / (2 × spacing) is the very number rise × scale / spacing.
    const double across = spacing * 2;
    ShadeIndexSearch::SearchedRises searched;
    for (std::size_t row = 0; row < n; ++row) {
        const std::uint16_t* here = heights.data() + row * n;
        const std::uint16_t* north = row > 0 ? here - n : here;
        const std::uint16_t* south = row + 1 < n ? here + n : here;
        const std::int32_t southTimes = row > 0 && row + 1 < n ? 1 : 2;
        search.NearestOfRow(north, here, south, n, southTimes, scale, across,
                            out.data() + row * n, searched);
    }
}

}  // namespace tilvane
