// GeoTIFF rasters: GDAL-written files in every layout load with each sample where GDAL
// puts it, NED-tied neighbours merge without a lost or shifted column, unequal scales
// keep the raster's shape, and anything but one band of float32 on a geographic grid
// is refused with "Tiff load failure.".
#include "terrain_generator/input/file_open/geotiff_reader.h"

#include <tiffio.h>
#include <xtiffio.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "tools/fixtures/elevation/elevation_fixtures.h"

#include "elevation_reader_support.h"
#include "support/allocation_probe.h"
#include "tiny_tiff_claiming.h"

namespace ravok {
namespace {

using testing::ReaderHarness;
using testing::TempFolder;
namespace fs = std::filesystem;

ReaderHarness TiffHarness() {
    return ReaderHarness(ReadGeoTiffDem);
}

// The reader's, the document's and the merge's messages, word for word: a changed text must
// fail here.
const std::string kFailure = "Tiff load failure.";
constexpr std::string_view kCoarserSpacing =
    "Grid spacing is greater than existing DEM,\nthe DEMs can not be merged.";
constexpr std::string_view kFinerSpacing =
    "Grid spacing is less than existing DEM,\nthe merged DEM will be resampled.\nContinue?";
constexpr std::string_view kGeographicOnUtm =
    "Geographic coordinate DEM cannot be merged with UTM coordinates.";
constexpr std::string_view kLoadFailed = "Loading DEM data failed";
constexpr std::string_view kMergeFailed = "Merging DEM data failed";
constexpr std::string_view kNoMemory = "Insufficient memory.";

// Every probe's value must be the value of the grid cell holding its place.
void ExpectGdalSamples(const ElevationGrid& g, const std::string& file,
                       const std::function<bool(const testing::GdalProbe&)>& skip = {}) {
    const std::vector<testing::GdalProbe> probes = testing::GdalProbes(file);
    ASSERT_GE(probes.size(), 192u) << file;
    for (const testing::GdalProbe& p : probes) {
        if (skip && skip(p)) continue;
        const std::optional<float> v =
            testing::CellValueAt(g, p.longitude * 3600, p.latitude * 3600);
        ASSERT_TRUE(v) << file << " " << p.longitude << " " << p.latitude;
        EXPECT_EQ(*v, static_cast<float>(p.value))
            << file << " " << p.longitude << " " << p.latitude;
    }
}

TEST(GeoTiffReader, GdalWrittenLayoutsLoadWithEverySampleInPlace) {
    // Stripped with a short last strip, tiled with partial edge tiles (LZW), one DEFLATE
    // strip with the floating-point predictor, and a point raster.
    for (const char* file : {"strips.tif", "tiled.tif", "deflate_one_strip.tif", "point.tif"}) {
        ReaderHarness h = TiffHarness();
        ASSERT_TRUE(h.Open(testing::kElevationFiles / file))
            << file << ::testing::PrintToString(h.Messages());
        const ElevationGrid& g = h.grid();
        EXPECT_EQ(g.columns, 24) << file;
        EXPECT_EQ(g.rows, 18) << file;
        EXPECT_EQ(g.isGeographic, 1) << file;
        EXPECT_NEAR(g.spacing, 1.0, 1e-12) << file;
        // The first sample stands at its pixel's centre, half a pixel inside the corner.
        EXPECT_NEAR(g.west, -106 * 3600.0 + 0.5, 1e-9) << file;
        EXPECT_NEAR(g.north, 40 * 3600.0 - 0.5, 1e-9) << file;
        EXPECT_EQ(g.At(0, 17), 0.25f) << file;  // the first sample: the north-west cell
        EXPECT_EQ(g.maxElevation, 23 + 17000.25f) << file;
        ExpectGdalSamples(g, file);
    }
}

// The elevation range the reader stored, bit for bit (the sign of a zero too), against
// the range of the grid as it stands, worked out here one sample after another in the
// grid's own order: the first sample above the highest so far, the first above the floor
// below the lowest so far.
void ExpectRangeOfTheGrid(const ElevationGrid& g, const std::string& what) {
    ElevationGrid copy = g;
    copy.maxElevation = -32768.0f;
    copy.minElevation = 32768.0f;
    for (float s : copy.samples) {
        if (s > copy.maxElevation) copy.maxElevation = s;
        if (s < copy.minElevation && s > -32765.0f) copy.minElevation = s;
    }
    EXPECT_EQ(std::bit_cast<std::uint32_t>(g.maxElevation),
              std::bit_cast<std::uint32_t>(copy.maxElevation))
        << what << " max " << g.maxElevation << " against " << copy.maxElevation;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(g.minElevation),
              std::bit_cast<std::uint32_t>(copy.minElevation))
        << what << " min " << g.minElevation << " against " << copy.minElevation;
}

TEST(GeoTiffReader, GdalWrittenStripsOfEveryHeightLoadEverySample) {
    // A 37 x 43 raster written by GDAL in strips of 1, 3, 16 and 17 scan lines and in one
    // strip, each layout's last strip short, with DEFLATE, LZW or none and with either
    // predictor (make_elevation_files.sh). Every cell holds the value the raster was made
    // with, its one NaN an empty cell; each probe lies where GDAL puts it.
    const auto made = [](int c, int line) {
        if (c == 5 && line == 7) return -32766.0f;
        return static_cast<float>((c - 18) * 3.25 + (line - 20) * 100.0 + 0.125);
    };
    for (const char* file : {"layout_strips1_deflate_predictor3.tif",
                             "layout_strips3_deflate_predictor2.tif", "layout_strips16_deflate.tif",
                             "layout_strips17.tif", "layout_one_strip_lzw_predictor3.tif"}) {
        SCOPED_TRACE(file);
        ReaderHarness h = TiffHarness();
        ASSERT_TRUE(h.Open(testing::kElevationFiles / file))
            << ::testing::PrintToString(h.Messages());
        const ElevationGrid& g = h.grid();
        ASSERT_EQ(g.columns, 37);
        ASSERT_EQ(g.rows, 43);
        for (int c = 0; c < g.columns; ++c)
            for (int r = 0; r < g.rows; ++r)
                ASSERT_EQ(g.At(c, r), made(c, 42 - r)) << c << " " << r;
        ExpectGdalSamples(g, file);
        ExpectRangeOfTheGrid(g, file);
        EXPECT_EQ(g.maxElevation, made(36, 42));
        EXPECT_EQ(g.minElevation, made(0, 0));
    }
}

TEST(GeoTiffReader, NedNeighboursMergeWithoutLostOrShiftedColumns) {
    // Tied at -107.000555555556 with the rounded NED scale: the east tile's first column
    // lies 8.99999999999999 spacings east, where plain truncation would shift it west.
    ReaderHarness h = TiffHarness();
    ASSERT_TRUE(h.Open(testing::kElevationFiles / "ned_west.tif"));
    ASSERT_TRUE(h.Merge(testing::kElevationFiles / "ned_east.tif"))
        << ::testing::PrintToString(h.Messages());
    const ElevationGrid& g = h.grid();
    EXPECT_EQ(g.columns, 25);
    EXPECT_EQ(g.rows, 12);
    ExpectGdalSamples(g, "ned_east.tif");
    ExpectGdalSamples(g, "ned_west.tif",
                      [](const testing::GdalProbe& p) { return p.longitude > -106.998055555556; });
    for (int c = 0; c < g.columns; ++c)
        for (int r = 0; r < g.rows; ++r) ASSERT_NE(g.At(c, r), kEmptyCell) << c << " " << r;
}

fixtures::GeoTiffFixture Raster(std::uint32_t width, std::uint32_t length, double xScale,
                                double yScale, double lon = -106, double lat = 40) {
    fixtures::GeoTiffFixture s;
    s.width = width;
    s.length = length;
    s.pixelScale = {xScale, yScale, 0};
    s.tiepoint = {0, 0, 0, lon, lat, 0};
    s.value = [](std::uint32_t c, std::uint32_t line) {
        return static_cast<float>(c + 1000 * line);
    };
    return s;
}

TEST(GeoTiffReader, EdgesFollowTheTiePointAndScale) {
    TempFolder tmp;
    ReaderHarness h = TiffHarness();
    ASSERT_TRUE(fixtures::WriteGeoTiff(tmp / "a.tif", Raster(36, 36, 1.0 / 36, 1.0 / 36)));
    ASSERT_TRUE(h.Open(tmp / "a.tif"));
    const ElevationGrid& g = h.grid();
    EXPECT_DOUBLE_EQ(g.spacing, 100.0);
    // Samples at the pixels' centres: half a spacing inside the raster's corners.
    EXPECT_DOUBLE_EQ(g.west, -106 * 3600.0 + 50);
    EXPECT_DOUBLE_EQ(g.south, 39 * 3600.0 + 50);
    EXPECT_DOUBLE_EQ(g.north, 40 * 3600.0 - 50);
    EXPECT_DOUBLE_EQ(g.east, -106 * 3600.0 + 3550);
    EXPECT_EQ(g.At(5, 35), 5.0f);  // scan line 0 in the top row
    EXPECT_EQ(g.At(5, 0), 35005.0f);

    // A tie point on another pixel names the same corner.
    fixtures::GeoTiffFixture moved =
        Raster(36, 36, 1.0 / 36, 1.0 / 36, -106 + 2.0 / 36, 40 - 3.0 / 36);
    moved.tiepoint[0] = 2;
    moved.tiepoint[1] = 3;
    ASSERT_TRUE(fixtures::WriteGeoTiff(tmp / "b.tif", moved));
    ReaderHarness h2 = TiffHarness();
    ASSERT_TRUE(h2.Open(tmp / "b.tif"));
    EXPECT_NEAR(h2.grid().west, g.west, 1e-9);
    EXPECT_NEAR(h2.grid().south, g.south, 1e-9);
}

TEST(GeoTiffReader, UnequalScalesKeepTheRastersShape) {
    // x scale 1/3", y scale 1": the grid takes 1" and three samples share each cell,
    // the last read (easternmost) winning; the raster is not stretched three times.
    TempFolder tmp;
    ASSERT_TRUE(fixtures::WriteGeoTiff(tmp / "u.tif", Raster(9, 4, 1.0 / 10800, 1.0 / 3600)));
    ReaderHarness h = TiffHarness();
    ASSERT_TRUE(h.Open(tmp / "u.tif"));
    const ElevationGrid& g = h.grid();
    EXPECT_DOUBLE_EQ(g.spacing, 1.0);
    EXPECT_EQ(g.columns, 3);
    EXPECT_EQ(g.rows, 4);
    EXPECT_NEAR(g.east, g.west + 2, 1e-9);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 4; ++r)
            EXPECT_EQ(g.At(c, r), 3 * c + 2 + 1000 * (3 - r)) << c << " " << r;
}

TEST(GeoTiffReader, EveryStripAndTileLayoutPlacesTheSameSamples) {
    // Bands of several scan lines are placed a few columns at a time; whatever the
    // layout, each sample lands in its own cell, and where samples share a cell (x scale
    // a third of y) the easternmost still wins, as scan line by scan line.
    TempFolder tmp;
    struct Layout {
        const char* name;
        std::uint16_t compression;
        std::uint32_t rowsPerStrip;
        bool tiled;
    };
    const Layout layouts[] = {{"one line a strip", 1, 1, false},
                              {"7 lines, DEFLATE", 8, 7, false},
                              {"one strip, LZW", 5, 1000, false},
                              {"tiles of 16, DEFLATE", 8, 1, true}};
    for (const double xScale : {1.0 / 3600, 1.0 / 10800}) {
        for (const Layout& l : layouts) {
            fixtures::GeoTiffFixture spec = Raster(150, 37, xScale, 1.0 / 3600);
            spec.compression = l.compression;
            spec.rowsPerStrip = l.rowsPerStrip;
            spec.tiled = l.tiled;
            spec.value = [](std::uint32_t c, std::uint32_t line) { return float(c + 1000 * line); };
            ASSERT_TRUE(fixtures::WriteGeoTiff(tmp / "l.tif", spec)) << l.name;
            ReaderHarness h = TiffHarness();
            ASSERT_TRUE(h.Open(tmp / "l.tif")) << l.name;
            const ElevationGrid& g = h.grid();
            const int share = xScale < 1.0 / 3600 ? 3 : 1;
            ASSERT_EQ(g.columns, 150 / share) << l.name;
            ASSERT_EQ(g.rows, 37) << l.name;
            for (int c = 0; c < g.columns; ++c)
                for (int r = 0; r < g.rows; ++r)
                    ASSERT_EQ(g.At(c, r), float(share * c + share - 1 + 1000 * (36 - r)))
                        << l.name << " " << share << " " << c << " " << r;
        }
    }
}

TEST(GeoTiffReader, TheElevationRangeIsTheGridsOwnDownToTheSignOfZero) {
    // The range is the grid's, whatever order the samples came in: where it ends at
    // zero, the zero met first in the grid's own order (column by column from the
    // south) gives its sign, not the one first in the file.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        float north, south, rest;  // column 0 of the first and the last scan line; the rest
    };
    const Case cases[] = {
        {"at most zero, -0 first in the grid", 0.0f, -0.0f, -7.5f},
        {"at most zero, +0 first in the grid", -0.0f, 0.0f, -7.5f},
        {"at least zero, -0 first in the grid", 0.0f, -0.0f, 12.25f},
        {"at least zero, +0 first in the grid", -0.0f, 0.0f, 12.25f},
        {"heights on both sides", -3.0f, 4.0f, 1.5f},
        {"no heights at all", nan, nan, nan},
    };
    TempFolder tmp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fixtures::GeoTiffFixture spec = Raster(9, 21, 1.0 / 3600, 1.0 / 3600);
        spec.compression = 8;
        spec.rowsPerStrip = 5;
        spec.value = [c](std::uint32_t column, std::uint32_t line) {
            if (column != 0) return c.rest;
            return line == 0 ? c.north : line == 20 ? c.south : c.rest;
        };
        ASSERT_TRUE(fixtures::WriteGeoTiff(tmp / "r.tif", spec));
        ReaderHarness h = TiffHarness();
        ASSERT_TRUE(h.Open(tmp / "r.tif"));
        ExpectRangeOfTheGrid(h.grid(), c.what);
    }
}

TEST(GeoTiffReader, AnythingButGeographicFloat32IsRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::function<void(fixtures::GeoTiffFixture&)> edit;
        std::vector<std::string> messages;
    };
    const std::vector<std::string> failure{kFailure};
    const std::vector<Case> cases = {
        {"int16 samples",
         [](auto& s) {
             s.bitsPerSample = 16;
             s.sampleFormat = 2;
         },
         failure},
        {"8-bit samples",
         [](auto& s) {
             s.bitsPerSample = 8;
             s.sampleFormat = 1;
         },
         failure},
        {"int32 samples", [](auto& s) { s.sampleFormat = 2; }, failure},
        {"float64 samples", [](auto& s) { s.bitsPerSample = 64; }, failure},
        {"two bands", [](auto& s) { s.samplesPerPixel = 2; }, failure},
        {"projected", [](auto& s) { s.modelType = 1; }, failure},
        {"geocentric", [](auto& s) { s.modelType = 3; }, failure},
        {"no pixel scale", [](auto& s) { s.pixelScale.clear(); }, failure},
        {"one scale", [](auto& s) { s.pixelScale = {1.0 / 3600}; }, failure},
        {"zero scale", [](auto& s) { s.pixelScale[1] = 0; }, failure},
        {"negative scale", [](auto& s) { s.pixelScale[0] = -1.0 / 3600; }, failure},
        {"no tie point", [](auto& s) { s.tiepoint.clear(); }, failure},
        {"short tie point", [](auto& s) { s.tiepoint.resize(5); }, failure},
        {"NaN tie point", [=](auto& s) { s.tiepoint[3] = nan; }, failure},
        // A merge would widen the grid to reach such a raster, thousands of degrees away.
        {"tied off the earth to the west", [](auto& s) { s.tiepoint[3] = -4064; }, failure},
        {"running off the earth to the east", [](auto& s) { s.tiepoint[3] = 359.999; }, failure},
        {"north of the pole", [](auto& s) { s.tiepoint[4] = 90.5; }, failure},
        {"south of the pole", [](auto& s) { s.tiepoint[4] = -90; }, failure},
        {"over the sample cap",
         [](auto& s) {
             s.width = s.length = 1 << 15;
             s.tiled = true;
             s.tileWidth = s.tileLength = 1024;
             s.writeData = false;
         },
         {std::string(kNoMemory), kFailure}},
        // Three columns of grid, but a scan line of 2^31 samples.
        {"raster over the cap at unequal scales",
         [](auto& s) {
             s.width = 0x7fffffff;
             s.length = 1;
             s.pixelScale = {1e-9, 1.0 / 3600, 0};
             s.tiled = true;
             s.tileWidth = s.tileLength = 1 << 14;
             s.writeData = false;
         },
         {std::string(kNoMemory), kFailure}},
    };
    for (const Case& c : cases) {
        TempFolder tmp;
        fixtures::GeoTiffFixture fixture = Raster(20, 5, 1.0 / 3600, 1.0 / 3600);
        c.edit(fixture);
        ASSERT_TRUE(fixtures::WriteGeoTiff(tmp / "bad.tif", fixture)) << c.what;
        ReaderHarness h = TiffHarness();
        for (std::size_t i = 0; i <= c.messages.size(); ++i) h.Expect();
        EXPECT_FALSE(h.Open(tmp / "bad.tif")) << c.what;
        std::vector<std::string> expected = c.messages;
        expected.emplace_back(kLoadFailed);
        EXPECT_EQ(h.Messages(), expected) << c.what;
        EXPECT_FALSE(h.grid().IsLoaded()) << c.what;
    }
}

TEST(GeoTiffReader, BrokenFilesAreRefusedWithoutCrashing) {
    TempFolder tmp;
    auto expectRefused = [](const fs::path& file, const std::string& what) {
        for (bool merging : {false, true}) {
            ReaderHarness h = TiffHarness();
            if (merging) {
                ASSERT_TRUE(h.Open(testing::kElevationFiles / "strips.tif"));
                h.grid().west = -106 * 3600.0 - 30;  // the broken file lies inside
                h.grid().south = 39.99 * 3600.0 - 30;
            }
            const ElevationGrid before = h.grid();
            h.Expect();
            h.Expect();
            if (merging)
                EXPECT_FALSE(h.Merge(file)) << what;
            else
                EXPECT_FALSE(h.Open(file)) << what;
            EXPECT_EQ(h.Messages(),
                      (std::vector<std::string>{kFailure,
                                                std::string(merging ? kMergeFailed : kLoadFailed)}))
                << what << (merging ? " (merge)" : "");
            EXPECT_EQ(h.grid().samples, before.samples) << what;
        }
    };
    // LZW and DEFLATE, stripped and tiled, with garbage over the compressed data: every
    // scan line read is checked, so no stale buffer is placed again and again.
    for (auto [tiled, compression] : {std::pair{false, 5}, {false, 8}, {true, 5}, {true, 8}}) {
        fixtures::GeoTiffFixture fixture = Raster(40, 40, 1.0 / 3600, 1.0 / 3600, -106, 39.99);
        fixture.tiled = tiled;
        fixture.compression = static_cast<std::uint16_t>(compression);
        fixture.rowsPerStrip = 8;
        fixture.value = [](std::uint32_t c, std::uint32_t line) {
            return std::sin(c * 0.7f + line);
        };
        ASSERT_TRUE(fixtures::WriteGeoTiff(tmp / "whole.tif", fixture));
        std::ifstream in(tmp / "whole.tif", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        const std::string what =
            std::string(tiled ? "tiled " : "stripped ") + (compression == 5 ? "LZW" : "DEFLATE");
        // libtiff writes the data first and the directory last.
        std::string garbled = bytes;
        for (std::size_t i = 8; i < bytes.size() / 2; ++i) garbled[i] = static_cast<char>(0xA5 ^ i);
        expectRefused(tmp.Write("garbled.tif", garbled), what + " garbled");
        // Only the last strip damaged: the grid is already taken when its read fails.
        if (!tiled) {
            std::unique_ptr<TIFF, void (*)(TIFF*)> t(XTIFFOpen((tmp / "whole.tif").c_str(), "r"),
                                                     XTIFFClose);
            ASSERT_TRUE(t);
            const std::uint32_t last = TIFFNumberOfStrips(t.get()) - 1;
            const std::uint64_t at = TIFFGetStrileOffset(t.get(), last);
            const std::uint64_t count = TIFFGetStrileByteCount(t.get(), last);
            ASSERT_LE(at + count, bytes.size());
            std::string damaged = bytes;
            for (std::uint64_t i = at + 2; i < at + count; ++i)
                damaged[i] = static_cast<char>(0x5A ^ i);
            expectRefused(tmp.Write("last.tif", damaged), what + " last strip damaged");
        }
        // Cut short, the directory is lost.
        for (std::size_t keep : {bytes.size() / 2, std::size_t{9}, std::size_t{0}})
            expectRefused(tmp.Write("cut.tif", bytes.substr(0, keep)),
                          what + " cut " + std::to_string(keep));
    }
    expectRefused(tmp.Write("text.tif", "not a tiff at all"), "text");
    expectRefused(tmp / "missing.tif", "missing");
}

// A key directory that libgeotiff cannot make sense of is refused with the reader's
// message only: nothing reaches standard error.
TEST(GeoTiffReader, BrokenGeoKeysPrintNothing) {
    TempFolder tmp;
    ASSERT_TRUE(fixtures::WriteGeoTiff(tmp / "whole.tif", Raster(4, 4, 1.0 / 3600, 1.0 / 3600)));
    std::ifstream in(tmp / "whole.tif", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // The directory: version 1, revision 1.0, the key count, then four shorts a key
    // (id, where its value lies, count, value). Each key now claims to lie in a tag
    // libgeotiff does not know.
    const std::size_t at = bytes.find(std::string("\x01\x00\x01\x00\x00\x00", 6));
    ASSERT_NE(at, std::string::npos);
    const std::size_t keys = static_cast<unsigned char>(bytes[at + 6]);
    ASSERT_GE(keys, 1u);
    for (std::size_t k = 0; k < keys; ++k) {
        bytes[at + 8 + 8 * k + 2] = '\x34';
        bytes[at + 8 + 8 * k + 3] = '\x12';
    }
    const fs::path broken = tmp.Write("keys.tif", bytes);
    ReaderHarness h = TiffHarness();
    h.Expect();
    h.Expect();
    ::testing::internal::CaptureStderr();
    const bool loaded = h.Open(broken);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(loaded);
    EXPECT_EQ(h.Messages(), (std::vector<std::string>{kFailure, std::string(kLoadFailed)}));
}

TEST(GeoTiffReader, MergeSkipsMissingValuesAndANewLoadKeepsThem) {
    TempFolder tmp;
    fixtures::GeoTiffFixture base = Raster(10, 10, 1.0 / 3600, 1.0 / 3600);
    base.value = [](std::uint32_t c, std::uint32_t) { return c == 0 ? -30000.0f : 5.0f; };
    ASSERT_TRUE(fixtures::WriteGeoTiff(tmp / "base.tif", base));
    ReaderHarness h = TiffHarness();
    ASSERT_TRUE(h.Open(tmp / "base.tif"));
    EXPECT_EQ(h.grid().At(0, 0), -30000.0f);  // a new load stores every sample

    // Inside the grid: one scan line of -19999, -20000, NaN, 0.05 placed from column 2.
    fixtures::GeoTiffFixture inside =
        Raster(4, 1, 1.0 / 3600, 1.0 / 3600, -106 + 2.0 / 3600, 40 - 5.0 / 3600);
    inside.value = [](std::uint32_t c, std::uint32_t) {
        const float v[] = {-19999.0f, -20000.0f, std::numeric_limits<float>::quiet_NaN(), 0.05f};
        return v[c];
    };
    ASSERT_TRUE(fixtures::WriteGeoTiff(tmp / "inside.tif", inside));
    const float* before = h.grid().samples.data();
    ASSERT_TRUE(h.Merge(tmp / "inside.tif")) << ::testing::PrintToString(h.Messages());
    const ElevationGrid& g = h.grid();
    EXPECT_EQ(g.samples.data(), before);
    EXPECT_EQ(g.At(2, 4), -19999.0f);
    EXPECT_EQ(g.At(3, 4), 5.0f);
    EXPECT_EQ(g.At(4, 4), 5.0f);
    EXPECT_EQ(g.At(5, 4), 0.05f);

    h.settings.mark0 = true;
    inside.value = [](std::uint32_t, std::uint32_t) { return 0.01f; };
    ASSERT_TRUE(fixtures::WriteGeoTiff(tmp / "zero.tif", inside));
    ASSERT_TRUE(h.Merge(tmp / "zero.tif"));
    EXPECT_EQ(h.grid().At(3, 4), 5.0f);
}

TEST(GeoTiffReader, RefusedMergesLeaveTheGridAsItWas) {
    TempFolder tmp;
    ASSERT_TRUE(fixtures::WriteGeoTiff(tmp / "base.tif", Raster(10, 10, 1.0 / 3600, 1.0 / 3600)));
    ASSERT_TRUE(
        fixtures::WriteGeoTiff(tmp / "coarse.tif", Raster(10, 10, 2.0 / 3600, 2.0 / 3600, -107)));
    ASSERT_TRUE(
        fixtures::WriteGeoTiff(tmp / "fine.tif", Raster(10, 10, 0.5 / 3600, 0.5 / 3600, -107)));
    // Less than 1e-10" finer: the same spacing, no question.
    ASSERT_TRUE(fixtures::WriteGeoTiff(
        tmp / "same.tif", Raster(10, 10, (1.0 - 5e-11) / 3600, (1.0 - 5e-11) / 3600, -106.001)));
    struct Case {
        const char* what;
        const char* file;
        bool utm;
        plat::Answer answer;
        std::string_view message;
    };
    const Case cases[] = {
        {"into a UTM grid", "base.tif", true, plat::Answer::Ok, kGeographicOnUtm},
        {"coarser", "coarse.tif", false, plat::Answer::Ok, kCoarserSpacing},
        {"finer, cancelled", "fine.tif", false, plat::Answer::Cancel, kFinerSpacing},
    };
    for (const Case& c : cases) {
        ReaderHarness h = TiffHarness();
        ASSERT_TRUE(h.Open(tmp / "base.tif"));
        if (c.utm) h.grid().isGeographic = 0;
        const ElevationGrid before = h.grid();
        h.Expect(c.answer);
        h.Expect();
        h.Expect();
        EXPECT_FALSE(h.Merge(tmp / c.file)) << c.what;
        EXPECT_EQ(h.Messages(), (std::vector<std::string>{std::string(c.message), kFailure,
                                                          std::string(kMergeFailed)}))
            << c.what;
        EXPECT_EQ(h.grid().samples, before.samples) << c.what;
        EXPECT_EQ(h.grid().west, before.west) << c.what;
    }
    ReaderHarness h = TiffHarness();
    ASSERT_TRUE(h.Open(tmp / "base.tif"));
    EXPECT_TRUE(h.Merge(tmp / "same.tif")) << ::testing::PrintToString(h.Messages());
    EXPECT_EQ(h.grid().west, -106.001 * 3600 + 0.5);
}

}  // namespace
}  // namespace ravok

namespace ravok {
namespace {

// Files of a few kilobytes that claim a raster of 16384 x 16384 (1 GiB of samples) are
// refused before the raster's memory is asked for, with the reader's message only.
TEST(GeoTiffReader, SmallFilesClaimingHugeRastersAreRefusedBeforeAllocating) {
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"one uncompressed strip that runs past the end",
         tiny_tiff::TinyTiffClaiming(16384, 1, false, 1500)},
        {"one DEFLATE strip of 1500 bytes", tiny_tiff::TinyTiffClaiming(16384, 8, false, 1500)},
        {"LZW tiles of 1500 bytes each", tiny_tiff::TinyTiffClaiming(16384, 5, true, 1500)},
    };
    TempFolder tmp;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_LT(c.bytes.size(), std::size_t(1) << 20);
        const fs::path file = tmp.Write("claims.tif", c.bytes);
        for (bool merging : {false, true}) {
            ReaderHarness h = TiffHarness();
            if (merging) {
                ASSERT_TRUE(h.Open(testing::kElevationFiles / "strips.tif"));
            }
            h.Expect();
            h.Expect();
            test_support::LargestAllocation largest;
            EXPECT_FALSE(merging ? h.Merge(file) : h.Open(file));
            if (largest.Measured()) {
                EXPECT_LT(largest.Bytes(), std::size_t(8) << 20);
            }
            EXPECT_EQ(h.Messages(),
                      (std::vector<std::string>{
                          "Tiff load failure.",
                          merging ? "Merging DEM data failed" : "Loading DEM data failed"}));
        }
    }
}

}  // namespace
}  // namespace ravok
