// A route's tiles on disk: the scan, sample loading and texture use counts, with names
// spelt as Windows copies leave them.
#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "editor/model/heights/height_samples.h"
#include "editor/model/log/log_file.h"
#include "editor/model/terrain/terrain_file_reader.h"
#include "editor/model/terrain/tile_list.h"
#include "editor/model/textures/texture_record.h"
#include "platform/files.h"
#include "tests/editor/model/terrain/terrain_test_support.h"
#include "tools/fixtures/images/ace_writer.h"
#include "tools/fixtures/images/demo_textures.h"
#include "tools/fixtures/installation/msts_installation.h"
#include "tools/fixtures/installation/terrain_file_writer.h"
#include "tools/fixtures/installation/tile_names.h"

namespace tilvane {
namespace {

using namespace terrain_test;

// Every tile here has 8 samples a side, so a complete height file is 2 × 64 = 128 bytes and a
// complete shading file 64 bytes.
constexpr int kGrid = 8;

// The cast to unsigned char keeps std::toupper defined for bytes above 127; the result spells
// names as a Windows copy leaves them.
std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return s;
}

// Each sample is two bytes, low byte first. For example, 999 is written as 0xE7, 0x03, and the
// default count of 64 samples gives 128 bytes.
std::vector<std::uint8_t> Heights(std::uint16_t value, std::size_t count = kGrid * kGrid) {
    std::vector<std::uint8_t> b;
    for (std::size_t i = 0; i < count; ++i)
        b.insert(b.end(), {std::uint8_t(value), std::uint8_t(value >> 8)});
    return b;
}

// A 4 × 4 image at 3 bytes a pixel needs 48 bytes. Only the red byte of each pixel is set, so a
// loaded texture reads back as Rgb(r, 0, 0).
fixtures::RgbImage Plain(std::uint8_t r) {
    fixtures::RgbImage image;
    image.width = image.height = 4;
    image.rgb.assign(48, 0);
    for (std::size_t i = 0; i < 48; i += 3) image.rgb[i] = r;
    return image;
}

// A route folder as copied from Windows: "TILES" and "TERRTEX" in capitals, height and
// shading files in capitals, terrain files in lower case, textures in capitals.
class Route {
public:
    // Each fixture instance builds one fresh route, and its files stay for the whole test,
    // including any files a test adds.
    Route() {
        // Three tiles in a row; the middle one has a damaged terrain file.
        for (int i = 0; i < 3; ++i)
            names_.push_back(
                fixtures::EncodeTileName(100 + i, 50, 1, fixtures::TileKind::Standard));
        fixtures::TerrainFileLayout layout;
        // With floor 100 and scale 0.5, a height sample of 10 comes out as 100 + 10 × 0.5 = 105,
        // as the mixed-case test checks.
        layout.gridCount = kGrid;
        layout.floor = 100;
        layout.scale = 0.5f;
        layout.textures = {"grass.ace", "rock.ace"};
        // Tiles 0, 1 and 2 get heights of 10, 20 and 30, and every shading byte is 7.
        for (int i = 0; i < 3; ++i) {
            WriteBytes(Tiles() / (Upper(names_[i]) + "_Y.RAW"),
                       Heights(std::uint16_t(10 * (i + 1))));
            WriteBytes(Tiles() / (Upper(names_[i]) + "_N.RAW"),
                       std::vector<std::uint8_t>(kGrid * kGrid, 7));
            auto t = fixtures::EncodeTerrainFile(layout);
            // The middle tile's file is cut short by ten bytes.
            if (i == 1) t.erase(t.end() - std::min<std::ptrdiff_t>(10, std::ssize(t)), t.end());
            // Only the terrain files keep the lower-case spelling, so the scan must pair them with
            // the capitalised height and shading files.
            WriteBytes(Tiles() / (names_[i] + ".t"), t);
        }
        const auto ace = [](std::uint8_t r) {
            return fixtures::EncodeAce(Plain(r), fixtures::AceLayout::Rgb24);
        };
        // The terrain file names "grass.ace" in lower case, so finding GRASS.ACE needs a
        // case-folding lookup. The Snow copy is red 250 and the summer copy red 10, which tells
        // apart which file a season loaded.
        WriteBytes(temp_.path() / "TERRTEX" / "GRASS.ACE", ace(10));
        WriteBytes(temp_.path() / "TERRTEX" / "Snow" / "GRASS.ACE", ace(250));
        WriteBytes(temp_.path() / "TERRTEX" / "rock.ace", ace(90));
        // microtex.ace is missing, as in many routes.
    }
    fs::path Tiles() const { return temp_.path() / "TILES"; }
    const fs::path& Folder() const { return temp_.path(); }
    // The name as encoded, in the encoder's own letter case.
    const std::string& Name(int i) const { return names_[std::size_t(i)]; }

private:
    TempFolder temp_;
    std::vector<std::string> names_;
};

class TerrainRoute : public ::testing::Test {
protected:
    // The log is pointed into the fixture's own folder so the scan's messages can be read back,
    // and TearDown restores the saved path for later tests.
    void SetUp() override {
        savedLog_ = LogFilePath();
        SetLogFilePath(log_.path() / "tilvane.log");
        CreateLogFile();
        // The bounds start at extremes so that the first tile the scan finds replaces them.
        minX_ = minZ_ = 1 << 30;
        maxX_ = maxZ_ = -(1 << 30);
        ASSERT_EQ(tiles_.Load(plat::ResolvePath(route_.Folder(), "tiles"), minX_, minZ_, maxX_,
                              maxZ_, textures_),
                  1);
    }
    void TearDown() override { SetLogFilePath(savedLog_); }

    // The tiles come in folder order; tile i lies at x = 100 + i.
    CTerrainTile& Tile(int i) {
        // The search goes by x because the scan's order follows the folder. On a miss it records a
        // failure and hands back the first tile so the test can go on.
        for (CTerrainTile& t : tiles_.tiles)
            if (t.x == 100 + i) return t;
        ADD_FAILURE() << "no tile " << i;
        return tiles_.tiles[0];
    }

    TempFolder log_;
    fs::path savedLog_;
    Route route_;
    CTileList tiles_;
    CTextureList textures_;
    int minX_, minZ_, maxX_, maxZ_;
};

TEST_F(TerrainRoute, ScanFindsEveryTileAndMarksTheDamagedOne) {
    ASSERT_EQ(tiles_.Count(), 3u);
    EXPECT_EQ(minX_, 100);
    // The maxima come out one past the last tile: the tiles lie at x 100–102 and z 50, yet maxX is
    // 103 and maxZ is 51.
    EXPECT_EQ(maxX_, 103);
    EXPECT_EQ(minZ_, 50);
    EXPECT_EQ(maxZ_, 51);
    EXPECT_TRUE(Tile(0).readable);
    EXPECT_FALSE(Tile(1).readable);
    EXPECT_TRUE(Tile(2).readable);
    // The tile takes its name from the capitalised sample files, while terrainFile keeps the
    // lower-case file found on disk.
    EXPECT_EQ(Tile(0).tileName, Upper(route_.Name(0)));
    EXPECT_EQ(fs::path(Tile(0).terrainFile).filename(), route_.Name(0) + ".t");
    const std::string log = [&] {
        auto b = ReadBytes(log_.path() / "tilvane.log");
        return std::string(b.begin(), b.end());
    }();
    // Only the damaged tile is logged; a readable tile's name must not appear at all.
    EXPECT_NE(log.find(route_.Name(1) + ".t not read"), std::string::npos) << log;
    EXPECT_EQ(log.find(route_.Name(0)), std::string::npos) << log;
    // Texture names compare exactly, only the file lookup folds case.
    EXPECT_NE(textures_.FindTexture("grass.ace"), nullptr);
    EXPECT_EQ(textures_.FindTexture("GRASS.ACE"), nullptr);
    // microtex.ace gets a record even though no file for it exists.
    EXPECT_EQ(textures_.Count(), 3u);  // grass, rock, microtex
}

// A tile whose files are there in two spellings (a copy from Windows beside the files
// it replaced) is one tile there: the list holds it once, read from the height file a
// lookup of the name finds, with its own terrain file, and the log names the height file
// passed over. A route without such twins logs nothing of the kind.
TEST_F(TerrainRoute, ATileInTwoSpellingsIsListedOnceAndTheLogNamesTheOther) {
    struct Case {
        const char* what;
        bool twins;
        std::size_t tiles;
        std::string logged;  // the line about the twin, "" for none
    };
    // The twin height file is the lower-case spelling beside the capitalised one.
    const std::string twinHeights = route_.Name(0) + "_y.raw";
    const std::string logLine = "Height file " + (route_.Tiles() / twinHeights).string() +
                                " passed over: " + Upper(route_.Name(0)) +
                                "_Y.RAW has the same name but for letter case and is read "
                                "instead\n";
    // The cases share one route, and the twin files are never removed, so "no twins" must run
    // before the case that adds them.
    const Case cases[] = {
        {"no twins", false, 3, ""},
        {"tile 0 in capitals and in lower case", true, 3, logLine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.twins) {
            // The twin holds 999 rather than 10, so its contents differ from the file the tile
            // should be read from.
            WriteBytes(route_.Tiles() / twinHeights, Heights(999));
            fs::copy_file(route_.Tiles() / (route_.Name(0) + ".t"),
                          route_.Tiles() / (Upper(route_.Name(0)) + ".t"));
        }
        // The folder is listed before and after the scan to show that the scan renames, deletes
        // and writes nothing in it.
        std::vector<std::string> before;
        for (const auto& e : fs::directory_iterator(route_.Tiles()))
            before.push_back(e.path().filename().string());
        std::sort(before.begin(), before.end());
        CreateLogFile();
        CTileList tiles;
        CTextureList textures;
        int minX = 1 << 30, minZ = 1 << 30, maxX = -(1 << 30), maxZ = -(1 << 30);
        tiles.Load(plat::ResolvePath(route_.Folder(), "tiles"), minX, minZ, maxX, maxZ, textures);
        EXPECT_EQ(tiles.Count(), c.tiles);
        std::size_t atTile0 = 0;
        for (const CTerrainTile& t : tiles.tiles) {
            if (t.x != 100) continue;
            ++atTile0;
            EXPECT_EQ(fs::path(t.heightFile).filename(), Upper(route_.Name(0)) + "_Y.RAW");
            // With twins present, the tile's terrain file is the capitalised copy, even though the
            // lower-case original is still there.
            EXPECT_EQ(fs::path(t.terrainFile).filename(),
                      (c.twins ? Upper(route_.Name(0)) : route_.Name(0)) + ".t");
        }
        EXPECT_EQ(atTile0, 1u) << "one tile at the place";
        std::ifstream in(log_.path() / "tilvane.log", std::ios::binary);
        const std::string log{std::istreambuf_iterator<char>(in), {}};
        if (c.logged.empty())
            EXPECT_EQ(log.find("passed over"), std::string::npos) << log;
        else
            EXPECT_NE(log.find("\n" + c.logged), std::string::npos) << log;
        std::vector<std::string> after;
        for (const auto& e : fs::directory_iterator(route_.Tiles()))
            after.push_back(e.path().filename().string());
        std::sort(after.begin(), after.end());
        EXPECT_EQ(after, before) << "the folder is as it was";
    }
}

TEST_F(TerrainRoute, SamplesAndTexturesLoadThroughMixedCaseNames) {
    CTerrainTile& tile = Tile(0);
    // The snow season must pick the Snow subfolder's GRASS.ACE through case-folding lookups.
    ASSERT_TRUE(LoadSamples(tile, route_.Folder(), kSeasonSnow)) << tile.sampleProblem;
    EXPECT_TRUE(tile.loaded);
    EXPECT_EQ(tile.heights.size(), std::size_t(kGrid * kGrid));
    EXPECT_EQ(tile.normals[5], 7);
    // The point x = 100·2048 + 300, z = 51·2048 − 300 lies inside tile 0, near its northern edge.
    // Tile 0's samples are all 10, giving 100 + 10 × 0.5 = 105.
    EXPECT_DOUBLE_EQ(GetTerrainElevation(100 * 2048.0 + 300, 51 * 2048.0 - 300, tiles_),
                     100 + 10 * 0.5);
    CTextureRecord* grass = textures_.FindTexture("grass.ace");
    EXPECT_EQ(grass->status[kSeasonSnow], kTextureLoaded);
    EXPECT_EQ(grass->bitmap[kSeasonSnow].GetPixel(1, 1), plat::Rgb(250, 0, 0));
    // Only the season that was asked for is loaded.
    EXPECT_EQ(grass->status[kSeasonSummer], kTextureNotLoaded);
    // rock.ace has no snow version; microtex.ace is missing everywhere.
    EXPECT_EQ(textures_.FindTexture("rock.ace")->status[kSeasonSnow], kTextureMissing);
    EXPECT_EQ(textures_.FindTexture("microtex.ace")->status[kSeasonSnow], kTextureMissing);

    // Tile 1's terrain file is cut short, so its samples never load.
    EXPECT_FALSE(LoadSamples(Tile(1), route_.Folder(), kSeasonSnow));
    EXPECT_FALSE(Tile(1).loaded);
}

TEST_F(TerrainRoute, UseCountsReturnToTheirStartAfterLoadAndUnloadCycles) {
    CTextureRecord* grass = textures_.FindTexture("grass.ace");
    CTextureRecord* rock = textures_.FindTexture("rock.ace");
    // The palette shifts rock's use count by kPaletteOffset, so rock's expected counts below carry
    // that offset.
    rock->PutInPalette();
    for (int cycle = 0; cycle < 3; ++cycle) {
        ASSERT_TRUE(LoadSamples(Tile(0), route_.Folder(), kSeasonSummer));
        ASSERT_TRUE(LoadSamples(Tile(2), route_.Folder(), kSeasonSummer));
        // Loading a tile that is already loaded must not add uses a second time.
        ASSERT_TRUE(LoadSamples(Tile(2), route_.Folder(), kSeasonSummer));  // counted once
        // Each tile: grass in one DetailTerrain and one AlphaTerrain slot.
        EXPECT_EQ(grass->useCount, 4);
        EXPECT_EQ(rock->useCount, 4 - kPaletteOffset);
        ReleaseTileTextures(Tile(0));
        // Releasing tile 0 drops grass to 2 uses, and it stays loaded while tile 2 still holds
        // them.
        EXPECT_EQ(grass->status[kSeasonSummer], kTextureLoaded);  // still used by tile 2
        ReleaseTileTextures(Tile(2));
        // Releasing a tile that is already released must not take uses away again, or the counts
        // would go below their start.
        ReleaseTileTextures(Tile(2));  // given back once only
        EXPECT_EQ(grass->useCount, 0);
        EXPECT_EQ(grass->status[kSeasonSummer], kTextureNotLoaded);
        EXPECT_TRUE(grass->bitmap[kSeasonSummer].Empty());
        EXPECT_EQ(rock->useCount, -kPaletteOffset);
        // rock keeps its bitmap at zero tile uses because the palette still holds it.
        EXPECT_EQ(rock->status[kSeasonSummer], kTextureLoaded);  // the palette keeps it
        EXPECT_FALSE(Tile(0).loaded);
        // A released tile gives its grids' memory back, not only their contents: panning
        // across a route must not keep every grid it passed.
        EXPECT_EQ(Tile(0).heights.capacity(), 0u);
        EXPECT_EQ(Tile(0).normals.capacity(), 0u);
    }
    rock->TakeOutOfPalette();
    EXPECT_EQ(rock->useCount, 0);
}

TEST_F(TerrainRoute, ATilesArraysLiveInItsListsArenaSizedAsTheFileDeclares) {
    const CTerrainTile& tile = Tile(0);
    // All of a tile's arrays must share the single arena its list provides.
    const std::shared_ptr<PatchArena> arena = tile.patches.get_allocator().Arena();
    ASSERT_NE(arena, nullptr);
    EXPECT_EQ(tile.shaders.get_allocator().Arena(), arena);
    // A capacity equal to the size shows each array was sized to the counts in the terrain file,
    // with no spare room.
    EXPECT_EQ(tile.shaders.capacity(), tile.shaders.size());
    for (const TerrainShader& shader : tile.shaders) {
        EXPECT_EQ(shader.slots.get_allocator().Arena(), arena);
        EXPECT_EQ(shader.uvCalcs.get_allocator().Arena(), arena);
        EXPECT_EQ(shader.slots.capacity(), shader.slots.size());
        EXPECT_EQ(shader.uvCalcs.capacity(), shader.uvCalcs.size());
    }
}

TEST_F(TerrainRoute, DroppingShadersGivesTheirUsesBack) {
    CTerrainTile& tile = Tile(0);
    CTextureRecord* rock = textures_.FindTexture("rock.ace");
    ASSERT_TRUE(LoadSamples(tile, route_.Folder(), kSeasonSummer));
    // Loading tile 0 alone gives rock 2 uses.
    EXPECT_EQ(rock->useCount, 2);
    // Pointing every patch at shader 0 leaves the shaders that only patches used without users, so
    // they can be dropped.
    for (TerrainPatch& p : tile.patches) p.shaderIndex = 0;
    tile.DropUnusedShaders();
    ASSERT_EQ(tile.ShaderCount(), 2);
    EXPECT_EQ(tile.shaders[1].name.utf8, "AlphaTerrain");
    EXPECT_EQ(tile.shaders[1].slots[0].fileName.utf8, "grass.ace");
    // Dropping those shaders gives rock's uses back and frees its bitmap.
    EXPECT_EQ(rock->useCount, 0);
    EXPECT_TRUE(rock->bitmap[kSeasonSummer].Empty());
    ReleaseTileTextures(tile);
    // A release after the drop must not subtract rock's uses a second time.
    EXPECT_EQ(rock->useCount, 0);
    EXPECT_EQ(textures_.FindTexture("grass.ace")->useCount, 0);
}

TEST_F(TerrainRoute, CountsPatchesByTheirMainTexture) {
    // Only tiles 0 and 2 are readable, and grass is the main texture of 128 patches in each.
    // Damaged tile 1 adds nothing.
    EXPECT_EQ(tiles_.CountTextureUses("grass.ace"), 256);   // two readable tiles, half each
    EXPECT_EQ(tiles_.CountTextureUses("microtex.ace"), 0);  // never a main texture
    // Texture names compare exactly, so a different letter case counts nothing.
    EXPECT_EQ(tiles_.CountTextureUses("Grass.ace"), 0);
    CTileList none;
    EXPECT_FALSE(IsTextureUnshared("grass.ace", tiles_, none));
    EXPECT_TRUE(IsTextureUnshared("microtex.ace", tiles_, none));
    // After this, one patch of tile 2 stays on shader 1 and every other patch is on shader 0,
    // which leaves rock.ace unshared.
    for (TerrainPatch& p : Tile(0).patches) p.shaderIndex = 0;
    for (TerrainPatch& p : Tile(2).patches) p.shaderIndex = 0;
    Tile(2).patches[9].shaderIndex = 1;
    EXPECT_TRUE(IsTextureUnshared("rock.ace", tiles_, none));
}

// Unlike the fixture tests, each case builds its own single tile at (0, 0).
TEST(TerrainRouteFiles, ShortOrMissingSampleFilesFailTheLoad) {
    struct Case {
        const char* name;
        std::size_t heightBytes, shadingBytes;  // SIZE_MAX: no file
        bool loads;
    };
    // 64 samples need 128 bytes of heights and 64 bytes of shading.
    const std::size_t full = kGrid * kGrid;
    const Case cases[] = {
        {"complete", 2 * full, full, true},
        {"longer files", 2 * full + 7, full + 3, true},
        {"short heights", 2 * full - 1, full, false},
        {"short shading", 2 * full, full - 1, false},
        {"no shading file: shaded from the heights", 2 * full, SIZE_MAX, true},
        {"no height file", SIZE_MAX, full, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder temp;
        const std::string name = fixtures::EncodeTileName(0, 0, 1, fixtures::TileKind::Standard);
        const fs::path tiles = temp.path() / "tiles";
        fixtures::TerrainFileLayout layout;
        layout.gridCount = kGrid;
        WriteBytes(tiles / (name + ".t"), fixtures::EncodeTerrainFile(layout));
        if (c.heightBytes != SIZE_MAX)
            WriteBytes(tiles / (name + "_y.raw"), std::vector<std::uint8_t>(c.heightBytes, 1));
        if (c.shadingBytes != SIZE_MAX)
            WriteBytes(tiles / (name + "_n.raw"), std::vector<std::uint8_t>(c.shadingBytes, 1));
        CTerrainTile tile;
        tile.tileName = name;
        // No scan runs here, so the height file's path is set by hand, as the scan would set it.
        tile.heightFile = tiles / (name + "_y.raw");
        ReadTerrainFile(tiles / (name + ".t"), tile);
        ASSERT_TRUE(tile.readable);
        // Files longer than needed still load. A missing shading file is derived from the heights,
        // but a missing height file fails the load.
        EXPECT_EQ(LoadSamples(tile, temp.path(), kSeasonSummer), c.loads);
        EXPECT_EQ(tile.loaded, c.loads);
        if (!c.loads) {
            EXPECT_TRUE(tile.heights.empty());
            EXPECT_TRUE(tile.normals.empty());
            EXPECT_FALSE(tile.sampleProblem.empty());
        }
    }
}

}  // namespace
}  // namespace tilvane

namespace tilvane {
namespace {

// The demo installation with terrain files from the fixture writer loads whole: every
// tile readable, its heights where the builder put them, its textures found.
TEST(TerrainRouteFiles, DemoInstallationLoads) {
    TempFolder temp;
    fixtures::InstallationOptions options = fixtures::DemoInstallationOptions();
    options.textureSide = 16;
    std::vector<std::string> names;
    for (const fixtures::GroundTexture& t : fixtures::DemoGroundTextures(16))
        names.push_back(t.fileName);
    // The terrain files come from the fixture writer, which is given the demo's ground texture
    // names.
    options.terrainFiles = fixtures::MakeTerrainFileWriter(names, 1300, 3000);
    fixtures::Installation built;
    std::string error;
    ASSERT_TRUE(fixtures::BuildInstallation(temp.path(), options, built, error)) << error;

    struct Set {
        const char* folder;
        const std::vector<fixtures::TileSamples>* samples;
    };
    // One texture list serves both folders, so the checks after the loop cover textures used by
    // either.
    CTextureList textures;
    // Both the near tiles and the distant tiles are loaded and compared against the samples the
    // builder recorded for each.
    for (const Set& set : {Set{"tiles", &built.tiles}, Set{"lo_tiles", &built.distantTiles}}) {
        SCOPED_TRACE(set.folder);
        CTileList list;
        int minX = 1 << 30, minZ = 1 << 30, maxX = -(1 << 30), maxZ = -(1 << 30);
        ASSERT_EQ(list.Load(plat::ResolvePath(built.routeFolder, set.folder), minX, minZ, maxX,
                            maxZ, textures),
                  1);
        ASSERT_EQ(list.Count(), set.samples->size());
        for (CTerrainTile& tile : list.tiles) {
            ASSERT_TRUE(tile.readable) << tile.problem;
            ASSERT_TRUE(LoadSamples(tile, built.routeFolder, kSeasonSummer)) << tile.sampleProblem;
        }
        for (const fixtures::TileSamples& s : *set.samples) {
            // The spacing between samples is the tile's width divided by its grid. For example, a
            // tile of size 1 with 256 samples a side gives 2048 / 256 = 8 units.
            const double spacing = s.size * 2048.0 / s.gridCount;
            // Every 7th row and every 5th column are checked, which spreads the checks over the
            // grid without testing every sample.
            for (int r = 0; r < s.gridCount; r += 7)
                for (int c = 0; c < s.gridCount; c += 5) {
                    const double x = s.x * 2048.0 + c * spacing,
                                 z = (s.z + s.size) * 2048.0 - r * spacing;
                    double sx, sz;
                    EXPECT_NEAR(GetTerrainSample(x, z, list, 0, 0, &sx, &sz), s.Elevation(c, r),
                                1e-3);
                    // Each query lies exactly on a grid point, so the sample's reported position
                    // must equal the query.
                    EXPECT_DOUBLE_EQ(sx, x);
                    EXPECT_DOUBLE_EQ(sz, z);
                }
        }
    }
    for (const std::string& name : names) {
        CTextureRecord* record = textures.FindTexture(name);
        // A name may have no record if no tile used it, and only the textures that were found must
        // have loaded.
        if (record != nullptr) {
            EXPECT_EQ(record->status[kSeasonSummer], kTextureLoaded) << name;
        }
    }
    EXPECT_NE(textures.FindTexture(names[0]), nullptr);
}

}  // namespace
}  // namespace tilvane
