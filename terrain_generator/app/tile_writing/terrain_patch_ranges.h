// The elevation range of every patch of a tile, patched into the patch records of its
// terrain file: the middle of the range and half its extent, at data offsets 8 and 20
// of each 0xA4 record.
//
// The patch records are the last p * p records of the file, in patch order (north-west
// first, west to east, rows north to south). So record k counted from the end (k = 0 is
// the file's last record) is the patch of patch column p - 1 - k mod p from the west and
// patch row k div p from the south. The writer never trusts that layout: it checks that
// a 69-byte patch record (id 0xA4, length 61, no label) starts at every place it will
// write to before it writes anything.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "terrain_generator/app/tile_writing/tile_work_buffer.h"

namespace ravok {

inline constexpr std::size_t kPatchRecordSize = 69;

struct PatchRange {
    float middle = 0;
    float half = 0;
};

// True when the terrain file's bytes end in p * p patch records after its header.
bool HasPatchRecordsAtEnd(std::span<const std::uint8_t> terrainFile, std::int32_t p);

// The ranges of the p * p patches in the order of k above. Each starts with hi at floor
// and lo at top, takes every sample of the patch as float32, and raises lo to floor
// when it lies below it (so a patch of missing samples gets middle floor and half 0).
std::vector<PatchRange> ComputePatchRanges(const TileWorkBuffer& buffer, std::int32_t p,
                                           const HeightQuantisation& q);

// Writes the ranges into the terrain file's bytes in memory, for a file that is replaced
// whole; false with nothing changed when the bytes are too short for the records.
bool PutPatchRanges(std::span<std::uint8_t> terrainFile, const std::vector<PatchRange>& ranges);

}  // namespace ravok
