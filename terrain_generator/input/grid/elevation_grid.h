// The terrain generator's one elevation raster and the rules every reader shares.
//
// Samples run column by column from west to east, each column from south to north:
// the sample of column c (0 = west) and row r (0 = south) is samples[c * rows + r] and
// lies at x = west + c * spacing, y = south + r * spacing (x is longitude in
// arc-seconds or UTM easting in metres, y latitude or northing).
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace ravok {

inline constexpr float kEmptyCell = -32766.0f;
// A value read from a file as a height: a non-finite one (NaN, an infinity) is no
// height, stored as an empty cell. NaN passes every "below -20000" test, so it is
// caught here before any such test sees it.
inline float HeightOrEmpty(float value) {
    return std::isfinite(value) ? value : kEmptyCell;
}
// Samples at or below this do not count for the minimum of the elevation range.
inline constexpr float kRangeFloor = -32765.0f;
// Most readers treat incoming values at or below this as missing.
inline constexpr float kMissingInput = -20000.0f;

// No grid may hold more samples than this (1 GiB of floats). Sizes come from files and
// unions of files; above the cap a reader refuses with its "Insufficient memory"
// message rather than asking for memory that the kernel would promise and not have.
inline constexpr std::int64_t kMaxGridSamples = std::int64_t{1} << 28;

struct ElevationGrid {
    std::int32_t isGeographic = 1;  // 1: arc-seconds; 0: UTM metres in utmZone
    char hemisphere = 'N';          // 'N' or 'n' north, anything else south
    std::int32_t mergeMode = 0;     // 1 while Merge DEM reads a file into the grid
    std::int32_t utmZone = -1;      // outside 0..60: no zone known (XYZ sets -100)
    double viewScale = 1.0;
    float maxElevation = -32768.0f;
    float minElevation = 32768.0f;
    std::int32_t heightUnits = 0;  // XYZ unit: 0 m, 1 dm, 2 cm, 3 ft
    std::vector<float> samples;    // empty when no grid is loaded
    std::int32_t rows = 0;
    std::int32_t columns = 0;
    double south = 0, west = 0, north = 0, east = 0;
    double spacing = 0;         // both axes, arc-seconds or metres
    std::int32_t reserved = 0;  // carried through RVK files only

    // A reader may have stored counts before failing to allocate; only both together
    // make a grid that may be drawn or sampled.
    bool IsLoaded() const { return columns != 0 && !samples.empty(); }
    // Zones 0..60 are known (zone 0's meridian is -183 degrees, kept for old files).
    bool HasUtmZone() const { return utmZone >= 0 && utmZone <= 60; }

    std::size_t Index(std::int32_t column, std::int32_t row) const {
        return static_cast<std::size_t>(column) * static_cast<std::size_t>(rows) +
               static_cast<std::size_t>(row);
    }
    float& At(std::int32_t column, std::int32_t row) { return samples[Index(column, row)]; }
    float At(std::int32_t column, std::int32_t row) const { return samples[Index(column, row)]; }
};

// Sets maxElevation over every sample (empty cells included) and minElevation over the
// samples above kRangeFloor; an empty grid gets -32768 and 32768.
void ComputeElevationRange(ElevationGrid& grid);

// ComputeElevationRange's rule, gathered a piece of the samples at a time, so that a
// reader can take each piece while it is still in the cache instead of passing over the
// whole grid again. Independent lanes let the compiler keep them in vector registers.
class ElevationRange {
public:
    // Takes the values in.
    void Take(std::span<const float> values) {
        TakeEach(values.size(), [values](std::size_t i) { return values[i]; });
    }
    // Turns each value into a height (HeightOrEmpty), in place, and takes it in.
    void TakeHeights(std::span<float> values) {
        TakeEach(values.size(),
                 [values](std::size_t i) { return values[i] = HeightOrEmpty(values[i]); });
    }

    // Stores the range in `grid`, whose samples must be exactly the values taken. Both
    // ends are exact but for the sign of a zero, which one pass over the grid in its own
    // order takes from the first zero it meets; so a range ending at zero takes that
    // zero's sign.
    void StoreIn(ElevationGrid& grid) const;

private:
    static constexpr std::size_t kLanes = 16;

    template <class Value>
    void TakeEach(std::size_t count, Value value) {
        std::size_t i = 0;
        for (; i + kLanes <= count; i += kLanes)
            for (std::size_t k = 0; k < kLanes; ++k) TakeInLane(k, value(i + k));
        for (std::size_t k = 0; i < count; ++i, ++k) TakeInLane(k, value(i));
    }
    void TakeInLane(std::size_t k, float v) {
        high_[k] = v > high_[k] ? v : high_[k];
        low_[k] = v < low_[k] && v > kRangeFloor ? v : low_[k];
    }

    float high_[kLanes] = {-32768.0f, -32768.0f, -32768.0f, -32768.0f, -32768.0f, -32768.0f,
                           -32768.0f, -32768.0f, -32768.0f, -32768.0f, -32768.0f, -32768.0f,
                           -32768.0f, -32768.0f, -32768.0f, -32768.0f};
    float low_[kLanes] = {32768.0f, 32768.0f, 32768.0f, 32768.0f, 32768.0f, 32768.0f,
                          32768.0f, 32768.0f, 32768.0f, 32768.0f, 32768.0f, 32768.0f,
                          32768.0f, 32768.0f, 32768.0f, 32768.0f};
};

// The number of samples of a columns x rows grid, or nullopt when either count is not
// positive, does not fit the grid's 32-bit fields, or the product exceeds the cap.
std::optional<std::size_t> CheckedSampleCount(std::int64_t columns, std::int64_t rows);

// Fresh storage for a columns x rows grid filled with `fill`, or nullopt when the size
// is refused by CheckedSampleCount or the allocation fails.
std::optional<std::vector<float>> AllocateSamples(std::int64_t columns, std::int64_t rows,
                                                  float fill = kEmptyCell);

}  // namespace ravok
