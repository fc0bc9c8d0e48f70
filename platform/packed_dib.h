// The packed device-independent bitmap in which the texture reader hands over its
// pictures and that BMP files hold: a 14-byte file header ("BM", pixel offset 54), a
// 40-byte information header (24 bits a pixel, uncompressed, positive height), then the
// rows bottom row first, each width * 3 bytes blue, green, red, padded with zeros to a
// multiple of 4 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/pixel_buffer.h"

namespace plat {

inline constexpr std::size_t kPackedDibHeaderSize = 54;

// Bytes of one padded 24-bit row.
constexpr std::size_t PackedDibRowBytes(int width) {
    return width < 0 ? 0 : (std::size_t(3) * std::size_t(width) + 3) & ~std::size_t(3);
}

// 54 + PackedDibRowBytes(width) * height; 0 for a negative size or one that would not
// fit 32 bits (the header fields' width).
std::size_t PackedDibSize(int width, int height);

// The picture as a packed DIB; the fourth byte of each pixel is dropped. Empty when the
// buffer is empty.
std::vector<std::uint8_t> PackedDibFromPixels(const PixelBuffer& pixels);

// The picture as the clipboard's device-independent bitmap: a 40-byte information
// header (width, height, 1 plane, 24 bits, no compression, image size = padded row bytes
// x height, every other field 0) and the rows bottom row first. Empty when the buffer
// is empty.
std::vector<std::uint8_t> ClipboardDibFromPixels(const PixelBuffer& pixels);
// The same bitmap as a BMP file: the 14-byte file header in front of it.
std::vector<std::uint8_t> BmpFileFromPixels(const PixelBuffer& pixels);

// Reads a packed DIB of `size` bytes: "BM", an information header of at least 40 bytes,
// 24 bits a pixel, no compression, rows bottom-up (a negative height is taken as
// top-down rows). Every size and offset is checked against `size`; false (and `out`
// untouched) when the bytes are not such a picture or its pixels do not all fit.
bool PixelsFromPackedDib(const std::uint8_t* data, std::size_t size, PixelBuffer& out);
inline bool PixelsFromPackedDib(const std::vector<std::uint8_t>& bytes, PixelBuffer& out) {
    return PixelsFromPackedDib(bytes.data(), bytes.size(), out);
}

}  // namespace plat
