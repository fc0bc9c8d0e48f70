// Level-0 decoders of the four pixel layouts. Each writes every pixel of the picture into
// a PixelTarget, top row first as the picture runs; bytes the file lacks read as 0xFF.
#pragma once

#include <cstddef>
#include <cstdint>

#include "texture_reader/ace_layout.h"
#include "texture_reader/ace_source.h"

namespace pellux {

// Where decoded pixels go: rows of 3 bytes a pixel, in red-green-blue or blue-green-red
// order, `stride` bytes apart (negative for a bitmap stored bottom row first), each
// followed by `padding` bytes that are zeroed; and optionally an alpha plane.
struct PixelTarget {
    std::uint8_t* top = nullptr;  // the picture's top row
    std::ptrdiff_t stride = 0;
    bool bgr = false;
    std::size_t padding = 0;
    std::uint8_t* alphaTop = nullptr;  // null: alpha is not wanted
    std::ptrdiff_t alphaStride = 0;

    std::uint8_t* Row(int y) const { return top + stride * y; }
    std::uint8_t* AlphaRow(int y) const { return alphaTop + alphaStride * y; }
};

void DecodePlanar24(AceSource& source, const AceLayout& layout, const PixelTarget& target);
void DecodePlanar24Mask(AceSource& source, const AceLayout& layout, const PixelTarget& target);
void DecodePlanar32(AceSource& source, const AceLayout& layout, const PixelTarget& target);
void DecodeDxt1(AceSource& source, const AceLayout& layout, const PixelTarget& target);
// The 32 × 32 white picture of a file that cannot be read.
void FillPlaceholder(const AceLayout& layout, const PixelTarget& target);

}  // namespace pellux
