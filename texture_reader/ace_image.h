// A decoded ACE texture and the one-call decoders behind every output of the library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "texture_reader/ace_layout.h"

namespace pellux {

struct AceImage {
    int width = 0;
    int height = 0;
    AceKind kind = AceKind::kUnreadable;
    std::string description;
    std::vector<std::uint8_t> rgb;    // red, green, blue per pixel, top row first, no padding
    std::vector<std::uint8_t> alpha;  // one byte per pixel, 255 opaque, 0 transparent
};

// Width, height and kind as the header says, without decoding pixels. A compressed file is
// expanded to read them, so a file that does not expand reports the placeholder's size.
// False when the file cannot be opened or is refused (see ReadAceLayout).
bool AceReadHeader(const std::string& path, AceLayout& layout);

// Opens, expands when needed and decodes level 0. False when the file cannot be opened, a
// size in it is refused, or memory runs out. A compressed file that does not expand gives
// the 32 × 32 white placeholder and true.
bool AceDecodeToPixels(const std::string& path, AceImage& out);

// As AceDecodeToPixels, straight into a packed bitmap of `size` bytes (54-byte header,
// bottom-up BGR rows padded with zeros). False, with nothing written, when the picture's
// packed size is not `size`. `layout` receives what was decoded.
bool AceDecodeToPackedDib(const std::string& path, std::size_t size, std::uint8_t* buffer,
                          AceLayout& layout);

}  // namespace pellux
