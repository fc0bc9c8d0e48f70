#include "tools/fixtures/installation/tile_names.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

using fixtures::EncodeTileName;
using fixtures::TileKind;

// The routes' own decoding rule, written out independently so the encoder is checked
// against it rather than against itself.
struct Decoded {
    int x, z, size;
};
Decoded Decode(const std::string& name) {
    int x = -16384, z = -16384, step = 32768;
    const bool distant = name[0] == '_';
    for (std::size_t i = 1; i < name.size(); ++i) {
        const int v = std::stoi(name.substr(i, 1), nullptr, 16);
        auto apply = [&](int code) {
            if (code == 0 || code == 1) z += step;
            if (code == 1 || code == 2) x += step;
        };
        step /= 2;
        apply((v >> 2) & 3);
        if (i + 1 == name.size() && !distant) break;
        step /= 2;
        apply(v & 3);
    }
    return {x, z, step};
}

// Names worked out by hand from the quadrant codes (0 north-west, 1 north-east,
// 2 south-east, 3 south-west; two per digit, the last digit of a "-" name carrying one).
TEST(TileNames, EncodesKnownCorners) {
    struct Case {
        int x, z, size;
        TileKind kind;
        const char* name;
    };
    const Case cases[] = {
        {-16384, 16383, 1, TileKind::Standard, "-00000000"},
        {16383, 16383, 1, TileKind::Standard, "-55555554"},
        {16383, -16384, 1, TileKind::Standard, "-aaaaaaa8"},
        {-16384, -16384, 1, TileKind::Standard, "-fffffffc"},
        {-16384, -16384, 2, TileKind::DistantMountain, "_fffffff"},
        {-16384, -16384, 8, TileKind::DistantMountain, "_ffffff"},
        {-16384, -16384, 16, TileKind::Standard, "-fffffc"},
        // (0, 0): the first level goes north-east, every later one south-west.
        {0, 0, 1, TileKind::Standard, "-7ffffffc"},
        // (-1, -1): south-west first, then north-east at every level.
        {-1, -1, 1, TileKind::Standard, "-d5555554"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeTileName(c.x, c.z, c.size, c.kind), c.name) << c.x << "," << c.z;
        const Decoded d = Decode(c.name);
        EXPECT_EQ(d.x, c.x) << c.name;
        EXPECT_EQ(d.z, c.z) << c.name;
        EXPECT_EQ(d.size, c.size) << c.name;
    }
}

TEST(TileNames, DecodeBackToTheirTiles) {
    for (int x : {-16384, -5811, -1, 0, 1, 4097, 16383})
        for (int z : {-16384, -2, 0, 14675, 16383}) {
            const std::string name = EncodeTileName(x, z, 1, TileKind::Standard);
            ASSERT_EQ(name.size(), 9u);
            const Decoded d = Decode(name);
            EXPECT_EQ(d.x, x) << name;
            EXPECT_EQ(d.z, z) << name;
            EXPECT_EQ(d.size, 1) << name;
        }
    const std::string dm = EncodeTileName(-5816, 14672, 8, TileKind::DistantMountain);
    ASSERT_EQ(dm.size(), 7u);
    const Decoded d = Decode(dm);
    EXPECT_EQ(d.x, -5816);
    EXPECT_EQ(d.z, 14672);
    EXPECT_EQ(d.size, 8);
}

TEST(TileNames, RefusesWhatNoNameCanSay) {
    EXPECT_EQ(EncodeTileName(16384, 0, 1, TileKind::Standard), "");
    EXPECT_EQ(EncodeTileName(0, -16385, 1, TileKind::Standard), "");
    EXPECT_EQ(EncodeTileName(0, 0, 2, TileKind::Standard), "");         // odd level count only
    EXPECT_EQ(EncodeTileName(0, 0, 1, TileKind::DistantMountain), "");  // even level count only
    EXPECT_EQ(EncodeTileName(0, 0, 3, TileKind::Standard), "");         // not a power of two
    EXPECT_EQ(EncodeTileName(1, 0, 2, TileKind::DistantMountain), "");  // off the size's grid
}

// A position and its tile coordinates convert back and forth; tile (0, 0) lies south
// of the map's edge.
TEST(TileNames, GeographicPositionsRoundTrip) {
    EXPECT_FALSE(fixtures::TileToLatLong(0, 0));
    for (const auto& [lon, lat] : std::vector<std::pair<double, double>>{
             {8.585, 46.625}, {-105.25, 40.5}, {-122.4, 37.8}, {151.2, -33.9}}) {
        const auto tile = fixtures::LatLongToTile(lon, lat);
        ASSERT_TRUE(tile) << lon << "," << lat;
        const auto back = fixtures::TileToLatLong(tile->x, tile->z);
        ASSERT_TRUE(back);
        EXPECT_NEAR(back->longitude, lon, 1e-7);
        EXPECT_NEAR(back->latitude, lat, 1e-7);
    }
    // Further east is a larger tile x, further north a larger tile z.
    const auto a = fixtures::LatLongToTile(8.585, 46.625), b = fixtures::LatLongToTile(8.6, 46.64);
    ASSERT_TRUE(a && b);
    EXPECT_GT(b->x, a->x);
    EXPECT_GT(b->z, a->z);
}

}  // namespace
