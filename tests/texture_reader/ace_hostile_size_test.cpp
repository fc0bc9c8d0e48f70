// Files whose header declares a picture far larger than the data they hold are refused
// before anything of the declared size is allocated; files cut short by a realistic
// amount still decode, their missing bytes read as 0xFF.
#include <fcntl.h>

#include <cstring>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "texture_reader/pellux.h"

#include "hostile_headers.h"
#include "pellux_test_support.h"
#include "support/allocation_watch.h"

namespace pellux_test {
namespace {

using test_support::largestRequest;

TEST(AceHostileSize, HugeDeclaredPictureRefusedWithoutAllocatingIt) {
    // A compressed twin that says it expands to 1 GiB, from a stream a few bytes long.
    auto bomb = fixtures::CompressAce(AceHeaderOnly(16384, 16384, false));
    PutLe32(bomb, 8, 1u << 30);
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"32-byte planar", AceHeaderOnly(16384, 16384, false)},
        {"40-byte DXT1", AceHeaderOnly(16384, 16384, true)},
        {"compressed", fixtures::CompressAce(AceHeaderOnly(16384, 16384, false))},
        {"compressed DXT1", fixtures::CompressAce(AceHeaderOnly(16384, 16384, true))},
        {"compressed, declaring 1 GiB expanded", bomb},
    };
    ASSERT_EQ(cases[0].bytes.size(), 32u);
    TempDir dir;
    const std::string out = (dir / "o.bmp").string(), grey = (dir / "g.bmp").string();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir / "huge.ace";
        ASSERT_TRUE(fixtures::WriteFileBytes(file, c.bytes));
        unsigned char buffer[1024];
        largestRequest = 0;
        EXPECT_EQ(_AceInitLoad(file.c_str()), 0);
        EXPECT_EQ(_AceLoadBitmap(file.c_str(), buffer), 0);
        EXPECT_EQ(_AceToBmp(file.c_str(), out.c_str()), 0);
        EXPECT_EQ(_AceToBmps(file.c_str(), out.c_str(), grey.c_str()), 0);
        EXPECT_EQ(_AceToTgaSquare(file.c_str(), out.c_str()), 0);
        EXPECT_EQ(_CheckAce(file.c_str(), buffer), 0);
        pellux::AceImage image;
        EXPECT_FALSE(pellux::AceDecodeToPixels(file, image));
        // The picture would need 768 MiB and more; the calls together asked for little.
        EXPECT_LT(largestRequest.load(), std::size_t(1) << 20);
        EXPECT_FALSE(fs::exists(out) || fs::exists(grey));
    }
}

// Files far below a megabyte that claim pictures of gigabytes, through every export that
// reads them: each is refused (nothing written) or read, asking for no more than the
// largest picture the library accepts (2048 × 2048) would.
TEST(AceHostileSize, SmallFilesClaimingHugePicturesCostLittle) {
    // 32 MiB of zeros behind a DXT1 header of 16384 × 16384 compress to some 32 KB; once
    // expanded they hold a quarter of the level 0 that the header claims.
    std::vector<std::uint8_t> plain = AceHeaderOnly(16384, 16384, true);
    plain.resize(std::size_t(32) << 20, 0);
    const auto compressed = fixtures::CompressAce(plain);
    plain = {};
    ASSERT_LT(compressed.size(), std::size_t(64) << 10);
    // A DXT1 header of 16384 × 4 with no data: a square canvas of 16384² would be 1 GiB.
    auto thin = AceHeaderOnly(16384, 16384, true);
    PutLe32(thin, 28, 4);
    thin.resize(300, 0);

    struct Case {
        const char* name;
        std::vector<std::uint8_t> ace;
        std::vector<std::uint8_t> colour, grey;  // for the BMP pair exports
        int decodes;                             // what the decoding exports answer
    };
    const Case cases[] = {
        {"a 32 KB compressed texture declaring 16384 x 16384", compressed, {}, {}, 0},
        {"a 300-byte texture of 16384 x 4", thin, {}, {}, 1},
        {"54- and 1078-byte BMP headers of 13000 x 13000",
         {},
         BmpHeader(13000, false),
         BmpHeader(13000, true),
         0},
        {"BMP headers of 2048 x 2048 with no rows",
         {},
         BmpHeader(2048, false),
         BmpHeader(2048, true),
         0},
    };
    TempDir dir;
    const std::string out = (dir / "o.bmp").string(), grey = (dir / "g.bmp").string(),
                      tga = (dir / "o.tga").string(), square = (dir / "s.tga").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir / "in.ace", colourIn = dir / "c.bmp", greyIn = dir / "a.bmp";
        std::vector<std::uint8_t> buffer(std::size_t(1) << 20);
        largestRequest = 0;
        if (!c.ace.empty()) {
            ASSERT_TRUE(fixtures::WriteFileBytes(file, c.ace));
            const int size = _AceInitLoad(file.c_str());
            EXPECT_EQ(size != 0, c.decodes == 1);
            EXPECT_LE(size, int(buffer.size()));
            EXPECT_EQ(_AceLoadBitmap(file.c_str(), buffer.data()), c.decodes);
            EXPECT_EQ(_AceToBmp(file.c_str(), out.c_str()), c.decodes);
            EXPECT_EQ(_AceToBmps(file.c_str(), out.c_str(), grey.c_str()), c.decodes);
            EXPECT_EQ(_AceToTga(file.c_str(), tga.c_str()), c.decodes);
            EXPECT_EQ(_CheckAce(file.c_str(), buffer.data()), c.decodes);
            // No square canvas grows past 2048: this picture has none.
            EXPECT_EQ(_AceToTgaSquare(file.c_str(), square.c_str()), 0);
        } else {
            ASSERT_TRUE(fixtures::WriteFileBytes(colourIn, c.colour));
            ASSERT_TRUE(fixtures::WriteFileBytes(greyIn, c.grey));
            EXPECT_EQ(_BmpsToTga(colourIn.c_str(), greyIn.c_str(), tga.c_str()), 0);
            EXPECT_EQ(_BmpsToTgaSquare(colourIn.c_str(), greyIn.c_str(), square.c_str()), 0);
            EXPECT_FALSE(fs::exists(tga));
        }
        EXPECT_FALSE(fs::exists(square));
        // The DXT1 picture of 16384 x 4 decodes in under 1 MiB, the packed bitmap
        // included; nothing else gets that far.
        EXPECT_LT(largestRequest.load(), std::size_t(1) << 20);
        fs::remove(out);
        fs::remove(grey);
        fs::remove(tga);
    }
}

// Where the line lies: a file must hold a quarter of level 0 (beyond 256 KiB that any
// file may lack). What a readable file lacks decodes as 0xFF bytes: white planar rows,
// and DXT1 blocks of 0xFF, whose colour is the transparent key (black).
TEST(AceHostileSize, FilesCutShortDecodeUntilTooLittleIsLeft) {
    const struct {
        const char* name;
        AceLayout layout;
        int side;
        double held;
        bool decodes;
    } cases[] = {
        {"planar, 90 % of level 0", AceLayout::Rgb24, 512, 0.9, true},
        {"planar, 40 %", AceLayout::Rgb24, 512, 0.4, true},
        {"planar, 10 %", AceLayout::Rgb24, 512, 0.1, false},
        {"DXT1, 30 %", AceLayout::Dxt1, 1024, 0.3, true},
        {"DXT1, 5 %", AceLayout::Dxt1, 1024, 0.05, false},
        {"small DXT1, header only", AceLayout::Dxt1, 128, 0.0, true},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RgbImage picture = MakePicture(c.side, c.side, c.layout);
        auto bytes = fixtures::EncodeAce(picture, c.layout, AceLevels::Level0Only);
        const std::size_t level0 =
            fixtures::AceLevel0Offset(c.side, c.side, c.layout, AceLevels::Level0Only);
        const std::size_t rowBytes = c.layout == AceLayout::Rgb24
                                         ? 3 * c.side
                                         : 2 * c.side;  // a DXT1 block row covers 4 rows
        const auto keptRows = static_cast<std::size_t>(c.held * (bytes.size() - level0) / rowBytes);
        bytes.resize(level0 + keptRows * rowBytes);
        const fs::path file = dir / "cut.ace";
        ASSERT_TRUE(fixtures::WriteFileBytes(file, bytes));
        const int size = _AceInitLoad(file.c_str());
        EXPECT_EQ(size != 0, c.decodes);
        pellux::AceImage image;
        ASSERT_EQ(pellux::AceDecodeToPixels(file, image), c.decodes);
        if (!c.decodes) continue;
        const std::size_t keptPixelRows = c.layout == AceLayout::Rgb24 ? keptRows : 4 * keptRows;
        const pellux::AceImage expected = Expected(picture, c.layout);
        const std::size_t cut = keptPixelRows * c.side * 3;
        EXPECT_TRUE(std::equal(image.rgb.begin(), image.rgb.begin() + cut, expected.rgb.begin()));
        const std::uint8_t fill = c.layout == AceLayout::Rgb24 ? 255 : 0;
        EXPECT_TRUE(std::all_of(image.rgb.begin() + cut, image.rgb.end(),
                                [&](auto v) { return v == fill; }));
    }
}

// The editor asks for the size, then for the picture: a compressed file that has not
// changed in between (same size and modification time) is expanded once, by the first
// call; a changed one is read again.
TEST(AceHostileSize, PairReusesTheExpansionOfAnUnchangedFile) {
    TempDir dir;
    const fs::path file = dir / "z.ace";
    const RgbImage picture = MakePicture(40, 24, AceLayout::Rgb24);
    const auto good = fixtures::CompressAce(fixtures::EncodeAce(picture, AceLayout::Rgb24));
    auto damaged = good;  // same size; its stream no longer expands
    for (std::size_t i = 40; i < damaged.size(); i += 2) damaged[i] ^= 0xA5;
    ASSERT_TRUE(fixtures::WriteFileBytes(file, good));
    struct stat before;
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    const int size = _AceInitLoad(file.c_str());
    ASSERT_EQ(size, 54 + 120 * 24);

    ASSERT_TRUE(fixtures::WriteFileBytes(file, damaged));
    const timespec sameTimes[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), sameTimes, 0), 0);
    std::vector<std::uint8_t> dib(static_cast<std::size_t>(size));
    ASSERT_EQ(_AceLoadBitmap(file.c_str(), dib.data()), 1);  // the expansion of the first call
    const std::uint8_t* top = &dib[54 + 120 * 23];           // rows run bottom-up
    EXPECT_EQ(top[0], picture.rgb[2]);
    EXPECT_EQ(top[2], picture.rgb[0]);

    timespec later[2] = {before.st_atim, before.st_mtim};
    later[1].tv_sec += 2;
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), later, 0), 0);
    EXPECT_EQ(_AceLoadBitmap(file.c_str(), dib.data()), 0);  // now the placeholder: another size
    EXPECT_EQ(_AceInitLoad(file.c_str()), 3126);
}

}  // namespace
}  // namespace pellux_test
