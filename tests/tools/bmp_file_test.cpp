/*
 * Checks the 24-bit BMP encoder and decoder against each other. A gradient picture is encoded and
 * its header fields and bottom-up BGR row order are read straight from the bytes, then it is
 * decoded back. A top-down file is built by swapping the stored rows and negating the height. A
 * table of damaged headers must each be refused with a message containing a given word, and
 * reading a missing file must name the path.
 */
#include "tools/fixtures/images/bmp_file.h"

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include "tools_test_support.h"

namespace {

using fixtures::BmpPixels;
using tools_test::Le32;
using tools_test::SetLe32;

// Each channel is a different function of x and y, so a swapped row or channel changes the bytes;
// for x = 2, y = 1 the pixel is R 81, G 52, B 20, and no size used here wraps past 255.
BmpPixels Gradient(int w, int h) {
    BmpPixels p;
    p.width = w;
    p.height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            p.rgb.push_back(std::uint8_t(x * 40 + 1));
            p.rgb.push_back(std::uint8_t(y * 50 + 2));
            p.rgb.push_back(std::uint8_t(x * 7 + y * 3 + 3));
        }
    return p;
}

// Row padding depends on width mod 4; each width must come back pixel for pixel, top row
// first, and the stored layout must be bottom-up BGR.
TEST(BmpFile, RoundTripsEveryRowPadding) {
    for (int w : {1, 2, 3, 4, 5}) {
        const BmpPixels in = Gradient(w, 3);
        const std::vector<std::uint8_t> file = fixtures::EncodeBmp24(in);
        // Rows are padded to a multiple of 4 bytes; width 5 gives 15 bytes rounded to 18, and
        // width 1 gives 3 rounded to 4.
        const std::size_t stride = std::size_t((w * 3 + 3) / 4 * 4);
        // 54 is the file header plus the info header, with pixels right after; width 5 gives 54 +
        // 18 × 3 = 108.
        ASSERT_EQ(file.size(), 54 + stride * 3) << "width " << w;
        EXPECT_EQ(Le32(file, 2), file.size());
        EXPECT_EQ(Le32(file, 10), 54u);
        EXPECT_EQ(Le32(file, 34), stride * 3);
        // The first stored row is the picture's bottom row, blue first.
        EXPECT_EQ(file[54], in.rgb[std::size_t(2 * w) * 3 + 2]);
        EXPECT_EQ(file[56], in.rgb[std::size_t(2 * w) * 3 + 0]);
        BmpPixels out;
        std::string error;
        ASSERT_TRUE(fixtures::DecodeBmp24(file, out, error)) << error;
        EXPECT_EQ(out.width, w);
        EXPECT_EQ(out.height, 3);
        EXPECT_EQ(out.rgb, in.rgb) << "width " << w;
    }
}

TEST(BmpFile, ReadsTopDownPictures) {
    const BmpPixels in = Gradient(3, 2);
    std::vector<std::uint8_t> file = fixtures::EncodeBmp24(in);
    // Swap the two stored rows and mark the height negative.
    const std::size_t stride = 12;
    std::swap_ranges(file.begin() + 54, file.begin() + 54 + stride, file.begin() + 54 + stride);
    // The height at offset 22 is signed, so −2 stored as two's complement marks rows as stored top
    // row first.
    SetLe32(file, 22, std::uint32_t(-2));
    BmpPixels out;
    std::string error;
    ASSERT_TRUE(fixtures::DecodeBmp24(file, out, error)) << error;
    EXPECT_EQ(out.rgb, in.rgb);
}

// Each damaged header must be refused with a reason, never read past the file's end.
TEST(BmpFile, RefusesInconsistentHeaders) {
    // Width 5 needs one padding byte per row, so the padding checks are exercised too.
    const std::vector<std::uint8_t> good = fixtures::EncodeBmp24(Gradient(5, 4));
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> damage;
        const char* reason;  // part of the message
    };
    const std::vector<Case> cases = {
        {"8-bit", [](auto& f) { f[28] = 8; }, "24-bit"},
        {"32-bit", [](auto& f) { f[28] = 32; }, "32 bits"},
        {"compressed", [](auto& f) { SetLe32(f, 30, 1); }, "compress"},
        {"not BM", [](auto& f) { f[0] = 'X'; }, "BM"},
        {"truncated pixels", [](auto& f) { f.pop_back(); }, "truncated"},
        {"pixels cut, headers agreeing",
         [](auto& f) {
             // Removing three bytes and then making the file-size and image-size fields agree with
             // the shorter file leaves the pixel count as the only check that can catch the cut.
             f.erase(f.end() - 3, f.end());
             SetLe32(f, 2, std::uint32_t(f.size()));
             SetLe32(f, 34, 0);
         },
         "pixels needed"},
        {"file size beyond file", [](auto& f) { SetLe32(f, 2, std::uint32_t(f.size() + 1)); },
         "truncated"},
        {"pixel offset beyond file", [](auto& f) { SetLe32(f, 10, 100000); }, "offset"},
        {"pixel offset inside header", [](auto& f) { SetLe32(f, 10, 20); }, "offset"},
        {"core header", [](auto& f) { SetLe32(f, 14, 12); }, "header"},
        {"info header beyond file", [](auto& f) { SetLe32(f, 14, 4000); }, "truncated"},
        {"image size beyond file", [](auto& f) { SetLe32(f, 34, 100000); }, "image size"},
        {"image size too small", [](auto& f) { SetLe32(f, 34, 4); }, "image size"},
        {"huge width", [](auto& f) { SetLe32(f, 18, 0x7FFFFFFF); }, "out of range"},
        {"zero height", [](auto& f) { SetLe32(f, 22, 0); }, "out of range"},
        {"most negative height", [](auto& f) { SetLe32(f, 22, 0x80000000u); }, "out of range"},
        {"two planes", [](auto& f) { f[26] = 2; }, "planes"},
        {"header only", [](auto& f) { f.erase(f.begin() + 30, f.end()); }, "bytes"},
    };
    // Every case damages its own fresh copy of the good file.
    for (const Case& c : cases) {
        std::vector<std::uint8_t> file = good;
        c.damage(file);
        BmpPixels out;
        std::string error;
        EXPECT_FALSE(fixtures::DecodeBmp24(file, out, error)) << c.what;
        // The reason only has to appear somewhere in the message.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

TEST(BmpFile, ReportsMissingFileByName) {
    BmpPixels out;
    std::string error;
    EXPECT_FALSE(fixtures::ReadBmp24File("/nonexistent/picture.bmp", out, error));
    EXPECT_NE(error.find("/nonexistent/picture.bmp"), std::string::npos) << error;
}

}  // namespace
