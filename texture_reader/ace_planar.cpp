// Planar layouts: each row holds width bytes of red, then of green, then of blue, then
// (by layout) a 1-bit mask and an alpha plane. Rows run top to bottom from level 0's start.
// Each row's planes go straight into the target's row.
#include <array>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "texture_reader/ace_decoders.h"

namespace pellux {
namespace {

std::size_t MaskBytes(int width) {
    return (static_cast<std::size_t>(width) + 7) / 8;
}

std::uint32_t Load32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
void Store32(std::uint8_t* p, std::uint32_t v) {
    std::memcpy(p, &v, 4);
}

#if defined(__x86_64__)
// Byte shuffles that put plane `channel`'s bytes of 16 pixels into output bytes
// [16 × part, 16 × part + 16) of those pixels' 48 bytes; 0x80 leaves a byte 0.
constexpr std::array<std::uint8_t, 16> ShuffleMask(int part, int channel) {
    std::array<std::uint8_t, 16> mask{};
    for (int k = 0; k < 16; ++k) {
        const int at = 16 * part + k;
        mask[static_cast<std::size_t>(k)] =
            at % 3 == channel ? static_cast<std::uint8_t>(at / 3) : 0x80;
    }
    return mask;
}

template <int kPart>
__attribute__((target("ssse3"))) __m128i Part(__m128i a, __m128i g, __m128i c) {
    static constexpr auto ma = ShuffleMask(kPart, 0), mg = ShuffleMask(kPart, 1),
                          mc = ShuffleMask(kPart, 2);
    const auto load = [](const std::array<std::uint8_t, 16>& m) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(m.data()));
    };
    return _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, load(ma)), _mm_shuffle_epi8(g, load(mg))),
                        _mm_shuffle_epi8(c, load(mc)));
}

// Sixteen pixels at a time with the byte shuffle of SSSE3 (every x86-64 processor of the
// last fifteen years; checked at run time). Answers the pixels done.
__attribute__((target("ssse3"))) int InterleaveWide(const std::uint8_t* first,
                                                    const std::uint8_t* green,
                                                    const std::uint8_t* third, int width,
                                                    std::uint8_t* out) {
    int x = 0;
    for (; x + 16 <= width; x += 16, out += 48) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + x));
        const __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(green + x));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(third + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), Part<0>(a, g, c));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), Part<1>(a, g, c));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32), Part<2>(a, g, c));
    }
    return x;
}

const bool haveSsse3 = __builtin_cpu_supports("ssse3");
#endif

// Three planes of one row into 3-byte pixels. Four pixels at a time: four bytes of each
// plane become three 32-bit words (the machine is little-endian, as the file is).
template <bool kBgr>
void InterleaveAs(const std::uint8_t* planes, int width, std::uint8_t* out) {
    const std::uint8_t* first = kBgr ? planes + 2 * width : planes;
    const std::uint8_t* green = planes + width;
    const std::uint8_t* third = kBgr ? planes : planes + 2 * width;
    int x = 0;
#if defined(__x86_64__)
    if (haveSsse3) {
        x = InterleaveWide(first, green, third, width, out);
        out += 3 * static_cast<std::size_t>(x);
    }
#endif
    for (; x + 4 <= width; x += 4, out += 12) {
        const std::uint32_t a = Load32(first + x), g = Load32(green + x), c = Load32(third + x);
        Store32(out, (a & 0xFF) | (g & 0xFF) << 8 | (c & 0xFF) << 16 | (a & 0xFF00) << 16);
        Store32(out + 4, (g & 0xFF00) >> 8 | (c & 0xFF00) | (a & 0xFF0000) | (g & 0xFF0000) << 8);
        Store32(out + 8, (c & 0xFF0000) >> 16 | (a & 0xFF000000) >> 16 | (g & 0xFF000000) >> 8 |
                             (c & 0xFF000000));
    }
    for (; x < width; ++x, out += 3) {
        out[0] = first[x];
        out[1] = green[x];
        out[2] = third[x];
    }
}

void PutColourRow(const PixelTarget& target, int y, const std::uint8_t* planes, int width) {
    std::uint8_t* out = target.Row(y);
    if (target.bgr) {
        InterleaveAs<true>(planes, width, out);
    } else {
        InterleaveAs<false>(planes, width, out);
    }
    if (target.padding > 0)
        std::memset(out + 3 * static_cast<std::size_t>(width), 0, target.padding);
}

}  // namespace

void DecodePlanar24(AceSource& source, const AceLayout& layout, const PixelTarget& target) {
    const int w = layout.width;
    const std::size_t rowBytes = 3 * static_cast<std::size_t>(w);
    for (int y = 0; y < layout.height; ++y) {
        PutColourRow(target, y, source.Bytes(layout.level0 + rowBytes * y, rowBytes), w);
        if (target.alphaTop) std::memset(target.AlphaRow(y), 255, static_cast<std::size_t>(w));
    }
}

void DecodePlanar24Mask(AceSource& source, const AceLayout& layout, const PixelTarget& target) {
    const int w = layout.width;
    const std::size_t colour = 3 * static_cast<std::size_t>(w);
    const std::size_t rowBytes = colour + MaskBytes(w);
    for (int y = 0; y < layout.height; ++y) {
        const std::uint8_t* row = source.Bytes(layout.level0 + rowBytes * y, rowBytes);
        PutColourRow(target, y, row, w);
        if (!target.alphaTop) continue;
        const std::uint8_t* mask = row + colour;
        std::uint8_t* alpha = target.AlphaRow(y);
        for (int x = 0; x < w; ++x) alpha[x] = (mask[x / 8] & (0x80 >> (x % 8))) ? 255 : 0;
    }
}

void DecodePlanar32(AceSource& source, const AceLayout& layout, const PixelTarget& target) {
    const int w = layout.width;
    const std::size_t colour = 3 * static_cast<std::size_t>(w);
    const std::size_t skip = static_cast<std::size_t>(layout.rowSkip);
    const std::size_t rowBytes = colour + skip + static_cast<std::size_t>(w);
    for (int y = 0; y < layout.height; ++y) {
        const std::uint64_t at = layout.level0 + static_cast<std::uint64_t>(rowBytes) * y;
        PutColourRow(target, y, source.Bytes(at, colour), w);
        // The mask bytes between colour and alpha are not needed.
        if (target.alphaTop) {
            std::memcpy(target.AlphaRow(y),
                        source.Bytes(at + colour + skip, static_cast<std::size_t>(w)),
                        static_cast<std::size_t>(w));
        }
    }
}

void FillPlaceholder(const AceLayout& layout, const PixelTarget& target) {
    const std::size_t w = static_cast<std::size_t>(layout.width);
    for (int y = 0; y < layout.height; ++y) {
        std::memset(target.Row(y), 255, 3 * w);
        if (target.padding > 0) std::memset(target.Row(y) + 3 * w, 0, target.padding);
        if (target.alphaTop) std::memset(target.AlphaRow(y), 255, w);
    }
}

}  // namespace pellux
