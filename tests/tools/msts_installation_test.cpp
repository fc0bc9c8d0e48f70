/*
 * Checks the fixture that builds a train-simulator installation folder, and the demo program that
 * wraps it. BuildInstallation takes a root folder and an InstallationOptions and fills an
 * Installation record (route folder, origin tile, markers, tiles, distant tiles, textures). The
 * tests compare the files on disk with that record. Text files are UTF-16 with a byte-order mark
 * and are probed by widening ASCII strings. Height files are read back through FileElevation and
 * compared with the landscape and across tile borders. Other tests turn options off, reject bad
 * options, and run the demo tool as a separate process.
 */
#include "tools/fixtures/installation/msts_installation.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "texture_reader/pellux.h"
#include "tools/fixtures/images/bmp_file.h"

#include "tools_test_support.h"

namespace {

namespace fs = std::filesystem;
using fixtures::Installation;
using fixtures::InstallationOptions;
using fixtures::TileSamples;
using tools_test::ReadBytes;
using tools_test::RunProgram;
using tools_test::TempDir;

// Both programs are taken from the build tree; the converter is handed to the fixture through
// SmallOptions.
const fs::path kMakeace = PROJECT_BINARY_DIR "/tools/makeace";
const fs::path kMakeDemo = PROJECT_BINARY_DIR "/tools/make-demo-msts";

// Widens ASCII to UTF-16 little-endian by following each byte with a zero, so "ab" becomes 'a', 0,
// 'b', 0; non-ASCII text would not come out right.
std::string Utf16(const std::string& ascii) {
    std::string out;
    for (char c : ascii) {
        out.push_back(c);
        out.push_back('\0');
    }
    return out;
}

// Bytes of a file after its byte-order mark, which must be FF FE.
std::string UnicodeBody(const fs::path& file) {
    const std::vector<std::uint8_t> bytes = ReadBytes(file);
    EXPECT_GE(bytes.size(), 2u) << file;
    // An empty body after a failed expectation keeps the callers from indexing into a short file.
    if (bytes.size() < 2) return {};
    EXPECT_EQ(bytes[0], 0xFF) << file;
    EXPECT_EQ(bytes[1], 0xFE) << file;
    return std::string(bytes.begin() + 2, bytes.end());
}

bool Contains(const std::string& body, const std::string& ascii) {
    return body.find(Utf16(ascii)) != std::string::npos;
}

InstallationOptions SmallOptions() {
    InstallationOptions o = fixtures::DemoInstallationOptions();
    // Small textures keep the conversions quick: 16 × 16 pixels at 48 bytes per row, so the
    // library reports 54 + 768 = 822 bytes.
    o.textureSide = 16;
    o.converter = kMakeace;
    return o;
}

Installation Build(const fs::path& root, const InstallationOptions& o) {
    Installation inst;
    std::string error;
    // The failure is recorded with EXPECT, not ASSERT, so the test goes on and later checks report
    // what is missing.
    EXPECT_TRUE(fixtures::BuildInstallation(root, o, inst, error)) << error;
    return inst;
}

// Heights as stored in a tile's "_y.raw": north row first, west column first.
double FileElevation(const std::vector<std::uint8_t>& file, const TileSamples& t, int c, int r) {
    // Samples are 16-bit little-endian in row-major order, gridCount per row; with gridCount 256,
    // column 3 of row 1 starts at byte (256 + 3) × 2 = 518.
    const std::size_t at = (std::size_t(r) * std::size_t(t.gridCount) + std::size_t(c)) * 2;
    // Since << binds tighter than |, the high byte is shifted before it is combined; the raw value
    // is then scaled and offset by the tile's floor.
    return double(file[at] | file[at + 1] << 8) * t.scale + t.floor;
}

TEST(MstsInstallation, HasTheFilesTheProgramsLookFor) {
    TempDir dir;
    const Installation inst = Build(dir.path(), SmallOptions());
    const fs::path route = dir / "Routes/Demo";
    EXPECT_EQ(inst.routeFolder, route);

    EXPECT_TRUE(fs::is_regular_file(dir / "train.exe"));
    const fs::path converter = dir / "utils/makeace.exe";
    ASSERT_TRUE(fs::is_regular_file(converter));
    // The converter must be executable, since the editor starts it as a program.
    EXPECT_EQ(::access(converter.c_str(), X_OK), 0);
    // That size would make the editor leave out "-zlib".
    EXPECT_NE(fs::file_size(converter), 155648u);
    EXPECT_TRUE(fs::is_directory(route / "td"));

    const std::string tsection = UnicodeBody(dir / "global/tsection.dat");
    EXPECT_EQ(tsection.find(Utf16("SIMISA@@@@@@@@@@JINX0")), 0u);
    EXPECT_TRUE(Contains(tsection, "TrackSections ( 5"));
    EXPECT_TRUE(Contains(tsection, "TrackShapes ( 3"));

    const std::string trk = UnicodeBody(route / "Demo.trk");
    EXPECT_EQ(trk.find(Utf16("SIMISA@@@@@@@@@@JINX0")), 0u);
    EXPECT_TRUE(Contains(trk, "Tr_RouteFile ("));
    EXPECT_TRUE(Contains(trk, "FileName ( Demo )"));
    EXPECT_TRUE(Contains(trk, "RouteStart ( " + std::to_string(inst.originTileX) + " " +
                                  std::to_string(inst.originTileZ) + " "));
    EXPECT_TRUE(Contains(trk, "Mountains ( 00000000 )"));

    // Markers: the header line with a lone LF, then one record per marker, each inside
    // the route's tiles.
    const std::string mkr = UnicodeBody(route / "Demo.mkr");
    EXPECT_EQ(mkr.find(Utf16("SIMISA@@@@@@@@@@JINX0I0t______\n")), 0u);
    ASSERT_GE(inst.markers.size(), 4u);
    for (const auto& m : inst.markers) {
        // Each marker record ends in CR LF, unlike the header line's lone LF.
        EXPECT_TRUE(Contains(mkr, " " + m.name + " 2 ) \r\n")) << m.name;
        // Every marker must fall in the 2 × 2 block from the origin tile, on both axes.
        const auto tile = fixtures::LatLongToTile(m.longitude, m.latitude);
        ASSERT_TRUE(tile);
        EXPECT_GE(tile->x, inst.originTileX) << m.name;
        EXPECT_LT(tile->x, inst.originTileX + 2) << m.name;
        EXPECT_GE(tile->z, inst.originTileZ) << m.name;
        EXPECT_LT(tile->z, inst.originTileZ + 2) << m.name;
    }

    // A 2 × 2 block of standard tiles, each with its two sample files.
    ASSERT_EQ(inst.tiles.size(), 4u);
    std::map<std::pair<int, int>, std::string> expected;
    for (int dz = 0; dz < 2; ++dz)
        for (int dx = 0; dx < 2; ++dx)
            expected[{inst.originTileX + dx, inst.originTileZ + dz}] = fixtures::EncodeTileName(
                inst.originTileX + dx, inst.originTileZ + dz, 1, fixtures::TileKind::Standard);
    for (const TileSamples& t : inst.tiles) {
        EXPECT_EQ(t.name, (expected[{t.x, t.z}]));
        // 131072 is 256 × 256 samples of two bytes each; the _n file holds one byte per sample of
        // the same grid.
        EXPECT_EQ(fs::file_size(route / "tiles" / (t.name + "_y.raw")), 131072u) << t.name;
        EXPECT_EQ(fs::file_size(route / "tiles" / (t.name + "_n.raw")), 65536u) << t.name;
    }
    // Distant-mountain tiles of 64 × 64 samples that hold the whole block.
    ASSERT_FALSE(inst.distantTiles.empty());
    for (const TileSamples& d : inst.distantTiles) {
        EXPECT_EQ(d.name[0], '_');
        // The same layout for a 64 × 64 grid: 8192 = 64 × 64 × 2 and 4096 = 64 × 64.
        EXPECT_EQ(fs::file_size(route / "lo_tiles" / (d.name + "_y.raw")), 8192u) << d.name;
        EXPECT_EQ(fs::file_size(route / "lo_tiles" / (d.name + "_n.raw")), 4096u) << d.name;
    }
    for (const TileSamples& t : inst.tiles)
        EXPECT_TRUE(std::any_of(inst.distantTiles.begin(), inst.distantTiles.end(), [&](auto& d) {
            // A distant tile covers d.size standard tiles eastward and northward from its own
            // corner.
            return d.x <= t.x && t.x < d.x + d.size && d.z <= t.z && t.z < d.z + d.size;
        })) << t.name;

    // Ground textures in both seasons, readable by the texture library.
    ASSERT_EQ(inst.textures.size(), 4u);
    for (const std::string& name : inst.textures)
        for (const fs::path& folder : {route / "terrtex", route / "terrtex/snow"}) {
            const fs::path ace = folder / name;
            EXPECT_EQ(_AceInitLoad(ace.c_str()), 54 + 16 * 3 * 16) << ace;
        }
}

// The stored heights are the landscape at the sample positions (row 0 on the north edge,
// column 0 on the west edge), so they meet the neighbouring tiles without a step.
TEST(MstsInstallation, HeightsRunOnAcrossTileBorders) {
    TempDir dir;
    const Installation inst = Build(dir.path(), SmallOptions());
    const fixtures::AlpineLandscape land(inst.originTileX * 2048.0, inst.originTileZ * 2048.0);
    // The pointers refer into inst.tiles, which outlives the map.
    std::map<std::pair<int, int>, std::pair<const TileSamples*, std::vector<std::uint8_t>>> tiles;
    for (const TileSamples& t : inst.tiles)
        tiles[{t.x, t.z}] = {&t, ReadBytes(inst.routeFolder / "tiles" / (t.name + "_y.raw"))};

    for (const auto& [where, tile] : tiles) {
        const TileSamples& t = *tile.first;
        const auto& file = tile.second;
        double lowest = 1e9;
        // Steps of 15 from 0 reach 255, so both edges of the tile are sampled along with its
        // interior.
        for (int r = 0; r < 256; r += 15)
            for (int c = 0; c < 256; c += 15) {
                const double expected =
                    land.Height(t.x * 2048.0 + c * 8, (t.z + 1) * 2048.0 - r * 8);
                EXPECT_NEAR(FileElevation(file, t, c, r), expected, t.scale + 1e-3)
                    << t.name << " column " << c << " row " << r;
            }
        for (int r = 0; r < 256; ++r)
            for (int c = 0; c < 256; ++c) {
                lowest = std::min(lowest, FileElevation(file, t, c, r));
                // A stored 0 would mean a missing height, so every sample is checked, not only the
                // sparse grid above.
                ASSERT_NE(file[std::size_t(r * 256 + c) * 2] |
                              file[std::size_t(r * 256 + c) * 2 + 1] << 8,
                          0)
                    << "0 means no height";
            }
        EXPECT_GT(lowest, 1000.0) << "an alpine valley, not sea level";

        // East neighbour: its column 0 follows this tile's column 255 by one spacing.
        if (auto east = tiles.find({t.x + 1, t.z}); east != tiles.end())
            for (int r = 0; r < 256; ++r) {
                const auto& e = east->second;
                const double inside =
                    FileElevation(file, t, 255, r) - FileElevation(file, t, 254, r);
                const double across =
                    FileElevation(e.second, *e.first, 0, r) - FileElevation(file, t, 255, r);
                const double next = FileElevation(e.second, *e.first, 1, r) -
                                    FileElevation(e.second, *e.first, 0, r);
                // The jump across the border may be at most twice the larger step on either side,
                // plus 0.1; steps of 3 and 2 allow a jump of up to 6.1.
                EXPECT_LE(std::fabs(across), 2 * std::max(std::fabs(inside), std::fabs(next)) + 0.1)
                    << t.name << " row " << r;
            }
        // North neighbour: its row 255 lies one spacing north of this tile's row 0.
        if (auto north = tiles.find({t.x, t.z + 1}); north != tiles.end())
            for (int c = 0; c < 256; ++c) {
                const auto& n = north->second;
                // Row 0 is the north edge, so the step inside is measured from row 0 toward row 1,
                // and the north tile's row 255 lies one spacing beyond.
                const double inside = FileElevation(file, t, c, 0) - FileElevation(file, t, c, 1);
                const double across =
                    FileElevation(n.second, *n.first, c, 255) - FileElevation(file, t, c, 0);
                const double next = FileElevation(n.second, *n.first, c, 254) -
                                    FileElevation(n.second, *n.first, c, 255);
                EXPECT_LE(std::fabs(across), 2 * std::max(std::fabs(inside), std::fabs(next)) + 0.1)
                    << t.name << " column " << c;
            }
    }

    // Distant-mountain samples that fall on standard samples carry the same height.
    const TileSamples& d = inst.distantTiles.front();
    // With d.size 2 the spacing would be 64 units, so every eighth standard sample lines up with a
    // distant one.
    const double spacing = d.size * 2048.0 / 64;
    const auto dmFile = ReadBytes(inst.routeFolder / "lo_tiles" / (d.name + "_y.raw"));
    int compared = 0;
    for (int r = 0; r < 64; ++r)
        for (int c = 0; c < 64; ++c) {
            const double wx = d.x * 2048.0 + c * spacing,
                         wz = (d.z + d.size) * 2048.0 - r * spacing;
            // Subtracting 0.01 puts a point on a tile's north edge into the tile below as row 0;
            // without it, wz = k × 2048 would pick tile k and row 256.
            const int tx = int(std::floor(wx / 2048)), tz = int(std::floor((wz - 0.01) / 2048));
            const auto t = tiles.find({tx, tz});
            if (t == tiles.end()) continue;
            const int sc = int((wx - tx * 2048.0) / 8), sr = int(((tz + 1) * 2048.0 - wz) / 8);
            // Any position that would land past the last row is skipped.
            if (sr > 255) continue;
            EXPECT_NEAR(FileElevation(dmFile, d, c, r),
                        FileElevation(t->second.second, *t->second.first, sc, sr),
                        d.scale + t->second.first->scale + 1e-3);
            ++compared;
        }
    // At least one overlap must be found, or the comparison above would prove nothing.
    EXPECT_GT(compared, 0);
}

TEST(MstsInstallation, LeavesOutWhatIsNotAsked) {
    TempDir dir;
    InstallationOptions o;
    o.routeName = "Bare";
    o.tileX = -5000;
    o.tileZ = 14000;
    o.tilesEast = 1;
    o.tilesNorth = 1;
    // Every optional part is off, with a single 1 × 1 tile at negative x, so each missing file
    // shows which option left it out.
    o.textures = o.distantMountains = o.markers = o.trainExe = o.shadingFiles = false;
    o.mountainsRecord = false;
    std::vector<std::string> terrainCalls;
    // The replacement writer is called once for each tile with its folder. While it is set, the _n
    // file is not written but the _y file still is.
    o.terrainFiles = [&](const fs::path& folder, const TileSamples& t, std::string&) {
        terrainCalls.push_back(folder.filename().string() + "/" + t.name);
        return true;
    };
    const Installation inst = Build(dir.path(), o);
    const fs::path route = dir / "Routes/Bare";
    ASSERT_EQ(inst.tiles.size(), 1u);
    const std::string name =
        fixtures::EncodeTileName(-5000, 14000, 1, fixtures::TileKind::Standard);
    EXPECT_EQ(inst.tiles[0].name, name);
    EXPECT_TRUE(fs::exists(route / "tiles" / (name + "_y.raw")));
    EXPECT_FALSE(fs::exists(route / "tiles" / (name + "_n.raw")));
    EXPECT_EQ(terrainCalls, std::vector<std::string>{"tiles/" + name});
    EXPECT_FALSE(fs::exists(dir / "train.exe"));
    EXPECT_FALSE(fs::exists(dir / "utils"));
    EXPECT_FALSE(fs::exists(route / "lo_tiles"));
    EXPECT_FALSE(fs::exists(route / "terrtex"));
    EXPECT_FALSE(fs::exists(route / "Bare.mkr"));
    const std::string trk = UnicodeBody(route / "Bare.trk");
    EXPECT_TRUE(Contains(trk, "RouteStart ( -5000 14000 0 0 )"));
    EXPECT_FALSE(Contains(trk, "Mountains"));

    // A terrain-file writer that fails stops the build with its reason.
    o.terrainFiles = [](const fs::path&, const TileSamples&, std::string& error) {
        error = "disk full";
        return false;
    };
    Installation again;
    std::string error;
    EXPECT_FALSE(fixtures::BuildInstallation(dir.path(), o, again, error));
    EXPECT_EQ(error, "disk full");
}

TEST(MstsInstallation, RefusesSettingsThatReachOutOrOffTheGrid) {
    TempDir dir;
    const fs::path root = dir / "root";
    struct Case {
        const char* what;
        std::function<void(InstallationOptions&)> change;
    };
    const std::vector<Case> cases = {
        {"parent route", [](auto& o) { o.routeName = ".."; }},
        {"route with separator", [](auto& o) { o.routeName = "../outside"; }},
        {"route with backslash", [](auto& o) { o.routeName = "a\\b"; }},
        {"route with parenthesis", [](auto& o) { o.routeName = "a)b"; }},
        {"empty route", [](auto& o) { o.routeName = ""; }},
        {"no tiles", [](auto& o) { o.tilesEast = 0; }},
        {"off the grid", [](auto& o) { o.origin.reset(), o.tileX = 16383; }},
        {"bad distant size", [](auto& o) { o.distantTileSize = 4; }},
        {"bad texture size", [](auto& o) { o.textureSide = 100; }},
    };
    // Each case changes one setting of the working options. It must fail with a message, create no
    // root, and write nothing outside the root (such as via "../outside").
    for (const Case& c : cases) {
        InstallationOptions o = SmallOptions();
        c.change(o);
        Installation inst;
        std::string error;
        EXPECT_FALSE(fixtures::BuildInstallation(root, o, inst, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_FALSE(fs::exists(root)) << c.what;
        EXPECT_FALSE(fs::exists(dir / "outside")) << c.what;
    }
}

// The demo tool: builds, rebuilds its own demo cleanly, never touches anything else, and
// the converter it installs works.
TEST(MakeDemoMsts, BuildsRebuildsAndRefusesForeignFolders) {
    TempDir dir;
    const fs::path demo = dir / "demo";
    auto run = RunProgram(kMakeDemo, {demo.string()}, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_TRUE(fs::is_regular_file(demo / "Routes/Demo/Demo.trk"));
    EXPECT_TRUE(fs::is_regular_file(demo / "train.exe"));
    // The detail texture that every standard tile names beside its ground texture, in
    // both seasons, as the texture library reads it (128 × 128 pixels).
    for (const char* folder : {"terrtex", "terrtex/snow"}) {
        const fs::path ace = demo / "Routes/Demo" / folder / "microtex.ace";
        // 128 × 128 pixels at 384 bytes per row: 54 + 49152 = 49206.
        EXPECT_EQ(_AceInitLoad(ace.c_str()), 54 + 128 * 3 * 128) << ace;
    }

    // A stray file in the demo's own tiles folder shows whether a second run starts from scratch.
    tools_test::WriteBytes(demo / "Routes/Demo/tiles/stray_y.raw", {1});
    // The trailing slash checks that the same folder is recognised when the path is written
    // another way.
    run = RunProgram(kMakeDemo, {demo.string() + "/"}, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_FALSE(fs::exists(demo / "Routes/Demo/tiles/stray_y.raw")) << "rebuilt from scratch";
    EXPECT_TRUE(fs::is_regular_file(demo / "Routes/Demo/Demo.trk"));
    std::vector<std::string> siblings;
    for (const auto& e : fs::directory_iterator(dir.path()))
        siblings.push_back(e.path().filename());
    // Only the demo folder may remain next to it, so no working copies survive a rebuild.
    EXPECT_EQ(siblings, std::vector<std::string>{"demo"}) << "no working folders left behind";

    const fs::path foreign = dir / "mine";
    fs::create_directories(foreign);
    tools_test::WriteBytes(foreign / "notes.txt", {'h', 'i'});
    // A non-empty folder that is not a demo is refused and left exactly as it was.
    run = RunProgram(kMakeDemo, {foreign.string()}, dir.path());
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.errors.find("not empty"), std::string::npos) << run.errors;
    EXPECT_EQ(ReadBytes(foreign / "notes.txt"), (std::vector<std::uint8_t>{'h', 'i'}));
    EXPECT_FALSE(fs::exists(foreign / "Routes"));

    const fs::path empty = dir / "empty";
    fs::create_directories(empty);
    // An existing empty folder is accepted as a target.
    EXPECT_EQ(RunProgram(kMakeDemo, {empty.string()}, dir.path()).exitCode, 0);
    EXPECT_TRUE(fs::is_regular_file(empty / "global/tsection.dat"));

    // The installed converter turns a BMP into a texture the library reads.
    fixtures::BmpPixels picture{2, 2, {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9}};
    std::string error;
    ASSERT_TRUE(fixtures::WriteBmp24File(dir / "in.bmp", picture, error)) << error;
    const fs::path ace = demo / "Routes/Demo/terrtex/tilvane_0000.ace";
    run = RunProgram(demo / "utils/makeace.exe", {(dir / "in.bmp").string(), ace.string(), "-zlib"},
                     dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    // Width 2 is 6 bytes per row padded to 8, and two rows give 54 + 16 = 70.
    EXPECT_EQ(_AceInitLoad(ace.c_str()), 54 + 8 * 2);
}

}  // namespace
