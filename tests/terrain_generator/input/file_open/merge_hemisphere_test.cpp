// A UTM file merged into a loaded grid is moved by the southern false northing only when
// its hemisphere letter and the grid's name different hemispheres; a letter that names
// none (a stray byte, a blank, a zero) moves nothing, so the grid never grows across
// the globe for it. MICRODEM zones outside 1..60 are refused like the USGS reader's.
#include <cstdio>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "terrain_generator/input/dem/microdem_reader.h"
#include "terrain_generator/input/file_open/rvk_file.h"
#include "terrain_generator/input/grid/elevation_grid.h"
#include "terrain_generator/input/grid/terrain_document.h"
#include "tests/terrain_generator/input/dem/dem_test_support.h"
#include "tools/fixtures/elevation/dem_fixtures.h"
#include "tools/fixtures/elevation/elevation_fixtures.h"

#include "support/allocation_watch.h"

namespace {

using test_support::largestRequest;

constexpr double kWest = 500000, kSpacing = 30;
constexpr int kBaseSide = 40, kFileSide = 10, kZone = 33;

// A 40 x 40 UTM grid of zone 33 at 30 m, all 50 m, ready to take a merge: just north of
// the equator for a northern (or unnamed) hemisphere, just south of it for a southern one.
void LoadBase(ravok::ElevationGrid& g, char hemisphere, double south) {
    g.isGeographic = 0;
    g.utmZone = kZone;
    g.hemisphere = hemisphere;
    g.spacing = kSpacing;
    g.columns = g.rows = kBaseSide;
    g.west = kWest;
    g.south = south;
    g.east = g.west + (kBaseSide - 1) * kSpacing;
    g.north = g.south + (kBaseSide - 1) * kSpacing;
    g.samples.assign(kBaseSide * kBaseSide, 50.0f);
    g.mergeMode = 1;
}

float FileHeight(int column, int row) {
    return 1000.0f + 10.0f * column + row;
}

std::string MicrodemFile(char hemisphere, double south) {
    fixtures::MicrodemFixture s;
    s.columns = s.rows = kFileSide;
    s.xSpacing = s.ySpacing = static_cast<std::int8_t>(kSpacing);
    s.west = static_cast<std::int32_t>(kWest + 300);
    s.south = static_cast<std::int32_t>(south);
    s.zone = kZone;
    s.hemisphere = hemisphere;
    for (int k = 0; k < kFileSide; ++k)
        for (int j = 0; j < kFileSide; ++j)
            s.samples.push_back(static_cast<std::int16_t>(FileHeight(k, j)));
    return fixtures::MicrodemBytes(s);
}

std::string RvkFile(char hemisphere, double south) {
    fixtures::RvkFields f;
    f.spacing = kSpacing;
    f.utmZone = kZone;
    f.west = kWest + 300;
    f.south = south;
    f.columns = f.rows = kFileSide;
    f.hemisphere = hemisphere;
    f.isGeographic = 0;
    for (int k = 0; k < kFileSide; ++k)
        for (int j = 0; j < kFileSide; ++j) f.samples.push_back(FileHeight(k, j));
    return fixtures::RvkBytes(f);
}

enum class Reader { Microdem, Rvk };

struct Outcome {
    int accepted = 0;  // 1 when the reader merged the file
    ravok::ElevationGrid grid;
    std::vector<std::string> messages;
    std::size_t largest = 0;
};

Outcome Merge(Reader reader, char gridHemisphere, double gridSouth, const std::string& bytes) {
    dem_test::Session s;
    s.doc.OnNewDocument();
    LoadBase(s.grid(), gridHemisphere, gridSouth);
    Outcome out;
    largestRequest = 0;
    if (reader == Reader::Microdem) {
        out.accepted = s.Read(dem_test::Format::Microdem, bytes, /*merge=*/true) == 0 ? 1 : 0;
    } else {
        const std::filesystem::path file = s.folder.Write("input.rvk", bytes);
        out.accepted = ravok::ReadRvkFile(file.string(), s.doc, s.progress, s.settings);
    }
    out.largest = largestRequest.load();
    out.grid = s.grid();
    out.messages = s.Messages();
    return out;
}

struct HemisphereCase {
    const char* name;
    char grid, file;
    double gridSouth, fileSouth;  // each in its own hemisphere's northings
    double placedSouth;           // where the file's first row lies in the grid's frame
};

TEST(MergeHemisphere, OnlyNamedHemispheresMoveTheFile) {
    constexpr double kNorthOfEquator = 0, kSouthOfEquator = 9998800;
    const HemisphereCase cases[] = {
        {"same hemisphere", 'N', 'N', kNorthOfEquator, 300, 300},
        {"lower-case north", 'N', 'n', kNorthOfEquator, 300, 300},
        {"southern file into a northern grid", 'N', 'S', kNorthOfEquator, 9999700, -300},
        {"lower-case south", 'N', 's', kNorthOfEquator, 9999700, -300},
        {"northern file into a southern grid", 'S', 'N', kSouthOfEquator, 0, 10000000},
        {"both southern", 'S', 'S', kSouthOfEquator, 9999100, 9999100},
        {"stray letter into a northern grid", 'N', 'X', kNorthOfEquator, 300, 300},
        {"zero byte into a northern grid", 'N', '\0', kNorthOfEquator, 300, 300},
        {"blank into a northern grid", 'N', ' ', kNorthOfEquator, 300, 300},
        {"stray letter into a southern grid", 'S', 'X', kSouthOfEquator, 9999100, 9999100},
        {"zero byte into a southern grid", 'S', '\0', kSouthOfEquator, 9999100, 9999100},
        {"northern file into a grid of no hemisphere", 'X', 'N', kNorthOfEquator, 300, 300},
        {"southern file into a grid of a zero byte", '\0', 'S', kNorthOfEquator, 300, 300},
    };
    for (const Reader reader : {Reader::Microdem, Reader::Rvk}) {
        for (const HemisphereCase& c : cases) {
            SCOPED_TRACE(std::string(reader == Reader::Microdem ? "MICRODEM: " : "RVK: ") + c.name);
            const std::string bytes = reader == Reader::Microdem ? MicrodemFile(c.file, c.fileSouth)
                                                                 : RvkFile(c.file, c.fileSouth);
            const Outcome out = Merge(reader, c.grid, c.gridSouth, bytes);
            ASSERT_EQ(out.accepted, 1);
            EXPECT_TRUE(out.messages.empty());
            const ravok::ElevationGrid& g = out.grid;
            // The grid keeps its hemisphere, spacing and west edge, and reaches no further
            // than the union of its own extent and the file's.
            EXPECT_EQ(g.hemisphere, c.grid);
            EXPECT_EQ(g.west, kWest);
            EXPECT_EQ(g.columns, kBaseSide);
            EXPECT_EQ(g.south, std::min(c.gridSouth, c.placedSouth));
            EXPECT_LE(g.rows, kBaseSide + kFileSide + 2);
            // The file's samples are where the grid's frame puts them.
            const double row = (c.placedSouth - g.south) / kSpacing;
            ASSERT_GE(row, 0);
            ASSERT_LT(row + 1, g.rows);
            const auto r = static_cast<std::int32_t>(row);
            EXPECT_EQ(g.At(10, r), FileHeight(0, 0));
            EXPECT_EQ(g.At(12, r + 1), FileHeight(2, 1));
            // The merged grid is at most 40 x 52 floats: nothing near the 10,000 km the
            // false northing spans was ever asked for.
            EXPECT_LT(out.largest, std::size_t(64) << 10);
        }
    }
}

struct ZoneCase {
    const char* name;
    int zone;
    std::uint8_t kind;  // 1 geographic
    bool read;
};

TEST(MicrodemZone, UtmZonesOutside1To60AreRefused) {
    const ZoneCase cases[] = {
        {"zone 1", 1, 0, true},
        {"zone 60", 60, 0, true},
        {"zone 0", 0, 0, false},
        {"zone 61", 61, 0, false},
        {"zone -1", -1, 0, false},
        {"zone -128", -128, 0, false},
        {"zone 127", 127, 0, false},
        // A geographic file carries no zone that anything projects with.
        {"geographic, zone 0", 0, 1, true},
        {"geographic, zone -128", -128, 1, true},
    };
    for (const ZoneCase& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::MicrodemFixture s;
        s.columns = s.rows = 4;
        s.xSpacing = s.ySpacing = 30;
        s.zone = static_cast<std::int8_t>(c.zone);
        s.kind = c.kind;
        if (c.kind == 1) {
            s.spacingUnits = 1;
            s.west = -360000;
            s.south = 144000;
        } else {
            s.west = 500000;
            s.south = 4000000;
        }
        s.samples.assign(16, 100);
        for (const bool merge : {false, true}) {
            SCOPED_TRACE(merge ? "merge" : "new load");
            dem_test::Session session;
            if (merge) {
                session.doc.OnNewDocument();
                LoadBase(session.grid(), 'N', 4000000);
                session.grid().isGeographic = c.kind == 1 ? 1 : 0;
                session.grid().spacing = 30;
                // The grid's own zone, so that a file that is read is not carried round
                // the globe into another one.
                session.grid().utmZone = c.read && c.kind == 0 ? c.zone : kZone;
                if (c.kind == 1) {
                    session.grid().west = -360000;
                    session.grid().south = 144000;
                }
            }
            const int result =
                session.Read(dem_test::Format::Microdem, fixtures::MicrodemBytes(s), merge);
            if (c.read) {
                EXPECT_EQ(result, 0);
                EXPECT_TRUE(session.Messages().empty());
            } else {
                EXPECT_EQ(result, 1);
                EXPECT_EQ(session.Messages(), std::vector<std::string>{
                                                  "Data cannot be interpreted in Microdem format"});
            }
        }
    }
}

}  // namespace
