#include "terrain_generator/input/grid/grid_merge.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "platform/progress.h"
#include "platform/prompts.h"

namespace ravok {
namespace {

// Far beyond any grid (counts are 32-bit) yet exactly convertible to int64.
constexpr double kIndexLimit = 9.0e15;

bool InGrid(const ElevationGrid& grid, std::int64_t column, std::int64_t row) {
    return column >= 0 && column < grid.columns && row >= 0 && row < grid.rows;
}

// The southern hemisphere's false northing: the equator's northing in its frame.
constexpr double kSouthernFalseNorthing = 10000000.0;

// The cells a box covers at `spacing`, counted as the readers count a raster's samples
// (a box of width 0 is one column); 0 for a box that is empty or holds no number.
double CellsCovered(double west, double south, double east, double north, double spacing) {
    const double columns = std::floor((east - west) / spacing + kIndexTolerance) + 1.0;
    const double rows = std::floor((north - south) / spacing + kIndexTolerance) + 1.0;
    if (!(columns >= 1.0) || !(rows >= 1.0)) return 0.0;
    return columns * rows;
}

// The cells the grid and the file cover between them: each box's cells, less those of
// the part they share.
double CellsOfBoth(const ElevationGrid& grid, const GridExtent& file) {
    const double s = grid.spacing;
    const double own = static_cast<double>(grid.columns) * static_cast<double>(grid.rows);
    const double theirs = CellsCovered(file.west, file.south, file.east, file.north, s);
    const double shared =
        CellsCovered(std::max(grid.west, file.west), std::max(grid.south, file.south),
                     std::min(grid.east, file.east), std::min(grid.north, file.north), s);
    return own + theirs - std::min(shared, std::min(own, theirs));
}

bool IsMostlyEmpty(std::int64_t samples, double covered) {
    return samples > kMergeQuietSamples &&
           static_cast<double>(samples) > kMergeEmptyRatio * covered;
}

bool CornersOnTheEarth(const ElevationGrid& grid, const GridExtent& file) {
    return std::isfinite(file.west) && std::isfinite(file.east) &&
           UtmNorthingOnTheEarth(grid.hemisphere, file.south) &&
           UtmNorthingOnTheEarth(grid.hemisphere, file.north);
}

}  // namespace

std::string MergeGrowthQuestion(std::int64_t columns, std::int64_t rows) {
    const double megabytes = static_cast<double>(columns) * static_cast<double>(rows) *
                             static_cast<double>(sizeof(float)) / (1024.0 * 1024.0);
    char text[200];
    std::snprintf(text, sizeof text,
                  "Merging this file would make the DEM %lld x %lld samples (%.0f MB), most of "
                  "them empty.\nMerge it anyway?",
                  static_cast<long long>(columns), static_cast<long long>(rows), megabytes);
    return text;
}

bool UtmNorthingOnTheEarth(char hemisphere, double northing) {
    const bool north = hemisphere == 'N' || hemisphere == 'n';
    const bool south = hemisphere == 'S' || hemisphere == 's';
    const bool onNorthern = std::fabs(northing) <= kUtmPoleNorthing;
    const bool onSouthern = std::fabs(northing - kSouthernFalseNorthing) <= kUtmPoleNorthing;
    if (north) return onNorthern;
    if (south) return onSouthern;
    return onNorthern || onSouthern;
}

bool IsValidSpacing(double spacing) {
    return std::isfinite(spacing) && spacing > 0.0;
}

std::int64_t CellIndex(double v, CellRule rule) {
    const double shifted =
        rule == CellRule::Truncated ? std::trunc(v + kIndexTolerance) : std::floor(v + 0.5);
    if (!(std::fabs(shifted) < kIndexLimit)) return -1;  // also catches NaN
    return static_cast<std::int64_t>(shifted);
}

std::optional<std::int32_t> AxisSampleCount(double extent, double spacing, CellRule rule) {
    if (!IsValidSpacing(spacing)) return std::nullopt;
    if (!(extent / spacing >= -kIndexTolerance)) return std::nullopt;  // east of west, or NaN
    const std::int64_t last = CellIndex(extent / spacing, rule);
    if (last < 0 || last >= std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    return static_cast<std::int32_t>(last + 1);
}

bool CheckMergeKind(const ElevationGrid& grid, int fileIsGeographic, plat::Prompter& prompter) {
    const bool fileGeographic = fileIsGeographic != 0;
    if (fileGeographic == (grid.isGeographic != 0)) return true;
    prompter.Message(fileGeographic ? kMsgGeographicOnUtm : kMsgUtmOnGeographic);
    return false;
}

bool CheckMergeSpacing(const ElevationGrid& grid, double fileSpacing, plat::Prompter& prompter,
                       double relativeTolerance) {
    const double tolerance = grid.spacing * relativeTolerance;
    if (fileSpacing < grid.spacing - tolerance)
        return prompter.Message(kMsgFinerSpacing, plat::MessageButtons::OkCancel) ==
               plat::Answer::Ok;
    if (fileSpacing > grid.spacing + tolerance) {
        prompter.Message(kMsgCoarserSpacing);
        return false;
    }
    return true;
}

bool WidenGridToInclude(ElevationGrid& grid, const GridExtent& file, plat::Prompter& prompter,
                        plat::Progress* progress, WidenMode mode, CellRule countRule) {
    if (progress) progress->SetText(kStatusAllocatingMerge);
    // Every reader's merge comes here, so no road can widen a UTM grid towards a place
    // that is not on the earth (a header's northing beyond the pole): such a widening
    // costs hundreds of megabytes for cells no data can fill.
    if (grid.isGeographic == 0 && !CornersOnTheEarth(grid, file)) {
        prompter.Message(kMsgMergeOffTheEarth);
        return false;
    }

    const double newWest = std::min(grid.west, file.west);
    const double newSouth = std::min(grid.south, file.south);
    const double newEast = std::max(grid.east, file.east);
    const double newNorth = std::max(grid.north, file.north);
    const bool grows = newWest < grid.west || newSouth < grid.south || newEast > grid.east ||
                       newNorth > grid.north;
    if (!grows && mode == WidenMode::WhenGrown) return true;

    const double s = grid.spacing;
    std::optional<std::int32_t> columns = AxisSampleCount(newEast - newWest, s, countRule);
    std::optional<std::int32_t> rows = AxisSampleCount(newNorth - newSouth, s, countRule);

    // Old samples go to their nearest new cell: their offsets are whole spacings in
    // principle, but datum-shifted edges make them k +- a little, where truncation
    // would move the whole old grid a cell against the newly placed samples. The new
    // counts always take in the old grid's last column and row, so none is dropped.
    const bool hasOld = grid.samples.size() == static_cast<std::size_t>(grid.columns) *
                                                   static_cast<std::size_t>(grid.rows);
    if (hasOld && columns && rows) {
        const std::int64_t lastColumn =
            CellIndex((grid.west + (grid.columns - 1) * s - newWest) / s, CellRule::Nearest);
        const std::int64_t lastRow =
            CellIndex((grid.south + (grid.rows - 1) * s - newSouth) / s, CellRule::Nearest);
        constexpr std::int64_t kMaxCount = std::numeric_limits<std::int32_t>::max();
        if (lastColumn >= kMaxCount || lastRow >= kMaxCount) {
            columns.reset();
        } else {
            columns = static_cast<std::int32_t>(std::max<std::int64_t>(*columns, lastColumn + 1));
            rows = static_cast<std::int32_t>(std::max<std::int64_t>(*rows, lastRow + 1));
        }
    }
    // A grid that would be mostly empty is built only when the user says so: the size is
    // told before the memory is taken, not after the program has stalled filling it.
    if (columns && rows && CheckedSampleCount(*columns, *rows)) {
        const std::int64_t samples = std::int64_t{*columns} * *rows;
        const double covered =
            hasOld ? CellsOfBoth(grid, file)
                   : CellsCovered(file.west, file.south, file.east, file.north, grid.spacing);
        if (IsMostlyEmpty(samples, covered) &&
            prompter.Message(MergeGrowthQuestion(*columns, *rows), plat::MessageButtons::YesNo) !=
                plat::Answer::Yes)
            return false;
    }
    std::optional<std::vector<float>> widened;
    if (columns && rows) widened = AllocateSamples(*columns, *rows);
    if (!widened) {
        prompter.Message(kMsgNoMemoryMerge);
        return false;
    }

    if (hasOld) {
        std::vector<std::int64_t> newRow(static_cast<std::size_t>(grid.rows));
        for (std::int32_t r = 0; r < grid.rows; ++r)
            newRow[static_cast<std::size_t>(r)] =
                CellIndex((grid.south + r * s - newSouth) / s, CellRule::Nearest);
        for (std::int32_t c = 0; c < grid.columns; ++c) {
            const std::int64_t nc = CellIndex((grid.west + c * s - newWest) / s, CellRule::Nearest);
            if (nc < 0 || nc >= *columns) continue;
            for (std::int32_t r = 0; r < grid.rows; ++r) {
                const std::int64_t nr = newRow[static_cast<std::size_t>(r)];
                if (nr < 0 || nr >= *rows) continue;
                (*widened)[static_cast<std::size_t>(nc) * static_cast<std::size_t>(*rows) +
                           static_cast<std::size_t>(nr)] = grid.At(c, r);
            }
        }
    }

    grid.samples = std::move(*widened);
    grid.columns = *columns;
    grid.rows = *rows;
    grid.west = newWest;
    grid.south = newSouth;
    // The edges are the last samples' positions, as after every load, not the file's
    // outer extremes: the tile writer's overlap test relies on them.
    grid.east = newWest + (*columns - 1) * s;
    grid.north = newSouth + (*rows - 1) * s;
    return true;
}

bool IsKnownUtmZone(int zone) {
    return zone >= 0 && zone <= 60;
}

bool MergeNeedsZoneMove(ElevationGrid& grid, int fileIsGeographic, int fileZone) {
    if (fileIsGeographic != 0 || grid.isGeographic != 0 || fileZone == grid.utmZone) return false;
    if (!IsKnownUtmZone(grid.utmZone)) {
        if (IsKnownUtmZone(fileZone)) grid.utmZone = fileZone;
        return false;
    }
    return IsKnownUtmZone(fileZone);
}

bool PlaceSample(ElevationGrid& grid, double x, double y, float value, CellRule rule,
                 bool skipNearZero) {
    if (!std::isfinite(value)) return false;  // no height: the cell stays as it was
    if (skipNearZero && std::fabs(static_cast<double>(value)) < 0.1) return false;
    const std::int64_t column = CellIndex((x - grid.west) / grid.spacing, rule);
    const std::int64_t row = CellIndex((y - grid.south) / grid.spacing, rule);
    if (!InGrid(grid, column, row) || grid.samples.empty()) return false;
    grid.At(static_cast<std::int32_t>(column), static_cast<std::int32_t>(row)) = value;
    return true;
}

}  // namespace ravok
