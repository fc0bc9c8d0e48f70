// Geographic elevation rasters in GeoTIFF (the NED distribution): one band of 32-bit
// IEEE floats in metres on a latitude/longitude grid, stripped or tiled, with any
// compression libtiff reads.
#pragma once

#include <string>
#include <string_view>

#include "terrain_generator/input/grid/reader_settings.h"

namespace plat {
class Progress;
}

namespace ravok {

class CRavok2Doc;

inline constexpr std::string_view kMsgTiffFailure = "Tiff load failure.";

// Loads the raster into the document's grid, or merges it into a loaded geographic
// grid when mergeMode is 1. Samples are placed by their true position, so a raster
// whose x and y scales differ keeps its shape at the grid's single spacing (the larger
// of the two). Every failure ends with "Tiff load failure.", after the reader's own
// message where there is one. 1 on success, 0 on failure.
int ReadGeoTiffDem(const std::string& path, CRavok2Doc& doc, plat::Progress& progress,
                   const ReaderSettings& settings);

}  // namespace ravok
