// The estimate for a missing height sample from its nearest valid neighbours, shared by
// the elevation grid (Fill Seams) and a tile's own samples (Fill tile seams).
//
// Along the sample's row the nearest valid sample to the east (distance dF > 0, value
// vF) and to the west (dB < 0, vB) are looked for, and along its column the nearest to
// the north and south. An axis counts only when both of its sides were found and the
// sample's own row (or column) lies inside the raster. Of two counting axes the one
// whose samples lie closer together wins, the north-south axis on a tie; the estimate
// is Lerp(dF / (dF - dB), vF, vB), the straight line between them at the sample.
#pragma once

#include <algorithm>
#include <cstdint>

namespace ravok {

inline double Lerp(double t, double a, double b) {
    return (b - a) * t + a;
}

// Valid for the fill: strictly above this.
inline constexpr double kFillValidAbove = -20000.0;
inline constexpr double kMissingHeight = -32765.0;

// `at(column, row)` reads the raster inside [columnLo, columnHi] x [rowLo, rowHi]. The
// sample itself may lie outside; the searches are clamped to the raster, so nothing
// outside it is ever read.
template <class At>
double FillFromNeighbours(std::int64_t column, std::int64_t row, std::int64_t columnLo,
                          std::int64_t columnHi, std::int64_t rowLo, std::int64_t rowHi,
                          const At& at) {
    struct Axis {
        bool counts = false;
        double dF = 0, dB = 0, vF = 0, vB = 0;
    };
    // Searches from `from` by `step` within [lo, hi] for the first valid sample.
    auto search = [&](bool alongRow, std::int64_t self, std::int64_t lo, std::int64_t hi) {
        Axis axis;
        bool forward = false, backward = false;
        for (std::int64_t k = std::max(self + 1, lo); k <= hi; ++k) {
            const double v = alongRow ? at(k, row) : at(column, k);
            if (v > kFillValidAbove) {
                forward = true;
                axis.dF = double(k - self);
                axis.vF = v;
                break;
            }
        }
        for (std::int64_t k = std::min(self - 1, hi); k >= lo; --k) {
            const double v = alongRow ? at(k, row) : at(column, k);
            if (v > kFillValidAbove) {
                backward = true;
                axis.dB = double(k - self);
                axis.vB = v;
                break;
            }
        }
        axis.counts = forward && backward;
        return axis;
    };

    Axis alongRow, alongColumn;
    if (row >= rowLo && row <= rowHi) alongRow = search(true, column, columnLo, columnHi);
    if (column >= columnLo && column <= columnHi) alongColumn = search(false, row, rowLo, rowHi);

    const Axis* use = nullptr;
    if (alongRow.counts && alongColumn.counts) {
        use = (alongRow.dF - alongRow.dB) < (alongColumn.dF - alongColumn.dB) ? &alongRow
                                                                              : &alongColumn;
    } else if (alongRow.counts) {
        use = &alongRow;
    } else if (alongColumn.counts) {
        use = &alongColumn;
    }
    if (!use) return kMissingHeight;
    return Lerp(use->dF / (use->dF - use->dB), use->vF, use->vB);
}

}  // namespace ravok
