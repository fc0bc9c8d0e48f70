// The one bitmap format of the programs: 32 bits a pixel, bytes B, G, R, X in memory,
// rows top-down with no padding (stride = width * 4). This is Cairo's
// CAIRO_FORMAT_RGB24 on little-endian machines, so Cairo and Pango can draw into the
// same memory, wx can show it, and the renderer's blitters address rows directly.
// The renderer writes the fourth byte as 0.
//
// Colours are COLORREF values 0x00BBGGRR, as the stored settings hold them; they are
// turned into the memory order only when a pixel is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat {

using Colour = std::uint32_t;  // COLORREF: 0x00BBGGRR

constexpr Colour Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return Colour(r) | (Colour(g) << 8) | (Colour(b) << 16);
}
constexpr std::uint8_t GetRValue(Colour c) {
    return std::uint8_t(c & 0xFF);
}
constexpr std::uint8_t GetGValue(Colour c) {
    return std::uint8_t((c >> 8) & 0xFF);
}
constexpr std::uint8_t GetBValue(Colour c) {
    return std::uint8_t((c >> 16) & 0xFF);
}

// What GetPixel answers outside the buffer, as GDI's CLR_INVALID.
inline constexpr Colour kInvalidColour = 0xFFFFFFFF;

// A COLORREF as the 32-bit word of a pixel (B in the low byte, fourth byte 0), and back.
constexpr std::uint32_t PixelFromColour(Colour c) {
    return std::uint32_t(GetBValue(c)) | (std::uint32_t(GetGValue(c)) << 8) |
           (std::uint32_t(GetRValue(c)) << 16);
}
constexpr Colour ColourFromPixel(std::uint32_t p) {
    return Rgb(std::uint8_t((p >> 16) & 0xFF), std::uint8_t((p >> 8) & 0xFF),
               std::uint8_t(p & 0xFF));
}

class PixelBuffer {
public:
    static constexpr int kBytesPerPixel = 4;
    // Cairo refuses image surfaces wider or higher than this.
    static constexpr int kMaxSide = 32767;
    // A sane cap on one buffer (1 GiB): a larger request fails instead of exhausting memory.
    static constexpr std::int64_t kMaxBytes = std::int64_t(1) << 30;

    PixelBuffer() = default;
    // A black buffer (all bytes 0). A negative, oversized or unallocatable size gives an
    // empty buffer: check Empty() where the size came from outside.
    PixelBuffer(int width, int height);

    // Reallocates to the size and clears to 0; false (and an empty buffer) on failure.
    bool Reset(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Stride() const { return width_ * kBytesPerPixel; }
    bool Empty() const { return width_ == 0 || height_ == 0; }
    std::size_t SizeBytes() const { return words_.size() * kBytesPerPixel; }

    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    // Row y (top = 0), nullptr outside the buffer.
    std::uint8_t* Row(int y);
    const std::uint8_t* Row(int y) const;
    // The whole pixel memory as bytes; nullptr when empty.
    std::uint8_t* Data() { return reinterpret_cast<std::uint8_t*>(Pixels32()); }
    const std::uint8_t* Data() const { return reinterpret_cast<const std::uint8_t*>(Pixels32()); }
    // The same memory as 32-bit words (see PixelFromColour), width words a row.
    std::uint32_t* Pixels32() { return words_.empty() ? nullptr : words_.data(); }
    const std::uint32_t* Pixels32() const { return words_.empty() ? nullptr : words_.data(); }

    void Fill(Colour c);
    // kInvalidColour outside the buffer.
    Colour GetPixel(int x, int y) const;
    // False outside the buffer (nothing written).
    bool SetPixel(int x, int y, Colour c);

    bool operator==(const PixelBuffer& other) const = default;

private:
    int width_ = 0;
    int height_ = 0;
    // Stored as words so that both the word and the byte view are valid accesses.
    std::vector<std::uint32_t> words_;
};

}  // namespace plat
