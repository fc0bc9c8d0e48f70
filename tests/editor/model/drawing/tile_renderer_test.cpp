#include "editor/model/drawing/tile_renderer.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/model/drawing/patch_blitter.h"
#include "editor/model/heights/height_samples.h"
#include "editor/model/heights/shade_palette.h"
#include "editor/model/terrain/terrain_tile.h"
#include "editor/model/terrain/tile_list.h"
#include "editor/model/textures/texture_mapping.h"
#include "editor/model/textures/texture_record.h"
#include "editor/model/view/view_transform.h"

#include "tile_renderer_test_support.h"

namespace tilvane {
namespace {

constexpr double kPi = std::numbers::pi;

// ---------------------------------------------------------------------------------------
// The transforms.

TEST(ViewTransform, MapsWorldAndScreenWithTruncationTowardsZero) {
    ViewTransform v;
    v.metresPerPixel = 8;
    v.originX = 10.5;
    v.originZ = -20.25;
    v.windowHeight = 300;
    v.offsetX = 3;
    v.offsetZ = 7;
    struct Case {
        double x, z;
        plat::Point screen;
    } cases[] = {
        {0, 0, {7, 300 - int(std::trunc(7 - 20.25))}},  // -13.25 truncates to -13
        {800, 1600, {107, 300 - 186}},
        {-100, -100, {int(std::trunc(-12.5 + 7.5)), 300 - int(std::trunc(-12.5 - 13.25))}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WorldPointToScreen(c.x, c.z, v), c.screen) << c.x << "," << c.z;
    }
    double x = 0, z = 0;
    ScreenPointToWorld(107, 114, v, x, z);
    EXPECT_DOUBLE_EQ(x, (107 + 3 - 10.5) * 8);
    EXPECT_DOUBLE_EQ(z, (300 - 7 - 114 + 20.25) * 8);

    DRect r;
    DRect::Set(r, 800, 1600, 0, 0);  // corners in any order
    EXPECT_EQ(WorldRectToScreen(r, v), (plat::Rect{7, 114, 107, 313}));

    // A position beyond any screen does not overflow.
    EXPECT_EQ(WorldPointToScreen(1e300, -1e300, v).x, 1 << 30);
}

TEST(ViewTransform, TileAndPatchSidesRoundAsTheViewNeeds) {
    struct Case {
        double mpp;
        int size, n;
        int tileSide, patchSide;
    } cases[] = {
        {8, 1, 16, 256, 16},
        {3, 1, 16, 683, 43},  // 682.67 and 42.69 round up
        {0.5, 1, 16, 4096, 256},
        {2048.0 / 1000.0005, 1, 16, 1000, 63},  // a fraction of 0.0005 rounds down
        {8, 8, 4, 2048, 512},                   // a distant-mountain tile
        {5000, 1, 16, 1, 1},                    // 0.41 pixels: tiles and patches never vanish
    };
    for (const Case& c : cases) {
        ViewTransform v;
        v.metresPerPixel = c.mpp;
        const int side = TileSidePixels(c.size, v);
        EXPECT_EQ(side, c.tileSide) << c.mpp;
        EXPECT_EQ(PatchSidePixels(side, c.n), c.patchSide) << c.mpp;
    }
}

// ---------------------------------------------------------------------------------------
// The blitters.

TEST(PatchBlitter, RotationCodeReducesTheAngleFirst) {
    struct Case {
        double rotation;
        int code;
    } cases[] = {
        {0, 0},           {0.1, 0},     {kPi / 2, 1},    {-kPi / 2, -1},       {kPi, 2},
        {-kPi, 2},        {3.14159, 2}, {-1.5708, -1},   {3 * kPi / 2, -1},    {-3 * kPi / 2, 1},
        {5 * kPi / 2, 1}, {2 * kPi, 0}, {4.712389f, -1}, {-2 * kPi + 0.05, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(RotationCode(c.rotation), c.code) << c.rotation;
}

// A texture whose every texel differs: red = column, green = row.
plat::PixelBuffer Numbered(int w, int h) {
    plat::PixelBuffer b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.SetPixel(x, y, plat::Rgb(std::uint8_t(x * 7), std::uint8_t(y * 5), 99));
    return b;
}

TerrainPatch PatchWith(float scaleX, float scaleY, float rotation, float u = 0, float v = 0) {
    TerrainPatch p;
    p.u = u;
    p.v = v;
    const float uv[2] = {u, v};
    ComposeTextureMatrix(&p.matrix, uv, scaleX, scaleY, 0, 0, rotation, &p.standardMapping);
    p.scaleX = scaleX;
    p.scaleY = scaleY;
    p.rotation = rotation;
    return p;
}

void BlitFast(const TerrainPatch& p, const plat::PixelBuffer& scaled, plat::PixelBuffer& out,
              int px, int py) {
    BlitPatchTexture(scaled, out, RotationCode(p.rotation), p.scaleX < 0 ? -1 : 1,
                     p.scaleY < 0 ? -1 : 1, px, py, ReliefShading{});
}

// The general mapping samples each pixel at its corner, the fast copy mirrors and turns
// whole texels: for a standard orientation they show the same picture, moved by at most
// one texel where the texture wraps (none for the plain orientation).
TEST(PatchBlitter, FastAndMappedCopiesAgreeForEveryStandardOrientation) {
    const int s = 12;
    const plat::PixelBuffer texture = Numbered(s, s);
    const float q = 0.0625f;
    const double rotations[] = {0, kPi / 2, kPi, -kPi / 2, 3 * kPi / 2, -kPi, 5 * kPi / 2};
    const float signs[][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
    const auto shiftedBy = [s](const plat::PixelBuffer& a, const plat::PixelBuffer& b, int dx,
                               int dy) {
        for (int y = 0; y < s; ++y)
            for (int x = 0; x < s; ++x)
                if (a.GetPixel(x, y) != b.GetPixel((x + dx + s) % s, (y + dy + s) % s))
                    return false;
        return true;
    };
    for (double rotation : rotations)
        for (const auto& sign : signs)
            for (bool decomposed : {false, true}) {
                TerrainPatch p = PatchWith(sign[0] * q, sign[1] * q, float(rotation));
                ASSERT_EQ(p.standardMapping, 1);
                if (decomposed) {  // as the patch comes back from its file
                    const float uv[2] = {p.u, p.v};
                    DecomposeTextureMatrix(p.matrix, uv, &p.scaleX, &p.scaleY, &p.shearX, &p.shearY,
                                           &p.rotation, &p.standardMapping);
                }
                plat::PixelBuffer fast(s, s), mapped(s, s);
                BlitFast(p, texture, fast, 0, 0);
                BlitPatchTextureMapped(texture, mapped, s, s, 0, 0, p, ReliefShading{});
                bool agree = false;
                for (int dy = -1; dy <= 1 && !agree; ++dy)
                    for (int dx = -1; dx <= 1 && !agree; ++dx)
                        agree = shiftedBy(mapped, fast, dx, dy);
                EXPECT_TRUE(agree) << "rotation " << rotation << " signs " << sign[0] << ","
                                   << sign[1] << (decomposed ? " decomposed" : "");
                if (rotation == 0 && sign[0] > 0 && sign[1] > 0) {
                    EXPECT_EQ(fast, mapped);
                }
            }
    // And the half turn is a half turn: the first pixel shows the last texel.
    plat::PixelBuffer turned(s, s);
    BlitFast(PatchWith(q, q, 3.14159f), texture, turned, 0, 0);
    EXPECT_EQ(turned.GetPixel(0, 0), texture.GetPixel(s - 1, s - 1));
    EXPECT_EQ(turned.GetPixel(s - 1, 0), texture.GetPixel(0, s - 1));
}

// Patch coordinates are x / width × 16: a pixel shows the texel under its top-left
// corner. An 8 × 8 texture on a 4-pixel patch shows texels 0, 2, 4, 6 of each row and
// column, not the ones under the pixel centres (1, 3, 5, 7).
TEST(PatchBlitter, MappedCopySamplesAtPixelCorners) {
    const plat::PixelBuffer texture = Numbered(8, 8);
    TerrainPatch p = PatchWith(0.0625f, 0.0625f, 0);
    plat::PixelBuffer out(4, 4);
    BlitPatchTextureMapped(texture, out, 4, 4, 0, 0, p, ReliefShading{});
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(out.GetPixel(x, y), texture.GetPixel(2 * x, 2 * y)) << x << "," << y;
    // A sheared matrix: pixel (x, y) lies at u = 4x, v = 4y.
    p.matrix.SetIdentity();
    TexEntry(p.matrix, 0, 0) = 0.0625;
    TexEntry(p.matrix, 0, 1) = 0.03125;
    TexEntry(p.matrix, 1, 1) = 0.0625;
    BlitPatchTextureMapped(texture, out, 4, 4, 0, 0, p, ReliefShading{});
    EXPECT_EQ(out.GetPixel(1, 2), texture.GetPixel(4, 4));  // s = 0.25 + 0.25, t = 0.5
}

TEST(PatchBlitter, WritesOnlyThePartInsideTheTileBitmap) {
    const int s = 10;
    const plat::PixelBuffer texture = Numbered(s, s);
    const TerrainPatch p = PatchWith(0.0625f, -0.0625f, float(kPi / 2));
    plat::PixelBuffer whole(s, s);
    BlitFast(p, texture, whole, 0, 0);
    struct Case {
        int px, py;
    } cases[] = {{-3, -4}, {4, 6}, {-9, 9}, {20, 0}, {0, -20}};
    for (const Case& c : cases)
        for (bool mapped : {false, true}) {
            plat::PixelBuffer part(s, s);
            if (mapped)
                BlitPatchTextureMapped(texture, part, s, s, c.px, c.py, p, ReliefShading{});
            else
                BlitFast(p, texture, part, c.px, c.py);
            for (int y = 0; y < s; ++y)
                for (int x = 0; x < s; ++x) {
                    const bool inside =
                        x - c.px >= 0 && x - c.px < s && y - c.py >= 0 && y - c.py < s;
                    EXPECT_EQ(part.GetPixel(x, y), inside ? whole.GetPixel(x - c.px, y - c.py) : 0u)
                        << c.px << "," << c.py << " pixel " << x << "," << y;
                }
        }
}

TEST(PatchBlitter, MappedCoordinatesAtTheWrapStayInsideTheTexture) {
    // A zero matrix with a tiny negative offset puts every pixel at a fraction that
    // rounds to exactly 1.0: the texel must be the last one, not one past the end.
    const plat::PixelBuffer texture = Numbered(5, 3);
    TerrainPatch p;
    p.u = -1e-17f;
    p.v = -1e-17f;
    p.matrix = TextureMatrix(0, 0, 0, 0);
    plat::PixelBuffer out(4, 4);
    BlitPatchTextureMapped(texture, out, 4, 4, 0, 0, p, ReliefShading{});
    EXPECT_EQ(out.GetPixel(0, 0), texture.GetPixel(4, 2));
    EXPECT_EQ(out.GetPixel(3, 3), texture.GetPixel(4, 2));
    // Entries that are no numbers land on texel 0 instead of an undefined index.
    TexEntry(p.matrix, 0, 0) = std::nan("");
    BlitPatchTextureMapped(texture, out, 4, 4, 0, 0, p, ReliefShading{});
    EXPECT_EQ(out.GetPixel(1, 1), texture.GetPixel(0, 2));
}

TEST(PatchBlitter, ReliefShadesByTheNormalUnderEachPixel) {
    ShadePalette palette;
    palette.brightness[0] = 255;
    palette.brightness[1] = 128;
    palette.brightness[2] = 0;
    // A 4 × 4 grid whose west half is index 1 and south-east quarter index 2.
    std::vector<std::uint8_t> normals(16, 0);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) normals[std::size_t(r * 4 + c)] = c < 2 ? 1 : (r >= 2 ? 2 : 0);
    // The tile is 8 pixels across; the bitmap holds its pixels 2..9 (the clip was widened
    // past the tile), so the last columns would read past the grid without the clamp.
    const ReliefShading relief = ReliefShading::ForTile(normals, 4, &palette, 8, {2, 0}, 8, 8);
    ASSERT_TRUE(relief.enabled);
    EXPECT_EQ(relief.columnSample, (std::vector<int>{1, 1, 2, 2, 3, 3, 3, 3}));
    plat::PixelBuffer texture(8, 8);
    texture.Fill(plat::Rgb(200, 100, 50));
    plat::PixelBuffer out(8, 8);
    BlitPatchTexture(texture, out, 0, 1, 1, 0, 0, relief);
    EXPECT_EQ(out.GetPixel(0, 0), plat::Rgb(100, 50, 25));  // index 1: 128 / 256
    EXPECT_EQ(out.GetPixel(2, 0), plat::Rgb(199, 99, 49));  // index 0: 255 / 256
    EXPECT_EQ(out.GetPixel(7, 7), plat::Rgb(0, 0, 0));      // index 2
    EXPECT_EQ(out.Row(0)[3], 0);

    EXPECT_FALSE(
        ReliefShading::ForTile(std::vector<std::uint8_t>(15), 4, &palette, 8, {}, 8, 8).enabled);
    EXPECT_FALSE(ReliefShading::ForTile(normals, 4, nullptr, 8, {}, 8, 8).enabled);
}

// ---------------------------------------------------------------------------------------
// Tiles in memory: loaded samples, textures already in their records.

class TileDrawTest : public ::testing::Test {
protected:
    // A standard tile at (0, 0) with flat terrain at 100 m (16 samples a side) whose
    // patches all use `texture`.
    CTerrainTile& AddTile(int x, int z, CTextureRecord* texture) {
        CTerrainTile t;
        t.x = x;
        t.z = z;
        t.readable = true;
        t.loaded = true;
        t.gridCount = 16;
        t.floor = 100;
        t.scale = 1;
        t.heights.assign(256, 0);
        t.normals.assign(256, 0);
        TerrainShader shader;
        shader.slots.push_back(TextureSlot{});
        shader.slots[0].record = texture;
        t.shaders = {shader, shader};
        t.patches.assign(256, PatchWith(0.0625f, 0.0625f, 0));
        list.tiles.push_back(std::move(t));
        return list.tiles.back();
    }

    static CTextureRecord Texture(const std::string& name, plat::Colour c) {
        CTextureRecord r(name);
        r.bitmap[0].Reset(32, 32);
        r.bitmap[0].Fill(c);
        r.status[0] = kTextureLoaded;
        return r;
    }

    // 8 m/pixel, tile (0, 0)'s north-west corner at pixel (0, 0).
    ViewTransform View() const {
        ViewTransform v;
        v.metresPerPixel = 8;
        v.windowHeight = 256;
        return v;
    }

    plat::PixelBuffer Draw(const plat::Rect& update, int width = 256, int height = 256) {
        plat::PixelBuffer out(width, height);
        out.Fill(plat::Rgb(255, 0, 255));
        plat::Canvas dc(out);
        const ViewTransform view = View();
        TileDrawContext c;
        c.update = update;
        c.target = &dc;
        c.view = &view;
        c.settings = settings;
        c.editorMode = editorMode;
        c.shadePalette = &palette;
        DrawTileList(list, c);
        return out;
    }

    CTileList list;
    MapDrawSettings settings;
    int editorMode = kEditorModeTextures;
    ShadePalette palette;
};

TEST_F(TileDrawTest, PatchesWithoutAPictureStayBlackOrShowACross) {
    CTextureRecord grass = Texture("grass.ace", plat::Rgb(0, 200, 0));
    CTextureRecord missing("missing.ace");
    missing.status[0] = kTextureMissing;
    CTerrainTile& tile = AddTile(0, 0, &grass);
    // Patch 1 has a missing texture, patch 2 no texture at all (a shader without slots).
    TerrainShader none;
    TerrainShader gone;
    gone.slots.push_back(TextureSlot{});
    gone.slots[0].record = &missing;
    tile.shaders = {tile.shaders[0], gone, none, tile.shaders[0], gone, none};
    tile.patches[1].shaderIndex = 1;
    tile.patches[2].shaderIndex = 2;
    const plat::PixelBuffer out = Draw({0, 0, 256, 256});
    EXPECT_EQ(out.GetPixel(5, 5), plat::Rgb(0, 200, 0));
    for (int y = 0; y < 16; ++y)
        for (int x = 16; x < 32; ++x) EXPECT_EQ(out.GetPixel(x, y), 0u) << x << "," << y;
    // The cross: both diagonals of patch 2 (pixels 32..47), nothing else.
    EXPECT_EQ(out.GetPixel(32, 0), plat::Rgb(255, 255, 255));
    EXPECT_EQ(out.GetPixel(47, 15), plat::Rgb(255, 255, 255));
    EXPECT_EQ(out.GetPixel(47, 0), plat::Rgb(255, 255, 255));
    EXPECT_EQ(out.GetPixel(32, 15), plat::Rgb(255, 255, 255));
    EXPECT_EQ(out.GetPixel(40, 3), 0u);
}

TEST_F(TileDrawTest, PatchesOf3000PixelsOrMoreStayBlack) {
    CTextureRecord grass = Texture("grass.ace", plat::Rgb(0, 200, 0));
    AddTile(0, 0, &grass);
    struct Case {
        double mpp;
        bool textured;
    } cases[] = {{2048.0 / 16 / 2999, true}, {2048.0 / 16 / 3000, false}};
    for (const Case& c : cases) {
        ViewTransform v;
        v.metresPerPixel = c.mpp;
        v.windowHeight = 100;
        plat::PixelBuffer out(100, 100);
        plat::Canvas dc(out);
        TileDrawContext context;
        context.update = {0, 0, 100, 100};
        context.target = &dc;
        context.view = &v;
        DrawTileList(list, context);
        EXPECT_EQ(out.GetPixel(50, 50), c.textured ? plat::Rgb(0, 200, 0) : 0u) << c.mpp;
    }
}

TEST_F(TileDrawTest, TilesWhoseSamplesAreMissingAreNotDrawn) {
    CTextureRecord grass = Texture("grass.ace", plat::Rgb(0, 200, 0));
    CTerrainTile& tile = AddTile(0, 0, &grass);
    tile.loaded = false;  // and no files to load them from
    tile.heights.clear();
    tile.normals.clear();
    int waits = 0;
    plat::PixelBuffer out(256, 256);
    out.Fill(plat::Rgb(255, 0, 255));
    const plat::PixelBuffer before = out;
    plat::Canvas dc(out);
    const ViewTransform view = View();
    TileDrawContext c;
    c.update = {0, 0, 256, 256};
    c.target = &dc;
    c.view = &view;
    c.showWaitCursor = [&](bool on) { waits += on ? 1 : 0; };
    settings.show[kLayerTerrainRelief] = true;
    c.settings = settings;
    DrawTileList(list, c);
    DrawTileList(list, c);
    EXPECT_EQ(out, before);
    EXPECT_EQ(waits, 2);  // tried again at the next paint
    // Loaded, but with grids of another size than the tile says: not drawn either.
    tile.loaded = true;
    tile.heights.assign(16, 0);
    tile.normals.assign(16, 0);
    DrawTileList(list, c);
    EXPECT_EQ(out, before);
}

TEST_F(TileDrawTest, WaterCoversOnlyTerrainBelowTheSurface) {
    CTextureRecord grass = Texture("grass.ace", plat::Rgb(0, 200, 0));
    CTerrainTile& tile = AddTile(0, 0, &grass);
    settings.show[kLayerWater] = true;
    settings.colors[kColorWater] = plat::Rgb(64, 224, 208);
    // The surface falls from 220 m in the west to -36 m in the east: it meets the
    // terrain (100 m) at pixel column 120, the middle of patch 7.
    tile.waterLevel = {220, -36, -36, 220};
    tile.patches[7].flags = 0xFF000001u;
    // Patch 23 (row 1, column 7) has a surface at exactly the terrain's height.
    const plat::PixelBuffer out = Draw({0, 0, 256, 256});
    for (int x = 100; x < 140; ++x) {
        const bool water = x >= 112 && x < 120;
        EXPECT_EQ(out.GetPixel(x, 3) == plat::Rgb(64, 224, 208), water) << x;
        EXPECT_EQ(out.GetPixel(x, 20), plat::Rgb(0, 200, 0)) << x;  // no water flag
    }
    tile.waterLevel = {100, 100, 100, 100};
    const plat::PixelBuffer level = Draw({0, 0, 256, 256});
    EXPECT_EQ(level.GetPixel(113, 3), plat::Rgb(0, 200, 0));
    // Near the tile's east edge the samples of the missing neighbour are unknown: no water.
    tile.waterLevel = {1000, 1000, 1000, 1000};
    tile.patches[14].flags = 0xFF000001u;
    tile.patches[15].flags = 0xFF000001u;
    const plat::PixelBuffer edge = Draw({0, 0, 256, 256});
    // (16 samples a side: the last known column of samples is pixel 240's.)
    EXPECT_EQ(edge.GetPixel(235, 3), plat::Rgb(64, 224, 208));
    EXPECT_EQ(edge.GetPixel(245, 3), plat::Rgb(0, 200, 0));
}

TEST_F(TileDrawTest, PatchGridInvertsAndTheBorderIsDrawnInTheTextureEditorOnly) {
    CTextureRecord grass = Texture("grass.ace", plat::Rgb(0, 200, 0));
    AddTile(0, 0, &grass);
    settings.colors[kColorTileBorders] = plat::Rgb(0, 0, 255);
    const plat::Colour inverted = plat::Rgb(255, 55, 255);
    struct Case {
        int mode;
        bool grid, border;
    } cases[] = {{1, true, false}, {1, false, true}, {1, true, true}, {0, true, true}};
    for (const Case& c : cases) {
        editorMode = c.mode;
        settings.show[kLayerSubtileGrid] = c.grid;
        settings.show[kLayerTileBorders] = c.border;
        const plat::PixelBuffer out = Draw({0, 0, 256, 256}, 260, 260);
        const bool grid = c.mode == 1 && c.grid, border = c.mode == 1 && c.border;
        const plat::Colour plain = plat::Rgb(0, 200, 0);
        EXPECT_EQ(out.GetPixel(16, 5), grid ? inverted : plain);
        EXPECT_EQ(out.GetPixel(16, 16), plain);  // two grid lines cross: inverted twice
        EXPECT_EQ(out.GetPixel(5, 5), plain);
        // The border's four sides; its east and south sides lie just outside the tile
        // (and outside the update rectangle, so they are clipped away here).
        EXPECT_EQ(out.GetPixel(0, 100), border ? plat::Rgb(0, 0, 255) : grid ? inverted : plain);
        EXPECT_EQ(out.GetPixel(100, 0), border ? plat::Rgb(0, 0, 255) : grid ? inverted : plain);
        EXPECT_EQ(out.GetPixel(256, 100), plat::Rgb(255, 0, 255));
    }
}

TEST_F(TileDrawTest, DrawingInPiecesGivesTheSamePicture) {
    // Four tiles of different textures, water, relief, grid and borders, with the
    // world origin off the pixel grid; the whole picture at once and as four uneven
    // update rectangles must agree pixel for pixel.
    CTextureRecord t[] = {
        Texture("a.ace", plat::Rgb(0, 200, 0)), Texture("b.ace", plat::Rgb(200, 0, 0)),
        Texture("c.ace", plat::Rgb(0, 0, 200)), Texture("d.ace", plat::Rgb(90, 90, 90))};
    t[1].bitmap[0] = Numbered(20, 13);
    for (int i = 0; i < 4; ++i) {
        CTerrainTile& tile = AddTile(i % 2, -(i / 2), &t[i]);
        for (std::size_t k = 0; k < tile.normals.size(); ++k)
            tile.normals[k] = std::uint8_t(k % 200);
        for (std::size_t k = 0; k < tile.heights.size(); ++k)
            tile.heights[k] = std::uint16_t(k % 37);
        tile.waterLevel = {120, 110, 130, 125};
        tile.patches[std::size_t(17 * i)].flags = 0xFF000001u;
        tile.patches[5] = PatchWith(0.0625f, -0.0625f, float(kPi / 2));
        tile.patches[6] = PatchWith(0.1f, 0.05f, 0.4f, 0.3f, 0.7f);
    }
    palette = BuildShadePalette(kDefaultSunAzimuth, kDefaultSunAngle);
    for (int layer : {kLayerTileBorders, kLayerSubtileGrid, kLayerTerrainRelief, kLayerWater})
        settings.show[std::size_t(layer)] = true;
    settings.colors[kColorWater] = plat::Rgb(64, 224, 208);
    const plat::PixelBuffer whole = Draw({0, 0, 512, 512}, 512, 512);
    plat::PixelBuffer pieces(512, 512);
    pieces.Fill(plat::Rgb(255, 0, 255));
    const plat::Rect parts[] = {
        {0, 0, 301, 77}, {301, 0, 512, 77}, {0, 77, 140, 512}, {140, 77, 512, 512}};
    for (const plat::Rect& part : parts) {
        // Each piece drawn as the map view draws it: a buffer of the piece's size.
        plat::PixelBuffer piece(part.Width(), part.Height());
        piece.Fill(plat::Rgb(255, 0, 255));
        plat::Canvas dc(piece);
        dc.SetWindowOrigin({part.left, part.top});
        const ViewTransform view = View();
        TileDrawContext c;
        c.update = part;
        c.target = &dc;
        c.view = &view;
        c.settings = settings;
        c.shadePalette = &palette;
        DrawTileList(list, c);
        plat::Canvas(pieces).CopyRect({part.left, part.top}, piece,
                                      {0, 0, part.Width(), part.Height()});
    }
    int differing = 0;
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) differing += whole.GetPixel(x, y) != pieces.GetPixel(x, y);
    EXPECT_EQ(differing, 0);
}

// ---------------------------------------------------------------------------------------
// Tiles from route files: loading on demand and unloading beyond the margin.

TEST(TileRendererRoute, TilesBeyondTheMarginUnloadAndReloadUnderTheWaitCursor) {
    render_test::RenderRoute route;
    std::string error;
    ASSERT_TRUE(route.Build(error, 2, 2, 16)) << error;
    ASSERT_EQ(route.tiles.Count(), 4u);
    std::vector<int> usesAtStart;
    for (const auto& r : route.textures.Records()) usesAtStart.push_back(r->useCount);

    ViewTransform view = route.View(8);
    int waiting = 0, loads = 0;
    plat::PixelBuffer out(512, 512);
    plat::Canvas dc(out);
    TileDrawContext c;
    c.target = &dc;
    c.view = &view;
    c.routeFolder = route.installation.routeFolder;
    c.shadePalette = &route.palette;
    c.showWaitCursor = [&](bool on) {
        waiting += on ? 1 : -1;
        loads += on ? 1 : 0;
        EXPECT_GE(waiting, 0);
    };
    auto loaded = [&] {
        int n = 0;
        for (const CTerrainTile& t : route.tiles.tiles) n += t.loaded;
        return n;
    };
    // Only the north-west tile is in the update rectangle: it alone loads.
    c.update = {0, 0, 200, 200};
    DrawTileList(route.tiles, c);
    EXPECT_EQ(loaded(), 1);
    EXPECT_EQ(loads, 1);
    c.update = {0, 0, 512, 512};
    DrawTileList(route.tiles, c);
    EXPECT_EQ(loaded(), 4);
    EXPECT_EQ(loads, 4);
    EXPECT_EQ(waiting, 0);
    // A redraw of loaded tiles loads nothing.
    DrawTileList(route.tiles, c);
    EXPECT_EQ(loads, 4);

    // Scrolled away within the margin (1280 pixels at 8 m/pixel): tiles stay loaded.
    view.offsetX = 512 + 1000;
    DrawTileList(route.tiles, c);
    EXPECT_EQ(loaded(), 4);
    // Beyond it: all unload, and every texture use is given back.
    view.offsetX = 512 + 1300;
    DrawTileList(route.tiles, c);
    EXPECT_EQ(loaded(), 0);
    std::vector<int> uses;
    for (const auto& r : route.textures.Records()) {
        uses.push_back(r->useCount);
        EXPECT_TRUE(r->bitmap[0].Empty()) << r->name;
    }
    EXPECT_EQ(uses, usesAtStart);
    // Back again: they reload under the wait cursor.
    view.offsetX = 0;
    DrawTileList(route.tiles, c);
    EXPECT_EQ(loaded(), 4);
    EXPECT_EQ(loads, 8);
    EXPECT_EQ(waiting, 0);
}

}  // namespace
}  // namespace tilvane
