#include "terrain_generator/input/geodesy/grid_datum_shift.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/progress.h"
#include "terrain_generator/input/geodesy/datum_shift.h"
#include "terrain_generator/input/geodesy/utm.h"
#include "terrain_generator/input/grid/grid_merge.h"

namespace ravok {
namespace {

// LatLongToUtm writes the southern false northing by the sign of the latitude; the
// grid's frame is set by its hemisphere letter instead, so a grid that reaches across
// the equator keeps one continuous northing axis.
void LatLongToGridUtm(double latitude, double longitude, double& northing, double& easting,
                      char hemisphere, int targetZone) {
    LatLongToUtm(kUtmWgs84, latitude, longitude, northing, easting, targetZone);
    northing += NorthingShiftBetweenHemispheres(latitude < 0.0 ? 'S' : 'N', hemisphere);
}

}  // namespace

int UtmEllipsoidForDatum(int datum) {
    switch (datum) {
    case kDatumNad83:
        return kUtmGrs1980;
    case kDatumNad27:
    case kDatumOldHawaiian:
    case kDatumPuertoRico:
        return kUtmClarke1866;
    case kDatumWgs72:
        return kUtmWgs72;
    default:
        return kUtmWgs84;
    }
}

double NorthingShiftBetweenHemispheres(char fromHemisphere, char toHemisphere) {
    const bool fromNorth = IsNorthernHemisphere(fromHemisphere);
    const bool toNorth = IsNorthernHemisphere(toHemisphere);
    if (fromNorth == toNorth) return 0.0;
    return fromNorth ? kUtmFalseNorthingSouth : -kUtmFalseNorthingSouth;
}

double MergeNorthingShift(char fileHemisphere, char gridHemisphere) {
    if (!NamesHemisphere(fileHemisphere) || !NamesHemisphere(gridHemisphere)) return 0.0;
    return NorthingShiftBetweenHemispheres(fileHemisphere, gridHemisphere);
}

void ShiftDemPointToWgs84(int datum, double& first, double& second, int& zone, char hemisphere,
                          int isGeographic, int targetZone) {
    double latitude = 0, longitude = 0, height = 0;
    if (isGeographic == 0) {
        UtmToLatLong(UtmEllipsoidForDatum(datum), first, second, zone, latitude, longitude,
                     hemisphere);
    } else {
        latitude = first / 3600.0;
        longitude = second / 3600.0;
    }
    DatumShiftToWgs84(latitude, longitude, 0.0, latitude, longitude, height, datum);
    if (isGeographic == 0) {
        LatLongToGridUtm(latitude, longitude, first, second, hemisphere, targetZone);
    } else {
        first = latitude * 3600.0;
        second = longitude * 3600.0;
    }
}

void MoveUtmPointToZone(double& first, double& second, int& zone, char hemisphere, int isGeographic,
                        int targetZone) {
    // A grid with no known zone takes the point as it is: projecting into "zone -100"
    // would throw it around the globe.
    if (isGeographic == 0 && (!IsKnownUtmZone(zone) || !IsKnownUtmZone(targetZone))) return;
    if (isGeographic == 0) {
        double latitude = 0, longitude = 0;
        UtmToLatLong(kUtmWgs84, first, second, zone, latitude, longitude, hemisphere);
        LatLongToGridUtm(latitude, longitude, first, second, hemisphere, targetZone);
    } else {
        first = first / 3600.0 * 3600.0;
        second = second / 3600.0 * 3600.0;
    }
}

void ShiftPointToWgs84(double latitude, double longitude, double height, double& outLatitude,
                       double& outLongitude, double& outHeight, int datum) {
    DatumShiftToWgs84(latitude, longitude, height, outLatitude, outLongitude, outHeight, datum);
}

GridExtent ExtentInGridZone(const ElevationGrid& grid, const GridExtent& file, int fileZone) {
    const double corners[4][2] = {{file.south, file.west},
                                  {file.south, file.east},
                                  {file.north, file.west},
                                  {file.north, file.east}};
    GridExtent box{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                   -std::numeric_limits<double>::infinity(),
                   -std::numeric_limits<double>::infinity()};
    for (const auto& corner : corners) {
        double northing = corner[0], easting = corner[1];
        int zone = fileZone;
        MoveUtmPointToZone(northing, easting, zone, grid.hemisphere, grid.isGeographic,
                           grid.utmZone);
        box.west = std::min(box.west, easting);
        box.east = std::max(box.east, easting);
        box.south = std::min(box.south, northing);
        box.north = std::max(box.north, northing);
    }
    return box;
}

bool MovedExtentKeepsItsSize(const GridExtent& file, const GridExtent& moved) {
    const double fileDiagonal = std::hypot(file.east - file.west, file.north - file.south);
    const double movedDiagonal = std::hypot(moved.east - moved.west, moved.north - moved.south);
    // Twice the file's own diagonal, and a kilometre for files of a cell or two.
    return std::isfinite(movedDiagonal) && movedDiagonal <= 2 * fileDiagonal + 1000.0;
}

GridExtent FileExtentInGridFrame(const ElevationGrid& grid, const GridExtent& file, int fileZone,
                                 char fileHemisphere) {
    if (grid.isGeographic != 0) return file;
    GridExtent moved = file;
    const double shift = MergeNorthingShift(fileHemisphere, grid.hemisphere);
    moved.south += shift;
    moved.north += shift;
    if (fileZone == grid.utmZone) return moved;
    return ExtentInGridZone(grid, moved, fileZone);
}

namespace {

struct CellRange {
    std::int32_t firstColumn, lastColumn, firstRow, lastRow;  // inclusive
};

// The grid cells whose position, moved into the source's zone, can fall where the
// interpolation uses only source samples: from one source spacing west and south of
// the source (truncation toward zero extrapolates there) to its last column and row.
// The boundary of that region is traced in the grid's zone at no more than one source
// spacing between points; the image of a rectangle under the change of zone is bounded
// by the image of its boundary. A margin covers the projections' round-trip error.
CellRange SourceFootprint(const ElevationGrid& grid, const SourceRaster& source) {
    const CellRange whole{0, grid.columns - 1, 0, grid.rows - 1};
    const double s = source.spacing;
    const double x0 = source.west - s, x1 = source.west + (source.columns - 1) * s;
    const double y0 = source.south - s, y1 = source.south + (source.rows - 1) * s;

    double minX = std::numeric_limits<double>::infinity(), maxX = -minX;
    double minY = minX, maxY = -minX;
    auto trace = [&](double northing, double easting) {
        int zone = source.zone;
        MoveUtmPointToZone(northing, easting, zone, grid.hemisphere, grid.isGeographic,
                           grid.utmZone);
        minX = std::min(minX, easting);
        maxX = std::max(maxX, easting);
        minY = std::min(minY, northing);
        maxY = std::max(maxY, northing);
    };
    const int alongX = std::min(source.columns + 1, 8192);
    const int alongY = std::min(source.rows + 1, 8192);
    for (int k = 0; k <= alongX; ++k) {
        const double x = x0 + (x1 - x0) * k / alongX;
        trace(y0, x);
        trace(y1, x);
    }
    for (int k = 0; k <= alongY; ++k) {
        const double y = y0 + (y1 - y0) * k / alongY;
        trace(y, x0);
        trace(y, x1);
    }

    const double margin = 2.0 * grid.spacing + 2.0 * s;
    const double c0 = std::floor((minX - margin - grid.west) / grid.spacing);
    const double c1 = std::ceil((maxX + margin - grid.west) / grid.spacing);
    const double r0 = std::floor((minY - margin - grid.south) / grid.spacing);
    const double r1 = std::ceil((maxY + margin - grid.south) / grid.spacing);
    if (!std::isfinite(c0) || !std::isfinite(c1) || !std::isfinite(r0) || !std::isfinite(r1))
        return whole;
    auto clamp = [](double v, std::int32_t hi) {
        return static_cast<std::int32_t>(std::clamp(v, -1.0, static_cast<double>(hi) + 1.0));
    };
    return {std::max(0, clamp(c0, grid.columns)),
            std::min(grid.columns - 1, clamp(c1, grid.columns)), std::max(0, clamp(r0, grid.rows)),
            std::min(grid.rows - 1, clamp(r1, grid.rows))};
}

}  // namespace

void ResampleGridToZone(ElevationGrid& grid, const SourceRaster& source) {
    if (!grid.IsLoaded() || !IsValidSpacing(grid.spacing) || !IsValidSpacing(source.spacing))
        return;
    if (grid.samples.size() !=
        static_cast<std::size_t>(grid.columns) * static_cast<std::size_t>(grid.rows))
        return;
    const std::optional<std::size_t> count = CheckedSampleCount(source.columns, source.rows);
    if (!count || source.samples.size() < *count) return;
    // Every cell needs an east and a north neighbour inside the source.
    if (source.columns < 2 || source.rows < 2) return;

    const CellRange range = SourceFootprint(grid, source);
    const double s = source.spacing;
    const auto sourceRows = static_cast<std::size_t>(source.rows);
    for (std::int32_t c = range.firstColumn; c <= range.lastColumn; ++c) {
        for (std::int32_t r = range.firstRow; r <= range.lastRow; ++r) {
            double x = grid.west + c * grid.spacing;
            double y = grid.south + r * grid.spacing;
            int zone = grid.utmZone;
            MoveUtmPointToZone(y, x, zone, grid.hemisphere, grid.isGeographic, source.zone);
            const double dx = x - source.west, dy = y - source.south;
            const double i = std::trunc(dx / s), j = std::trunc(dy / s);
            // A neighbour outside the source counts as missing, and any missing
            // neighbour leaves the cell as it is (the comparisons also reject NaN).
            if (!(i >= 0.0 && i <= source.columns - 2.0 && j >= 0.0 && j <= source.rows - 2.0))
                continue;
            const double fx = (dx - i * s) / s, fy = (dy - j * s) / s;
            const std::size_t sw =
                static_cast<std::size_t>(i) * sourceRows + static_cast<std::size_t>(j);
            const std::size_t se = sw + sourceRows;
            const double vSW = source.samples[sw], vNW = source.samples[sw + 1];
            const double vSE = source.samples[se], vNE = source.samples[se + 1];
            if (!(vSW >= kMissingInput && vSE >= kMissingInput && vNW >= kMissingInput &&
                  vNE >= kMissingInput) ||
                !std::isfinite(vSW + vSE + vNW + vNE))
                continue;
            const double bottom = vSW + (vSE - vSW) * fx;
            const double top = vNW + (vNE - vNW) * fx;
            grid.At(c, r) = static_cast<float>(bottom + (top - bottom) * fy);
        }
    }
}

void ResampleZoneGridIntoGrid(ElevationGrid& grid, const ElevationGrid& zoneGrid, int zone,
                              plat::Progress& progress) {
    progress.SetText(kStatusResampling);
    const SourceRaster source{
        zoneGrid.samples, zoneGrid.west, zoneGrid.south, zoneGrid.columns, zoneGrid.rows,
        grid.spacing,     zone};
    ResampleGridToZone(grid, source);
}

}  // namespace ravok
