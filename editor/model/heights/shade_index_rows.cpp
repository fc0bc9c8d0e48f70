// The quick answer of a slope, one at a time or a row of samples at a time, in single
// precision and without a table, so that the compiler can work out several samples at
// once (this file is built without trapping floating-point arithmetic, which lets it: the
// values are the same). Every answer is NearestShadeIndex's.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define HAS_WIDE_PASS 1
#else
#define HAS_WIDE_PASS 0
#endif

#include "editor/model/heights/shade_index_search.h"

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
    const float off = sectors - float(column);           // -0.5 to 0.5
    column = column >= kSectors ? column - kSectors : column;
    // t: the slope's length along that azimuth; cos of at most 6° by its series.
    const float d = off * (kPi / 15);
    const float d2 = d * d;
    const float t = std::sqrt(a * a + b * b) * (1 - d2 * (0.5f - d2 * (1.0f / 24)));
    // Which of the level entry and rings 0 to 7 it falls to, by the bin of t's bits (what
    // is not a number lands in the last bin, which is unsure).
    const std::int32_t bin =
        std::clamp((std::bit_cast<std::int32_t>(t) >> ShadeIndexSearch::kRingBinShift) -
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
[[gnu::always_inline]] inline bool QuickIndices(std::size_t count, East east, South south,
                                                float perRise, const std::int32_t* ringOfBin,
                                                std::uint8_t* out) {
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
                             const std::uint16_t* south, std::size_t count, std::int32_t southTimes,
                             float perRise, const std::int32_t* ringOfBin, std::uint8_t* out) {
    return QuickIndices(
        count, [&](std::size_t i) { return std::int32_t(here[i + 2]) - std::int32_t(here[i]); },
        [&](std::size_t i) {
            return southTimes * (std::int32_t(south[i + 1]) - std::int32_t(north[i + 1]));
        },
        perRise, ringOfBin, out + 1);
}

#undef SEVERAL_AT_ONCE

#if HAS_WIDE_PASS
// QuickIndicesOfRowInside written out eight samples at a time for a processor with AVX2
// and fused multiply-adds. The compiler's own eight at a time looks the table of t's
// bins up one sample after another and keeps every block's answers for two more passes;
// here the ring comes from the octave of t by a pick among eight values (the search's
// RingOctaves), the multiply-adds are fused, and each block's bytes are written at once.
// Fusing rounds a step less, which moves the azimuth and t by far less than the margins
// by which a slope is sent to the search: the answers are NearestShadeIndex's still.
template <int kGroups>
[[gnu::target("avx2,fma"), gnu::always_inline]] inline void WideBlocks(
    const std::uint16_t* north, const std::uint16_t* here, const std::uint16_t* south,
    std::size_t i, std::int32_t southTimes, float perRise,
    const ShadeIndexSearch::RingOctaves& octaves, std::uint8_t* out, __m256i& unsure) {
    const __m256 signBit = _mm256_set1_ps(-0.0f);
    const __m256 negPerRise = _mm256_set1_ps(-perRise), byRise = _mm256_set1_ps(perRise);
    const __m256i times = _mm256_set1_epi32(southTimes);
    const __m256 zero = _mm256_setzero_ps();
    const __m256 tiny = _mm256_set1_ps(1e-30f);
    const __m256 halfPi = _mm256_set1_ps(kPi / 2), pi = _mm256_set1_ps(kPi);
    const __m256 twoPi = _mm256_set1_ps(2 * kPi);
    const __m256 sectorsPerRadian = _mm256_set1_ps(15 / kPi);
    const __m256 radiansPerSector = _mm256_set1_ps(kPi / 15);
    const __m256 half = _mm256_set1_ps(0.5f), one = _mm256_set1_ps(1.0f);
    const __m256 twentyFourth = _mm256_set1_ps(1.0f / 24);
    const __m256 clearOfHalfway = _mm256_set1_ps(0.5f - kHalfwayMargin);
    const __m256i sectorsI = _mm256_set1_epi32(kSectors);
    const __m256i firstOctave = _mm256_set1_epi32(127 - 5);  // the exponent of 1/32
    const __m256i lastOctave = _mm256_set1_epi32(ShadeIndexSearch::kOctaves - 1);
    const __m256 octaveBelowA = _mm256_load_ps(octaves.belowA);
    const __m256 octaveAboveA = _mm256_load_ps(octaves.aboveA);
    const __m256 octaveBelowB = _mm256_load_ps(octaves.belowB);
    const __m256 octaveAboveB = _mm256_load_ps(octaves.aboveB);
    const __m256i thirty = _mm256_set1_epi32(30);
    // The entry of each octave's first ring at azimuth 0.
    const __m256i octaveEntry = _mm256_add_epi32(
        _mm256_mullo_epi32(_mm256_load_si256(reinterpret_cast<const __m256i*>(octaves.first)),
                           thirty),
        _mm256_set1_epi32(1));
    const __m256i zeroI = _mm256_setzero_si256(), lowByte = _mm256_set1_epi32(0xff);
    const __m256i minusOne = _mm256_set1_epi32(-1);
    const __m256i lastSector = _mm256_set1_epi32(kSectors - 1);
#define EACH(statement)                 \
    for (int g = 0; g < kGroups; ++g) { \
        statement;                      \
    }
    {
        __m256 a[kGroups], b[kGroups], ax[kGroups], bx[kGroups], x[kGroups], x2[kGroups];
        __m256 p[kGroups], angle[kGroups], sectors[kGroups], off[kGroups], t[kGroups];
        __m256i column[kGroups], octave[kGroups], sure[kGroups], index[kGroups];
#define LOAD_EIGHT(at) _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)))
        EACH(const std::size_t at = i + 8 * std::size_t(g);
             a[g] = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_sub_epi32(LOAD_EIGHT(here + at + 2),
                                                                      LOAD_EIGHT(here + at))),
                                  negPerRise))
        EACH(const std::size_t at = i + 8 * std::size_t(g);
             b[g] = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_mullo_epi32(
                                      times, _mm256_sub_epi32(LOAD_EIGHT(south + at + 1),
                                                              LOAD_EIGHT(north + at + 1)))),
                                  byRise))
#undef LOAD_EIGHT
        // The azimuth in sectors, as QuickIndex works it out.
        EACH(ax[g] = _mm256_andnot_ps(signBit, a[g]); bx[g] = _mm256_andnot_ps(signBit, b[g]))
        EACH(x[g] = _mm256_div_ps(_mm256_min_ps(bx[g], ax[g]),
                                  _mm256_max_ps(tiny, _mm256_max_ps(bx[g], ax[g]))))
        EACH(x2[g] = _mm256_mul_ps(x[g], x[g]))
        EACH(p[g] = _mm256_fmadd_ps(_mm256_set1_ps(-0.0117192f), x2[g], _mm256_set1_ps(0.0526475f)))
        EACH(p[g] = _mm256_fmadd_ps(p[g], x2[g], _mm256_set1_ps(-0.1164266f)))
        EACH(p[g] = _mm256_fmadd_ps(p[g], x2[g], _mm256_set1_ps(0.19354041f)))
        EACH(p[g] = _mm256_fmadd_ps(p[g], x2[g], _mm256_set1_ps(-0.33262283f)))
        EACH(p[g] = _mm256_fmadd_ps(p[g], x2[g], _mm256_set1_ps(0.99997722f)))
        EACH(angle[g] = _mm256_mul_ps(p[g], x[g]))
        EACH(angle[g] = _mm256_blendv_ps(angle[g], _mm256_sub_ps(halfPi, angle[g]),
                                         _mm256_cmp_ps(ax[g], bx[g], _CMP_GT_OQ)))
        EACH(angle[g] = _mm256_blendv_ps(angle[g], _mm256_sub_ps(pi, angle[g]),
                                         _mm256_cmp_ps(b[g], zero, _CMP_LT_OQ)))
        EACH(angle[g] = _mm256_blendv_ps(angle[g], _mm256_sub_ps(twoPi, angle[g]),
                                         _mm256_cmp_ps(a[g], zero, _CMP_LT_OQ)))
        EACH(sectors[g] = _mm256_mul_ps(angle[g], sectorsPerRadian))
        // The nearest palette azimuth and how far the slope's lies from it.
        EACH(column[g] = _mm256_cvttps_epi32(_mm256_add_ps(sectors[g], half)))
        EACH(off[g] = _mm256_sub_ps(sectors[g], _mm256_cvtepi32_ps(column[g])))
        EACH(column[g] = _mm256_sub_epi32(
                 column[g], _mm256_and_si256(_mm256_cmpgt_epi32(column[g], lastSector), sectorsI)))
        // t along that azimuth, and its bin.
        EACH(const __m256 d = _mm256_mul_ps(off[g], radiansPerSector);
             const __m256 d2 = _mm256_mul_ps(d, d);
             const __m256 cosine =
                 _mm256_fnmadd_ps(d2, _mm256_fnmadd_ps(d2, twentyFourth, half), one);
             const __m256 length =
                 _mm256_sqrt_ps(_mm256_fmadd_ps(a[g], a[g], _mm256_mul_ps(b[g], b[g])));
             t[g] = _mm256_mul_ps(length, cosine))
        // The ring by the octave of t and the one or two values in it where the ring
        // changes; a slope within their margin goes to the search.
        EACH(octave[g] =
                 _mm256_sub_epi32(_mm256_srai_epi32(_mm256_castps_si256(t[g]), 23), firstOctave))
        EACH(octave[g] = _mm256_min_epi32(_mm256_max_epi32(octave[g], zeroI), lastOctave))
        EACH(const __m256 aboveA =
                 _mm256_cmp_ps(t[g], _mm256_permutevar8x32_ps(octaveAboveA, octave[g]), _CMP_GT_OQ);
             const __m256 aboveB =
                 _mm256_cmp_ps(t[g], _mm256_permutevar8x32_ps(octaveAboveB, octave[g]), _CMP_GT_OQ);
             const __m256 belowA =
                 _mm256_cmp_ps(t[g], _mm256_permutevar8x32_ps(octaveBelowA, octave[g]), _CMP_LT_OQ);
             const __m256 belowB =
                 _mm256_cmp_ps(t[g], _mm256_permutevar8x32_ps(octaveBelowB, octave[g]), _CMP_LT_OQ);
             sure[g] = _mm256_castps_si256(
                 _mm256_and_ps(_mm256_or_ps(aboveA, belowA), _mm256_or_ps(aboveB, belowB)));
             // Entry 1 + 30 × ring + column; below ring 0 that is at most 0, and level ground
             // (t is 0 there) the level entry 0 itself.
             index[g] = _mm256_add_epi32(
                 _mm256_add_epi32(_mm256_permutevar8x32_epi32(octaveEntry, octave[g]), column[g]),
                 _mm256_add_epi32(_mm256_and_si256(_mm256_castps_si256(aboveA), thirty),
                                  _mm256_and_si256(_mm256_castps_si256(aboveB), thirty))))
        EACH(index[g] = _mm256_max_epi32(index[g], zeroI))
        EACH(const __m256 clear =
                 _mm256_cmp_ps(_mm256_andnot_ps(signBit, off[g]), clearOfHalfway, _CMP_LT_OQ);
             index[g] = _mm256_blendv_epi8(minusOne, index[g],
                                           _mm256_and_si256(_mm256_castps_si256(clear), sure[g])))
        EACH(unsure = _mm256_or_si256(unsure, index[g]))
        // The low byte of each answer (-1 becomes 255), eight bytes in a row.
        EACH(const __m256i bytes16 =
                 _mm256_packus_epi32(_mm256_and_si256(index[g], lowByte), zeroI);
             const __m256i bytes8 = _mm256_packus_epi16(bytes16, zeroI);
             const __m128i both = _mm_unpacklo_epi32(_mm256_castsi256_si128(bytes8),
                                                     _mm256_extracti128_si256(bytes8, 1));
             _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 1 + i + 8 * std::size_t(g)), both))
    }
#undef EACH
}

// Each step works out three blocks of eight side by side, statement by statement: one
// block is a long chain of dependent steps, and the processor overlaps the chains only as
// far as it sees them. What is left over goes a block at a time.
[[gnu::target("avx2,fma")]] bool WideIndicesOfRowInside(
    const std::uint16_t* north, const std::uint16_t* here, const std::uint16_t* south,
    std::size_t count, std::int32_t southTimes, float perRise, const std::int32_t* ringOfBin,
    const ShadeIndexSearch::RingOctaves& octaves, std::uint8_t* out) {
    __m256i unsure = _mm256_setzero_si256();
    std::size_t i = 0;
    for (; i + 24 <= count; i += 24)
        WideBlocks<3>(north, here, south, i, southTimes, perRise, octaves, out, unsure);
    for (; i + 8 <= count; i += 8)
        WideBlocks<1>(north, here, south, i, southTimes, perRise, octaves, out, unsure);
    // The last few again as the last block of eight: those before them come out as they
    // did, and none is left for one at a time.
    if (i < count && count >= 8) {
        WideBlocks<1>(north, here, south, count - 8, southTimes, perRise, octaves, out, unsure);
        i = count;
    }
    bool anyUnsure = _mm256_movemask_ps(_mm256_castsi256_ps(unsure)) != 0;
    for (; i < count; ++i) {
        const std::int32_t quick = QuickIndex(
            -float(std::int32_t(here[i + 2]) - std::int32_t(here[i])) * perRise,
            float(southTimes * (std::int32_t(south[i + 1]) - std::int32_t(north[i + 1]))) * perRise,
            ringOfBin);
        out[1 + i] = std::uint8_t(quick);
        anyUnsure = anyUnsure || quick < 0;
    }
    return anyUnsure;
}

bool HasWidePass() {
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return has;
}
#endif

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
#if HAS_WIDE_PASS
    bool unsure = HasWidePass() ? WideIndicesOfRowInside(north, here, south, count - 2, southTimes,
                                                         perRise, ringOfBin_.data(), octaves_, out)
                                : QuickIndicesOfRowInside(north, here, south, count - 2, southTimes,
                                                          perRise, ringOfBin_.data(), out);
#else
    bool unsure = QuickIndicesOfRowInside(north, here, south, count - 2, southTimes, perRise,
                                          ringOfBin_.data(), out);
#endif
    for (const std::size_t column : {std::size_t(0), count - 1}) {
        const std::int32_t quick =
            QuickIndex(-float(eastRise(column)) * perRise, float(southRise(column)) * perRise,
                       ringOfBin_.data());
        out[column] = std::uint8_t(quick);
        unsure = unsure || quick < 0;
    }
    if (!unsure) return;
    for (std::uint8_t* at = out;
         (at = static_cast<std::uint8_t*>(std::memchr(at, 255, std::size_t(out + count - at)))) !=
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
