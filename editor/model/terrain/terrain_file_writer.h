// Writer of a tile's terrain file (".t"). The record tree comes out in one fixed order:
// the records the editor knows, then under each record the unknown ones it carried, so
// that writing what was read gives the same bytes again.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/model/terrain/terrain_tile.h"

namespace tilvane {

// The file's bytes for the tile.
std::vector<std::uint8_t> EncodeTerrainFile(const CTerrainTile& tile);

// Writes `file` through a temporary file in the same folder that replaces it only once
// it is complete and on disk, so a failure leaves the old file as it was. An unreadable
// tile is never written. False with the reason on any failure (the reason does not
// repeat the path).
bool WriteTerrainFileTo(const std::filesystem::path& file, const CTerrainTile& tile,
                        std::string& error);

// Writes the tile's ".t" file into `folder`, under the name the file already has there
// (found without regard to case), else tile name + ".t".
bool WriteTerrainFile(const std::filesystem::path& folder, const CTerrainTile& tile,
                      std::string& error);

}  // namespace tilvane
