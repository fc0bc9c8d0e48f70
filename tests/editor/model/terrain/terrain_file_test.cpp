// The terrain file reader and writer against files built by the fixture writer, which
// is written from the file layout independently of them.
#include <array>
#include <cstring>
#include <functional>

#include <gtest/gtest.h>

#include "editor/model/terrain/terrain_file_reader.h"
#include "editor/model/terrain/terrain_file_writer.h"
#include "editor/model/textures/texture_record.h"
#include "tools/fixtures/installation/terrain_file_writer.h"

#include "terrain_test_support.h"

namespace tilvane {
namespace {

using namespace terrain_test;
using fixtures::TerrainFileLayout;

// Reads bytes into a fresh tile. The tests judge the result only by the tile's readable and
// problem fields.
CTerrainTile Parse(const std::vector<std::uint8_t>& bytes) {
    CTerrainTile tile;
    ParseTerrainFile(bytes.data(), bytes.size(), tile);
    return tile;
}

// The standard layout: three textures plus a set floor and scale, with the other fields left at
// the fixture's defaults, which the first round trip shows to be 16 patches a side.
TerrainFileLayout Standard() {
    TerrainFileLayout s;
    s.textures = {"grass.ace", "rock.ace", "snow.ace"};
    s.floor = 1200;
    s.scale = 0.25f;
    return s;
}

// A small layout with 4 × 4 = 16 patches, a 64-point grid at spacing 256, and two textures. Most
// damage cases start from it.
TerrainFileLayout Distant() {
    TerrainFileLayout s;
    s.patchesPerSide = 4;
    s.gridCount = 64;
    s.gridSpacing = 256;
    s.textures = {"grass.ace", "rock.ace"};
    return s;
}

// Gives every optional record and block a distinct value, so a round trip that drops one or mixes
// two up shows in the checks.
TerrainFileLayout WithAllOptional(TerrainFileLayout s) {
    s.record89 = 1.5f;
    s.record8A = -2.25f;
    s.record8D = 3.0f;
    s.waterLevel = std::array<float, 4>{1390, 1391, 1392, 1393};
    s.block119 = std::vector<std::uint8_t>{0, 1, 2, 3, 4, 5, 6, 7};
    s.block11A = std::vector<std::uint8_t>{0, 0xAA, 0xBB};
    s.sampleFiles = {"a_y.raw", "a_n.raw", "a_e.raw", "a_f.raw"};
    s.record9E = 7;
    s.recordA0 = -3;
    return s;
}

struct RoundTripCase {
    const char* name;
    std::function<TerrainFileLayout()> fileLayout;
    bool fixtureMatchesWriter;  // the editor writes the fixture's bytes exactly
    std::function<void(const CTerrainTile&)> check;
};

TEST(TerrainFile, RoundTripsKeepEveryRecordAndByte) {
    const RoundTripCase cases[] = {
        {"standard", Standard, true,
         [](const CTerrainTile& t) {
             EXPECT_EQ(t.patchesPerSide, 16);
             EXPECT_EQ(t.patches.size(), 256u);
             // Three textures give six shaders on the standard tile, while the distant tile's two
             // textures give two.
             ASSERT_EQ(t.ShaderCount(), 6);
             EXPECT_EQ(t.shaders[0].name.utf8, "DetailTerrain");
             EXPECT_EQ(t.shaders[4].slots[0].fileName.utf8, "rock.ace");
             EXPECT_EQ(t.shaders[1].slots[1].fileName.utf8, "microtex.ace");
             EXPECT_FLOAT_EQ(t.floor, 1200);
             EXPECT_FALSE(t.hasWater);
             EXPECT_FALSE(t.record89.present);
             EXPECT_FALSE(t.block119.has_value());
             EXPECT_EQ(t.patches[4].shaderIndex, 1);
             EXPECT_EQ(t.patches[0].standardMapping, 1);
         }},
        {"distant mountain", Distant, true,
         [](const CTerrainTile& t) {
             EXPECT_EQ(t.patches.size(), 16u);
             EXPECT_EQ(t.gridCount, 64);
             ASSERT_EQ(t.ShaderCount(), 2);
             EXPECT_EQ(t.shaders[1].name.utf8, "TexDiff");
         }},
        {"optional records present", [] { return WithAllOptional(Standard()); }, true,
         [](const CTerrainTile& t) {
             EXPECT_TRUE(t.record89.present);
             EXPECT_FLOAT_EQ(t.record8A.value, -2.25f);
             EXPECT_FLOAT_EQ(t.record8D.value, 3.0f);
             EXPECT_FLOAT_EQ(t.waterLevel[2], 1392);
             ASSERT_TRUE(t.block11A.has_value());
             EXPECT_EQ(t.block11A->size(), 3u);
             ASSERT_TRUE(t.sampleFiles[3].has_value());
             EXPECT_EQ(t.sampleFiles[3]->utf8, "a_f.raw");
             EXPECT_EQ(t.record9E, 7);
             EXPECT_EQ(t.recordA0, -3);
         }},
        {"short water record",
         [] {
             TerrainFileLayout s = Distant();
             // Only one level is given in the short record. The reader spreads it to all four
             // levels and the writer writes the full record, so the written bytes differ from the
             // fixture's.
             s.waterLevel = std::array<float, 4>{1390.5f, 0, 0, 0};
             s.shortWaterRecord = true;
             return s;
         },
         false,
         [](const CTerrainTile& t) {
             ASSERT_TRUE(t.hasWater);
             for (float level : t.waterLevel) EXPECT_FLOAT_EQ(level, 1390.5f);
         }},
        {"unknown records and labels",
         [] {
             TerrainFileLayout s = Standard();
             // Records whose ids have no field in the model, under several parents, plus labels on
             // known records. All of them must survive the save, but the writer places the unknown
             // records after their parent's known children, so the bytes differ from the
             // fixture's.
             s.extraRecords = {{0x88, 0x95, {1, 2, 3, 4}},
                               {0x8B, 0x96, {9}},
                               {0x98, 0x200, {5, 5}},
                               {0x9F, 0xA2, {}},
                               {0xA3, 0x1234, {7, 7, 7}}};
             s.labels = {{0x98, u"first shader"}, {0xA4, u"p0"}, {0x8E, u"floor"}, {0x88, u"tile"}};
             return s;
         },
         false,
         [](const CTerrainTile& t) {
             EXPECT_EQ(t.shaders[0].extras->label, u"first shader");
             ASSERT_EQ(t.shaders[0].extras->unknownChildren.size(), 1u);
             EXPECT_TRUE(t.shaders[1].extras->Empty());
             EXPECT_EQ(t.patchLabels.at(0), u"p0");
             EXPECT_EQ(t.patchLabels.count(1), 0u);
             EXPECT_EQ(t.extras.at(0x8E).label, u"floor");
             EXPECT_EQ(t.extras.at(0x88).unknownChildren.size(), 1u);
             EXPECT_EQ(t.extras.at(0xA3).unknownChildren.size(), 1u);
             EXPECT_EQ(t.patches.size(), 256u);
         }},
        {"names beyond Latin-1 and a long name",
         [] {
             TerrainFileLayout s = Distant();
             // A UTF-8 name outside Latin-1, and a name 504 bytes long.
             s.textures = {"\xe8\x8d\x89\xe5\x9c\xb0.ace", std::string(500, 'g') + ".ace"};
             return s;
         },
         true,
         [](const CTerrainTile& t) {
             EXPECT_EQ(t.shaders[0].slots[0].fileName.Units(), u"\u8349\u5730.ace");
             EXPECT_EQ(t.shaders[1].slots[0].fileName.utf8.size(), 504u);
         }},
    };
    for (const RoundTripCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> fixture = fixtures::EncodeTerrainFile(c.fileLayout());
        // The fixture's records are checked to nest properly first, so a failure further on points
        // at the reader or the writer rather than the fixture.
        ASSERT_TRUE(WalkRecords(fixture));
        const CTerrainTile first = Parse(fixture);
        ASSERT_TRUE(first.readable) << first.problem;
        c.check(first);

        // Read, write, read again. Both reads must pass the same checks, and writing the second
        // read must give the same bytes as the first write.
        const std::vector<std::uint8_t> written = EncodeTerrainFile(first);
        EXPECT_TRUE(WalkRecords(written));
        // When the fixture lays something out differently from the writer, the bytes must differ,
        // which shows the case really takes that path.
        if (c.fixtureMatchesWriter) {
            EXPECT_EQ(written, fixture);
        } else {
            EXPECT_NE(written, fixture);
        }
        const CTerrainTile second = Parse(written);
        ASSERT_TRUE(second.readable) << second.problem;
        c.check(second);
        EXPECT_EQ(EncodeTerrainFile(second), written);  // write -> read -> write
    }
}

TEST(TerrainFile, UnknownRecordsFollowTheKnownChildrenOfTheirParent) {
    TerrainFileLayout s = Distant();
    s.extraRecords = {{0x8B, 0x96, {9, 8}}};
    const std::vector<std::uint8_t> written =
        EncodeTerrainFile(Parse(fixtures::EncodeTerrainFile(s)));
    const FoundRecord parent = Find(written, 0x8B);
    const FoundRecord unknown = Find(written, 0x96);
    // The unknown 0x96 child of 0x8B is written after the known 0x90 child, and it still ends
    // exactly where its parent ends.
    EXPECT_GT(unknown.at, Find(written, 0x90).at);
    EXPECT_EQ(unknown.end, parent.end);
    // The first byte of its body is the first carried byte, 9.
    EXPECT_EQ(written[unknown.body], 9);
}

TEST(TerrainFile, GridCountZeroMeansTwoHundredFiftySix) {
    TerrainFileLayout s = Standard();
    s.gridCount = 0;
    const CTerrainTile tile = Parse(fixtures::EncodeTerrainFile(s));
    ASSERT_TRUE(tile.readable);
    EXPECT_EQ(tile.gridCount, 256);
    const std::vector<std::uint8_t> written = EncodeTerrainFile(tile);
    // The written grid count is 256, not the 0 that the fixture wrote.
    EXPECT_EQ(Le32(written, Find(written, 0x8C).body), 256u);
}

TEST(TerrainFile, WriterSizesContainersFromWhatFollows) {
    // Ids with no place in the model are carried, so lengths must be recomputed.
    CTerrainTile tile = Parse(fixtures::EncodeTerrainFile(WithAllOptional(Standard())));
    // Drops the first and last of the six shaders, leaving four, and points every patch at shader
    // 0 so that no index is left out of range.
    tile.shaders.pop_back();
    tile.shaders.erase(tile.shaders.begin());
    // A name with characters beyond ASCII changes the record's length, which must show in the
    // length of every container above it.
    tile.shaders[0].name = TerrainString(u"AlphaTerrain\u00e9\u4e2d");
    for (TerrainPatch& p : tile.patches) p.shaderIndex = 0;
    const std::vector<std::uint8_t> written = EncodeTerrainFile(tile);
    ASSERT_TRUE(WalkRecords(written));
    // The 0x97 count must match the four 0x98 shader records actually written.
    EXPECT_EQ(CountRecords(written, 0x98), 4);
    EXPECT_EQ(Le32(written, Find(written, 0x97).body), 4u);
    const FoundRecord top = Find(written, 0x88);
    // The top record ends exactly at the end of the file, so its length covers everything that
    // follows its header.
    EXPECT_EQ(top.end, written.size());
    EXPECT_EQ(Parse(written).shaders[0].name.Units(), u"AlphaTerrain\u00e9\u4e2d");
}

TEST(TerrainFile, LabelsAndUnpairedSurrogatesGoBackWhereTheyWere) {
    // Labels of patches, slots and texture calculations are kept apart from their
    // records, and a name's UTF-16 apart from its UTF-8 only when UTF-8 loses it: each
    // must come back on its own record, unit for unit.
    CTerrainTile tile = Parse(fixtures::EncodeTerrainFile(Standard()));
    ASSERT_TRUE(tile.readable) << tile.problem;
    // Unpaired surrogates cannot be carried by UTF-8, so the name must keep its UTF-16 units to
    // come back unchanged.
    const std::u16string lone = u"Detail\xD800Terrain\xDC01";
    tile.shaders[1].name = TerrainString(lone);
    tile.patchLabels[37] = u"p37";
    tile.patchLabels[255] = u"last";
    tile.shaders[2].slots[0].label.Edit() = u"slot";
    tile.shaders[2].uvCalcs[0].label.Edit() = u"calc";
    tile.shaders[2].slotsExtras.Edit().label = u"slots";
    const std::vector<std::uint8_t> written = EncodeTerrainFile(tile);
    ASSERT_TRUE(WalkRecords(written));
    // Reads the label of the nth record with this id, counting from zero: a count byte at offset 8
    // of the record, followed by that many little-endian UTF-16 units.
    auto labelOf = [&](std::uint32_t id, int nth) {
        const FoundRecord r = Find(written, id, nth);
        std::u16string label;
        for (std::size_t i = 0; i < written[r.at + 8]; ++i)
            label += char16_t(written[r.at + 9 + 2 * i] | written[r.at + 10 + 2 * i] << 8);
        return label;
    };
    // Patches without a label are written with an empty one, on both sides of a labelled patch.
    EXPECT_EQ(labelOf(0xA4, 36), u"");
    EXPECT_EQ(labelOf(0xA4, 37), u"p37");
    EXPECT_EQ(labelOf(0xA4, 38), u"");
    EXPECT_EQ(labelOf(0xA4, 255), u"last");
    const CTerrainTile again = Parse(written);
    ASSERT_TRUE(again.readable) << again.problem;
    EXPECT_EQ(again.shaders[1].name.Units(), lone);
    EXPECT_EQ(again.shaders[1].name, tile.shaders[1].name);
    // Shader 0 is DetailTerrain and differs from shader 1 only by the lone surrogates, so equality
    // must take the kept UTF-16 units into account.
    EXPECT_FALSE(again.shaders[1].name == again.shaders[0].name);
    EXPECT_EQ(again.patchLabels, tile.patchLabels);
    EXPECT_EQ(*again.shaders[2].slots[0].label, u"slot");
    EXPECT_EQ(*again.shaders[2].uvCalcs[0].label, u"calc");
    EXPECT_EQ(again.shaders[2].slotsExtras->label, u"slots");
    // A slot that was never labelled reads back with an empty label.
    EXPECT_EQ(*again.shaders[1].slots[0].label, u"");
    EXPECT_EQ(EncodeTerrainFile(again), written);
}

TEST(TerrainFile, EveryPatchDecomposesAsItsOwnMatrixDoes) {
    // Patches that share a mapping share its decomposition: whatever order a tile's
    // mappings come in, each patch gets the values of its own matrix and offsets, to the
    // last bit.
    const std::array<float, 4> matrices[] = {
        {0.0625f, 0, 0, 0.0625f},      {-0.0625f, 0, 0, 0.0625f},  {0, 0.0625f, -0.0625f, 0},
        {0.03125f, 0.01f, 0, 0.0625f}, {0.1f, -0.2f, 0.3f, 0.05f}, {0, 0, 0, 0},
        {0.0625f, 0, 0, -0.0625f},     {0, -0.0625f, 0.0625f, 0},  {0.07f, 0.001f, -0.002f, 0.06f},
        {-0.0625f, 0, 0, -0.0625f},    {0.5f, 0.5f, 0.5f, 0.5f},   {1, 0, 0, 1}};
    TerrainFileLayout s = Standard();
    std::uint32_t state = 12345;
    for (int i = 0; i < 256; ++i) {
        // A fixed linear congruential step, so the same tile is built on every run.
        state = state * 1103515245u + 12345u;
        fixtures::TerrainPatchLayout p;
        p.texture = i % 3;
        // Higher bits pick the matrix and middle bits pick the offset, because the low bits of
        // this generator repeat quickly.
        p.matrix = matrices[(state >> 16) % std::size(matrices)];
        p.u = (state >> 8) % 5 == 0 ? 0.5f : 0;  // the offset alone changes the flag
        s.patches.push_back(p);
    }
    const CTerrainTile tile = Parse(fixtures::EncodeTerrainFile(s));
    ASSERT_TRUE(tile.readable) << tile.problem;
    for (std::size_t i = 0; i < tile.patches.size(); ++i) {
        const TerrainPatch& p = tile.patches[i];
        const float uv[2] = {p.u, p.v};
        // The patch's own matrix and offsets are decomposed afresh to serve as the reference for
        // what the reader stored.
        TerrainPatch own;
        DecomposeTextureMatrix(p.matrix, uv, &own.scaleX, &own.scaleY, &own.shearX, &own.shearY,
                               &own.rotation, &own.standardMapping);
        // Compares floats by their bit patterns, so values that compare equal but differ in their
        // bits, such as +0 and −0, are told apart.
        auto bits = [](float f) {
            std::uint32_t b;
            std::memcpy(&b, &f, 4);
            return b;
        };
        EXPECT_EQ(bits(p.scaleX), bits(own.scaleX)) << i;
        EXPECT_EQ(bits(p.scaleY), bits(own.scaleY)) << i;
        EXPECT_EQ(bits(p.shearX), bits(own.shearX)) << i;
        EXPECT_EQ(bits(p.shearY), bits(own.shearY)) << i;
        EXPECT_EQ(bits(p.rotation), bits(own.rotation)) << i;
        EXPECT_EQ(p.standardMapping, own.standardMapping) << i;
    }
}

// Damage applied to a good file, each of which must leave the tile unreadable.
struct Damage {
    const char* name;
    std::function<TerrainFileLayout()> fileLayout;
    // Edits the encoded bytes in place, using Find, SetLe32 and Splice to locate records and
    // rewrite their fields.
    std::function<void(std::vector<std::uint8_t>&)> apply;
};

TEST(TerrainFile, MalformedFilesLeaveTheTileUnreadable) {
    const Damage cases[] = {
        {"an extra shader", Distant, [](auto& b) { SetLe32(b, Find(b, 0x97).body, 1); }},
        {"a negative shader count", Distant,
         [](auto& b) { SetLe32(b, Find(b, 0x97).body, 0xFFFFFFFF); }},
        {"an extra texture slot", Distant, [](auto& b) { SetLe32(b, Find(b, 0x99).body, 0); }},
        {"an extra calculation", Distant, [](auto& b) { SetLe32(b, Find(b, 0x9B).body, 0); }},
        {"a huge patch grid", Distant, [](auto& b) { SetLe32(b, Find(b, 0xA1).body, 100000); }},
        {"a patch grid that does not match the patches", Distant,
         [](auto& b) { SetLe32(b, Find(b, 0xA1).body, 16); }},
        {"a zero patch grid", Distant, [](auto& b) { SetLe32(b, Find(b, 0xA1).body, 0); }},
        {"a shader index out of range", Distant,
         [](auto& b) { SetLe32(b, Find(b, 0xA4, 5).body + 28, 2); }},
        {"a negative shader index", Distant,
         [](auto& b) { SetLe32(b, Find(b, 0xA4, 5).body + 28, 0xFFFFFFFF); }},
        {"a 500-character string count in a short record", Distant,
         [](auto& b) {
             const FoundRecord slot = Find(b, 0x9A);
             // Writes 500 into the first 0x9A record's two-byte character count, low byte first,
             // which is far more than the record holds.
             b[slot.body] = 500 & 0xFF;
             b[slot.body + 1] = 500 >> 8;
         }},
        {"a grid count out of range", Distant,
         [](auto& b) { SetLe32(b, Find(b, 0x8C).body, 5000); }},
        {"a negative grid count", Distant,
         [](auto& b) { SetLe32(b, Find(b, 0x8C).body, 0xFFFFFFFB); }},
        {"a child longer than its parent", Distant,
         [](auto& b) { SetLe32(b, Find(b, 0x8E).at + 4, 1000); }},
        {"a container shorter than its children", Distant,
         [](auto& b) { SetLe32(b, Find(b, 0x8B).at + 4, Le32(b, Find(b, 0x8B).at + 4) - 3); }},
        {"a label longer than its record", Distant, [](auto& b) { b[Find(b, 0x8F).at + 8] = 200; }},
        {"a patch record of the wrong size", Distant,
         [](auto& b) { Splice(b, Find(b, 0xA4, 3).end - 1, 1, {}); }},
        {"no patches", Distant, [](auto& b) { SetLe32(b, Find(b, 0x9D).at, 0x96); }},
        {"the patches before their count", Distant,
         [](auto& b) { SetLe32(b, Find(b, 0xA1).at, 0x300); }},
        {"not a terrain record first", Distant, [](auto& b) { SetLe32(b, 32, 0x89); }},
        {"a compressed file", Distant, [](auto& b) { b[7] = 'F'; }},
    };
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.name);
        std::vector<std::uint8_t> bytes = fixtures::EncodeTerrainFile(d.fileLayout());
        // The file is confirmed readable before the damage, so the refusal below comes from the
        // edit alone.
        ASSERT_TRUE(Parse(bytes).readable);
        d.apply(bytes);
        const CTerrainTile tile = Parse(bytes);
        EXPECT_FALSE(tile.readable);
        // A refused file carries a problem text and keeps no half-read patches or shaders.
        EXPECT_FALSE(tile.problem.empty());
        EXPECT_TRUE(tile.patches.empty());
        EXPECT_TRUE(tile.shaders.empty());
    }
}

// Layouts that other tools write and that the file's reader in the editor has always
// read: each is readable and editable, what the model has no place for is kept for the
// save, and what is written reads back the same.
TEST(TerrainFile, LayoutsOtherToolsWriteAreReadAndKept) {
    // A standard tile with only two textures, used as the base for a tile given three shaders.
    const auto twoTextures = [] {
        TerrainFileLayout s = Standard();
        s.textures = {"grass.ace", "rock.ace"};
        return s;
    };
    // Cuts the last 0x98 shader out of the bytes and sets the 0x97 count to the given value, which
    // need not equal how many shaders remain.
    const auto dropLastShader = [](std::vector<std::uint8_t>& b, std::uint32_t count) {
        const FoundRecord last = Find(b, 0x98, CountRecords(b, 0x98) - 1);
        Splice(b, last.at, last.end - last.at, {});
        SetLe32(b, Find(b, 0x97).body, count);
    };
    const Damage cases[] = {
        {"one shader on a standard tile",
         [] {
             TerrainFileLayout s = Standard();
             s.textures = {"grass.ace"};
             return s;
         },
         [&](auto& b) { dropLastShader(b, 1); }},
        {"three shaders on a standard tile", twoTextures, [&](auto& b) { dropLastShader(b, 3); }},
        {"fewer shaders than the count says", Distant,
         [](auto& b) { SetLe32(b, Find(b, 0x97).body, 3); }},
        // Room is taken for what the record can hold, not for what it claims.
        {"a shader count of two thousand million", Distant,
         [](auto& b) { SetLe32(b, Find(b, 0x97).body, 0x7FFFFFFF); }},
        {"a slot count of two thousand million", Distant,
         [](auto& b) { SetLe32(b, Find(b, 0x99).body, 0x7FFFFFFF); }},
        {"a calculation count of two thousand million", Distant,
         [](auto& b) { SetLe32(b, Find(b, 0x9B).body, 0x7FFFFFFF); }},
        {"a known record out of its place", [] { return WithAllOptional(Distant()); },
         [](auto& b) { SetLe32(b, Find(b, 0x89).at, 0x8C); }},
        {"a record repeated", Distant, [](auto& b) { SetLe32(b, Find(b, 0x8F).at, 0x8E); }},
        {"no floor", Distant, [](auto& b) { SetLe32(b, Find(b, 0x8E).at, 0x96); }},
        {"no grid spacing", Distant, [](auto& b) { SetLe32(b, Find(b, 0x90).at, 0x96); }},
        {"no 0xA0 record", Distant, [](auto& b) { SetLe32(b, Find(b, 0xA0).at, 0x96); }},
        {"a value record longer than its value", Distant,
         [](auto& b) {
             // Four extra bytes after the floor's value. The closer check below shows the value is
             // still read from the start of the body.
             Splice(b, Find(b, 0x8E).end, 0, {0, 0, 0, 0});
         }},
        {"a value record shorter than its value", Distant,
         [](auto& b) { Splice(b, Find(b, 0x8F).end - 2, 2, {}); }},
        {"a patch record longer than 60 bytes", Distant,
         [](auto& b) {
             Splice(b, Find(b, 0xA4, 3).end, 0, {1, 2});
         }},
        {"a string record with bytes after its text", Distant,
         [](auto& b) { Splice(b, Find(b, 0x9A).end, 0, {0}); }},
        {"a texture slot list under another id", Distant,
         [](auto& b) { SetLe32(b, Find(b, 0x99).at, 0x9A); }},
        {"stray bytes at the end", Distant,
         [](auto& b) {
             // Bytes after the top record, which the file still accepts.
             b.insert(b.end(), {1, 2, 3});
         }},
    };
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.name);
        const TerrainFileLayout fileLayout = d.fileLayout();
        std::vector<std::uint8_t> bytes = fixtures::EncodeTerrainFile(fileLayout);
        d.apply(bytes);
        const CTerrainTile tile = Parse(bytes);
        // Every case is accepted with the full patch grid, 4 × 4 or 16 × 16 as the layout says.
        ASSERT_TRUE(tile.readable) << tile.problem;
        EXPECT_EQ(tile.patches.size(),
                  std::size_t(fileLayout.patchesPerSide * fileLayout.patchesPerSide));
        const std::vector<std::uint8_t> written = EncodeTerrainFile(tile);
        ASSERT_TRUE(WalkRecords(written));
        const CTerrainTile again = Parse(written);
        ASSERT_TRUE(again.readable) << again.problem;
        // Whatever was carried over settles after one save, so a second write gives the same
        // bytes.
        EXPECT_EQ(EncodeTerrainFile(again), written);
        EXPECT_EQ(again.ShaderCount(), tile.ShaderCount());
        EXPECT_EQ(again.gridCount, tile.gridCount);
        EXPECT_FLOAT_EQ(again.floor, tile.floor);
        EXPECT_FLOAT_EQ(again.scale, tile.scale);
    }

    // What the cases above keep, read and leave unset.
    const auto parsed = [](std::function<TerrainFileLayout()> fileLayout,
                           std::function<void(std::vector<std::uint8_t>&)> apply) {
        // Encodes, damages and reads in a single call, for the closer checks below.
        std::vector<std::uint8_t> b = fixtures::EncodeTerrainFile(fileLayout());
        apply(b);
        return Parse(b);
    };
    const CTerrainTile odd = parsed(twoTextures, [&](auto& b) { dropLastShader(b, 3); });
    // Three shaders on a tile built with two textures, yet patch 0's shader still leads to
    // grass.ace.
    EXPECT_EQ(odd.ShaderCount(), 3);
    EXPECT_EQ(odd.shaders[std::size_t(odd.patches[0].shaderIndex)].slots[0].fileName.utf8,
              "grass.ace");
    const CTerrainTile moved = parsed([] { return WithAllOptional(Distant()); },
                                      [](auto& b) { SetLe32(b, Find(b, 0x89).at, 0x8C); });
    EXPECT_EQ(moved.gridCount, 64);  // the record in its place counts
    // The 0x89 record renamed 0x8C is not taken as a second grid count. It is carried as an
    // unknown child of 0x88, with its id still in its first four bytes.
    EXPECT_FALSE(moved.record89.present);
    ASSERT_EQ(moved.extras.at(0x88).unknownChildren.size(), 1u);
    EXPECT_EQ(Le32(moved.extras.at(0x88).unknownChildren[0], 0), 0x8Cu);
    const CTerrainTile repeated =
        parsed(Standard, [](auto& b) { SetLe32(b, Find(b, 0x8F).at, 0x8E); });
    EXPECT_FLOAT_EQ(repeated.floor, 1200);  // the first one counts, not the scale's 0.25
    // The scale record now reads as a repeated floor, so scale keeps a fresh tile's default and
    // the record is carried under 0x8B.
    EXPECT_FLOAT_EQ(repeated.scale, CTerrainTile().scale);
    EXPECT_EQ(repeated.extras.at(0x8B).unknownChildren.size(), 1u);
    const CTerrainTile longer = parsed(Distant, [](auto& b) {
        SetLe32(b, Find(b, 0x8E).body, 0x44960000);  // 1200.0f
        Splice(b, Find(b, 0x8E).end, 0, {9, 9, 9, 9});
    });
    EXPECT_FLOAT_EQ(longer.floor, 1200.0f);
    const CTerrainTile shorter =
        parsed(Distant, [](auto& b) { Splice(b, Find(b, 0x8F).end - 2, 2, {}); });
    // A scale record two bytes short is not read, so scale keeps its default and the record is
    // carried as an unknown child.
    EXPECT_FLOAT_EQ(shorter.scale, CTerrainTile().scale);
    EXPECT_EQ(shorter.extras.at(0x8B).unknownChildren.size(), 1u);
}

TEST(TerrainFile, EveryTruncationIsRefused) {
    const std::vector<std::uint8_t> bytes = fixtures::EncodeTerrainFile(WithAllOptional(Distant()));
    // Every proper prefix is refused, down to the empty one. The loop stops short of the full
    // size, which does read.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        const std::vector<std::uint8_t> part(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut));
        EXPECT_FALSE(Parse(part).readable) << cut;
    }
}

// Random damage to good files: never a crash or a sanitizer finding, and whatever is
// accepted writes back to a file that reads the same.
TEST(TerrainFile, RandomDamageNeverCrashesAndAcceptedFilesRoundTrip) {
    // A fixed seed makes the same damage on every run.
    std::mt19937 rng(12345);
    const std::vector<std::vector<std::uint8_t>> seeds = {
        fixtures::EncodeTerrainFile(Distant()),
        fixtures::EncodeTerrainFile(WithAllOptional(Distant())),
    };
    int accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::uint8_t> b = seeds[std::size_t(round) % seeds.size()];
        const int edits = 1 + int(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            // The bytes before offset 32, where the first record's id sits, are never touched. The
            // last possible position is size − 5, so the four-byte write below stays inside the
            // buffer.
            const std::size_t at = 32 + rng() % (b.size() - 36);
            switch (rng() % 4) {
            case 0:
                b[at] = std::uint8_t(rng());
                break;
            case 1:
                // Half the time a full random word, half the time a value under 300, which is
                // likelier to pass as a count or a length.
                SetLe32(b, at, rng() % 2 ? rng() : rng() % 300);
                break;
            case 2:
                b.resize(at);
                break;
            case 3:
                b.insert(b.begin() + std::ptrdiff_t(at), std::uint8_t(rng()));
                break;
            }
            // Stopping once the buffer falls under 40 bytes keeps b.size() − 36 at 4 or more, so
            // the modulus above never divides by zero.
            if (b.size() < 40) break;
        }
        const CTerrainTile tile = Parse(b);
        // A refused file only has to be read without crashing.
        if (!tile.readable) continue;
        ++accepted;
        const std::vector<std::uint8_t> written = EncodeTerrainFile(tile);
        ASSERT_TRUE(WalkRecords(written));
        const CTerrainTile again = Parse(written);
        ASSERT_TRUE(again.readable) << again.problem;
        ASSERT_EQ(EncodeTerrainFile(again), written);
    }
    // Some damaged files must be accepted, or the round-trip half of the test would check nothing.
    EXPECT_GT(accepted, 0);
}

TEST(TerrainFile, SlotsShareOneRecordPerNameComparedExactly) {
    TerrainFileLayout s = Distant();
    // Two names that differ only in case.
    s.textures = {"grass.ace", "Grass.ace"};
    CTerrainTile a = Parse(fixtures::EncodeTerrainFile(s));
    CTerrainTile b = Parse(fixtures::EncodeTerrainFile(Distant()));
    CTextureList textures;
    BindTextureRecords(a, textures);
    BindTextureRecords(b, textures);
    // Names are matched exactly, so grass.ace from both tiles shares one record, Grass.ace gets
    // its own, and rock.ace makes the third.
    EXPECT_EQ(textures.Count(), 3u);  // grass.ace, Grass.ace, rock.ace
    EXPECT_EQ(a.shaders[0].slots[0].record, b.shaders[0].slots[0].record);
    EXPECT_NE(a.shaders[1].slots[0].record, a.shaders[0].slots[0].record);
    // Lookup is case-sensitive as well.
    EXPECT_EQ(textures.FindTexture("GRASS.ACE"), nullptr);
    EXPECT_EQ(textures.Records().front()->name, "rock.ace");  // the newest at the head
}

}  // namespace
}  // namespace tilvane
