/*
 * Allocates and addresses the zeroed 32-bit pixel store declared in the header. Reset checks and
 * sizes it, and the pixel accessors check each coordinate against the current width and height.
 */
#include "platform/pixel_buffer.h"

#include <algorithm>
#include <new>

namespace plat {

PixelBuffer::PixelBuffer(int width, int height) {
    Reset(width, height);
}

// Clearing first means that every failing return leaves a zero-sized buffer that holds no memory,
// not the old contents.
bool PixelBuffer::Reset(int width, int height) {
    width_ = 0;
    height_ = 0;
    words_.clear();
    words_.shrink_to_fit();
    if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide) return false;
    // 64-bit product: two sides of 32767 overflow a 32-bit int.
    const std::int64_t size = std::int64_t(width) * height * kBytesPerPixel;
    if (size > kMaxBytes) return false;
    // For example, 0 x 50 returns true, but width_ and height_ stay 0, so Width() and Height()
    // report 0 rather than the requested size.
    if (size == 0) return true;  // a 0 x N buffer is valid and empty
    try {
        words_.assign(std::size_t(size / kBytesPerPixel), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    width_ = width;
    height_ = height;
    return true;
}

std::uint8_t* PixelBuffer::Row(int y) {
    if (y < 0 || y >= height_) return nullptr;
    return Data() + std::size_t(y) * std::size_t(Stride());
}

const std::uint8_t* PixelBuffer::Row(int y) const {
    if (y < 0 || y >= height_) return nullptr;
    return Data() + std::size_t(y) * std::size_t(Stride());
}

void PixelBuffer::Fill(Colour c) {
    std::uint32_t* p = Pixels32();
    // Rows carry no padding, so width*height words cover the whole store.
    if (p) std::fill(p, p + std::size_t(width_) * height_, PixelFromColour(c));
}

Colour PixelBuffer::GetPixel(int x, int y) const {
    if (!Contains(x, y)) return kInvalidColour;
    return ColourFromPixel(Pixels32()[std::size_t(y) * width_ + x]);
}

bool PixelBuffer::SetPixel(int x, int y, Colour c) {
    if (!Contains(x, y)) return false;
    Pixels32()[std::size_t(y) * width_ + x] = PixelFromColour(c);
    return true;
}

}  // namespace plat
