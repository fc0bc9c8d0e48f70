// Damaged and hostile files: every export answers its failure result (or the documented
// placeholder) and never reads or writes out of bounds. Run under ASan/UBSan as well.
#include <climits>
#include <cstring>
#include <functional>

#include <gtest/gtest.h>

#include "texture_reader/pellux.h"

#include "hostile_headers.h"
#include "pellux_test_support.h"

namespace pellux_test {
namespace {

std::vector<std::uint8_t> Plain(AceLayout layout, int w = 16, int h = 8) {
    return fixtures::EncodeAce(MakePicture(w, h, layout), layout);
}

// kRefused: every export answers 0 and writes nothing. kPlaceholder: the size and bitmap of a
// white 32 × 32 picture, with `_AceLoadBitmap` answering 0 and the file writers answering 1.
// kDecoded: every export answers 1.
enum class Answer { kRefused, kPlaceholder, kDecoded };

struct HostileCase {
    const char* name;
    // Called once per test run, so each run starts from freshly built bytes.
    std::function<std::vector<std::uint8_t>()> make;
    Answer answer;
    bool fitsSquareCanvas = true;  // false: wider than the largest square canvas
};

// Each case patches the little-endian word that `PutLe32` writes at a fixed offset. The case names
// treat 24 and 28 as the sides, and 8 as the expanded length in files passed through
// `fixtures::CompressAce`.
const HostileCase kHostile[] = {
    {"EmptyFile", [] { return std::vector<std::uint8_t>{}; }, Answer::kRefused},
    {"SignatureOnly",
     [] {
         auto b = Plain(AceLayout::Rgb24);
         // Only the first 16 bytes are kept, so none of the words at 24 or 28 remain.
         b.resize(16);
         return b;
     },
     Answer::kRefused},
    {"CutBeforeHeight",
     [] {
         auto b = Plain(AceLayout::Rgb24);
         // 30 bytes hold only two of the four bytes of the word at 28.
         b.resize(30);
         return b;
     },
     Answer::kRefused},
    {"NegativeWidth",
     [] {
         auto b = Plain(AceLayout::Rgb24);
         // Read as a signed 32-bit value, 0xFFFFFFF0 is -16.
         PutLe32(b, 24, 0xFFFFFFF0);
         return b;
     },
     Answer::kRefused},
    {"ZeroHeight",
     [] {
         auto b = Plain(AceLayout::Dxt1);
         PutLe32(b, 28, 0);
         return b;
     },
     Answer::kRefused},
    {"HugeWidth",
     [] {
         auto b = Plain(AceLayout::Rgba32);
         // 0x7FFFFFFF is the largest positive 32-bit value.
         PutLe32(b, 24, 0x7FFFFFFF);
         return b;
     },
     Answer::kRefused},
    {"WidthJustOverLimit",
     [] {
         auto b = Plain(AceLayout::Dxt1);
         // One above 16384, the side that Dxt1MaxSideNoData and AcePackedSize still accept.
         PutLe32(b, 24, 16385);
         return b;
     },
     Answer::kRefused},
    {"HeightMinInt",
     [] {
         auto b = Plain(AceLayout::Rgb24Mask);
         // 0x80000000 is the most negative signed 32-bit value, which has no positive counterpart.
         PutLe32(b, 28, 0x80000000);
         return b;
     },
     Answer::kRefused},
    {"ExpandedLengthMax",
     [] {
         auto b = fixtures::CompressAce(Plain(AceLayout::Rgb24));
         // The largest length is refused outright, while 100 and 0 below fall back to the
         // placeholder.
         PutLe32(b, 8, 0xFFFFFFFF);
         return b;
     },
     Answer::kRefused},
    {"ExpandedLengthTooSmall",
     [] {
         auto b = fixtures::CompressAce(Plain(AceLayout::Rgb24));
         PutLe32(b, 8, 100);
         return b;
     },
     Answer::kPlaceholder},
    {"ExpandedLengthZero",
     [] {
         auto b = fixtures::CompressAce(Plain(AceLayout::Rgb24));
         PutLe32(b, 8, 0);
         return b;
     },
     Answer::kPlaceholder},
    {"ExpandedLengthGenerous",
     [] {
         auto b = fixtures::CompressAce(Plain(AceLayout::Dxt1));
         // 1 << 20 = 1048576 bytes, far more than a 16 × 8 picture expands to, so the stream still
         // decodes.
         PutLe32(b, 8, 1 << 20);
         return b;
     },
     Answer::kDecoded},
    {"CorruptZlib",
     [] {
         auto b = fixtures::CompressAce(Plain(AceLayout::Rgba32));
         // Every third byte from 20 on is flipped, spoiling the stream while the bytes before it
         // stay intact.
         for (std::size_t i = 20; i < b.size(); i += 3) b[i] ^= 0x5A;
         return b;
     },
     Answer::kPlaceholder},
    {"TruncatedZlib",
     [] {
         auto b = fixtures::CompressAce(Plain(AceLayout::Rgba32));
         b.resize(b.size() / 2);
         return b;
     },
     Answer::kPlaceholder},
    {"NoZlibStream",
     [] {
         auto b = fixtures::CompressAce(Plain(AceLayout::Rgb24));
         // Keeps 16 bytes, leaving no compressed stream at all.
         b.resize(16);
         return b;
     },
     Answer::kPlaceholder},
    {"NotAnAceFile",
     [] {
         // Even bytes with another signature answer as the placeholder, not as a refusal.
         std::vector<std::uint8_t> b(64, 'x');
         std::memcpy(b.data(), "GIF89a", 6);
         std::memcpy(&b[8], "@@@@", 4);
         return b;
     },
     Answer::kPlaceholder},
    {"Level0PastTheEnd",
     [] {
         auto b = Plain(AceLayout::Rgb24);
         // Level0PastTheEndIsWhite below shows such an offset reads as 0xFF bytes instead of
         // failing.
         PutLe32(b, 216, 0xFFFFFFF0);
         return b;
     },
     Answer::kDecoded},
    {"NegativeSkip",
     [] {
         auto b = Plain(AceLayout::Rgba32);
         PutLe32(b, 252, 0);
         return b;
     },
     Answer::kDecoded},
    {"HugeSkip",
     [] {
         // A 16 × 16384 picture, the tallest side accepted, combined with a skip word of
         // 0xFFFFFF00.
         auto b = Plain(AceLayout::Rgba32, 16, 16384);
         PutLe32(b, 252, 0xFFFFFF00);
         return b;
     },
     Answer::kRefused},
    {"Dxt1EntryIntoHeader",
     [] {
         auto b = Plain(AceLayout::Dxt1Alpha);
         PutLe32(b, 232, 0);
         return b;
     },
     Answer::kDecoded},
    {"Dxt1MaxSideNoData",
     [] {
         auto b = Plain(AceLayout::Dxt1);
         // The header claims 16384 × 4 while the file holds only 16 × 8 worth of blocks, and it
         // still decodes. Being wider than the largest square canvas, only `_AceToTgaSquare`
         // answers 0.
         PutLe32(b, 24, 16384);
         PutLe32(b, 28, 4);
         return b;
     },
     Answer::kDecoded, false},
};

// Lets gtest print a failing case by its name.
void PrintTo(const HostileCase& c, std::ostream* os) {
    *os << c.name;
}

class AceHostile : public testing::TestWithParam<HostileCase> {};

TEST_P(AceHostile, AnswersCleanly) {
    const HostileCase& c = GetParam();
    TempDir dir;
    const fs::path file = dir / "h.ace";
    ASSERT_TRUE(fixtures::WriteFileBytes(file, c.make()));
    const std::string bmp = (dir / "h.bmp").string(), grey = (dir / "g.bmp").string(),
                      tga = (dir / "h.tga").string();
    // Answer of the exports that write files: 1 for the placeholder too, 0 only when refused.
    const int expected = c.answer == Answer::kRefused ? 0 : 1;

    const int size = _AceInitLoad(file.c_str());
    if (c.answer == Answer::kRefused) {
        EXPECT_EQ(size, 0);
    } else {
        // The packed bitmap's 54-byte header comes before any pixel, so a usable size exceeds 54.
        ASSERT_GT(size, 54);
        std::vector<std::uint8_t> dib(static_cast<std::size_t>(size));
        // The stand-in is written, but answered as not the file's picture.
        EXPECT_EQ(_AceLoadBitmap(file.c_str(), dib.data()),
                  c.answer == Answer::kPlaceholder ? 0 : 1);
        if (c.answer == Answer::kPlaceholder) {
            // The placeholder's pixels, everything after the 54-byte header, are all white.
            EXPECT_TRUE(std::all_of(dib.begin() + 54, dib.end(), [](auto v) { return v == 255; }));
        }
    }
    if (c.answer == Answer::kPlaceholder) {
        // 3126 = 54 + 32 rows × 96 bytes, where 32 × 3 is already a multiple of 4.
        EXPECT_EQ(size, 3126);
    }
    EXPECT_EQ(_AceToBmps(file.c_str(), bmp.c_str(), grey.c_str()), expected);
    // A picture too wide for any square canvas makes `_AceToTgaSquare` answer 0 even when the
    // other writers succeed.
    EXPECT_EQ(_AceToTgaSquare(file.c_str(), tga.c_str()), c.fitsSquareCanvas ? expected : 0);
    unsigned char info[1024];
    EXPECT_EQ(_CheckAce(file.c_str(), info), expected);
    if (c.answer == Answer::kPlaceholder) {
        // The information block holds its text from byte 20.
        EXPECT_STREQ(reinterpret_cast<const char*>(info + 20), "ACE : Compressed - cannot read");
        pellux::AceImage image;
        // Direct decoding also succeeds with the 32-wide white, opaque placeholder.
        ASSERT_TRUE(pellux::AceDecodeToPixels(file, image));
        EXPECT_EQ(image.width, 32);
        EXPECT_TRUE(
            std::all_of(image.rgb.begin(), image.rgb.end(), [](auto v) { return v == 255; }));
        EXPECT_TRUE(
            std::all_of(image.alpha.begin(), image.alpha.end(), [](auto v) { return v == 255; }));
    }
    if (c.answer == Answer::kRefused) {
        // A refused file leaves none of the three outputs behind.
        EXPECT_FALSE(fs::exists(bmp) || fs::exists(grey) || fs::exists(tga));
    }
}

// Names each instance after its case, so single cases can be filtered by name.
INSTANTIATE_TEST_SUITE_P(Files, AceHostile, testing::ValuesIn(kHostile),
                         [](const auto& info) { return std::string(info.param.name); });

// Offsets past the end read as 0xFF: a white, opaque picture.
TEST(AceHostileOffsets, Level0PastTheEndIsWhite) {
    TempDir dir;
    auto bytes = Plain(AceLayout::Rgba32);
    // Offset 248 in an Rgba32 file is pointed past the end, and the whole picture comes out 255.
    PutLe32(bytes, 248, 0xFFFFFFF0);
    ASSERT_TRUE(fixtures::WriteFileBytes(dir / "w.ace", bytes));
    pellux::AceImage image;
    ASSERT_TRUE(pellux::AceDecodeToPixels(dir / "w.ace", image));
    EXPECT_TRUE(std::all_of(image.rgb.begin(), image.rgb.end(), [](auto v) { return v == 255; }));
    EXPECT_TRUE(
        std::all_of(image.alpha.begin(), image.alpha.end(), [](auto v) { return v == 255; }));
}

// Paths no texture can have: each export answers 0.
TEST(AceHostilePaths, UnusablePathsAnswerZero) {
    TempDir dir;
    // Ten characters over `PATH_MAX`, so no call can open it.
    const std::string tooLong(PATH_MAX + 10, 'a');
    const std::string missing = (dir / "missing.ace").string();
    const std::string folder = dir.path().string();
    const std::string out = (dir / "out.bmp").string();
    unsigned char buffer[1024];
    // Null, empty, overlong, missing, a folder, and a device that never ends.
    for (const char* path : {static_cast<const char*>(nullptr), "", tooLong.c_str(),
                             missing.c_str(), folder.c_str(), "/dev/zero"}) {
        SCOPED_TRACE(path ? std::string(path).substr(0, 40) : "null");
        EXPECT_EQ(_AceInitLoad(path), 0);
        EXPECT_EQ(_AceLoadBitmap(path, buffer), 0);
        EXPECT_EQ(_AceToBmp(path, out.c_str()), 0);
        EXPECT_EQ(_AceToBmps(path, out.c_str(), out.c_str()), 0);
        EXPECT_EQ(_AceToTga(path, out.c_str()), 0);
        EXPECT_EQ(_AceToTgaSquare(path, out.c_str()), 0);
        EXPECT_EQ(_CheckAce(path, buffer), 0);
        // The same path serves as both halves of the BMP pair.
        EXPECT_EQ(_BmpsToTga(path, path, out.c_str()), 0);
        EXPECT_EQ(_BmpsToTgaSquare(path, path, out.c_str()), 0);
    }
    // No export may create the output for any of these paths.
    EXPECT_FALSE(fs::exists(out));
}

// _AceLoadBitmap writes only what _AceInitLoad announced for the path: a file that
// changed in between, or a path never announced, leaves the buffer untouched.
TEST(AceLoadProtocol, NeverWritesMoreThanAnnounced) {
    TempDir dir;
    const fs::path file = dir / "p.ace";
    const std::string path = file.string();
    auto small = fixtures::CompressAce(Plain(AceLayout::Rgb24, 8, 8));
    PutLe32(small, 8, 10);  // does not expand: announced as the 32 × 32 placeholder
    const auto large = fixtures::CompressAce(Plain(AceLayout::Rgb24, 64, 64));
    const auto other = Plain(AceLayout::Dxt1, 16, 8);

    struct Step {
        const std::vector<std::uint8_t>* before;
        const std::vector<std::uint8_t>* after;
        int loaded;
    };
    // A step loads only when the file keeps the size announced before it changed. For example,
    // small (3126) followed by large answers 0, while large followed by large answers 1.
    const Step steps[] = {
        {&small, &large, 0}, {&other, &large, 0}, {&large, &large, 1}, {&other, &other, 1}};
    for (const Step& s : steps) {
        ASSERT_TRUE(fixtures::WriteFileBytes(file, *s.before));
        const int size = _AceInitLoad(path.c_str());
        ASSERT_GT(size, 0);
        ASSERT_TRUE(fixtures::WriteFileBytes(file, *s.after));
        // 64 bytes marked 0xCD past the announced size reveal any write beyond it.
        std::vector<std::uint8_t> buffer(static_cast<std::size_t>(size) + 64, 0xCD);
        EXPECT_EQ(_AceLoadBitmap(path.c_str(), buffer.data()), s.loaded);
        EXPECT_TRUE(
            std::all_of(buffer.begin() + size, buffer.end(), [](auto v) { return v == 0xCD; }));
        // A refused load must leave even the announced part of the buffer untouched.
        if (!s.loaded) {
            EXPECT_TRUE(
                std::all_of(buffer.begin(), buffer.end(), [](auto v) { return v == 0xCD; }));
        }
    }
    // This path never went through `_AceInitLoad`, so its bitmap is refused even though the file
    // decodes.
    const std::string never = (dir / "never.ace").string();
    ASSERT_TRUE(fixtures::WriteFileBytes(never, other));
    std::vector<std::uint8_t> buffer(64, 0xCD);
    EXPECT_EQ(_AceLoadBitmap(never.c_str(), buffer.data()), 0);
}

}  // namespace
}  // namespace pellux_test
