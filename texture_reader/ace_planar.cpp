// Planar layouts: each row holds width bytes of red, then of green, then of blue, then
// (by layout) a 1-bit mask and an alpha plane. Rows run top to bottom from level 0's start.
#include <cstring>

#include "texture_reader/ace_decoders.h"

namespace pellux {
namespace {

std::size_t MaskBytes(int width) { return (static_cast<std::size_t>(width) + 7) / 8; }

// Reads level 0 once; rows the file lacks are filled with 0xFF.
template <typename RowFn>
void ForEachRow(AceSource& source, const AceLayout& layout, std::size_t rowBytes, RowFn&& row) {
  const std::uint64_t total = static_cast<std::uint64_t>(rowBytes) * layout.height;
  const auto level = source.Span(layout.level0, total);
  std::vector<std::uint8_t> copy(rowBytes);
  for (int y = 0; y < layout.height; ++y) {
    const std::uint64_t at = static_cast<std::uint64_t>(rowBytes) * y;
    if (at + rowBytes <= level.size()) {
      row(y, level.data() + at);
    } else {
      CopyOrFill(level, at, rowBytes, copy.data());
      row(y, copy.data());
    }
  }
}

void Interleave(const std::uint8_t* planes, int width, std::uint8_t* rgb) {
  for (int x = 0; x < width; ++x) {
    rgb[3 * x] = planes[x];
    rgb[3 * x + 1] = planes[width + x];
    rgb[3 * x + 2] = planes[2 * width + x];
  }
}

}  // namespace

void DecodePlanar24(AceSource& source, const AceLayout& layout, AceImage& image) {
  const int w = layout.width;
  const std::size_t rowBytes = 3 * static_cast<std::size_t>(w);
  ForEachRow(source, layout, rowBytes, [&](int y, const std::uint8_t* row) {
    Interleave(row, w, &image.rgb[rowBytes * y]);
  });
  std::memset(image.alpha.data(), 255, image.alpha.size());
}

void DecodePlanar24Mask(AceSource& source, const AceLayout& layout, AceImage& image) {
  const int w = layout.width;
  const std::size_t rowBytes = 3 * static_cast<std::size_t>(w) + MaskBytes(w);
  ForEachRow(source, layout, rowBytes, [&](int y, const std::uint8_t* row) {
    Interleave(row, w, &image.rgb[3 * static_cast<std::size_t>(w) * y]);
    const std::uint8_t* mask = row + 3 * static_cast<std::size_t>(w);
    std::uint8_t* alpha = &image.alpha[static_cast<std::size_t>(w) * y];
    for (int x = 0; x < w; ++x) alpha[x] = (mask[x / 8] & (0x80 >> (x % 8))) ? 255 : 0;
  });
}

void DecodePlanar32(AceSource& source, const AceLayout& layout, AceImage& image) {
  const int w = layout.width;
  const std::size_t colour = 3 * static_cast<std::size_t>(w);
  const std::size_t skip = static_cast<std::size_t>(layout.rowSkip);
  const std::size_t rowBytes = colour + skip + static_cast<std::size_t>(w);
  // A huge skip leaves most rows past the end; only the bytes used are ever copied.
  const std::uint64_t total = static_cast<std::uint64_t>(rowBytes) * layout.height;
  const auto level = source.Span(layout.level0, total);
  std::vector<std::uint8_t> planes(colour);
  for (int y = 0; y < layout.height; ++y) {
    const std::uint64_t at = static_cast<std::uint64_t>(rowBytes) * y;
    CopyOrFill(level, at, colour, planes.data());
    Interleave(planes.data(), w, &image.rgb[colour * y]);
    CopyOrFill(level, at + colour + skip, static_cast<std::size_t>(w),
               &image.alpha[static_cast<std::size_t>(w) * y]);
  }
}

}  // namespace pellux
