// Whether the bytes of a BMP file hold the picture their headers describe, read before
// a decoder is given them: the headers, the palette and the pixel bits lie inside the
// file, and the runs of a run-length picture stay inside the picture. A decoder handed a
// file that fails here would read from wherever its offsets point, or clip runs that
// leave the picture, and deliver a picture that is not the one the file holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace plat {

struct BmpPictureSize {
    std::int64_t width = 0;
    std::int64_t height = 0;  // rows, whichever way they run
};

// The picture's size when the file is sound: a Windows information header (40, 52, 56,
// 108 or 124 bytes), 1, 4, 8, 16, 24 or 32 bits a pixel, uncompressed, bit fields or
// run-length (8 or 4 bits, bottom-up rows), every byte it names inside `size` (the last
// row's padding may be missing). Nullopt otherwise.
std::optional<BmpPictureSize> CheckBmpFile(const std::uint8_t* data, std::size_t size);

}  // namespace plat
