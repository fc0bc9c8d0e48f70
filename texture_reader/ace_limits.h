// The largest picture the library accepts, from any file: a limit on what a header may
// claim, checked before anything of that size is allocated or written.
//
// MSTS textures are at most 2048 × 2048 in practice. A picture may be long and thin (a
// side up to 16384), but it may hold no more pixels than 2048 × 2048: decoding one costs
// about 16 MiB, the packed bitmap 12 MiB. The square TGA canvas grows to 2048 at most, so
// no square output exceeds 16 MiB.
#pragma once

#include <cstdint>

namespace pellux {

inline constexpr int kMaxSide = 16384;
inline constexpr std::uint64_t kMaxPixels = 2048ull * 2048ull;
inline constexpr int kMaxSquareSide = 2048;

// True when a picture of these sides is within the limits above.
inline bool PictureSizeAllowed(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide &&
           static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) <= kMaxPixels;
}

}  // namespace pellux
