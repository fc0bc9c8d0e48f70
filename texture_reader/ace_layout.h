// The ACE header: which pixel layout a file holds, its size, and where level 0 starts.
#pragma once

#include <cstdint>
#include <string>

#include "texture_reader/ace_source.h"

namespace pellux {

// The numbers are those the library has always reported for each layout.
enum class AceKind : int {
  kUnreadable = 0,    // no plain signature: shown as a 32 × 32 white placeholder
  kPlanar24 = 1,      // any format not listed below
  kPlanar32 = 2,      // format 0x11, 5 channels
  kDxt1Opaque = 3,    // format 0x12, 3 channels
  kDxt1Alpha = 4,     // format 0x12, 4 channels
  kPlanar24Mask = 5,  // format 0x10, 4 channels
};

// Sides above this are refused before anything is allocated.
inline constexpr int kMaxSide = 16384;
inline constexpr int kPlaceholderSide = 32;

struct AceLayout {
  AceKind kind = AceKind::kUnreadable;
  int width = 0;
  int height = 0;
  std::uint64_t level0 = 0;   // absolute offset of level 0's pixel data
  std::uint64_t rowSkip = 0;  // 32-bit planar: mask bytes between colour and alpha of a row
};

// Reads the header of source. False when width or height is out of range.
bool ReadAceLayout(AceSource& source, AceLayout& layout);

// "ACE : 256x256 - DXT1 Opaque" and the like; " (Compressed)" for an expanded file.
std::string AceDescription(const AceLayout& layout, bool expanded);

// Bit depth of the TGA output: 32 for the kinds that carry alpha.
int OutputBits(AceKind kind);

}  // namespace pellux
