// Files that claim far more than they hold, or that are built to cost: each reader
// refuses them with its message, or reads them, before it takes memory out of
// proportion to the file; their honest neighbours (other sizes, ratios, counts) still
// load. Every case goes through LoadElevationFile, as File Open does, and checks the
// literal messages, the result and the largest single allocation it made.
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "terrain_generator/input/archives/tar_extract.h"
#include "terrain_generator/input/file_open/elevation_dispatch.h"
#include "tests/support/allocation_probe.h"
#include "tests/terrain_generator/input/archives/zero_bomb.h"
#include "tests/terrain_generator/input/sdts/sdts_test_support.h"
#include "tools/fixtures/elevation/elevation_fixtures.h"
#include "tools/fixtures/elevation/tar_writer.h"

#include "elevation_reader_support.h"
#include "tiny_tiff_claiming.h"

namespace ravok {
namespace {

namespace fs = std::filesystem;
using testing::InFolder;
using testing::TempFolder;

constexpr std::size_t kMiB = std::size_t{1} << 20;

struct Outcome {
    int result = 0;
    std::vector<std::string> messages;
    std::size_t largest = 0;  // bytes of the largest single allocation (0: not measured)
    bool measured = false;
    ElevationGrid grid;
};

// Loads `file` as File Open does, from `folder` as the current folder.
Outcome Load(const fs::path& folder, const fs::path& file) {
    InFolder in(folder);
    plat::ScriptedPrompter prompter([](const std::string&) {});
    CRavok2Doc doc(prompter);
    plat::RecordingProgress progress;
    Outcome o;
    {
        test_support::LargestAllocation largest;
        o.result = LoadElevationFile(file, doc, progress, {});
        o.measured = largest.Measured();
        o.largest = largest.Bytes();
    }
    o.messages = prompter.MessageTexts();
    o.grid = doc.grid();
    return o;
}

// What a load left in its folder besides the input: nothing, or it is named.
std::vector<std::string> LeftBehind(const fs::path& folder, const fs::path& input) {
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename() != input.filename()) left.push_back(e.path().filename().string());
    return left;
}

using Messages = std::vector<std::string>;

void ExpectBounded(const Outcome& o, std::size_t bound) {
    if (o.measured) {
        EXPECT_LT(o.largest, bound) << "largest allocation " << o.largest;
    }
}

// ---------------------------------------------------------------------------- GeoTIFF

// A GeoTIFF of `side` x `side` samples of one value, as libtiff writes it with DEFLATE:
// an honest file that compresses about a thousand times.
std::string FlatDeflateTiff(const TempFolder& tmp, std::uint32_t side) {
    fixtures::GeoTiffFixture f;
    f.width = f.length = side;
    f.pixelScale = {1.0 / 3600, 1.0 / 3600, 0};
    f.tiepoint = {0, 0, 0, -106.0, 40.0, 0};
    f.compression = 8;
    f.rowsPerStrip = 64;
    f.value = [](std::uint32_t, std::uint32_t) { return 250.0f; };
    const fs::path file = tmp / "flat_source.tif";
    EXPECT_TRUE(fixtures::WriteGeoTiff(file, f));
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(file);
    return bytes;
}

TEST(HostileClaims, GeoTiffStripsMustHoldTheRasterTheyClaim) {
    TempFolder tmp;
    const struct Case {
        const char* what;
        std::string bytes;
        bool loads;
    } cases[] = {
        // Strips that at DEFLATE's best ratio could hold a quarter of the raster or less.
        {"262 KB of DEFLATE claiming 16383 x 16383",
         tiny_tiff::TinyTiffClaiming(16383, 8, false, 262144), false},
        {"66 KB of DEFLATE claiming 8191 x 8191",
         tiny_tiff::TinyTiffClaiming(8191, 8, false, 66 * 1024), false},
        {"262 KB of LZW claiming 16383 x 16383",
         tiny_tiff::TinyTiffClaiming(16383, 5, false, 262144), false},
        {"LZW tiles of 1500 bytes, each claiming 256 KB",
         tiny_tiff::TinyTiffClaiming(16384, 5, true, 1500), false},
        {"PackBits strip of 262 KB claiming 8191 x 8191",
         tiny_tiff::TinyTiffClaiming(8191, 32773, false, 262144), false},
        // Within the ratio DEFLATE reaches, but the bytes are no DEFLATE data: refused
        // at the first band, before the grid is asked for.
        {"16 KB of non-DEFLATE claiming 2048 x 2048",
         tiny_tiff::TinyTiffClaiming(2048, 8, false, 16 * 1024), false},
        // Honest files of one value: a small one loads; one past the free allowance,
        // more than 160 times its size, is refused as built to cost.
        {"honest 1024 x 1024 of one value", FlatDeflateTiff(tmp, 1024), true},
        {"honest 4200 x 4200 of one value (70 MB of samples)", FlatDeflateTiff(tmp, 4200), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = tmp.Write("claims.tif", c.bytes);
        const Outcome o = Load(tmp.path(), file);
        if (c.loads) {
            EXPECT_EQ(o.result, 1);
            EXPECT_EQ(o.messages, Messages{});
            EXPECT_EQ(o.grid.columns, 1024);
            EXPECT_EQ(o.grid.At(1023, 0), 250.0f);
        } else {
            EXPECT_EQ(o.result, 0);
            EXPECT_EQ(o.messages, Messages{"Tiff load failure."});
            // Never the claimed raster: at most a band of scan lines.
            ExpectBounded(o, 17 * kMiB);
            EXPECT_TRUE(o.grid.samples.empty());
        }
        EXPECT_EQ(LeftBehind(tmp.path(), file), std::vector<std::string>{});
    }
}

// ------------------------------------------------------------------------------- SDTS

std::string SdtsTar(const TempFolder& tmp, std::int32_t rows, std::int32_t columns, int cells,
                    int emptyMembers = 0) {
    return sdts_test::ClaimingTransferTar(tmp / "transfer", rows, columns, cells, emptyMembers);
}

TEST(HostileClaims, SdtsRowsAndColumnsMustFitTheCellModule) {
    TempFolder tmp;
    const struct Case {
        const char* what;
        std::int32_t rows, columns;
        int cells;
        int emptyMembers;
        Messages messages;
    } cases[] = {
        {"16383 x 16383 claimed, 35 cells",
         16383,
         16383,
         35,
         0,
         {"The SDTS cell module is too short for the rows and columns the transfer claims.",
          "Aborting Processing"}},
        {"2000 x 2000 claimed, 35 cells",
         2000,
         2000,
         35,
         0,
         {"The SDTS cell module is too short for the rows and columns the transfer claims.",
          "Aborting Processing"}},
        {"1 x 35 claimed, 35 cells", 1, 35, 35, 0, {}},
        {"5 x 7 claimed, 35 cells", 5, 7, 35, 0, {}},
        {"1 x 35 behind 1900 empty members", 1, 35, 35, 1900, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file =
            tmp.Write("transfer.tar", SdtsTar(tmp, c.rows, c.columns, c.cells, c.emptyMembers));
        const Outcome o = Load(tmp.path(), file);
        EXPECT_EQ(o.messages, c.messages);
        EXPECT_EQ(o.result, c.messages.empty() ? 1 : 0);
        ExpectBounded(o, kMiB);
        if (o.result == 1) {
            EXPECT_EQ(o.grid.rows, c.rows);
            EXPECT_EQ(o.grid.columns, c.columns);
        } else {
            EXPECT_TRUE(o.grid.samples.empty());
        }
        EXPECT_EQ(LeftBehind(tmp.path(), file), std::vector<std::string>{});
    }
}

// Members the SDTS reader never opens are walked over, not written; the ones it opens
// are written whole.
TEST(HostileClaims, TarExtractionWritesOnlyTheMembersAsked) {
    TempFolder tmp;
    std::vector<fixtures::TarMember> members;
    for (int i = 0; i < 300; ++i) members.emplace_back("EMPTY" + std::to_string(i) + ".TXT");
    members.emplace_back("1234CATD.DDF", std::string(1000, 'c'));
    members.emplace_back("OTHER.DAT", std::string(700, 'o'));
    const fs::path archive = tmp.Write("a.tar", fixtures::TarArchive(members));
    for (const bool filtered : {true, false}) {
        SCOPED_TRACE(filtered ? "filtered" : "every member");
        const fs::path out = tmp / (filtered ? "filtered" : "all");
        fs::create_directory(out);
        std::FILE* f = std::fopen(archive.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        std::array<unsigned char, kTarBlockSize> header{};
        SdtsTarNames names;
        std::vector<std::string> written;
        const TarMemberFilter keep = [](const std::string& n) { return n == "1234CATD.DDF"; };
        EXPECT_EQ(
            ExtractTarMembers(f, header, out, names, &written, filtered ? keep : TarMemberFilter{}),
            TarResult::Ok);
        std::fclose(f);
        EXPECT_EQ(names.prefix, "1234");
        EXPECT_EQ(written.size(), filtered ? 1u : 302u);
        EXPECT_EQ(fs::file_size(out / "1234CATD.DDF"), 1000u);
        EXPECT_EQ(fs::exists(out / "OTHER.DAT"), !filtered);
    }
}

// ------------------------------------------------------------------------------- gzip

// One gzip member of `bytes` zero bytes.
std::string GzipZeros(std::size_t bytes) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY), Z_OK);
    std::vector<unsigned char> zeros(std::min<std::size_t>(bytes, kMiB), 0);
    std::string out;
    std::vector<unsigned char> chunk(64 * 1024);
    std::size_t left = bytes;
    int flush = Z_NO_FLUSH;
    do {
        const std::size_t n = std::min(left, zeros.size());
        left -= n;
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        z.next_in = zeros.data();
        z.avail_in = static_cast<uInt>(n);
        do {
            z.next_out = chunk.data();
            z.avail_out = static_cast<uInt>(chunk.size());
            deflate(&z, flush);
            out.append(reinterpret_cast<char*>(chunk.data()), chunk.size() - z.avail_out);
        } while (z.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&z);
    return out;
}

// `members` members of one MiB of zeros each: the trailer only tells the last one.
std::string GzipZeroMembers(int members) {
    const std::string one = GzipZeros(kMiB);
    std::string out;
    for (int i = 0; i < members; ++i) out += one;
    return out;
}

// A member of one MiB whose trailer says it expands to `stated` bytes.
std::string GzipStating(std::uint32_t stated) {
    std::string gz = GzipZeros(kMiB);
    for (int i = 0; i < 4; ++i) gz[gz.size() - 4 + i] = char((stated >> (8 * i)) & 0xFF);
    return gz;
}

TEST(HostileClaims, GzipExpandsNoFurtherThanItsReaderCouldTake) {
    TempFolder tmp;
    const std::string tooLarge =
        "The compressed file expands to more than an elevation file of its kind holds.";
    const std::string hgtTile = fixtures::HgtBytes(1201, [](int, int) { return std::int16_t(7); });
    std::string hgtGz;
    {
        // The tile as one member, compressed with zlib's own gzip writer.
        const fs::path raw = tmp.Write("tile.raw", hgtTile);
        const fs::path gz = tmp / "tile.gz";
        gzFile w = gzopen(gz.c_str(), "wb");
        ASSERT_NE(w, nullptr);
        gzwrite(w, hgtTile.data(), unsigned(hgtTile.size()));
        gzclose(w);
        std::ifstream in(gz, std::ios::binary);
        hgtGz.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        fs::remove(raw);
        fs::remove(gz);
    }
    const struct Case {
        const char* what;
        const char* name;
        std::string bytes;
        Messages messages;
    } cases[] = {
        {"a tile's worth past an SRTM tile's size",
         "N45W122.hgt.gz",
         GzipZeroMembers(27),
         {tooLarge}},
        // A trailer past the bound is expanded without a byte written: a lying one
        // shows as the damage it is.
        {"a trailer falsely stating 1 GiB for a DEM",
         "area.dem.gz",
         GzipStating(1u << 30),
         {"Error opening input DEM file"}},
        {"a trailer falsely stating 30 MB for a tile",
         "N45W122.hgt.gz",
         GzipStating(30000000u),
         {"Error opening input DEM file"}},
        {"80 MiB of zeros in 80 KB as a DEM", "area.dem.gz", GzipZeroMembers(80), {tooLarge}},
        // Honest trailers past the bound: expanded in memory only, up to the bound.
        {"1 GiB of zeros in one member of 1 MB as a DEM",
         "area.dem.gz",
         zero_bomb::GzipOfZeros(1024),
         {tooLarge}},
        {"30 MiB of zeros in one member as a tile",
         "N45W122.hgt.gz",
         zero_bomb::GzipOfZeros(30),
         {tooLarge}},
        {"4 GiB and 3 MiB of zeros, a trailer that wrapped",
         "area.dem.gz",
         zero_bomb::GzipOfZeros(4096 + 3),
         {tooLarge}},
        {"a 3-second tile", "N45W122.hgt.gz", hgtGz, {}},
        // Within the bound: the inner reader has its say.
        {"5 MiB of zeros as a DEM",
         "area.dem.gz",
         GzipZeroMembers(5),
         {"Not a MICRODEM file", "Aborting Processing"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = tmp.Write(c.name, c.bytes);
        const Outcome o = Load(tmp.path(), file);
        if (c.messages.size() == 2 && c.messages[0] == "Not a MICRODEM file") {
            // Whatever the MICRODEM reader says, it is its own refusal, not the bound's.
            ASSERT_FALSE(o.messages.empty());
            EXPECT_NE(o.messages.front(), tooLarge);
            EXPECT_EQ(o.messages.back(), "Aborting Processing");
            EXPECT_EQ(o.result, 0);
        } else {
            EXPECT_EQ(o.messages, c.messages);
            EXPECT_EQ(o.result, c.messages.empty() ? 1 : 0);
        }
        ExpectBounded(o, c.messages.empty() ? 8 * kMiB : kMiB);
        if (o.result == 1) {
            EXPECT_EQ(o.grid.At(0, 0), 7.0f);
        }
        EXPECT_EQ(LeftBehind(tmp.path(), file), std::vector<std::string>{});
        fs::remove(file);
    }
}

// A load that was killed left its folder behind; the next load removes it, and leaves
// the folders of runs still alive (and folders it does not know) alone.
TEST(HostileClaims, FoldersOfEndedRunsAreRemovedByTheNextLoad) {
    TempFolder tmp;
    // No process has an id this high (the kernel's limit is 4194304).
    const fs::path ended = tmp / "ravok_temp.999999999.AbC123";
    const fs::path alive = tmp / "ravok_temp.1.XyZ789";  // init never ends
    const fs::path other = tmp / "ravok_temp.Qw12Er";    // no process in its name
    for (const fs::path& f : {ended, alive, other}) {
        fs::create_directory(f);
        std::ofstream(f / "N45W122.hgt") << "partial";
    }
    const fs::path file = tmp.Write("N45W122.hgt.gz", GzipStating(30000000u));
    const Outcome o = Load(tmp.path(), file);
    EXPECT_EQ(o.result, 0);
    EXPECT_FALSE(fs::exists(ended));
    EXPECT_TRUE(fs::exists(alive / "N45W122.hgt"));
    EXPECT_TRUE(fs::exists(other / "N45W122.hgt"));
}

// -------------------------------------------------------------------------------- XYZ

std::string XyzText(const std::vector<std::array<double, 3>>& points) {
    std::string text;
    char line[96];
    for (const auto& p : points) {
        std::snprintf(line, sizeof line, "%.3f %.3f %.3f\n", p[0], p[1], p[2]);
        text += line;
    }
    return text;
}

TEST(HostileClaims, XyzDensityCountsCellsNotLines) {
    TempFolder tmp;
    const std::string invalid = "Invalid XYZ data format or order";
    // A column step for the spacing, then the body, then a far corner.
    auto file = [](std::vector<std::array<double, 3>> body, double corner) {
        std::vector<std::array<double, 3>> pts{{0, 0, 1}, {0, 10, 2}};
        pts.insert(pts.end(), body.begin(), body.end());
        pts.push_back({corner, corner, 3});
        return XyzText(pts);
    };
    auto repeated = [](int n, std::vector<std::array<double, 3>> cycle) {
        std::vector<std::array<double, 3>> out;
        for (int i = 0; i < n; ++i) out.push_back(cycle[std::size_t(i) % cycle.size()]);
        return out;
    };
    std::vector<std::array<double, 3>> line;  // one point in each of 60000 cells
    for (int i = 0; i < 60000; ++i) line.push_back({i * 10.0, 0, 5});
    const struct Case {
        const char* what;
        std::string text;
        bool loads;
    } cases[] = {
        {"one point repeated 60000 times, corner 10 km out",
         file(repeated(60000, {{0, 0, 9}}), 100000), false},
        {"two points taking turns 60000 times",
         file(repeated(60000, {{0, 0, 9}, {10, 10, 8}}), 100000), false},
        {"a point repeated within one cell", file(repeated(60000, {{1, 1, 9}, {2, 2, 8}}), 100000),
         false},
        // 60000 cells stand for 15 million: within the rule (600001 x 2 cells).
        {"a line of 60000 cells", file(line, 0) + "600000 10 4\n", true},
        {"one point repeated, corner inside the small-grid allowance",
         file(repeated(60000, {{0, 0, 9}}), 5000), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path path = tmp.Write("points.txt", c.text);
        const Outcome o = Load(tmp.path(), path);
        if (c.loads) {
            EXPECT_EQ(o.result, 1);
            EXPECT_EQ(o.messages, Messages{});
        } else {
            EXPECT_EQ(o.result, 0);
            EXPECT_EQ(o.messages, Messages{invalid});
            EXPECT_TRUE(o.grid.samples.empty());
            // The cell keys of the points, never a grid of the claimed size.
            ExpectBounded(o, 2 * kMiB);
        }
    }
}

}  // namespace
}  // namespace ravok
