// The slope table asked for a row of samples at a time, in single precision, so that the
// compiler can work out several samples at once (this file is built without trapping
// floating-point arithmetic, which lets it: the values are the same). Every answer is
// NearestOfSlope's, and with it NearestShadeIndex's.
#include <algorithm>
#include <cmath>

#include "editor/model/shade_index_search.h"

namespace tilvane {

void ShadeIndexSearch::NearestOfRises(const std::int32_t* eastRise, const std::int32_t* southRise,
                                      std::size_t count, double scale, double span,
                                      std::uint8_t* out) const {
    // In single precision and in passes without branches over a block, which the
    // compiler does several samples at a time; the table's margins hold for single
    // precision's rounding. What is not a number ends in the unsure cell (every
    // comparison with it is false, and the clamps below give a number for it).
    const float perRise = float(scale / span);
    constexpr std::size_t kBlock = 256;
    float a[kBlock], b[kBlock], cosine[kBlock], sine[kBlock];
    std::int32_t wedge[kBlock], cell[kBlock];
    for (std::size_t start = 0; start < count; start += kBlock) {
        const std::size_t m = std::min(kBlock, count - start);
        for (std::size_t i = 0; i < m; ++i) {
            a[i] = -float(eastRise[start + i]) * perRise;
            b[i] = float(southRise[start + i]) * perRise;
            const float l1 = std::fabs(a[i]) + std::fabs(b[i]);
            const float diamond = 2.0f - std::copysign(1.0f + b[i] / std::max(l1, 1e-30f), a[i]);
            wedge[i] = std::int32_t(
                std::max(0.0f, std::min(float(kWedgeBins), diamond * (kWedgeBins / 4))));
        }
        for (std::size_t i = 0; i < m; ++i) {
            wedge[i] = wedgeOfBin_[std::size_t(wedge[i])];
            cosine[i] = edgeCosF_[std::size_t(wedge[i])];
            sine[i] = edgeSinF_[std::size_t(wedge[i])];
        }
        for (std::size_t i = 0; i < m; ++i) {
            const float c = cosine[i], s = sine[i];
            const float along = b[i] * c + a[i] * s;
            const float across = a[i] * c - b[i] * s;
            const float w = across / (std::max(along, 1e-30f) * float(kTan6));
            const float step = along * float(kAlongSteps);
            const float wBin = (w + float(kWReach)) * float(kWScale);
            const bool inside = (along > 0) & (step < kAlongStepCount) & (wBin >= 0) &
                                (wBin < kWBins) &
                                (std::fabs(std::fabs(w) - 1) > kRisesHalfwayMargin);
            // The step and the column of the cell; the row is looked up below.
            std::int32_t column = std::int32_t(std::max(0.0f, std::min(float(kWBins - 1), wBin)));
            const std::int32_t at =
                std::int32_t(std::max(0.0f, std::min(float(kAlongStepCount - 1), step))) * 128 +
                column;
            const bool level = (a[i] == 0) & (b[i] == 0);
            const std::int32_t sure = inside ? at : -1;
            cell[i] = level ? -2 : sure;
            // The column of the ring's nearest entry, by the side of the halfway lines (w = 1
            // at bin 78, -1 at bin 18; a slope within kRisesHalfwayMargin of them is unsure).
            column = wedge[i] + std::int32_t(column >= 78) - std::int32_t(column < 18);
            column += column < 0 ? kSectors : 0;
            column -= column >= kSectors ? kSectors : 0;
            wedge[i] = column;
        }
        for (std::size_t i = 0; i < m; ++i) {
            const std::int32_t at = cell[i];
            const std::size_t c = at >= 0 ? std::size_t(rowOfStep_[std::size_t(at >> 7)]) * kWBins +
                                                std::size_t(at & 127)
                                  : at == -2 ? std::size_t(kLevelCell)
                                             : std::size_t(kUnsureCell);
            const std::uint8_t code = cells_[c];
            if (code == kUnsure) {
                // Exactly as the shading has always worked it out.
                const double east = double(eastRise[start + i]) * scale / span;
                const double south = double(southRise[start + i]) * scale / span;
                out[start + i] = std::uint8_t(NearestOfSlopeBySearch(east, south));
            } else {
                out[start + i] = std::uint8_t(code == 0 ? 0 : (code - 1) * 30 + 1 + wedge[i]);
            }
        }
    }
}

}  // namespace tilvane
