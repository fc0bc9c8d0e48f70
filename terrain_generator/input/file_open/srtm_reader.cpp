#include "terrain_generator/input/file_open/srtm_reader.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "platform/files.h"
#include "platform/progress.h"
#include "platform/prompts.h"
#include "terrain_generator/input/grid/grid_merge.h"
#include "terrain_generator/input/grid/terrain_document.h"

namespace ravok {
namespace {

constexpr std::string_view kStatusLoading = "Loading DEM ...";
constexpr std::string_view kStatusReading = "Reading terrain data.";

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads 1 to `maxDigits` decimal digits at `pos`; nullopt when there are none.
std::optional<int> ReadDigits(std::string_view s, std::size_t& pos, std::size_t maxDigits) {
    const std::size_t start = pos;
    int value = 0;
    while (pos < s.size() && IsDigit(s[pos]) && pos - start < maxDigits)
        value = value * 10 + (s[pos++] - '0');
    if (pos == start) return std::nullopt;
    return value;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

std::int16_t BigEndianHeight(const std::uint8_t* p) {
    return static_cast<std::int16_t>((p[0] << 8) | p[1]);
}

// Voids and, with mark0, heights of exactly 0 leave their cells empty.
bool Placed(std::int16_t h, const ReaderSettings& settings) {
    return h > -20000 && !(settings.mark0 && h == 0);
}

// Scan lines read and placed at a time: a band of the file small enough to stay in the
// cache while its columns are written down the grid's columns.
constexpr std::int32_t kBandRows = 64;

// Reads a tile of n x n samples into a new grid of n columns and rows, a band of scan
// lines at a time. The file's rows run across the grid's columns, so each band is placed
// column by column: every column gets its band's samples as one run of consecutive
// cells instead of one scattered write per sample. The grid's samples and counts change
// only once the whole file has been read.
bool LoadNewTile(std::FILE* f, std::int32_t n, ElevationGrid& grid, plat::Prompter& prompter,
                 plat::Progress& progress, const ReaderSettings& settings) {
    std::optional<std::vector<float>> samples = AllocateSamples(n, n);
    std::vector<std::uint8_t> band;
    try {
        band.resize(static_cast<std::size_t>(kBandRows) * n * 2);
    } catch (const std::bad_alloc&) {
        samples.reset();
    }
    if (!samples) {
        prompter.Message(kMsgNoMemory);
        return false;
    }
    progress.SetPos(0);
    const double increment = 100.0 / n;
    const std::size_t lineBytes = static_cast<std::size_t>(n) * 2;
    for (std::int32_t top = 0; top < n; top += kBandRows) {
        const std::int32_t rows = std::min(kBandRows, n - top);
        const std::size_t want = lineBytes * static_cast<std::size_t>(rows);
        if (std::fread(band.data(), 1, want, f) != want) {
            prompter.Message(kMsgNotHgt);
            return false;
        }
        for (std::int32_t c = 0; c < n; ++c) {
            // Scan line top + b is grid row n - 1 - top - b: the band fills the run of
            // cells below row n - 1 - top of this column, northern line first.
            float* cell = samples->data() + static_cast<std::size_t>(c) * n + (n - 1 - top);
            const std::uint8_t* p = band.data() + static_cast<std::size_t>(c) * 2;
            for (std::int32_t b = 0; b < rows; ++b, p += lineBytes, --cell) {
                const std::int16_t h = BigEndianHeight(p);
                if (Placed(h, settings)) *cell = h;
            }
        }
        for (std::int32_t r = top; r < top + rows; ++r)
            progress.SetPos(static_cast<int>(r * increment));
    }
    // A file that grew since its size was taken is not the tile that was measured.
    unsigned char extra = 0;
    if (std::fread(&extra, 1, 1, f) != 0) {
        prompter.Message(kMsgNotHgt);
        return false;
    }
    grid.columns = n;
    grid.rows = n;
    grid.samples = std::move(*samples);
    return true;
}

}  // namespace

std::optional<HgtTileOrigin> ParseHgtTileName(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    std::size_t pos = 0;
    if (name.empty()) return std::nullopt;
    const char ns = name[pos++];
    if (ns != 'N' && ns != 'n' && ns != 'S' && ns != 's') return std::nullopt;
    const std::optional<int> latitude = ReadDigits(name, pos, 2);
    if (!latitude || pos >= name.size()) return std::nullopt;
    const char ew = name[pos++];
    if (ew != 'E' && ew != 'e' && ew != 'W' && ew != 'w') return std::nullopt;
    const std::optional<int> longitude = ReadDigits(name, pos, 3);
    if (!longitude) return std::nullopt;
    HgtTileOrigin origin;
    origin.latitude = (ns == 'S' || ns == 's') ? -*latitude : *latitude;
    origin.longitude = (ew == 'W' || ew == 'w') ? -*longitude : *longitude;
    return origin;
}

int ReadSrtmHgt(const std::string& path, CRavok2Doc& doc, plat::Progress& progress,
                const ReaderSettings& settings) {
    ElevationGrid& grid = doc.grid();
    plat::Prompter& prompter = doc.prompter();

    const std::optional<std::uintmax_t> size = plat::FileSize(path);
    std::int32_t n = 0;
    double tileSpacing = 0;
    if (size && *size == kHgtSize1Second) {
        n = 3601;
        tileSpacing = 1.0;
    } else if (size && *size == kHgtSize3Second) {
        n = 1201;
        tileSpacing = 3.0;
    } else {
        prompter.Message(kMsgNotHgt);
        return 0;
    }
    const std::optional<HgtTileOrigin> origin = ParseHgtTileName(path);
    if (!origin) {
        prompter.Message(kMsgNotHgt);
        return 0;
    }
    const double tileWest = origin->longitude * 3600.0;
    const double tileSouth = origin->latitude * 3600.0;
    const double tileEast = tileWest + (n - 1) * tileSpacing;
    const double tileNorth = tileSouth + (n - 1) * tileSpacing;

    std::unique_ptr<std::FILE, FileCloser> f(plat::OpenRegularFileForReading(path));
    if (!f) return 0;
    const bool merging = grid.mergeMode == 1;
    if (!merging) {
        progress.SetText(kStatusLoading);
        if (!LoadNewTile(f.get(), n, grid, prompter, progress, settings)) return 0;
        grid.spacing = tileSpacing;
        grid.reserved = 0;
        grid.isGeographic = 1;
        grid.west = tileWest;
        grid.south = tileSouth;
        grid.east = tileEast;
        grid.north = tileNorth;
        ComputeElevationRange(grid);
        return 1;
    }

    // The whole tile is read before the grid changes, so an unreadable file leaves the
    // loaded grid as it was. A file that shrank since its size was taken is refused.
    std::vector<std::uint8_t> bytes;
    try {
        bytes.resize(static_cast<std::size_t>(*size) + 1);
    } catch (const std::bad_alloc&) {
        prompter.Message(kMsgNoMemoryMerge);
        return 0;
    }
    if (std::fread(bytes.data(), 1, bytes.size(), f.get()) != *size) {
        prompter.Message(kMsgNotHgt);
        return 0;
    }
    f.reset();

    progress.SetText(kStatusAllocatingMerge);
    if (grid.isGeographic != 1) {
        prompter.Message(kMsgGeographicOnUtm);
        return 0;
    }
    if (!CheckMergeSpacing(grid, tileSpacing, prompter)) return 0;
    if (!WidenGridToInclude(grid, {tileWest, tileSouth, tileEast, tileNorth}, prompter, &progress))
        return 0;
    progress.SetText(kStatusReading);
    progress.SetPos(0);

    const double increment = 100.0 / n;
    const std::uint8_t* p = bytes.data();
    for (std::int32_t r = 0; r < n; ++r) {
        // Positions from the tile's corner, never by repeated addition.
        const double y = tileNorth - r * tileSpacing;
        for (std::int32_t c = 0; c < n; ++c, p += 2) {
            const std::int16_t h = BigEndianHeight(p);
            if (!Placed(h, settings)) continue;
            PlaceSample(grid, tileWest + c * tileSpacing, y, h, CellRule::Truncated, false);
        }
        progress.SetPos(static_cast<int>(r * increment));
    }
    ComputeElevationRange(grid);
    return 1;
}

}  // namespace ravok
