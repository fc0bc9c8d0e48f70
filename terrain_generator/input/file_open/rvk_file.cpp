#include "terrain_generator/input/file_open/rvk_file.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "platform/byte_reader.h"
#include "platform/files.h"
#include "platform/progress.h"
#include "platform/prompts.h"
#include "terrain_generator/input/dem/usgs_dem_header.h"
#include "terrain_generator/input/geodesy/grid_datum_shift.h"
#include "terrain_generator/input/grid/grid_merge.h"
#include "terrain_generator/input/grid/terrain_document.h"

namespace ravok {
namespace {

constexpr char kMagic[6] = {'R', 'A', 'V', 'O', 'K', '\0'};
constexpr std::string_view kStatusLoading = "Loading DEM ...";
constexpr std::string_view kStatusReading = "Reading terrain data.";
constexpr std::string_view kStatusResampling = "Resampling to adjacent UTM zone";

// The fields after the header length, up to and including the coordinate kind.
constexpr std::size_t kKnownHeaderBytes = 45;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// ---- little-endian fields, whatever the host's byte order ----

void PutU32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void PutU64(std::uint8_t* p, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void SwapSamplesIfBigEndian(float* samples, std::size_t count) {
    if constexpr (std::endian::native == std::endian::big) {
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t v = std::bit_cast<std::uint32_t>(samples[i]);
            samples[i] = std::bit_cast<float>(__builtin_bswap32(v));
        }
    } else {
        (void)samples;
        (void)count;
    }
}

struct RvkHeader {
    std::int32_t headerLength = 0;
    double spacing = 0;
    std::int32_t reserved = 0;
    std::int32_t utmZone = 0;
    double west = 0, south = 0;
    std::int32_t columns = 0, rows = 0;
    std::optional<char> hemisphere;  // only in headers longer than 40
    std::int32_t isGeographic = 0;   // UTM unless the header carries the kind
};

enum class HeaderResult { Ok, Invalid, Short };

// The zone of a UTM grid is one of UTM's 60, as the DEM readers require of their files,
// or one of the two marks of a grid whose zone is not known that Save As writes as they
// are: a reset grid's -1 and the XYZ reader's -100. Any other number places the samples
// nowhere: no projection means anything there. A geographic grid's zone is not read.
bool IsRvkZone(std::int32_t isGeographic, std::int32_t zone) {
    if (isGeographic != 0) return true;
    return (zone >= 1 && zone <= 60) || zone == -1 || zone == -100;
}

// Reads and checks the header, leaving the file at the first sample. Every count,
// spacing and edge is checked here, and the file must hold the whole sample block,
// before anyone allocates for it.
HeaderResult ReadHeader(std::FILE* f, RvkHeader& h) {
    std::uint8_t head[kRvkFixedPart];
    if (std::fread(head, 1, sizeof head, f) != sizeof head) return HeaderResult::Invalid;
    if (std::memcmp(head, kMagic, sizeof kMagic) != 0) return HeaderResult::Invalid;
    h.headerLength = *plat::ReadIntegerAt<std::int32_t>(head, 6);
    // The fields up to the row count are always there; the kind is an int32 that needs
    // the full 45 bytes, so 42 to 44 describe no layout that was ever written.
    if (h.headerLength < kRvkMinHeaderLength ||
        (h.headerLength > 41 && h.headerLength < kRvkHeaderLength))
        return HeaderResult::Invalid;

    std::uint8_t fields[kKnownHeaderBytes] = {};
    const std::size_t known =
        std::min<std::size_t>(kKnownHeaderBytes, static_cast<std::size_t>(h.headerLength));
    if (std::fread(fields, 1, known, f) != known) return HeaderResult::Invalid;
    h.spacing = std::bit_cast<double>(*plat::ReadIntegerAt<std::uint64_t>(fields, 0));
    h.reserved = *plat::ReadIntegerAt<std::int32_t>(fields, 8);
    h.utmZone = *plat::ReadIntegerAt<std::int32_t>(fields, 12);
    h.west = std::bit_cast<double>(*plat::ReadIntegerAt<std::uint64_t>(fields, 16));
    h.south = std::bit_cast<double>(*plat::ReadIntegerAt<std::uint64_t>(fields, 24));
    h.columns = *plat::ReadIntegerAt<std::int32_t>(fields, 32);
    h.rows = *plat::ReadIntegerAt<std::int32_t>(fields, 36);
    if (h.headerLength > 40) h.hemisphere = static_cast<char>(fields[40]);
    if (h.headerLength > 41) h.isGeographic = *plat::ReadIntegerAt<std::int32_t>(fields, 41);

    if (!IsValidSpacing(h.spacing) || !std::isfinite(h.west) || !std::isfinite(h.south) ||
        h.columns <= 0 || h.rows <= 0 || (h.isGeographic != 0 && h.isGeographic != 1) ||
        !IsRvkZone(h.isGeographic, h.utmZone))
        return HeaderResult::Invalid;

    // Counts are positive int32, so 4 * columns * rows stays below 2^64.
    const std::uint64_t dataStart = kRvkFixedPart + static_cast<std::uint64_t>(h.headerLength);
    const std::uint64_t need =
        dataStart + 4u * static_cast<std::uint64_t>(h.columns) * static_cast<std::uint64_t>(h.rows);
    if (::fseeko(f, 0, SEEK_END) != 0) return HeaderResult::Short;
    const off_t size = ::ftello(f);
    if (size < 0 || static_cast<std::uint64_t>(size) < need) return HeaderResult::Short;
    if (::fseeko(f, static_cast<off_t>(dataStart), SEEK_SET) != 0) return HeaderResult::Short;
    // A grid far off the earth is no grid this program wrote; moving its corners between
    // zones in a merge would give no number at all.
    const double east = h.west + (h.columns - 1.0) * h.spacing;
    const double north = h.south + (h.rows - 1.0) * h.spacing;
    if (!IsPlausibleDemPoint(h.isGeographic, h.west, h.south) ||
        !IsPlausibleDemPoint(h.isGeographic, east, north))
        return HeaderResult::Invalid;
    return HeaderResult::Ok;
}

bool ReadBlock(std::FILE* f, std::vector<float>& samples) {
    if (std::fread(samples.data(), sizeof(float), samples.size(), f) != samples.size())
        return false;
    SwapSamplesIfBigEndian(samples.data(), samples.size());
    for (float& v : samples) v = HeightOrEmpty(v);
    return true;
}

int LoadNew(std::FILE* f, const RvkHeader& h, ElevationGrid& grid, plat::Prompter& prompter) {
    std::optional<std::vector<float>> samples = AllocateSamples(h.columns, h.rows);
    if (!samples) {
        prompter.Message(kMsgNoMemory);
        return 0;
    }
    if (!ReadBlock(f, *samples)) {
        prompter.Message(kMsgRvkReadError);
        return 0;
    }
    // The grid changes only once the whole file has been read.
    grid.spacing = h.spacing;
    grid.reserved = h.reserved;
    grid.utmZone = h.utmZone;
    grid.west = h.west;
    grid.south = h.south;
    grid.columns = h.columns;
    grid.rows = h.rows;
    if (h.hemisphere) grid.hemisphere = *h.hemisphere;
    if (h.headerLength > 41) grid.isGeographic = h.isGeographic;
    grid.samples = std::move(*samples);
    grid.east = grid.west + (grid.columns - 1) * grid.spacing;
    grid.north = grid.south + (grid.rows - 1) * grid.spacing;
    ComputeElevationRange(grid);
    return 1;
}

int Merge(std::FILE* f, const RvkHeader& h, ElevationGrid& grid, plat::Prompter& prompter,
          plat::Progress& progress, const ReaderSettings& settings) {
    if (!CheckMergeKind(grid, h.isGeographic, prompter)) return 0;
    if (!CheckMergeSpacing(grid, h.spacing, prompter)) return 0;

    // The whole block is read before the grid is touched, so a short or unreadable
    // file leaves the grid as it was.
    std::optional<std::vector<float>> block = AllocateSamples(h.columns, h.rows);
    if (!block) {
        prompter.Message(kMsgNoMemoryMerge);
        return 0;
    }
    if (!ReadBlock(f, *block)) {
        prompter.Message(kMsgRvkReadError);
        return 0;
    }

    // The grid keeps its own hemisphere; a UTM file written for the other one has its
    // northings moved by the false northing, which is all that differs. A byte that
    // names no hemisphere moves nothing.
    double south = h.south;
    if (h.isGeographic == 0 && h.hemisphere)
        south += MergeNorthingShift(*h.hemisphere, grid.hemisphere);
    const GridExtent file{h.west, south, h.west + (h.columns - 1) * h.spacing,
                          south + (h.rows - 1) * h.spacing};
    const bool otherZone = MergeNeedsZoneMove(grid, h.isGeographic, h.utmZone);
    const GridExtent extent = otherZone ? ExtentInGridZone(grid, file, h.utmZone) : file;
    if (otherZone && !MovedExtentKeepsItsSize(file, extent)) {
        prompter.Message(kMsgMergeOffTheEarth);
        return 0;
    }
    if (!WidenGridToInclude(grid, extent, prompter, &progress)) return 0;

    if (otherZone) {
        progress.SetText(kStatusResampling);
        SourceRaster source;
        source.samples = *block;
        source.west = h.west;
        source.south = south;
        source.columns = h.columns;
        source.rows = h.rows;
        source.spacing = h.spacing;
        source.zone = h.utmZone;
        ResampleGridToZone(grid, source);
    } else {
        progress.SetText(kStatusReading);
        progress.SetPos(0);
        const double increment = 100.0 / h.columns;
        for (std::int32_t i = 0; i < h.columns; ++i) {
            const double x = h.west + i * h.spacing;
            const float* column = block->data() + static_cast<std::size_t>(i) * h.rows;
            for (std::int32_t j = 0; j < h.rows; ++j) {
                // A float comparison, so NaN is never placed.
                if (column[j] > kMissingInput)
                    PlaceSample(grid, x, south + j * h.spacing, column[j], CellRule::Truncated,
                                settings.mark0);
            }
            progress.SetPos(static_cast<int>(i * increment));
        }
    }
    ComputeElevationRange(grid);
    return 1;
}

}  // namespace

int SaveRvkFile(const std::string& path, const ElevationGrid& grid) {
    const std::optional<std::size_t> count = CheckedSampleCount(grid.columns, grid.rows);
    if (!count || grid.samples.size() != *count) return 0;

    const std::size_t headerSize = kRvkFixedPart + kRvkHeaderLength;
    std::vector<std::uint8_t> bytes;
    try {
        bytes.resize(headerSize + 4 * *count);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    std::uint8_t* p = bytes.data();
    std::memcpy(p, kMagic, sizeof kMagic);
    PutU32(p + 6, static_cast<std::uint32_t>(kRvkHeaderLength));
    PutU64(p + 10, std::bit_cast<std::uint64_t>(grid.spacing));
    PutU32(p + 18, static_cast<std::uint32_t>(grid.reserved));
    PutU32(p + 22, static_cast<std::uint32_t>(grid.utmZone));
    PutU64(p + 26, std::bit_cast<std::uint64_t>(grid.west));
    PutU64(p + 34, std::bit_cast<std::uint64_t>(grid.south));
    PutU32(p + 42, static_cast<std::uint32_t>(grid.columns));
    PutU32(p + 46, static_cast<std::uint32_t>(grid.rows));
    p[50] = static_cast<std::uint8_t>(grid.hemisphere);
    PutU32(p + 51, static_cast<std::uint32_t>(grid.isGeographic));
    std::uint8_t* out = p + headerSize;
    for (std::size_t i = 0; i < *count; ++i, out += 4)
        PutU32(out, std::bit_cast<std::uint32_t>(grid.samples[i]));

    // A temporary file beside the target, every write and the close checked, then a
    // rename: a full disk never leaves a truncated file in place of the old one.
    return plat::WriteFileAtomic(path, bytes.data(), bytes.size()) ? 1 : 0;
}

int ReadRvkFile(const std::string& path, CRavok2Doc& doc, plat::Progress& progress,
                const ReaderSettings& settings) {
    ElevationGrid& grid = doc.grid();
    plat::Prompter& prompter = doc.prompter();
    File f(plat::OpenRegularFileForReading(path));
    if (!f) return 0;

    const bool merging = grid.mergeMode == 1;
    progress.SetText(merging ? kStatusAllocatingMerge : kStatusLoading);
    RvkHeader header;
    switch (ReadHeader(f.get(), header)) {
    case HeaderResult::Ok:
        break;
    case HeaderResult::Invalid:
        prompter.Message(kMsgNotRvk);
        return 0;
    case HeaderResult::Short:
        prompter.Message(kMsgRvkReadError);
        return 0;
    }
    return merging ? Merge(f.get(), header, grid, prompter, progress, settings)
                   : LoadNew(f.get(), header, grid, prompter);
}

}  // namespace ravok
