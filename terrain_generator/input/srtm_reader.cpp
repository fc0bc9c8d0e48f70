/*
 * Reads an SRTM-style height tile into the document's elevation grid, either as a new grid that is
 * exactly the tile or merged into an existing geographic grid. The tile's sample count and spacing
 * come from the file's size, and its south-west corner comes from the name as parsed by
 * ParseHgtTileName. ReadSrtmHgt reads the whole file into memory before touching the grid. It then
 * sets up or widens the grid and writes each big-endian 16-bit sample. It returns 1 when the tile
 * was placed and 0 when it stops.
 */
#include "terrain_generator/input/srtm_reader.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "platform/files.h"
#include "platform/progress.h"
#include "platform/prompts.h"
#include "terrain_generator/input/grid_merge.h"
#include "terrain_generator/input/terrain_document.h"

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
    // The digit cap makes "N123E045" fail: the latitude takes only "12", and the next character,
    // '3', is not E or W.
    while (pos < s.size() && IsDigit(s[pos]) && pos - start < maxDigits)
        value = value * 10 + (s[pos++] - '0');
    if (pos == start) return std::nullopt;
    return value;
}

// Deleter for the unique_ptr below, so every early return closes the file.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

std::optional<HgtTileOrigin> ParseHgtTileName(std::string_view path) {
    // Either separator is accepted, so only the last path component is parsed.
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
    // Whatever follows the longitude digits, such as ".hgt", is not checked.
    if (!longitude) return std::nullopt;
    HgtTileOrigin origin;
    // For example, "S33W071.hgt" gives latitude -33 and longitude -71, the tile's south-west
    // corner in whole degrees.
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
    // Bounds are in arc-seconds. For example, N47W122 at 1 second: west = -439200, south = 169200,
    // east = -439200 + 3600 = -435600, north = 172800.
    const double tileWest = origin->longitude * 3600.0;
    const double tileSouth = origin->latitude * 3600.0;
    const double tileEast = tileWest + (n - 1) * tileSpacing;
    const double tileNorth = tileSouth + (n - 1) * tileSpacing;

    // The whole tile is read before the grid changes, so an unreadable file leaves a
    // loaded grid as it was. A file that shrank since its size was taken is refused.
    std::unique_ptr<std::FILE, FileCloser> f(plat::OpenRegularFileForReading(path));
    if (!f) return 0;
    std::vector<std::uint8_t> bytes;
    try {
        // The extra byte makes a file that grew since its size was taken read size+1 bytes and
        // fail the check below, just as a shrunk one does.
        bytes.resize(static_cast<std::size_t>(*size) + 1);
    } catch (const std::bad_alloc&) {
        prompter.Message(grid.mergeMode == 1 ? kMsgNoMemoryMerge : kMsgNoMemory);
        return 0;
    }
    if (std::fread(bytes.data(), 1, bytes.size(), f.get()) != *size) {
        prompter.Message(kMsgNotHgt);
        return 0;
    }
    // The file is closed before any grid work, so a grid failure below never holds it open.
    f.reset();

    const bool merging = grid.mergeMode == 1;
    if (!merging) {
        progress.SetText(kStatusLoading);
        // The samples are allocated before any grid field is set, so a failure here leaves the
        // loaded grid unchanged.
        std::optional<std::vector<float>> samples = AllocateSamples(n, n);
        if (!samples) {
            prompter.Message(kMsgNoMemory);
            return 0;
        }
        grid.spacing = tileSpacing;
        grid.columns = n;
        grid.rows = n;
        grid.reserved = 0;
        grid.isGeographic = 1;
        grid.west = tileWest;
        grid.south = tileSouth;
        grid.east = tileEast;
        grid.north = tileNorth;
        grid.samples = std::move(*samples);
    } else {
        progress.SetText(kStatusAllocatingMerge);
        if (grid.isGeographic != 1) {
            prompter.Message(kMsgGeographicOnUtm);
            return 0;
        }
        // Spacing is checked, then the grid's bounds are widened to cover the tile, all before any
        // sample is placed.
        if (!CheckMergeSpacing(grid, tileSpacing, prompter)) return 0;
        if (!WidenGridToInclude(grid, {tileWest, tileSouth, tileEast, tileNorth}, prompter,
                                &progress))
            return 0;
        progress.SetText(kStatusReading);
    }
    progress.SetPos(0);

    // For n = 1201 the step is about 0.0833 per row. The last row, r = 1200, sets 99 because the
    // cast truncates.
    const double increment = 100.0 / n;
    const std::uint8_t* p = bytes.data();
    for (std::int32_t r = 0; r < n; ++r) {
        // Positions from the tile's corner, never by repeated addition.
        const double y = tileNorth - r * tileSpacing;
        for (std::int32_t c = 0; c < n; ++c, p += 2) {
            // Two big-endian bytes form one signed sample: 0xFF 0x38 gives -200.
            const auto h = static_cast<std::int16_t>((p[0] << 8) | p[1]);
            // A skipped sample leaves its cell as the grid already holds it, in both modes.
            if (h <= -20000 || (settings.mark0 && h == 0)) continue;
            if (merging) {
                PlaceSample(grid, tileWest + c * tileSpacing, y, h, CellRule::Truncated, false);
            } else {
                // A new grid is the tile itself: sample (c, r) is its own cell.
                grid.At(c, n - 1 - r) = h;
            }
        }
        progress.SetPos(static_cast<int>(r * increment));
    }
    // The range is recomputed once, after every row is written.
    ComputeElevationRange(grid);
    return 1;
}

}  // namespace ravok
