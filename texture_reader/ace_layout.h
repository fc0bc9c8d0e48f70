// The ACE header: which pixel layout a file holds, its size, and where level 0 starts.
#pragma once

#include <cstdint>
#include <string>

#include "texture_reader/ace_limits.h"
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

inline constexpr int kPlaceholderSide = 32;

// A file must hold at least a quarter of its level 0's bytes (what is missing decodes as
// 0xFF), beyond an allowance that small textures may lack entirely. Decoding then costs
// at most a few times the bytes the file really has, so a tiny file that declares a huge
// picture is refused at once instead of filling gigabytes with 0xFF; a file cut short by
// the amounts that copies and downloads lose still decodes.
inline constexpr std::uint64_t kMissingDataFactor = 4;
inline constexpr std::uint64_t kMissingDataAllowance = 256 * 1024;

struct AceLayout {
    AceKind kind = AceKind::kUnreadable;
    int width = 0;
    int height = 0;
    std::uint64_t level0 = 0;       // absolute offset of level 0's pixel data
    std::uint64_t rowSkip = 0;      // 32-bit planar: mask bytes between colour and alpha of a row
    std::uint64_t level0Bytes = 0;  // from level0 to the last byte the decoder reads
};

// Reads the header of source. False when the picture is beyond the library's limits
// (ace_limits.h), or when the file holds far too little of the level-0 data its header
// asks for.
bool ReadAceLayout(AceSource& source, AceLayout& layout);

// "ACE : 256x256 - DXT1 Opaque" and the like; " (Compressed)" for an expanded file.
std::string AceDescription(const AceLayout& layout, bool expanded);

// Bit depth of the TGA output: 32 for the kinds that carry alpha.
int OutputBits(AceKind kind);

}  // namespace pellux
