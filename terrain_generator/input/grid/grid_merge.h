// The rules every reader follows when it reads a file into an already loaded grid
// (Merge DEM), and the index arithmetic that new loads share with them.
//
// Truncated indices and counts carry a small tolerance, trunc(v + 1e-6): an exact
// multiple of the spacing often arrives as k - 1e-12 after floating-point arithmetic,
// and plain truncation would drop that sample into the cell before it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "terrain_generator/input/grid/elevation_grid.h"

namespace plat {
class Prompter;
class Progress;
}  // namespace plat

namespace ravok {

inline constexpr std::string_view kMsgGeographicOnUtm =
    "Geographic coordinate DEM cannot be merged with UTM coordinates.";
inline constexpr std::string_view kMsgUtmOnGeographic =
    "UTM coordinate DEM cannot be merged with geographic coordinates.";
inline constexpr std::string_view kMsgFinerSpacing =
    "Grid spacing is less than existing DEM,\nthe merged DEM will be resampled.\nContinue?";
inline constexpr std::string_view kMsgCoarserSpacing =
    "Grid spacing is greater than existing DEM,\nthe DEMs can not be merged.";
inline constexpr std::string_view kMsgNoMemoryMerge = "Insufficient memory to merge DEMs.";
inline constexpr std::string_view kMsgMergeOffTheEarth =
    "The file's corners do not lie on the earth in the grid's UTM zone, so it can't be merged.";
inline constexpr std::string_view kMsgNoMemory = "Insufficient memory.";
inline constexpr std::string_view kStatusAllocatingMerge = "Allocating new merged DEM.";
inline constexpr std::string_view kStatusReadingTerrain = "Reading terrain data.";

// A merge may widen the grid to this many samples (16 MiB) without a word, however empty
// the widened grid is; beyond it, a grid that would hold more than kMergeEmptyRatio times
// the cells the grid and the file cover (so three quarters of it or more empty) is built
// only when the user agrees. Two tiles side by side or corner to corner stay well below
// the ratio; a file hundreds of kilometres off the grid, or given in the wrong
// hemisphere or zone, does not.
inline constexpr std::int64_t kMergeQuietSamples = std::int64_t{1} << 22;
inline constexpr double kMergeEmptyRatio = 4.0;

// The question asked before a merge builds a grid of columns x rows that is mostly empty,
// with its size in samples and in megabytes. Answered Yes or No.
std::string MergeGrowthQuestion(std::int64_t columns, std::int64_t rows);

// The northing of either pole on WGS 84 in UTM (0.9996 of the meridian's quadrant),
// measured from the equator. A UTM northing further from the equator lies on no place
// within 90 degrees of the zone's central meridian: the grid's frame has no such place.
inline constexpr double kUtmPoleNorthing = 9997964.93;

// Whether a northing of a UTM grid whose hemisphere letter is `hemisphere` lies on the
// earth: within kUtmPoleNorthing of the equator, whose northing is 0 in the northern
// frame ('N', 'n') and 10,000 km in the southern ('S', 's'). A letter that names neither
// hemisphere may mean either, so either frame's northings are taken.
bool UtmNorthingOnTheEarth(char hemisphere, double northing);

inline constexpr double kIndexTolerance = 1e-6;
// Spacings that agree to this relative difference are the same spacing: a file's
// spacing is often derived (extent / count, a scale in a header) and carries noise.
inline constexpr double kSpacingRelativeTolerance = 1e-9;

// A spacing a grid can be built on: finite and greater than 0.
bool IsValidSpacing(double spacing);

enum class CellRule {
    Truncated,  // trunc(v + 1e-6)
    Nearest,    // floor(v + 0.5)
};

// The index of the cell holding offset v (in spacings from the grid's first sample).
// Truncation is toward zero, so offsets just below 0 land in cell 0. NaN, infinities
// and offsets too large for any grid give -1, which lies outside every grid.
std::int64_t CellIndex(double v, CellRule rule);

// Samples along an axis whose first and last samples lie `extent` apart: the cell index
// of the far end plus one. nullopt when the count is not a usable grid size (NaN,
// negative extent beyond noise, more than a 32-bit count).
std::optional<std::int32_t> AxisSampleCount(double extent, double spacing,
                                            CellRule rule = CellRule::Truncated);

// Merge rule: the file's coordinate kind must be the grid's. Shows the refusal and
// answers false when it is not.
bool CheckMergeKind(const ElevationGrid& grid, int fileIsGeographic, plat::Prompter& prompter);

// Merge rule: a finer file may be resampled to the grid's spacing if the user agrees
// (OK/Cancel); a coarser one is refused. `fileSpacing` must be valid. True when the read
// may go on at the grid's spacing.
bool CheckMergeSpacing(const ElevationGrid& grid, double fileSpacing, plat::Prompter& prompter,
                       double relativeTolerance = kSpacingRelativeTolerance);

struct GridExtent {
    double west = 0, south = 0, east = 0, north = 0;
};

enum class WidenMode {
    WhenGrown,  // keep the array when the file lies inside the grid
    Always,     // build a new array even when no edge grows
};

// Merge rule: grows the grid to the union of its edges and `file`, keeping its spacing.
// The new counts follow `countRule` (a reader that places its samples at the nearest
// cell counts the same way, so its last column is not cut off); old samples move to
// their nearest cell of the new array and always fit; new cells are empty. Answers
// false with the grid unchanged, after its message:
// - on a UTM grid, a file whose corners lie off the earth (UtmNorthingOnTheEarth, or no
//   number at all): "The file's corners do not lie on the earth in the grid's UTM zone,
//   so it can't be merged.";
// - a widened grid that would be mostly empty (kMergeQuietSamples, kMergeEmptyRatio):
//   MergeGrowthQuestion, answered No;
// - a refused size or failed allocation: "Insufficient memory to merge DEMs.".
// `progress` (may be null) shows the status.
bool WidenGridToInclude(ElevationGrid& grid, const GridExtent& file, plat::Prompter& prompter,
                        plat::Progress* progress, WidenMode mode = WidenMode::WhenGrown,
                        CellRule countRule = CellRule::Truncated);

// A UTM zone number points can be moved by: 0..60. The XYZ reader's -100 and a reset
// grid's -1 say that no zone is known.
bool IsKnownUtmZone(int zone);

// Merge rule for zones: a UTM file merged into a UTM grid whose zone is not known is
// taken in the grid's frame as it is, and the grid takes the file's zone, which is now
// known. Answers whether the file's points must be moved into the grid's zone.
bool MergeNeedsZoneMove(ElevationGrid& grid, int fileIsGeographic, int fileZone);

// Merge rule: places one incoming sample at (x, y) in the cell `rule` gives, when that
// cell lies inside the grid. With `skipNearZero` (the mark0 setting) values whose
// magnitude is below 0.1 are not placed. True when the sample was stored.
bool PlaceSample(ElevationGrid& grid, double x, double y, float value, CellRule rule,
                 bool skipNearZero);

}  // namespace ravok
