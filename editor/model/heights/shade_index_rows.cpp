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

// The coefficients of x, x^3, ..., x^11 of an odd polynomial fitted to the arc tangent
// over [0, 1]; the wide passes take them in sectors.
constexpr float kArcTangentTerms[6] = {0.99997722f, -0.33262283f, 0.19354041f,
                                       -0.1164266f, 0.0526475f,   -0.0117192f};

// atan(x) for x in [0, 1], within 2e-6 radians in single precision.
[[gnu::always_inline]] inline float ArcTangentOfUnit(float x) {
    const float x2 = x * x;
    float p = kArcTangentTerms[5];
    for (int k = 4; k >= 0; --k) p = p * x2 + kArcTangentTerms[k];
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
//
// The steps from a sample's heights to its answer form one chain that is long beside
// the number of steps the processor holds in flight, so it is shortened where the value
// allows and cut in two: a run of up to eight blocks first works out every block's
// azimuth and slope length (WideAzimuths), then their answers (WideAnswers); the blocks
// of a stage do not wait on each other, and the processor overlaps several of them.
// The arc tangent's polynomial is taken in sectors and by pairs of terms, and the
// quadrant is folded back by a sign and a turn that come from the slope's signs alone;
// the nearest palette azimuth is the azimuth rounded. All of this rounds a step
// differently from QuickIndex: it moves the azimuth by a few millionths of a sector and
// t by a few ten-millionths of itself, far less than the margins by which a slope is
// sent to the search, so the answers are NearestShadeIndex's still.
constexpr std::size_t kWideRunBlocks = 8;

struct WideRun {
    alignas(32) float sectors[kWideRunBlocks * 8];
    alignas(32) float length[kWideRunBlocks * 8];
};

// The azimuth in sectors of 12° from north turning east (0 to 30) and the length of the
// slope of the `blocks` blocks of eight samples from column i.
[[gnu::target("avx2,fma"), gnu::always_inline]] inline void WideAzimuths(
    const std::uint16_t* north, const std::uint16_t* here, const std::uint16_t* south,
    std::size_t i, std::size_t blocks, std::int32_t southTimes, float perRise, WideRun& run) {
    const __m256 signBit = _mm256_set1_ps(-0.0f);
    const __m256 negPerRise = _mm256_set1_ps(-perRise), byRise = _mm256_set1_ps(perRise);
    const __m256i times = _mm256_set1_epi32(southTimes);
    const __m256 zero = _mm256_setzero_ps();
    const __m256 tiny = _mm256_set1_ps(1e-30f);
    // ArcTangentOfUnit's coefficients, in sectors.
    constexpr float kSectorsPerRadian = 15 / kPi;
    const __m256 c1 = _mm256_set1_ps(kArcTangentTerms[0] * kSectorsPerRadian);
    const __m256 c3 = _mm256_set1_ps(kArcTangentTerms[1] * kSectorsPerRadian);
    const __m256 c5 = _mm256_set1_ps(kArcTangentTerms[2] * kSectorsPerRadian);
    const __m256 c7 = _mm256_set1_ps(kArcTangentTerms[3] * kSectorsPerRadian);
    const __m256 c9 = _mm256_set1_ps(kArcTangentTerms[4] * kSectorsPerRadian);
    const __m256 c11 = _mm256_set1_ps(kArcTangentTerms[5] * kSectorsPerRadian);
    const __m256 quarterTurn = _mm256_set1_ps(kSectors / 4.0f),
                 halfTurn = _mm256_set1_ps(kSectors / 2.0f);
    const __m256 turn = _mm256_set1_ps(float(kSectors));
#define LOAD_EIGHT(at) _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)))
    for (std::size_t g = 0; g < blocks; ++g) {
        const std::size_t at = i + 8 * g;
        const __m256 a = _mm256_mul_ps(
            _mm256_cvtepi32_ps(_mm256_sub_epi32(LOAD_EIGHT(here + at + 2), LOAD_EIGHT(here + at))),
            negPerRise);
        const __m256 b = _mm256_mul_ps(
            _mm256_cvtepi32_ps(_mm256_mullo_epi32(
                times, _mm256_sub_epi32(LOAD_EIGHT(south + at + 1), LOAD_EIGHT(north + at + 1)))),
            byRise);
        const __m256 ax = _mm256_andnot_ps(signBit, a), bx = _mm256_andnot_ps(signBit, b);
        const __m256 x =
            _mm256_div_ps(_mm256_min_ps(bx, ax), _mm256_max_ps(tiny, _mm256_max_ps(bx, ax)));
        const __m256 x2 = _mm256_mul_ps(x, x), x4 = _mm256_mul_ps(x2, x2);
        const __m256 p = _mm256_fmadd_ps(
            _mm256_fmadd_ps(_mm256_fmadd_ps(c11, x2, c9), x4, _mm256_fmadd_ps(c7, x2, c5)), x4,
            _mm256_fmadd_ps(c3, x2, c1));
        // QuickIndex's angle from the arc tangent y: a steep east part makes it a quarter
        // turn less y, a southward slope then a half turn less that, a westward one a
        // whole turn less that again; that is, a turn plus or minus y.
        const __m256 steep = _mm256_cmp_ps(ax, bx, _CMP_GT_OQ);
        const __m256 southward = _mm256_cmp_ps(b, zero, _CMP_LT_OQ);
        const __m256 westward = _mm256_cmp_ps(a, zero, _CMP_LT_OQ);
        const __m256 turn1 = _mm256_and_ps(steep, quarterTurn);
        const __m256 turn2 = _mm256_add_ps(_mm256_and_ps(southward, halfTurn),
                                           _mm256_xor_ps(turn1, _mm256_and_ps(southward, signBit)));
        const __m256 turn3 = _mm256_add_ps(_mm256_and_ps(westward, turn),
                                           _mm256_xor_ps(turn2, _mm256_and_ps(westward, signBit)));
        const __m256 sign =
            _mm256_and_ps(_mm256_xor_ps(_mm256_xor_ps(steep, southward), westward), signBit);
        _mm256_store_ps(run.sectors + 8 * g, _mm256_fmadd_ps(p, _mm256_xor_ps(x, sign), turn3));
        _mm256_store_ps(run.length + 8 * g,
                        _mm256_sqrt_ps(_mm256_fmadd_ps(a, a, _mm256_mul_ps(b, b))));
    }
#undef LOAD_EIGHT
}

// The answers of the run's blocks from their azimuths and lengths, eight bytes a block
// from out[1 + i]; -1 (255) where the search must decide, ORed into `unsure`.
[[gnu::target("avx2,fma"), gnu::always_inline]] inline void WideAnswers(
    const WideRun& run, std::size_t blocks, const ShadeIndexSearch::RingOctaves& octaves,
    std::uint8_t* out, __m256i& unsure) {
    const __m256 signBit = _mm256_set1_ps(-0.0f);
    const __m256 one = _mm256_set1_ps(1.0f);
    // cos d of d = off × π/15 radians by its series, in off.
    constexpr float kRadiansPerSector = kPi / 15;
    constexpr float kR2 = kRadiansPerSector * kRadiansPerSector;
    const __m256 cosine2 = _mm256_set1_ps(kR2 / 2), cosine4 = _mm256_set1_ps(kR2 * kR2 / 24);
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
    __m256i answers[kWideRunBlocks];
    for (std::size_t g = 0; g < blocks; ++g) {
        // The nearest palette azimuth and how far the slope's lies from it.
        const __m256 sectors = _mm256_load_ps(run.sectors + 8 * g);
        const __m256 nearest =
            _mm256_round_ps(sectors, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
        const __m256 off = _mm256_sub_ps(sectors, nearest);  // -0.5 to 0.5
        __m256i column = _mm256_cvttps_epi32(nearest);
        column = _mm256_sub_epi32(
            column, _mm256_and_si256(_mm256_cmpgt_epi32(column, lastSector), sectorsI));
        // t along that azimuth, and its octave.
        const __m256 off2 = _mm256_mul_ps(off, off);
        const __m256 cosine = _mm256_fnmadd_ps(off2, _mm256_fnmadd_ps(off2, cosine4, cosine2), one);
        const __m256 t = _mm256_mul_ps(_mm256_load_ps(run.length + 8 * g), cosine);
        __m256i octave =
            _mm256_sub_epi32(_mm256_srai_epi32(_mm256_castps_si256(t), 23), firstOctave);
        octave = _mm256_min_epi32(_mm256_max_epi32(octave, zeroI), lastOctave);
        // The ring by the octave of t and the one or two values in it where the ring
        // changes; a slope within their margin goes to the search.
        const __m256 aboveA =
            _mm256_cmp_ps(t, _mm256_permutevar8x32_ps(octaveAboveA, octave), _CMP_GT_OQ);
        const __m256 aboveB =
            _mm256_cmp_ps(t, _mm256_permutevar8x32_ps(octaveAboveB, octave), _CMP_GT_OQ);
        const __m256 belowA =
            _mm256_cmp_ps(t, _mm256_permutevar8x32_ps(octaveBelowA, octave), _CMP_LT_OQ);
        const __m256 belowB =
            _mm256_cmp_ps(t, _mm256_permutevar8x32_ps(octaveBelowB, octave), _CMP_LT_OQ);
        const __m256i sure = _mm256_castps_si256(
            _mm256_and_ps(_mm256_or_ps(aboveA, belowA), _mm256_or_ps(aboveB, belowB)));
        // Entry 1 + 30 × ring + column; below ring 0 that is at most 0, and level ground
        // (t is 0 there) the level entry 0 itself.
        __m256i index = _mm256_add_epi32(
            _mm256_add_epi32(_mm256_permutevar8x32_epi32(octaveEntry, octave), column),
            _mm256_add_epi32(_mm256_and_si256(_mm256_castps_si256(aboveA), thirty),
                             _mm256_and_si256(_mm256_castps_si256(aboveB), thirty)));
        index = _mm256_max_epi32(index, zeroI);
        const __m256 clear =
            _mm256_cmp_ps(_mm256_andnot_ps(signBit, off), clearOfHalfway, _CMP_LT_OQ);
        index =
            _mm256_blendv_epi8(minusOne, index, _mm256_and_si256(_mm256_castps_si256(clear), sure));
        unsure = _mm256_or_si256(unsure, index);
        answers[g] = _mm256_and_si256(index, lowByte);  // -1 becomes 255
    }
    // The low bytes of the answers in a row, four blocks at a time: packing two registers
    // into one keeps their halves apart, which the last step puts in order.
    std::size_t g = 0;
    const __m256i inOrder = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    for (; g + 4 <= blocks; g += 4) {
        const __m256i words01 = _mm256_packus_epi32(answers[g], answers[g + 1]);
        const __m256i words23 = _mm256_packus_epi32(answers[g + 2], answers[g + 3]);
        const __m256i bytes = _mm256_packus_epi16(words01, words23);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8 * g),
                            _mm256_permutevar8x32_epi32(bytes, inOrder));
    }
    for (; g < blocks; ++g) {
        const __m256i bytes = _mm256_packus_epi16(_mm256_packus_epi32(answers[g], zeroI), zeroI);
        _mm_storel_epi64(
            reinterpret_cast<__m128i*>(out + 8 * g),
            _mm_unpacklo_epi32(_mm256_castsi256_si128(bytes), _mm256_extracti128_si256(bytes, 1)));
    }
}

[[gnu::target("avx2,fma"), gnu::always_inline]] inline void WideBlocks(
    const std::uint16_t* north, const std::uint16_t* here, const std::uint16_t* south,
    std::size_t i, std::size_t blocks, std::int32_t southTimes, float perRise,
    const ShadeIndexSearch::RingOctaves& octaves, std::uint8_t* out, __m256i& unsure) {
    WideRun run;
    WideAzimuths(north, here, south, i, blocks, southTimes, perRise, run);
    WideAnswers(run, blocks, octaves, out + 1 + i, unsure);
}

[[gnu::target("avx2,fma")]] bool WideIndicesOfRowInside(
    const std::uint16_t* north, const std::uint16_t* here, const std::uint16_t* south,
    std::size_t count, std::int32_t southTimes, float perRise, const std::int32_t* ringOfBin,
    const ShadeIndexSearch::RingOctaves& octaves, std::uint8_t* out) {
    __m256i unsure = _mm256_setzero_si256();
    std::size_t i = 0;
    for (; i + 8 * kWideRunBlocks <= count; i += 8 * kWideRunBlocks)
        WideBlocks(north, here, south, i, kWideRunBlocks, southTimes, perRise, octaves, out,
                   unsure);
    if (const std::size_t blocks = (count - i) / 8; blocks > 0) {
        WideBlocks(north, here, south, i, blocks, southTimes, perRise, octaves, out, unsure);
        i += 8 * blocks;
    }
    // The last few again as the last block of eight: those before them come out as they
    // did, and none is left for one at a time.
    if (i < count && count >= 8) {
        WideBlocks(north, here, south, count - 8, 1, southTimes, perRise, octaves, out, unsure);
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

// The wide pass sixteen samples at a time, for a processor with AVX-512 (its foundation
// and its doubleword instructions): every lane takes the very steps of the eight-lane
// pass, in the same order and with the same roundings, so where that pass answers, this
// one gives its answer to the bit, and what makes those NearestShadeIndex's makes these
// so too. Where the eight-lane pass blends by a mask, ANDs with one or picks from eight
// values, this one does it with the mask registers and one pick among sixteen; a
// processor that works out sixteen lanes in the time of eight does a row in about half
// the steps.
//
// It also answers most of the slopes the eight-lane pass leaves to the search, those
// facing due east or west; with its 32 registers the few steps that takes cost nothing
// at a grid of 1024, while in the eight-lane pass they cost a sixteenth of it, more than
// the search they save there.
//
// A slope facing due east or west, its north part 0 (no south rise: the part is the rise
// times the scale over the span, and a rise of 1 or more times a number that is not 0
// does not come out as 0; where that number is 0 so is the east part, and the slope is
// level), lies exactly halfway between two palette azimuths, 84° and 96° or 264° and
// 276°. Its arc tangent's x is 0, so its azimuth comes out as exactly 7.5 or 22.5 sectors
// and t as its length times cos 6°, its length along either of the two. NearestShadeIndex
// asks the same two columns of each ring (its azimuth is 90° or 270° to a rounding, which
// its truncation to 7 or 22 does not mind), and as the normal's north part is ±0, its dot
// product with either entry is the sum of the same two products (and a zero) wherever the
// two have the same east and up parts: they are equal, and it takes the lower index. So
// where t is clear and the octave's dueTies say the two are alike in every ring t can
// fall to, the answer is the lower column's entry of the ring that t gives, which the
// pass takes by truncating the azimuth in place of rounding it.
//
// GCC 12's AVX-512 header gives its unmasked instructions an undefined value to pass
// through unmasked lanes, of which there are none, and warns of that value at every use.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#define WIDE16_TARGET "avx512f,avx512dq,avx2,fma"
constexpr std::size_t kWide16RunBlocks = 4;

struct Wide16Run {
    alignas(64) float sectors[kWide16RunBlocks * 16];
    alignas(64) float length[kWide16RunBlocks * 16];
    __mmask16 due[kWide16RunBlocks];  // set where the north part is 0
};

// WideAzimuths sixteen samples a block.
[[gnu::target(WIDE16_TARGET), gnu::always_inline]] inline void Wide16Azimuths(
    const std::uint16_t* north, const std::uint16_t* here, const std::uint16_t* south,
    std::size_t i, std::size_t blocks, std::int32_t southTimes, float perRise, Wide16Run& run) {
    const __m512 signBit = _mm512_set1_ps(-0.0f);
    const __m512 negPerRise = _mm512_set1_ps(-perRise), byRise = _mm512_set1_ps(perRise);
    const __m512i times = _mm512_set1_epi32(southTimes);
    const __m512 zero = _mm512_setzero_ps();
    const __m512 tiny = _mm512_set1_ps(1e-30f);
    constexpr float kSectorsPerRadian = 15 / kPi;
    const __m512 c1 = _mm512_set1_ps(kArcTangentTerms[0] * kSectorsPerRadian);
    const __m512 c3 = _mm512_set1_ps(kArcTangentTerms[1] * kSectorsPerRadian);
    const __m512 c5 = _mm512_set1_ps(kArcTangentTerms[2] * kSectorsPerRadian);
    const __m512 c7 = _mm512_set1_ps(kArcTangentTerms[3] * kSectorsPerRadian);
    const __m512 c9 = _mm512_set1_ps(kArcTangentTerms[4] * kSectorsPerRadian);
    const __m512 c11 = _mm512_set1_ps(kArcTangentTerms[5] * kSectorsPerRadian);
    const __m512 quarterTurn = _mm512_set1_ps(kSectors / 4.0f),
                 halfTurn = _mm512_set1_ps(kSectors / 2.0f);
    const __m512 turn = _mm512_set1_ps(float(kSectors));
#define LOAD_SIXTEEN(at) \
    _mm512_cvtepu16_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)))
    for (std::size_t g = 0; g < blocks; ++g) {
        const std::size_t at = i + 16 * g;
        const __m512 a = _mm512_mul_ps(_mm512_cvtepi32_ps(_mm512_sub_epi32(
                                           LOAD_SIXTEEN(here + at + 2), LOAD_SIXTEEN(here + at))),
                                       negPerRise);
        const __m512 b = _mm512_mul_ps(_mm512_cvtepi32_ps(_mm512_mullo_epi32(
                                           times, _mm512_sub_epi32(LOAD_SIXTEEN(south + at + 1),
                                                                   LOAD_SIXTEEN(north + at + 1)))),
                                       byRise);
        const __m512 ax = _mm512_andnot_ps(signBit, a), bx = _mm512_andnot_ps(signBit, b);
        const __m512 x =
            _mm512_div_ps(_mm512_min_ps(bx, ax), _mm512_max_ps(tiny, _mm512_max_ps(bx, ax)));
        const __m512 x2 = _mm512_mul_ps(x, x), x4 = _mm512_mul_ps(x2, x2);
        const __m512 p = _mm512_fmadd_ps(
            _mm512_fmadd_ps(_mm512_fmadd_ps(c11, x2, c9), x4, _mm512_fmadd_ps(c7, x2, c5)), x4,
            _mm512_fmadd_ps(c3, x2, c1));
        // The turns of WideAzimuths, by masks: a quarter turn less y where the east part is
        // steep, a half turn less that where the slope faces south, a whole turn less that
        // where it faces west. Each lane not taken keeps its value, which is the value the
        // eight-lane pass's sum with zero gives (never −0 there: the turns are +0 or more).
        const __mmask16 steep = _mm512_cmp_ps_mask(ax, bx, _CMP_GT_OQ);
        const __mmask16 southward = _mm512_cmp_ps_mask(b, zero, _CMP_LT_OQ);
        const __mmask16 westward = _mm512_cmp_ps_mask(a, zero, _CMP_LT_OQ);
        const __m512 turn1 = _mm512_maskz_mov_ps(steep, quarterTurn);
        const __m512 turn2 =
            _mm512_mask_add_ps(turn1, southward, halfTurn, _mm512_xor_ps(turn1, signBit));
        const __m512 turn3 =
            _mm512_mask_add_ps(turn2, westward, turn, _mm512_xor_ps(turn2, signBit));
        const __mmask16 negative = _kxor_mask16(_kxor_mask16(steep, southward), westward);
        const __m512 signedX = _mm512_mask_xor_ps(x, negative, x, signBit);
        _mm512_store_ps(run.sectors + 16 * g, _mm512_fmadd_ps(p, signedX, turn3));
        _mm512_store_ps(run.length + 16 * g,
                        _mm512_sqrt_ps(_mm512_fmadd_ps(a, a, _mm512_mul_ps(b, b))));
        run.due[g] = _mm512_cmp_ps_mask(b, zero, _CMP_EQ_OQ);
    }
#undef LOAD_SIXTEEN
}

// WideAnswers sixteen samples a block: sixteen bytes a block from out[1 + i], 255 where
// the search must decide, its -1 ORed into `unsure` (a register of lanes, as the
// eight-lane pass keeps it: ORing a mask each block makes a chain that took a twentieth of
// the pass's time).
[[gnu::target(WIDE16_TARGET), gnu::always_inline]] inline void Wide16Answers(
    const Wide16Run& run, std::size_t blocks, const ShadeIndexSearch::RingOctaves& octaves,
    std::uint8_t* out, __m512i& unsure) {
    const __m512 signBit = _mm512_set1_ps(-0.0f);
    const __m512 one = _mm512_set1_ps(1.0f);
    constexpr float kRadiansPerSector = kPi / 15;
    constexpr float kR2 = kRadiansPerSector * kRadiansPerSector;
    const __m512 cosine2 = _mm512_set1_ps(kR2 / 2), cosine4 = _mm512_set1_ps(kR2 * kR2 / 24);
    const __m512 clearOfHalfway = _mm512_set1_ps(0.5f - kHalfwayMargin);
    const __m512i sectorsI = _mm512_set1_epi32(kSectors);
    const __m512i firstOctave = _mm512_set1_epi32(127 - 5);
    const __m512i lastOctave = _mm512_set1_epi32(ShadeIndexSearch::kOctaves - 1);
    // The octaves' values twice over: a pick among sixteen reads the first eight.
    const __m512 octaveBelowA = _mm512_broadcast_f32x8(_mm256_load_ps(octaves.belowA));
    const __m512 octaveAboveA = _mm512_broadcast_f32x8(_mm256_load_ps(octaves.aboveA));
    const __m512 octaveBelowB = _mm512_broadcast_f32x8(_mm256_load_ps(octaves.belowB));
    const __m512 octaveAboveB = _mm512_broadcast_f32x8(_mm256_load_ps(octaves.aboveB));
    const __m512i thirty = _mm512_set1_epi32(30);
    const __m512i octaveEntry = _mm512_add_epi32(
        _mm512_mullo_epi32(_mm512_broadcast_i32x8(
                               _mm256_load_si256(reinterpret_cast<const __m256i*>(octaves.first))),
                           thirty),
        _mm512_set1_epi32(1));
    const __m512i zeroI = _mm512_setzero_si512(), minusOne = _mm512_set1_epi32(-1);
    const __m512i lastSector = _mm512_set1_epi32(kSectors - 1);
    const __m512 halfTurn = _mm512_set1_ps(kSectors / 2.0f);
    const __m512i oneI = _mm512_set1_epi32(1), twoI = _mm512_set1_epi32(2);
    const __m512i octaveDueTies = _mm512_broadcast_i32x8(
        _mm256_load_si256(reinterpret_cast<const __m256i*>(octaves.dueTies)));
    for (std::size_t g = 0; g < blocks; ++g) {
        const __m512 sectors = _mm512_load_ps(run.sectors + 16 * g);
        const __m512 nearest =
            _mm512_roundscale_ps(sectors, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
        const __m512 off = _mm512_sub_ps(sectors, nearest);
        __m512i column = _mm512_cvttps_epi32(nearest);
        column = _mm512_mask_sub_epi32(column, _mm512_cmpgt_epi32_mask(column, lastSector), column,
                                       sectorsI);
        const __mmask16 due = run.due[g];
        column = _mm512_mask_cvttps_epi32(column, due, sectors);
        const __m512 off2 = _mm512_mul_ps(off, off);
        const __m512 cosine = _mm512_fnmadd_ps(off2, _mm512_fnmadd_ps(off2, cosine4, cosine2), one);
        const __m512 t = _mm512_mul_ps(_mm512_load_ps(run.length + 16 * g), cosine);
        __m512i octave =
            _mm512_sub_epi32(_mm512_srai_epi32(_mm512_castps_si512(t), 23), firstOctave);
        octave = _mm512_min_epi32(_mm512_max_epi32(octave, zeroI), lastOctave);
        const __mmask16 aboveA =
            _mm512_cmp_ps_mask(t, _mm512_permutexvar_ps(octave, octaveAboveA), _CMP_GT_OQ);
        const __mmask16 aboveB =
            _mm512_cmp_ps_mask(t, _mm512_permutexvar_ps(octave, octaveAboveB), _CMP_GT_OQ);
        const __mmask16 belowA =
            _mm512_cmp_ps_mask(t, _mm512_permutexvar_ps(octave, octaveBelowA), _CMP_LT_OQ);
        const __mmask16 belowB =
            _mm512_cmp_ps_mask(t, _mm512_permutexvar_ps(octave, octaveBelowB), _CMP_LT_OQ);
        const __mmask16 sure =
            _kand_mask16(_kor_mask16(aboveA, belowA), _kor_mask16(aboveB, belowB));
        // The eight-lane pass's sum, added in another order: the same whole number.
        __m512i index = _mm512_add_epi32(_mm512_permutexvar_epi32(octave, octaveEntry), column);
        index = _mm512_mask_add_epi32(index, aboveA, index, thirty);
        index = _mm512_mask_add_epi32(index, aboveB, index, thirty);
        index = _mm512_max_epi32(index, zeroI);
        const __mmask16 clear =
            _mm512_cmp_ps_mask(_mm512_andnot_ps(signBit, off), clearOfHalfway, _CMP_LT_OQ);
        const __mmask16 west = _mm512_cmp_ps_mask(sectors, halfTurn, _CMP_GT_OQ);
        const __mmask16 tied =
            _mm512_mask_test_epi32_mask(due, _mm512_permutexvar_epi32(octave, octaveDueTies),
                                        _mm512_mask_blend_epi32(west, oneI, twoI));
        const __mmask16 answered = _kand_mask16(_kor_mask16(clear, tied), sure);
        index = _mm512_mask_mov_epi32(minusOne, answered, index);
        unsure = _mm512_or_si512(unsure, index);
        // The low byte of each: -1 becomes 255.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * g), _mm512_cvtepi32_epi8(index));
    }
}

[[gnu::target(WIDE16_TARGET), gnu::always_inline]] inline void Wide16Blocks(
    const std::uint16_t* north, const std::uint16_t* here, const std::uint16_t* south,
    std::size_t i, std::size_t blocks, std::int32_t southTimes, float perRise,
    const ShadeIndexSearch::RingOctaves& octaves, std::uint8_t* out, __m512i& unsure) {
    Wide16Run run;
    Wide16Azimuths(north, here, south, i, blocks, southTimes, perRise, run);
    Wide16Answers(run, blocks, octaves, out + 1 + i, unsure);
}

[[gnu::target(WIDE16_TARGET)]] bool Wide16IndicesOfRowInside(
    const std::uint16_t* north, const std::uint16_t* here, const std::uint16_t* south,
    std::size_t count, std::int32_t southTimes, float perRise, const std::int32_t* ringOfBin,
    const ShadeIndexSearch::RingOctaves& octaves, std::uint8_t* out) {
    // A row shorter than a block goes the eight-lane way.
    if (count < 16)
        return WideIndicesOfRowInside(north, here, south, count, southTimes, perRise, ringOfBin,
                                      octaves, out);
    // Where the search must decide, the answer is -1: the sign bit of every lane ORed.
    __m512i unsure = _mm512_setzero_si512();
    std::size_t i = 0;
    for (; i + 16 * kWide16RunBlocks <= count; i += 16 * kWide16RunBlocks)
        Wide16Blocks(north, here, south, i, kWide16RunBlocks, southTimes, perRise, octaves, out,
                     unsure);
    if (const std::size_t blocks = (count - i) / 16; blocks > 0) {
        Wide16Blocks(north, here, south, i, blocks, southTimes, perRise, octaves, out, unsure);
        i += 16 * blocks;
    }
    // The last few again as the last block: those before them come out as they did.
    if (i < count)
        Wide16Blocks(north, here, south, count - 16, 1, southTimes, perRise, octaves, out, unsure);
    return _mm512_movepi32_mask(unsure) != 0;
}

bool HasWide16Pass() {
    static const bool has =
        HasWidePass() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq");
    return has;
}
#undef WIDE16_TARGET
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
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

bool ShadeIndexSearch::HasRowPass(RowPass pass) {
#if HAS_WIDE_PASS
    if (pass == RowPass::Sixteen) return HasWide16Pass();
    if (pass == RowPass::Eight) return HasWidePass();
#endif
    return pass == RowPass::Plain;
}

void ShadeIndexSearch::NearestOfRow(const std::uint16_t* north, const std::uint16_t* here,
                                    const std::uint16_t* south, std::size_t count,
                                    std::int32_t southTimes, double scale, double span,
                                    std::uint8_t* out, SearchedRises& searched) const {
    const RowPass widest = HasRowPass(RowPass::Sixteen) ? RowPass::Sixteen
                           : HasRowPass(RowPass::Eight) ? RowPass::Eight
                                                        : RowPass::Plain;
    NearestOfRow(widest, north, here, south, count, southTimes, scale, span, out, searched);
}

void ShadeIndexSearch::NearestOfRow(RowPass pass, const std::uint16_t* north,
                                    const std::uint16_t* here, const std::uint16_t* south,
                                    std::size_t count, std::int32_t southTimes, double scale,
                                    double span, std::uint8_t* out, SearchedRises& searched) const {
    if (count < 2 || !HasRowPass(pass)) return;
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
    bool unsure = false;
    switch (pass) {
#if HAS_WIDE_PASS
    case RowPass::Sixteen:
        unsure = Wide16IndicesOfRowInside(north, here, south, count - 2, southTimes, perRise,
                                          ringOfBin_.data(), octaves_, out);
        break;
    case RowPass::Eight:
        unsure = WideIndicesOfRowInside(north, here, south, count - 2, southTimes, perRise,
                                        ringOfBin_.data(), octaves_, out);
        break;
#endif
    default:
        unsure = QuickIndicesOfRowInside(north, here, south, count - 2, southTimes, perRise,
                                         ringOfBin_.data(), out);
        break;
    }
    for (const std::size_t column : {std::size_t(0), count - 1}) {
        const std::int32_t quick =
            QuickIndex(-float(eastRise(column)) * perRise, float(southRise(column)) * perRise,
                       ringOfBin_.data());
        out[column] = std::uint8_t(quick);
        unsure = unsure || quick < 0;
    }
    if (!unsure) return;
    searched.For(scale, span);
    for (std::uint8_t* at = out;
         (at = static_cast<std::uint8_t*>(std::memchr(at, 255, std::size_t(out + count - at)))) !=
         nullptr;
         ++at) {
        const std::size_t column = std::size_t(at - out);
        const std::int32_t east = eastRise(column), southward = southRise(column);
        SearchedRises::Slot& slot = searched.SlotOf(east, southward);
        if (slot.index < 0 || slot.east != east || slot.south != southward) {
            // Exactly as the shading has always worked it out.
            const double eastSlope = double(east) * scale / span;
            const double southSlope = double(southward) * scale / span;
            slot = {east, southward, NearestOfSlopeBySearch(eastSlope, southSlope)};
        }
        *at = std::uint8_t(slot.index);
        if (at + 1 == out + count) break;
    }
}

}  // namespace tilvane
