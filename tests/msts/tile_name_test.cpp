#include "msts/tile_name.h"

#include <string>

#include <gtest/gtest.h>

namespace msts {
namespace {

TEST(TileName, DecodesTheDocumentedNames) {
    struct Case {
        const char* name;
        int x, z, size;
    };
    const Case cases[] = {
        {"-00000000", -16384, 16383, 1},  // north-west corner of the grid
        {"-ffffffff", -16384, -16384, 1}, {"-55555554", 16383, 16383, 1},
        {"-aaaaaaa8", 16383, -16384, 1},  {"-AAAAAAA8", 16383, -16384, 1},  // digits in either case
        {"_fffffff", -16384, -16384, 2},  {"-ffffff", -16384, -16384, 16},
        {"_ffffff", -16384, -16384, 8},   {"-f", -16384, -16384, 16384},
        {"_f", -16384, -16384, 8192},     {"-4", 0, 0, 16384},  // one level: the north-east quarter
        {"_1", -8192, 8192, 8192},  // north-west, then its north-east quarter
    };
    for (const Case& c : cases) {
        int x = 0, z = 0;
        EXPECT_EQ(DecodeTileName(x, z, c.name), c.size) << c.name;
        EXPECT_EQ(x, c.x) << c.name;
        EXPECT_EQ(z, c.z) << c.name;
    }
}

// An encoder written from the quadtree's definition, independent of the decoder: level
// L (1..15) halves the square; its code says which quarter holds the tile.
std::string EncodeStandard(int x, int z) {
    const int ux = x + 16384, uz = z + 16384;
    std::string name = "-";
    int digit = 0;
    for (int level = 1; level <= 15; ++level) {
        const int bit = 32768 >> level;
        const bool east = (ux & bit) != 0, north = (uz & bit) != 0;
        const int code = north ? (east ? 1 : 0) : (east ? 2 : 3);
        digit = digit * 4 + code;
        if (level % 2 == 0 || level == 15) {
            if (level == 15) digit *= 4;
            name += "0123456789abcdef"[digit];
            digit = 0;
        }
    }
    return name;
}

TEST(TileName, DecodesAnyStandardTileBackToItsCorner) {
    const int samples[][2] = {{0, 0},     {-1, -1},     {1234, -5678}, {-16384, 16383},
                              {16383, 7}, {-9000, 300}, {10901, 14337}};
    for (const auto& s : samples) {
        const std::string name = EncodeStandard(s[0], s[1]);
        int x = 0, z = 0;
        EXPECT_EQ(DecodeTileName(x, z, name), 1) << name;
        EXPECT_EQ(x, s[0]) << name;
        EXPECT_EQ(z, s[1]) << name;
    }
}

TEST(TileName, RefusesNamesThatDecodeToNonsense) {
    const std::string cases[] = {
        "",             // nothing
        "-",            // bare prefix: the whole world
        "_",            //
        "-0000000g",    // non-hex digit
        "-0000 000",    //
        "-000000\xe9",  // a byte beyond ASCII
        "-000000000",   // nine digits: the size would fall to 0
        "_00000000",    // eight digits after "_"
        "00000000",     // no prefix
        "+00000000",    //
        "-0x1234",      //
        std::string("-0000\0"
                    "000",
                    9),  // an embedded NUL
    };
    for (const std::string& name : cases) {
        int x = 111, z = 222;
        EXPECT_EQ(DecodeTileName(x, z, name), 0) << name;
        EXPECT_EQ(x, 111) << name;
        EXPECT_EQ(z, 222) << name;
    }
}

TEST(TileName, HeightFileNames) {
    struct Case {
        const char* file;
        const char* name;  // nullptr: not a tile's height file
    };
    const Case cases[] = {
        {"-0000a3f2_y.raw", "-0000a3f2"},
        {"-0000A3F2_Y.RAW", "-0000A3F2"},
        {"_fffffff_y.raw", "_fffffff"},
        {"-0000a3f2_n.raw", nullptr},
        {"-0000a3f2.raw", nullptr},
        {"-0000a3f2_y.raw.bak", nullptr},
        {"_y.raw", nullptr},
        {"-_y.raw", nullptr},
        {"-0000a3f2a_y.raw", nullptr},
        {"notes_y.raw", nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> name = TileNameOfHeightFile(c.file);
        if (c.name == nullptr) {
            EXPECT_FALSE(name.has_value()) << c.file;
        } else {
            ASSERT_TRUE(name.has_value()) << c.file;
            EXPECT_EQ(*name, c.name);
        }
    }
}

}  // namespace
}  // namespace msts
