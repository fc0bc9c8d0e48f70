// The SDTS archive path: extract a tar archive's modules and read them as a DEM
// transfer, then remove the load's temporary folder.
#pragma once

#include <cstdio>
#include <filesystem>
#include <span>

#include "terrain_generator/input/archives/tar_extract.h"
#include "terrain_generator/input/grid/elevation_grid.h"
#include "terrain_generator/input/sdts/sdts_dem_reader.h"

namespace plat {
class Prompter;
class Progress;
}  // namespace plat

namespace ravok {

// `archive` is open at its start and lies in `folder`, the load's private temporary
// folder; this call closes it and removes the folder on every path. The members go to a
// sub-folder of their own, so none can overwrite the archive. 0 when the transfer was
// read, 1 when extraction or the reader failed (the caller adds "Aborting Processing").
std::int32_t ExtractSdtsTar(std::FILE* archive, std::span<unsigned char, kTarBlockSize> header,
                            ElevationGrid& grid, plat::Prompter& prompter, plat::Progress& progress,
                            const std::filesystem::path& folder,
                            const ReaderSettings& settings = {});

}  // namespace ravok
