// Level-0 decoders of the four pixel layouts. Each fills image.rgb and image.alpha (already
// sized width × height) top row first; bytes the file lacks read as 0xFF.
#pragma once

#include "texture_reader/ace_image.h"
#include "texture_reader/ace_source.h"

namespace pellux {

void DecodePlanar24(AceSource& source, const AceLayout& layout, AceImage& image);
void DecodePlanar24Mask(AceSource& source, const AceLayout& layout, AceImage& image);
void DecodePlanar32(AceSource& source, const AceLayout& layout, AceImage& image);
void DecodeDxt1(AceSource& source, const AceLayout& layout, AceImage& image);

}  // namespace pellux
