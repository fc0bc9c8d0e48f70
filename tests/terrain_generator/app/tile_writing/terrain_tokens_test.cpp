/*
 * Checks the single-value access to a tile's .t file: FindTerrainTokenValue on bytes in memory,
 * ReadTerrainToken and WriteTerrainToken on a file. Files from the test builder, from the separate
 * fixture writer and hand-damaged copies are each checked for which of the five values is found
 * and at which offset. A write must change only the four value bytes, or nothing at all when the
 * value is not found. Any file the editor's own parser rejects must give no value, not even values
 * that lie before the damage. Reads and writes answer 1 on success and 0 otherwise.
 */
#include "terrain_generator/app/tile_writing/terrain_tokens.h"

#include <cstring>

#include <gtest/gtest.h>

#include "editor/model/terrain/terrain_file_reader.h"
#include "editor/model/terrain/terrain_tile.h"
#include "tests/terrain_generator/app/tile_writing/terrain_file_builder.h"
#include "tools/fixtures/installation/terrain_file_writer.h"

namespace {

using ravok::FindTerrainTokenValue;
using ravok::ReadTerrainToken;
using ravok::WriteTerrainToken;
using terrain_test::BuildTerrainFile;
using terrain_test::TerrainFileLayout;
using Id = msts::TerrainTokenId;

// The only tokens with a single searchable value; any other id must answer nothing.
constexpr Id kSearchable[] = {Id::GridCount, Id::Floor, Id::Scale, Id::GridSpacing,
                              Id::PatchesPerSide};

struct WalkCase {
    const char* name;
    TerrainFileLayout fixture;
    std::vector<Id> missing;  // searchable ids the walk must not find
    std::size_t cutTo = 0;    // truncate the file to this many bytes (0: keep)
};

// Starts from the default layout and applies the change, so each case states only what differs.
TerrainFileLayout With(auto&& change) {
    TerrainFileLayout s;
    change(s);
    return s;
}

std::vector<WalkCase> WalkCases() {
    // The default file's size and offsets give the truncation cases their cut points: Floor's
    // offset + 2 cuts inside its four value bytes, PatchesPerSide's offset − 1 cuts inside its
    // record head, full − 30 inside the patches, and 32 keeps only the header.
    const std::size_t full = BuildTerrainFile({}).bytes.size();
    const auto valueAt = BuildTerrainFile({}).valueAt;
    return {
        {"Minimal", {}, {}},
        {"AllOptional",
         With([](TerrainFileLayout& s) {
             // Every optional record and block at once, with the four-corner water record, so the
             // walk must step over all of them.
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
             // A smaller tile, 64 samples and 4 patches per side, with the short water record.
             s.gridCount = 64;
             s.patchesPerSide = 4;
             s.waterLength = 5;
         }),
         {}},
        {"MissingScale", With([](TerrainFileLayout& s) { s.omit = {Id::Scale}; }), {Id::Scale}},
        // The editor refuses a tile without its patches per side: nothing is found.
        {"MissingGridCountAndSubtiles",
         With([](TerrainFileLayout& s) {
             // Without the patches-per-side value the whole file is refused, so all five values
             // are expected missing.
             s.omit = {Id::GridCount, Id::PatchesPerSide};
         }),
         {Id::GridCount, Id::Floor, Id::Scale, Id::GridSpacing, Id::PatchesPerSide}},
        {"FloorOfWrongLength", With([](TerrainFileLayout& s) { s.floorLength = 9; }), {Id::Floor}},
        // A file cut short anywhere is one the editor refuses as damaged: no value of it
        // is read or patched, not even those before the cut.
        {"TruncatedInFloor",
         {},
         {Id::GridCount, Id::Floor, Id::Scale, Id::GridSpacing, Id::PatchesPerSide},
         valueAt.at(Id::Floor) + 2},
        {"TruncatedBeforeSubtiles",
         {},
         {Id::GridCount, Id::Floor, Id::Scale, Id::GridSpacing, Id::PatchesPerSide},
         valueAt.at(Id::PatchesPerSide) - 1},
        {"TruncatedInPatches",
         {},
         {Id::GridCount, Id::Floor, Id::Scale, Id::GridSpacing, Id::PatchesPerSide},
         full - 30},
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
    // A cutTo of 0 keeps the whole file.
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
            // When a value is missing, the write must answer 0 and the file must stay byte for
            // byte as built.
            EXPECT_EQ(WriteTerrainToken(file, id, &f, &i), 0);
            EXPECT_EQ(terrain_test::ReadBytes(file), built.bytes);
            continue;
        }
        ASSERT_TRUE(at);
        // The offset must be where the builder put the real value, so a decoy found earlier fails
        // here.
        EXPECT_EQ(*at, built.valueAt.at(id));
        ASSERT_EQ(read, 1);
        std::uint32_t expected = 0;
        std::memcpy(&expected, built.bytes.data() + built.valueAt.at(id), 4);
        std::uint32_t got = 0;
        // Floats are compared by their bits, so even a -0.0 against 0.0 counts as a difference.
        if (ravok::IsFloatTerrainToken(id)) {
            std::memcpy(&got, &f, 4);
            EXPECT_EQ(i, -1);  // the other pointer is left alone
        } else {
            got = std::uint32_t(i);
        }
        EXPECT_EQ(got, expected);

        // Overwriting changes exactly the 4 value bytes.
        const float newFloat = 1234.5f;
        // Four distinct bytes, so a byte-order slip in the write shows in the comparison.
        const std::int32_t newInt = 0x01020304;
        ASSERT_EQ(WriteTerrainToken(file, id, &newFloat, &newInt), 1);
        auto want = built.bytes;
        // The expected file is the original with only the four bytes at the found offset replaced.
        std::memcpy(want.data() + *at,
                    ravok::IsFloatTerrainToken(id) ? static_cast<const void*>(&newFloat) : &newInt,
                    4);
        EXPECT_EQ(terrain_test::ReadBytes(file), want);
        // Restores the original file so the next id starts from the same bytes.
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
    // RecordA0 holds a single value in the built file, yet it is not one of the five, so it must
    // not be found.
    for (Id id : {Id::RecordA0, Id::Record89, Id::Patch, Id::Terrain}) {
        EXPECT_FALSE(FindTerrainTokenValue(built.bytes, id));
        EXPECT_EQ(ReadTerrainToken(file, id, &f, &i), 0);
        EXPECT_EQ(WriteTerrainToken(file, id, &f, &i), 0);
    }
    // The pointer for the token's own type is required.
    EXPECT_EQ(ReadTerrainToken(file, Id::Floor, nullptr, &i), 0);
    EXPECT_EQ(ReadTerrainToken(file, Id::GridCount, &f, nullptr), 0);
    EXPECT_EQ(WriteTerrainToken(file, Id::Scale, nullptr, &i), 0);
    // None of the refused calls changed the file.
    EXPECT_EQ(terrain_test::ReadBytes(file), built.bytes);

    EXPECT_EQ(ReadTerrainToken(dir.path() / "absent.t", Id::Floor, &f, &i), 0);
    EXPECT_EQ(WriteTerrainToken(dir.path() / "absent.t", Id::Floor, &f, &i), 0);
    // Writing to a missing file must not create it.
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
    // The change is a plain function pointer, so its lambda cannot capture; the static lets it
    // reach the block bytes.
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
             // Each unknown record hides a subtile count of 99; PatchesPerSide still reading 4
             // below shows their bodies were stepped over.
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
        // The raw four bytes at the found offset, or nullopt when the walk finds nothing.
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
    // The first match after the 32-byte header is taken as the kept block's head.
    for (std::size_t k = 32; k + 4 <= built.bytes.size(); ++k)
        if (built.bytes[k] == 0x19 && built.bytes[k + 1] == 0x01 && built.bytes[k + 2] == 0 &&
            built.bytes[k + 3] == 0) {
            blockAt = k;
            break;
        }
    ASSERT_NE(blockAt, 0u);
    // The length field follows the 4-byte id; 0xFFFFFFFF claims far more than the file holds.
    for (int b = 0; b < 4; ++b) built.bytes[blockAt + 4 + b] = 0xFF;
    // The editor refuses such a file, so nothing of it is found, before the block or after.
    EXPECT_FALSE(FindTerrainTokenValue(built.bytes, Id::GridSpacing));
    EXPECT_FALSE(FindTerrainTokenValue(built.bytes, Id::PatchesPerSide));
}

// ---- files the editor refuses as damaged ----

void PutLe32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = std::uint8_t(v >> (8 * i));
}
std::uint32_t Le32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    std::uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

// `more` inserted at `at`, inside the records whose heads start at `containers` (each of
// whose lengths grows by its size).
std::vector<std::uint8_t> Inserted(std::vector<std::uint8_t> bytes, std::size_t at,
                                   const std::vector<std::uint8_t>& more,
                                   std::initializer_list<std::size_t> containers) {
    // Each enclosing record's length field, 4 bytes past its head, grows by the inserted size, so
    // only the insert itself is out of place.
    for (const std::size_t head : containers)
        PutLe32(bytes, head + 4, Le32(bytes, head + 4) + std::uint32_t(more.size()));
    bytes.insert(bytes.begin() + std::ptrdiff_t(at), more.begin(), more.end());
    return bytes;
}

// A chain of container records whose label lengths claim more than the records hold: a
// walk that enters each by its label hops over the junk between them.
std::vector<std::uint8_t> LabelChain(int links) {
    // Each link is a record id, a length of 1 covering only its label-length byte, and a label
    // length of 100 characters, i.e. 200 bytes, exactly the 200 junk bytes that follow it.
    std::vector<std::uint8_t> chain;
    for (int k = 0; k < links; ++k) {
        terrain_test::RecordWriter w;
        w.U32(msts::TokenValue(Id::Samples));
        w.U32(1);
        w.U8(100);
        chain.insert(chain.end(), w.bytes.begin(), w.bytes.end());
        chain.insert(chain.end(), 200, 0xEE);
    }
    return chain;
}

TEST(TokenAccess, FilesTheEditorRefusesGiveNoValue) {
    const auto built = BuildTerrainFile({});
    const std::vector<std::uint8_t>& good = built.bytes;
    constexpr std::size_t kTile = 32;  // the tile record's head
    // A record head is 9 bytes (id, length, label-length byte); the grid-count record opens the
    // samples record, so the samples head is 18 bytes before the grid count's value.
    const std::size_t samples = built.valueAt.at(Id::GridCount) - 18;
    const std::size_t floorRecord = built.valueAt.at(Id::Floor) - 9;
    // 2^18 four-byte words make 1 MiB.
    std::vector<std::uint8_t> words;  // 1 MB of words that are no record id
    for (std::uint32_t k = 0; k < (1u << 18); ++k) {
        const std::uint32_t w = k % 136;
        words.insert(words.end(), {std::uint8_t(w), 0, 0, 0});
    }
    // Six bytes are inserted after the tile's head and its label length set to 3: three two-byte
    // characters fill them exactly.
    auto labelled = Inserted(good, kTile + 9, {'a', 0, 'b', 0, 'c', 0}, {kTile});
    labelled[kTile + 8] = 3;
    auto longLabel = good;
    // The floor record holds 5 bytes (its label-length byte and the 4-byte value); a label of 3
    // needs 6.
    longLabel[floorRecord + 8] = 3;  // six label bytes in a record of five
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool readable;
    };
    const Case cases[] = {
        {"a sound tile", good, true},
        {"a label that fits in the tile record", labelled, true},
        {"a few bytes after the tile record, too short for a record",
         Inserted(good, good.size(), {0, 0, 0, 0, 0}, {}), true},
        {"a record after the tile record",
         BuildTerrainFile(With([](TerrainFileLayout& s) { s.trailingRecord = true; })).bytes, true},
        {"1 MB of zeros before the tile's records",
         Inserted(good, kTile + 9, std::vector<std::uint8_t>(1 << 20, 0), {kTile}), false},
        {"1 MB of non-record words before the floor",
         Inserted(good, floorRecord, words, {kTile, samples}), false},
        {"a label chain before the floor",
         Inserted(good, floorRecord, LabelChain(50), {kTile, samples}), false},
        {"a label longer than its record", longLabel, false},
        {"20 stray bytes after the tile record",
         Inserted(good, good.size(), std::vector<std::uint8_t>(20, 0), {}), false},
        {"a patch grid that is not whole",
         BuildTerrainFile(With([](TerrainFileLayout& s) { s.patchRecords = 255; })).bytes, false},
        {"a grid count out of range",
         BuildTerrainFile(With([](TerrainFileLayout& s) { s.gridCount = 5000; })).bytes, false},
    };
    terrain_test::TempFolder dir("damaged");
    const auto file = dir.path() / "tile.t";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The editor's own reader is the reference.
        tilvane::CTerrainTile tile;
        // ASSERT first, so each case's readable flag is known to match the editor before the walk
        // is judged against it.
        ASSERT_EQ(tilvane::ParseTerrainFile(c.bytes.data(), c.bytes.size(), tile), c.readable);
        terrain_test::WriteBytes(file, c.bytes);
        for (Id id : kSearchable) {
            SCOPED_TRACE(int(id));
            float f = -1;
            std::int32_t i = -1;
            EXPECT_EQ(FindTerrainTokenValue(c.bytes, id).has_value(), c.readable);
            EXPECT_EQ(ReadTerrainToken(file, id, &f, &i), c.readable ? 1 : 0);
            // Only refused files are written to: the write must answer 0 and leave every byte as
            // it was.
            if (c.readable) continue;
            const float newFloat = 1234.5f;
            const std::int32_t newInt = 7;
            EXPECT_EQ(WriteTerrainToken(file, id, &newFloat, &newInt), 0);
            EXPECT_TRUE(terrain_test::ReadBytes(file) == c.bytes);
        }
    }
}

}  // namespace
