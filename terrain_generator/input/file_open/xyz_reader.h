// Reader of XYZ elevation text: one point a line, easting (or longitude), northing (or
// latitude) and height separated by blanks or tabs, listed column by column: x constant
// along a column, y increasing within it. The file carries no coordinate kind and no
// zone; its heights are in the unit the user chose for it (the grid's heightUnits).
//
// The file is read three times (the spacing, the bounds, the samples) rather than held
// in memory. Each pass ends at the end of the file or at the first line that does not
// begin with three numbers (a header line, commas between the values), so a file is
// never read past what it can give.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "terrain_generator/input/grid/reader_settings.h"

namespace plat {
class Progress;
}

namespace ravok {

class CRavok2Doc;

inline constexpr std::string_view kMsgInvalidXyz = "Invalid XYZ data format or order";
inline constexpr std::string_view kStatusScanningBounds = "Scanning for data bounds.";

// What an XYZ height is divided by for metres: 1, 10, 100 or 3.2808 for the units
// metres, decimetres, centimetres and feet; 1 for any other value.
double HeightUnitDivisor(std::int32_t heightUnits);

// Loads the file into the document's grid (geographic kind left as the grid has it,
// zone -100), or merges it into the loaded grid when mergeMode is 1, taking the file's
// coordinates in the grid's units. The spacing is the first positive y step between two
// points of one column. With settings.mark0, heights within 0.1 of 0 (in the file's
// unit) are not placed. 1 on success; 0 when the file cannot be opened (no message) or
// after the reader's message.
int ReadXyzFile(const std::filesystem::path& path, CRavok2Doc& doc, plat::Progress& progress,
                const ReaderSettings& settings);

}  // namespace ravok
