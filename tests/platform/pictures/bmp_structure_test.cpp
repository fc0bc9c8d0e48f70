// The structure check of a BMP file before it is decoded: a file whose headers, palette,
// bits or runs reach outside the file or the picture is refused; its honest neighbours,
// which differ from it in the one field, pass with their size.
#include "platform/pictures/bmp_structure.h"

#include <gtest/gtest.h>

#include "support/allocation_probe.h"
#include "support/bmp_files.h"

namespace {

using test_support::BmpBytes;
using test_support::BmpFile;
using test_support::BmpSpec;
using test_support::Rle8Picture;
using test_support::Rle8Runs;

// A 24-bit spec whose data holds exactly the rows: width x 3 rounded up to 4, times the absolute
// value of the height, since a negative height only means top-down rows. For 3 x 2 that is 12 x 2
// = 24 bytes.
BmpSpec Rgb24(int width, int height) {
    BmpSpec s;
    s.width = width;
    s.height = height;
    s.data.assign((std::size_t(width) * 3 + 3) / 4 * 4 * std::size_t(height < 0 ? -height : height),
                  0x44);
    return s;
}

// An 8-bit spec with sixteen palette colours and one index byte a pixel, rows rounded up to 4, so
// 20 x 10 gives 200 bytes. The height is used as given here, so it must be positive.
BmpSpec Palette8(int width, int height) {
    BmpSpec s = Rgb24(width, height);
    s.bits = 8;
    s.palette = test_support::SixteenColours();
    s.data.assign((std::size_t(width) + 3) / 4 * 4 * std::size_t(height), 3);
    return s;
}

// Returns a copy of b with one little-endian field replaced; bytes is 4 by default and 2 for the
// 16-bit bit count at offset 28.
BmpBytes With(BmpBytes b, std::size_t at, std::uint32_t v, int bytes = 4) {
    test_support::PutLe(b, at, v, bytes);
    return b;
}

TEST(BmpStructure, PartsOutsideTheFileOrThePictureAreRefused) {
    const BmpBytes rgb = BmpFile(Rgb24(64, 64));
    BmpBytes noPadding = rgb;
    noPadding.resize(noPadding.size() - 1);  // 64 x 3 is a multiple of 4: a byte short
    BmpSpec odd = Rgb24(3, 2);               // 9 bytes a row, 3 of padding
    BmpBytes oddLastPadding = BmpFile(odd);
    // Dropping the last 3 bytes removes only the final row's padding, which the check accepts; one
    // byte more cuts a pixel byte and is refused.
    oddLastPadding.resize(oddLastPadding.size() - 3);
    BmpBytes oddShort = oddLastPadding;
    oddShort.resize(oddShort.size() - 1);
    BmpSpec topDown = Rgb24(64, -64);
    BmpSpec v5 = Rgb24(64, 64);
    v5.headerSize = 124;
    BmpSpec rleTopDown = Rle8Picture(Rle8Runs());
    rleTopDown.height = -32;
    BmpSpec palette = Palette8(20, 10);
    BmpSpec paletteOverBits = palette;
    paletteOverBits.offset = 14 + 40 + 15 * 4;  // the bits begin inside the 16 colours
    struct Case {
        const char* name;
        BmpBytes bytes;
        std::int64_t width;  // 0: refused
        std::int64_t height;
    };
    // Fields edited: 10 bits offset, 14 info header size, 18 width, 22 height, 28 bit count, 30
    // compression and 46 the number of palette colours. A 40-byte header with 16 colours ends its
    // palette at 14 + 40 + 64 = 118, so bits starting at 114 overlap it.
    const Case cases[] = {
        {"64 x 64 24-bit", rgb, 64, 64},
        {"bits offset 0xFFFFFFF0", With(rgb, 10, 0xFFFFFFF0), 0, 0},
        {"bits offset at the file's end", With(rgb, 10, std::uint32_t(rgb.size())), 0, 0},
        {"bits offset inside the header", With(rgb, 10, 50), 0, 0},
        {"header size 0xFFFFFFF0", With(rgb, 14, 0xFFFFFFF0), 0, 0},
        {"header size 12 (the OS/2 layout, read as it never was)", With(rgb, 14, 12), 0, 0},
        {"header size 124", BmpFile(v5), 64, 64},
        {"rows top-down", BmpFile(topDown), 64, 64},
        {"the last row one byte short", noPadding, 0, 0},
        {"the last row without its padding", oddLastPadding, 3, 2},
        {"the last row short of a pixel byte", oddShort, 0, 0},
        {"width 0", With(rgb, 18, 0), 0, 0},
        {"height -2^31", With(rgb, 22, 0x80000000u), 0, 0},
        {"20 x 10 8-bit palette", BmpFile(palette), 20, 10},
        {"its bits inside its palette", BmpFile(paletteOverBits), 0, 0},
        {"its palette of 2^32 - 16 colours", With(BmpFile(palette), 46, 0xFFFFFFF0), 0, 0},
        {"32 x 32 8-bit runs, every kind of step", BmpFile(Rle8Picture(Rle8Runs())), 32, 32},
        {"two runs ending on the right edge", BmpFile(Rle8Picture(Rle8Runs({4, 2, 4, 3}))), 32, 32},
        {"the end mark before the last rows", BmpFile(Rle8Picture(Rle8Runs({8, 2}, {0, 1}))), 32,
         32},
        {"the runs ending after the last row without the end mark",
         BmpFile(Rle8Picture(Rle8Runs({8, 2}, {0, 0}))), 32, 32},
        {"a run past the row's end", BmpFile(Rle8Picture(Rle8Runs({9, 2}))), 0, 0},
        {"an absolute run past the row's end",
         BmpFile(Rle8Picture(Rle8Runs({0, 10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}))), 0, 0},
        {"a move past the right edge", BmpFile(Rle8Picture(Rle8Runs({8, 2, 0, 2, 1, 0}))), 0, 0},
        {"a move past the top", BmpFile(Rle8Picture(Rle8Runs({8, 2}, {0, 2, 0, 2, 0, 1}))), 0, 0},
        {"a run above the top row",
         BmpFile(Rle8Picture(Rle8Runs({8, 2}, {0, 2, 0, 1, 4, 1, 0, 1}))), 0, 0},
        {"an absolute run cut short by the file's end",
         BmpFile(Rle8Picture(Rle8Runs({8, 2}, {0, 9, 1, 2}))), 0, 0},
        {"the runs ending before the last row", BmpFile(Rle8Picture(Rle8Runs({8, 2}, {}))), 0, 0},
        {"runs in a top-down picture", BmpFile(rleTopDown), 0, 0},
        {"8-bit runs in a 4-bit picture", With(BmpFile(Rle8Picture(Rle8Runs())), 28, 4, 2), 0, 0},
        {"compression 4 (JPEG)", With(rgb, 30, 4), 0, 0},
        {"not a BMP", BmpBytes(100, 'P'), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<plat::BmpPictureSize> size;
        {
            // The check must work on the given bytes without allocating; this is enforced only
            // where the probe can measure.
            test_support::LargestAllocation largest;
            size = plat::CheckBmpFile(c.bytes.data(), c.bytes.size());
            if (largest.Measured()) {
                EXPECT_EQ(largest.Bytes(), 0u) << "the check asks for memory";
            }
        }
        // A width of 0 in the table marks a file the check must refuse.
        if (c.width == 0) {
            EXPECT_FALSE(size);
            continue;
        }
        ASSERT_TRUE(size);
        // An accepted file reports its picture size, and a top-down file reports a positive
        // height: the 64 x -64 spec gives 64.
        EXPECT_EQ(size->width, c.width);
        EXPECT_EQ(size->height, c.height);
    }
}

}  // namespace
