/*
 * Checks the pixel buffer's two colour layouts, its bounds and size checks, PNG saving and
 * loading, and the in-memory clipboard with its switches that force failures. Colours are
 * 0x00BBGGRR values, while pixels are 0x00RRGGBB words stored as blue, green, red and a zero byte,
 * so the static_asserts pin the conversion between the two. Each PNG test gets its own temporary
 * folder from the fixture.
 */
#include "platform/pixel_buffer.h"

#include <cairo.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "platform/clipboard.h"
#include "platform/png_file.h"
#include "tests/support/temp_folder.h"

namespace plat {
namespace {

TEST(PixelBuffer, ColoursAreColorrefsAndPixelsAreBgrx) {
    constexpr Colour c = Rgb(0x12, 0x34, 0x56);
    static_assert(c == 0x00563412);
    static_assert(GetRValue(c) == 0x12 && GetGValue(c) == 0x34 && GetBValue(c) == 0x56);
    // PixelFromColour swaps red and blue, so 0x00563412 becomes 0x00123456; the reverse drops the
    // top byte, so 0xFF123456 still gives c.
    static_assert(PixelFromColour(c) == 0x00123456);
    static_assert(ColourFromPixel(0xFF123456) == c);

    PixelBuffer b(3, 2);
    // Four bytes per pixel with no padding: 3 pixels give a 12-byte stride, and 2 rows give 24
    // bytes.
    EXPECT_EQ(b.Stride(), 12);
    EXPECT_EQ(b.SizeBytes(), 24u);
    EXPECT_EQ(b.GetPixel(2, 1), Colour(0)) << "a new buffer is black";
    EXPECT_TRUE(b.SetPixel(2, 1, c));
    const std::uint8_t* row = b.Row(1);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row, b.Data() + 12);
    // Pixel x=2 starts at byte 2*4=8 of its row, and little-endian storage of 0x00123456 puts blue
    // first.
    EXPECT_EQ(row[8], 0x56);   // blue
    EXPECT_EQ(row[9], 0x34);   // green
    EXPECT_EQ(row[10], 0x12);  // red
    EXPECT_EQ(row[11], 0);     // the fourth byte
    // Pixels32 is indexed y*width+x, here 1*3+2=5.
    EXPECT_EQ(b.Pixels32()[5], 0x00123456u);
    // Cairo agrees on the row layout.
    EXPECT_EQ(cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, 3), b.Stride());
}

TEST(PixelBuffer, BoundsAreChecked) {
    PixelBuffer b(4, 3);
    b.Fill(Rgb(1, 2, 3));
    const struct {
        int x, y;
    } outside[] = {{-1, 0}, {0, -1}, {4, 0}, {0, 3}, {INT_MIN, INT_MIN}, {INT_MAX, 1}};
    for (const auto& p : outside) {
        EXPECT_FALSE(b.SetPixel(p.x, p.y, 0)) << p.x << "," << p.y;
        EXPECT_EQ(b.GetPixel(p.x, p.y), kInvalidColour);
    }
    EXPECT_EQ(b.Row(-1), nullptr);
    EXPECT_EQ(b.Row(3), nullptr);
    // No refused write may have touched the filled pixels.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(b.GetPixel(x, y), Rgb(1, 2, 3));
}

TEST(PixelBuffer, BadSizesGiveAnEmptyBuffer) {
    const struct {
        int w, h;
        bool ok;
    } cases[] = {
        {0, 0, true},
        {0, 5, true},
        {5, 0, true},
        {-1, 5, false},
        {5, -1, false},
        {INT_MIN, INT_MIN, false},
        {32768, 1, false},
        {1, 32768, false},
        {32767, 32767, false},  // 4 GiB: over the cap
        {INT_MAX, INT_MAX, false},
        {32767, 8193, false},
        {32767, 1, true},
        {1, 32767, true},
    };
    // Each side is refused at 32768, and 32767x8193 needs 1,073,840,124 bytes, just over 2^30,
    // while 32767x1 is accepted; a zero side counts as valid but holds no pixels.
    for (const auto& k : cases) {
        PixelBuffer b(k.w, k.h);
        const bool hasPixels = k.ok && k.w > 0 && k.h > 0;
        EXPECT_EQ(b.Empty(), !hasPixels) << k.w << "x" << k.h;
        // A refused size must leave nothing allocated, so SizeBytes is 0 and Data is null, just as
        // for a zero side.
        EXPECT_EQ(b.SizeBytes(), hasPixels ? std::size_t(k.w) * k.h * 4 : 0u);
        EXPECT_EQ(b.Data() == nullptr, !hasPixels);
    }
}

TEST(PixelBuffer, ResetReportsFailureAndEmpties) {
    PixelBuffer b(2, 2);
    // A failed Reset drops the old pixels rather than keeping them.
    EXPECT_FALSE(b.Reset(-3, 2));
    EXPECT_TRUE(b.Empty());
    EXPECT_EQ(b.Data(), nullptr);
    EXPECT_EQ(b.Row(0), nullptr);
    b.Fill(Rgb(1, 1, 1));  // harmless on an empty buffer
    EXPECT_TRUE(b.Reset(5, 1));
    EXPECT_EQ(b.Width(), 5);
    EXPECT_EQ(b.GetPixel(4, 0), Colour(0));
}

class PngFile : public ::testing::Test {
protected:
    test_support::TempFolder dir_{"pixels_test"};
};

TEST_F(PngFile, RoundTripKeepsEveryPixel) {
    PixelBuffer b(7, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) b.SetPixel(x, y, Rgb(x * 36, y * 60, (x * y * 13) & 0xFF));
    const auto path = dir_ / "shot.png";
    ASSERT_TRUE(SavePng(b, path));
    PixelBuffer back;
    ASSERT_TRUE(LoadPng(path, back));
    EXPECT_EQ(back, b) << "the fourth byte comes back 0 as well";
}

TEST_F(PngFile, FailuresAreReported) {
    PixelBuffer out(1, 1);
    // The copy shows that a failed load leaves the output buffer as it was.
    const PixelBuffer before = out;
    EXPECT_FALSE(LoadPng(dir_ / "missing.png", out));
    std::ofstream(dir_ / "junk.png") << "not a png at all";
    EXPECT_FALSE(LoadPng(dir_ / "junk.png", out));
    EXPECT_EQ(out, before);
    EXPECT_FALSE(SavePng(PixelBuffer(), dir_ / "empty.png"));
    // SavePng does not create missing folders on the way to the file.
    EXPECT_FALSE(SavePng(PixelBuffer(2, 2), dir_ / "no" / "such" / "dir.png"));
}

TEST(MemoryClipboard, PutGetAndFailurePaths) {
    MemoryClipboard clip;
    PixelBuffer got(1, 1);
    EXPECT_FALSE(clip.HasImage());
    EXPECT_EQ(clip.GetImage(got), ClipboardStatus::NoImage);
    PixelBuffer picture(3, 2);
    picture.SetPixel(1, 1, Rgb(9, 8, 7));
    EXPECT_EQ(clip.PutImage(picture), ClipboardStatus::Ok);
    EXPECT_TRUE(clip.HasImage());
    EXPECT_EQ(clip.GetImage(got), ClipboardStatus::Ok);
    EXPECT_EQ(got, picture);

    // failOpen makes every call fail to open without touching what the clipboard holds.
    clip.failOpen = true;
    EXPECT_FALSE(clip.HasImage());
    EXPECT_EQ(clip.GetImage(got), ClipboardStatus::CannotOpen);
    EXPECT_EQ(clip.PutImage(picture), ClipboardStatus::CannotOpen);
    clip.failOpen = false;
    EXPECT_TRUE(clip.HasImage()) << "a refused open leaves the contents";

    // failPut makes the put fail after the clipboard was emptied, so the earlier image is lost.
    clip.failPut = true;
    EXPECT_EQ(clip.PutImage(picture), ClipboardStatus::Failed);
    EXPECT_FALSE(clip.HasImage()) << "the clipboard was emptied before the failed put";
    clip.failPut = false;
    // An empty buffer is refused as a put even with no failure switched on.
    EXPECT_EQ(clip.PutImage(PixelBuffer()), ClipboardStatus::Failed);
}

}  // namespace
}  // namespace plat
