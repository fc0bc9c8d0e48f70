// Reader of USGS ASCII DEMs: one A record with the header, then the profiles (B records)
// from west to east, in logical records of 1024 characters. Geographic DEMs
// (arc-seconds) and UTM DEMs (metres) are read into a new grid or merged into the
// loaded one; points on another horizontal datum are moved to WGS 84 on the way in.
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

inline constexpr std::string_view kMsgDemFirstRecord = "Error reading first record of file";
inline constexpr std::string_view kMsgNotDemFormat = "Data cannot be interpreted in DEM format";
inline constexpr std::string_view kMsgDemCornerMissing =
    "Corner coordinate for corner not specified -- cannot get array dimensions";
inline constexpr std::string_view kMsgDemNoSpacing =
    "Grid spacing not specified -- cannot determine array dimensions";
inline constexpr std::string_view kMsgDemRandomPattern = "Random data patterns are not supported";
inline constexpr std::string_view kMsgDemUnits = "Invalid units field -- not DEM format";
inline constexpr std::string_view kMsgDemRectangular = "Rectangular patches are not supported";
inline constexpr std::string_view kMsgDemPrematureEof = "Read error or premature EOF on input";
inline constexpr std::string_view kMsgDemBadProfile = "Bad profile number in B record header.";
inline constexpr std::string_view kMsgDemProfileBelow = "Profile starts below image frame.";
inline constexpr std::string_view kStatusReadingElevation = "Reading Elevation Data";

// Reads the DEM from `file` (open at its start; the caller closes it) into the
// document's grid, or merges it in when the grid's mergeMode is 1. `header` arrives
// preset and is filled from the A record. Shows the format's messages through the
// document's prompter and answers 0 when the DEM was read or merged, 1 when it was not.
// A failure while reading profiles keeps the samples placed so far.
int ReadUsgsAsciiDem(std::FILE* file, DemARecord& header, CRavok2Doc& doc, plat::Progress& progress,
                     const ReaderSettings& settings);

}  // namespace ravok
