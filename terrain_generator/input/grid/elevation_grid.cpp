#include "terrain_generator/input/grid/elevation_grid.h"

#include <algorithm>
#include <limits>
#include <new>

#include "platform/memory/large_blocks.h"

namespace ravok {

void ComputeElevationRange(ElevationGrid& grid) {
    ElevationRange range;
    range.Take(grid.samples);
    range.StoreIn(grid);
}

void ElevationRange::StoreIn(ElevationGrid& grid) const {
    float high = high_[0], low = low_[0];
    for (std::size_t k = 1; k < kLanes; ++k) {
        if (high_[k] > high) high = high_[k];
        if (low_[k] < low) low = low_[k];
    }
    if (high == 0.0f || low == 0.0f) {
        const auto zero = std::find(grid.samples.begin(), grid.samples.end(), 0.0f);
        if (zero != grid.samples.end()) {
            if (high == 0.0f) high = *zero;
            if (low == 0.0f) low = *zero;
        }
    }
    grid.maxElevation = high;
    grid.minElevation = low;
}

std::optional<std::size_t> CheckedSampleCount(std::int64_t columns, std::int64_t rows) {
    constexpr std::int64_t kMaxCount = std::numeric_limits<std::int32_t>::max();
    if (columns <= 0 || rows <= 0 || columns > kMaxCount || rows > kMaxCount) return std::nullopt;
    // Both factors are below 2^31, so the product cannot overflow 64 bits.
    const std::int64_t count = columns * rows;
    if (count > kMaxGridSamples) return std::nullopt;
    return static_cast<std::size_t>(count);
}

std::optional<std::vector<float>> AllocateSamples(std::int64_t columns, std::int64_t rows,
                                                  float fill) {
    const std::optional<std::size_t> count = CheckedSampleCount(columns, rows);
    if (!count) return std::nullopt;
    try {
        // Reserved first, so the memory can be given large pages before it is written:
        // a grid is tens of megabytes of fresh memory, and page by page its faults cost
        // more than reading the file it comes from.
        std::vector<float> samples;
        samples.reserve(*count);
        plat::AdviseLargePages(samples.data(), *count * sizeof(float));
        samples.assign(*count, fill);
        return samples;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

}  // namespace ravok
