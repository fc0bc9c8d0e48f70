// Reader of MICRODEM binary DEMs: a first line of text that gives the offsets of a
// binary header and of the samples, little-endian int16 samples column by column from
// west to east, each column from south to north. UTM or geographic, with spacings and
// elevations in several units; read into a new grid or merged into the loaded one.
//
// Header, from its offset H:
//   H+0  int16 columns          H+2  int16 rows
//   H+11 int8 y spacing         H+12 int8 x spacing
//   H+13 four float32 (y spacing, x spacing, south-west x, y) when both bytes are 0
//   H+33 int32 south-west x     H+37 int32 south-west y (replace the float corner)
//   H+41 elevation unit code
//   H+50 int8 UTM zone          H+51 kind (1 geographic)   H+52 spacing unit code
//   H+64 int16 elevation base   H+66 hemisphere letter
#pragma once

#include <cstdio>
#include <string_view>

#include "terrain_generator/input/dem/dem_a_record.h"
#include "terrain_generator/input/grid/reader_settings.h"

namespace plat {
class Progress;
}

namespace ravok {

class CRavok2Doc;

inline constexpr std::string_view kMsgNotMicrodemFormat =
    "Data cannot be interpreted in Microdem format";
inline constexpr std::string_view kMsgMicrodemElevationUnits = "Invalid Microdem elevation units.";
inline constexpr std::string_view kMsgMicrodemSpacing = "Invalid Microdem data spacing.";

// Reads the DEM from `file` (open at its start; the caller closes it) into the
// document's grid, or merges it in when the grid's mergeMode is 1. `header` is not
// used. Shows the format's messages through the document's prompter and answers 0 when
// the DEM was read or merged, 1 when it was not. A sample block that ends early stops
// the read with "Read error or premature EOF on input", keeping the samples placed.
int ReadMicrodemDem(std::FILE* file, DemARecord& header, CRavok2Doc& doc, plat::Progress& progress,
                    const ReaderSettings& settings);

}  // namespace ravok
