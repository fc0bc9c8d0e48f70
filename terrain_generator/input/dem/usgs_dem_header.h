// The A record of a USGS DEM: its fields at fixed positions, the checks that decide
// whether the file can be placed, and the datum its points are on.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "terrain_generator/input/dem/dem_a_record.h"
#include "terrain_generator/input/grid/elevation_grid.h"

namespace plat {
class Prompter;
}

namespace ravok {

// Fills `a` from the first logical record (1024 characters, modified in place where
// Fortran D exponents become E). The coordinate kind and, for a new load, the zone go
// into the grid as they are read; in a merge the kind must be the grid's. Shows the
// first problem found and answers false.
bool ReadUsgsDemHeader(std::string& record, DemARecord& a, ElevationGrid& grid,
                       plat::Prompter& prompter);

// The datum table row for the A record's horizontal datum code (WGS 84 when unknown).
int UsgsDatumRow(int horizontalDatum);

// Coordinates no real DEM holds: beyond them the projections stop being meaningful,
// so such files are refused and such points never reach a projection.
bool IsPlausibleDemPoint(int isGeographic, double x, double y);

// What a DEM file can hold, told before its grid is allocated: a header of a few bytes
// may claim a grid of a gigabyte, and filling it would take the program a second or two
// for nothing. A grid is refused when it has more than kDemCellsPerHeldSample cells for
// every sample the file's bytes could hold at the densest, plus kDemSmallGridCells that
// any file may claim. A real DEM has about one sample per cell, so only a file cut to a
// sixteenth of its length (a USGS DEM to a forty-eighth, as its samples take six
// characters and not two) or a header that does not belong to its data is refused; a
// realistically truncated file is read as far as it goes.
inline constexpr std::int64_t kDemCellsPerHeldSample = 16;
inline constexpr std::int64_t kDemSmallGridCells = 65536;

// The bytes from the stream's position to its end; nullopt when it cannot be told
// (a pipe). The position is kept.
std::optional<std::int64_t> BytesLeftInFile(std::FILE* file);

// False when a grid of columns x rows is more than `bytesLeft` bytes of samples of
// `bytesPerSample` each can fill (see above). An unknown size refuses nothing.
bool FileCanFillGrid(std::int64_t columns, std::int64_t rows, std::optional<std::int64_t> bytesLeft,
                     std::int64_t bytesPerSample);

}  // namespace ravok
