// Applying the tile and patch page's rows to the selection, by id; and a tile edited
// through the operations, saved and read back.
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>

#include <gtest/gtest.h>

#include "editor/app/edit_ops/route_edit_ops.h"
#include "editor/app/state/tilvane_app.h"
#include "editor/model/textures/texture_mapping.h"
#include "tests/editor/app/edit_ops/route_edit_test_support.h"
#include "tests/editor/model/terrain/terrain_test_support.h"

namespace {

using namespace tilvane;
using namespace route_edit_test;

// Checks that SetSelectedProperty takes a page row id and a PropertyValue and writes the value
// into each selected tile or its selected patch. It must also mark the tile and the route modified
// and return a rectangle matching the selection's bounds. Each case builds a fresh fixture route,
// so no edit carries into the next. An edit that must change nothing is checked by comparing the
// tile's EncodeTerrainFile bytes before and after. The last test assigns and turns a texture,
// writes the tile, and reads it back through the test record walker and through ParseTerrainFile.
std::uint32_t Bits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

using V = PropertyValue;

// A standard tile of two textures (shaders DetailTerrain grass, rock, AlphaTerrain grass,
// rock) with patch 0 on grass selected.
struct PropertyRoute : Route {
    CTerrainTile* tile;
    CRouteEditOps ops{Parts()};
    PropertyRoute() {
        fixtures::TerrainFileLayout fixture = FileLayout(16, {"grass.ace", "rock.ace"}, {0, 1});
        fixture.floor = 100;
        // Bit 0 starts set: row 130 with Int(0) must give this exact value back, and row 218
        // ticked must clear the bit.
        fixture.patches[0].flags = 0x02000001;
        tile = &AddTile(fixture);
        // Every predicate below reads patches[0], the only patch in the selection.
        selection.AddPatch(tile, 0);
    }
};

TEST(SetSelectedProperty, AppliesEveryRowById) {
    struct Row {
        int id;
        V value;
        std::function<bool(const CTerrainTile&, const TerrainPatch&)> holds;
    };
    using T = const CTerrainTile&;
    using P = const TerrainPatch&;
    // Each row pairs an id with a value and a check on the fresh tile and its patch 0. Several
    // rows show conversions. Rows 141 and 142 compare with double(0.01f) because the matrix keeps
    // floats. Row 198 stores Int(-4) as its two's-complement 0xFFFFFFFC, and rows 208 and 209
    // store the float's bit pattern. Rows 219 and 220 multiply by 0.0625, so -1 gives -0.0625 and
    // 2 gives 0.125. Row 223 turns by pi/2, putting -0.0625 at [0][1]. Row 147 with an unknown
    // file leaves index 0.
    const Row rows[] = {
        {115, V::Double(1.5),
         [](T t, P) { return t.record89.present && t.record89.value == 1.5f; }},
        {116, V::Double(10), [](T t, P) { return t.hasWater && t.waterLevel[1] == 10; }},
        {117, V::Double(11), [](T t, P) { return t.hasWater && t.waterLevel[0] == 11; }},
        {118, V::Double(12), [](T t, P) { return t.hasWater && t.waterLevel[2] == 12; }},
        {119, V::Double(13), [](T t, P) { return t.hasWater && t.waterLevel[3] == 13; }},
        {120, V::Double(2.5),
         [](T t, P) { return t.record8A.present && t.record8A.value == 2.5f; }},
        {121, V::Int(64), [](T t, P) { return t.gridCount == 256; }},  // never applied
        {122, V::Double(3.5),
         [](T t, P) { return t.record8D.present && t.record8D.value == 3.5f; }},
        {123, V::Double(250), [](T t, P) { return t.floor == 250; }},
        {124, V::Double(0.5), [](T t, P) { return t.scale == 0.5f; }},
        {125, V::Double(100 + 32768), [](T t, P) { return t.scale == 0.5f; }},
        {126, V::Double(4), [](T t, P) { return t.gridSpacing == 4; }},
        {128, V::Int(7), [](T t, P) { return t.record9E == 7; }},
        {129, V::Int(3), [](T t, P) { return t.recordA0 == 3; }},
        {130, V::Int(1), [](T, P p) { return p.flags == 0x030000C1u; }},
        {130, V::Int(0), [](T, P p) { return p.flags == 0x02000001u; }},
        {134, V::Double(0.25), [](T, P p) { return p.float1 == 0.25f; }},
        {136, V::Double(0.75), [](T, P p) { return p.float2 == 0.75f; }},
        {138, V::Double(0.25), [](T, P p) { return p.u == 0.25f && p.standardMapping == 0; }},
        {139, V::Double(0.5), [](T, P p) { return p.v == 0.5f && p.standardMapping == 0; }},
        {140, V::Double(0.03125),
         [](T, P p) { return TexEntry(p.matrix, 0, 0) == 0.03125 && p.scaleX == 0.03125f; }},
        {141, V::Double(0.01), [](T, P p) { return TexEntry(p.matrix, 0, 1) == double(0.01f); }},
        {142, V::Double(0.02), [](T, P p) { return TexEntry(p.matrix, 1, 0) == double(0.02f); }},
        {143, V::Double(-0.0625),
         [](T, P p) { return TexEntry(p.matrix, 1, 1) == -0.0625 && p.scaleY == -0.0625f; }},
        {144, V::Double(2), [](T, P p) { return p.errorBias == 2; }},
        {145, V::Text("Mine"), [](T t, P) { return t.shaders[0].name.utf8 == "Mine"; }},
        {146, V::Text("Partner"), [](T t, P) { return t.shaders[2].name.utf8 == "Partner"; }},
        {147, V::Text("rock.ace"), [](T, P p) { return p.shaderIndex == 1; }},
        {147, V::Text("nothing.ace"), [](T, P p) { return p.shaderIndex == 0; }},
        {148, V::Text("rock.ace"),
         [](T t, P) {
             return t.shaders[0].slots[1].fileName.utf8 == "rock.ace" &&
                    t.shaders[0].slots[1].record->name == "rock.ace";
         }},
        {149, V::Text("rock.ace"),
         [](T t, P) { return t.shaders[2].slots[0].fileName.utf8 == "rock.ace"; }},
        {150, V::Text("rock.ace"), [](T t, P) { return t.shaders[2].slots.size() == 1; }},
        {178, V::Int(5), [](T t, P) { return t.shaders[0].uvCalcs[0].values[0] == 5; }},
        {179, V::Int(6), [](T t, P) { return t.shaders[0].uvCalcs[1].values[0] == 6; }},
        {180, V::Int(7), [](T t, P) { return t.shaders[2].uvCalcs[0].values[0] == 7; }},
        {181, V::Int(8), [](T t, P) { return t.shaders[2].uvCalcs.size() == 1; }},
        {189, V::Int(9), [](T t, P) { return t.shaders[0].uvCalcs[1].values[1] == 9; }},
        {198, V::Int(-4), [](T t, P) { return t.shaders[0].uvCalcs[0].values[2] == 0xFFFFFFFCu; }},
        {208, V::Double(16),
         [](T t, P) { return t.shaders[0].uvCalcs[0].values[3] == Bits(16.0f); }},
        {209, V::Double(8), [](T t, P) { return t.shaders[0].uvCalcs[1].values[3] == Bits(8.0f); }},
        {218, V::Int(1), [](T, P p) { return (p.flags & 1) == 0; }},
        {218, V::Int(0), [](T, P p) { return (p.flags & 1) == 1; }},
        {219, V::Double(-1),
         [](T, P p) { return p.scaleX == -0.0625f && TexEntry(p.matrix, 0, 0) == -0.0625; }},
        {220, V::Double(2),
         [](T, P p) { return p.scaleY == 0.125f && TexEntry(p.matrix, 1, 1) == 0.125; }},
        {221, V::Double(0.5), [](T, P p) { return p.shearX == 0.5f && p.standardMapping == 0; }},
        {222, V::Double(0.25), [](T, P p) { return p.shearY == 0.25f; }},
        {223, V::Double(std::numbers::pi / 2),
         [](T, P p) {
             return p.rotation == float(std::numbers::pi / 2) &&
                    std::fabs(TexEntry(p.matrix, 0, 1) + 0.0625) < 1e-9;
         }},
        {999, V::Int(1), [](T, P p) { return p.flags == 0x02000001u; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        // Built inside the loop so each row starts from flags 0x02000001, floor 100 and the
        // untouched shaders.
        PropertyRoute route;
        // 218 unticked sets bit 0, so start it from clear.
        if (row.id == 218 && row.value.AsInt() == 0) route.tile->patches[0].flags = 0x02000000;
        const DRect r = route.ops.SetSelectedProperty(nullptr, row.id, row.value);
        EXPECT_TRUE(row.holds(*route.tile, route.tile->patches[0]));
        // Every row, including 121 which leaves gridCount alone, must still mark the tile and the
        // route modified.
        EXPECT_TRUE(route.tile->modified);
        EXPECT_TRUE(route.modified);
        // Only x0 and y1 of the returned rectangle are compared with the selection's bounds.
        EXPECT_EQ(r.x0, route.selection.Bounds().x0);
        EXPECT_EQ(r.y1, route.selection.Bounds().y1);
    }
}

TEST(SetSelectedProperty, MixedValuesAreSkippedButTheTileIsMarked) {
    // Values for a mixed or empty field: -200000 for numbers (-199000 for id 123), empty or blank
    // text, an empty PropertyValue, Int(2) for the tick rows 130 and 218, and text where 116 takes
    // a number. None may change the tile's bytes.
    const std::pair<int, V> mixed[] = {
        {115, V::Double(-200000)},
        {123, V::Double(-199000)},
        {125, V::Double(-200000)},
        {128, V::Int(-200000)},
        {138, V::Double(-200000)},
        {145, V::Text("")},
        {145, V::Text(" ")},
        {147, V::Text(" ")},
        {147, V{}},
        {148, V{}},
        {178, V::Int(-200000)},
        {219, V::Double(-200000)},
        {223, V::Double(-200000)},
        {130, V::Int(2)},
        {218, V::Int(2)},
        {116, V::Text("12")},
    };
    for (const auto& [id, value] : mixed) {
        SCOPED_TRACE(id);
        PropertyRoute route;
        // The encoded file is the snapshot, so a change to any field the writer saves would show
        // up in the comparison.
        const std::vector<std::uint8_t> before = tilvane::EncodeTerrainFile(*route.tile);
        route.ops.SetSelectedProperty(nullptr, id, value);
        EXPECT_EQ(tilvane::EncodeTerrainFile(*route.tile), before);
        // A skipped value still marks the tile modified, as the test name requires.
        EXPECT_TRUE(route.tile->modified);
    }
}

TEST(SetSelectedProperty, WritesOnlyShadersSlotsAndUvCalcsThatExist) {
    // A distant-mountain tile has no partner half, TexDiff one slot and one UvCalc; a
    // patch whose shader index points past the shaders has nothing to write to.
    Route far;
    CTerrainTile& lo = far.AddTile(FileLayout(4, {"grass.ace", "rock.ace"}, {0, 1}));
    far.selection.AddPatch(&lo, 0);
    Route bad;
    CTerrainTile& broken = bad.AddTile(FileLayout(16, {"grass.ace", "rock.ace"}, {0, 1}));
    // Index 99 is past every shader the layout makes, so the patch has no shader to edit.
    broken.patches[0].shaderIndex = 99;
    bad.selection.AddPatch(&broken, 0);
    for (Route* route : {&far, &bad}) {
        CTerrainTile& tile = route == &far ? lo : broken;
        CRouteEditOps ops(route->Parts());
        const std::vector<std::uint8_t> before = tilvane::EncodeTerrainFile(tile);
        // Ids below 150 get a file name and the rest get Int(3); none of them may alter either
        // tile's bytes.
        for (int id : {146, 148, 149, 150, 179, 180, 181, 189, 191, 199, 201, 209, 210, 211})
            ops.SetSelectedProperty(nullptr, id, id < 150 ? V::Text("rock.ace") : V::Int(3));
        EXPECT_EQ(tilvane::EncodeTerrainFile(tile), before)
            << (route == &far ? "distant" : "bad index");
    }
    // On the bad-index tile, even the rows that target the first shader (145 name, 147 index, 178
    // first UvCalc) must leave it alone.
    CRouteEditOps ops(bad.Parts());
    for (int id : {145, 147, 178})
        ops.SetSelectedProperty(nullptr, id, id == 178 ? V::Int(3) : V::Text("x.ace"));
    // The out-of-range index must stay 99 rather than be reset by the 147 edit.
    EXPECT_EQ(broken.patches[0].shaderIndex, 99);
    EXPECT_EQ(broken.shaders[0].name.utf8, "DetailTerrain");
}

TEST(SetSelectedProperty, NamesLongerThan99CharactersAreRefused) {
    PropertyRoute route;
    // 100 characters is one over the limit, so the name stays DetailTerrain.
    route.ops.SetSelectedProperty(nullptr, 145, V::Text(std::string(100, 'n')));
    EXPECT_EQ(route.tile->shaders[0].name.utf8, "DetailTerrain");
    route.ops.SetSelectedProperty(nullptr, 145, V::Text(std::string(99, 'n')));
    EXPECT_EQ(route.tile->shaders[0].name.utf8, std::string(99, 'n'));
    // Counted in UTF-16 units, as the file holds them: 50 two-unit characters are 100.
    std::string wide;
    for (int i = 0; i < 50; ++i) wide += "\xF0\x9F\x8C\xB2";
    route.ops.SetSelectedProperty(nullptr, 146, V::Text(wide));
    // The 50 characters make 100 UTF-16 units, one too many, so the partner shader keeps
    // AlphaTerrain.
    EXPECT_EQ(route.tile->shaders[2].name.utf8, "AlphaTerrain");
}

TEST(SetSelectedProperty, AppliesToEveryTileOfTheSelection) {
    Route route;
    CTerrainTile& a = route.AddTile(FileLayout(16, {"grass.ace"}, {0}), 0, 0);
    CTerrainTile& b = route.AddTile(FileLayout(16, {"grass.ace"}, {0}), 3, 2);
    route.selection.AddPatch(&a, 0);
    route.selection.AddPatch(&b, 255);
    CRouteEditOps ops(route.Parts());
    const DRect r = ops.SetSelectedProperty(nullptr, 123, V::Double(42));
    EXPECT_EQ(a.floor, 42);
    EXPECT_EQ(b.floor, 42);
    EXPECT_EQ(r.x0, 0);
    // Tile b, added at 3, 2, ends at 4 × 2048 = 8192, so the returned rectangle runs from tile a's
    // left edge to tile b's right edge.
    EXPECT_EQ(r.x1, 4 * 2048);
}

// What the independent walker finds in a written file.
struct FileShader {
    std::string name;
    std::vector<std::pair<std::string, std::pair<std::uint32_t, std::uint32_t>>> slots;
    std::vector<std::array<std::uint32_t, 4>> calcs;
};

// Reads a little-endian 16-bit unit count at the given offset, then keeps the low byte of each
// following unit; a count of 2 over bytes 'a',0,'b',0 gives "ab".
std::string Utf16At(const std::vector<std::uint8_t>& b, std::size_t at) {
    const std::size_t n = b[at] | (b[at + 1] << 8);
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += char(b[at + 2 + 2 * i]);
    return s;
}

std::vector<FileShader> ShadersOf(const std::vector<std::uint8_t>& b) {
    std::vector<terrain_test::FoundRecord> all;
    EXPECT_TRUE(terrain_test::WalkRecords(b, &all));
    // Sorted by file offset so each slot and UvCalc record lands on the shader record read just
    // before it.
    std::sort(all.begin(), all.end(), [](const auto& x, const auto& y) { return x.at < y.at; });
    std::vector<FileShader> shaders;
    for (const auto& r : all) {
        if (r.id == 0x98) shaders.push_back({Utf16At(b, r.body), {}, {}});
        if (r.id == 0x9A) {
            const std::string name = Utf16At(b, r.body);
            // The two ints follow the 2-byte count and the name's units; for "snow.ace" that is
            // body + 2 + 16 = body + 18.
            const std::size_t ints = r.body + 2 + 2 * name.size();
            shaders.back().slots.push_back(
                {name, {terrain_test::Le32(b, ints), terrain_test::Le32(b, ints + 4)}});
        }
        if (r.id == 0x9C)
            shaders.back().calcs.push_back(
                {terrain_test::Le32(b, r.body), terrain_test::Le32(b, r.body + 4),
                 terrain_test::Le32(b, r.body + 8), terrain_test::Le32(b, r.body + 12)});
    }
    return shaders;
}

TEST(TextureEditsSaved, AnAssignedTileWritesAndReadsBack) {
    // The default scale feeds the turned matrix checked below.
    TheApp().settings.defaultScale = 0.99609399f;
    terrain_test::TempFolder folder;
    Route route;
    CTerrainTile& tile = route.AddTile(FileLayout(16, {"grass.ace", "rock.ace"}, {0, 1}));
    route.selection.AddPatch(&tile, 17);
    CRouteEditOps ops(route.Parts());
    // Snow joins as a third texture, so the file gains a third DetailTerrain and AlphaTerrain
    // pair.
    ops.AssignSelected(route.textures.FindOrAddTexture("snow.ace"), 0);
    ops.RotateSelected(0, -90);
    std::string error;
    ASSERT_TRUE(WriteTerrainFile(folder.path(), tile, error)) << error;
    const std::vector<std::uint8_t> bytes =
        terrain_test::ReadBytes(folder.path() / (tile.tileName + ".t"));

    // The file as an independent walker reads it.
    const std::vector<FileShader> shaders = ShadersOf(bytes);
    // Three textures give three DetailTerrain shaders followed by three AlphaTerrain shaders.
    ASSERT_EQ(shaders.size(), 6u);
    const char* names[] = {"DetailTerrain", "DetailTerrain", "DetailTerrain",
                           "AlphaTerrain",  "AlphaTerrain",  "AlphaTerrain"};
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(shaders[i].name, names[i]) << i;
    using Slot = std::pair<std::string, std::pair<std::uint32_t, std::uint32_t>>;
    EXPECT_EQ(shaders[2].slots,
              (std::vector<Slot>{{"snow.ace", {1, 0}}, {"microtex.ace", {1, 1}}}));
    EXPECT_EQ(shaders[5].slots, (std::vector<Slot>{{"snow.ace", {1, 0}}}));
    EXPECT_EQ(shaders[2].calcs,
              (std::vector<std::array<std::uint32_t, 4>>{{1, 0, 0, 0}, {2, 0, 1, Bits(32.0f)}}));
    EXPECT_EQ(shaders[5].calcs, (std::vector<std::array<std::uint32_t, 4>>{{1, 0, 0, 0}}));
    EXPECT_EQ(shaders[3].slots, (std::vector<Slot>{{"grass.ace", {1, 0}}}));

    // Patch 17: its shader index and its turned matrix.
    const terrain_test::FoundRecord patch = terrain_test::Find(bytes, 0xA4, 17);
    auto f32 = [&](std::size_t at) {
        float f;
        const std::uint32_t u = terrain_test::Le32(bytes, at);
        std::memcpy(&f, &u, 4);
        return f;
    };
    // Offset 28 in the patch record holds the shader index, 2 for snow.
    EXPECT_EQ(terrain_test::Le32(bytes, patch.body + 28), 2u);
    // d is the default scale times 0.0625, about 0.06226; a -90 degree turn moves it off the
    // diagonal, to +d at [0][1] and -d at [1][0].
    const float d = 0.99609399f * 0.0625f;
    EXPECT_NEAR(f32(patch.body + 40), 0, 1e-6);   // [0][0]
    EXPECT_NEAR(f32(patch.body + 44), d, 1e-6);   // [0][1]
    EXPECT_NEAR(f32(patch.body + 48), -d, 1e-6);  // [1][0]
    EXPECT_NEAR(f32(patch.body + 52), 0, 1e-6);   // [1][1]

    // And the editor's reader gives back what was edited.
    CTerrainTile back;
    ASSERT_TRUE(ParseTerrainFile(bytes.data(), bytes.size(), back)) << back.problem;
    EXPECT_EQ(MainTextures(back), MainTextures(tile));
    EXPECT_EQ(back.patches[17].shaderIndex, 2);
    // The reader gives the rotation in radians, so -90 degrees reads back as -pi/2.
    EXPECT_NEAR(back.patches[17].rotation, -std::numbers::pi / 2, 1e-6);
    EXPECT_EQ(back.patches[17].u, tile.patches[17].u);
    // Patch 16, beside the selected patch 17, keeps shader 0.
    EXPECT_EQ(back.patches[16].shaderIndex, 0);
}

}  // namespace
