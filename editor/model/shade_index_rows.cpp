// The quick answer of a slope, one at a time or a row of samples at a time, in single
// precision and without a table, so that the compiler can work out several samples at
// once (this file is built without trapping floating-point arithmetic, which lets it: the
// values are the same). Every answer is NearestShadeIndex's.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>

#include "editor/model/shade_index_search.h"

namespace tilvane {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// atan(x) for x in [0, 1], within 2e-6 radians in single precision: an odd polynomial
// fitted to the arc tangent over that range.
[[gnu::always_inline]] inline float ArcTangentOfUnit(float x) {
    const float x2 = x * x;
    float p = -0.0117192f;
    p = p * x2 + 0.0526475f;
    p = p * x2 - 0.1164266f;
    p = p * x2 + 0.19354041f;
    p = p * x2 - 0.33262283f;
    p = p * x2 + 0.99997722f;
    return p * x;
}

// How near, in 12° sectors, an azimuth may come to the line halfway
// between two palette azimuths and still be answered without the search: far above the
// arc tangent's error (under 1e-5 of a sector) and single precision's rounding.
constexpr float kHalfwayMargin = 5e-4f;

constexpr std::int32_t kSectors = 30;

// The answer of a slope whose normal has the east part `a` and the north part `b` (to the
// up part's 1), or -1 where the search must decide; `ringOfBin` is the search's table of
// the values of t.
[[gnu::always_inline]] inline std::int32_t QuickIndex(float a, float b,
                                                     const std::int32_t* ringOfBin) {
    // The azimuth, in sectors of 12° from north turning east (0 to 30).
    const float ax = std::fabs(a), bx = std::fabs(b);
    const float small = std::min(ax, bx), large = std::max(ax, bx);
    float angle = ArcTangentOfUnit(small / std::max(large, 1e-30f));
    angle = ax > bx ? kPi / 2 - angle : angle;
    angle = b < 0 ? kPi - angle : angle;
    angle = a < 0 ? 2 * kPi - angle : angle;
    const float sectors = angle * (15 / kPi);
    // The nearest palette azimuth and how far the slope's lies from it.
    std::int32_t column = std::int32_t(sectors + 0.5f);  // not negative: truncation rounds
    const float off = sectors - float(column);             // -0.5 to 0.5
    column = column >= kSectors ? column - kSectors : column;
    // t: the slope's length along that azimuth; cos of at most 6° by its series.
    const float d = off * (kPi / 15);
    const float d2 = d * d;
    const float t = std::sqrt(a * a + b * b) * (1 - d2 * (0.5f - d2 * (1.0f / 24)));
    // Which of the level entry and rings 0 to 7 it falls to, by the bin of t's bits (what
    // is not a number lands in the last bin, which is unsure).
    const std::int32_t bin = std::clamp(
        (std::bit_cast<std::int32_t>(t) >> ShadeIndexSearch::kRingBinShift) -
            ShadeIndexSearch::kFirstRingBin,
        0, ShadeIndexSearch::kRingBins - 1);
    const std::int32_t entry = ringOfBin[bin];
    const std::int32_t index = entry > 0 ? entry + column : entry;
    // Level ground is entry 0 itself (its arc tangent is no number).
    const bool level = (a == 0) & (b == 0);
    return level ? 0 : std::fabs(off) < 0.5f - kHalfwayMargin ? index : -1;
}

// The quick answers of `count` slopes whose rises over the span are east(i) and south(i);
// 255 where the search must decide, an entry that the quick answer never gives (it
// leaves the last ring to the search). True when there is such a sample.
// Always inlined, so that each caller's build for its processor holds the whole pass.
template <typename East, typename South>
[[gnu::always_inline]] inline bool QuickIndices(std::size_t count, East east, South south, float perRise,
                         const std::int32_t* ringOfBin, std::uint8_t* out) {
    // A block at a time, in passes that the compiler does several samples at once.
    constexpr std::size_t kBlock = 64;
    std::int32_t quick[kBlock];
    std::int32_t unsure = 0;  // negative when a sample was
    for (std::size_t start = 0; start < count; start += kBlock) {
        const std::size_t m = std::min(kBlock, count - start);
        for (std::size_t i = 0; i < m; ++i)
            quick[i] = QuickIndex(-float(east(start + i)) * perRise,
                                  float(south(start + i)) * perRise, ringOfBin);
        for (std::size_t i = 0; i < m; ++i) unsure |= quick[i];
        for (std::size_t i = 0; i < m; ++i) out[start + i] = std::uint8_t(quick[i]);
    }
    return unsure < 0;
}

// Where the processor has them, eight samples at once (the values are the same).
#if defined(__GNUC__) && defined(__x86_64__)
#define SEVERAL_AT_ONCE __attribute__((target_clones("avx2", "default")))
#else
#define SEVERAL_AT_ONCE
#endif

SEVERAL_AT_ONCE
bool QuickIndicesOfRises(const std::int32_t* eastRise, const std::int32_t* southRise,
                         std::size_t count, float perRise, const std::int32_t* ringOfBin,
                         std::uint8_t* out) {
    return QuickIndices(
        count, [&](std::size_t i) { return eastRise[i]; },
        [&](std::size_t i) { return southRise[i]; }, perRise, ringOfBin, out);
}

// The samples of a row but its first and last, from the rows themselves.
SEVERAL_AT_ONCE
bool QuickIndicesOfRowInside(const std::uint16_t* north, const std::uint16_t* here,
                             const std::uint16_t* south, std::size_t count,
                             std::int32_t southTimes, float perRise,
                             const std::int32_t* ringOfBin, std::uint8_t* out) {
    return QuickIndices(
        count,
        [&](std::size_t i) { return std::int32_t(here[i + 2]) - std::int32_t(here[i]); },
        [&](std::size_t i) {
            return southTimes * (std::int32_t(south[i + 1]) - std::int32_t(north[i + 1]));
        },
        perRise, ringOfBin, out + 1);
}

#undef SEVERAL_AT_ONCE

}  // namespace

int ShadeIndexSearch::NearestOfSlope(double east, double south) const {
    const std::int32_t quick = QuickIndex(float(-east), float(south), ringOfBin_.data());
    return quick >= 0 ? quick : NearestOfSlopeBySearch(east, south);
}

void ShadeIndexSearch::NearestOfRises(const std::int32_t* eastRise, const std::int32_t* southRise,
                                      std::size_t count, double scale, double span,
                                      std::uint8_t* out) const {
    // The quick answers, then the search for the few they leave.
    if (!QuickIndicesOfRises(eastRise, southRise, count, float(scale / span), ringOfBin_.data(),
                             out))
        return;
    for (std::size_t i = 0; i < count; ++i) {
        if (out[i] != 255) continue;
        // Exactly as the shading has always worked it out.
        const double east = double(eastRise[i]) * scale / span;
        const double south = double(southRise[i]) * scale / span;
        out[i] = std::uint8_t(NearestOfSlopeBySearch(east, south));
    }
}

void ShadeIndexSearch::NearestOfRow(const std::uint16_t* north, const std::uint16_t* here,
                                    const std::uint16_t* south, std::size_t count,
                                    std::int32_t southTimes, double scale, double span,
                                    std::uint8_t* out) const {
    if (count < 2) return;
    const auto eastRise = [&](std::size_t column) {
        if (column == 0) return 2 * (std::int32_t(here[1]) - std::int32_t(here[0]));
        if (column + 1 == count)
            return 2 * (std::int32_t(here[column]) - std::int32_t(here[column - 1]));
        return std::int32_t(here[column + 1]) - std::int32_t(here[column - 1]);
    };
    const auto southRise = [&](std::size_t column) {
        return southTimes * (std::int32_t(south[column]) - std::int32_t(north[column]));
    };
    const float perRise = float(scale / span);
    bool unsure = QuickIndicesOfRowInside(north, here, south, count - 2, southTimes, perRise,
                                          ringOfBin_.data(), out);
    for (const std::size_t column : {std::size_t(0), count - 1}) {
        const std::int32_t quick = QuickIndex(-float(eastRise(column)) * perRise,
                                              float(southRise(column)) * perRise,
                                              ringOfBin_.data());
        out[column] = std::uint8_t(quick);
        unsure = unsure || quick < 0;
    }
    if (!unsure) return;
    for (std::uint8_t* at = out; (at = static_cast<std::uint8_t*>(
                                      std::memchr(at, 255, std::size_t(out + count - at)))) !=
                                 nullptr;
         ++at) {
        // Exactly as the shading has always worked it out.
        const std::size_t column = std::size_t(at - out);
        const double east = double(eastRise(column)) * scale / span;
        const double southSlope = double(southRise(column)) * scale / span;
        *at = std::uint8_t(NearestOfSlopeBySearch(east, southSlope));
        if (at + 1 == out + count) break;
    }
}

}  // namespace tilvane
