// DXT1: 8-byte blocks of 4 × 4 pixels, top block row first. Sides that are not a multiple
// of 4 end in partial blocks, decoded whole and cropped.
#include <algorithm>
#include <cstring>

#include "texture_reader/ace_decoders.h"

namespace pellux {
namespace {

ByteBuffer scratchBlocks;  // module state: the library is not reentrant

// A block's four colours in the target's byte order, and their alpha.
struct BlockPalette {
  std::uint8_t colour[4][3];
  std::uint8_t alpha[4];
};

// Components stay in their own bit widths for the blends, then widen by shifting only.
// Bright pure green is the colour key: black and transparent. Every pixel comes from the
// palette, so keying the palette keys the picture.
void MakePalette(std::uint16_t c0, std::uint16_t c1, bool bgr, BlockPalette& p) {
  const int r0 = c0 >> 11, g0 = (c0 >> 5) & 63, b0 = c0 & 31;
  const int r1 = c1 >> 11, g1 = (c1 >> 5) & 63, b1 = c1 & 31;
  int r[4] = {r0, r1, 0, 0}, g[4] = {g0, g1, 0, 0}, b[4] = {b0, b1, 0, 0};
  if (c1 < c0) {
    r[2] = (2 * r0 + r1) / 3; g[2] = (2 * g0 + g1) / 3; b[2] = (2 * b0 + b1) / 3;
    r[3] = (2 * r1 + r0) / 3; g[3] = (2 * g1 + g0) / 3; b[3] = (2 * b1 + b0) / 3;
  } else {
    r[2] = (r0 + r1) >> 1; g[2] = (g0 + g1) >> 1; b[2] = (b0 + b1) >> 1;
    r[3] = 0; g[3] = 63; b[3] = 0;  // pure green: keyed below
  }
  for (int i = 0; i < 4; ++i) {
    auto red = static_cast<std::uint8_t>(r[i] << 3), green = static_cast<std::uint8_t>(g[i] << 2),
         blue = static_cast<std::uint8_t>(b[i] << 3);
    const bool key = red == 0 && blue == 0 && green >= 241;
    if (key) green = 0;
    p.alpha[i] = key ? 0 : 255;
    p.colour[i][0] = bgr ? blue : red;
    p.colour[i][1] = green;
    p.colour[i][2] = bgr ? red : blue;
  }
}

}  // namespace

void DecodeDxt1(AceSource& source, const AceLayout& layout, const PixelTarget& target) {
  const int w = layout.width, h = layout.height;
  const std::size_t blocksWide = (static_cast<std::size_t>(w) + 3) / 4;
  const std::size_t blocksHigh = (static_cast<std::size_t>(h) + 3) / 4;
  const std::size_t rowBlockBytes = blocksWide * 8;
  const auto level = source.Span(layout.level0, layout.level0Bytes);
  BlockPalette palette;
  for (std::size_t by = 0; by < blocksHigh; ++by) {
    const std::uint64_t at = by * rowBlockBytes;
    const std::uint8_t* blocks = nullptr;
    if (at + rowBlockBytes <= level.size()) {
      blocks = level.data() + at;
    } else {
      scratchBlocks.Resize(rowBlockBytes);
      CopyOrFill(level, at, rowBlockBytes, scratchBlocks.data());
      blocks = scratchBlocks.data();
    }
    const int rows = static_cast<int>(std::min<std::size_t>(4, h - by * 4));
    std::uint8_t* out[4];
    std::uint8_t* alpha[4] = {};
    for (int j = 0; j < rows; ++j) {
      out[j] = target.Row(static_cast<int>(by * 4) + j);
      if (target.alphaTop) alpha[j] = target.AlphaRow(static_cast<int>(by * 4) + j);
    }
    for (std::size_t bx = 0; bx < blocksWide; ++bx, blocks += 8) {
      MakePalette(static_cast<std::uint16_t>(blocks[0] | blocks[1] << 8),
                  static_cast<std::uint16_t>(blocks[2] | blocks[3] << 8), target.bgr, palette);
      const std::size_t x0 = bx * 4;
      const int cols = static_cast<int>(std::min<std::size_t>(4, w - x0));
      for (int j = 0; j < rows; ++j) {
        const unsigned bits = blocks[4 + j];
        std::uint8_t* o = out[j] + 3 * x0;
        for (int k = 0; k < cols; ++k, o += 3) std::memcpy(o, palette.colour[(bits >> (2 * k)) & 3], 3);
        if (alpha[j]) {
          for (int k = 0; k < cols; ++k) alpha[j][x0 + k] = palette.alpha[(bits >> (2 * k)) & 3];
        }
      }
    }
    if (target.padding > 0) {
      for (int j = 0; j < rows; ++j) std::memset(out[j] + 3 * static_cast<std::size_t>(w), 0, target.padding);
    }
  }
}

}  // namespace pellux
