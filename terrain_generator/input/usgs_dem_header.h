// The A record of a USGS DEM: its fields at fixed positions, the checks that decide
// whether the file can be placed, and the datum its points are on.
#pragma once

#include "terrain_generator/input/dem_a_record.h"
#include "terrain_generator/input/elevation_grid.h"

#include <string>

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

}  // namespace ravok
