// The cell module of an SDTS DEM: binary elevations in file order, row by row from the
// northern row down, each row from west to east. Row and column subfields are not used.
#include <bit>
#include <cmath>

#include "platform/progress.h"
#include "platform/prompts.h"
#include "terrain_generator/input/geodesy/datum_shift.h"
#include "terrain_generator/input/geodesy/grid_datum_shift.h"
#include "terrain_generator/input/grid/grid_merge.h"
#include "terrain_generator/input/iso8211/iso8211_reader.h"
#include "terrain_generator/input/sdts/sdts_dem_reader.h"
#include "terrain_generator/input/sdts/sdts_module_walk.h"

namespace ravok {
namespace {

// 2 bytes: a signed 16-bit integer, 4 bytes: an IEEE single, both most significant byte
// first; anything else is an empty cell.
float Elevation(const std::string& v, std::int32_t hostByteOrder) {
    // Two bytes are joined by hand most significant first: 0xFF 0x38 gives -200. Four bytes are
    // reversed on an LSB-first host (order 0) before being read as a float's bits.
    const auto* b = reinterpret_cast<const unsigned char*>(v.data());
    if (v.size() == 2) return static_cast<float>(static_cast<std::int16_t>((b[0] << 8) | b[1]));
    if (v.size() == 4) {
        std::int32_t bits = 0;
        DecodeIso8211Binary(std::span(b, 4), bits, hostByteOrder == 0 ? 1 : 0);
        return HeightOrEmpty(std::bit_cast<float>(bits));
    }
    return kEmptyCell;
}

}  // namespace

std::int64_t ReadSdtsCells(const SdtsTransfer& t, const SdtsRasterOrigin& o, ElevationGrid& grid,
                           std::int64_t expectedCells, plat::Prompter& prompter,
                           plat::Progress& progress, const ReaderSettings& settings) {
    // Units code 1 scales heights by 0.3048, feet to metres.
    const float heightFactor = t.elevationUnits == 1 ? 0.3048f : 1.0f;
    if (*t.xResolution != *t.yResolution) {
        prompter.Message("Not a square grid.");
        return 0;
    }
    const std::int32_t rows = *t.rows, columns = *t.columns;
    const double s = *t.xResolution;
    progress.SetText("Reading Elevation Data");
    // Percent per finished row: 200 rows give 0.5.
    const float step = 100.0f / static_cast<float>(rows);

    // A grid of another zone takes the transfer through a raster in the transfer's own
    // zone, resampled into the grid at the end.
    const bool zoneChange = grid.mergeMode && grid.isGeographic == 0 && grid.utmZone != *t.zone;
    ElevationGrid local;
    if (zoneChange) {
        // The raster's southwest and northeast sample corners, shifted to WGS 84 when its datum
        // differs, size the local raster at the grid's spacing.
        double swY = o.y0, swX = o.x0;
        double neY = o.y0 + (rows - 1) * s, neX = o.x0 + (columns - 1) * s;
        if (o.datumRow != kDatumWgs84) {
            int zone = *t.zone;
            ShiftDemPointToWgs84(o.datumRow, swY, swX, zone, grid.hemisphere, 0, *t.zone);
            ShiftDemPointToWgs84(o.datumRow, neY, neX, zone, grid.hemisphere, 0, *t.zone);
        }
        const auto cols = AxisSampleCount(neX - swX, grid.spacing, CellRule::Nearest);
        const auto rws = AxisSampleCount(neY - swY, grid.spacing, CellRule::Nearest);
        auto samples = cols && rws ? AllocateSamples(*cols, *rws) : std::nullopt;
        if (!samples) {
            prompter.Message(kMsgNoMemoryMerge);
            return 0;
        }
        local.west = swX;
        local.south = swY;
        local.columns = *cols;
        local.rows = *rws;
        local.spacing = grid.spacing;
        local.samples = std::move(*samples);
    }
    ElevationGrid& target = zoneChange ? local : grid;
    const int targetZone = zoneChange ? *t.zone : grid.utmZone;

    // Cells arrive northern row first, so row starts at the top and counts down after each full
    // row.
    std::int32_t row = rows - 1, column = 0;
    std::int64_t count = 0;
    bool tooMany = false;
    const auto result = WalkSdtsModule(
        t.CellModulePath(),
        {"Can't open CELLS value file.", "Error reading DDR record.",
         "Error reading data record subfield.", "Error checking data record subfield."},
        prompter, [&](const SdtsSubfield& sub) {
            // The test runs before counting, so at most expectedCells cells are placed.
            if (count >= expectedCells) {
                prompter.Message("Too many cells in DEM.");
                tooMany = true;
                return false;
            }
            // Subfields that are not binary are skipped without moving the row or column.
            if (!sub.IsBinary()) return true;
            const float value = Elevation(sub.value, t.hostByteOrder);
            // Values below -1000 leave no sample but still advance the column, so later cells keep
            // their place.
            if (value >= -1000.0f) {
                double x = column * s + o.x0, y = row * s + o.y0;
                if (o.datumRow != kDatumWgs84) {
                    int zone = *t.zone;
                    // Points are shifted into the zone of the raster they are placed in.
                    ShiftDemPointToWgs84(o.datumRow, y, x, zone, grid.hemisphere, 0, targetZone);
                }
                PlaceSample(target, x, y, value * heightFactor, CellRule::Nearest, settings.mark0);
            }
            if (++column == columns) {
                column = 0;
                --row;
                progress.SetPos(static_cast<int>(static_cast<float>(rows - row) * step));
                progress.Pump();
            }
            ++count;
            return true;
        });
    // A failure after the DDR keeps the cells already placed and returns their count.
    if (tooMany || result == SdtsModuleResult::NotOpened || result == SdtsModuleResult::DdrFailed)
        return 0;

    // The local raster, in the transfer's own zone, is resampled into the grid.
    if (zoneChange) {
        progress.SetText("Resampling to adjacent UTM zone");
        SourceRaster source;
        source.samples = local.samples;
        source.west = local.west;
        source.south = local.south;
        source.columns = local.columns;
        source.rows = local.rows;
        source.spacing = local.spacing;
        source.zone = *t.zone;
        ResampleGridToZone(grid, source);
    }
    return count;
}

}  // namespace ravok
