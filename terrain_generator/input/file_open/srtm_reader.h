// SRTM height tiles (.hgt): a square of big-endian int16 elevations covering one degree,
// rows from north to south. The resolution comes from the file's size, the position
// from its name (N45W122.hgt: the south-west corner in whole degrees).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "terrain_generator/input/grid/reader_settings.h"

namespace plat {
class Progress;
}

namespace ravok {

class CRavok2Doc;

inline constexpr std::string_view kMsgNotHgt = "Not a valid HGT file.";

inline constexpr std::uint64_t kHgtSize1Second = 25934402;  // 3601 x 3601 x 2
inline constexpr std::uint64_t kHgtSize3Second = 2884802;   // 1201 x 1201 x 2

// The tile's south-west corner in whole degrees, from the last component of `path`
// (split on '/' or '\'). The name must begin with N/S, one or two digits, E/W and one to
// three digits, in either case; anything else is no tile name.
struct HgtTileOrigin {
    int latitude = 0;   // negative in the south
    int longitude = 0;  // negative in the west
};
std::optional<HgtTileOrigin> ParseHgtTileName(std::string_view path);

// Loads the tile into the document's grid as a geographic grid in arc-seconds, or
// merges it into a loaded geographic grid when mergeMode is 1. 1 on success, 0 on
// failure after the reader's message.
int ReadSrtmHgt(const std::string& path, CRavok2Doc& doc, plat::Progress& progress,
                const ReaderSettings& settings);

}  // namespace ravok
