// Generated ACE files of every layout, plain and compressed, decode to the known pixels
// and descriptions, directly and through the packed bitmap and information exports.
#include <cstring>

#include <gtest/gtest.h>

#include "texture_reader/pellux.h"

#include "pellux_test_support.h"

namespace pellux_test {
namespace {

// The description is the one reported for the plain file; the compressed variant must add "
// (Compressed)".
struct DecodeCase {
    const char* name;
    AceLayout layout;
    int width, height;
    AceLevels levels;
    const char* description;
};

// Odd and non-multiple-of-four sizes (33 x 7, 41 x 20, 30 x 18) exercise padding and partial DXT1
// blocks. Level0Only files carry no smaller levels.
const DecodeCase kDecodeCases[] = {
    {"Planar24", AceLayout::Rgb24, 64, 32, AceLevels::FullChain, "ACE : 64x32 24 bit"},
    {"Planar24NoLevels", AceLayout::Rgb24, 200, 150, AceLevels::Level0Only, "ACE : 200x150 24 bit"},
    {"MaskWidth12", AceLayout::Rgb24Mask, 12, 6, AceLevels::FullChain, "ACE : 12x6 24 bit+Trans"},
    {"MaskOddWidth", AceLayout::Rgb24Mask, 33, 7, AceLevels::Level0Only, "ACE : 33x7 24 bit+Trans"},
    {"Planar32", AceLayout::Rgba32, 16, 16, AceLevels::FullChain, "ACE : 16x16 32 bit"},
    {"Planar32NoLevels", AceLayout::Rgba32, 41, 20, AceLevels::Level0Only, "ACE : 41x20 32 bit"},
    {"Dxt1_256", AceLayout::Dxt1, 256, 256, AceLevels::FullChain, "ACE : 256x256 - DXT1 Opaque"},
    {"Dxt1Alpha_256", AceLayout::Dxt1Alpha, 256, 256, AceLevels::FullChain,
     "ACE : 256x256 - DXT1 + Alpha"},
    {"Dxt1_1024", AceLayout::Dxt1, 1024, 1024, AceLevels::FullChain,
     "ACE : 1024x1024 - DXT1 Opaque"},
    {"Dxt1Wide", AceLayout::Dxt1, 128, 32, AceLevels::FullChain, "ACE : 128x32 - DXT1 Opaque"},
    {"Dxt1AlphaTall", AceLayout::Dxt1Alpha, 64, 256, AceLevels::FullChain,
     "ACE : 64x256 - DXT1 + Alpha"},
    {"Dxt1PartialBlocks", AceLayout::Dxt1, 30, 18, AceLevels::FullChain,
     "ACE : 30x18 - DXT1 Opaque"},
    {"Dxt1NoLevels", AceLayout::Dxt1Alpha, 16, 16, AceLevels::Level0Only,
     "ACE : 16x16 - DXT1 + Alpha"},
};

// Lets gtest print a failing case by its name instead of its raw bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.name;
}

// Each case runs twice, with the second tuple value choosing the plain or compressed file.
class AceDecode : public testing::TestWithParam<std::tuple<DecodeCase, bool>> {};

// The packed bitmap a caller must receive: bottom-up BGR rows, zero padding.
std::vector<std::uint8_t> ExpectedRows(const pellux::AceImage& e) {
    // Rows are padded to a multiple of four bytes. For example, width 33 needs 99 bytes and gets
    // 100, while width 12 needs exactly 36.
    const std::size_t stride = (3 * static_cast<std::size_t>(e.width) + 3) / 4 * 4;
    std::vector<std::uint8_t> rows(stride * e.height, 0);
    for (int y = 0; y < e.height; ++y) {
        for (int x = 0; x < e.width; ++x) {
            const std::uint8_t* rgb = &e.rgb[(static_cast<std::size_t>(y) * e.width + x) * 3];
            // Image row y goes to bitmap row height - 1 - y because the bitmap stores rows bottom
            // up, and the channel order is reversed.
            std::uint8_t* bgr = &rows[stride * (e.height - 1 - y) + 3 * x];
            bgr[0] = rgb[2];
            bgr[1] = rgb[1];
            bgr[2] = rgb[0];
        }
    }
    return rows;
}

TEST_P(AceDecode, GivesThePictureAndDescription) {
    const auto& [c, compressed] = GetParam();
    TempDir dir;
    const RgbImage picture = MakePicture(c.width, c.height, c.layout);
    auto bytes = fixtures::EncodeAce(picture, c.layout, c.levels);
    if (compressed) bytes = fixtures::CompressAce(bytes);
    const fs::path file = dir / "t.ace";
    ASSERT_TRUE(fixtures::WriteFileBytes(file, bytes));
    const pellux::AceImage expected = Expected(picture, c.layout);
    const std::string description =
        std::string(c.description) + (compressed ? " (Compressed)" : "");

    pellux::AceImage decoded;
    ASSERT_TRUE(pellux::AceDecodeToPixels(file, decoded));
    EXPECT_EQ(decoded.width, c.width);
    EXPECT_EQ(decoded.height, c.height);
    EXPECT_EQ(decoded.description, description);
    EXPECT_TRUE(decoded.rgb == expected.rgb) << "colours differ";
    EXPECT_TRUE(decoded.alpha == expected.alpha) << "alpha differs";

    // The exports hand out the same picture.
    const int size = _AceInitLoad(file.c_str());
    const std::vector<std::uint8_t> rows = ExpectedRows(expected);
    ASSERT_EQ(static_cast<std::size_t>(size), 54 + rows.size());
    std::vector<std::uint8_t> dib(static_cast<std::size_t>(size));
    ASSERT_EQ(_AceLoadBitmap(file.c_str(), dib.data()), 1);
    EXPECT_EQ(dib[0], 'B');
    EXPECT_EQ(dib[1], 'M');
    std::int32_t field[4];
    // These four little-endian fields start at byte 10 of the header. Byte 28 holds bits per
    // pixel, always 24 here, even for alpha layouts.
    std::memcpy(field, &dib[10], 16);  // pixel offset, header size, width, height
    EXPECT_EQ(field[0], 54);
    EXPECT_EQ(field[1], 40);
    EXPECT_EQ(field[2], c.width);
    EXPECT_EQ(field[3], c.height);
    EXPECT_EQ(dib[28], 24);
    EXPECT_TRUE(std::equal(rows.begin(), rows.end(), dib.begin() + 54)) << "packed rows differ";

    unsigned char info[1024];
    // The 0xAA fill lets the later check prove that _CheckAce writes zeros over every byte after
    // the description, up to 1024.
    std::memset(info, 0xAA, sizeof info);
    ASSERT_EQ(_CheckAce(file.c_str(), info), 1);
    std::int32_t head[5];
    // The first five 32-bit fields are width, height, 24, 0 and 0; the text starts at byte 20.
    std::memcpy(head, info, sizeof head);
    EXPECT_EQ(head[0], c.width);
    EXPECT_EQ(head[1], c.height);
    EXPECT_EQ(head[2], 24);
    EXPECT_EQ(head[3], 0);
    EXPECT_EQ(head[4], 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(info + 20)), description);
    EXPECT_TRUE(std::all_of(info + 20 + description.size(), info + 1024,
                            [](unsigned char b) { return b == 0; }));
}

INSTANTIATE_TEST_SUITE_P(Layouts, AceDecode,
                         testing::Combine(testing::ValuesIn(kDecodeCases), testing::Bool()),
                         [](const auto& info) {
                             // Test names become, for example, Planar24_Plain and
                             // Planar24_Compressed.
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_Compressed" : "_Plain");
                         });

// The level-0 offsets of a 256 × 256 DXT1 file with a full chain are bytes 256 (3
// channels) and 272 (4 channels); a block written there is what the reader shows.
TEST(AceDxt1Offsets, SquareFileStartsWhereMstsPutsIt) {
    TempDir dir;
    for (const auto& [layout, offset] :
         {std::pair{AceLayout::Dxt1, 256u}, {AceLayout::Dxt1Alpha, 272u}}) {
        SCOPED_TRACE(offset);
        ASSERT_EQ(fixtures::AceLevel0Offset(256, 256, layout), offset);
        auto bytes = fixtures::EncodeAce(MakePicture(256, 256, layout), layout);
        const std::uint8_t rows[4] = {0, 0, 0, 0};
        const auto block = fixtures::Dxt1Block(0xF800, 0x001F, rows);  // all pixels red
        // Replaces the first block of level 0, the top-left 4 x 4 pixels, in the otherwise
        // generated file.
        std::copy(block.begin(), block.end(), bytes.begin() + offset);
        // A damaged offset table entry falls back to the position MSTS uses for this size.
        const std::size_t table = layout == AceLayout::Dxt1 ? 216 : 232;
        // The first pass keeps the table entry and the second damages it; both must show the red
        // block.
        for (int damaged = 0; damaged < 2; ++damaged) {
            if (damaged) std::memset(&bytes[table], 0xEE, 4);
            ASSERT_TRUE(fixtures::WriteFileBytes(dir / "t.ace", bytes));
            pellux::AceImage image;
            ASSERT_TRUE(pellux::AceDecodeToPixels(dir / "t.ace", image));
            // 248 is the five red bits of 0xF800 shifted up by three.
            EXPECT_EQ(image.rgb[0], 248);
            EXPECT_EQ(image.rgb[1], 0);
            EXPECT_EQ(image.rgb[2], 0);
            const auto other = MakePicture(256, 256, layout);  // block (1, 0) is untouched
            // Index 4 * 3 + 2 is the blue of pixel (4, 0), the first pixel of the next block. It
            // must keep the generated picture's value.
            EXPECT_EQ(image.rgb[4 * 3 + 2], Expected(other, layout).rgb[4 * 3 + 2]);
        }
    }
}

}  // namespace
}  // namespace pellux_test
