// What makes a tile's terrain file (".t") damaged: the rules by which the editor's reader
// refuses one, shared with the terrain generator, which patches single values of the same
// files in place and must never read or change a value in a file the editor would not
// read. The record layout is that of terrain_token_id.h.
//
// A file is refused when a record's length runs past its parent or its label past the
// record, when bytes too few for a record stand between records, when it is compressed
// or does not start with the terrain record, when a count is missing or negative or fewer
// children follow than it allows, when a string or a fixed record is cut short, when the
// grid count or the patches per side are out of range, when the patch grid is not whole,
// or when a patch names a shader the tile does not have. Everything else a tool may write
// (unknown, repeated or misplaced records, short value records, labels) is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace msts {

// Limits of what a terrain file may ask for.
inline constexpr int kMinTerrainGridCount = 2;
inline constexpr int kMaxTerrainGridCount = 4096;
inline constexpr int kMaxTerrainPatchesPerSide = 64;
inline constexpr std::uintmax_t kMaxTerrainFileBytes = std::uintmax_t(64) << 20;

// One record as it lies in the file: [begin, end) is the whole record, its body starts
// after the label.
struct TerrainRecordHead {
    std::uint32_t id = 0;
    std::size_t begin = 0;
    std::size_t body = 0;
    std::size_t end = 0;
    std::size_t labelUnits = 0;  // UTF-16 units between the label-length byte and the body
};

enum class TerrainRecordProblem {
    kNone,
    kStrayBytes,    // fewer bytes than a record head before `limit`
    kLengthPast,    // a length of 0, or one that runs past `limit`
    kLabelTooLong,  // the label runs past the record
};

// Reads the head of the record at `at`, which must end by `limit`.
TerrainRecordProblem ReadTerrainRecordHead(std::span<const std::uint8_t> file, std::size_t at,
                                           std::size_t limit, TerrainRecordHead& head);

// True when the editor's reader reads the file; false when it refuses it as damaged.
bool IsReadableTerrainFile(std::span<const std::uint8_t> file);

}  // namespace msts
