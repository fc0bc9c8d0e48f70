// Single values of a tile's terrain file (".t"), read or overwritten in place without
// parsing the whole record tree: the samples per side (gridcount), floor, scale, sample
// spacing and patches per side (subtilecount).
//
// The walk starts after the 32-byte header and goes record by record. It enters the
// containers on the way to the five values (0x88, 0x8B, 0x9D, 0x9F, 0xA3, and 0x9E after
// its leading int32) and steps over every other record by its own length field, so a
// short water-level record, a kept 0x11A block or a record id it has never seen cannot
// throw it out of step. A value counts as found only in a record of length 5 with no
// label: anything else is not the value this access would read or overwrite.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "msts/terrain_token_id.h"

namespace ravok {

using msts::TerrainTokenId;

// The five ids the walk can find, and whether their value is a float (floor, scale,
// spacing) or an int32 (gridcount, subtilecount).
bool IsSearchableTerrainToken(TerrainTokenId id);
bool IsFloatTerrainToken(TerrainTokenId id);

// Offset of the wanted token's 4-byte value within the file's bytes; nothing when the
// walk reaches the end without finding it (or `id` is not searchable). The value lies
// wholly inside `file`.
std::optional<std::size_t> FindTerrainTokenValue(std::span<const std::uint8_t> file,
                                                 TerrainTokenId id);

// The found token's value in `file` as an int32 or a float; nothing when the walk
// does not find it.
std::optional<std::int32_t> IntTerrainToken(std::span<const std::uint8_t> file, TerrainTokenId id);
std::optional<float> FloatTerrainToken(std::span<const std::uint8_t> file, TerrainTokenId id);

// 1 when the token was found and its value stored (floats through floatValue, int32s
// through intValue; the other pointer may be null), 0 otherwise: a missing or
// unreadable file, one that is not a regular file (a pipe is refused, never waited on),
// one larger than 64 MiB (no terrain file comes near it), a missing token, or a null
// pointer for the token's type.
int ReadTerrainToken(const std::filesystem::path& file, TerrainTokenId id, float* floatValue,
                     std::int32_t* intValue);

// Overwrites the 4 bytes of the found token's value from floatValue or intValue as the
// token's type says; no other byte changes and the length stays. 1 when written, 0 when
// the token was not found, the file was refused as above, or the write failed.
int WriteTerrainToken(const std::filesystem::path& file, TerrainTokenId id, const float* floatValue,
                      const std::int32_t* intValue);

}  // namespace ravok
