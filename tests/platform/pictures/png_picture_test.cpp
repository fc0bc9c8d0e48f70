// Reading a PNG held in memory as far as its rows: every layout reads as Pillow reads
// it, a stream that goes on after the rows is not expanded further, and damaged rows are
// refused with the caller's buffer untouched.
#include "platform/pictures/png_picture.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "support/allocation_probe.h"
#include "support/inflate_count.h"
#include "support/pillow_picture.h"
#include "support/png_streams.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using test_support::PngBytes;

// Writes the bytes to a file so that Pillow can read the same picture as the reference.
void WriteFile(const fs::path& file, const PngBytes& bytes) {
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

PngBytes FileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // Reads the whole file through stream iterators; a missing file gives an empty vector.
    return PngBytes(std::istreambuf_iterator<char>(in), {});
}

// Pictures of every colour type that Pillow writes: its writer and reader are the
// reference for ours.
bool WritePillowPictures(const fs::path& dir) {
    // The script draws 37 x 21 pictures from a seeded random sequence, so every run writes the
    // same files. Its palette picture has 16 random colours (48 values), saved once at 4 bits and
    // once with entry 3 transparent. Both paths are passed single-quoted.
    const std::string script =
        "import sys, random\n"
        "from PIL import Image\n"
        "d = sys.argv[1]\n"
        "random.seed(5)\n"
        "px = lambda n: [tuple(random.randrange(256) for _ in range(n)) for _ in range(37 * 21)]\n"
        "def save(mode, n, name, **kw):\n"
        "    im = Image.new(mode, (37, 21))\n"
        "    im.putdata(px(n) if n > 1 else [v[0] for v in px(1)])\n"
        "    im.save(d + '/' + name, **kw)\n"
        "save('RGB', 3, 'rgb.png')\n"
        "save('RGBA', 4, 'rgba.png')\n"
        "save('L', 1, 'grey.png')\n"
        "save('LA', 2, 'grey_alpha.png')\n"
        "im = Image.new('1', (37, 21)); im.putdata([random.randrange(2) * 255 for _ in "
        "range(37 * 21)]); im.save(d + '/one_bit.png')\n"
        "p = Image.new('P', (37, 21)); p.putpalette([random.randrange(256) for _ in range(48)])\n"
        "p.putdata([random.randrange(16) for _ in range(37 * 21)])\n"
        "p.save(d + '/palette_4_bits.png', bits=4)\n"
        "p.save(d + '/palette_transparent.png', transparency=3)\n";
    const fs::path file = dir / "make.py";
    std::ofstream(file) << script;
    // Success means only that the interpreter exited with status 0.
    return std::system(
               (test_support::PillowPython() + " '" + file.string() + "' '" + dir.string() + "'")
                   .c_str()) == 0;
}

// 16-bit RGB rows, each sample its high byte twice (Pillow keeps the high byte).
PngBytes Rgb16Png(const test_support::RgbPicture& p) {
    PngBytes rows;
    for (int y = 0; y < p.height; ++y) {
        // Each row starts with filter type 0, so its samples are stored unfiltered.
        rows.push_back(0);
        for (int i = 0; i < p.width * 3; ++i) {
            const std::uint8_t v = p.rgb[std::size_t(y) * p.width * 3 + i];
            // The low byte is v ^ 0x5A, which differs from the high byte v, so a reader that kept
            // the low byte would not match Pillow.
            rows.insert(rows.end(), {v, std::uint8_t(v ^ 0x5A)});
        }
    }
    // IHDR with 16 bits a sample and colour type 2, RGB.
    return test_support::PngFile(test_support::IhdrData(p.width, p.height, 16, 2),
                                 test_support::Zlib(rows));
}

TEST(PngPicture, ReadsAsFarAsTheRowsAndAsPillowReadsThem) {
    test_support::TempFolder dir("png_picture");
    ASSERT_TRUE(WritePillowPictures(dir.path())) << "Pillow is needed (python3-pil)";
    using test_support::RgbPicture;
    const RgbPicture big = test_support::NoisyPicture(256, 256);
    // Each filtered row is 1 filter byte plus 256 x 3 samples, 769 bytes, so rows holds 256 x 769
    // = 196864 bytes.
    const PngBytes rows = test_support::FilteredRows(big);
    const PngBytes ihdr = test_support::IhdrData(256, 256);
    const PngBytes honest = test_support::PngFile(ihdr, test_support::Zlib(rows));
    const PngBytes bombStream = test_support::ZlibWithZerosAfter(rows, 600);
    PngBytes cut = honest;
    cut.resize(cut.size() / 2);
    PngBytes badFilter = rows;
    // rows.size() / 2 is 98432 = 128 x 769, so this is the filter byte of row 128; 9 lies outside
    // the filter types 0 to 4.
    badFilter[rows.size() / 2 / (256 * 3 + 1) * (256 * 3 + 1)] = 9;  // a row's filter byte
    // A text chunk whose compressed text expands to 600 MiB, before the rows.
    PngBytes text = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0};
    // zTXt data is the keyword, its NUL, compression method 0 and the zlib stream appended here.
    const PngBytes textStream = test_support::ZlibWithZerosAfter({}, 600);
    text.insert(text.end(), textStream.begin(), textStream.end());
    const RgbPicture odd = test_support::NoisyPicture(13, 7, 3);

    struct Case {
        const char* name;
        std::function<PngBytes()> bytes;
        const char* pillowReads;  // the file whose picture it must give; null: refused
    };
    const fs::path d = dir.path();
    // file(name) gives a function that reads the file only when the case runs, after both the
    // files below and Pillow's files have been written.
    const auto file = [d](const char* name) { return [d, name] { return FileBytes(d / name); }; };
    WriteFile(d / "honest.png", honest);
    WriteFile(d / "odd_interlaced.png", test_support::RgbPng(odd, true));
    WriteFile(d / "one_column_interlaced.png",
              test_support::RgbPng(test_support::NoisyPicture(1, 5, 4), true));
    WriteFile(d / "one_row_interlaced.png",
              test_support::RgbPng(test_support::NoisyPicture(5, 1, 6), true));
    WriteFile(d / "rgb16.png", Rgb16Png(odd));
    const Case cases[] = {
        {"256 x 256 RGB", [&] { return honest; }, "honest.png"},
        {"the same rows, then 600 MiB of zeros in the same stream",
         [&] { return test_support::PngFile(ihdr, bombStream); }, "honest.png"},
        {"the same, its stream in 8 KB chunks",
         [&] { return test_support::PngFile(ihdr, bombStream, {}, 8192); }, "honest.png"},
        {"the same, no IEND after the stream",
         [&] { return test_support::PngFile(ihdr, bombStream, {}, 0, false); }, "honest.png"},
        {"a text chunk expanding to 600 MiB before the rows",
         [&] {
             return test_support::PngFile(ihdr, test_support::Zlib(rows),
                                          {test_support::PngChunk("zTXt", text)});
         },
         "honest.png"},
        {"13 x 7 interlaced (passes of one column)", file("odd_interlaced.png"),
         "odd_interlaced.png"},
        {"1 x 5 interlaced (three passes empty)", file("one_column_interlaced.png"),
         "one_column_interlaced.png"},
        {"5 x 1 interlaced (three passes empty)", file("one_row_interlaced.png"),
         "one_row_interlaced.png"},
        {"16-bit RGB", file("rgb16.png"), "rgb16.png"},
        {"Pillow's RGB", file("rgb.png"), "rgb.png"},
        {"Pillow's RGBA", file("rgba.png"), "rgba.png"},
        {"Pillow's grey", file("grey.png"), "grey.png"},
        {"Pillow's grey with alpha", file("grey_alpha.png"), "grey_alpha.png"},
        {"Pillow's 1-bit", file("one_bit.png"), "one_bit.png"},
        {"Pillow's 4-bit palette", file("palette_4_bits.png"), "palette_4_bits.png"},
        {"Pillow's palette with a transparent entry", file("palette_transparent.png"),
         "palette_transparent.png"},
        {"cut short inside the rows", [&] { return cut; }, nullptr},
        {"a row with filter type 9",
         [&] { return test_support::PngFile(ihdr, test_support::Zlib(badFilter)); }, nullptr},
        {"rows missing: the stream ends after half of them",
         [&] {
             // 128 x 769 bytes are the first 128 of the 256 rows.
             return test_support::PngFile(
                 ihdr, test_support::Zlib(PngBytes(rows.begin(), rows.begin() + 128 * 769)));
         },
         nullptr},
        {"a signature alone", [] { return PngBytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}; },
         nullptr},
        {"no PNG", [] { return PngBytes(100, 'B'); }, nullptr},
    };
    // Pillow's reading of each reference file, made once; honest.png serves five cases.
    std::map<std::string, test_support::PillowPicture> pillowRead;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PngBytes bytes = c.bytes();
        // Every input stays under 1 MiB, which keeps the allocation bound below meaningful next to
        // a 600 MiB expansion.
        ASSERT_LT(bytes.size(), std::size_t(1) << 20);
        // A 1 x 1 picture of (1, 2, 3) is in place before the read, so any change made by a
        // refused read is caught.
        plat::PixelBuffer out(1, 1);
        out.SetPixel(0, 0, plat::Rgb(1, 2, 3));
        const plat::PixelBuffer before = out;
        // Counts the bytes inflated from here on, including any expansion of the zTXt text.
        const test_support::InflatedSince inflated;
        bool read = false;
        std::size_t largest = 0;
        {
            test_support::LargestAllocation watch;
            read = plat::PixelsFromPng(bytes.data(), bytes.size(), out);
            largest = watch.Measured() ? watch.Bytes() : 0;
        }
        // Never more expanded than the rows and a row more; no block larger than the
        // picture or the bytes given (a chunk passed over is held whole while it arrives).
        EXPECT_LE(inflated.Bytes(), rows.size() + 256 * 6 + 2);
        // For these inputs the bound is max(256 x 256 x 4 = 262144, input size) plus 64 KiB, where
        // 4 bytes a pixel is the size of the buffer itself.
        EXPECT_LE(largest,
                  std::max(std::size_t(256 * 256 * 4), bytes.size()) + (std::size_t(64) << 10));
        if (!c.pillowReads) {
            EXPECT_FALSE(read);
            EXPECT_EQ(out, before) << "the caller's buffer was changed";
            continue;
        }
        ASSERT_TRUE(read);
        // Pillow is run only for the first case that names a given file.
        if (!pillowRead.count(c.pillowReads))
            pillowRead[c.pillowReads] = test_support::ReadWithPillow(d / c.pillowReads);
        const test_support::PillowPicture& pillow = pillowRead[c.pillowReads];
        // A width of 0 means Pillow could not read the file.
        ASSERT_GT(pillow.width, 0) << "Pillow could not read " << c.pillowReads;
        EXPECT_EQ(out.Width(), pillow.width);
        EXPECT_EQ(out.Height(), pillow.height);
        // Compared as packed RGB bytes; Pillow's mode is printed on a mismatch, which tells the
        // RGBA, grey and palette files apart.
        EXPECT_EQ(test_support::RgbBytes(out), pillow.rgb) << pillow.mode;
        // Alpha from the RGBA, grey-with-alpha and transparent-palette files must not reach the
        // buffer, so each pixel's fourth byte stays 0.
        for (int y = 0; y < out.Height(); ++y)
            for (int x = 0; x < out.Width(); ++x)
                ASSERT_EQ(out.Row(y)[4 * x + 3], 0) << "the fourth byte stays 0";
    }
}

}  // namespace
