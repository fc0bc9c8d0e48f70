// The Windows bitmap forms of a decoded picture: the packed bitmap handed to a caller's
// buffer, the colour and transparency BMP files, and the reading of such a BMP pair.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "texture_reader/ace_image.h"

namespace pellux {

inline constexpr std::size_t kBmpHeaderBytes = 54;
inline constexpr std::size_t kGreyBmpPixelOffset = kBmpHeaderBytes + 256 * 4;

// Bytes per row, padded to a multiple of 4.
std::size_t BmpStride(int width, int bytesPerPixel);

// 54 + padded 24-bit rows × height.
std::size_t PackedDibSize(int width, int height);

// The 54 header bytes of a packed bitmap of this size.
void PutPackedDibHeader(std::uint8_t* buffer, int width, int height);

// The header and bottom-up BGR rows of the picture, padding zeroed, into a buffer of
// PackedDibSize bytes.
void FillPackedDib(const AceImage& image, std::uint8_t* buffer);

// A 24-bit colour BMP, the same bytes as the packed bitmap.
bool WriteColourBmp(const AceImage& image, const std::string& path);

// The colour BMP and an 8-bit BMP with a grey ramp palette holding the alpha plane:
// both targets are replaced, or neither.
bool WriteBmpPair(const AceImage& image, const std::string& colourPath,
                  const std::string& alphaPath);

// Reads a pair as the two writers above make them: a 24-bit colour BMP with its pixels at
// byte 54 and an 8-bit one of the same size with its pixels at byte 1078. Fills width,
// height, rgb and alpha; false for anything else.
bool ReadBmpPair(const std::string& colourPath, const std::string& alphaPath, AceImage& out);

}  // namespace pellux
