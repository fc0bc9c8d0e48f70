/*
 * Checks the conversion between a PixelBuffer and a packed 24-bit BMP image held in a byte vector.
 * The size functions are checked on their row padding and on overflow. A 3 x 2 picture is written
 * and compared byte by byte, then read back bottom-up and, once its height is made negative,
 * top-down. Each refusal case starts from a freshly written 78-byte copy, edits one field through
 * PutU32At, and requires the read to fail with its output unchanged.
 */
#include "platform/packed_dib.h"

#include <climits>
#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace plat {
namespace {

std::uint32_t U32At(const std::vector<std::uint8_t>& b, std::size_t at) {
    // Little-endian. The top byte is widened to uint32 before the 24-bit shift, since an int
    // shifted into its sign bit would overflow for bytes of 0x80 and up.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24);
}
void PutU32At(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (8 * i));
}

// 3 x 2: top row red, green, blue; bottom row white, black, grey.
PixelBuffer ThreeByTwo() {
    PixelBuffer p(3, 2);
    p.SetPixel(0, 0, Rgb(255, 0, 0));
    p.SetPixel(1, 0, Rgb(0, 255, 0));
    p.SetPixel(2, 0, Rgb(0, 0, 255));
    p.SetPixel(0, 1, Rgb(255, 255, 255));
    p.SetPixel(1, 1, Rgb(0, 0, 0));
    p.SetPixel(2, 1, Rgb(0x80, 0x81, 0x82));
    return p;
}

// Each row is width x 3 bytes rounded up to 4, and the size is 54 header bytes plus the row bytes
// times the height. So 101 x 3 = 303 gives 304, 3 x 3 = 9 gives 12, and 100 x 50 gives 54 + 300 x
// 50 = 15054. Negative sides give 0, as does a size that does not fit in 32 bits.
TEST(PackedDib, SizesAndRowPadding) {
    EXPECT_EQ(PackedDibSize(100, 50), 15054u);
    EXPECT_EQ(PackedDibRowBytes(101), 304u);
    EXPECT_EQ(PackedDibRowBytes(3), 12u);
    EXPECT_EQ(PackedDibRowBytes(4), 12u);
    EXPECT_EQ(PackedDibSize(3, 2), 78u);
    EXPECT_EQ(PackedDibSize(0, 0), 54u);
    EXPECT_EQ(PackedDibSize(-1, 5), 0u);
    EXPECT_EQ(PackedDibSize(5, -1), 0u);
    EXPECT_EQ(PackedDibSize(INT_MAX, INT_MAX), 0u) << "beyond 32 bits";
}

TEST(PackedDib, ThreeByTwoIsWrittenBottomUpWithPaddedRows) {
    const std::vector<std::uint8_t> dib = PackedDibFromPixels(ThreeByTwo());
    ASSERT_EQ(dib.size(), 78u);
    EXPECT_EQ(dib[0], 'B');
    EXPECT_EQ(dib[1], 'M');
    // Byte 2, the file size field, is expected as 0, not as the 78 bytes of the vector.
    EXPECT_EQ(U32At(dib, 2), 0u);
    EXPECT_EQ(U32At(dib, 6), 0u);
    EXPECT_EQ(U32At(dib, 10), 54u);
    EXPECT_EQ(U32At(dib, 14), 40u);
    EXPECT_EQ(U32At(dib, 18), 3u);
    EXPECT_EQ(U32At(dib, 22), 2u);
    EXPECT_EQ(dib[26] | (dib[27] << 8), 1);
    EXPECT_EQ(dib[28] | (dib[29] << 8), 24);
    for (std::size_t i = 30; i < 54; ++i) EXPECT_EQ(dib[i], 0) << i;
    // Two 12-byte rows, each of 9 pixel bytes and 3 bytes of padding.
    const std::vector<std::uint8_t> rows(dib.begin() + 54, dib.end());
    const std::vector<std::uint8_t> want = {
        // the picture's bottom row first: white, black, grey as B, G, R; 3 pad bytes
        255, 255, 255, 0, 0, 0, 0x82, 0x81, 0x80, 0, 0, 0,
        // then the top row: red, green, blue
        0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0};
    EXPECT_EQ(rows, want);

    PixelBuffer back;
    ASSERT_TRUE(PixelsFromPackedDib(dib, back));
    EXPECT_EQ(back, ThreeByTwo());
    // An empty picture gives no bytes at all, not a header alone.
    EXPECT_TRUE(PackedDibFromPixels(PixelBuffer()).empty());
}

TEST(PackedDib, TopDownRowsWhenTheHeightIsNegative) {
    std::vector<std::uint8_t> dib = PackedDibFromPixels(ThreeByTwo());
    // Height -2 means the stored rows run top-down. The first stored row (white, black, grey)
    // becomes the top one, and blue moves to the bottom right.
    PutU32At(dib, 22, std::uint32_t(-2));
    PixelBuffer flipped;
    ASSERT_TRUE(PixelsFromPackedDib(dib, flipped));
    EXPECT_EQ(flipped.GetPixel(0, 0), Rgb(255, 255, 255));
    EXPECT_EQ(flipped.GetPixel(2, 1), Rgb(0, 0, 255));
}

// The 3 x 2 file is 78 bytes, so height 3 would need 54 + 3 x 12 = 90. A pixel offset of 58 leaves
// 20 of the 24 row bytes, and an offset of 20 lies inside the 54 header bytes. Offsets edited: 10
// pixel offset, 14 info header size, 18 width, 22 height, 28 bit count, 30 compression.
TEST(PackedDib, ParseRefusesWhatDoesNotFit) {
    using Edit = std::function<void(std::vector<std::uint8_t>&)>;
    const struct {
        const char* what;
        Edit edit;
    } cases[] = {
        {"one byte short", [](auto& b) { b.pop_back(); }},
        {"headers only", [](auto& b) { b.resize(54); }},
        {"shorter than the headers", [](auto& b) { b.resize(40); }},
        {"not BM", [](auto& b) { b[0] = 'X'; }},
        {"32 bits", [](auto& b) { b[28] = 32; }},
        {"compressed", [](auto& b) { b[30] = 1; }},
        {"width 0", [](auto& b) { PutU32At(b, 18, 0); }},
        {"height 0", [](auto& b) { PutU32At(b, 22, 0); }},
        {"negative width", [](auto& b) { PutU32At(b, 18, std::uint32_t(-3)); }},
        {"height INT_MIN", [](auto& b) { PutU32At(b, 22, 0x80000000u); }},
        {"huge width", [](auto& b) { PutU32At(b, 18, 0x7FFFFFFFu); }},
        {"rows beyond the bytes", [](auto& b) { PutU32At(b, 22, 3); }},
        {"pixel offset past the end", [](auto& b) { PutU32At(b, 10, 1000); }},
        {"pixel offset inside the headers", [](auto& b) { PutU32At(b, 10, 20); }},
        {"offset leaves too few bytes", [](auto& b) { PutU32At(b, 10, 58); }},
        {"info header larger than the data", [](auto& b) { PutU32At(b, 14, 0xFFFFFFF0u); }},
        {"info header too small", [](auto& b) { PutU32At(b, 14, 12); }},
    };
    // Each case's output starts as this 1 x 1 picture, so any write by a refused read is seen.
    const PixelBuffer sentinel(1, 1);
    for (const auto& k : cases) {
        std::vector<std::uint8_t> dib = PackedDibFromPixels(ThreeByTwo());
        k.edit(dib);
        PixelBuffer out = sentinel;
        EXPECT_FALSE(PixelsFromPackedDib(dib, out)) << k.what;
        EXPECT_EQ(out, sentinel) << k.what;
    }
    PixelBuffer out;
    // The pointer form with a null pointer is refused, even with a plausible size.
    EXPECT_FALSE(PixelsFromPackedDib(nullptr, 78, out));
}

}  // namespace
}  // namespace plat
