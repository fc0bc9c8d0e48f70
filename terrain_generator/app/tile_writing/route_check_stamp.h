// The mark by which the route check recognises the tiles this program wrote.
//
// The mark lives in the parity of the stored 16-bit height values: a run of
// kStampRunLength neighbouring samples along a tile row whose raw values' lowest bits
// spell kStampPattern. Setting a parity moves a sample by at most one quantisation step
// (scale, a few centimetres on an ordinary tile), and the mark survives exactly because
// it is defined on the stored values.
//
// Where the run lies follows from the tile's name (any case): a sequence of candidate
// places, every row of the tile from a first row onwards, at column starts spaced 8
// apart. The mark goes to the first candidate whose stored values are all usable: not
// 0, not a height within 0.2 m of 1.0 m (both read as "no height"), and the same one
// step up. The check walks the same sequence: a candidate showing the pattern marks
// the tile; the first usable one that does not show it means the tile is unmarked
// (that is where the writer would have put it). Unmarked terrain shows the pattern by
// chance about once in four thousand million tiles.
//
// A tile with no such place (data in a strip narrower than a run, or only at the tile's
// edge) still gets the mark, at the first candidate, which the check examines first:
// there every sample is given a stored value of the pattern's parity, a sample without
// height the lowest value that reads as a height. So every tile written is recognised.
// Tiles of fewer than kStampRunLength samples a side carry no mark.
#pragma once

#include <cstdint>
#include <string_view>

#include "terrain_generator/app/tile_writing/tile_work_buffer.h"

namespace ravok {

inline constexpr int kStampRunLength = 32;
inline constexpr std::uint32_t kStampPattern = 0x9E3779B9u;

// Marks the heights of `buffer`, which will be stored with `q`; call it last, on the
// heights as they will be written. Only samples of the run change, each to the middle
// of its new quantisation step. False only for a tile too small to hold a run.
bool ApplyRouteCheckStamp(TileWorkBuffer& buffer, std::string_view tileName,
                          const HeightQuantisation& q);

// True when heights read back from a tile (as ReadExistingTileHeights gives them, with
// the floor and scale of its terrain file) carry the mark.
bool HasRouteCheckStamp(const TileWorkBuffer& heights, std::string_view tileName, float floor,
                        float scale);

}  // namespace ravok
