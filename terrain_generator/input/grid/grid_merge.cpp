#include "terrain_generator/input/grid/grid_merge.h"

#include <algorithm>
#include <cmath>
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

}  // namespace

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
