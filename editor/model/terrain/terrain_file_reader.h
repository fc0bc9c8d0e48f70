// Reader of a tile's terrain file (".t"): the record tree of terrain_token_id.h into a
// CTerrainTile.
//
// A reader never trusts the file, but refuses only what cannot be read safely: a length
// past its parent, more children than a count allows, an index that points at nothing,
// a size that later allocations would depend on out of range, or records too short for
// what must be read from them. Every other layout that tools write is read: records out
// of their place, repeated, unknown or too short for their value are kept as they are
// for the save (the first of a repeated record counts), missing single values keep
// their defaults, and a standard tile may have an odd number of shaders. A file that
// fails a check leaves the tile unreadable with the reason; such a tile is never drawn,
// edited or written, so a misread can never be saved over the route's file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "editor/model/terrain/terrain_tile.h"
#include "msts/terrain_file_check.h"

namespace tilvane {

class CTextureList;

// Limits of what a terrain file may ask for, shared with the terrain generator.
inline constexpr int kMinGridCount = msts::kMinTerrainGridCount;
inline constexpr int kMaxGridCount = msts::kMaxTerrainGridCount;
inline constexpr int kMaxPatchesPerSide = msts::kMaxTerrainPatchesPerSide;
inline constexpr std::uintmax_t kMaxTerrainFileSize = msts::kMaxTerrainFileBytes;

// Fills the ".t" part of `tile` from the file's bytes. True on success (tile.readable
// set); false with tile.readable cleared and tile.problem saying why. The tile's name,
// position and paths are left alone.
bool ParseTerrainFile(const std::uint8_t* data, std::size_t size, CTerrainTile& tile);

// Reads the file at `file` (the exact path; resolve it first). On failure the reason
// also goes to the log.
bool ReadTerrainFile(const std::filesystem::path& file, CTerrainTile& tile);

// Points every slot of every shader at the record of its file name, creating records for
// names not yet in the list.
void BindTextureRecords(CTerrainTile& tile, CTextureList& textures);

}  // namespace tilvane
