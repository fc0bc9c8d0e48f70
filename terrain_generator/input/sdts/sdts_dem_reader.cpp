#include "terrain_generator/input/sdts/sdts_dem_reader.h"

#include <algorithm>
#include <cstdio>

#include "platform/files.h"
#include "platform/progress.h"
#include "platform/prompts.h"
#include "terrain_generator/input/geodesy/datum_shift.h"
#include "terrain_generator/input/geodesy/grid_datum_shift.h"
#include "terrain_generator/input/grid/grid_merge.h"
#include "terrain_generator/input/iso8211/iso8211_reader.h"

namespace ravok {
namespace {

bool IsComplete(const SdtsTransfer& t) {
    const bool corners = std::all_of(t.corners.begin(), t.corners.end(),
                                     [](const auto& c) { return c.has_value(); });
    return t.rows && t.columns && *t.rows > 0 && *t.columns > 0 && t.xResolution && t.yResolution &&
           IsValidSpacing(*t.xResolution) && t.zone && *t.zone >= 1 && *t.zone <= 60 && corners;
}

// The raster's south-west cell. The first cell's own address (RSDF) places the lattice
// exactly; the domain corners bound the quadrangle, which need not lie on it.
SdtsRasterOrigin OriginOf(const SdtsTransfer& t) {
    SdtsRasterOrigin o;
    o.datumRow = SdtsDatumRow(t);
    if (t.upperLeft) {
        // A sample stands at its cell's centre; a corner address is half a cell off it.
        const bool topLeft = t.intracellReference.starts_with("TL");
        o.x0 = t.upperLeft->x + (topLeft ? 0.5 * *t.xResolution : 0.0);
        o.y0 = t.upperLeft->y - (topLeft ? 0.5 * *t.yResolution : 0.0) -
               (*t.rows - 1) * *t.yResolution;
    } else {
        o.x0 = std::min(t.corners[0]->x, t.corners[1]->x);
        o.y0 = std::min(t.corners[0]->y, t.corners[3]->y);
    }
    return o;
}

struct Point {
    double x, y;
};

// Moves a transfer point (metres in the transfer's zone) into `targetZone` on WGS 84.
Point IntoZone(const SdtsTransfer& t, int datumRow, Point p, char hemisphere, int targetZone) {
    int zone = *t.zone;
    if (datumRow == kDatumWgs84)
        MoveUtmPointToZone(p.y, p.x, zone, hemisphere, 0, targetZone);
    else
        ShiftDemPointToWgs84(datumRow, p.y, p.x, zone, hemisphere, 0, targetZone);
    return p;
}

bool NewGrid(const SdtsTransfer& t, const SdtsRasterOrigin& o, ElevationGrid& grid,
             plat::Prompter& prompter) {
    const double s = *t.xResolution;
    auto samples = AllocateSamples(*t.columns, *t.rows);
    if (!samples) {
        prompter.Message(kMsgNoMemory);
        return false;
    }
    grid.isGeographic = 0;
    grid.utmZone = *t.zone;
    Point sw{o.x0, o.y0};
    Point ne{o.x0 + (*t.columns - 1) * s, o.y0 + (*t.rows - 1) * s};
    if (o.datumRow != kDatumWgs84) {
        int zone = *t.zone;
        ShiftDemPointToWgs84(o.datumRow, sw.y, sw.x, zone, grid.hemisphere, 0, grid.utmZone);
        ShiftDemPointToWgs84(o.datumRow, ne.y, ne.x, zone, grid.hemisphere, 0, grid.utmZone);
    }
    grid.rows = *t.rows;
    grid.columns = *t.columns;
    grid.spacing = s;
    grid.west = sw.x;
    grid.south = sw.y;
    grid.east = ne.x;
    grid.north = ne.y;
    grid.samples = std::move(*samples);
    return true;
}

bool WidenForTransfer(const SdtsTransfer& t, const SdtsRasterOrigin& o, ElevationGrid& grid,
                      plat::Prompter& prompter, plat::Progress& progress) {
    progress.SetText(kStatusAllocatingMerge);
    // Transfers are UTM metres: merging them into arc-seconds would misplace everything.
    if (!CheckMergeKind(grid, 0, prompter)) return false;
    if (!CheckMergeSpacing(grid, *t.xResolution, prompter)) return false;
    MergeNeedsZoneMove(grid, 0, *t.zone);  // an unknown grid zone becomes the transfer's
    const double s = *t.xResolution;
    const double e = o.x0 + (*t.columns - 1) * s, n = o.y0 + (*t.rows - 1) * s;
    const Point sw = IntoZone(t, o.datumRow, {o.x0, o.y0}, grid.hemisphere, grid.utmZone);
    const Point ne = IntoZone(t, o.datumRow, {e, n}, grid.hemisphere, grid.utmZone);
    const Point nw = IntoZone(t, o.datumRow, {o.x0, n}, grid.hemisphere, grid.utmZone);
    const Point se = IntoZone(t, o.datumRow, {e, o.y0}, grid.hemisphere, grid.utmZone);
    GridExtent extent;
    extent.west = std::min({sw.x, nw.x, se.x});
    extent.east = std::max({ne.x, nw.x, se.x});
    extent.south = std::min({sw.y, nw.y, se.y});
    extent.north = std::max({ne.y, nw.y, se.y});
    // Cells are placed at the nearest cell, so the widened grid is counted the same way.
    return WidenGridToInclude(grid, extent, prompter, &progress, WidenMode::WhenGrown,
                              CellRule::Nearest);
}

}  // namespace

int ReadSdtsDem(const std::filesystem::path& folder, const std::string& prefix,
                const std::string& cellNumber, ElevationGrid& grid, plat::Prompter& prompter,
                plat::Progress& progress, const ReaderSettings& settings) {
    SdtsTransfer t;
    t.folder = folder;
    t.prefix = prefix;
    t.cellNumber = cellNumber;
    GetHostByteOrder(t.hostByteOrder);

    std::FILE* cells = plat::OpenRegularFileForReading(t.CellModulePath());
    if (!cells) {
        prompter.Message("Can't open DEM CELL file");
        return 0;
    }
    std::fclose(cells);

    if (!ReadSdtsDdsh(t, prompter)) return 0;
    ReadSdtsIden(t, prompter);
    ReadSdtsDdom(t, prompter);
    ReadSdtsIref(t, prompter);
    ReadSdtsXref(t, prompter);
    ReadSdtsRsdf(t, prompter);
    ReadSdtsSpdm(t, prompter);
    ReadSdtsLdef(t, prompter);
    if (!IsComplete(t)) {
        prompter.Message(kMsgSdtsIncomplete);
        return 0;
    }

    // The raster is taken at its word only as far as the cell module can back it: a few
    // kilobytes claiming millions of cells would otherwise have that many cells'
    // memory taken and filled, and load as a grid that is almost all empty.
    const std::int64_t claimed = static_cast<std::int64_t>(*t.rows) * *t.columns;
    const std::optional<std::uintmax_t> cellBytes = plat::FileSize(t.CellModulePath());
    // (A count past any grid's cap is left to the allocation, which refuses it as such.)
    if (CheckedSampleCount(*t.rows, *t.columns) &&
        (!cellBytes || static_cast<std::uintmax_t>(claimed) > *cellBytes)) {
        prompter.Message(kMsgSdtsCellsShort);
        return 0;
    }

    const SdtsRasterOrigin origin = OriginOf(t);
    const bool placed = grid.mergeMode ? WidenForTransfer(t, origin, grid, prompter, progress)
                                       : NewGrid(t, origin, grid, prompter);
    if (!placed) return 0;
    return ReadSdtsCells(t, origin, grid, claimed, prompter, progress, settings) > 0 ? 1 : 0;
}

}  // namespace ravok
