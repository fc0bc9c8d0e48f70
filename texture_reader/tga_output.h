// Uncompressed true-colour TGA files of a decoded picture.
#pragma once

#include <string>

#include "texture_reader/ace_image.h"

namespace pellux {

// Side of the square canvas: the smallest power of two from 64 up that holds the picture.
int SquareCanvasSide(int width, int height);

// Bottom row first, blue, green, red and, at 32 bits, alpha. On the square canvas the
// picture sits at the top left and the rest is white (alpha included). False for a
// square canvas beyond kMaxSquareSide (ace_limits.h).
bool WriteTga(const AceImage& image, int bits, bool square, const std::string& path);

}  // namespace pellux
