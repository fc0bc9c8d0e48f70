// Files whose header declares a picture far larger than the data they hold are refused
// before anything of the declared size is allocated; files cut short by a realistic
// amount still decode, their missing bytes read as 0xFF.
#include <fcntl.h>

#include <cstring>
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/files/write_steps.h"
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

// ---- compressed files whose stream holds more than, or other than, the picture ----

struct Decoded {
    int size = 0;  // _AceInitLoad
    pellux::AceImage image;
    bool decoded = false;
    int loaded = -1;  // _AceLoadBitmap's answer
    std::vector<std::uint8_t> dib;
    std::size_t largest = 0;  // the largest single allocation of all the calls
};

// Every export that decodes, as the editor and the converters call them, with the
// largest allocation they asked for between them.
Decoded DecodeEveryWay(const fs::path& file, const fs::path& dir) {
    Decoded d;
    largestRequest = 0;
    d.size = _AceInitLoad(file.c_str());
    d.dib.resize(static_cast<std::size_t>(std::max(d.size, 1)));
    if (d.size > 0) d.loaded = _AceLoadBitmap(file.c_str(), d.dib.data());
    const std::string bmp = (dir / "o.bmp").string(), grey = (dir / "g.bmp").string(),
                      tga = (dir / "o.tga").string();
    const int expected = d.size > 0 ? 1 : 0;
    EXPECT_EQ(_AceToBmp(file.c_str(), bmp.c_str()), expected);
    EXPECT_EQ(_AceToBmps(file.c_str(), bmp.c_str(), grey.c_str()), expected);
    EXPECT_EQ(_AceToTga(file.c_str(), tga.c_str()), expected);
    unsigned char info[1024];
    EXPECT_EQ(_CheckAce(file.c_str(), info), expected);
    d.decoded = pellux::AceDecodeToPixels(file, d.image);
    d.largest = largestRequest.load();
    fs::remove(bmp);
    fs::remove(grey);
    fs::remove(tga);
    return d;
}

// A compressed file is expanded as far as its picture's layout reads and no further:
// what the stream holds after the picture (zeros, padding, damage) costs nothing, and
// empty blocks before it cost only the walk through them. Each decodes to exactly what
// its plain form decodes to.
TEST(AceCompressedStreams, ExpandOnlyWhatThePictureNeeds) {
    const RgbImage dxtPicture = MakePicture(16, 16, AceLayout::Dxt1);
    const auto dxt = fixtures::EncodeAce(dxtPicture, AceLayout::Dxt1);
    const RgbImage rgbPicture = MakePicture(16, 16, AceLayout::Rgb24);
    const auto rgb = fixtures::EncodeAce(rgbPicture, AceLayout::Rgb24);
    constexpr std::size_t k32MiB = std::size_t(32) << 20;
    const auto dxtZeros = Payload(dxt, k32MiB - (dxt.size() - 16));
    auto damagedAfter = HandMadeStream(Payload(dxt), 0, true);
    // A stored block of garbage after the final one: never reached.
    damagedAfter.insert(damagedAfter.end() - 4, 300, 0xA5);
    auto damagedInside = HandMadeStream(Payload(dxt), 0, true);
    damagedInside[2] = 0x07;  // the stored block's header becomes a reserved block type
    auto cutInside = HandMadeStream(Payload(dxt), 0, true);
    cutInside.resize(2 + 5 + 300);  // 300 bytes of the payload: level 0 ends later
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
        const std::vector<std::uint8_t>* plain;  // its plain form; null: the placeholder
    };
    const Case cases[] = {
        {"a 16 x 16 DXT1", fixtures::CompressAce(dxt), &dxt},
        {"a 16 x 16 DXT1 followed by 32 MiB of zeros",
         CompressedAce(k32MiB, HandMadeStream(dxtZeros, 0)), &dxt},
        {"a 16 x 16 planar texture followed by 32 MiB of zeros",
         CompressedAce(k32MiB, HandMadeStream(Payload(rgb, k32MiB - (rgb.size() - 16)), 0)), &rgb},
        {"a 16 x 16 DXT1 in stored blocks",
         CompressedAce(std::uint32_t(dxt.size() - 16), HandMadeStream(Payload(dxt), 0, true)),
         &dxt},
        {"a 16 x 16 DXT1 behind 1,000 empty stored blocks",
         CompressedAce(std::uint32_t(dxt.size() - 16), HandMadeStream(Payload(dxt), 1000)), &dxt},
        {"a 16 x 16 DXT1 behind 220,000 empty stored blocks",
         CompressedAce(std::uint32_t(dxt.size() - 16), HandMadeStream(Payload(dxt), 220000)), &dxt},
        {"a stream damaged only after the picture",
         CompressedAce(std::uint32_t(dxt.size() - 16 + 300), damagedAfter), &dxt},
        {"a stream damaged inside the picture",
         CompressedAce(std::uint32_t(dxt.size() - 16), damagedInside), nullptr},
        {"a stream cut short inside the picture",
         CompressedAce(std::uint32_t(dxt.size() - 16), cutInside), nullptr},
    };
    TempDir dir;
    const Decoded placeholder = [&] {
        // What a compressed file that cannot be expanded gives: a 32 x 32 white picture.
        const fs::path file = dir / "broken.ace";
        EXPECT_TRUE(fixtures::WriteFileBytes(file, CompressedAce(1000, {1, 2, 3})));
        return DecodeEveryWay(file, dir.path());
    }();
    ASSERT_EQ(placeholder.size, 3126);
    ASSERT_EQ(placeholder.image.description, "ACE : Compressed - cannot read");
    // The packed bitmap holds the stand-in, but its caller is told it is not the file's.
    EXPECT_EQ(placeholder.loaded, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir / "z.ace";
        ASSERT_TRUE(fixtures::WriteFileBytes(file, c.file));
        const Decoded got = DecodeEveryWay(file, dir.path());
        ASSERT_TRUE(got.decoded);
        if (c.plain == nullptr) {
            EXPECT_EQ(got.loaded, 0);
            EXPECT_EQ(got.dib, placeholder.dib);
            EXPECT_EQ(got.size, placeholder.size);
            EXPECT_EQ(got.image.rgb, placeholder.image.rgb);
            EXPECT_EQ(got.image.description, placeholder.image.description);
        } else {
            const fs::path plainFile = dir / "plain.ace";
            ASSERT_TRUE(fixtures::WriteFileBytes(plainFile, *c.plain));
            const Decoded plain = DecodeEveryWay(plainFile, dir.path());
            EXPECT_EQ(got.loaded, 1);
            EXPECT_EQ(plain.loaded, 1);
            EXPECT_EQ(got.size, plain.size);
            EXPECT_EQ(got.dib, plain.dib);
            EXPECT_EQ(got.image.rgb, plain.image.rgb);
            EXPECT_EQ(got.image.alpha, plain.image.alpha);
            EXPECT_EQ(got.image.description, plain.image.description + " (Compressed)");
        }
        // A 16 x 16 picture: nothing of the 32 MiB was ever held, and the compressed bytes
        // were read a chunk at a time.
        EXPECT_LT(got.largest, std::size_t(1) << 20);
    }
}

// The picture a compressed file claims is checked as soon as its header has been
// expanded, however many compressed bytes lead up to it.
TEST(AceCompressedStreams, ClaimedPictureRefusedBehindEmptyBlocks) {
    auto claim = AceHeaderOnly(100000, 100000, true);
    const auto payload = Payload(claim, (std::size_t(32) << 20) - 24);
    const std::uint32_t declared = std::uint32_t(payload.size());
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
    };
    const Case cases[] = {
        {"an ordinary stream", CompressedAce(declared, HandMadeStream(payload, 0))},
        {"behind 1,000 empty stored blocks",
         CompressedAce(declared, HandMadeStream(payload, 1000))},
        {"behind 7,400 empty stored blocks (37 KB)",
         CompressedAce(declared, HandMadeStream(payload, 7400))},
        {"behind 220,000 empty stored blocks (1.1 MB)",
         CompressedAce(declared, HandMadeStream(payload, 220000))},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir / "claim.ace";
        ASSERT_TRUE(fixtures::WriteFileBytes(file, c.file));
        const Decoded got = DecodeEveryWay(file, dir.path());
        EXPECT_EQ(got.size, 0);
        EXPECT_FALSE(got.decoded);
        EXPECT_LT(got.largest, std::size_t(1) << 20);
        EXPECT_FALSE(fs::exists(dir / "o.bmp"));
    }
}

// ---- output files ----

int writeSteps = 0;
void CountWriteStep() {
    ++writeSteps;
}

// The outputs are written a block at a time, not a row at a time: a picture one pixel
// wide and 16384 high has 16384 rows.
TEST(AceOutputs, FilesAreWrittenInFewCalls) {
    TempDir dir;
    const fs::path file = dir / "thin.ace";
    ASSERT_TRUE(fixtures::WriteFileBytes(
        file, fixtures::EncodeAce(MakePicture(1, 16384, AceLayout::Rgb24), AceLayout::Rgb24,
                                  AceLevels::Level0Only)));
    const std::string bmp = (dir / "o.bmp").string(), grey = (dir / "g.bmp").string(),
                      tga = (dir / "o.tga").string();
    const struct {
        const char* name;
        std::function<int()> call;
        std::vector<std::pair<std::string, std::size_t>> files;  // and their sizes
    } cases[] = {
        {"_AceToBmp",
         [&] { return _AceToBmp(file.c_str(), bmp.c_str()); },
         {{bmp, 54 + 4 * 16384}}},
        {"_AceToBmps",
         [&] { return _AceToBmps(file.c_str(), bmp.c_str(), grey.c_str()); },
         {{bmp, 54 + 4 * 16384}, {grey, 1078 + 4 * 16384}}},
        {"_AceToTga",
         [&] { return _AceToTga(file.c_str(), tga.c_str()); },
         {{tga, 18 + 3 * 16384}}},
        {"_BmpsToTga",
         [&] { return _BmpsToTga(bmp.c_str(), grey.c_str(), tga.c_str()); },
         {{tga, 18 + 3 * 16384}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeSteps = 0;
        const plat::WriteStepObserver before = plat::SetWriteStepObserver(&CountWriteStep);
        const int result = c.call();
        plat::SetWriteStepObserver(before);
        EXPECT_EQ(result, 1);
        for (const auto& [path, size] : c.files) {
            std::error_code error;
            EXPECT_EQ(fs::file_size(path, error), size) << path;
        }
        // Creating, writing, flushing, closing and renaming each file: a few dozen steps,
        // not one per row.
        EXPECT_LT(writeSteps, 100);
    }
}

}  // namespace
}  // namespace pellux_test
