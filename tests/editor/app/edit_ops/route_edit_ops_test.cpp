// The texture edit operations: assignment with its shader bookkeeping and use counts,
// reset, quarter turns, mirroring, randomizing, the drags and the patch paste.
#include "editor/app/edit_ops/route_edit_ops.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include <gtest/gtest.h>

#include "editor/app/state/tilvane_app.h"
#include "editor/model/drawing/patch_blitter.h"
#include "editor/model/heights/height_samples.h"
#include "editor/model/textures/texture_mapping.h"
#include "tests/editor/app/edit_ops/route_edit_test_support.h"

namespace {

using namespace tilvane;
using namespace route_edit_test;
using Names = std::vector<std::string>;

constexpr double kPi = std::numbers::pi;

// Gives the raw bits of a float, for comparing uvCalc words that hold one, as in Bits(32.0f).
std::uint32_t Bits(float f) {
    std::uint32_t u;
    // memcpy copies the four bytes without breaking strict aliasing rules.
    std::memcpy(&u, &f, 4);
    return u;
}

// Returns the route's record of that name, adding one if the route has none yet.
CTextureRecord* Record(Route& route, const std::string& name) {
    return route.textures.FindOrAddTexture(name);
}

TEST(AssignTexture, ReusesTheShaderThatHasTheTexture) {
    // Runs with layout size 16 and size 4; the last AssignTexture argument is true only for size
    // 4.
    for (int n : {16, 4}) {
        SCOPED_TRACE(n);
        Route route;
        CTerrainTile& tile = route.AddTile(FileLayout(n, {"grass.ace", "rock.ace"}, {0, 1}));
        const Names before = ShaderNames(tile);
        CRouteEditOps ops(route.Parts());
        // rock.ace is already the texture of shader 1, so the patch points there and the shader
        // names stay unchanged.
        const DRect r = ops.AssignTexture(tile, 0, Record(route, "rock.ace"), n != 16);
        EXPECT_EQ(tile.patches[0].shaderIndex, 1);
        EXPECT_EQ(ShaderNames(tile), before);
        // The returned rectangle is the patch's own area.
        EXPECT_EQ(r.x0, tile.GetPatchRect(0).x0);
        EXPECT_EQ(r.y1, tile.GetPatchRect(0).y1);
        EXPECT_TRUE(tile.modified);
        EXPECT_TRUE(route.modified);
    }
}

TEST(AssignTexture, TakesAFreeShaderAndMovesItsUses) {
    Route route;
    CTerrainTile& tile =
        route.AddTile(FileLayout(16, {"grass.ace", "rock.ace", "sand.ace"}, {0, 1}));
    // The tile is marked loaded, so use counts are kept for it; the counts below depend on this.
    MarkLoaded(tile);
    CTextureRecord* sand = route.textures.FindTexture("sand.ace");
    // sand gets a loaded picture so that the test can see it dropped when its last use goes.
    sand->status[0] = kTextureLoaded;
    sand->bitmap[0] = plat::PixelBuffer(4, 4);
    CTextureRecord* snow = Record(route, "snow.ace");
    CRouteEditOps ops(route.Parts());

    ops.AssignTexture(tile, 0, snow, 0);
    // The unused pair 2 / 5 now has snow in both main slots; nothing new was made.
    EXPECT_EQ(tile.patches[0].shaderIndex, 2);
    EXPECT_EQ(MainTextures(tile),
              (Names{"grass.ace", "rock.ace", "snow.ace", "grass.ace", "rock.ace", "snow.ace"}));
    EXPECT_EQ(tile.shaders[2].slots[0].record, snow);
    EXPECT_EQ(tile.shaders[5].slots[0].record, snow);
    // snow counts two uses, one for each shader of the pair 2 / 5.
    EXPECT_EQ(snow->useCount, 2);
    EXPECT_EQ(sand->useCount, 0);
    EXPECT_EQ(sand->status[0], kTextureNotLoaded) << "no slot uses sand: its picture goes";

    // The size-4 layout has no pairs: its unused shader 2 is simply given snow.
    Route far;
    CTerrainTile& lo = far.AddTile(FileLayout(4, {"grass.ace", "rock.ace", "sand.ace"}, {0, 1}));
    CRouteEditOps farOps(far.Parts());
    farOps.AssignTexture(lo, 0, Record(far, "snow.ace"), 1);
    EXPECT_EQ(lo.patches[0].shaderIndex, 2);
    EXPECT_EQ(MainTextures(lo), (Names{"grass.ace", "rock.ace", "snow.ace"}));
}

TEST(AssignTexture, AStandardTileGetsANewPairThatKeepsThePairing) {
    Route route;
    // Only grass and rock are listed and both are used, so no free shader exists and a new
    // Detail/Alpha pair must be added.
    CTerrainTile& tile = route.AddTile(FileLayout(16, {"grass.ace", "rock.ace"}, {0, 1}));
    MarkLoaded(tile);
    CTextureRecord* snow = Record(route, "snow.ace");
    CTextureRecord* microtex = route.textures.FindTexture("microtex.ace");
    ASSERT_NE(microtex, nullptr);
    const int microUses = microtex->useCount;
    CRouteEditOps ops(route.Parts());

    ops.AssignTexture(tile, 0, snow, 0);
    EXPECT_EQ(ShaderNames(tile), (Names{"DetailTerrain", "DetailTerrain", "DetailTerrain",
                                        "AlphaTerrain", "AlphaTerrain", "AlphaTerrain"}));
    EXPECT_EQ(MainTextures(tile),
              (Names{"grass.ace", "rock.ace", "snow.ace", "grass.ace", "rock.ace", "snow.ace"}));
    // Patch 0 moves to the new pair's index 2; patches 1 and 2 keep rock at 1 and grass at 0.
    EXPECT_EQ(tile.patches[0].shaderIndex, 2);
    EXPECT_EQ(tile.patches[1].shaderIndex, 1);
    EXPECT_EQ(tile.patches[2].shaderIndex, 0);
    // The new detail shader's second slot reuses the existing microtex record, which gains one
    // use.
    const TerrainShader& detail = tile.shaders[2];
    ASSERT_EQ(detail.slots.size(), 2u);
    EXPECT_EQ(detail.slots[0].value0, 1);
    EXPECT_EQ(detail.slots[0].value1, 0);
    EXPECT_EQ(detail.slots[1].fileName.utf8, "microtex.ace");
    EXPECT_EQ(detail.slots[1].value0, 1);
    EXPECT_EQ(detail.slots[1].value1, 1);
    EXPECT_EQ(detail.slots[1].record, microtex);
    ASSERT_EQ(detail.uvCalcs.size(), 2u);
    EXPECT_EQ(detail.uvCalcs[0].values, (std::array<std::uint32_t, 4>{1, 0, 0, 0}));
    EXPECT_EQ(detail.uvCalcs[1].values, (std::array<std::uint32_t, 4>{2, 0, 1, Bits(32.0f)}));
    // The alpha twin sits at 5, which is 2 plus the 3 detail shaders, and holds only the main
    // texture.
    const TerrainShader& alpha = tile.shaders[5];
    ASSERT_EQ(alpha.slots.size(), 1u);
    EXPECT_EQ(alpha.slots[0].record, snow);
    ASSERT_EQ(alpha.uvCalcs.size(), 1u);
    EXPECT_EQ(alpha.uvCalcs[0].values, (std::array<std::uint32_t, 4>{1, 0, 0, 0}));
    EXPECT_EQ(snow->useCount, 2);
    EXPECT_EQ(microtex->useCount, microUses + 1);

    // Later patches reuse the pair.
    ops.AssignTexture(tile, 2, snow, 0);
    ops.AssignTexture(tile, 4, snow, 0);
    EXPECT_EQ(tile.ShaderCount(), 6);
    EXPECT_EQ(tile.patches[4].shaderIndex, 2);

    // Once no patch uses grass, its pair goes and the indices close up.
    for (int i = 0; i < 256; i += 2) ops.AssignTexture(tile, i, snow, 0);
    EXPECT_EQ(MainTextures(tile), (Names{"rock.ace", "snow.ace", "rock.ace", "snow.ace"}));
    EXPECT_EQ(tile.patches[0].shaderIndex, 1);
    EXPECT_EQ(tile.patches[1].shaderIndex, 0);
    EXPECT_EQ(route.textures.FindTexture("grass.ace")->useCount, 0);
}

TEST(AssignTexture, ADistantMountainTileGetsOneTexDiff) {
    Route route;
    // A size-4 tile gets one TexDiff shader for the new texture instead of a pair.
    CTerrainTile& tile = route.AddTile(FileLayout(4, {"grass.ace", "rock.ace"}, {0, 1}));
    CRouteEditOps ops(route.Parts());
    ops.AssignTexture(tile, 0, Record(route, "snow.ace"), 1);
    ASSERT_EQ(tile.ShaderCount(), 3);
    const TerrainShader& s = tile.shaders[2];
    EXPECT_EQ(s.name.utf8, "TexDiff");
    ASSERT_EQ(s.slots.size(), 1u);
    EXPECT_EQ(s.slots[0].fileName.utf8, "snow.ace");
    EXPECT_EQ(s.slots[0].value0, 1);
    EXPECT_EQ(s.slots[0].value1, 0);
    ASSERT_EQ(s.uvCalcs.size(), 1u);
    EXPECT_EQ(s.uvCalcs[0].values, (std::array<std::uint32_t, 4>{1, 0, 0, 0}));
    EXPECT_EQ(tile.patches[0].shaderIndex, 2);
    // Not loaded: the count waits for the sample load.
    EXPECT_EQ(route.textures.FindTexture("snow.ace")->useCount, 0);
}

TEST(AssignTexture, WithoutAMicrotexRecordTheDetailSlotTakesTheTexture) {
    Route route;
    fixtures::TerrainFileLayout fixture = FileLayout(16, {"grass.ace"}, {0});
    // The tile is parsed by hand so that its detail slot can be renamed before records are bound,
    // leaving no microtex record in the route.
    CTerrainTile tile;
    const std::vector<std::uint8_t> bytes = fixtures::EncodeTerrainFile(fixture);
    ASSERT_TRUE(ParseTerrainFile(bytes.data(), bytes.size(), tile));
    tile.shaders[0].slots[1].fileName = TerrainString::FromUtf8("fine.ace");
    BindTextureRecords(tile, route.textures);
    route.tiles.tiles.push_back(std::move(tile));
    CTerrainTile& t = route.tiles.tiles.back();
    ASSERT_EQ(route.textures.FindTexture("microtex.ace"), nullptr);
    CRouteEditOps ops(route.Parts());
    CTextureRecord* snow = Record(route, "snow.ace");
    // With no microtex record, the new detail shader's second slot is named microtex.ace but bound
    // to the assigned texture.
    ops.AssignTexture(t, 0, snow, 0);
    EXPECT_EQ(t.shaders[1].slots[1].fileName.utf8, "microtex.ace");
    EXPECT_EQ(t.shaders[1].slots[1].record, snow);
}

TEST(AssignTexture, UseCountsOfALoadedTileStayBalanced) {
    Route route;
    CTerrainTile& tile = route.AddTile(FileLayout(16, {"grass.ace", "rock.ace"}, {0, 1}));
    // Every record the tile can touch is created up front, so all of them can be checked for zero
    // uses.
    CTextureRecord* records[] = {Record(route, "grass.ace"), Record(route, "rock.ace"),
                                 Record(route, "snow.ace"), Record(route, "sand.ace"),
                                 Record(route, "microtex.ace")};
    CRouteEditOps ops(route.Parts());
    // Three rounds of load, assign, property edit and release; after each round, every record must
    // be back at zero uses.
    for (int cycle = 0; cycle < 3; ++cycle) {
        MarkLoaded(tile);
        ops.AssignTexture(tile, 0, records[2], 0);
        ops.AssignTexture(tile, 1, records[3], 0);
        ops.AssignTexture(tile, 0, records[3], 0);
        // The filling texture alternates between rounds: snow in rounds 0 and 2, grass in round 1.
        for (int i = 0; i < 256; ++i) ops.AssignTexture(tile, i, records[cycle % 2 ? 0 : 2], 0);
        route.selection.AddPatch(&tile, 5);
        // Two property edits that take texture names as text are included, so that path must keep
        // the counts balanced as well.
        ops.SetSelectedProperty(nullptr, 148, PropertyValue::Text("rock.ace"));
        ops.SetSelectedProperty(nullptr, 149, PropertyValue::Text("sand.ace"));
        route.selection.Clear();
        // Releasing the tile's textures must undo every use the round added.
        ReleaseTileTextures(tile);
        for (CTextureRecord* r : records)
            EXPECT_EQ(r->useCount, 0) << r->name << " cycle " << cycle;
    }
}

TEST(AssignTexture, RefusesWhatNoTerrainFileCouldHold) {
    Route route;
    CTerrainTile& tile = route.AddTile(FileLayout(16, {"grass.ace"}, {0}));
    CRouteEditOps ops(route.Parts());
    // Each refusal returns an empty rectangle and leaves the encoded file unchanged byte for byte.
    const std::vector<std::uint8_t> before = tilvane::EncodeTerrainFile(tile);
    // AceName(96, 'x') is refused while AceName(95, 'x') below is accepted, which pins down the
    // length limit.
    EXPECT_TRUE(DRect::IsEmpty(ops.AssignTexture(tile, 0, Record(route, AceName(96, 'x')), 0)));
    // Index 256 is one past the last of the 256 patches.
    EXPECT_TRUE(DRect::IsEmpty(ops.AssignTexture(tile, 256, Record(route, "rock.ace"), 0)));
    EXPECT_TRUE(DRect::IsEmpty(ops.AssignTexture(tile, 0, nullptr, 0)));
    EXPECT_EQ(tilvane::EncodeTerrainFile(tile), before);
    EXPECT_FALSE(DRect::IsEmpty(ops.AssignTexture(tile, 0, Record(route, AceName(95, 'x')), 0)));
}

TEST(ResetTransform, CoversTheMiddleAtTheDefaultScale) {
    // The scale setting belongs to the app for the whole test program, so the test sets it instead
    // of relying on an earlier test.
    TheApp().settings.defaultScale = 0.99609399f;
    Route route;
    CTerrainTile& tile = route.AddTile(FileLayout(16, {"grass.ace"}, {0}));
    // A non-zero rotation shows that reset clears it.
    tile.patches[3].rotation = 1;
    CRouteEditOps ops(route.Parts());
    route.selection.AddPatch(&tile, 3);
    const DRect r = ops.ResetSelected();
    const TerrainPatch& p = tile.patches[3];
    EXPECT_NEAR(TexEntry(p.matrix, 0, 0), 0.0622559, 1e-7);
    EXPECT_NEAR(TexEntry(p.matrix, 1, 1), 0.0622559, 1e-7);
    EXPECT_EQ(TexEntry(p.matrix, 0, 1), 0);
    EXPECT_EQ(TexEntry(p.matrix, 1, 0), 0);
    EXPECT_NEAR(p.u, 0.0019530, 1e-7);
    EXPECT_NEAR(p.v, 0.0019530, 1e-7);
    EXPECT_NEAR(p.scaleX, 0.0622559, 1e-7);
    EXPECT_EQ(p.rotation, 0);
    EXPECT_EQ(r.x0, tile.GetPatchRect(3).x0);
    EXPECT_TRUE(tile.modified);
}

// The texture point at the patch's centre, which a turn keeps.
void Centre(const TerrainPatch& p, double& s, double& t) {
    // Steps 8 units along each axis from the patch's u, v origin through the matrix, then wraps
    // the result.
    s = texture_edit::Wrap(p.u + 8 * (TexEntry(p.matrix, 0, 0) + TexEntry(p.matrix, 0, 1)));
    t = texture_edit::Wrap(p.v + 8 * (TexEntry(p.matrix, 1, 0) + TexEntry(p.matrix, 1, 1)));
}

// Distance on a circle of length 1, so 0.95 and 0.05 are 0.1 apart.
double WrapDistance(double a, double b) {
    const double d = std::fabs(a - b);
    return std::min(d, 1 - d);
}

// A mirrored patch, with a negative scaleX, turns the other way. A turn of -270 degrees comes out
// as +pi/2 rather than -3pi/2.
TEST(RotateSelected, QuarterTurnsTurnMirroredPatchesTheOtherWay) {
    struct Case {
        float scaleX;
        int degrees;
        double rotation;
    } cases[] = {
        {0.0625f, -90, -kPi / 2}, {-0.0625f, -90, kPi / 2},   {0.0625f, -180, -kPi},
        {0.0625f, -270, kPi / 2}, {-0.0625f, -270, -kPi / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scaleX << " " << c.degrees);
        Route route;
        CTerrainTile& tile = route.AddTile(FileLayout(16, {"grass.ace"}, {0}));
        TerrainPatch& p = tile.patches[0];
        p.scaleX = c.scaleX;
        p.u = 0.3f;
        p.v = 0.1f;
        // Recompose rebuilds the matrix from the scale, rotation and offset fields before the
        // centre is measured.
        texture_edit::Recompose(p);
        double s0, t0;
        Centre(p, s0, t0);
        route.selection.AddPatch(&tile, 0);
        CRouteEditOps ops(route.Parts());
        ops.RotateSelected(0, c.degrees);
        EXPECT_NEAR(p.rotation, c.rotation, 1e-5);
        double s1, t1;
        Centre(p, s1, t1);
        // The texture point at the centre must stay put, measured with wrap-around.
        EXPECT_LT(WrapDistance(s0, s1), 1e-5);
        EXPECT_LT(WrapDistance(t0, t1), 1e-5);
    }
}

TEST(RotateSelected, FourQuarterTurnsComeBack) {
    Route route;
    CTerrainTile& tile = route.AddTile(FileLayout(16, {"grass.ace"}, {0}));
    TerrainPatch& p = tile.patches[0];
    p.scaleX = 0.05f;
    p.scaleY = -0.07f;
    p.shearX = 0.2f;
    p.rotation = 0.4f;
    p.u = 0.25f;
    p.v = 0.6f;
    texture_edit::Recompose(p);
    const TerrainPatch start = p;
    route.selection.AddPatch(&tile, 0);
    CRouteEditOps ops(route.Parts());
    for (int i = 0; i < 4; ++i) {
        ops.RotateSelected(0, -90);
        // The rotation stays within about pi after each step, so turns are wrapped rather than
        // summed.
        EXPECT_LE(std::fabs(p.rotation), 3.2416);
    }
    EXPECT_LT(WrapDistance(p.u, start.u), 1e-5);
    EXPECT_LT(WrapDistance(p.v, start.v), 1e-5);
    // After four turns, the matrix entries must come back to within 1e-6.
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(p.matrix.e[k], start.matrix.e[k], 1e-6) << k;
}

TEST(MirrorSelected, NegatesOneScaleAndKeepsTheOffsets) {
    for (int axis : {0, 1}) {
        Route route;
        CTerrainTile& tile = route.AddTile(FileLayout(16, {"grass.ace"}, {0}));
        TerrainPatch& p = tile.patches[0];
        p.u = 0.5f;
        route.selection.AddPatch(&tile, 0);
        CRouteEditOps ops(route.Parts());
        // With the default scale 0.0625, only the chosen axis turns negative.
        ops.MirrorSelected(1, axis);
        EXPECT_FLOAT_EQ(axis == 0 ? p.scaleX : p.scaleY, -0.0625f);
        EXPECT_FLOAT_EQ(axis == 0 ? p.scaleY : p.scaleX, 0.0625f);
        EXPECT_FLOAT_EQ(TexEntry(p.matrix, axis, axis), -0.0625);
        // Mirroring leaves both offsets as they were.
        EXPECT_EQ(p.u, 0.5f);
        EXPECT_EQ(p.v, 0.0f);
    }
}

TEST(RandomizeSelected, IsExactForASeed) {
    TheApp().settings.defaultScale = 0.99609399f;
    Route route;
    CTerrainTile& tile = route.AddTile(FileLayout(16, {"grass.ace"}, {0}));
    for (int i = 0; i < 3; ++i) route.selection.AddPatch(&tile, i);
    CRouteEditOps ops(route.Parts());
    // The classic generator's draws for seed 1: 41 18467 6334, 26500 19169 15724,
    // 11478 29358 26962. The newest selected patch comes first.
    ops.SeedRandom(1);
    ops.RandomizeSelected();
    struct Expect {
        int patch;
        bool mirrorX, mirrorY;
        double rotation;
        int code;  // as the renderer draws it
    } expect[] = {
        {2, true, false, 0, 0}, {1, true, true, 1.5707964, 1}, {0, true, false, 4.7123890, -1}};
    for (const Expect& e : expect) {
        SCOPED_TRACE(e.patch);
        const TerrainPatch& p = tile.patches[std::size_t(e.patch)];
        EXPECT_EQ(p.scaleX < 0, e.mirrorX);
        EXPECT_EQ(p.scaleY < 0, e.mirrorY);
        EXPECT_NEAR(p.rotation, e.rotation, 1e-6);
        EXPECT_NEAR(p.u, 0.0019530, 1e-7);
        // RotationCode maps the rotations 0, pi/2 and 3pi/2 to the codes 0, 1 and -1.
        EXPECT_EQ(RotationCode(p.rotation), e.code);
    }
    // Re-seeding with 1 and randomizing again must give exactly the same rotation.
    ops.SeedRandom(1);
    const TerrainPatch first = tile.patches[0];
    ops.RandomizeSelected();
    EXPECT_EQ(tile.patches[0].rotation, first.rotation);
}

TEST(TextureDrags, MoveTurnScaleAndShearFromTheirAnchors) {
    Route route;
    CTerrainTile& tile = route.AddTile(FileLayout(16, {"grass.ace"}, {0}));
    TerrainPatch& p = tile.patches[0];
    route.selection.AddPatch(&tile, 0);
    CRouteEditOps ops(route.Parts());

    // A patch of a standard tile is 128 m across: 32 m east is a quarter texture.
    ops.ClearDragAnchor();
    // From a cleared anchor, 32 east moves u from 0 back a quarter, which wraps to 0.75.
    ops.DragOffset({32, 0, 0});
    EXPECT_NEAR(p.u, 0.75, 1e-6);
    // The second drag is measured from the same anchor: 64 east and 32 in z give u 0.5 and v 0.25.
    const DRect moved = ops.DragOffset({64, 0, 32});
    EXPECT_NEAR(p.u, 0.5, 1e-6);
    EXPECT_NEAR(p.v, 0.25, 1e-6);
    EXPECT_EQ(ops.anchor.x, -1024);
    EXPECT_EQ(ops.anchor.y, 512);
    EXPECT_EQ(ops.anchor.z, 32);
    EXPECT_EQ(moved.x0, tile.GetPatchRect(0).x0);

    // A z of 900 turns the patch by pi/2.
    ops.DragRotate({0, 0, 900});
    EXPECT_NEAR(p.rotation, kPi / 2, 1e-6);
    EXPECT_NEAR(TexEntry(p.matrix, 0, 1), -0.0625, 1e-7);

    ops.ClearDragAnchor();
    // Scale drags multiply by one minus the distance over 100: 10 in x gives 0.9 and 20 in z gives
    // 0.8.
    ops.DragScale({10, 0, 20});
    EXPECT_NEAR(p.scaleX, 0.0625 * 0.9, 1e-7);
    EXPECT_NEAR(p.scaleY, 0.0625 * 0.8, 1e-7);
    // 100 in z reaches factor 0, which leaves scaleY at 0.
    ops.DragScale({50, 0, 100});
    EXPECT_NEAR(p.scaleX, 0.0625 * 0.5, 1e-7);
    EXPECT_EQ(p.scaleY, 0);
    ops.DragScale({20, 0, 40});  // the factor 0 is not undone
    EXPECT_NEAR(p.scaleX, 0.0625 * 0.8, 1e-7);
    EXPECT_EQ(p.scaleY, 0);

    ops.ClearDragAnchor();
    // Shear drags set distance over 100 from the anchor: 10 east gives shearX 0.1, and 30 and -20
    // give 0.3 and -0.2.
    ops.DragShear({10, 0, 0});
    EXPECT_NEAR(p.shearX, 0.1, 1e-6);
    ops.DragShear({30, 0, -20});
    EXPECT_NEAR(p.shearX, 0.3, 1e-6);
    EXPECT_NEAR(p.shearY, -0.2, 1e-6);
}

TEST(EditOperations, AnEmptySelectionChangesNothingButMarksTheDocument) {
    Route route;
    CTerrainTile& tile = route.AddTile(FileLayout(16, {"grass.ace"}, {0}));
    CRouteEditOps ops(route.Parts());
    const std::vector<std::uint8_t> before = tilvane::EncodeTerrainFile(tile);
    // Every operation is run with nothing selected.
    const DRect rects[] = {ops.AssignSelected(Record(route, "rock.ace"), 0),
                           ops.ResetSelected(),
                           ops.RotateSelected(0, -90),
                           ops.MirrorSelected(0, 0),
                           ops.RandomizeSelected(),
                           ops.DragOffset({5, 0, 5}),
                           ops.DragScale({5, 0, 5}),
                           ops.SetSelectedProperty(nullptr, 123, PropertyValue::Double(7))};
    for (const DRect& r : rects) EXPECT_TRUE(DRect::IsEmpty(r));
    EXPECT_EQ(tilvane::EncodeTerrainFile(tile), before);
    EXPECT_FALSE(tile.modified);
    // Even with nothing selected, every operation flags the route modified, while the tile itself
    // stays unmodified.
    EXPECT_TRUE(route.modified);
}

TEST(AssignSelected, ResetsThenAssignsEachPatchAndUnitesTheirRectangles) {
    Route route;
    // Two tiles side by side, at tile x 0 and 1.
    CTerrainTile& a = route.AddTile(FileLayout(16, {"grass.ace"}, {0}), 0, 0);
    CTerrainTile& b = route.AddTile(FileLayout(16, {"grass.ace"}, {0}), 1, 0);
    a.patches[0].rotation = 1;
    route.selection.AddPatch(&a, 0);
    route.selection.AddPatch(&b, 15);
    CRouteEditOps ops(route.Parts());
    // The united rectangle runs from tile a's patch 0 to tile b's patch 15.
    const DRect r = ops.AssignSelected(Record(route, "rock.ace"), 0);
    EXPECT_EQ(r.x0, a.GetPatchRect(0).x0);
    EXPECT_EQ(r.x1, b.GetPatchRect(15).x1);
    EXPECT_EQ(a.PatchTexture(0)->name, "rock.ace");
    EXPECT_EQ(b.PatchTexture(15)->name, "rock.ace");
    // AssignSelected resets each patch first, so rotation 1 goes back to 0.
    EXPECT_EQ(a.patches[0].rotation, 0);

    b.patches[15].rotation = 1;
    texture_edit::Recompose(b.patches[15]);
    // The keep-orientation variant changes the texture but leaves rotation 1 in place.
    ops.AssignSelectedKeepOrientation(Record(route, "sand.ace"), 0);
    EXPECT_EQ(b.PatchTexture(15)->name, "sand.ace");
    EXPECT_EQ(b.patches[15].rotation, 1);
}

TEST(PastePatchState, AppliesTextureAndMappingAlsoOnADistantTile) {
    Route route;
    CTerrainTile& from = route.AddTile(FileLayout(16, {"grass.ace", "rock.ace"}, {0, 1}));
    CTerrainTile& to = route.AddTile(FileLayout(4, {"grass.ace"}, {0}), 5, 5);
    TerrainPatch& src = from.patches[1];
    src.rotation = float(kPi / 2);
    src.scaleY = -0.0625f;
    src.u = 0.5f;
    texture_edit::Recompose(src);
    route.selection.AddPatch(&from, 1);
    CPatchSelection clipboard;
    // The clipboard copies the selection together with each patch's texture and mapping state.
    clipboard.CopyFrom(route.selection);
    PatchTextureState state;
    ASSERT_TRUE(clipboard.GetSavedState(&from, 1, state));

    CRouteEditOps ops(route.Parts());
    // Pasting onto patch 3 of the size-4 tile adds a TexDiff shader for rock and copies the
    // mapping exactly.
    ops.PastePatchState(to, 3, state);
    const TerrainPatch& p = to.patches[3];
    EXPECT_EQ(to.PatchTexture(3)->name, "rock.ace");
    EXPECT_EQ(to.shaders.back().name.utf8, "TexDiff");
    EXPECT_EQ(p.u, 0.5f);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(p.matrix.e[k], src.matrix.e[k]);
    EXPECT_NEAR(p.rotation, src.rotation, 1e-6);
    EXPECT_TRUE(to.modified);
}

TEST(PasteBitmapIntoTexture, ChangesTheShownSeasonsPictureForTheSave) {
    Route route;
    // Season 1 is shown, so only status[1] and bitmap[1] change.
    route.season = 1;
    CTextureRecord* rock = Record(route, "rock.ace");
    CRouteEditOps ops(route.Parts());
    const plat::PixelBuffer source(16, 8);
    // The span 4 to 12 gives an 8-pixel-wide picture, and the record itself is returned.
    EXPECT_EQ(ops.PasteBitmapIntoTexture(4, 0, 12, 8, source, *rock), rock);
    EXPECT_EQ(rock->status[1], kTextureLoadedChanged);
    EXPECT_EQ(rock->status[0], kTextureNotLoaded);
    EXPECT_EQ(rock->bitmap[1].Width(), 8);
    EXPECT_TRUE(route.modified);
    // A span reaching 40, past the 16-wide source, is refused with null.
    EXPECT_EQ(ops.PasteBitmapIntoTexture(4, 0, 40, 8, source, *rock), nullptr);
}

}  // namespace
