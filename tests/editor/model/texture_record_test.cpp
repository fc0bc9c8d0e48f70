/*
 * Tests texture records and the texture list. LoadAceTexture reads an ACE file from a texture
 * folder into one season's bitmap and status, and each name that is malformed or leaves the folder
 * ends as missing, even when a file sits at the path it names. SetTextureBitmap copies a rectangle
 * of a pixel buffer into a season and marks it changed, and ReleaseBitmaps frees only seasons
 * whose status shows nothing unsaved. Palette membership is folded into useCount, and the list
 * keeps records newest first with case-sensitive names.
 */
#include <gtest/gtest.h>

#include <functional>

#include "editor/model/texture_record.h"
#include "terrain_test_support.h"
#include "tools/fixtures/ace_writer.h"

namespace tilvane {
namespace {

using namespace terrain_test;

// 3 × 2: red, green, blue over white, black, grey.
fixtures::RgbImage SmallImage() {
    fixtures::RgbImage image;
    image.width = 3;
    image.height = 2;
    // Row-major RGB triples, top row first: pixel (2,0) is blue and pixel (2,1) is grey.
    image.rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 128, 128, 128};
    return image;
}

TEST(TextureRecord, LoadsTheTexturePixelForPixel) {
    TempFolder temp;
    // The file is stored compressed, so the load must expand it first.
    WriteBytes(temp.Path() / "grass.ace",
               fixtures::CompressAce(fixtures::EncodeAce(SmallImage(), fixtures::AceLayout::Rgb24)));
    CTextureRecord record("grass.ace");
    // The loader returns the record and changes only the season asked for.
    EXPECT_EQ(LoadAceTexture(temp.Path(), record, kSeasonSnow), &record);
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

TEST(TextureRecord, TexturesThatCannotBeShownAreMissing) {
    struct Case {
        const char* name;
        std::string textureName;
        std::function<void(const fs::path& folder)> make;  // folder = the texture folder
    };
    // An uncompressed encoding, which the name cases write at the path each name would reach.
    const auto ace = fixtures::EncodeAce(SmallImage(), fixtures::AceLayout::Rgb24);
    const auto put = [ace](const fs::path& file) { WriteBytes(file, ace); };
    const Case cases[] = {
        {"no file", "grass.ace", [](const fs::path&) {}},
        {"not an ACE file", "grass.ace",
         [](const fs::path& f) { WriteBytes(f / "grass.ace", {1, 2, 3, 4, 5}); }},
        {"a compressed file that does not expand", "grass.ace",
         [ace](const fs::path& f) {
             auto z = fixtures::CompressAce(ace);
             // Scrambles every byte after the first 20, so the compressed data no longer expands.
             for (std::size_t i = 20; i < z.size(); ++i) z[i] ^= 0x5A;
             WriteBytes(f / "grass.ace", z);
         }},
        {"a name leaving the folder", "../grass.ace", [put](const fs::path& f) { put(f / ".." / "grass.ace"); }},
        {"a name with a folder", "sub/grass.ace", [put](const fs::path& f) { put(f / "sub" / "grass.ace"); }},
        {"a Windows folder name", "sub\\grass.ace", [put](const fs::path& f) { put(f / "sub" / "grass.ace"); }},
        {"a drive name", "c:grass.ace", [put](const fs::path& f) { put(f / "c:grass.ace"); }},
        {"a quote", "gr\"ass.ace", [put](const fs::path& f) { put(f / "gr\"ass.ace"); }},
        {"a control character", "gr\tass.ace", [put](const fs::path& f) { put(f / "gr\tass.ace"); }},
        {"the parent folder", "..", [](const fs::path&) {}},
        {"an empty name", "", [](const fs::path&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder temp;
        // Each case gets a fresh terrtex folder inside its own temporary folder, so files placed
        // through .. still land inside the temporary folder.
        const fs::path folder = temp.Path() / "terrtex";
        fs::create_directories(folder);
        c.make(folder);
        CTextureRecord record(c.textureName);
        // Even a failed load returns the record, with the outcome held in its status.
        EXPECT_EQ(LoadAceTexture(folder, record, kSeasonSummer), &record);
        EXPECT_EQ(record.status[kSeasonSummer], kTextureMissing);
        EXPECT_TRUE(record.bitmap[kSeasonSummer].Empty());
        EXPECT_EQ(record.name, c.textureName);  // kept as the file has it
    }
}

TEST(TextureRecord, ReleaseKeepsUnsavedChangesAndMissingStatus) {
    plat::PixelBuffer source(8, 8);
    source.Fill(plat::Rgb(10, 20, 30));
    source.SetPixel(2, 3, plat::Rgb(1, 2, 3));
    CTextureRecord record("a.ace");
    // The rectangle's right and bottom edges are exclusive: 2..6 by 3..8 gives 4 by 5 pixels, and
    // its corner (0,0) is source pixel (2,3).
    EXPECT_EQ(SetTextureBitmap(2, 3, 6, 8, source, record, kSeasonSummer), &record);
    EXPECT_EQ(record.status[kSeasonSummer], kTextureLoadedChanged);
    EXPECT_EQ(record.bitmap[kSeasonSummer].Width(), 4);
    EXPECT_EQ(record.bitmap[kSeasonSummer].Height(), 5);
    EXPECT_EQ(record.bitmap[kSeasonSummer].GetPixel(0, 0), plat::Rgb(1, 2, 3));
    record.status[kSeasonSnow] = kTextureMissing;
    // A bitmap marked changed survives the release, as does a missing status on a season that has
    // no bitmap.
    record.ReleaseBitmaps();
    EXPECT_EQ(record.status[kSeasonSummer], kTextureLoadedChanged);
    EXPECT_FALSE(record.bitmap[kSeasonSummer].Empty());
    EXPECT_EQ(record.status[kSeasonSnow], kTextureMissing);

    // Once the season reads as loaded, a release frees its bitmap and resets its status.
    record.status[kSeasonSummer] = kTextureLoaded;  // after the save
    record.ReleaseBitmaps();
    EXPECT_EQ(record.status[kSeasonSummer], kTextureNotLoaded);
    EXPECT_TRUE(record.bitmap[kSeasonSummer].Empty());

    // Rectangles outside the source change nothing.
    for (auto [x0, y0, x1, y1] : {std::array{0, 0, 0, 4}, std::array{-1, 0, 3, 3},
                                  std::array{0, 0, 9, 3}, std::array{4, 4, 2, 6}})
        EXPECT_EQ(SetTextureBitmap(x0, y0, x1, y1, source, record, kSeasonSummer), nullptr);
    // The four rectangles have zero width, a negative left edge, a right edge past the 8-pixel
    // source, and a left edge past the right one; each returns nullptr and leaves the released
    // status as it was.
    EXPECT_EQ(record.status[kSeasonSummer], kTextureNotLoaded);
}

// PutInPalette subtracts kPaletteOffset once, and a second call changes nothing. Use counting
// keeps working on the shifted value, and TakeOutOfPalette adds the offset back, here taking it
// from -kPaletteOffset to 0.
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

// Names match case-sensitively, and AddTexture puts each record at the head even when the name
// already exists. FindTexture returns the first match from the head, and FindOrAddTexture returns
// an existing record without adding one, which leaves three records.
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
