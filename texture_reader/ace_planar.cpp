// Planar layouts: each row holds width bytes of red, then of green, then of blue, then
// (by layout) a 1-bit mask and an alpha plane. Rows run top to bottom from level 0's start.
// Each row's planes go straight into the target's row; only a row that the file holds in
// part is first copied (and filled with 0xFF) into a scratch row.
#include <cstring>

#include "texture_reader/ace_decoders.h"

namespace pellux {
namespace {

ByteBuffer scratchRow;  // module state: the library is not reentrant

std::size_t MaskBytes(int width) { return (static_cast<std::size_t>(width) + 7) / 8; }

// Row y's `n` bytes at `at` within level 0: in place when the file has them all.
const std::uint8_t* RowBytes(std::span<const std::uint8_t> level, std::uint64_t at, std::size_t n) {
  if (at + n <= level.size() && n > 0) return level.data() + at;
  scratchRow.Resize(n);
  CopyOrFill(level, at, n, scratchRow.data());
  return scratchRow.data();
}

template <bool kBgr>
void InterleaveAs(const std::uint8_t* planes, int width, std::uint8_t* out) {
  const std::uint8_t* r = planes;
  const std::uint8_t* g = planes + width;
  const std::uint8_t* b = planes + 2 * width;
  for (int x = 0; x < width; ++x, out += 3) {
    out[0] = kBgr ? b[x] : r[x];
    out[1] = g[x];
    out[2] = kBgr ? r[x] : b[x];
  }
}

void PutColourRow(const PixelTarget& target, int y, const std::uint8_t* planes, int width) {
  std::uint8_t* out = target.Row(y);
  if (target.bgr) {
    InterleaveAs<true>(planes, width, out);
  } else {
    InterleaveAs<false>(planes, width, out);
  }
  if (target.padding > 0) std::memset(out + 3 * static_cast<std::size_t>(width), 0, target.padding);
}

}  // namespace

void DecodePlanar24(AceSource& source, const AceLayout& layout, const PixelTarget& target) {
  const int w = layout.width;
  const std::size_t rowBytes = 3 * static_cast<std::size_t>(w);
  const auto level = source.Span(layout.level0, layout.level0Bytes);
  for (int y = 0; y < layout.height; ++y) {
    PutColourRow(target, y, RowBytes(level, rowBytes * y, rowBytes), w);
    if (target.alphaTop) std::memset(target.AlphaRow(y), 255, static_cast<std::size_t>(w));
  }
}

void DecodePlanar24Mask(AceSource& source, const AceLayout& layout, const PixelTarget& target) {
  const int w = layout.width;
  const std::size_t colour = 3 * static_cast<std::size_t>(w);
  const std::size_t rowBytes = colour + MaskBytes(w);
  const auto level = source.Span(layout.level0, layout.level0Bytes);
  for (int y = 0; y < layout.height; ++y) {
    const std::uint8_t* row = RowBytes(level, rowBytes * y, rowBytes);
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
  const auto level = source.Span(layout.level0, layout.level0Bytes);
  for (int y = 0; y < layout.height; ++y) {
    const std::uint64_t at = static_cast<std::uint64_t>(rowBytes) * y;
    PutColourRow(target, y, RowBytes(level, at, colour), w);
    if (target.alphaTop)
      CopyOrFill(level, at + colour + skip, static_cast<std::size_t>(w), target.AlphaRow(y));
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
