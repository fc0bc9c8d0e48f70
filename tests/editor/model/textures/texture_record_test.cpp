/*
 * Tests CTextureRecord and CTextureList. LoadAceTexture should read an ACE file from a texture
 * folder into one season's PixelBuffer and status. SetTextureBitmap should copy a rectangle of a
 * picture into a record, and ReleaseBitmaps should free only saved bitmaps. Palette membership
 * lives in useCount, and the list looks names up exactly. The load tests build files with the
 * fixture ACE writer in temporary folders, then check both the pointer LoadAceTexture returns and
 * the status it leaves. That status is kTextureLoaded, kTextureMissing for a file or name it will
 * not show, or kTextureNotLoaded when memory runs out, so that a later call tries again.
 */
#include "editor/model/textures/texture_record.h"

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include "tests/editor/model/terrain/terrain_test_support.h"
#include "tests/support/allocation_probe.h"
#include "tools/fixtures/images/ace_writer.h"

namespace tilvane {
namespace {

using namespace terrain_test;

// 3 × 2: red, green, blue over white, black, grey.
fixtures::RgbImage SmallImage() {
    // Pixels are listed row by row, three bytes each: 3 x 2 pixels make 18 bytes.
    fixtures::RgbImage image;
    image.width = 3;
    image.height = 2;
    image.rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 128, 128, 128};
    return image;
}

// Only the season passed in changes; summer stays not loaded although the same file would serve
// it.
TEST(TextureRecord, LoadsTheTexturePixelForPixel) {
    TempFolder temp;
    WriteBytes(temp.path() / "grass.ace", fixtures::CompressAce(fixtures::EncodeAce(
                                              SmallImage(), fixtures::AceLayout::Rgb24)));
    CTextureRecord record("grass.ace");
    EXPECT_EQ(LoadAceTexture(temp.path(), record, kSeasonSnow), &record);
    EXPECT_EQ(record.status[kSeasonSnow], kTextureLoaded);
    EXPECT_EQ(record.status[kSeasonSummer], kTextureNotLoaded);
    const plat::PixelBuffer& b = record.bitmap[kSeasonSnow];
    ASSERT_EQ(b.Width(), 3);
    ASSERT_EQ(b.Height(), 2);
    EXPECT_EQ(b.GetPixel(0, 0), plat::Rgb(255, 0, 0));
    EXPECT_EQ(b.GetPixel(2, 0), plat::Rgb(0, 0, 255));
    EXPECT_EQ(b.GetPixel(0, 1), plat::Rgb(255, 255, 255));
    EXPECT_EQ(b.GetPixel(2, 1), plat::Rgb(128, 128, 128));
    EXPECT_EQ(b.Row(0)[3], 0);  // the fourth byte stays 0
}

// Every case must return the record itself, marked missing, with an empty bitmap and its name
// unchanged. For the name cases the file is placed exactly where the name would lead, so the
// refusal comes from the name and not from an absent file.
TEST(TextureRecord, TexturesThatCannotBeShownAreMissing) {
    struct Case {
        const char* name;
        std::string textureName;
        std::function<void(const fs::path& folder)> make;  // folder = the texture folder
    };
    const auto ace = fixtures::EncodeAce(SmallImage(), fixtures::AceLayout::Rgb24);
    // The uncompressed Rgb24 encoding, copied into the lambda so each case can write it anywhere.
    const auto put = [ace](const fs::path& file) { WriteBytes(file, ace); };
    const Case cases[] = {
        {"no file", "grass.ace", [](const fs::path&) {}},
        {"not an ACE file", "grass.ace",
         [](const fs::path& f) {
             WriteBytes(f / "grass.ace", {1, 2, 3, 4, 5});
         }},
        {"a compressed file that does not expand", "grass.ace",
         [ace](const fs::path& f) {
             auto z = fixtures::CompressAce(ace);
             // Leaves the first 20 bytes as written and flips bits in every later byte, so the
             // compressed stream no longer expands.
             for (std::size_t i = 20; i < z.size(); ++i) z[i] ^= 0x5A;
             WriteBytes(f / "grass.ace", z);
         }},
        {"a name leaving the folder", "../grass.ace",
         [put](const fs::path& f) { put(f / ".." / "grass.ace"); }},
        {"a name with a folder", "sub/grass.ace",
         [put](const fs::path& f) { put(f / "sub" / "grass.ace"); }},
        {"a Windows folder name", "sub\\grass.ace",
         [put](const fs::path& f) { put(f / "sub" / "grass.ace"); }},
        {"a drive name", "c:grass.ace", [put](const fs::path& f) { put(f / "c:grass.ace"); }},
        {"a quote", "gr\"ass.ace", [put](const fs::path& f) { put(f / "gr\"ass.ace"); }},
        {"a control character", "gr\tass.ace",
         [put](const fs::path& f) { put(f / "gr\tass.ace"); }},
        {"a 32-byte file declaring 16384 x 16384", "grass.ace",
         [](const fs::path& f) {
             // All 32 bytes are zero apart from the signature and the two sizes, so the file
             // declares a huge picture but holds no pixels.
             std::vector<std::uint8_t> b(32, 0);
             std::memcpy(b.data(), "SIMISA@@@@@@@@@@", 16);
             // The width sits in bytes 24-25 and the height in 28-29, low byte first (compare the
             // 2048 test below); a high byte of 0x40 gives 0x4000 = 16384.
             b[25] = b[29] = 0x40;  // 16384 wide and high
             WriteBytes(f / "grass.ace", b);
         }},
        {"the parent folder", "..", [](const fs::path&) {}},
        {"an empty name", "", [](const fs::path&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder temp;
        // A subfolder, so that "../grass.ace" and ".." still resolve inside the temporary folder
        // that the test removes.
        const fs::path folder = temp.path() / "terrtex";
        fs::create_directories(folder);
        c.make(folder);
        CTextureRecord record(c.textureName);
        EXPECT_EQ(LoadAceTexture(folder, record, kSeasonSummer), &record);
        EXPECT_EQ(record.status[kSeasonSummer], kTextureMissing);
        EXPECT_TRUE(record.bitmap[kSeasonSummer].Empty());
        EXPECT_EQ(record.name, c.textureName);  // kept as the file has it
    }
}

fixtures::RgbImage White(int width, int height) {
    fixtures::RgbImage image;
    image.width = width;
    image.height = height;
    // The size_t product keeps width x height x 3 from overflowing int.
    image.rgb.assign(std::size_t(width) * std::size_t(height) * 3, 255);
    return image;
}

// The texture library answers a file it could not read with a 32 x 32 white stand-in,
// and says so; a picture it did read is the texture, whatever its size, colours or
// storage. Each loaded texture shows what its plain file shows.
TEST(TextureRecord, OnlyTheLibrarysStandInIsMissing) {
    using fixtures::AceLayout;
    const auto white = fixtures::EncodeAce(White(32, 32), AceLayout::Rgb24);
    fixtures::RgbImage grey = White(32, 32);
    // Sets the red byte of the pixel at x = 5, y = 17 (index 3 x 549 = 1647) to 254, so one pixel
    // differs from pure white.
    grey.rgb[3 * (32 * 17 + 5)] = 254;
    auto plainLacksSignature = white;
    // These bytes fall inside the signature that the last case names (bytes 6-9).
    plainLacksSignature[6] = '@';
    plainLacksSignature[7] = 'F';  // bytes 8-11 still "@@@@": read as a plain file
    auto noExpand = fixtures::CompressAce(white);
    for (std::size_t i = 20; i < noExpand.size(); ++i) noExpand[i] ^= 0x5A;
    auto cutInside = fixtures::CompressAce(white);
    // Half of the compressed file: the stream ends inside the picture data.
    cutInside.resize(cutInside.size() / 2);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
        std::vector<std::uint8_t> plain;  // what it must show; empty: missing
    };
    // A case with an empty plain vector must come out missing. Every other case must load and
    // match the same picture loaded from its uncompressed bytes, even when it differs from 32 x 32
    // white by one pixel or one column.
    const Case cases[] = {
        {"a compressed 32 x 32 white texture", fixtures::CompressAce(white), white},
        {"the same, plain", white, white},
        {"a compressed 32 x 32 white DXT1 texture",
         fixtures::CompressAce(fixtures::EncodeAce(White(32, 32), AceLayout::Dxt1)),
         fixtures::EncodeAce(White(32, 32), AceLayout::Dxt1)},
        {"a compressed 32 x 32 texture with one pixel not white",
         fixtures::CompressAce(fixtures::EncodeAce(grey, AceLayout::Rgb24)),
         fixtures::EncodeAce(grey, AceLayout::Rgb24)},
        {"a compressed 33 x 32 white texture",
         fixtures::CompressAce(fixtures::EncodeAce(White(33, 32), AceLayout::Rgb24)),
         fixtures::EncodeAce(White(33, 32), AceLayout::Rgb24)},
        {"a compressed 32 x 32 white texture whose stream does not expand", noExpand, {}},
        {"the same, its stream cut short inside the picture", cutInside, {}},
        {"a plain file without the signature at bytes 6-9", plainLacksSignature, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::TmpdirFolder temp("stand_in");  // also the temporary folder
        const fs::path folder = temp.path() / "terrtex";
        fs::create_directories(folder);
        WriteBytes(folder / "grass.ace", c.file);
        CTextureRecord record("grass.ace");
        CTextureRecord* answered = nullptr;
        {
            // Measures only the load; where the probe works, no single allocation may reach 1 MiB
            // (1 << 20 = 1048576 bytes).
            test_support::LargestAllocation largest;
            answered = LoadAceTexture(folder, record, kSeasonSummer);
            if (largest.Measured()) {
                EXPECT_LT(largest.Bytes(), std::size_t(1) << 20);
            }
        }
        EXPECT_EQ(answered, &record);
        // Nothing beside the texture in its folder, and no scratch file of its expansion
        // in the temporary folder.
        std::vector<fs::path> left;
        // The listing includes the folder itself before its contents, so exactly two entries must
        // remain.
        for (const auto& e : fs::recursive_directory_iterator(temp.path())) left.push_back(e);
        EXPECT_EQ(left, (std::vector<fs::path>{folder, folder / "grass.ace"}));
        EXPECT_EQ(record.status[kSeasonSnow], kTextureNotLoaded);
        if (c.plain.empty()) {
            EXPECT_EQ(record.status[kSeasonSummer], kTextureMissing);
            EXPECT_TRUE(record.bitmap[kSeasonSummer].Empty());
            continue;
        }
        ASSERT_EQ(record.status[kSeasonSummer], kTextureLoaded);
        // Written only after the listing check, so the reference file does not upset it.
        WriteBytes(folder / "plain.ace", c.plain);
        CTextureRecord plain("plain.ace");
        LoadAceTexture(folder, plain, kSeasonSummer);
        ASSERT_EQ(plain.status[kSeasonSummer], kTextureLoaded);
        // Compares whole PixelBuffers, so a compressed load must give the same pixels as the plain
        // one.
        EXPECT_EQ(record.bitmap[kSeasonSummer], plain.bitmap[kSeasonSummer]);
    }
}

// Bytes of address space the process holds now (unused where the sanitizer skips the test).
[[maybe_unused]] long AddressSpaceBytes() {
    // Scans whitespace-separated tokens for "VmSize:" and takes the number after it, given in KiB.
    // It returns 0 when the key is absent.
    std::ifstream status("/proc/self/status");
    std::string key;
    long kib = 0;
    while (status >> key) {
        if (key == "VmSize:" && status >> kib) return kib * 1024;
    }
    return 0;
}

// When memory for the picture cannot be had, the texture is not marked missing: it stays
// not loaded (the renderer's white cross) and loads once memory is there again.
TEST(TextureRecord, NoMemoryLeavesTheTextureToBeTriedAgain) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's own memory does not fit under an address-space limit";
#else
    TempFolder temp;
    // 2048 x 2048 DXT1 (black blocks), the largest picture the texture library takes:
    // its file holds 2 MiB, the packed bitmap alone needs 12 MiB and the picture 16 MiB
    // more. Made from a 4 x 4 one whose sides are raised.
    fixtures::RgbImage small;
    // A 4 x 4 DXT1 picture is a single block, and its header is then widened to 2048 x 2048.
    small.width = small.height = 4;
    small.rgb.assign(4 * 4 * 3, 0);
    const auto levels = fixtures::AceLevels::Level0Only;
    std::vector<std::uint8_t> bytes = fixtures::EncodeAce(small, fixtures::AceLayout::Dxt1, levels);
    const std::size_t level0 = fixtures::AceLevel0Offset(4, 4, fixtures::AceLayout::Dxt1, levels);
    // The level 0 offset is the same for both sizes, so widening the header does not move the
    // pixel data.
    ASSERT_EQ(level0, fixtures::AceLevel0Offset(2048, 2048, fixtures::AceLayout::Dxt1, levels));
    // Bytes 24-25 and 28-29 become 0x00, 0x08, low byte first: 0x0800 = 2048.
    for (std::size_t at : {24, 28}) bytes[at] = 0, bytes[at + 1] = 0x08;  // 2048
    // 2048 x 2048 / 16 = 262144 blocks of 8 bytes gives 2097152 bytes, the 2 MiB of level 0.
    bytes.resize(level0 + std::size_t(1024) * 1024 * 2, 0);
    WriteBytes(temp.path() / "big.ace", bytes);
    // The child alone lowers its address-space limit, so the test process keeps its memory.
    const pid_t child = fork();
    if (child == 0) {
        CTextureRecord record("big.ace");
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        const rlimit tight{rlim_t(AddressSpaceBytes() + (4l << 20)), limit.rlim_max};
        setrlimit(RLIMIT_AS, &tight);
        // Running out of memory must return nullptr and leave the status not loaded, not missing.
        const bool refused = LoadAceTexture(temp.path(), record, kSeasonSummer) == nullptr &&
                             record.status[kSeasonSummer] == kTextureNotLoaded;
        setrlimit(RLIMIT_AS, &limit);
        const bool loaded = LoadAceTexture(temp.path(), record, kSeasonSummer) == &record &&
                            record.status[kSeasonSummer] == kTextureLoaded &&
                            record.bitmap[kSeasonSummer].Width() == 2048;
        // Bit 1 reports a failed refusal and bit 2 a failed reload. _exit ends the child without
        // running the test framework's exit handlers in the forked copy.
        _exit((refused ? 0 : 1) | (loaded ? 0 : 2));
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A crash or signal in the child fails here, before either bit is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status) & 1, 0) << "no memory did not leave the texture not loaded";
    EXPECT_EQ(WEXITSTATUS(status) & 2, 0) << "the texture did not load once memory was there";
#endif
}

// The rectangle (2, 3) to (6, 8) gives 4 x 5 pixels, so the right and bottom edges are exclusive,
// and the copy's pixel (0, 0) is the source's (2, 3). ReleaseBitmaps frees neither an unsaved
// change nor a missing mark; it frees only a loaded bitmap, which becomes not loaded.
TEST(TextureRecord, ReleaseKeepsUnsavedChangesAndMissingStatus) {
    plat::PixelBuffer source(8, 8);
    source.Fill(plat::Rgb(10, 20, 30));
    source.SetPixel(2, 3, plat::Rgb(1, 2, 3));
    CTextureRecord record("a.ace");
    EXPECT_EQ(SetTextureBitmap(2, 3, 6, 8, source, record, kSeasonSummer), &record);
    EXPECT_EQ(record.status[kSeasonSummer], kTextureLoadedChanged);
    EXPECT_EQ(record.bitmap[kSeasonSummer].Width(), 4);
    EXPECT_EQ(record.bitmap[kSeasonSummer].Height(), 5);
    EXPECT_EQ(record.bitmap[kSeasonSummer].GetPixel(0, 0), plat::Rgb(1, 2, 3));
    record.status[kSeasonSnow] = kTextureMissing;
    record.ReleaseBitmaps();
    EXPECT_EQ(record.status[kSeasonSummer], kTextureLoadedChanged);
    EXPECT_FALSE(record.bitmap[kSeasonSummer].Empty());
    EXPECT_EQ(record.status[kSeasonSnow], kTextureMissing);

    record.status[kSeasonSummer] = kTextureLoaded;  // after the save
    record.ReleaseBitmaps();
    EXPECT_EQ(record.status[kSeasonSummer], kTextureNotLoaded);
    EXPECT_TRUE(record.bitmap[kSeasonSummer].Empty());

    // Rectangles outside the source change nothing.
    for (auto [x0, y0, x1, y1] : {std::array{0, 0, 0, 4}, std::array{-1, 0, 3, 3},
                                  std::array{0, 0, 9, 3}, std::array{4, 4, 2, 6}})
        EXPECT_EQ(SetTextureBitmap(x0, y0, x1, y1, source, record, kSeasonSummer), nullptr);
    // Each of the four rectangles returned nullptr and left the status alone. One is empty (x0
    // equals x1), one starts at -1, one ends at 9 past the 8-pixel width, and one has x1 below x0.
    EXPECT_EQ(record.status[kSeasonSummer], kTextureNotLoaded);
}

// Putting a record in the palette subtracts kPaletteOffset once; a second call changes nothing.
// Uses still count on top of the offset, and taking the record out adds the offset back, here
// leaving 0.
TEST(TextureRecord, PaletteMembershipIsANegativeCount) {
    CTextureRecord record("a.ace");
    record.useCount = 3;
    record.PutInPalette();
    EXPECT_EQ(record.useCount, 3 - kPaletteOffset);
    EXPECT_TRUE(record.InPalette());
    record.PutInPalette();  // already there
    EXPECT_EQ(record.useCount, 3 - kPaletteOffset);
    record.useCount -= 3;
    EXPECT_EQ(record.useCount, -kPaletteOffset);
    record.TakeOutOfPalette();
    EXPECT_EQ(record.useCount, 0);
    EXPECT_FALSE(record.InPalette());
}

// Lookup is exact and case sensitive. AddTexture puts each new record at the head and allows
// duplicate names, so FindTexture returns the newest. FindOrAddTexture returns an existing record
// without adding, which leaves the count at 3.
TEST(TextureRecord, ListFindsExactNamesNewestFirst) {
    CTextureList list;
    CTextureRecord* a = list.AddTexture("grass.ace");
    CTextureRecord* b = list.AddTexture("Grass.ace");
    EXPECT_EQ(list.FindTexture("grass.ace"), a);
    EXPECT_EQ(list.FindTexture("Grass.ace"), b);
    EXPECT_EQ(list.FindTexture("GRASS.ACE"), nullptr);
    EXPECT_EQ(list.FindOrAddTexture("grass.ace"), a);
    EXPECT_EQ(list.Records().front().get(), b);
    CTextureRecord* again = list.AddTexture("grass.ace");
    EXPECT_EQ(list.FindTexture("grass.ace"), again);  // the first from the head
    EXPECT_EQ(list.Count(), 3u);
    list.FreeAll();
    EXPECT_EQ(list.FindTexture("grass.ace"), nullptr);
}

}  // namespace
}  // namespace tilvane
