/*
 * Tests cloning a distant-mountain tile from the four standard route tiles it covers. The fixture
 * builds a 2 x 2 aligned route and writes each standard tile's terrain file and heights. Each
 * height encodes its tile, column and row, so a sample taken from the wrong place misses by at
 * least 0.1 m. Clone passes the route's tiles with their selection flags to
 * CloneDistantMountainTile. The tests check which source sample each distant sample takes, the
 * selection and retain rules, empty samples under an elevation offset, and refused or skipped runs
 * that must leave every file unchanged.
 */
#include "terrain_generator/app/tile_writing/distant_mountain_clone.h"

#include <cmath>

#include <gtest/gtest.h>

#include "terrain_generator/app/runs/route_check.h"
#include "terrain_generator/app/tile_writing/route_check_stamp.h"
#include "tests/terrain_generator/app/runs/distant_mountain_test_support.h"

namespace {

namespace fs = std::filesystem;
using dm_test::RouteFixture;

// Standard tiles store heights in steps of 0.01 m.
constexpr float kStdScale = 0.01f;

// Heights of the standard tiles that name their source: standard tile t (0 south-west,
// 1 south-east, 2 north-west, 3 north-east) holds at column c and row r (from the
// west and south, 0-based) 1000 + 300 t + c + 0.1 r. Neighbouring columns differ by
// 1 m and rows by 0.1 m, far more than a distant-mountain step of about 2 cm.
double SourceHeight(int t, int c, int r) {
    // For example, t = 3, c = 248, r = 255 gives 1000 + 900 + 248 + 25.5 = 2173.5.
    return 1000 + 300 * t + c + 0.1 * r;
}
// The floor is 20 m below each tile's lowest height, so raw values run from 2000 to about 30050.
// All stay positive, fit in 16 bits and are never 0.
float FloorOf(int t) {
    return float(1000 + 300 * t - 20);
}

struct CloneFixture : RouteFixture {
    writer_test::TileFiles dm;
    std::vector<int> quadrant;  // route tile index -> t

    CloneFixture() : RouteFixture(dm_test::AlignedRoute(2, 2)) {
        // All of the distant tile's files are placed in the lo-tiles folder under the tile's name.
        // A shading file is named but never written.
        const auto& d = inst.made.distantTiles.at(0);
        dm.folder = loTiles();
        dm.fileName = d.name + "_y.raw";
        dm.height = loTiles() / dm.fileName;
        dm.terrain = loTiles() / (d.name + ".t");
        dm.shading = loTiles() / (d.name + "_n.raw");
        for (const auto& s : inst.made.tiles) {
            // t is the standard tile's offset from the distant tile's corner: x offset plus twice
            // z offset. Offsets (1, 1), for example, give 3.
            const int t = (s.x - d.x) + 2 * (s.z - d.z);
            writer_test::TilePlace place = route_test::PlaceOf(s);
            terrain_test::WriteBytes(inst.tiles() / (s.name + ".t"),
                                     writer_test::RouteTerrainFile(place, FloorOf(t), kStdScale));
            std::vector<std::uint8_t> bytes;
            // Rows are written from r = 255 down to 0, because r counts from the south. Each
            // sample is two bytes, low byte first.
            for (int r = 255; r >= 0; --r)
                for (int c = 0; c < 256; ++c) {
                    const auto raw = std::uint16_t(
                        std::lround((SourceHeight(t, c, r) - FloorOf(t)) / kStdScale));
                    bytes.push_back(std::uint8_t(raw));
                    bytes.push_back(std::uint8_t(raw >> 8));
                }
            terrain_test::WriteBytes(inst.tiles() / (s.name + "_y.raw"), bytes);
            // quadrant follows the order of inst.made.tiles, so index k maps tile k to its t.
            quadrant.push_back(t);
        }
    }
    // What the standard tiles hold at a stored sample, exactly as stored.
    static double Stored(int t, int c, int r) {
        // This repeats the rounding done when writing, so comparisons do not carry the rounding
        // error of up to 0.005 m. For example, t = 0, c = 0, r = 7: (1000.7 - 980) / 0.01 gives
        // 2070, which reads back as 1000.7.
        const auto raw = std::lround((SourceHeight(t, c, r) - FloorOf(t)) / kStdScale);
        return double(raw) * double(kStdScale) + double(FloorOf(t));
    }
    // Each route tile is matched to its quadrant through its height file name. It is selected only
    // if that quadrant is listed; a tile that matches none (t = -1) is always deselected.
    void Select(const std::vector<int>& quadrants) {
        for (std::size_t i = 0; i < app.routeTiles.size(); ++i) {
            const auto& name = app.routeTiles[i].fileName;
            int t = -1;
            for (std::size_t k = 0; k < inst.made.tiles.size(); ++k)
                if (inst.made.tiles[k].name + "_y.raw" == name) t = quadrant[k];
            app.routeTiles[i].selected = 0;
            for (int q : quadrants)
                if (q == t) app.routeTiles[i].selected = 1;
        }
    }
    int Clone(const ravok::TileWriterSettings& settings, ravok::TileRunCounters& counters) {
        std::string name = dm.fileName;
        // The sources carry app.routeTiles itself, so the flags set by Select reach the clone.
        const ravok::CloneSources sources{inst.route(), app.routeTiles};
        return ravok::CloneDistantMountainTile(loTiles(), name, sources, prompter, settings,
                                               counters);
    }
};

// The standard sample that distant-mountain sample (c, r) takes: q = 32 samples per
// standard tile, the west end and north end of the 8 x 8 block it covers.
struct Source {
    int t, column, row;
};
Source SourceOf(int c, int r) {
    // Each distant sample steps 8 standard samples; 32 of them span one standard tile. For
    // example, c = 33, r = 2 gives j = 0, i = 1, so tile 1, column 0, row 15.
    const int j = (c - 1) % 32, i = (r - 1) % 32;
    return {(c - 1) / 32 + 2 * ((r - 1) / 32), 4 * (j * 2), 4 * ((i + 1) * 2) - 1};
}

TEST(DistantMountainClone, EachSampleOfASizeTwoTileTakesTheWestNorthSampleOfItsBlock) {
    // The placement's two corners, written out.
    EXPECT_EQ(SourceOf(1, 1).t, 0);
    EXPECT_EQ(SourceOf(1, 1).column, 0);
    EXPECT_EQ(SourceOf(1, 1).row, 7);
    EXPECT_EQ(SourceOf(64, 64).t, 3);
    EXPECT_EQ(SourceOf(64, 64).column, 248);
    EXPECT_EQ(SourceOf(64, 64).row, 255);

    // The elevation offset is added to every copied height, so 10 should raise each sample by 10
    // m.
    for (int elev : {0, 10}) {
        SCOPED_TRACE(elev);
        CloneFixture f;
        ravok::TileWriterSettings settings;
        settings.elev = elev;
        ravok::TileRunCounters counters;
        // A result of 1 with one tile updated and none skipped marks a completed clone.
        ASSERT_EQ(f.Clone(settings, counters), 1);
        EXPECT_EQ(counters.updatedTileCount, 1);
        EXPECT_EQ(counters.skippedTileCount, 0);
        EXPECT_FALSE(fs::exists(f.dm.shading));

        const writer_test::ReadBack back = writer_test::ReadTile(f.dm);
        ASSERT_EQ(back.n, 64);
        // One quantisation step, and one more where the route-check mark sits.
        const double tolerance = 2.01 * back.tile.scale;
        EXPECT_LT(tolerance, 0.05);
        // off counts every mismatch, but only the first four are reported, to keep the output
        // short.
        int off = 0;
        for (int r = 1; r <= 64; ++r)
            for (int c = 1; c <= 64; ++c) {
                const Source s = SourceOf(c, r);
                const double want = CloneFixture::Stored(s.t, s.column, s.row) + elev;
                if (std::fabs(back.Height(c, r) - want) > tolerance && ++off < 5)
                    ADD_FAILURE() << "sample " << c << "," << r << " holds " << back.Height(c, r)
                                  << ", its source " << want;
            }
        EXPECT_EQ(off, 0);

        // The mark that the route check recognises.
        ravok::TileWorkBuffer heights(64);
        ravok::ReadExistingTileHeights(f.dm.height, back.tile.floor, back.tile.scale, heights);
        EXPECT_TRUE(ravok::HasRouteCheckStamp(heights, f.inst.made.distantTiles[0].name,
                                              back.tile.floor, back.tile.scale));
        ravok::TileRunCounters checked;
        ravok::CheckTileStamp(f.loTiles(), f.dm.fileName, 1, checked);
        EXPECT_EQ(checked.updatedTileCount, 1);
    }
}

TEST(DistantMountainClone, OnlySelectedTilesWhollyInsideGiveHeights) {
    struct Case {
        const char* what;
        std::vector<int> selected;
        int retaindata;
        bool extraLargeTile;  // a selected size-4 standard tile around the whole tile
    };
    const Case cases[] = {
        {"south-west only", {0}, 0, false},
        {"south-west only, earlier heights retained", {0}, 1, false},
        {"all four and a larger tile that is not inside", {0, 1, 2, 3}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CloneFixture f;
        const writer_test::ReadBack before = writer_test::ReadTile(f.dm);
        f.Select(c.selected);
        if (c.extraLargeTile) {
            const auto& d = f.inst.made.distantTiles[0];
            ravok::RouteTile large;
            // The distant tile's x and z are rounded down to a multiple of 4, negatives included.
            // For example, x = -3 gives ((-3 % 4) + 4) % 4 = 1, so x = -4.
            const int x = d.x - (((d.x % 4) + 4) % 4), z = d.z - (((d.z % 4) + 4) % 4);
            // Its files do not exist: reading them would stop the clone.
            large.fileName =
                fixtures::EncodeTileName(x, z, 4, fixtures::TileKind::Standard) + "_y.raw";
            // This tile covers the whole distant tile rather than lying inside it, and its files
            // do not exist. A successful clone therefore shows it was never read.
            f.app.routeTiles.push_back(large);
        }
        ravok::TileWriterSettings settings;
        settings.retaindata = c.retaindata;
        ravok::TileRunCounters counters;
        ASSERT_EQ(f.Clone(settings, counters), 1);
        ASSERT_EQ(counters.updatedTileCount, 1);
        const writer_test::ReadBack back = writer_test::ReadTile(f.dm);
        // A sample whose source quadrant is selected must hold that source's height. Otherwise,
        // with retaindata it keeps its earlier height; without it, its raw value is 0.
        for (int r = 1; r <= 64; ++r)
            for (int col = 1; col <= 64; ++col) {
                const Source s = SourceOf(col, r);
                bool used = false;
                for (int q : c.selected) used = used || q == s.t;
                if (used) {
                    ASSERT_NEAR(back.Height(col, r), CloneFixture::Stored(s.t, s.column, s.row),
                                2.01 * back.tile.scale);
                } else if (c.retaindata == 1) {
                    ASSERT_NEAR(back.Height(col, r), before.Height(col, r),
                                back.tile.scale + before.tile.scale);
                } else {
                    ASSERT_EQ(back.Raw(col, r), 0) << col << "," << r;
                }
            }
    }
}

TEST(DistantMountainClone, NoHeightStaysNoHeightWhateverTheElevationOffset) {
    CloneFixture f;
    // The sources of distant-mountain samples (1, 1) and (2, 1) have no height.
    const fs::path sw = f.inst.tiles() / (f.inst.made.tiles[0].name + "_y.raw");
    ASSERT_EQ(f.quadrant[0], 0);
    auto bytes = terrain_test::ReadBytes(sw);
    for (int column : {0, 8}) {
        // Distant row 1 comes from standard row 7, which is file row 248 counted from the north.
        // Distant samples 1 and 2 take columns 0 and 8, two bytes per sample.
        const std::size_t at = 2 * (std::size_t(255 - 7) * 256 + column);
        bytes[at] = bytes[at + 1] = 0;
    }
    terrain_test::WriteBytes(sw, bytes);
    ravok::TileWriterSettings settings;
    // A large offset makes it plain that a raw 0 is not raised like a real height.
    settings.elev = 13000;
    ravok::TileRunCounters counters;
    ASSERT_EQ(f.Clone(settings, counters), 1);
    const writer_test::ReadBack back = writer_test::ReadTile(f.dm);
    EXPECT_EQ(back.Raw(1, 1), 0);
    EXPECT_EQ(back.Raw(2, 1), 0);
    // Sample (3, 1) takes column 16, which still holds a height, so it is offset as usual.
    EXPECT_NEAR(back.Height(3, 1), CloneFixture::Stored(0, 16, 7) + 13000, 2.01 * back.tile.scale);
}

TEST(DistantMountainClone, RefusedOrSkippedTilesKeepEveryFile) {
    struct Case {
        const char* what;
        std::function<void(CloneFixture&)> setup;
        int result;           // of the clone
        bool skipped;         // counted as skipped
        std::string message;  // the message shown, when one is
    };
    const auto dmPlace = [](CloneFixture& f) {
        return dm_test::DistantPlaceOf(f.inst.made.distantTiles[0]);
    };
    // With nothing selected the tile is skipped: result 1 and no message. The other four setups
    // damage a terrain file or remove one, and each must refuse with result 0 and one message
    // containing the expected text.
    const Case cases[] = {
        {"no selected standard tile inside", [](CloneFixture& f) { f.Select({}); }, 1, true, ""},
        {"a tile of 128 samples a side",
         [&](CloneFixture& f) {
             auto place = dmPlace(f);
             place.n = 128;
             terrain_test::WriteBytes(f.dm.terrain, writer_test::RouteTerrainFile(place));
         },
         0, false, "gridcount 128 with subtilecount 4"},
        {"a tile of 8 patches a side",
         [&](CloneFixture& f) {
             auto place = dmPlace(f);
             place.p = 8;
             terrain_test::WriteBytes(f.dm.terrain, writer_test::RouteTerrainFile(place));
         },
         0, false, "gridcount 64 with subtilecount 8"},
        {"a record after the patch records",
         [](CloneFixture& f) {
             auto bytes = terrain_test::ReadBytes(f.dm.terrain);
             for (std::uint8_t b : {0x95, 0, 0, 0, 5, 0, 0, 0, 0, 1, 2, 3, 4}) bytes.push_back(b);
             terrain_test::WriteBytes(f.dm.terrain, bytes);
         },
         0, false, "its patch records are not at the end"},
        {"a standard tile without its terrain file",
         [](CloneFixture& f) { fs::remove(f.inst.tiles() / (f.inst.made.tiles[3].name + ".t")); },
         0, false, "can't find tile floor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CloneFixture f;
        c.setup(f);
        // Comparing the whole route's files before and after shows that neither a refusal nor a
        // skip changes any file, the distant tile's own files included.
        const route_test::Snapshot before = route_test::Files(f.inst.route());
        // One OK answer is scripted only for the cases that must show a message.
        if (!c.message.empty()) f.prompter.ExpectMessage(plat::Answer::Ok);
        ravok::TileRunCounters counters;
        EXPECT_EQ(f.Clone({}, counters), c.result);
        EXPECT_EQ(counters.skippedTileCount, c.skipped ? 1 : 0);
        EXPECT_EQ(counters.updatedTileCount, 0);
        EXPECT_TRUE(route_test::Files(f.inst.route()) == before);
        if (!c.message.empty()) {
            ASSERT_EQ(f.prompter.MessageTexts().size(), 1u);
            EXPECT_NE(f.prompter.MessageTexts()[0].find(c.message), std::string::npos)
                << f.prompter.MessageTexts()[0];
        } else {
            EXPECT_TRUE(f.prompter.MessageTexts().empty());
        }
    }
}

}  // namespace
