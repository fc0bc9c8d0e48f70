// DXT1: 8-byte blocks of 4 × 4 pixels, top block row first. Sides that are not a multiple
// of 4 end in partial blocks, decoded whole and cropped.
#include <array>
#include <cstring>

#include "texture_reader/ace_decoders.h"

namespace pellux {
namespace {

struct Rgb { std::uint8_t r, g, b; };

// Components stay in their own bit widths for the blends, then widen by shifting only.
std::array<Rgb, 4> BlockPalette(std::uint16_t c0, std::uint16_t c1) {
  const int r0 = c0 >> 11, g0 = (c0 >> 5) & 63, b0 = c0 & 31;
  const int r1 = c1 >> 11, g1 = (c1 >> 5) & 63, b1 = c1 & 31;
  int r[4] = {r0, r1, 0, 0}, g[4] = {g0, g1, 0, 0}, b[4] = {b0, b1, 0, 0};
  if (c1 < c0) {
    r[2] = (2 * r0 + r1) / 3; g[2] = (2 * g0 + g1) / 3; b[2] = (2 * b0 + b1) / 3;
    r[3] = (2 * r1 + r0) / 3; g[3] = (2 * g1 + g0) / 3; b[3] = (2 * b1 + b0) / 3;
  } else {
    r[2] = (r0 + r1) >> 1; g[2] = (g0 + g1) >> 1; b[2] = (b0 + b1) >> 1;
    r[3] = 0; g[3] = 63; b[3] = 0;  // pure green: becomes transparent below
  }
  std::array<Rgb, 4> palette{};
  for (int i = 0; i < 4; ++i) {
    palette[i] = {static_cast<std::uint8_t>(r[i] << 3), static_cast<std::uint8_t>(g[i] << 2),
                  static_cast<std::uint8_t>(b[i] << 3)};
  }
  return palette;
}

}  // namespace

void DecodeDxt1(AceSource& source, const AceLayout& layout, AceImage& image) {
  const int w = layout.width, h = layout.height;
  const std::size_t blocksWide = (static_cast<std::size_t>(w) + 3) / 4;
  const std::size_t blocksHigh = (static_cast<std::size_t>(h) + 3) / 4;
  const auto level = source.Span(layout.level0, blocksWide * blocksHigh * 8);
  std::uint8_t block[8];
  for (std::size_t by = 0; by < blocksHigh; ++by) {
    for (std::size_t bx = 0; bx < blocksWide; ++bx) {
      CopyOrFill(level, (by * blocksWide + bx) * 8, 8, block);
      const auto palette = BlockPalette(static_cast<std::uint16_t>(block[0] | block[1] << 8),
                                        static_cast<std::uint16_t>(block[2] | block[3] << 8));
      for (int j = 0; j < 4; ++j) {
        const std::size_t y = by * 4 + j;
        if (y >= static_cast<std::size_t>(h)) break;
        for (int k = 0; k < 4; ++k) {
          const std::size_t x = bx * 4 + k;
          if (x >= static_cast<std::size_t>(w)) break;
          const Rgb& c = palette[(block[4 + j] >> (2 * k)) & 3];
          std::uint8_t* p = &image.rgb[(y * w + x) * 3];
          p[0] = c.r;
          p[1] = c.g;
          p[2] = c.b;
        }
      }
    }
  }
  // Bright pure green is the colour key: black and transparent.
  const std::size_t pixels = static_cast<std::size_t>(w) * h;
  for (std::size_t i = 0; i < pixels; ++i) {
    std::uint8_t* p = &image.rgb[i * 3];
    const bool key = p[0] == 0 && p[2] == 0 && p[1] >= 241;
    if (key) p[1] = 0;
    image.alpha[i] = key ? 0 : 255;
  }
}

}  // namespace pellux
