// DXT1: 8-byte blocks of 4 × 4 pixels, top block row first. Sides that are not a multiple
// of 4 end in partial blocks, decoded whole and cropped.
#include <algorithm>
#include <array>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "texture_reader/ace_decoders.h"

namespace pellux {
namespace {

// A block's four colours as 24-bit values in the target's byte order (lowest byte
// first), and their alpha.
struct BlockPalette {
    std::uint32_t colour[4];
    std::uint8_t alpha[4];
};

template <bool kBgr>
std::uint32_t Pack(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
    return kBgr ? (blue | green << 8 | red << 16) : (red | green << 8 | blue << 16);
}

// Components stay in their own bit widths for the blends, then widen by shifting only.
// Bright pure green is the colour key: black and transparent. Every pixel comes from the
// palette, so keying the palette keys the picture.
template <bool kBgr>
void MakePalette(std::uint32_t c0, std::uint32_t c1, BlockPalette& p) {
    const std::uint32_t r0 = c0 >> 11, g0 = (c0 >> 5) & 63, b0 = c0 & 31;
    const std::uint32_t r1 = c1 >> 11, g1 = (c1 >> 5) & 63, b1 = c1 & 31;
    std::uint32_t r[4] = {r0, r1, 0, 0}, g[4] = {g0, g1, 0, 0}, b[4] = {b0, b1, 0, 0};
    const bool fourColours = c1 < c0;
    if (fourColours) {
        r[2] = (2 * r0 + r1) / 3;
        g[2] = (2 * g0 + g1) / 3;
        b[2] = (2 * b0 + b1) / 3;
        r[3] = (2 * r1 + r0) / 3;
        g[3] = (2 * g1 + g0) / 3;
        b[3] = (2 * b1 + b0) / 3;
    } else {
        r[2] = (r0 + r1) >> 1;
        g[2] = (g0 + g1) >> 1;
        b[2] = (b0 + b1) >> 1;
        r[3] = 0;
        g[3] = 63;
        b[3] = 0;  // pure green: keyed below
    }
    for (int i = 0; i < 4; ++i) p.colour[i] = Pack<kBgr>(r[i] << 3, g[i] << 2, b[i] << 3);
    std::memset(p.alpha, 255, 4);
    // Green of 61 or more (244 and up once widened, so at least 241) needs an end that has
    // it: most blocks cannot hold the key and skip the test.
    const bool mayKey = !fourColours || std::max(g0, g1) >= 61;
    if (!mayKey) return;
    for (int i = 0; i < 4; ++i) {
        if (r[i] == 0 && b[i] == 0 && g[i] >= 61) {
            p.colour[i] = 0;
            p.alpha[i] = 0;
        }
    }
}

void Store32(std::uint8_t* p, std::uint32_t v) {
    std::memcpy(p, &v, 4);
}

// The four pixels of one block row, picked by the row's index byte, as three 32-bit words.
[[gnu::always_inline]] inline void PutFourPixels(std::uint8_t* out, const std::uint32_t* colour,
                                                 unsigned bits) {
    const std::uint32_t a = colour[bits & 3], b = colour[(bits >> 2) & 3],
                        c = colour[(bits >> 4) & 3], d = colour[bits >> 6];
    Store32(out, a | b << 24);
    Store32(out + 4, b >> 8 | c << 16);
    Store32(out + 8, c >> 16 | d << 8);
}

// The palette of the last block, kept while neighbouring blocks share their two colours.
template <bool kBgr>
struct PaletteCache {
    BlockPalette palette;
    std::uint32_t colours = 0;
    bool valid = false;

    const BlockPalette& For(const std::uint8_t* block) {
        std::uint32_t c;
        std::memcpy(&c, block, 4);
        return ForColours(c);
    }
    const BlockPalette& ForColours(std::uint32_t c) {
        if (!valid || c != colours) {
            MakePalette<kBgr>(c & 0xFFFF, c >> 16, palette);
            colours = c;
            valid = true;
        }
        return palette;
    }
};

#if defined(__x86_64__)
// For each index byte of a block row, the byte shuffle that turns a palette of four
// 4-byte colours into that row's four 3-byte pixels (bytes 12-15 are left 0).
using RowShuffles = std::array<std::array<std::uint8_t, 16>, 256>;
constexpr RowShuffles MakeRowShuffles() {
    RowShuffles table{};
    for (unsigned bits = 0; bits < 256; ++bits) {
        for (unsigned m = 0; m < 16; ++m) {
            const unsigned index = (bits >> (2 * (m / 3))) & 3;
            table[bits][m] = m < 12 ? static_cast<std::uint8_t>(4 * index + m % 3) : 0x80;
        }
    }
    return table;
}
alignas(16) constexpr RowShuffles kRowShuffles = MakeRowShuffles();

// The whole blocks of one block row of four pixel rows, each block row of pixels in one
// byte shuffle (SSSE3, checked at run time). Every store but the row's last writes 16
// bytes, the last 4 of which the next block overwrites.
// A block's palette as four 4-byte colours in the target's byte order, the components
// of both ends and both blends side by side in 16-bit lanes. A block that may hold the
// colour key (an end with green of 61 or more) takes the scalar road, which keys it;
// otherwise only the three-colour mode's fourth colour is the key.
template <bool kBgr>
__attribute__((target("ssse3"))) __m128i WidePalette(std::uint32_t colours,
                                                     PaletteCache<kBgr>& cache) {
    const std::uint32_t c0 = colours & 0xFFFF, c1 = colours >> 16;
    if (std::max((c0 >> 5) & 63, (c1 >> 5) & 63) >= 61)
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(cache.ForColours(colours).colour));
    // Lanes 0-2 and 4-6 take c0 and c1 in the target's component order; lanes 3 and 7 stay 0.
    const short first = kBgr ? 0 : 2;  // the lane of blue
    const __m128i ends =
        _mm_set_epi16(0, short(c1), short(c1), short(c1), 0, short(c0), short(c0), short(c0));
    // Each component shifted to the top of its lane, then down to its own bits.
    const auto lanes = [first](short blue, short green, short red) {
        return first == 0 ? _mm_set_epi16(0, red, green, blue, 0, red, green, blue)
                          : _mm_set_epi16(0, blue, green, red, 0, blue, green, red);
    };
    const __m128i parts =
        _mm_mulhi_epu16(_mm_mullo_epi16(ends, lanes(2048, 32, 1)), lanes(32, 64, 32));
    const __m128i swapped = _mm_shuffle_epi32(parts, _MM_SHUFFLE(1, 0, 3, 2));
    __m128i blends;
    if (c1 < c0) {
        // (2 × near + far) / 3, exact for these small sums as a multiply by 21846 / 65536.
        const __m128i sums = _mm_add_epi16(_mm_add_epi16(parts, parts), swapped);
        blends = _mm_mulhi_epu16(sums, _mm_set1_epi16(21846));
    } else {
        const __m128i half = _mm_srli_epi16(_mm_add_epi16(parts, swapped), 1);
        blends = _mm_unpacklo_epi64(half, _mm_setzero_si128());  // the key: black
    }
    const __m128i widen = lanes(8, 4, 8);
    return _mm_packus_epi16(_mm_mullo_epi16(parts, widen), _mm_mullo_epi16(blends, widen));
}

template <bool kBgr>
__attribute__((target("ssse3"))) void PutWholeBlocksWide(const std::uint8_t* blocks,
                                                         std::size_t count,
                                                         std::uint8_t* const out[4],
                                                         PaletteCache<kBgr>& cache) {
    const auto shuffle = [](const std::uint8_t bits) {
        return _mm_load_si128(reinterpret_cast<const __m128i*>(kRowShuffles[bits].data()));
    };
    std::uint32_t last = 0;
    __m128i palette = _mm_setzero_si128();
    for (std::size_t bx = 0; bx < count; ++bx, blocks += 8) {
        std::uint32_t colours;
        std::memcpy(&colours, blocks, 4);
        if (bx == 0 || colours != last) {
            palette = WidePalette<kBgr>(colours, cache);
            last = colours;
        }
        const std::size_t at = 12 * bx;
        if (bx + 1 < count) {
            for (int j = 0; j < 4; ++j)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out[j] + at),
                                 _mm_shuffle_epi8(palette, shuffle(blocks[4 + j])));
        } else {
            for (int j = 0; j < 4; ++j) {
                const __m128i row = _mm_shuffle_epi8(palette, shuffle(blocks[4 + j]));
                _mm_storel_epi64(reinterpret_cast<__m128i*>(out[j] + at), row);
                const std::uint32_t tail =
                    static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(row, 8)));
                std::memcpy(out[j] + at + 8, &tail, 4);
            }
        }
    }
}

const bool haveSsse3 = __builtin_cpu_supports("ssse3");
#endif

template <bool kBgr>
void DecodeBlocks(AceSource& source, const AceLayout& layout, const PixelTarget& target) {
    const int w = layout.width, h = layout.height;
    const std::size_t blocksWide = (static_cast<std::size_t>(w) + 3) / 4;
    const std::size_t blocksHigh = (static_cast<std::size_t>(h) + 3) / 4;
    const std::size_t fullBlocks = static_cast<std::size_t>(w) / 4;
    const std::size_t rowBlockBytes = blocksWide * 8;
    PaletteCache<kBgr> cache;
    for (std::size_t by = 0; by < blocksHigh; ++by) {
        const std::uint8_t* blocks =
            source.Bytes(layout.level0 + by * rowBlockBytes, rowBlockBytes);
        const int rows = static_cast<int>(std::min<std::size_t>(4, h - by * 4));
        std::uint8_t* out[4] = {};
        std::uint8_t* alpha[4] = {};
        for (int j = 0; j < rows; ++j) out[j] = target.Row(static_cast<int>(by * 4) + j);
        if (target.alphaTop) {
            for (int j = 0; j < rows; ++j) alpha[j] = target.AlphaRow(static_cast<int>(by * 4) + j);
        }
        std::size_t bx = 0;
#if defined(__x86_64__)
        // Without alpha (the editor's bitmaps) whole blocks take the wide road.
        if (haveSsse3 && rows == 4 && !alpha[0] && fullBlocks > 0) {
            PutWholeBlocksWide<kBgr>(blocks, fullBlocks, out, cache);
            bx = fullBlocks;
            blocks += 8 * fullBlocks;
        }
#endif
        for (; bx < blocksWide; ++bx, blocks += 8) {
            // Neighbouring blocks of a texture often share their two colours.
            const BlockPalette& palette = cache.For(blocks);
            const std::size_t x0 = bx * 4;
            if (bx < fullBlocks && rows == 4) {
                PutFourPixels(out[0] + 3 * x0, palette.colour, blocks[4]);
                PutFourPixels(out[1] + 3 * x0, palette.colour, blocks[5]);
                PutFourPixels(out[2] + 3 * x0, palette.colour, blocks[6]);
                PutFourPixels(out[3] + 3 * x0, palette.colour, blocks[7]);
            } else {
                const int cols = static_cast<int>(std::min<std::size_t>(4, w - x0));
                for (int j = 0; j < rows; ++j) {
                    const unsigned bits = blocks[4 + j];
                    std::uint8_t* o = out[j] + 3 * x0;
                    for (int k = 0; k < cols; ++k, o += 3) {
                        const std::uint32_t c = palette.colour[(bits >> (2 * k)) & 3];
                        o[0] = static_cast<std::uint8_t>(c);
                        o[1] = static_cast<std::uint8_t>(c >> 8);
                        o[2] = static_cast<std::uint8_t>(c >> 16);
                    }
                }
            }
            if (alpha[0]) {
                const int cols = static_cast<int>(std::min<std::size_t>(4, w - x0));
                for (int j = 0; j < rows; ++j) {
                    const unsigned bits = blocks[4 + j];
                    for (int k = 0; k < cols; ++k)
                        alpha[j][x0 + k] = palette.alpha[(bits >> (2 * k)) & 3];
                }
            }
        }
        if (target.padding > 0) {
            for (int j = 0; j < rows; ++j)
                std::memset(out[j] + 3 * static_cast<std::size_t>(w), 0, target.padding);
        }
    }
}

}  // namespace

void DecodeDxt1(AceSource& source, const AceLayout& layout, const PixelTarget& target) {
    if (target.bgr) {
        DecodeBlocks<true>(source, layout, target);
    } else {
        DecodeBlocks<false>(source, layout, target);
    }
}

}  // namespace pellux
