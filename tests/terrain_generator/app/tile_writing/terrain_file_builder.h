// Terrain files (".t") built record by record from the format rules, for the tile
// writer's tests: the records the writer walks through, the optional ones, and the
// kinds of record a careless walk loses its way on. The builder notes where it put the
// value of each single-value token so that tests can check the walk against it.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "msts/terrain_token_id.h"
#include "tests/support/temp_folder.h"

namespace terrain_test {

using msts::TerrainTokenId;

class RecordWriter {
public:
    std::vector<std::uint8_t> bytes;

    void U8(std::uint8_t v) { bytes.push_back(v); }
    void U16(std::uint16_t v) {
        U8(std::uint8_t(v));
        U8(std::uint8_t(v >> 8));
    }
    void U32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) U8(std::uint8_t(v >> (8 * i)));
    }
    void F32(float f) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &f, 4);
        U32(bits);
    }
    void Raw(const std::vector<std::uint8_t>& more) {
        bytes.insert(bytes.end(), more.begin(), more.end());
    }
    void Text(const std::string& ascii) {
        U16(std::uint16_t(ascii.size()));
        for (char c : ascii) U16(std::uint16_t(c));
    }
    // Opens a record: id, a length filled in by End, and an empty label.
    void Begin(std::uint32_t id) {
        U32(id);
        open_.push_back(bytes.size());
        U32(0);
        U8(0);
    }
    void Begin(TerrainTokenId id) { Begin(msts::TokenValue(id)); }
    void End() {
        const std::size_t at = open_.back();
        open_.pop_back();
        const std::uint32_t length = std::uint32_t(bytes.size() - at - 4);
        for (int i = 0; i < 4; ++i) bytes[at + i] = std::uint8_t(length >> (8 * i));
    }
    // A record of one 4-byte value; answers the offset of the value.
    std::size_t Value(TerrainTokenId id, std::uint32_t bits) {
        Begin(id);
        const std::size_t at = bytes.size();
        U32(bits);
        End();
        return at;
    }
    std::size_t Float(TerrainTokenId id, float f) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &f, 4);
        return Value(id, bits);
    }

private:
    std::vector<std::size_t> open_;
};

// A bare record with a wrong value for `id`, as a walk that steps through a block 4 bytes
// at a time would meet it.
inline std::vector<std::uint8_t> DecoyRecord(TerrainTokenId id, std::uint32_t bits) {
    RecordWriter w;
    w.Value(id, bits);
    return w.bytes;
}

struct TerrainFileLayout {
    std::int32_t gridCount = 256;
    float floor = 100;
    float scale = 0.05f;
    float spacing = 8;
    std::int32_t patchesPerSide = 16;
    // Optional records.
    bool record89 = false, record8A = false, record8D = false;
    int waterLength = 0;  // 0 none, 5 the short form, 17 four corners
    bool block119 = false, block11A = false, sampleFiles = false;
    bool unknownRecords = false;  // 0x95 and 0xA2, each hiding a decoy
    // Faults.
    std::vector<TerrainTokenId> omit;  // single values left out
    int patchRecords = -1;             // -1: patchesPerSide squared
    bool trailingRecord = false;       // an unknown record after the tile record
    std::uint32_t floorLength = 5;     // the length field of the floor record
};

struct BuiltTerrainFile {
    std::vector<std::uint8_t> bytes;
    std::map<TerrainTokenId, std::size_t> valueAt;  // offset of each single value
};

inline BuiltTerrainFile BuildTerrainFile(const TerrainFileLayout& s) {
    using Id = TerrainTokenId;
    BuiltTerrainFile out;
    RecordWriter w;
    for (std::size_t i = 0; i < msts::kTerrainFileHeaderSize; ++i)
        w.U8(std::uint8_t(msts::kTerrainFileHeader[i]));
    auto omitted = [&](Id id) {
        for (Id o : s.omit)
            if (o == id) return true;
        return false;
    };
    auto value = [&](Id id, std::uint32_t bits) {
        if (!omitted(id)) out.valueAt[id] = w.Value(id, bits);
    };
    auto fvalue = [&](Id id, float f) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &f, 4);
        value(id, bits);
    };

    w.Begin(Id::Terrain);
    if (s.record89) w.Float(Id::Record89, 1.5f);
    if (s.waterLength == 5) w.Float(Id::WaterLevel, 1390.0f);
    if (s.waterLength == 17) {
        w.Begin(Id::WaterLevel);
        for (int i = 0; i < 4; ++i) w.F32(1390.0f + float(i));
        w.End();
    }
    if (s.record8A) w.Float(Id::Record8A, 2.5f);
    w.Begin(Id::Samples);
    value(Id::GridCount, std::uint32_t(s.gridCount));
    if (s.record8D) w.Float(Id::Record8D, 0.0f);
    if (!omitted(Id::Floor)) {
        w.Begin(Id::Floor);
        out.valueAt[Id::Floor] = w.bytes.size();
        w.F32(s.floor);
        for (std::uint32_t extra = 5; extra < s.floorLength; ++extra) w.U8(0);
        w.End();
    }
    fvalue(Id::Scale, s.scale);
    fvalue(Id::GridSpacing, s.spacing);
    if (s.block119) {
        w.Begin(Id::Block119);
        w.Raw(DecoyRecord(Id::PatchesPerSide, 7));
        w.End();
    }
    if (s.block11A) {
        w.Begin(Id::Block11A);
        w.Raw(DecoyRecord(Id::PatchesPerSide, 9));
        w.Raw(DecoyRecord(Id::Floor, 0x41200000));
        w.End();
    }
    if (s.sampleFiles) {
        w.Begin(Id::SampleFile0);
        w.Text("tile_y.raw");
        w.End();
        w.Begin(Id::SampleFile3);
        w.Text("tile_n.raw");
        w.End();
    }
    w.End();  // samples

    w.Begin(Id::Shaders);
    w.U32(1);
    w.Begin(Id::Shader);
    w.Text("TexDiff");
    w.Begin(Id::TextureSlots);
    w.U32(1);
    w.Begin(Id::TextureSlot);
    w.Text("grass.ace");
    w.U32(1);
    w.U32(0);
    w.End();
    w.End();
    w.Begin(Id::UvCalcs);
    w.U32(1);
    w.Begin(Id::UvCalc);
    for (int i = 0; i < 4; ++i) w.U32(std::uint32_t(i));
    w.End();
    w.End();
    w.End();  // shader
    w.End();  // shaders

    if (s.unknownRecords) {
        w.Begin(0x95);
        w.Raw(DecoyRecord(Id::PatchesPerSide, 3));
        w.End();
    }
    w.Begin(Id::PatchSets);
    w.Begin(Id::PatchSet);
    w.U32(0);
    w.Begin(Id::PatchSetBody);
    value(Id::RecordA0, 0);
    if (s.unknownRecords) {
        w.Begin(0xA2);
        w.Raw(DecoyRecord(Id::PatchesPerSide, 5));
        w.End();
    }
    value(Id::PatchesPerSide, std::uint32_t(s.patchesPerSide));
    w.Begin(Id::PatchArray);
    const int count = s.patchRecords >= 0 ? s.patchRecords : s.patchesPerSide * s.patchesPerSide;
    for (int k = 0; k < count; ++k) {
        w.Begin(Id::Patch);
        w.U32(1);              // flags: draw
        w.F32(float(k % 16));  // column
        w.U32(0xDEADBEEF);     // kept: middle
        w.F32(float(k / 16));  // row
        w.F32(0.5f);
        w.U32(0xCAFEF00D);  // kept: half
        w.F32(0.25f);
        w.U32(0);  // shader
        w.F32(0);
        w.F32(0);
        w.F32(1);
        w.F32(0);
        w.F32(0);
        w.F32(1);
        w.F32(0);
        w.End();
    }
    w.End();  // patch array
    w.End();  // patch-set body
    w.End();  // patch set
    w.End();  // patch sets
    w.End();  // terrain
    if (s.trailingRecord) {
        w.Begin(0x120);
        w.U32(0);
        w.End();
    }
    out.bytes = std::move(w.bytes);
    return out;
}

inline void WriteBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& file) {
    std::ifstream f(file, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// A temporary folder of its own, removed with the object.
using TempFolder = test_support::TempFolder;

}  // namespace terrain_test
