// Record ids of the binary terrain file (".t") of an MSTS tile. The editor's reader and
// writer and the terrain generator's single-value access share this one list.
//
// A record is: id (u32), length (u32, the bytes after the length field up to the end of
// the record, children included), label length (u8, UTF-16 units of a label that
// follows; MSTS writes 0), then the body. All numbers are little-endian. The decimal
// values of the single-value tokens are noted where tools name them so.
#pragma once

#include <cstddef>
#include <cstdint>

namespace msts {

enum class TerrainTokenId : std::uint32_t {
    Terrain = 0x88,      // the whole tile: children only
    Record89 = 0x89,     // float, optional
    Record8A = 0x8A,     // float, optional
    Samples = 0x8B,      // container of the sample description
    GridCount = 0x8C,    // (140) int32 samples per side ("gridcount")
    Record8D = 0x8D,     // float, optional
    Floor = 0x8E,        // (142) float: elevation of sample value 0
    Scale = 0x8F,        // (143) float: metres per sample unit
    GridSpacing = 0x90,  // (144) float
    SampleFile0 = 0x91,  // u16 count + UTF-16 text, optional (0x91..0x94)
    SampleFile1 = 0x92,
    SampleFile2 = 0x93,
    SampleFile3 = 0x94,
    Shaders = 0x97,         // int32 count, then that many Shader
    Shader = 0x98,          // u16 count + UTF-16 name, then TextureSlots, UvCalcs
    TextureSlots = 0x99,    // int32 count, then that many TextureSlot
    TextureSlot = 0x9A,     // u16 count + UTF-16 file name, int32, int32
    UvCalcs = 0x9B,         // int32 count, then that many UvCalc
    UvCalc = 0x9C,          // four 32-bit values
    PatchSets = 0x9D,       // container: PatchSet
    PatchSet = 0x9E,        // int32 value, then PatchSetBody
    PatchSetBody = 0x9F,    // container: RecordA0, PatchesPerSide, PatchArray
    RecordA0 = 0xA0,        // int32
    PatchesPerSide = 0xA1,  // (161) int32 n ("subtilecount")
    PatchArray = 0xA3,      // n * n Patch
    Patch = 0xA4,           // 60 bytes
    WaterLevel = 0xFB,      // four floats, or one float for all corners
    Block119 = 0x119,       // kept whole, written back unchanged
    Block11A = 0x11A,       // kept whole, written back unchanged
};

constexpr std::uint32_t TokenValue(TerrainTokenId id) {
    return static_cast<std::uint32_t>(id);
}

// Every terrain file starts with these 32 bytes.
inline constexpr char kTerrainFileHeader[] = "SIMISA@@@@@@@@@@JINX0t6b______\r\n";
inline constexpr std::size_t kTerrainFileHeaderSize = 32;
static_assert(sizeof(kTerrainFileHeader) == kTerrainFileHeaderSize + 1);

// Size of a record's id and length fields, before the label-length byte.
inline constexpr std::size_t kRecordHeadSize = 8;

}  // namespace msts
