// PNG files of pixel buffers, for screenshots and golden-image tests.
#pragma once

#include <filesystem>

#include "platform/pixel_buffer.h"

namespace plat {

// Writes the buffer as an opaque RGB PNG; false when the file cannot be written or the
// buffer is empty.
bool SavePng(const PixelBuffer& pixels, const std::filesystem::path& path);

// Reads a PNG; transparency is dropped (the colour channels are kept as stored,
// un-premultiplied). False, and `out` untouched, when the file is missing or not a
// readable PNG.
bool LoadPng(const std::filesystem::path& path, PixelBuffer& out);

}  // namespace plat
