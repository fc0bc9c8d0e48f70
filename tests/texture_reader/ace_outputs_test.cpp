// The BMP and TGA files, read back by an independent reader (Pillow), hold exactly the
// decoded pixels; the transparency BMP lines up with the colour image for every kind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "texture_reader/pellux.h"

#include "pellux_test_support.h"

namespace pellux_test {
namespace {

struct OutputCase {
    const char* name;
    AceLayout layout;
    bool unreadable;  // a compressed file whose stream is damaged: the placeholder
    int tgaBits;
};

const OutputCase kOutputs[] = {
    {"Planar24", AceLayout::Rgb24, false, 24},
    {"Planar24Mask", AceLayout::Rgb24Mask, false, 32},
    {"Planar32", AceLayout::Rgba32, false, 32},
    {"Dxt1Opaque", AceLayout::Dxt1, false, 24},
    {"Dxt1Alpha", AceLayout::Dxt1Alpha, false, 32},
    {"Placeholder", AceLayout::Rgb24, true, 24},
};

void PrintTo(const OutputCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<std::uint8_t> WithAlpha(const pellux::AceImage& image) {
    std::vector<std::uint8_t> rgba;
    for (std::size_t p = 0; p < image.alpha.size(); ++p) {
        rgba.insert(rgba.end(),
                    {image.rgb[3 * p], image.rgb[3 * p + 1], image.rgb[3 * p + 2], image.alpha[p]});
    }
    return rgba;
}

class AceOutputs : public testing::TestWithParam<OutputCase> {
protected:
    void SetUp() override {
        if (!PillowAvailable())
            GTEST_FAIL()
                << "Pillow is needed to read the outputs back (Debian package python3-pil)";
    }
};

TEST_P(AceOutputs, ReadBackAsDecoded) {
    const OutputCase& c = GetParam();
    TempDir dir;
    // Odd width for row padding; the top rows of DXT1 are keyed green to make the
    // transparency asymmetric, so an upside-down mask shows.
    RgbImage picture = MakePicture(c.layout == AceLayout::Dxt1 ? 20 : 13, 12, c.layout);
    if (c.layout == AceLayout::Dxt1) {
        for (int p = 0; p < 20 * 4; ++p)
            picture.rgb[3 * p] = 0, picture.rgb[3 * p + 1] = 252, picture.rgb[3 * p + 2] = 0;
    }
    auto bytes = fixtures::EncodeAce(picture, c.layout);
    if (c.unreadable) {
        bytes = fixtures::CompressAce(bytes);
        bytes.resize(bytes.size() - 5);
    }
    const fs::path ace = dir / "t.ace";
    ASSERT_TRUE(fixtures::WriteFileBytes(ace, bytes));
    pellux::AceImage decoded;
    ASSERT_TRUE(pellux::AceDecodeToPixels(ace, decoded));
    if (!c.unreadable) {
        auto expected = Expected(picture, c.layout);
        if (c.layout == AceLayout::Dxt1) {  // the keyed rows: black and transparent
            std::fill(expected.rgb.begin(), expected.rgb.begin() + 20 * 4 * 3, 0);
            std::fill(expected.alpha.begin(), expected.alpha.begin() + 20 * 4, 0);
        }
        ASSERT_TRUE(decoded.rgb == expected.rgb);
        ASSERT_TRUE(decoded.alpha == expected.alpha);
    }

    const fs::path colour = dir / "c.bmp", grey = dir / "a.bmp", single = dir / "s.bmp",
                   tga = dir / "t.tga", fromBmps = dir / "b.tga";
    ASSERT_EQ(_AceToBmps(ace.c_str(), colour.c_str(), grey.c_str()), 1);
    ASSERT_EQ(_AceToBmp(ace.c_str(), single.c_str()), 1);
    ASSERT_EQ(_AceToTga(ace.c_str(), tga.c_str()), 1);
    ASSERT_EQ(_BmpsToTga(colour.c_str(), grey.c_str(), fromBmps.c_str()), 1);

    const PillowImage bmp = ReadWithPillow(colour), mask = ReadWithPillow(grey),
                      targa = ReadWithPillow(tga);
    EXPECT_EQ(bmp.mode, "RGB");
    EXPECT_EQ(bmp.width, decoded.width);
    EXPECT_EQ(bmp.height, decoded.height);
    EXPECT_TRUE(bmp.bytes == decoded.rgb) << "colour BMP differs";
    EXPECT_EQ(mask.mode, "L");
    EXPECT_TRUE(mask.bytes == decoded.alpha) << "transparency BMP differs";
    EXPECT_EQ(targa.mode, c.tgaBits == 32 ? "RGBA" : "RGB");
    EXPECT_TRUE(targa.bytes == (c.tgaBits == 32 ? WithAlpha(decoded) : decoded.rgb))
        << "TGA differs";
    EXPECT_TRUE(ReadBytes(single) == ReadBytes(colour));
    EXPECT_TRUE(ReadBytes(fromBmps) == ReadBytes(tga)) << "the BMP pair makes another TGA";
    // Nothing but the outputs is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 6);
}

INSTANTIATE_TEST_SUITE_P(Kinds, AceOutputs, testing::ValuesIn(kOutputs),
                         [](const auto& info) { return std::string(info.param.name); });

// The square canvas: the smallest power of two from 64 that holds the picture, the
// picture at the top left, white (alpha included) elsewhere; beyond 1024 as well.
TEST(AceSquareTga, PictureAtTopLeftOfWhiteCanvas) {
    if (!PillowAvailable()) GTEST_FAIL() << "Pillow is needed (python3-pil)";
    struct Case {
        AceLayout layout;
        int w, h, side;
    };
    const Case cases[] = {{AceLayout::Rgb24, 300, 100, 512},
                          {AceLayout::Rgba32, 20, 64, 64},
                          {AceLayout::Dxt1Alpha, 8, 65, 128},
                          {AceLayout::Rgb24, 1500, 4, 2048}};
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        const fs::path ace = dir / "s.ace", tga = dir / "s.tga", colour = dir / "c.bmp",
                       grey = dir / "g.bmp", fromBmps = dir / "b.tga";
        ASSERT_TRUE(fixtures::WriteFileBytes(
            ace, fixtures::EncodeAce(MakePicture(c.w, c.h, c.layout), c.layout)));
        pellux::AceImage decoded;
        ASSERT_TRUE(pellux::AceDecodeToPixels(ace, decoded));
        ASSERT_EQ(_AceToTgaSquare(ace.c_str(), tga.c_str()), 1);
        const PillowImage image = ReadWithPillow(tga);
        ASSERT_EQ(image.width, c.side);
        ASSERT_EQ(image.height, c.side);
        const int n = image.mode == "RGBA" ? 4 : 3;
        EXPECT_EQ(n, c.layout == AceLayout::Rgb24 ? 3 : 4);
        bool matches = image.bytes.size() == static_cast<std::size_t>(c.side) * c.side * n;
        for (int y = 0; matches && y < c.side; ++y) {
            for (int x = 0; matches && x < c.side; ++x) {
                const std::uint8_t* got =
                    &image.bytes[(static_cast<std::size_t>(y) * c.side + x) * n];
                for (int k = 0; k < n; ++k) {
                    int want = 255;
                    if (x < c.w && y < c.h) {
                        const std::size_t p = static_cast<std::size_t>(y) * c.w + x;
                        want = k < 3 ? decoded.rgb[p * 3 + k] : decoded.alpha[p];
                    }
                    matches = matches && got[k] == want;
                }
            }
        }
        EXPECT_TRUE(matches);
        ASSERT_EQ(_AceToBmps(ace.c_str(), colour.c_str(), grey.c_str()), 1);
        ASSERT_EQ(_BmpsToTgaSquare(colour.c_str(), grey.c_str(), fromBmps.c_str()), 1);
        EXPECT_TRUE(ReadBytes(fromBmps) == ReadBytes(tga));
    }
}

// The BMP pair gives its own size; the bit depth is the last decode's when that had the
// same size, else 32. Pairs that are not as the library writes them are refused.
TEST(AceBmpsToTga, SizesFromTheFilesAndPairsChecked) {
    TempDir dir;
    const fs::path a = dir / "a.ace", b = dir / "b.ace", ca = dir / "ca.bmp", ga = dir / "ga.bmp",
                   cb = dir / "cb.bmp", gb = dir / "gb.bmp", tga = dir / "o.tga";
    ASSERT_TRUE(fixtures::WriteFileBytes(
        a, fixtures::EncodeAce(MakePicture(10, 6, AceLayout::Rgb24), AceLayout::Rgb24)));
    ASSERT_TRUE(fixtures::WriteFileBytes(
        b, fixtures::EncodeAce(MakePicture(7, 5, AceLayout::Rgb24), AceLayout::Rgb24)));
    ASSERT_EQ(_AceToBmps(b.c_str(), cb.c_str(), gb.c_str()), 1);
    ASSERT_EQ(_AceToBmps(a.c_str(), ca.c_str(), ga.c_str()), 1);  // last decode: 10 × 6, 24 bits

    auto tgaHeader = [&] { return ReadBytes(tga); };
    ASSERT_EQ(_BmpsToTga(ca.c_str(), ga.c_str(), tga.c_str()), 1);
    auto head = tgaHeader();
    ASSERT_GE(head.size(), 18u);
    EXPECT_EQ(head[12] | head[13] << 8, 10);
    EXPECT_EQ(head[14] | head[15] << 8, 6);
    EXPECT_EQ(head[16], 24);
    EXPECT_EQ(head.size(), 18u + 10 * 6 * 3);
    ASSERT_EQ(_BmpsToTga(cb.c_str(), gb.c_str(), tga.c_str()), 1);
    head = tgaHeader();
    EXPECT_EQ(head[12], 7);
    EXPECT_EQ(head[16], 32);  // not the size of the last decode
    EXPECT_EQ(head.size(), 18u + 7 * 5 * 4);

    EXPECT_EQ(_BmpsToTga(ca.c_str(), gb.c_str(), tga.c_str()), 0);  // sizes differ
    EXPECT_EQ(_BmpsToTga(ga.c_str(), ca.c_str(), tga.c_str()), 0);  // depths swapped
    auto cut = ReadBytes(ca);
    cut.resize(cut.size() - 1);
    ASSERT_TRUE(fixtures::WriteFileBytes(dir / "cut.bmp", cut));
    EXPECT_EQ(_BmpsToTgaSquare((dir / "cut.bmp").c_str(), ga.c_str(), tga.c_str()), 0);
    EXPECT_EQ(tgaHeader().size(), 18u + 7 * 5 * 4);  // the last good output is untouched
}

// Failures to write are reported, a read-only target is replaced whole, and no file but
// the target is ever left behind.
TEST(AceOutputFiles, FailuresReportedAndTargetsReplacedWhole) {
    TempDir dir;
    const fs::path ace = dir / "t.ace";
    ASSERT_TRUE(fixtures::WriteFileBytes(
        ace, fixtures::EncodeAce(MakePicture(9, 9, AceLayout::Rgba32), AceLayout::Rgba32)));
    const std::string nowhere = (dir / "no" / "such" / "folder" / "x").string();
    EXPECT_EQ(_AceToBmp(ace.c_str(), nowhere.c_str()), 0);
    EXPECT_EQ(_AceToBmps(ace.c_str(), (dir / "ok.bmp").c_str(), nowhere.c_str()), 0);
    EXPECT_EQ(_AceToTga(ace.c_str(), nowhere.c_str()), 0);
    EXPECT_EQ(_AceToTgaSquare(ace.c_str(), nowhere.c_str()), 0);

    const fs::path target = dir / "ro.tga";
    ASSERT_TRUE(fixtures::WriteFileBytes(target, {1, 2, 3}));
    fs::permissions(target, fs::perms::owner_read);
    EXPECT_EQ(_AceToTga(ace.c_str(), target.c_str()), 1);
    EXPECT_EQ(ReadBytes(target).size(), 18u + 9 * 9 * 4);

    // A folder that cannot be written keeps its old file as it was.
    const fs::path locked = dir / "locked";
    fs::create_directory(locked);
    ASSERT_TRUE(fixtures::WriteFileBytes(locked / "old.bmp", {7}));
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    if (::access(locked.c_str(), W_OK) != 0) {  // root may write anyway
        EXPECT_EQ(_AceToBmp(ace.c_str(), (locked / "old.bmp").c_str()), 0);
        EXPECT_TRUE(ReadBytes(locked / "old.bmp") == std::vector<std::uint8_t>{7});
    }
    fs::permissions(locked, fs::perms::owner_all);

    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    // The colour BMP whose transparency twin could not be written is not there either.
    EXPECT_EQ(names, (std::vector<std::string>{"locked", "ro.tga", "t.ace"}));
}

// The two BMPs of one texture are replaced together or not at all: when the transparency
// file cannot be put in place, the colour file keeps its old contents.
TEST(AceOutputFiles, BmpPairReplacedTogetherOrNotAtAll) {
    TempDir dir;
    const fs::path ace = dir / "t.ace", colour = dir / "c.bmp";
    ASSERT_TRUE(fixtures::WriteFileBytes(
        ace, fixtures::EncodeAce(MakePicture(9, 9, AceLayout::Rgba32), AceLayout::Rgba32)));
    const std::vector<std::uint8_t> old = {1, 2, 3};
    fs::create_directory(dir / "folder");
    const struct {
        const char* name;
        fs::path alpha;
    } cases[] = {
        {"the transparency folder is missing", dir / "no" / "a.bmp"},
        {"the transparency target is a folder", dir / "folder"},  // the rename itself fails
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(fixtures::WriteFileBytes(colour, old));
        EXPECT_EQ(_AceToBmps(ace.c_str(), colour.c_str(), c.alpha.c_str()), 0);
        EXPECT_TRUE(ReadBytes(colour) == old);
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.path()))
            names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"c.bmp", "folder", "t.ace"}));
    }
    EXPECT_EQ(_AceToBmps(ace.c_str(), colour.c_str(), (dir / "a.bmp").c_str()), 1);
    EXPECT_EQ(ReadBytes(colour).size(), 54u + 28 * 9);
    EXPECT_EQ(ReadBytes(dir / "a.bmp").size(), 1078u + 12 * 9);
}

// Output names up to the file-name limit work, and a target that is a symbolic link is
// written through: the link stays, the file it names gets the picture.
TEST(AceOutputFiles, LongNamesAndLinkedTargets) {
    TempDir dir;
    const fs::path ace = dir / "t.ace";
    ASSERT_TRUE(fixtures::WriteFileBytes(
        ace, fixtures::EncodeAce(MakePicture(9, 9, AceLayout::Rgb24), AceLayout::Rgb24)));
    const std::size_t bmpBytes = 54 + 28 * 9;

    const fs::path longName = dir / (std::string(244, 'n') + ".bmp");  // 248 characters
    EXPECT_EQ(_AceToBmp(ace.c_str(), longName.c_str()), 1);
    EXPECT_EQ(ReadBytes(longName).size(), bmpBytes);
    const fs::path longest = dir / (std::string(251, 'm') + ".bmp");  // 255, the limit
    EXPECT_EQ(_AceToTga(ace.c_str(), longest.c_str()), 1);

    fs::create_directory(dir / "real");
    ASSERT_TRUE(fixtures::WriteFileBytes(dir / "real" / "pic.bmp", {9}));
    fs::create_symlink(dir / "real" / "pic.bmp", dir / "link.bmp");
    fs::create_symlink("real/later.bmp", dir / "dangling.bmp");  // relative, not there yet
    EXPECT_EQ(_AceToBmp(ace.c_str(), (dir / "link.bmp").c_str()), 1);
    EXPECT_EQ(
        _AceToBmps(ace.c_str(), (dir / "dangling.bmp").c_str(), (dir / "real" / "a.bmp").c_str()),
        1);
    for (const char* link : {"link.bmp", "dangling.bmp"}) {
        SCOPED_TRACE(link);
        EXPECT_TRUE(fs::is_symlink(dir / link));
        EXPECT_EQ(ReadBytes(dir / link).size(), bmpBytes);
    }
    EXPECT_EQ(ReadBytes(dir / "real" / "pic.bmp").size(), bmpBytes);
    EXPECT_EQ(ReadBytes(dir / "real" / "later.bmp").size(), bmpBytes);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "real"), fs::directory_iterator()), 3);
}

// Packed bitmap sizes: rows of 3 × width bytes padded to a multiple of 4.
TEST(AcePackedSize, RowsPaddedToFourBytes) {
    TempDir dir;
    for (const auto& [w, h, size] : {std::tuple{100, 50, 15054},
                                     {101, 50, 54 + 304 * 50},
                                     {1, 1, 58},
                                     {16384, 2, 54 + 49152 * 2}}) {
        const fs::path ace = dir / "p.ace";
        ASSERT_TRUE(fixtures::WriteFileBytes(
            ace, fixtures::EncodeAce(MakePicture(w, h, AceLayout::Dxt1), AceLayout::Dxt1,
                                     AceLevels::Level0Only)));
        EXPECT_EQ(_AceInitLoad(ace.c_str()), size) << w;
    }
}

}  // namespace
}  // namespace pellux_test
