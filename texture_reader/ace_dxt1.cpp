// DXT1: 8-byte blocks of 4 × 4 pixels, top block row first. Sides that are not a multiple
// of 4 end in partial blocks, decoded whole and cropped.
#include <algorithm>
#include <cstring>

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

template <bool kBgr>
void DecodeBlocks(AceSource& source, const AceLayout& layout, const PixelTarget& target) {
    const int w = layout.width, h = layout.height;
    const std::size_t blocksWide = (static_cast<std::size_t>(w) + 3) / 4;
    const std::size_t blocksHigh = (static_cast<std::size_t>(h) + 3) / 4;
    const std::size_t fullBlocks = static_cast<std::size_t>(w) / 4;
    const std::size_t rowBlockBytes = blocksWide * 8;
    BlockPalette palette;
    std::uint32_t lastColours = 0xFFFFFFFFu;  // no block has been decoded yet
    bool havePalette = false;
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
        for (std::size_t bx = 0; bx < blocksWide; ++bx, blocks += 8) {
            // Neighbouring blocks of a texture often share their two colours.
            std::uint32_t colours;
            std::memcpy(&colours, blocks, 4);
            if (!havePalette || colours != lastColours) {
                MakePalette<kBgr>(colours & 0xFFFF, colours >> 16, palette);
                lastColours = colours;
                havePalette = true;
            }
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
