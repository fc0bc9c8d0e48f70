// Decoding a PNG picture that another program handed over in memory. The compressed
// stream is read only as far as the picture's own rows: a stream that goes on after them
// (a few hundred kilobytes of deflated zeros expand to hundreds of megabytes) costs
// nothing more, and nothing is ever expanded beyond the rows the header announces.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/pixel_buffer.h"

namespace plat {

// Reads the PNG's picture into `out` as opaque pixels: every colour type and bit depth,
// interlaced or not; a palette and 16-bit samples are brought to 8-bit colour, and
// transparency is dropped with the colours kept as stored. Ancillary chunks are passed
// over unread. False, and `out` untouched, when the bytes are no PNG, the picture is
// larger than a pixel buffer may be, or its rows are damaged or cut short; what follows
// the last row is not read at all.
bool PixelsFromPng(const std::uint8_t* data, std::size_t size, PixelBuffer& out);

}  // namespace plat
