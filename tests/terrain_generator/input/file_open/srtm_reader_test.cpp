// SRTM height tiles: GDAL-written tiles load with every sample where GDAL puts it, two
// adjacent tiles merge without a lost or shifted column, names and sizes are checked,
// and merges follow the grid's spacing.
#include "terrain_generator/input/file_open/srtm_reader.h"

#include "tools/fixtures/elevation/elevation_fixtures.h"

#include "elevation_reader_support.h"

namespace ravok {
namespace {

using testing::ReaderHarness;
using testing::TempFolder;
namespace fs = std::filesystem;

// The reader's and the merge's messages, word for word: a changed text must fail here.
constexpr std::string_view kCoarserSpacing =
    "Grid spacing is greater than existing DEM,\nthe DEMs can not be merged.";
constexpr std::string_view kFinerSpacing =
    "Grid spacing is less than existing DEM,\nthe merged DEM will be resampled.\nContinue?";
constexpr std::string_view kGeographicOnUtm =
    "Geographic coordinate DEM cannot be merged with UTM coordinates.";
constexpr std::string_view kLoadFailed = "Loading DEM data failed";
constexpr std::string_view kMergeFailed = "Merging DEM data failed";
constexpr std::string_view kNotHgt = "Not a valid HGT file.";

// Every open and merge goes straight to ReadSrtmHgt, so a file that is not a valid tile is refused
// by the SRTM reader itself and not handed to another format.
ReaderHarness SrtmHarness() {
    return ReaderHarness(ReadSrtmHgt);
}

// Unpacks the gzipped fixture into the temp folder under its tile name, which the reader needs for
// its origin; a failed unpack is reported but the path is still returned, so the later Open fails
// too.
fs::path Expand(const TempFolder& tmp, const std::string& tile) {
    const fs::path out = tmp / (tile + ".hgt");
    EXPECT_TRUE(fixtures::GunzipFile(testing::kElevationFiles / (tile + ".hgt.gz"), out));
    return out;
}

// Each GDAL probe lies on a sample; the grid must hold GDAL's value there (a void as
// an empty cell). `skip` leaves out probes another tile has since overwritten.
void ExpectGdalSamples(const ElevationGrid& g, const std::string& tile,
                       const std::function<bool(const testing::GdalProbe&)>& skip = {}) {
    // More than 400 probes means a wrong row order or shifted column cannot slip past by hitting
    // only a few samples.
    const std::vector<testing::GdalProbe> probes = testing::GdalProbes(tile + ".hgt.gz");
    ASSERT_GT(probes.size(), 400u);
    for (const testing::GdalProbe& p : probes) {
        if (skip && skip(p)) continue;
        // The grid's edges are in arc-seconds, so probe degrees are scaled by 3600, e.g. longitude
        // -122 becomes -439200; an empty result means the probe fell outside the grid.
        const std::optional<float> v =
            testing::CellValueAt(g, p.longitude * 3600, p.latitude * 3600);
        ASSERT_TRUE(v) << tile << " " << p.longitude << " " << p.latitude;
        // -32768 is SRTM's void marker and must come back as an empty cell, not as a height.
        EXPECT_EQ(*v, p.value == -32768 ? kEmptyCell : static_cast<float>(p.value))
            << tile << " " << p.longitude << " " << p.latitude;
    }
}

TEST(SrtmReader, GdalWrittenTileLoadsWithEverySampleInPlace) {
    TempFolder tmp;
    ReaderHarness h = SrtmHarness();
    ASSERT_TRUE(h.Open(Expand(tmp, "N45W122"))) << ::testing::PrintToString(h.Messages());
    const ElevationGrid& g = h.grid();
    // One degree of 3-second samples: 1200 steps of 3 s make 3600 s, so both edges are posts and
    // the tile has 1201 of them each way.
    EXPECT_EQ(g.west, -122 * 3600.0);
    EXPECT_EQ(g.south, 45 * 3600.0);
    EXPECT_EQ(g.east, -121 * 3600.0);
    EXPECT_EQ(g.north, 46 * 3600.0);
    EXPECT_EQ(g.spacing, 3.0);
    EXPECT_EQ(g.columns, 1201);
    EXPECT_EQ(g.rows, 1201);
    EXPECT_EQ(g.isGeographic, 1);
    EXPECT_EQ(g.reserved, 0);
    // Rows count from the south edge, so the file's first, northernmost row is row 1200.
    EXPECT_EQ(g.At(0, 1200), 30000.0f);       // the file's first sample: the north-west cell
    EXPECT_EQ(g.At(1200, 1200), kEmptyCell);  // a void
    EXPECT_EQ(g.maxElevation, 30099.0f);
    ExpectGdalSamples(g, "N45W122");
}

TEST(SrtmReader, AdjacentTilesMergeWithoutLostOrShiftedColumns) {
    TempFolder tmp;
    ReaderHarness h = SrtmHarness();
    ASSERT_TRUE(h.Open(Expand(tmp, "N45W122")));
    ASSERT_TRUE(h.Merge(Expand(tmp, "N45W121"))) << ::testing::PrintToString(h.Messages());
    const ElevationGrid& g = h.grid();
    // 1201 + 1201 - 1: the tiles share the posts at -121 degrees.
    EXPECT_EQ(g.columns, 2401);  // the shared column counted once
    EXPECT_EQ(g.rows, 1201);
    EXPECT_EQ(g.east, -120 * 3600.0);
    ExpectGdalSamples(g, "N45W121");
    // The shared column now holds the eastern tile's samples.
    ExpectGdalSamples(g, "N45W122",
                      [](const testing::GdalProbe& p) { return p.longitude == -121; });
}

TEST(SrtmReader, TileNamesGiveTheSouthWestCorner) {
    struct Case {
        const char* path;
        std::optional<std::pair<int, int>> origin;  // latitude, longitude
    };
    const Case cases[] = {
        {"N45W122.hgt", std::pair{45, -122}},
        {"s12e130.HGT", std::pair{-12, 130}},
        {"/data/srtm/N05E007.hgt", std::pair{5, 7}},
        {"C:\\dem\\S01W001.hgt", std::pair{-1, -1}},
        {"dir/sub\\n0e0.hgt", std::pair{0, 0}},
        {"srtm_N45W122.hgt", std::nullopt},  // would have landed in the Gulf of Guinea
        {"/srtm/X45W122.hgt", std::nullopt},
        {"N45X122.hgt", std::nullopt},
        {"N123W001.hgt", std::nullopt},
        {"NW122.hgt", std::nullopt},
        {"N45W.hgt", std::nullopt},
        {"N45W122/", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        // The corner comes from the N/S and E/W letters of the last path component, after either
        // separator and in either case; a prefix, a wrong letter, a three-digit latitude or
        // missing digits give no origin.
        const std::optional<HgtTileOrigin> origin = ParseHgtTileName(c.path);
        ASSERT_EQ(origin.has_value(), c.origin.has_value()) << c.path;
        if (origin) {
            EXPECT_EQ(origin->latitude, c.origin->first) << c.path;
            EXPECT_EQ(origin->longitude, c.origin->second) << c.path;
        }
    }
}

TEST(SrtmReader, FilesOfOtherSizesOrNamesAreRefused) {
    TempFolder tmp;
    // A valid-sized tile of zeros, so each case below differs from an accepted file in only one
    // respect.
    const std::string tile(kHgtSize3Second, '\0');
    const struct {
        const char* what;
        fs::path file;
    } cases[] = {
        {"one byte too many", tmp.Write("N45W122.hgt", tile + '\0')},
        {"one byte short", tmp.Write("N46W122.hgt", tile.substr(1))},
        {"empty", tmp.Write("N47W122.hgt", "")},
        {"not a tile name", tmp.Write("srtm_N45W122.hgt", tile)},
        {"missing", tmp / "N48W122.hgt"},
        {"a folder", tmp.path()},
    };
    for (const auto& c : cases) {
        ReaderHarness h = SrtmHarness();
        // Two queued answers, one for kNotHgt and one for kLoadFailed.
        h.Expect();
        h.Expect();
        EXPECT_FALSE(h.Open(c.file)) << c.what;
        EXPECT_EQ(h.Messages(),
                  (std::vector<std::string>{std::string(kNotHgt), std::string(kLoadFailed)}))
            << c.what;
        EXPECT_FALSE(h.grid().IsLoaded()) << c.what;
    }
}

// Values depend on both column and row, so a sample read from a neighbouring column or row
// differs; e.g. (2, 1) gives 14 + 13 = 27.
std::int16_t Pattern(int c, int r) {
    return static_cast<std::int16_t>((c * 7 + r * 13) % 3000);
}

TEST(SrtmReader, FinerTileMergesIntoACoarserGridAtTheGridsSpacing) {
    TempFolder tmp;
    ReaderHarness h = SrtmHarness();
    ASSERT_TRUE(
        h.Open(tmp.Write("N45W122.hgt", fixtures::HgtBytes(1201, [](int, int) { return 1; }))));
    // A different folder lets the fine tile keep the same name, and so the same south-west corner,
    // as the coarse one.
    const fs::path fine = tmp / "x/N45W122.hgt";
    fs::create_directories(fine.parent_path());
    tmp.Write("x/N45W122.hgt", fixtures::HgtBytes(3601, Pattern));

    // Answering Ok to the finer-spacing question lets the merge resample the 1-second tile onto
    // the 3-second grid.
    h.Expect(plat::Answer::Ok);
    ASSERT_TRUE(h.Merge(fine));
    EXPECT_EQ(h.Messages(), std::vector<std::string>{std::string(kFinerSpacing)});
    const ElevationGrid& g = h.grid();
    EXPECT_EQ(g.spacing, 3.0);
    EXPECT_EQ(g.columns, 1201);
    // Each cell holds the last sample read inside it: its easternmost column and, rows
    // running north to south, its southernmost row.
    for (int C : {0, 1, 599, 1199, 1200})
        for (int R : {0, 1, 700, 1200})
            EXPECT_EQ(g.At(C, R), Pattern(std::min(3 * C + 2, 3600), 3600 - 3 * R))
                << C << " " << R;
}

TEST(SrtmReader, RefusedMergesLeaveTheGridAsItWas) {
    TempFolder tmp;
    fs::create_directories(tmp / "fine");
    const fs::path coarse = tmp.Write("N45W122.hgt", fixtures::HgtBytes(1201, Pattern));
    // A 1-second tile at another longitude, used as the finer side of the refusals.
    const fs::path fine = tmp.Write("fine/N45W123.hgt", fixtures::HgtBytes(3601, Pattern));
    struct Case {
        const char* what;
        fs::path first, second;
        bool utm;
        plat::Answer answer;
        std::string_view message;
    };
    const Case cases[] = {
        {"into a UTM grid", coarse, coarse, true, plat::Answer::Ok, kGeographicOnUtm},
        {"coarser tile", fine, coarse, false, plat::Answer::Ok, kCoarserSpacing},
        {"finer tile, cancelled", coarse, fine, false, plat::Answer::Cancel, kFinerSpacing},
    };
    for (const Case& c : cases) {
        ReaderHarness h = SrtmHarness();
        ASSERT_TRUE(h.Open(c.first));
        // Marking the opened grid as not geographic makes it look like a UTM grid, which a
        // geographic tile may not be merged into.
        if (c.utm) h.grid().isGeographic = 0;
        // Copied before the merge so the refusal can be shown to change nothing.
        const ElevationGrid before = h.grid();
        // The first answer replies to the case's own message (Cancel declines the resample), the
        // second to kMergeFailed.
        h.Expect(c.answer);
        h.Expect();
        EXPECT_FALSE(h.Merge(c.second)) << c.what;
        EXPECT_EQ(h.Messages(),
                  (std::vector<std::string>{std::string(c.message), std::string(kMergeFailed)}))
            << c.what;
        EXPECT_EQ(h.grid().samples, before.samples) << c.what;
        EXPECT_EQ(h.grid().west, before.west) << c.what;
        EXPECT_EQ(h.grid().columns, before.columns) << c.what;
    }
}

TEST(SrtmReader, Mark0LeavesZeroSamplesEmpty) {
    TempFolder tmp;
    ReaderHarness h = SrtmHarness();
    // With mark0, a height of exactly zero becomes empty; column 3 is all zeros while the other
    // columns hold -19999, which must stay a height.
    h.settings.mark0 = true;
    ASSERT_TRUE(h.Open(tmp.Write(
        "N45W122.hgt", fixtures::HgtBytes(1201, [](int c, int) { return c == 3 ? 0 : -19999; }))));
    EXPECT_EQ(h.grid().At(3, 5), kEmptyCell);
    EXPECT_EQ(h.grid().At(4, 5), -19999.0f);
}

}  // namespace
}  // namespace ravok
