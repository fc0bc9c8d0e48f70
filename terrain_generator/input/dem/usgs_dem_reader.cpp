#include "terrain_generator/input/dem/usgs_dem_reader.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "platform/progress.h"
#include "platform/prompts.h"
#include "terrain_generator/input/dem/dem_text_fields.h"
#include "terrain_generator/input/dem/usgs_dem_header.h"
#include "terrain_generator/input/geodesy/datum_shift.h"
#include "terrain_generator/input/geodesy/grid_datum_shift.h"
#include "terrain_generator/input/grid/grid_merge.h"
#include "terrain_generator/input/grid/terrain_document.h"

namespace ravok {
namespace {

// Raw elevations at or below this are the format's void and fill markers. They are
// skipped before scaling: in a DEM in feet -32767 would otherwise become a -9987 m pit
// that no later test recognises as missing.
constexpr std::int32_t kVoidElevation = -32767;

// Elevation fields of the first record of a profile, and of each continuation record.
constexpr std::size_t kFirstElevation = 144, kFirstCapacity = 146, kMoreCapacity = 170;

// The fewest bytes a placed elevation takes: one digit and a line end in a continuation
// record of its own. Real DEMs write six characters for each.
constexpr std::int64_t kDensestElevationBytes = 2;

using Box = GridExtent;  // west, south, east, north

Box CornerBox(const DemARecord& a) {
    Box box{a.corners[0][0], a.corners[0][1], a.corners[0][0], a.corners[0][1]};
    for (const auto& c : a.corners) {
        box.west = std::min(box.west, c[0]);
        box.east = std::max(box.east, c[0]);
        box.south = std::min(box.south, c[1]);
        box.north = std::max(box.north, c[1]);
    }
    return box;
}

// The frame the samples are placed in and how points reach it.
struct Placement {
    int datumRow = kDatumWgs84;
    bool shifted = false;  // points are moved from the file's datum to WGS 84
    int isGeographic = 1;
    int fileZone = 0;
    char hemisphere = 'N';
    CellRule countRule = CellRule::Truncated;
};

// Moves a point (northing or latitude first) to WGS 84 within the file's zone.
void ShiftInFileZone(const Placement& p, double& y, double& x) {
    if (!p.shifted) return;
    int zone = p.fileZone;
    ShiftDemPointToWgs84(p.datumRow, y, x, zone, p.hemisphere, p.isGeographic, p.fileZone);
}

// The box in WGS 84 when the file's datum is another: its south-west and north-east
// corners moved within the file's zone, as the samples themselves are.
Box PlacedBox(const Box& box, const Placement& p) {
    Box placed = box;
    ShiftInFileZone(p, placed.south, placed.west);
    ShiftInFileZone(p, placed.north, placed.east);
    return placed;
}

// A new grid (or the temporary grid of another zone) over the placed box.
// Counts from shifted corners are rounded to the nearest whole spacing, as the samples
// themselves are placed; truncation would drop the last row of a NAD 27 DEM whose
// shifted extent comes out a hair short of a whole number of spacings.
bool BuildGrid(ElevationGrid& g, const Box& placed, const Placement& p, double spacing) {
    g.west = placed.west;
    g.south = placed.south;
    g.east = placed.east;
    g.north = placed.north;
    g.spacing = spacing;
    const std::optional<std::int32_t> columns =
        AxisSampleCount(placed.east - placed.west, spacing, p.countRule);
    const std::optional<std::int32_t> rows =
        AxisSampleCount(placed.north - placed.south, spacing, p.countRule);
    std::optional<std::vector<float>> samples;
    if (columns && rows) samples = AllocateSamples(*columns, *rows);
    if (!samples) return false;
    g.columns = *columns;
    g.rows = *rows;
    g.samples = std::move(*samples);
    return true;
}

// The merge: the file's corners in the grid's frame, the spacing questions and the
// widened grid.
bool PrepareMerge(ElevationGrid& grid, const DemARecord& a, const Box& box, const Placement& p,
                  plat::Prompter& prompter, plat::Progress& progress) {
    const double corners[4][2] = {
        {box.south, box.west}, {box.south, box.east}, {box.north, box.west}, {box.north, box.east}};
    GridExtent extent{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (const auto& corner : corners) {
        double y = corner[0], x = corner[1];
        int zone = p.fileZone;
        if (p.shifted)
            ShiftDemPointToWgs84(p.datumRow, y, x, zone, grid.hemisphere, p.isGeographic,
                                 grid.utmZone);
        else if (p.isGeographic == 0 && p.fileZone != grid.utmZone)
            MoveUtmPointToZone(y, x, zone, grid.hemisphere, p.isGeographic, grid.utmZone);
        extent.west = std::min(extent.west, x);
        extent.east = std::max(extent.east, x);
        extent.south = std::min(extent.south, y);
        extent.north = std::max(extent.north, y);
    }

    const double finer = std::min(a.xResolution, a.yResolution);
    const double coarser = std::max(a.xResolution, a.yResolution);
    if (!CheckMergeSpacing(grid, finer, prompter)) return false;
    if (coarser > grid.spacing * (1.0 + kSpacingRelativeTolerance)) {
        prompter.Message(kMsgCoarserSpacing);
        return false;
    }
    // A datum shift or a zone move keeps a place on the earth the size it was; corners
    // beyond the projection's reach (an easting thousands of km off the zone) come back
    // from it as a box of millions of km, which would widen the grid to match, or as no
    // number at all.
    const bool moved = p.shifted || (p.isGeographic == 0 && p.fileZone != grid.utmZone);
    if (moved && !MovedExtentKeepsItsSize(box, extent)) {
        prompter.Message(kMsgMergeOffTheEarth);
        return false;
    }
    if (!std::isfinite(extent.west) || !std::isfinite(extent.east) ||
        !std::isfinite(extent.south) || !std::isfinite(extent.north)) {
        prompter.Message(kMsgNoMemoryMerge);
        return false;
    }
    return WidenGridToInclude(grid, extent, prompter, &progress, WidenMode::WhenGrown, p.countRule);
}

// Reads the profiles into `target` (the grid, or the temporary grid of the file's
// zone). False after the message of the first problem.
bool ReadProfiles(DemRecordReader& reader, DemARecord& a, const Box& box, const Placement& p,
                  ElevationGrid& target, plat::Prompter& prompter, plat::Progress& progress,
                  const ReaderSettings& settings) {
    progress.SetText(kStatusReadingElevation);
    const double increment = 100.0 / a.profileColumns;
    const double factor = a.elevationUnits == 1 ? 0.3048 : 1.0;
    const double yResolution = a.yResolution;

    std::string record;
    std::int32_t profile = 0;
    bool startsProfile = true;
    std::int64_t remaining = 0, fieldInProfile = 0;
    double x = 0, y0 = 0;
    float localDatum = 0;
    for (;;) {
        const DemRecordReader::Kind kind = reader.Next(record);
        if (kind == DemRecordReader::Kind::End) {
            prompter.Message(kMsgDemPrematureEof);
            return false;
        }
        if (kind == DemRecordReader::Kind::LineEnd) continue;

        std::size_t first = 0, capacity = kMoreCapacity;
        if (startsProfile) {
            ++profile;
            const std::optional<std::int32_t> column = ScanInt(record.substr(6, 6), 6);
            const std::optional<std::int32_t> count = ScanInt(record.substr(12, 6), 6);
            if (!column || *column != profile || !count) {
                prompter.Message(kMsgDemBadProfile);
                return false;
            }
            for (std::size_t i = 24; i < 144; ++i)
                if (record[i] == 'D') record[i] = 'E';
            const std::optional<double> px = ScanReal(record.substr(24, 24));
            const std::optional<double> py = ScanReal(record.substr(48, 24));
            if (!px || !py) {
                prompter.Message(kMsgDemBadProfile);
                return false;
            }
            if (std::trunc((*py - box.south) / yResolution) < 0) {
                prompter.Message(kMsgDemProfileBelow);
                return false;
            }
            x = *px;
            y0 = *py;
            const std::optional<double> datum = ScanReal(record.substr(72, 24));
            localDatum = datum && std::fabs(*datum) < 1e30 ? static_cast<float>(*datum) : 0.0f;
            remaining = std::max<std::int32_t>(*count, 0);
            fieldInProfile = 0;
            first = kFirstElevation;
            capacity = kFirstCapacity;
        }
        const bool endsProfile = remaining <= static_cast<std::int64_t>(capacity);
        const std::size_t fields = endsProfile ? static_cast<std::size_t>(remaining) : capacity;
        remaining -= static_cast<std::int64_t>(fields);
        progress.SetPos(static_cast<int>(profile * increment));

        for (std::size_t k = 0; k < fields; ++k) {
            const std::size_t at = first + 6 * k;
            const double y = y0 + static_cast<double>(fieldInProfile++) * yResolution;
            if (IsBlankField(std::string_view(record).substr(at, 7))) {
                ++a.blankElevations;
                continue;
            }
            const std::optional<std::int32_t> v =
                ScanInt(std::string_view(record).substr(at, 6), 6);
            if (!v || *v <= kVoidElevation) continue;
            const float raw = static_cast<float>(*v) * a.zResolution + localDatum;
            const float elevation = static_cast<float>(raw * factor);
            if (!std::isfinite(elevation)) continue;
            double px = x, py = y;
            if (!IsPlausibleDemPoint(p.isGeographic, px, py)) continue;
            if (p.shifted) {
                int zone = p.fileZone;
                ShiftDemPointToWgs84(p.datumRow, py, px, zone, p.hemisphere, p.isGeographic,
                                     p.fileZone);
            }
            PlaceSample(target, px, py, elevation, CellRule::Nearest, settings.mark0);
        }
        startsProfile = endsProfile;
        if (endsProfile && profile == a.profileColumns) return true;
    }
}

}  // namespace

int ReadUsgsAsciiDem(std::FILE* file, DemARecord& a, CRavok2Doc& doc, plat::Progress& progress,
                     const ReaderSettings& settings) {
    ElevationGrid& grid = doc.grid();
    plat::Prompter& prompter = doc.prompter();
    const std::optional<std::int64_t> bytesLeft = BytesLeftInFile(file);
    DemRecordReader reader(file);

    std::string record;
    const DemRecordReader::Kind kind = reader.Next(record);
    if (kind == DemRecordReader::Kind::End) {
        prompter.Message(kMsgDemFirstRecord);
        return 1;
    }
    if (kind == DemRecordReader::Kind::LineEnd) record.assign(kDemRecordLength, ' ');
    if (!ReadUsgsDemHeader(record, a, grid, prompter)) return 1;

    const Box box = CornerBox(a);
    Placement p;
    p.datumRow = UsgsDatumRow(a.horizontalDatum);
    p.shifted = p.datumRow != kDatumWgs84;
    p.isGeographic = a.referenceSystem == 0 ? 1 : 0;
    p.fileZone = a.zone;
    p.hemisphere = grid.hemisphere;
    p.countRule = p.shifted ? CellRule::Nearest : CellRule::Truncated;

    // A datum shift keeps a place on the earth the size it was; corners beyond the
    // projection's reach (near a pole, thousands of km off the zone) come back from it
    // as a box of thousands of km, or as no number, which no DEM means.
    const Box placed = PlacedBox(box, p);
    if (p.shifted && !MovedExtentKeepsItsSize(box, placed)) {
        prompter.Message(kMsgNotDemFormat);
        return 1;
    }
    const double spacing = std::max(a.xResolution, a.yResolution);
    // The box at the file's own spacing is the grid it claims, in a merge too (where the
    // grid is widened by it), and so is the placed box a new grid is built over; a claim
    // the rest of the file cannot fill is refused before anything is allocated.
    for (const Box& claim : {box, placed}) {
        const std::optional<std::int32_t> claimedColumns =
            AxisSampleCount(claim.east - claim.west, spacing, p.countRule);
        const std::optional<std::int32_t> claimedRows =
            AxisSampleCount(claim.north - claim.south, spacing, p.countRule);
        if (claimedColumns && claimedRows &&
            !FileCanFillGrid(*claimedColumns, *claimedRows, bytesLeft, kDensestElevationBytes)) {
            prompter.Message(kMsgDemPrematureEof);
            return 1;
        }
    }
    ElevationGrid zoneGrid;  // the file's own zone, when a merge crosses zones
    ElevationGrid* target = &grid;
    if (grid.mergeMode != 1) {
        if (!BuildGrid(grid, placed, p, spacing)) {
            prompter.Message(kMsgNoMemory);
            return 1;
        }
    } else {
        if (!PrepareMerge(grid, a, box, p, prompter, progress)) return 1;
        if (p.isGeographic == 0 && a.zone != grid.utmZone) {
            zoneGrid.isGeographic = 0;
            zoneGrid.utmZone = a.zone;
            zoneGrid.hemisphere = grid.hemisphere;
            if (!BuildGrid(zoneGrid, placed, p, grid.spacing)) {
                prompter.Message(kMsgNoMemoryMerge);
                return 1;
            }
            target = &zoneGrid;
        }
    }

    const bool complete = ReadProfiles(reader, a, box, p, *target, prompter, progress, settings);
    if (complete && target == &zoneGrid) ResampleZoneGridIntoGrid(grid, zoneGrid, a.zone, progress);
    // The range is the grid's own also when the read stopped part way, so the view
    // never colours this grid with the previous one's range.
    ComputeElevationRange(grid);
    return complete ? 0 : 1;
}

}  // namespace ravok
