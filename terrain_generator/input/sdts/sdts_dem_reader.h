// Reader of SDTS raster DEM transfers whose modules lie in one folder: a new UTM grid,
// or the loaded grid widened by the transfer in merge mode. Heights are metres or feet
// as DDSH says; the datum is shifted to WGS 84 and cells are moved into the grid's zone.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "terrain_generator/input/grid/elevation_grid.h"
#include "terrain_generator/input/grid/reader_settings.h"
#include "terrain_generator/input/sdts/sdts_transfer.h"

namespace plat {
class Prompter;
class Progress;
}  // namespace plat

namespace ravok {

// Shown when a transfer does not say where or how large its raster is.
inline constexpr std::string_view kMsgSdtsIncomplete =
    "The SDTS transfer lacks valid rows, columns, resolution, zone or corners.";
// Shown when the cell module is too small to hold the rows and columns the transfer
// claims: every elevation takes at least one byte of it.
inline constexpr std::string_view kMsgSdtsCellsShort =
    "The SDTS cell module is too short for the rows and columns the transfer claims.";

// With settings.mark0, heights within 0.1 m of 0 are not placed.
// 1 when the cell module delivered at least one elevation, else 0 after a message.
int ReadSdtsDem(const std::filesystem::path& folder, const std::string& prefix,
                const std::string& cellNumber, ElevationGrid& grid, plat::Prompter& prompter,
                plat::Progress& progress, const ReaderSettings& settings = {});

// Where the raster lies: its south-west cell in the transfer's own zone and datum.
struct SdtsRasterOrigin {
    double x0 = 0, y0 = 0;
    int datumRow = 0;
};

// Reads the elevations of the cell module into the grid (or, when the merged grid lies
// in another zone, into a raster of the transfer's zone that is then resampled into it).
// The number of elevation subfields processed, or 0 on the failures that end the read.
std::int64_t ReadSdtsCells(const SdtsTransfer& t, const SdtsRasterOrigin& origin,
                           ElevationGrid& grid, std::int64_t expectedCells,
                           plat::Prompter& prompter, plat::Progress& progress,
                           const ReaderSettings& settings = {});

}  // namespace ravok
