// Tile names: the quadtree address of a tile as found in its height file's name
// ("<name>_y.raw"). A name is a prefix, "-" for standard tiles or "_" for
// distant-mountain tiles, followed by hexadecimal digits (either case). Each digit
// selects two quadtree levels, except the last digit of a "-" name, which selects one:
// eight "-" digits give a standard tile of size 1, seven "_" digits a size-2 tile.
//
// Names come from files found on disk, so anything else is refused: a non-hex digit,
// a bare prefix (it would cover the whole world), or more digits than the quadtree has
// levels (the size would fall to 0 and callers divide by it).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace msts {

inline constexpr int kMaxStandardTileDigits = 8;         // after "-"
inline constexpr int kMaxDistantMountainTileDigits = 7;  // after "_"

// Decodes a name without its "_y.raw" suffix into the south-west corner (x, z) and
// answers the tile's size in tiles (a power of two, at least 1). A refused name answers
// 0 and leaves x and z unchanged.
int DecodeTileName(int& x, int& z, std::string_view name);

// The tile name of a height file name ("-0000a3f2_y.raw" gives "-0000a3f2"); the
// suffix matches in any case, as file names do on Windows. nullopt when the file name
// has no such suffix or the rest is not a name DecodeTileName accepts.
std::optional<std::string> TileNameOfHeightFile(std::string_view fileName);

}  // namespace msts
