// The terrain generator's own grid file: a short little-endian header and the grid's
// samples in grid order, so that a grid assembled from many inputs reloads at once.
//
//   0  "RAVOK\0"        6 bytes
//   6  header length    int32, the header bytes after this field (45 when written)
//  10  spacing          double
//  18  reserved         int32
//  22  utmZone          int32
//  26  west, south      two doubles
//  42  columns, rows    two int32
//  50  hemisphere       char   (when the header length is over 40)
//  51  isGeographic     int32  (when the header length is over 41)
//  10 + header length   columns x rows float32, column by column, each south to north
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "terrain_generator/input/grid/elevation_grid.h"
#include "terrain_generator/input/grid/reader_settings.h"

namespace plat {
class Progress;
}

namespace ravok {

class CRavok2Doc;

inline constexpr std::string_view kMsgNotRvk = "Not a valid RVK file.";
inline constexpr std::string_view kMsgRvkReadError = "Error reading RVK file.";

inline constexpr std::int32_t kRvkHeaderLength = 45;
inline constexpr std::int32_t kRvkMinHeaderLength = 40;
inline constexpr std::size_t kRvkFixedPart = 10;  // magic and header length

// Writes the grid to `path`, replacing the file only once the whole new file is on
// disk, so a failed save leaves the previous file intact. 1 on success, 0 on any
// failure (also for a grid without samples).
int SaveRvkFile(const std::string& path, const ElevationGrid& grid);

// Loads the file into the document's grid, or merges it in when the grid's mergeMode
// is 1. Shows the format's messages (through the document's prompter) and answers 1
// when the grid was loaded or merged, 0 otherwise; a file that cannot be opened
// answers 0 without a message.
int ReadRvkFile(const std::string& path, CRavok2Doc& doc, plat::Progress& progress,
                const ReaderSettings& settings);

}  // namespace ravok
