// DXT1 blocks written by hand, with colours worked out from the 5-6-5 rules, so the
// decoder is checked against known values rather than against the fixture encoder.
#include <array>
#include <cstring>
#include <random>

#include <gtest/gtest.h>

#include "texture_reader/bitmap_output.h"

#include "pellux_test_support.h"

namespace pellux_test {
namespace {

struct Rgba {
    int r, g, b, a;
};

struct BlockCase {
    const char* name;
    std::uint16_t c0, c1;
    std::uint8_t rows[4];
    std::array<Rgba, 4> palette;  // what indices 0-3 must decode to
};

constexpr Rgba kKeyed{0, 0, 0, 0};  // bright pure green: black and transparent

const BlockCase kBlocks[] = {
    // c0 > c1: four colours, thirds computed per component in 5 and 6 bits.
    {"FourColours",
     0xF800,
     0x001F,
     {0xE4, 0x1B, 0x00, 0x55},
     {{{248, 0, 0, 255}, {0, 0, 248, 255}, {160, 0, 80, 255}, {80, 0, 160, 255}}}},
    // c0 == c1: three-colour mode; index 3 is pure green, hence transparent.
    {"EqualEndsThreeColours",
     0x7BEF,
     0x7BEF,
     {0xE4, 0xE4, 0xFF, 0x00},
     {{{120, 124, 120, 255}, {120, 124, 120, 255}, {120, 124, 120, 255}, kKeyed}}},
    // c0 < c1: the middle colour is the halfway point; widening is by shifting only.
    {"BlackToWhite",
     0x0000,
     0xFFFF,
     {0xE4, 0x1B, 0xAA, 0xFF},
     {{{0, 0, 0, 255}, {248, 252, 248, 255}, {120, 124, 120, 255}, kKeyed}}},
    // Green 61 of 63 is keyed in four-colour mode too; green 60 (240) is not.
    {"BrightGreenKey",
     0x07A0,
     0x0780,
     {0xE4, 0x1B, 0x00, 0x55},
     {{kKeyed, {0, 240, 0, 255}, {0, 240, 0, 255}, {0, 240, 0, 255}}}},
    // A pure green end is keyed whatever the other end holds.
    {"GreenEndBesideBlue",
     0x07E0,
     0x001F,
     {0xE4, 0x1B, 0x00, 0x55},
     {{kKeyed, {0, 0, 248, 255}, {0, 168, 80, 255}, {0, 84, 160, 255}}}},
    // Full green with a touch of red is no key.
    {"GreenWithRed",
     0x0FE0,
     0x0000,
     {0xE4, 0x00, 0x00, 0x00},
     {{{8, 252, 0, 255}, {0, 0, 0, 255}, {0, 168, 0, 255}, {0, 84, 0, 255}}}},
};

void PrintTo(const BlockCase& c, std::ostream* os) {
    *os << c.name;
}

class Dxt1Block : public testing::TestWithParam<std::tuple<BlockCase, AceLayout>> {};

// An 8 × 8 texture of four blocks: the case's block at the top right, plain blocks of
// known colours elsewhere, so block order and row order are pinned down as well.
TEST_P(Dxt1Block, DecodesToTheWorkedOutColours) {
    const auto& [c, layout] = GetParam();
    TempDir dir;
    auto bytes = fixtures::EncodeAce(MakePicture(8, 8, layout), layout, AceLevels::Level0Only);
    const std::size_t at = fixtures::AceLevel0Offset(8, 8, layout, AceLevels::Level0Only);
    const std::uint8_t zero[4] = {0, 0, 0, 0};
    const std::uint16_t solid[4] = {0x001F, 0, 0xF800, 0xFFFF};  // blue, (case), red, white
    for (int b = 0; b < 4; ++b) {
        const auto block = b == 1 ? fixtures::Dxt1Block(c.c0, c.c1, c.rows)
                                  : fixtures::Dxt1Block(solid[b], solid[b], zero);
        std::copy(block.begin(), block.end(),
                  bytes.begin() + static_cast<std::ptrdiff_t>(at + 8 * b));
    }
    ASSERT_TRUE(fixtures::WriteFileBytes(dir / "b.ace", bytes));
    pellux::AceImage image;
    ASSERT_TRUE(pellux::AceDecodeToPixels(dir / "b.ace", image));
    ASSERT_EQ(image.width, 8);

    auto pixel = [&](int x, int y) {
        const std::size_t p = static_cast<std::size_t>(y) * 8 + x;
        return Rgba{image.rgb[p * 3], image.rgb[p * 3 + 1], image.rgb[p * 3 + 2], image.alpha[p]};
    };
    auto same = [](Rgba a, Rgba b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; };
    for (int j = 0; j < 4; ++j) {
        for (int k = 0; k < 4; ++k) {
            const Rgba want = c.palette[(c.rows[j] >> (2 * k)) & 3];
            const Rgba got = pixel(4 + k, j);
            EXPECT_TRUE(same(got, want)) << "pixel " << k << "," << j << " is " << got.r << " "
                                         << got.g << " " << got.b << " " << got.a;
        }
    }
    EXPECT_TRUE(same(pixel(0, 0), {0, 0, 248, 255}));      // top left block
    EXPECT_TRUE(same(pixel(3, 7), {248, 0, 0, 255}));      // bottom left block
    EXPECT_TRUE(same(pixel(7, 7), {248, 252, 248, 255}));  // bottom right block
}

INSTANTIATE_TEST_SUITE_P(Blocks, Dxt1Block,
                         testing::Combine(testing::ValuesIn(kBlocks),
                                          testing::Values(AceLayout::Dxt1, AceLayout::Dxt1Alpha)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == AceLayout::Dxt1 ? "_Opaque"
                                                                                : "_Alpha");
                         });

// The mask of a 12-pixel row: one whole byte for pixels 0-7, then a byte whose bits 7-4
// give pixels 8-11, the most significant bit first.
TEST(AceMask, Width12ReadsOneWholeByteAndFourBitsOfTheNext) {
    TempDir dir;
    RgbImage picture = MakePicture(12, 1, AceLayout::Rgb24Mask);
    const int opaque[12] = {1, 0, 1, 0, 0, 1, 0, 1, 1, 0, 0, 1};
    for (int x = 0; x < 12; ++x) picture.alpha[x] = opaque[x] ? 255 : 0;
    auto bytes = fixtures::EncodeAce(picture, AceLayout::Rgb24Mask, AceLevels::Level0Only);
    const std::size_t mask =
        fixtures::AceLevel0Offset(12, 1, AceLayout::Rgb24Mask, AceLevels::Level0Only) + 36;
    ASSERT_EQ(bytes[mask], 0xA5);
    ASSERT_EQ(bytes[mask + 1], 0x90);
    bytes[mask + 1] = 0x9F;  // the unused low bits must not matter
    ASSERT_TRUE(fixtures::WriteFileBytes(dir / "m.ace", bytes));
    pellux::AceImage image;
    ASSERT_TRUE(pellux::AceDecodeToPixels(dir / "m.ace", image));
    for (int x = 0; x < 12; ++x) EXPECT_EQ(image.alpha[x], opaque[x] ? 255 : 0) << x;
}

// A file cut short decodes as if every missing byte were 0xFF: the same file padded with
// 0xFF to its full length gives the same answer, and a cut inside the header refuses it.
TEST(AceCutShort, MissingBytesReadAs0xFF) {
    TempDir dir;
    const AceLayout layouts[] = {AceLayout::Rgb24, AceLayout::Rgb24Mask, AceLayout::Rgba32,
                                 AceLayout::Dxt1, AceLayout::Dxt1Alpha};
    for (const AceLayout layout : layouts) {
        const auto full =
            fixtures::EncodeAce(MakePicture(24, 16, layout), layout, AceLevels::Level0Only);
        const std::size_t level0 = fixtures::AceLevel0Offset(24, 16, layout, AceLevels::Level0Only);
        for (const std::size_t cut : {std::size_t{0}, std::size_t{26}, std::size_t{200}, level0 + 5,
                                      (level0 + full.size()) / 2, full.size() - 1}) {
            SCOPED_TRACE(testing::Message()
                         << "layout " << static_cast<int>(layout) << " cut " << cut);
            std::vector<std::uint8_t> cutShort(full.begin(),
                                               full.begin() + static_cast<std::ptrdiff_t>(cut));
            std::vector<std::uint8_t> padded = cutShort;
            padded.resize(full.size(), 0xFF);
            ASSERT_TRUE(fixtures::WriteFileBytes(dir / "cut.ace", cutShort));
            ASSERT_TRUE(fixtures::WriteFileBytes(dir / "pad.ace", padded));
            pellux::AceImage a, b;
            const bool okCut = pellux::AceDecodeToPixels(dir / "cut.ace", a);
            const bool okPad = pellux::AceDecodeToPixels(dir / "pad.ace", b);
            EXPECT_EQ(okCut, okPad);
            EXPECT_EQ(okCut, cut > 32);  // a cut before the sizes refuses the file
            EXPECT_TRUE(a.rgb == b.rgb && a.alpha == b.alpha && a.description == b.description);
        }
    }
}

// Missing DXT1 blocks are all 0xFF: three-colour mode with every index 3, so the lost part
// of the picture comes out black and transparent.
TEST(AceCutShort, MissingDxt1BlocksAreTransparentBlack) {
    TempDir dir;
    auto bytes = fixtures::EncodeAce(MakePicture(16, 16, AceLayout::Dxt1), AceLayout::Dxt1);
    bytes.resize(fixtures::AceLevel0Offset(16, 16, AceLayout::Dxt1) +
                 4 * 8);  // first block row only
    ASSERT_TRUE(fixtures::WriteFileBytes(dir / "d.ace", bytes));
    pellux::AceImage image;
    ASSERT_TRUE(pellux::AceDecodeToPixels(dir / "d.ace", image));
    const auto expected = Expected(MakePicture(16, 16, AceLayout::Dxt1), AceLayout::Dxt1);
    EXPECT_TRUE(
        std::equal(image.rgb.begin(), image.rgb.begin() + 16 * 4 * 3, expected.rgb.begin()));
    EXPECT_TRUE(std::all_of(image.rgb.begin() + 16 * 4 * 3, image.rgb.end(),
                            [](auto v) { return v == 0; }));
    EXPECT_TRUE(std::all_of(image.alpha.begin() + 16 * 4, image.alpha.end(),
                            [](auto v) { return v == 0; }));
}

// A straightforward decoder of one pixel, written from the format's rules alone: the
// two ends in 5-6-5, thirds or the half per component with integer division, widening by
// shifting only, bright pure green (red 0, blue 0, green 61 or more) black and clear.
Rgba ReferencePixel(const std::uint8_t* block, int x, int y) {
    const int c0 = block[0] | block[1] << 8, c1 = block[2] | block[3] << 8;
    const int index = (block[4 + y] >> (2 * x)) & 3;
    const int e[2][3] = {{c0 >> 11, (c0 >> 5) & 63, c0 & 31}, {c1 >> 11, (c1 >> 5) & 63, c1 & 31}};
    int v[3];
    for (int k = 0; k < 3; ++k) {
        if (index < 2)
            v[k] = e[index][k];
        else if (c1 < c0)
            v[k] = index == 2 ? (2 * e[0][k] + e[1][k]) / 3 : (2 * e[1][k] + e[0][k]) / 3;
        else
            v[k] = index == 2 ? (e[0][k] + e[1][k]) / 2 : (k == 1 ? 63 : 0);
    }
    if (v[0] == 0 && v[2] == 0 && v[1] >= 61) return kKeyed;
    return {v[0] << 3, v[1] << 2, v[2] << 3, 255};
}

// Random blocks, with ends that share colours and hold the colour key often, through both
// roads: the pixel buffer with its alpha plane, and the editor's packed bitmap (rows
// bottom-up, blue first, padded to 4 bytes). Sides that are not a multiple of 4 crop.
TEST(Dxt1Decoding, MatchesAStraightforwardDecoderOnRandomBlocks) {
    struct Size {
        int w, h;
    };
    for (const Size size : {Size{64, 64}, Size{68, 8}, Size{13, 9}, Size{4, 4}, Size{8, 3}}) {
        for (const AceLayout layout : {AceLayout::Dxt1, AceLayout::Dxt1Alpha}) {
            const unsigned seed = static_cast<unsigned>(size.w * 1000 + size.h);
            std::mt19937 random(seed);
            TempDir dir;
            auto bytes = fixtures::EncodeAce(MakePicture(size.w, size.h, layout), layout,
                                             AceLevels::Level0Only);
            const std::size_t at =
                fixtures::AceLevel0Offset(size.w, size.h, layout, AceLevels::Level0Only);
            const int bw = (size.w + 3) / 4, bh = (size.h + 3) / 4;
            ASSERT_LE(at + std::size_t(bw * bh) * 8, bytes.size());
            const std::uint16_t picks[] = {0x07E0, 0x07A0, 0x0000, 0xFFFF, 0x001F, 0xF800};
            for (int b = 0; b < bw * bh; ++b) {
                std::uint8_t* block = bytes.data() + at + 8 * std::size_t(b);
                for (int k = 0; k < 8; ++k) block[k] = static_cast<std::uint8_t>(random());
                if (random() % 4 == 0) {  // ends a texture often has: equal, keyed, extremes
                    const std::uint16_t c = picks[random() % 6];
                    block[0] = static_cast<std::uint8_t>(c);
                    block[1] = static_cast<std::uint8_t>(c >> 8);
                    if (random() % 2) std::memcpy(block + 2, block, 2);
                }
                if (b > 0 && random() % 4 == 0) std::memcpy(block, block - 8, 4);
            }
            ASSERT_TRUE(fixtures::WriteFileBytes(dir / "r.ace", bytes));
            auto want = [&](int x, int y) {
                return ReferencePixel(bytes.data() + at + 8 * std::size_t((y / 4) * bw + x / 4),
                                      x % 4, y % 4);
            };

            pellux::AceImage image;
            ASSERT_TRUE(pellux::AceDecodeToPixels(dir / "r.ace", image));
            const std::size_t dibSize = pellux::PackedDibSize(size.w, size.h);
            std::vector<std::uint8_t> dib(dibSize);
            pellux::AceLayout read;
            ASSERT_TRUE(pellux::AceDecodeToPackedDib(dir / "r.ace", dibSize, dib.data(), read));
            const std::size_t stride = pellux::BmpStride(size.w, 3);
            int wrong = 0;
            for (int y = 0; y < size.h && wrong < 5; ++y) {
                for (int x = 0; x < size.w && wrong < 5; ++x) {
                    const Rgba w = want(x, y);
                    const std::size_t p = std::size_t(y) * std::size_t(size.w) + std::size_t(x);
                    const Rgba got{image.rgb[3 * p], image.rgb[3 * p + 1], image.rgb[3 * p + 2],
                                   image.alpha[p]};
                    const std::uint8_t* d = dib.data() + pellux::kBmpHeaderBytes +
                                            stride * std::size_t(size.h - 1 - y) +
                                            3 * std::size_t(x);
                    const bool pixelsOk =
                        got.r == w.r && got.g == w.g && got.b == w.b && got.a == w.a;
                    const bool dibOk = d[0] == w.b && d[1] == w.g && d[2] == w.r;
                    if (!pixelsOk || !dibOk) {
                        ++wrong;
                        ADD_FAILURE()
                            << size.w << "x" << size.h << " seed " << seed << " pixel " << x << ","
                            << y << ": want " << w.r << " " << w.g << " " << w.b << " " << w.a
                            << ", pixels " << got.r << " " << got.g << " " << got.b << " " << got.a
                            << ", bitmap " << int(d[2]) << " " << int(d[1]) << " " << int(d[0]);
                    }
                }
            }
            // The padding of every bitmap row is 0.
            for (int y = 0; y < size.h; ++y)
                for (std::size_t k = 3 * std::size_t(size.w); k < stride; ++k)
                    EXPECT_EQ(dib[pellux::kBmpHeaderBytes + stride * std::size_t(y) + k], 0);
        }
    }
}

}  // namespace
}  // namespace pellux_test
