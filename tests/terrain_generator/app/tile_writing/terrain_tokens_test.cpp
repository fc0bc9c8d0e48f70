#include "terrain_generator/app/tile_writing/terrain_tokens.h"

#include <cstring>

#include <gtest/gtest.h>

#include "tests/terrain_generator/app/tile_writing/terrain_file_builder.h"
#include "tools/fixtures/terrain_file_writer.h"

namespace {

using ravok::FindTerrainTokenValue;
using ravok::ReadTerrainToken;
using ravok::WriteTerrainToken;
using terrain_test::BuildTerrainFile;
using terrain_test::TerrainFileLayout;
using Id = msts::TerrainTokenId;

constexpr Id kSearchable[] = {Id::GridCount, Id::Floor, Id::Scale, Id::GridSpacing,
                              Id::PatchesPerSide};

struct WalkCase {
    const char* name;
    TerrainFileLayout fixture;
    std::vector<Id> missing;  // searchable ids the walk must not find
    std::size_t cutTo = 0;    // truncate the file to this many bytes (0: keep)
};

TerrainFileLayout With(auto&& change) {
    TerrainFileLayout s;
    change(s);
    return s;
}

std::vector<WalkCase> WalkCases() {
    const std::size_t full = BuildTerrainFile({}).bytes.size();
    const auto valueAt = BuildTerrainFile({}).valueAt;
    return {
        {"Minimal", {}, {}},
        {"AllOptional",
         With([](TerrainFileLayout& s) {
             s.record89 = s.record8A = s.record8D = true;
             s.waterLength = 17;
             s.block119 = s.block11A = s.sampleFiles = true;
         }),
         {}},
        {"ShortWaterLevel", With([](TerrainFileLayout& s) { s.waterLength = 5; }), {}},
        {"KeptBlock11AWithDecoys", With([](TerrainFileLayout& s) { s.block11A = true; }), {}},
        {"UnknownRecordsWithDecoys",
         With([](TerrainFileLayout& s) { s.unknownRecords = true; }),
         {}},
        {"DistantMountainLayout",
         With([](TerrainFileLayout& s) {
             s.gridCount = 64;
             s.patchesPerSide = 4;
             s.waterLength = 5;
         }),
         {}},
        {"MissingScale", With([](TerrainFileLayout& s) { s.omit = {Id::Scale}; }), {Id::Scale}},
        {"MissingGridCountAndSubtiles",
         With([](TerrainFileLayout& s) {
             s.omit = {Id::GridCount, Id::PatchesPerSide};
         }),
         {Id::GridCount, Id::PatchesPerSide}},
        {"FloorOfWrongLength", With([](TerrainFileLayout& s) { s.floorLength = 9; }), {Id::Floor}},
        // Cut inside the floor's value: that token and every later one are gone.
        {"TruncatedInFloor",
         {},
         {Id::Floor, Id::Scale, Id::GridSpacing, Id::PatchesPerSide},
         valueAt.at(Id::Floor) + 2},
        {"TruncatedBeforeSubtiles", {}, {Id::PatchesPerSide}, valueAt.at(Id::PatchesPerSide) - 1},
        {"TruncatedInPatches", {}, {}, full - 30},
        {"HeaderOnly",
         {},
         {Id::GridCount, Id::Floor, Id::Scale, Id::GridSpacing, Id::PatchesPerSide},
         32},
    };
}

class TokenWalk : public testing::TestWithParam<WalkCase> {};

TEST_P(TokenWalk, FindsEachTokenAtItsPlaceOrNotAtAll) {
    const WalkCase& c = GetParam();
    auto built = BuildTerrainFile(c.fixture);
    if (c.cutTo) built.bytes.resize(c.cutTo);
    terrain_test::TempFolder dir("tokens");
    const auto file = dir.path() / "tile.t";
    terrain_test::WriteBytes(file, built.bytes);

    for (Id id : kSearchable) {
        SCOPED_TRACE(int(id));
        const bool missing = std::find(c.missing.begin(), c.missing.end(), id) != c.missing.end();
        const auto at = FindTerrainTokenValue(built.bytes, id);
        float f = -1;
        std::int32_t i = -1;
        const int read = ReadTerrainToken(file, id, &f, &i);
        if (missing) {
            EXPECT_FALSE(at);
            EXPECT_EQ(read, 0);
            EXPECT_EQ(WriteTerrainToken(file, id, &f, &i), 0);
            EXPECT_EQ(terrain_test::ReadBytes(file), built.bytes);
            continue;
        }
        ASSERT_TRUE(at);
        EXPECT_EQ(*at, built.valueAt.at(id));
        ASSERT_EQ(read, 1);
        std::uint32_t expected = 0;
        std::memcpy(&expected, built.bytes.data() + built.valueAt.at(id), 4);
        std::uint32_t got = 0;
        if (ravok::IsFloatTerrainToken(id)) {
            std::memcpy(&got, &f, 4);
            EXPECT_EQ(i, -1);  // the other pointer is left alone
        } else {
            got = std::uint32_t(i);
        }
        EXPECT_EQ(got, expected);

        // Overwriting changes exactly the 4 value bytes.
        const float newFloat = 1234.5f;
        const std::int32_t newInt = 0x01020304;
        ASSERT_EQ(WriteTerrainToken(file, id, &newFloat, &newInt), 1);
        auto want = built.bytes;
        std::memcpy(want.data() + *at,
                    ravok::IsFloatTerrainToken(id) ? static_cast<const void*>(&newFloat) : &newInt,
                    4);
        EXPECT_EQ(terrain_test::ReadBytes(file), want);
        terrain_test::WriteBytes(file, built.bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, TokenWalk, testing::ValuesIn(WalkCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TokenAccess, OnlyTheFiveValuesAreFoundAndMissingFilesAnswerZero) {
    const auto built = BuildTerrainFile({});
    terrain_test::TempFolder dir("tokens_other");
    const auto file = dir.path() / "tile.t";
    terrain_test::WriteBytes(file, built.bytes);
    float f = 0;
    std::int32_t i = 0;
    for (Id id : {Id::RecordA0, Id::Record89, Id::Patch, Id::Terrain}) {
        EXPECT_FALSE(FindTerrainTokenValue(built.bytes, id));
        EXPECT_EQ(ReadTerrainToken(file, id, &f, &i), 0);
        EXPECT_EQ(WriteTerrainToken(file, id, &f, &i), 0);
    }
    // The pointer for the token's own type is required.
    EXPECT_EQ(ReadTerrainToken(file, Id::Floor, nullptr, &i), 0);
    EXPECT_EQ(ReadTerrainToken(file, Id::GridCount, &f, nullptr), 0);
    EXPECT_EQ(WriteTerrainToken(file, Id::Scale, nullptr, &i), 0);
    EXPECT_EQ(terrain_test::ReadBytes(file), built.bytes);

    EXPECT_EQ(ReadTerrainToken(dir.path() / "absent.t", Id::Floor, &f, &i), 0);
    EXPECT_EQ(WriteTerrainToken(dir.path() / "absent.t", Id::Floor, &f, &i), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "absent.t"));
    EXPECT_EQ(ReadTerrainToken(dir.path(), Id::Floor, &f, &i), 0);  // a folder
}

TEST(TokenAccess, AgreesWithTheIndependentFixtureWriter) {
    struct Case {
        const char* name;
        void (*change)(fixtures::TerrainFileLayout&);
        bool floorFound;
    };
    // A subtilecount record with a wrong value, hidden in the bodies of records the walk
    // must step over; a kept block's bytes start with its label-length byte.
    static const std::vector<std::uint8_t> decoyBytes =
        terrain_test::DecoyRecord(Id::PatchesPerSide, 99);
    static std::vector<std::uint8_t> decoyBlock;
    decoyBlock = decoyBytes;
    decoyBlock.insert(decoyBlock.begin(), 0);
    const Case cases[] = {
        {"Plain", [](fixtures::TerrainFileLayout&) {}, true},
        {"EveryOptional",
         [](fixtures::TerrainFileLayout& s) {
             s.record89 = 1;
             s.record8A = 2;
             s.record8D = 3;
             s.shortWaterRecord = true;
             s.waterLevel = std::array<float, 4>{5, 5, 5, 5};
             s.block119 = std::vector<std::uint8_t>{0, 1, 2};
             s.block11A = decoyBlock;
             s.sampleFiles[0] = "a_y.raw";
             s.sampleFiles[3] = "a_n.raw";
         },
         true},
        {"LabelledContainers",
         [](fixtures::TerrainFileLayout& s) {
             s.labels[0x88] = u"tile";
             s.labels[0x8B] = u"s";
             s.labels[0x9F] = u"patches";
         },
         true},
        {"UnknownRecordsHidingDecoys",
         [](fixtures::TerrainFileLayout& s) {
             s.extraRecords.push_back({0x8B, 0x96, decoyBytes});
             s.extraRecords.push_back({0x9F, 0xA2, decoyBytes});
             s.extraRecords.push_back({0x88, 0x95, decoyBytes});
         },
         true},
        {"LabelledFloor", [](fixtures::TerrainFileLayout& s) { s.labels[0x8E] = u"f"; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::TerrainFileLayout fixture;
        fixture.gridCount = 64;
        fixture.patchesPerSide = 4;
        fixture.floor = -12.5f;
        fixture.scale = 0.125f;
        fixture.gridSpacing = 64;
        c.change(fixture);
        const auto bytes = fixtures::EncodeTerrainFile(fixture);
        auto value = [&](Id id) -> std::optional<std::uint32_t> {
            const auto at = FindTerrainTokenValue(bytes, id);
            if (!at) return std::nullopt;
            std::uint32_t v = 0;
            std::memcpy(&v, bytes.data() + *at, 4);
            return v;
        };
        auto bits = [](float f) {
            std::uint32_t v = 0;
            std::memcpy(&v, &f, 4);
            return v;
        };
        EXPECT_EQ(value(Id::GridCount), 64u);
        EXPECT_EQ(value(Id::PatchesPerSide), 4u);
        EXPECT_EQ(value(Id::Scale), bits(0.125f));
        EXPECT_EQ(value(Id::GridSpacing), bits(64));
        if (c.floorFound) {
            EXPECT_EQ(value(Id::Floor), bits(-12.5f));
        } else {
            EXPECT_FALSE(value(Id::Floor));
        }
    }
}

TEST(TokenAccess, ARecordLengthPastTheEndStopsTheWalk) {
    // A kept block that claims more bytes than the file has: nothing after it is found
    // and nothing is read beyond the end.
    TerrainFileLayout s;
    s.block119 = true;
    auto built = BuildTerrainFile(s);
    std::size_t blockAt = 0;
    for (std::size_t k = 32; k + 4 <= built.bytes.size(); ++k)
        if (built.bytes[k] == 0x19 && built.bytes[k + 1] == 0x01 && built.bytes[k + 2] == 0 &&
            built.bytes[k + 3] == 0) {
            blockAt = k;
            break;
        }
    ASSERT_NE(blockAt, 0u);
    for (int b = 0; b < 4; ++b) built.bytes[blockAt + 4 + b] = 0xFF;
    EXPECT_TRUE(FindTerrainTokenValue(built.bytes, Id::GridSpacing));
    EXPECT_FALSE(FindTerrainTokenValue(built.bytes, Id::PatchesPerSide));
}

}  // namespace
