#include "terrain_generator/input/dem/microdem_reader.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/byte_reader.h"
#include "platform/progress.h"
#include "platform/prompts.h"
#include "terrain_generator/input/dem/dem_text_fields.h"
#include "terrain_generator/input/dem/usgs_dem_header.h"
#include "terrain_generator/input/dem/usgs_dem_reader.h"
#include "terrain_generator/input/geodesy/grid_datum_shift.h"
#include "terrain_generator/input/grid/grid_merge.h"
#include "terrain_generator/input/grid/terrain_document.h"

namespace ravok {
namespace {

constexpr std::size_t kFirstLineLimit = 799;
constexpr std::size_t kHeaderBytes = 67;  // H .. H+66
constexpr std::int16_t kMissingSample = 32767;
constexpr std::int64_t kSampleBytes = 2;

struct MicrodemHeader {
    std::int32_t columns = 0, rows = 0;
    double xSpacing = 0, ySpacing = 0;  // metres or arc-seconds
    double west = 0, south = 0;         // the south-west sample
    double elevationFactor = 1.0;
    std::int32_t elevationBase = 0;
    int zone = 0;
    int isGeographic = 0;
    char hemisphere = 'N';
};

// The first line as a line read of 799 characters gives it, cut at a zero byte as the
// text functions see it.
std::string FirstLine(std::FILE* f) {
    std::string line;
    while (line.size() < kFirstLineLimit) {
        const int c = std::getc(f);
        if (c == EOF) break;
        line.push_back(static_cast<char>(c));
        if (c == '\n') break;
    }
    const std::size_t zero = line.find('\0');
    if (zero != std::string::npos) line.resize(zero);
    return line;
}

std::optional<std::int32_t> OffsetAt(const std::string& line, std::size_t position) {
    if (line.size() <= position) return std::nullopt;
    return ScanInt(std::string_view(line).substr(position), 5);
}

std::optional<double> ElevationFactor(int code) {
    switch (code) {
    case 0:
        return 1.0;
    case 1:
        return 0.3048;
    case 5:
        return 0.1;
    case 8:
        return 0.03048;
    case 9:
        return 0.01;
    default:
        return std::nullopt;
    }
}

std::optional<double> SpacingFactor(int kind, int code) {
    if (kind == 0) {
        switch (code) {
        case 0:
            return 1.0;
        case 3:
            return 1000.0;
        case 4:
            return 100.0;
        case 5:
            return 0.3048;
        case 6:
            return 304.8;
        default:
            return std::nullopt;
        }
    }
    switch (code) {
    case 1:
        return 1.0;
    case 2:
        return 60.0;
    case 7:
        return 3600.0;
    case 8:
        return 0.01;
    default:
        return std::nullopt;
    }
}

// Reads and checks the header; leaves the file at the first sample. False after the
// message of the first problem.
bool ReadHeader(std::FILE* f, ElevationGrid& grid, plat::Prompter& prompter, MicrodemHeader& h) {
    const std::string line = FirstLine(f);
    if (line.empty()) {
        prompter.Message(kMsgDemFirstRecord);
        return false;
    }
    const std::optional<std::int32_t> headerAt = OffsetAt(line, 14);
    const std::optional<std::int32_t> dataAt = OffsetAt(line, 36);
    std::uint8_t b[kHeaderBytes];
    if (!headerAt || !dataAt || *headerAt < 0 || *dataAt < 0 ||
        std::fseek(f, *headerAt, SEEK_SET) != 0 || std::fread(b, 1, sizeof b, f) != sizeof b) {
        prompter.Message(kMsgNotMicrodemFormat);
        return false;
    }

    h.columns = *plat::ReadIntegerAt<std::int16_t>(b, 0);
    h.rows = *plat::ReadIntegerAt<std::int16_t>(b, 2);
    const std::int8_t yByte = static_cast<std::int8_t>(b[11]);
    const std::int8_t xByte = static_cast<std::int8_t>(b[12]);
    const bool floatSpacing = yByte == 0 && xByte == 0;
    const double yStored = floatSpacing ? *plat::ReadFloatAt(b, 13) : yByte;
    const double xStored = floatSpacing ? *plat::ReadFloatAt(b, 17) : xByte;
    const double westFloat = *plat::ReadFloatAt(b, 21), southFloat = *plat::ReadFloatAt(b, 25);
    const std::int32_t westInt = *plat::ReadIntegerAt<std::int32_t>(b, 33),
                       southInt = *plat::ReadIntegerAt<std::int32_t>(b, 37);
    const int elevationCode = b[41];
    h.zone = static_cast<std::int8_t>(b[50]);
    const int kind = b[51];
    const int spacingCode = b[52];
    h.elevationBase = *plat::ReadIntegerAt<std::int16_t>(b, 64);
    h.hemisphere = static_cast<char>(b[66]);
    // The grid's hemisphere is the file's for a new load only: a merge keeps the grid's
    // frame and moves the file's northings into it instead.
    if (grid.mergeMode != 1) {
        grid.utmZone = h.zone;
        grid.hemisphere = h.hemisphere;
    }
    if (std::fseek(f, *dataAt, SEEK_SET) != 0) {
        prompter.Message(kMsgNotMicrodemFormat);
        return false;
    }

    h.isGeographic = kind == 1 ? 1 : 0;
    if (grid.mergeMode == 1) {
        if (!CheckMergeKind(grid, h.isGeographic, prompter)) return false;
    } else {
        grid.isGeographic = h.isGeographic;
    }
    const std::optional<double> elevationFactor = ElevationFactor(elevationCode);
    if (!elevationFactor) {
        prompter.Message(kMsgMicrodemElevationUnits);
        return false;
    }
    h.elevationFactor = *elevationFactor;
    const std::optional<double> spacingFactor = SpacingFactor(kind, spacingCode);
    if (!spacingFactor) {
        prompter.Message(kMsgMicrodemSpacing);
        return false;
    }
    if (westInt == 0 && southInt == 0) {
        h.west = westFloat * *spacingFactor;
        h.south = southFloat * *spacingFactor;
    } else {
        h.west = westInt;
        h.south = southInt;
    }
    h.xSpacing = xStored * *spacingFactor;
    h.ySpacing = yStored * *spacingFactor;

    // Counts, spacings, zone and corners come from the file: nothing is built on a count
    // or spacing that is not positive, on a UTM zone outside 1..60 (no projection means
    // anything there), or on a place no DEM can have.
    const bool sound = h.columns > 0 && h.rows > 0 && IsValidSpacing(h.xSpacing) &&
                       (h.isGeographic == 1 || (h.zone >= 1 && h.zone <= 60)) &&
                       IsValidSpacing(h.ySpacing) &&
                       IsPlausibleDemPoint(h.isGeographic, h.west, h.south) &&
                       IsPlausibleDemPoint(h.isGeographic, h.west + h.columns * h.xSpacing,
                                           h.south + h.rows * h.ySpacing);
    if (!sound) {
        prompter.Message(kMsgNotMicrodemFormat);
        return false;
    }
    // The file is at its samples: a header that claims far more of them than the rest
    // of the file holds is refused before any grid is allocated.
    if (!FileCanFillGrid(h.columns, h.rows, BytesLeftInFile(f), kSampleBytes)) {
        prompter.Message(kMsgDemPrematureEof);
        return false;
    }
    return true;
}

bool BuildNewGrid(ElevationGrid& grid, const MicrodemHeader& h) {
    grid.spacing = std::max(h.xSpacing, h.ySpacing);
    grid.west = h.west;
    grid.south = h.south;
    // One spacing beyond the last sample: the grid gets a column and a row more than
    // the file when the spacings are equal, and they stay empty.
    grid.east = h.west + h.columns * h.xSpacing;
    grid.north = h.south + h.rows * h.ySpacing;
    const std::optional<std::int32_t> columns =
        AxisSampleCount(grid.east - grid.west, grid.spacing);
    const std::optional<std::int32_t> rows = AxisSampleCount(grid.north - grid.south, grid.spacing);
    std::optional<std::vector<float>> samples;
    if (columns && rows) samples = AllocateSamples(*columns, *rows);
    if (!samples) return false;
    grid.columns = *columns;
    grid.rows = *rows;
    grid.samples = std::move(*samples);
    return true;
}

// The merge: spacing questions, the widened grid, and for a file of another zone the
// grid of its own zone that takes its samples first.
bool PrepareMerge(ElevationGrid& grid, MicrodemHeader& h, ElevationGrid& zoneGrid,
                  plat::Prompter& prompter, plat::Progress& progress) {
    if (h.isGeographic == 0) h.south += MergeNorthingShift(h.hemisphere, grid.hemisphere);
    const GridExtent file{h.west, h.south, h.west + h.columns * h.xSpacing,
                          h.south + h.rows * h.ySpacing};
    const bool otherZone = h.isGeographic == 0 && h.zone != grid.utmZone;
    const GridExtent extent = otherZone ? ExtentInGridZone(grid, file, h.zone) : file;

    if (!CheckMergeSpacing(grid, std::min(h.xSpacing, h.ySpacing), prompter)) return false;
    if (std::max(h.xSpacing, h.ySpacing) > grid.spacing * (1.0 + kSpacingRelativeTolerance)) {
        prompter.Message(kMsgCoarserSpacing);
        return false;
    }
    if (otherZone && !MovedExtentKeepsItsSize(file, extent)) {
        prompter.Message(kMsgMergeOffTheEarth);
        return false;
    }
    if (!WidenGridToInclude(grid, extent, prompter, &progress)) return false;
    if (!otherZone) return true;

    zoneGrid.isGeographic = 0;
    zoneGrid.utmZone = h.zone;
    zoneGrid.hemisphere = grid.hemisphere;
    zoneGrid.spacing = grid.spacing;
    zoneGrid.west = h.west;
    zoneGrid.south = h.south;
    // The file's own extent in whole grid spacings, at least one.
    const std::int64_t columns = std::max<std::int64_t>(
        1, CellIndex(h.columns * h.xSpacing / grid.spacing, CellRule::Truncated));
    const std::int64_t rows = std::max<std::int64_t>(
        1, CellIndex(h.rows * h.ySpacing / grid.spacing, CellRule::Truncated));
    std::optional<std::vector<float>> samples = AllocateSamples(columns, rows);
    if (!samples) {
        prompter.Message(kMsgNoMemoryMerge);
        return false;
    }
    zoneGrid.columns = static_cast<std::int32_t>(columns);
    zoneGrid.rows = static_cast<std::int32_t>(rows);
    zoneGrid.east = zoneGrid.west + (columns - 1) * grid.spacing;
    zoneGrid.north = zoneGrid.south + (rows - 1) * grid.spacing;
    zoneGrid.samples = std::move(*samples);
    return true;
}

// Reads the sample block column by column into `target`. A block that ends early stops
// the read; the samples read up to there stay placed.
bool ReadSamples(std::FILE* f, const MicrodemHeader& h, ElevationGrid& target,
                 plat::Prompter& prompter, plat::Progress& progress,
                 const ReaderSettings& settings) {
    progress.SetText(kStatusReadingElevation);
    const double increment = 100.0 / h.columns;
    std::vector<std::uint8_t> column(static_cast<std::size_t>(h.rows) * 2);
    for (std::int32_t k = 0; k < h.columns; ++k) {
        const std::size_t got = std::fread(column.data(), 1, column.size(), f);
        const double x = h.west + k * h.xSpacing;
        plat::ByteReader samples(std::span<const std::uint8_t>(column).first(got));
        std::int16_t v = 0;
        for (std::size_t j = 0; samples.ReadInteger(v); ++j) {
            if (v == kMissingSample) continue;
            const float elevation = static_cast<float>(v * h.elevationFactor + h.elevationBase);
            PlaceSample(target, x, h.south + static_cast<double>(j) * h.ySpacing, elevation,
                        CellRule::Nearest, settings.mark0);
        }
        if (got != column.size()) {
            prompter.Message(kMsgDemPrematureEof);
            return false;
        }
        progress.SetPos(static_cast<int>(k * increment));
    }
    return true;
}

}  // namespace

int ReadMicrodemDem(std::FILE* file, DemARecord& /*header*/, CRavok2Doc& doc,
                    plat::Progress& progress, const ReaderSettings& settings) {
    ElevationGrid& grid = doc.grid();
    plat::Prompter& prompter = doc.prompter();
    MicrodemHeader h;
    if (!ReadHeader(file, grid, prompter, h)) return 1;

    ElevationGrid zoneGrid;
    ElevationGrid* target = &grid;
    if (grid.mergeMode != 1) {
        if (!BuildNewGrid(grid, h)) {
            prompter.Message(kMsgNoMemory);
            return 1;
        }
    } else {
        if (!PrepareMerge(grid, h, zoneGrid, prompter, progress)) return 1;
        if (!zoneGrid.samples.empty()) target = &zoneGrid;
    }

    const bool complete = ReadSamples(file, h, *target, prompter, progress, settings);
    if (complete && target == &zoneGrid) ResampleZoneGridIntoGrid(grid, zoneGrid, h.zone, progress);
    // The range belongs to this grid also when the block ended early.
    ComputeElevationRange(grid);
    return complete ? 0 : 1;
}

}  // namespace ravok
