// Merge DEM on every reader's road, for files that would widen the loaded grid far past
// what the grid and the file cover, or whose corners lie off the earth, beside their
// honest neighbours; and RVK files of zones no projection knows, on File Open and Merge
// DEM. Each case checks the literal messages, the result, the grid afterwards, the
// largest single allocation and that nothing is left in the folder.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "terrain_generator/input/file_open/elevation_dispatch.h"
#include "tests/support/allocation_probe.h"
#include "tests/terrain_generator/input/sdts/sdts_test_support.h"
#include "tools/fixtures/elevation/dem_fixtures.h"
#include "tools/fixtures/elevation/elevation_fixtures.h"
#include "tools/fixtures/elevation/tar_writer.h"

#include "elevation_reader_support.h"

namespace ravok {
namespace {

namespace fs = std::filesystem;
using testing::InFolder;
using testing::TempFolder;
using Messages = std::vector<std::string>;

constexpr std::size_t kMiB = std::size_t{1} << 20;

const std::string kFailed = "Merging DEM data failed";
const std::string kAborting = "Aborting Processing";
const std::string kOffTheEarth =
    "The file's corners do not lie on the earth in the grid's UTM zone, so it can't be merged.";

// The UTM grid the merges go into: 500 x 500 samples of 50 m at 30 m in zone 32 N, its
// south-west sample 300 km north of the equator.
constexpr double kWest = 500000, kSouth = 300000, kSpacing = 30;
constexpr int kSide = 500, kZone = 32;

ElevationGrid UtmBase() {
    ElevationGrid g;
    g.isGeographic = 0;
    g.utmZone = kZone;
    g.hemisphere = 'N';
    g.spacing = kSpacing;
    g.columns = g.rows = kSide;
    g.west = kWest;
    g.south = kSouth;
    g.east = kWest + (kSide - 1) * kSpacing;
    g.north = kSouth + (kSide - 1) * kSpacing;
    g.samples.assign(static_cast<std::size_t>(kSide) * kSide, 50.0f);
    return g;
}

// A one-degree SRTM tile of 3 arc-seconds as a loaded grid, its south-west corner at
// (longitude, latitude).
ElevationGrid GeographicBase(int longitude, int latitude) {
    ElevationGrid g;
    g.isGeographic = 1;
    g.spacing = 3;
    g.columns = g.rows = 1201;
    g.west = longitude * 3600.0;
    g.south = latitude * 3600.0;
    g.east = g.west + 3600;
    g.north = g.south + 3600;
    g.samples.assign(1201u * 1201u, 50.0f);
    return g;
}

struct Outcome {
    bool merged = false;
    Messages messages;
    std::optional<plat::MessageButtons> firstButtons;
    std::size_t largest = 0;
    bool measured = false;
    ElevationGrid grid;
    std::vector<std::string> left;  // what the merge left in the folder besides the input
};

// Merges the file `name` holding `bytes` into `base` as the Merge DEM command does, with
// the folder as the current folder (where the DEM roads unpack their files); a question
// is answered with `answer`.
Outcome MergeInto(const ElevationGrid& base, const std::string& name, const std::string& bytes,
                  plat::Answer answer = plat::Answer::No) {
    TempFolder tmp;
    const fs::path file = tmp.Write(name, bytes);
    InFolder in(tmp.path());
    plat::ScriptedPrompter prompter([](const std::string&) {});
    prompter.ExpectMessage(answer);
    CRavok2Doc doc(prompter);
    doc.SetFileLoader(MakeElevationFileLoader([] { return ReaderSettings{}; }));
    doc.grid() = base;
    Outcome o;
    {
        test_support::LargestAllocation largest;
        o.merged = doc.MergeElevationFile(file.string()) == LoadOutcome::Loaded;
        doc.EndMerge();
        o.measured = largest.Measured();
        o.largest = largest.Bytes();
    }
    o.messages = prompter.MessageTexts();
    if (!prompter.shown().empty()) o.firstButtons = prompter.shown()[0].buttons;
    o.grid = doc.grid();
    for (const auto& e : fs::directory_iterator(tmp.path()))
        if (e.path() != file) o.left.push_back(e.path().filename().string());
    return o;
}

// What every case of the tables checks. `columns` and `rows` are the grid's afterwards
// (the base's when the merge is refused); `largest` bounds the largest allocation and
// `atLeast` is what a confirmed widening must have taken.
struct Expected {
    Messages messages;
    bool merged;
    std::int32_t columns, rows;
    std::size_t largest;
    std::size_t atLeast = 0;
};

void Check(const Outcome& o, const Expected& want, const ElevationGrid& base) {
    EXPECT_EQ(o.messages, want.messages);
    EXPECT_EQ(o.merged, want.merged);
    EXPECT_EQ(o.grid.columns, want.columns);
    EXPECT_EQ(o.grid.rows, want.rows);
    EXPECT_EQ(o.grid.samples.size(),
              static_cast<std::size_t>(want.columns) * static_cast<std::size_t>(want.rows));
    if (!want.merged) {
        EXPECT_EQ(o.grid.samples, base.samples);
        EXPECT_EQ(o.grid.west, base.west);
        EXPECT_EQ(o.grid.south, base.south);
    }
    // A question, when there is one, comes first and is asked Yes or No.
    if (!want.messages.empty() && want.messages[0].starts_with("Merging this file")) {
        EXPECT_EQ(o.firstButtons, plat::MessageButtons::YesNo);
    }
    if (o.measured) {
        EXPECT_LT(o.largest, want.largest) << "largest allocation " << o.largest;
        EXPECT_GE(o.largest, want.atLeast) << "largest allocation " << o.largest;
    }
    EXPECT_EQ(o.left, std::vector<std::string>{});
}

// ---------------------------------------------------------------------------- RVK

std::string Rvk(double west, double south, int zone, char hemisphere, int side = 2,
                int isGeographic = 0, double spacing = kSpacing) {
    fixtures::RvkFields f;
    f.spacing = spacing;
    f.utmZone = zone;
    f.west = west;
    f.south = south;
    f.columns = f.rows = side;
    f.hemisphere = hemisphere;
    f.isGeographic = isGeographic;
    f.samples.assign(static_cast<std::size_t>(side) * side, 700.0f);
    return fixtures::RvkBytes(f);
}

struct MergeCase {
    const char* what;
    std::string bytes;
    plat::Answer answer;
    Expected want;
};

TEST(MergeWidening, RvkRoad) {
    const ElevationGrid base = UtmBase();
    const std::string ask =
        "Merging this file would make the DEM 500 x 20500 samples (39 MB), most of them "
        "empty.\nMerge it anyway?";
    const MergeCase cases[] = {
        // 300 km south of the equator, truly southern: the grid would reach from there to
        // 315 km north of it.
        {"a southern 2 x 2, declined",
         Rvk(505000, 9700000, kZone, 'S'),
         plat::Answer::No,
         {{ask, kFailed}, false, 500, 500, kMiB}},
        {"a southern 2 x 2, confirmed",
         Rvk(505000, 9700000, kZone, 'S'),
         plat::Answer::Yes,
         {{ask}, true, 500, 20500, 42 * kMiB, 41000000}},
        {"beside the grid to the east",
         Rvk(515000, 300000, kZone, 'N'),
         plat::Answer::No,
         {{}, true, 502, 500, 2 * kMiB}},
        {"60 km north, mostly empty but small",
         Rvk(505000, 360000, kZone, 'N'),
         plat::Answer::No,
         {{}, true, 500, 2002, 5 * kMiB}},
        {"zone 33 carrying zone 32's numbers, 670 km east",
         Rvk(505000, 300000, 33, 'N'),
         plat::Answer::No,
         {{"Merging this file would make the DEM 22440 x 500 samples (43 MB), most of them "
           "empty.\nMerge it anyway?",
           kFailed},
          false,
          500,
          500,
          kMiB}},
        // Off the earth: beyond the north pole, and south of the south pole in the grid's
        // frame (a southern northing of 0), then 28,000 km north.
        {"a northing beyond the pole",
         Rvk(505000, 10100000, kZone, 'N'),
         plat::Answer::No,
         {{kOffTheEarth, kFailed}, false, 500, 500, kMiB}},
        {"a southern northing of 0",
         Rvk(505000, 0, kZone, 'S'),
         plat::Answer::No,
         {{kOffTheEarth, kFailed}, false, 500, 500, kMiB}},
        {"a northing of 28,000 km",
         Rvk(505000, 28000000, kZone, 'N'),
         plat::Answer::No,
         {{kOffTheEarth, kFailed}, false, 500, 500, kMiB}},
        // On the earth near the pole: far, so asked about, not refused.
        {"near the pole, declined",
         Rvk(505000, 9990000, kZone, 'N'),
         plat::Answer::No,
         {{"Merging this file would make the DEM 500 x 323002 samples (616 MB), most of them "
           "empty.\nMerge it anyway?",
           kFailed},
          false,
          500,
          500,
          kMiB}},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome o = MergeInto(base, "input.rvk", c.bytes, c.answer);
        Check(o, c.want, base);
        if (c.want.merged && c.want.rows == 20500) {
            // The file's samples lie where it says, the old grid where it was.
            EXPECT_EQ(o.grid.south, -300000);
            EXPECT_EQ(o.grid.At(166, 0), 700.0f);
            EXPECT_EQ(o.grid.At(0, 20000), 50.0f);
            EXPECT_EQ(o.grid.At(0, 0), kEmptyCell);
        }
    }
}

// A zone UTM does not know places the file nowhere: refused as no RVK file this program
// writes, on File Open and on Merge DEM alike. The marks of an unknown zone that Save As
// writes (-1, -100) and UTM's own zones still load, and a geographic file's zone is
// not read.
TEST(MergeWidening, RvkZonesOutsideUtmAreRefused) {
    const ElevationGrid base = UtmBase();
    const struct Case {
        std::int32_t zone;
        int isGeographic;
        bool reads;
        bool merges;  // also merged into the zone-32 grid (not a file of a distant zone)
    } cases[] = {
        {-5, 0, false, true},   {61, 0, false, true},
        {127, 0, false, true},  {0, 0, false, true},
        {3584, 0, false, true}, {std::numeric_limits<std::int32_t>::min(), 0, false, true},
        {1, 0, true, false},    {60, 0, true, false},
        {32, 0, true, true},    {-1, 0, true, true},
        {-100, 0, true, true},  {3584, 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.zone) + (c.isGeographic ? " geographic" : " UTM"));
        const double spacing = c.isGeographic ? 3 : kSpacing;
        const double west = c.isGeographic ? 36000 : 505000;
        const double south = c.isGeographic ? 180000 : 305000;
        const std::string bytes = Rvk(west, south, c.zone, 'N', 2, c.isGeographic, spacing);
        ASSERT_EQ(bytes.size(), 71u);

        // File Open.
        {
            TempFolder tmp;
            const fs::path file = tmp.Write("input.rvk", bytes);
            plat::ScriptedPrompter prompter([](const std::string&) {});
            CRavok2Doc doc(prompter);
            doc.SetFileLoader(MakeElevationFileLoader([] { return ReaderSettings{}; }));
            test_support::LargestAllocation largest;
            EXPECT_TRUE(doc.OnOpenDocument(file.string()));
            if (largest.Measured()) {
                EXPECT_LT(largest.Bytes(), kMiB);
            }
            if (c.reads) {
                EXPECT_EQ(prompter.MessageTexts(), Messages{});
                EXPECT_TRUE(doc.grid().IsLoaded());
                EXPECT_EQ(doc.grid().utmZone, c.zone);
            } else {
                EXPECT_EQ(prompter.MessageTexts(),
                          (Messages{"Not a valid RVK file.", "Loading DEM data failed"}));
                EXPECT_FALSE(doc.grid().IsLoaded());
            }
            std::vector<std::string> left;
            for (const auto& e : fs::directory_iterator(tmp.path()))
                if (e.path() != file) left.push_back(e.path().filename().string());
            EXPECT_EQ(left, std::vector<std::string>{});
        }
        // Merge DEM, into the UTM grid of zone 32.
        if (!c.merges) continue;
        const Outcome o = MergeInto(base, "input.rvk", bytes);
        if (c.reads) {
            Check(o, {{}, true, 500, 500, kMiB}, base);
            EXPECT_EQ(o.grid.At(166, 166), 700.0f);
        } else {
            Check(o, {{"Not a valid RVK file.", kFailed}, false, 500, 500, kMiB}, base);
        }
    }
}

// ----------------------------------------------------------------------- MICRODEM

std::string Microdem(std::int32_t west, std::int32_t south, int zone, char hemisphere,
                     int side = 2) {
    fixtures::MicrodemFixture f;
    f.columns = f.rows = static_cast<std::int16_t>(side);
    f.xSpacing = f.ySpacing = static_cast<std::int8_t>(kSpacing);
    f.west = west;
    f.south = south;
    f.zone = static_cast<std::int8_t>(zone);
    f.hemisphere = hemisphere;
    f.samples.assign(static_cast<std::size_t>(side) * side, 700);
    // The DEM road reads 512 bytes before it looks at the format: 800 bytes in all.
    std::string bytes = fixtures::MicrodemBytes(f);
    bytes.resize(std::max<std::size_t>(bytes.size(), 800), '\0');
    return bytes;
}

TEST(MergeWidening, MicrodemRoad) {
    const ElevationGrid base = UtmBase();
    // 300 m south of the equator: the grid would reach from there to 315 km north of it.
    const std::string ask =
        "Merging this file would make the DEM 500 x 10510 samples (20 MB), most of them "
        "empty.\nMerge it anyway?";
    const MergeCase cases[] = {
        {"a southern file 300 m south of the equator, declined",
         Microdem(505000, 9999700, kZone, 'S'),
         plat::Answer::No,
         {{ask, kAborting, kFailed}, false, 500, 500, kMiB}},
        {"a southern file 300 m south of the equator, confirmed",
         Microdem(505000, 9999700, kZone, 'S'),
         plat::Answer::Yes,
         {{ask}, true, 500, 10510, 21 * kMiB, 500u * 10510u * 4u}},
        {"beside the grid to the east",
         Microdem(515000, 300000, kZone, 'N'),
         plat::Answer::No,
         {{}, true, 503, 500, 2 * kMiB}},
        {"zone 33 carrying zone 32's numbers, 670 km east",
         Microdem(505000, 300000, 33, 'N'),
         plat::Answer::No,
         {{"Merging this file would make the DEM 22441 x 500 samples (43 MB), most of them "
           "empty.\nMerge it anyway?",
           kAborting, kFailed},
          false,
          500,
          500,
          kMiB}},
        {"a northing beyond the pole",
         Microdem(505000, 10100000, kZone, 'N'),
         plat::Answer::No,
         {{kOffTheEarth, kAborting, kFailed}, false, 500, 500, kMiB}},
        {"a northing south of the south pole",
         Microdem(505000, -10100000, kZone, 'N'),
         plat::Answer::No,
         {{kOffTheEarth, kAborting, kFailed}, false, 500, 500, kMiB}},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.what);
        Check(MergeInto(base, "input.dem", c.bytes, c.answer), c.want, base);
    }
}

// --------------------------------------------------------------------------- USGS

std::string Usgs(double west, double south, int zone, int side = 3) {
    return fixtures::UsgsDemBytes(fixtures::UsgsGridFixture(
        1, zone, west, south, kSpacing, kSpacing, side, side, [](int, int) { return 700; }));
}

TEST(MergeWidening, UsgsRoad) {
    const ElevationGrid base = UtmBase();
    const MergeCase cases[] = {
        {"400 km north, declined",
         Usgs(505000, 715000, kZone),
         plat::Answer::No,
         {{"Merging this file would make the DEM 500 x 13836 samples (26 MB), most of them "
           "empty.\nMerge it anyway?",
           kAborting, kFailed},
          false,
          500,
          500,
          kMiB}},
        {"beside the grid to the north",
         Usgs(505000, 315000, kZone),
         plat::Answer::No,
         {{}, true, 500, 503, 2 * kMiB}},
        {"a northing beyond the pole",
         Usgs(505000, 10100000, kZone),
         plat::Answer::No,
         {{kOffTheEarth, kAborting, kFailed}, false, 500, 500, kMiB}},
        {"a northing south of the south pole",
         Usgs(505000, -10100000, kZone),
         plat::Answer::No,
         {{kOffTheEarth, kAborting, kFailed}, false, 500, 500, kMiB}},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.what);
        Check(MergeInto(base, "input.dem", c.bytes, c.answer), c.want, base);
    }
}

// --------------------------------------------------------------------------- SDTS

// A transfer of 3 x 3 cells of 30 m in zone 32 whose south-west cell lies at (x, y),
// packed in a tar archive.
std::string SdtsTransfer(double x, double y) {
    TempFolder scratch;
    sdts_test::DemFixture d;
    d.rows = d.columns = 3;
    d.zone = "32";
    d.heights.assign(9, 700.0f);
    d.firstCell.reset();  // the quadrangle's corners place the raster
    d.corners = {{{x, y}, {x, y + 60}, {x + 60, y + 60}, {x + 60, y}}};
    sdts_test::WriteDem(scratch.path(), d);
    std::vector<fixtures::TarMember> members;
    for (const auto& e : fs::directory_iterator(scratch.path())) {
        std::ifstream in(e.path(), std::ios::binary);
        members.emplace_back(e.path().filename().string(),
                             std::string(std::istreambuf_iterator<char>(in), {}));
    }
    return fixtures::TarArchive(members);
}

TEST(MergeWidening, SdtsRoad) {
    const ElevationGrid base = UtmBase();
    const MergeCase cases[] = {
        {"400 km north, declined",
         SdtsTransfer(505000, 715000),
         plat::Answer::No,
         {{"Merging this file would make the DEM 500 x 13836 samples (26 MB), most of them "
           "empty.\nMerge it anyway?",
           kAborting, kFailed},
          false,
          500,
          500,
          kMiB}},
        {"beside the grid to the north",
         SdtsTransfer(505000, 315000),
         plat::Answer::No,
         {{}, true, 500, 503, 2 * kMiB}},
        {"a northing beyond the pole",
         SdtsTransfer(505000, 10100000),
         plat::Answer::No,
         {{kOffTheEarth, kAborting, kFailed}, false, 500, 500, kMiB}},
        {"a northing of 440,000 km",
         SdtsTransfer(505000, 440000000),
         plat::Answer::No,
         {{kOffTheEarth, kAborting, kFailed}, false, 500, 500, kMiB}},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.what);
        Check(MergeInto(base, "input.sdts.tar", c.bytes, c.answer), c.want, base);
    }
}

// ---------------------------------------------------------------------------- XYZ

// Three columns of three points 30 m apart from (x, y), in the grid's units (the file
// says nothing of its frame). Named .txt: read as XYZ text without the unit question.
std::string Xyz(double x, double y) {
    std::string text;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            text += std::to_string(x + 30 * i) + " " + std::to_string(y + 30 * j) + " 700\n";
    return text;
}

TEST(MergeWidening, XyzRoad) {
    const ElevationGrid base = UtmBase();
    const MergeCase cases[] = {
        {"400 km north, declined",
         Xyz(505000, 715000),
         plat::Answer::No,
         {{"Merging this file would make the DEM 500 x 13836 samples (26 MB), most of them "
           "empty.\nMerge it anyway?",
           kFailed},
          false,
          500,
          500,
          kMiB}},
        {"beside the grid to the north",
         Xyz(505000, 315000),
         plat::Answer::No,
         {{}, true, 500, 503, 2 * kMiB}},
        {"a northing beyond the pole",
         Xyz(505000, 10100000),
         plat::Answer::No,
         {{kOffTheEarth, kFailed}, false, 500, 500, kMiB}},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.what);
        Check(MergeInto(base, "points.txt", c.bytes, c.answer), c.want, base);
    }
}

// ---------------------------------------------------------------------------- SRTM

// A geographic grid knows no earth test of this kind, but widens by the same rule: a
// tile with a tile's gap from the grid, corner to corner, would make a grid seven
// ninths empty; one that touches the grid's corner, half.
TEST(MergeWidening, SrtmRoad) {
    const ElevationGrid base = GeographicBase(-122, 45);
    const std::string tile = fixtures::HgtBytes(1201, [](int, int) { return std::int16_t{700}; });
    const struct Case {
        const char* name;
        MergeCase merge;
    } cases[] = {
        {"N47W120.hgt",
         {"a tile's gap away, corner to corner",
          tile,
          plat::Answer::No,
          {{"Merging this file would make the DEM 3601 x 3601 samples (49 MB), most of them "
            "empty.\nMerge it anyway?",
            kFailed},
           false,
           1201,
           1201,
           6 * kMiB}}},
        {"N46W121.hgt",
         {"touching the grid's corner", tile, plat::Answer::No, {{}, true, 2401, 2401, 23 * kMiB}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.merge.what);
        Check(MergeInto(base, c.name, c.merge.bytes, c.merge.answer), c.merge.want, base);
    }
}

}  // namespace
}  // namespace ravok
