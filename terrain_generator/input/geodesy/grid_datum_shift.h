// Bringing file coordinates into the grid's frame: datum shifts of grid points to
// WGS 84, moves between UTM zones, and resampling a raster of another zone into the
// grid.
//
// A point is two doubles by reference: first the northing (metres) or latitude
// (arc-seconds), then the easting or longitude. Geographic points are held in
// arc-seconds and pass through degrees for the projection and datum functions.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "terrain_generator/input/grid/elevation_grid.h"
#include "terrain_generator/input/grid/grid_merge.h"

namespace plat {
class Progress;
}

namespace ravok {

inline constexpr std::string_view kStatusResampling = "Resampling to adjacent UTM zone";

// The UTM ellipsoid row for the inverse projection of a point on `datum`: GRS 1980 for
// NAD 83, Clarke 1866 for NAD 27, Old Hawaiian and Puerto Rico, WGS-72 for WGS 72,
// WGS-84 for every other datum.
int UtmEllipsoidForDatum(int datum);

// The amount to add to a northing written for `fromHemisphere` so that it reads right
// in `toHemisphere`: only the southern false northing differs, so this is exact.
double NorthingShiftBetweenHemispheres(char fromHemisphere, char toHemisphere);

// What a merge adds to the northings of a UTM file written for `fileHemisphere` to bring
// them into a grid of `gridHemisphere`: the false northing when the two letters name
// different hemispheres, and 0 when either names none (a blank, zero or stray byte says
// nothing about where the data lies, so the file is taken in the grid's frame as it is).
double MergeNorthingShift(char fileHemisphere, char gridHemisphere);

// Replaces the point on `datum` by the same place on WGS 84. UTM points (isGeographic
// 0) come back in `targetZone` with northings for `hemisphere`; `zone` is read, never
// written. Geographic points stay in arc-seconds.
void ShiftDemPointToWgs84(int datum, double& first, double& second, int& zone, char hemisphere,
                          int isGeographic, int targetZone);

// Replaces a WGS 84 UTM point of `zone` by its northing and easting in `targetZone`,
// northings for `hemisphere`. A geographic point comes back as it went in (apart from
// the round trip through degrees).
void MoveUtmPointToZone(double& first, double& second, int& zone, char hemisphere, int isGeographic,
                        int targetZone);

// The plain latitude/longitude datum shift, reached through this module by the marker
// tools; forwards to DatumShiftToWgs84 unchanged.
void ShiftPointToWgs84(double latitude, double longitude, double height, double& outLatitude,
                       double& outLongitude, double& outHeight, int datum);

// The box around the four corners of `file` (in `fileZone`, northings already for the
// grid's hemisphere) moved into the grid's zone.
GridExtent ExtentInGridZone(const ElevationGrid& grid, const GridExtent& file, int fileZone);

// Whether a file's box moved into another zone still looks like the file: a place on the
// earth keeps its size there but for the zones' small scale difference and the turn
// between their grids, so its diagonal grows by well under half. Corners that lie off
// the earth (a hostile header's northing beyond the pole) come back as a box of
// hundreds of kilometres, whose widening would cost hundreds of MB for a few cells.
bool MovedExtentKeepsItsSize(const GridExtent& file, const GridExtent& moved);

// The extent of a file in the grid's frame, for the union: a UTM file's northings are
// moved to the grid's hemisphere (MergeNorthingShift), and when its zone differs from the grid's,
// the box around its four corners moved into the grid's zone is taken. Geographic files are taken
// as they are.
GridExtent FileExtentInGridFrame(const ElevationGrid& grid, const GridExtent& file, int fileZone,
                                 char fileHemisphere);

// A raster in another UTM zone: samples in grid order (column by column, each column
// south to north), its south-west sample, counts and spacing. Its northings must be
// for the grid's hemisphere (see MergeNorthingShift).
struct SourceRaster {
    std::span<const float> samples;
    double west = 0, south = 0;
    std::int32_t columns = 0, rows = 0;
    double spacing = 0;
    int zone = 0;
};

// Overwrites each grid cell that the source covers with the bilinear interpolation of
// its four source neighbours, moved into the source's zone; a cell with a neighbour
// outside the source or below -20000 keeps its value. Only the cells under the source's
// footprint are visited; the rest could not change. A source whose sizes do not agree
// with its samples changes nothing.
void ResampleGridToZone(ElevationGrid& grid, const SourceRaster& source);

// The last step of a merge that read its file into a grid of the file's own zone
// (`zoneGrid`, on the grid's spacing): says so in the status window and resamples that
// grid, of UTM zone `zone`, into the grid.
void ResampleZoneGridIntoGrid(ElevationGrid& grid, const ElevationGrid& zoneGrid, int zone,
                              plat::Progress& progress);

}  // namespace ravok
