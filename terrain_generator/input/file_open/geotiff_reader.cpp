#include "terrain_generator/input/file_open/geotiff_reader.h"

#include <geotiffio.h>
#include <tiffio.h>
#include <xtiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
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

// Far larger than any real tile; a file that claims more is refused before allocation.
constexpr std::int64_t kMaxTileBytes = std::int64_t{1} << 28;

// libtiff reports to stderr by default, and warns about every GeoTIFF tag when a file
// is opened; the reader answers with its own message instead.
void QuietLibTiff() {
    static std::once_flag once;
    std::call_once(once, [] {
        TIFFSetWarningHandler(nullptr);
        TIFFSetErrorHandler(nullptr);
    });
}

// libgeotiff also reports to stderr ("Key 0 of unknown type." and the like) unless it is
// given a handler of its own; the reader's message is all the user needs.
void QuietGeoTiff(GTIF*, int, const char*, ...) {}

struct TiffCloser {
    void operator()(TIFF* t) const { XTIFFClose(t); }
};
struct GtifCloser {
    void operator()(GTIF* g) const { GTIFFree(g); }
};

// What the reader takes from the file, in arc-seconds. The sample of scan line i
// (0 = north) and column j lies at x = west + j * xSpacing, y = south + (length - 1 - i)
// * ySpacing: the place the sample stands for, the centre of an area pixel or a point
// raster's point. So an SRTM tile lands on the same cells whether it comes as .hgt or
// as a GeoTIFF, and a merge of the two does not mix data half a cell apart.
struct RasterLayout {
    std::uint32_t width = 0, length = 0;
    double west = 0, south = 0;
    double xSpacing = 0, ySpacing = 0;
    double X(std::uint32_t j) const { return west + j * xSpacing; }
    double Y(std::uint32_t line) const { return south + (length - 1 - line) * ySpacing; }
    double East() const { return X(width - 1); }
    double North() const { return Y(0); }
    double Spacing() const { return std::max(xSpacing, ySpacing); }
};

template <typename T>
bool GetDefaulted(TIFF* tif, ttag_t tag, T& value) {
    return TIFFGetFieldDefaulted(tif, tag, &value) == 1;
}

// The layout, or nullopt for anything but one band of 32-bit IEEE floats on a
// geographic grid with a usable pixel scale and tie point.
std::optional<RasterLayout> ReadLayout(TIFF* tif, GTIF* gtif) {
    RasterLayout r;
    if (TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &r.width) != 1 ||
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &r.length) != 1 || r.width == 0 || r.length == 0)
        return std::nullopt;
    std::uint16_t samplesPerPixel = 0, bitsPerSample = 0, sampleFormat = 0, planar = 0;
    if (!GetDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, samplesPerPixel) || samplesPerPixel != 1 ||
        !GetDefaulted(tif, TIFFTAG_BITSPERSAMPLE, bitsPerSample) || bitsPerSample != 32 ||
        !GetDefaulted(tif, TIFFTAG_SAMPLEFORMAT, sampleFormat) ||
        sampleFormat != SAMPLEFORMAT_IEEEFP || !GetDefaulted(tif, TIFFTAG_PLANARCONFIG, planar) ||
        planar != PLANARCONFIG_CONTIG)
        return std::nullopt;

    std::uint16_t scaleCount = 0, tieCount = 0;
    double* scale = nullptr;
    double* tie = nullptr;
    if (TIFFGetField(tif, TIFFTAG_GEOPIXELSCALE, &scaleCount, &scale) != 1 || scaleCount < 2 ||
        !scale || TIFFGetField(tif, TIFFTAG_GEOTIEPOINTS, &tieCount, &tie) != 1 || tieCount < 6 ||
        !tie)
        return std::nullopt;

    // Metres taken as degrees would put the raster anywhere; only geographic files.
    unsigned short modelType = 0;
    if (GTIFKeyGet(gtif, GTModelTypeGeoKey, &modelType, 0, 1) == 1 &&
        modelType != ModelTypeGeographic)
        return std::nullopt;
    unsigned short rasterType = RasterPixelIsArea;
    GTIFKeyGet(gtif, GTRasterTypeGeoKey, &rasterType, 0, 1);

    const double sx = scale[0], sy = scale[1];
    if (!(std::isfinite(sx) && sx > 0 && std::isfinite(sy) && sy > 0)) return std::nullopt;
    // The tie point may name any pixel; the first (north-west) sample follows from it.
    // A point raster ties the sample itself; an area raster ties its pixel's north-west
    // corner, half a pixel from the centre the sample stands for.
    double firstLongitude = tie[3] - tie[0] * sx;
    double firstLatitude = tie[4] + tie[1] * sy;
    if (rasterType != RasterPixelIsPoint) {
        firstLongitude += 0.5 * sx;
        firstLatitude -= 0.5 * sy;
    }
    r.xSpacing = sx * 3600.0;
    r.ySpacing = sy * 3600.0;
    r.west = firstLongitude * 3600.0;
    r.south = (firstLatitude - (r.length - 1.0) * sy) * 3600.0;
    if (!std::isfinite(r.west) || !std::isfinite(r.south) || !IsValidSpacing(r.xSpacing) ||
        !IsValidSpacing(r.ySpacing) || !std::isfinite(r.East()) || !std::isfinite(r.North()))
        return std::nullopt;
    // Samples off the earth are no terrain, and a merge would widen the grid to reach
    // them: a few bytes tied thousands of degrees away would cost a grid across all of
    // that. Longitudes may run to 360 either way, for files counted from 0 to 360 east.
    constexpr double kMaxLongitude = 360 * 3600.0, kMaxLatitude = 90 * 3600.0;
    if (r.west < -kMaxLongitude || r.East() > kMaxLongitude || r.south < -kMaxLatitude ||
        r.North() > kMaxLatitude)
        return std::nullopt;
    return r;
}

// The most bytes of samples one byte of a strip (or tile) can expand to under each
// compression: PackBits turns 2 bytes into 128, Deflate tops out at 1032 (258 bytes
// per 2-bit code), and LZW's strings grow one byte per code until its table of 4096
// codes must be cleared (about 1700 at best; libtiff refuses a fuller table). Other
// compressions have no such ceiling and meet only the cost rule below.
std::uint64_t BestRatio(std::uint16_t compression) {
    switch (compression) {
    case COMPRESSION_NONE:
        return 1;
    case COMPRESSION_PACKBITS:
        return 64;
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
        return 1032;
    case COMPRESSION_LZW:
        return 2048;
    default:
        return 0;
    }
}

// What a raster may cost beside the file it comes from: any raster up to the size of a
// full 1-arc-second tile and more, and beyond that no more than this many bytes of
// samples per byte of the file. Real terrain compresses a few times at best; a file
// that claims hundreds of times its size in samples is a raster of one value or a lie,
// and either way it would take memory out of all proportion to the file.
constexpr std::uint64_t kFreeRasterBytes = std::uint64_t{64} << 20;
constexpr std::uint64_t kRasterBytesPerFileByte = 160;

// True when the file can hold the raster its header claims: every strip (or tile) lies
// inside the file and holds enough bytes for its own samples, uncompressed or at the
// best ratio its compression reaches, and the raster stays within the cost rule. A
// small file claiming a huge raster is then refused before the raster's memory is
// asked for, instead of failing at its first missing scan line.
bool FileCanHoldRaster(TIFF* tif, const RasterLayout& layout, std::uint64_t fileSize) {
    const bool tiled = TIFFIsTiled(tif);
    const std::uint32_t count = tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    if (count == 0) return false;
    std::uint16_t compression = COMPRESSION_NONE;
    GetDefaulted(tif, TIFFTAG_COMPRESSION, compression);
    const std::uint64_t ratio = BestRatio(compression);
    const std::uint64_t lineBytes = std::uint64_t{4} * layout.width;
    std::uint32_t rowsPerStrip = layout.length;
    if (!tiled) GetDefaulted(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    rowsPerStrip = std::max<std::uint32_t>(1, std::min(rowsPerStrip, layout.length));
    const std::uint64_t pieceBytes =
        tiled ? static_cast<std::uint64_t>(TIFFTileSize64(tif)) : rowsPerStrip * lineBytes;
    std::uint64_t held = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        int failed = 0;
        const std::uint64_t offset = TIFFGetStrileOffsetWithErr(tif, i, &failed);
        if (failed) return false;
        const std::uint64_t bytes = TIFFGetStrileByteCountWithErr(tif, i, &failed);
        if (failed || bytes == 0 || offset > fileSize || bytes > fileSize - offset) return false;
        // The last strip may be short; a tile is always whole.
        std::uint64_t want = pieceBytes;
        if (!tiled && i + 1 == count) {
            const std::uint64_t top = std::uint64_t{rowsPerStrip} * i;
            want = top < layout.length ? (layout.length - top) * lineBytes : 0;
        }
        if (ratio != 0 && bytes * ratio < want) return false;
        held += bytes;
    }
    // Pieces may share their bytes; the file holds no more than its size.
    held = std::min(held, fileSize);
    const std::uint64_t rasterBytes = std::uint64_t{4} * layout.width * layout.length;
    if (ratio != 0 && rasterBytes / ratio > held) return false;
    return rasterBytes <= std::max(kFreeRasterBytes, held * kRasterBytesPerFileByte);
}

// Delivers the raster in bands of whole scan lines from north to south, each read
// checked. A stripped file is decoded a few strips at a time straight into the caller's
// buffer (no copy beyond the decoder's own), so that a band holds at least
// kMinBandRows scan lines where they fit; a strip too large to hold is read a scan line
// at a time, forward, which every compression allows. A tiled file is read a row of
// tiles at a time through one tile buffer.
class BandSource {
public:
    BandSource(TIFF* tif, const RasterLayout& layout) : tif_(tif), layout_(layout) {}

    bool Open() {
        const std::int64_t lineBytes = std::int64_t{4} * layout_.width;
        if (!TIFFIsTiled(tif_)) {
            if (TIFFScanlineSize64(tif_) != static_cast<std::uint64_t>(lineBytes)) return false;
            std::uint32_t rowsPerStrip = 0;
            if (!GetDefaulted(tif_, TIFFTAG_ROWSPERSTRIP, rowsPerStrip) || rowsPerStrip == 0)
                return false;
            rowsPerStrip = std::min(rowsPerStrip, layout_.length);
            const std::uint64_t strips =
                (std::uint64_t{layout_.length} + rowsPerStrip - 1) / rowsPerStrip;
            byStrip_ =
                std::int64_t{rowsPerStrip} * lineBytes <= kMaxBandBytes &&
                TIFFNumberOfStrips(tif_) == strips &&
                TIFFStripSize64(tif_) == static_cast<std::uint64_t>(rowsPerStrip * lineBytes);
            // Short strips (or single scan lines) are gathered into taller bands, as many
            // as stay within the band's size.
            const std::uint32_t unit = byStrip_ ? rowsPerStrip : 1;
            const std::int64_t unitBytes = std::int64_t{unit} * lineBytes;
            const std::int64_t units =
                std::max<std::int64_t>(1, std::min<std::int64_t>((kMinBandRows + unit - 1) / unit,
                                                                 kMaxBandBytes / unitBytes));
            rowsPerStrip_ = unit;
            bandRows_ =
                static_cast<std::uint32_t>(std::min<std::int64_t>(units * unit, layout_.length));
            return true;
        }
        if (TIFFGetField(tif_, TIFFTAG_TILEWIDTH, &tileWidth_) != 1 ||
            TIFFGetField(tif_, TIFFTAG_TILELENGTH, &tileLength_) != 1 || tileWidth_ == 0 ||
            tileLength_ == 0)
            return false;
        const std::int64_t tileBytes = std::int64_t{4} * tileWidth_ * tileLength_;
        if (tileBytes > kMaxTileBytes ||
            TIFFTileSize64(tif_) != static_cast<std::uint64_t>(tileBytes))
            return false;
        bandRows_ = std::min(tileLength_, layout_.length);
        return Resize(tile_, static_cast<std::size_t>(tileWidth_) * tileLength_);
    }

    // Scan lines per band; every band but the last has this many.
    std::uint32_t BandRows() const { return bandRows_; }
    std::uint32_t RowsOfBand(std::uint32_t top) const {
        return std::min(bandRows_, layout_.length - top);
    }

    // Decodes the band that starts at scan line `top` (a multiple of BandRows, bands in
    // order from 0) into `out`, RowsOfBand(top) scan lines of `width` samples each.
    bool ReadBand(std::uint32_t top, float* out) {
        const std::uint32_t rows = RowsOfBand(top);
        if (TIFFIsTiled(tif_)) return ReadTileRow(top, rows, out);
        for (std::uint32_t line = top; line < top + rows; line += rowsPerStrip_) {
            float* at = out + static_cast<std::size_t>(line - top) * layout_.width;
            if (!byStrip_) {
                if (TIFFReadScanline(tif_, at, line, 0) != 1) return false;
                continue;
            }
            const std::uint32_t lines = std::min(rowsPerStrip_, layout_.length - line);
            const tmsize_t want =
                static_cast<tmsize_t>(std::size_t{lines} * layout_.width * sizeof(float));
            if (TIFFReadEncodedStrip(tif_, TIFFComputeStrip(tif_, line, 0), at, want) != want)
                return false;
        }
        return true;
    }

private:
    // A strip larger than this is read line by line rather than held whole, and no band
    // of gathered strips or lines grows past it.
    static constexpr std::int64_t kMaxBandBytes = std::int64_t{16} << 20;
    // Bands this tall let the new grid be written a few cells down each column at a
    // time (see PlaceFlipped); taller ones gain nothing more.
    static constexpr std::int64_t kMinBandRows = 16;

    static bool Resize(std::vector<float>& v, std::size_t n) {
        try {
            v.resize(n);
            return true;
        } catch (const std::bad_alloc&) {
            return false;
        }
    }

    bool ReadTileRow(std::uint32_t top, std::uint32_t rows, float* out) {
        for (std::uint32_t x0 = 0; x0 < layout_.width; x0 += tileWidth_) {
            const tmsize_t want = static_cast<tmsize_t>(tile_.size() * sizeof(float));
            if (TIFFReadTile(tif_, tile_.data(), x0, top, 0, 0) != want) return false;
            const std::uint32_t cols = std::min(tileWidth_, layout_.width - x0);
            for (std::uint32_t r = 0; r < rows; ++r)
                std::copy_n(tile_.data() + static_cast<std::size_t>(r) * tileWidth_, cols,
                            out + static_cast<std::size_t>(r) * layout_.width + x0);
        }
        return true;
    }

    TIFF* tif_;
    RasterLayout layout_;
    bool byStrip_ = false;
    std::uint32_t rowsPerStrip_ = 1;
    std::uint32_t tileWidth_ = 0, tileLength_ = 0, bandRows_ = 1;
    std::vector<float> tile_;
};

// Cell indices of every column's and every line's samples in `grid`, computed once
// from the true positions.
struct CellTables {
    std::vector<std::int64_t> column, row;
};
CellTables MakeCellTables(const RasterLayout& layout, const ElevationGrid& grid) {
    CellTables t;
    t.column.resize(layout.width);
    t.row.resize(layout.length);
    for (std::uint32_t j = 0; j < layout.width; ++j)
        t.column[j] = CellIndex((layout.X(j) - grid.west) / grid.spacing, CellRule::Truncated);
    for (std::uint32_t i = 0; i < layout.length; ++i)
        t.row[i] = CellIndex((layout.Y(i) - grid.south) / grid.spacing, CellRule::Truncated);
    return t;
}

bool InRange(std::int64_t v, std::int32_t count) {
    return v >= 0 && v < count;
}

// True when scan line i of the raster is the grid's row rows - 1 - i and sample j its
// column j, each cell taking one sample: the grid is the raster turned on its side, and
// every cell is written.
bool IsPlainFlip(const CellTables& cells, std::int32_t columns, std::int32_t rows) {
    if (cells.column.size() != static_cast<std::size_t>(columns) ||
        cells.row.size() != static_cast<std::size_t>(rows))
        return false;
    for (std::size_t j = 0; j < cells.column.size(); ++j)
        if (cells.column[j] != static_cast<std::int64_t>(j)) return false;
    for (std::size_t i = 0; i < cells.row.size(); ++i)
        if (cells.row[i] != static_cast<std::int64_t>(cells.row.size() - 1 - i)) return false;
    return true;
}

// Writes a band of `bandRows` scan lines starting at line `top` into a grid that is the
// raster turned on its side (IsPlainFlip): line i becomes row rows - 1 - i, read
// upwards. The band is taken in blocks of 4 x 4 samples, each turned in registers and
// written as four runs down four columns, so the grid's memory is written a few cells at
// a time instead of one cell per column and line.
void PlaceFlipped(const float* band, std::uint32_t width, std::uint32_t bandRows, std::uint32_t top,
                  std::size_t rows, float* samples) {
    constexpr std::uint32_t kBlock = 4;
    // Column j's cell of the band's last line; line b of the band goes bandRows - 1 - b
    // cells further up the column.
    auto bottom = [&](std::uint32_t j) {
        return samples + static_cast<std::size_t>(j) * rows + (rows - top - bandRows);
    };
    auto at = [&](std::uint32_t b, std::uint32_t j) {
        return band[static_cast<std::size_t>(b) * width + j];
    };
    std::uint32_t j = 0;
    for (; j + kBlock <= width; j += kBlock) {
        std::uint32_t b = 0;
        for (; b + kBlock <= bandRows; b += kBlock) {
            float turned[kBlock][kBlock];
            for (std::uint32_t y = 0; y < kBlock; ++y)
                for (std::uint32_t x = 0; x < kBlock; ++x)
                    turned[x][kBlock - 1 - y] = at(b + y, j + x);
            const std::size_t up = bandRows - kBlock - b;
            for (std::uint32_t x = 0; x < kBlock; ++x)
                std::memcpy(bottom(j + x) + up, turned[x], sizeof turned[x]);
        }
        for (; b < bandRows; ++b)
            for (std::uint32_t x = 0; x < kBlock; ++x)
                bottom(j + x)[bandRows - 1 - b] = at(b, j + x);
    }
    for (; j < width; ++j)
        for (std::uint32_t b = 0; b < bandRows; ++b) bottom(j)[bandRows - 1 - b] = at(b, j);
}

enum class Outcome { Ok, Failed };

Outcome LoadNew(TIFF* tif, const RasterLayout& layout, std::uint64_t fileSize, ElevationGrid& grid,
                plat::Prompter& prompter, plat::Progress& progress) {
    progress.SetText(kStatusLoading);
    // The scan-line buffers and cell tables follow the file's own size, which may be
    // far larger than the grid when the scales differ: the raster itself must fit.
    if (!CheckedSampleCount(layout.width, layout.length)) {
        prompter.Message(kMsgNoMemory);
        return Outcome::Failed;
    }
    const double spacing = layout.Spacing();
    const std::optional<std::int32_t> columns =
        AxisSampleCount(layout.East() - layout.west, spacing);
    const std::optional<std::int32_t> rows =
        AxisSampleCount(layout.North() - layout.south, spacing);
    if (!columns || !rows || !FileCanHoldRaster(tif, layout, fileSize)) return Outcome::Failed;
    BandSource source(tif, layout);
    if (!source.Open()) return Outcome::Failed;
    std::vector<float> band;
    try {
        band.resize(static_cast<std::size_t>(source.BandRows()) * layout.width);
    } catch (const std::bad_alloc&) {
        prompter.Message(kMsgNoMemory);
        return Outcome::Failed;
    }

    // The first band is decoded before the grid's memory is taken: a file whose data
    // does not decode costs no more than that band.
    if (!source.ReadBand(0, band.data())) return Outcome::Failed;
    std::optional<std::vector<float>> samples = AllocateSamples(*columns, *rows);
    if (!samples) {
        prompter.Message(kMsgNoMemory);
        return Outcome::Failed;
    }
    // The cells are worked out on the new grid's frame; the grid itself changes only
    // once every scan line has been read.
    ElevationGrid frame;
    frame.spacing = spacing;
    frame.west = layout.west;
    frame.south = layout.south;
    const CellTables cells = MakeCellTables(layout, frame);
    const auto rowCount = static_cast<std::size_t>(*rows);

    // Every sample is stored as read; with equal scales each fills its own cell.
    const bool flip = IsPlainFlip(cells, *columns, *rows);
    ElevationRange range;
    // Otherwise a band is placed a few columns at a time, so the writes run down the
    // grid's columns instead of striding across them. Where several samples share a cell
    // (unequal scales) the last scan line and, within it, the last column still win, as
    // when the samples are placed one scan line after another.
    constexpr std::uint32_t kColumnsAtOnce = 64;
    float* columnStart[kColumnsAtOnce];
    for (std::uint32_t top = 0; top < layout.length; top += source.BandRows()) {
        const std::uint32_t bandRows = source.RowsOfBand(top);
        if (top != 0 && !source.ReadBand(top, band.data())) return Outcome::Failed;
        if (flip) {
            range.TakeHeights(
                std::span(band.data(), static_cast<std::size_t>(bandRows) * layout.width));
            PlaceFlipped(band.data(), layout.width, bandRows, top, rowCount, samples->data());
        } else {
            for (std::uint32_t j0 = 0; j0 < layout.width; j0 += kColumnsAtOnce) {
                const std::uint32_t n = std::min(kColumnsAtOnce, layout.width - j0);
                for (std::uint32_t k = 0; k < n; ++k) {
                    const std::int64_t c = cells.column[j0 + k];
                    columnStart[k] = InRange(c, *columns)
                                         ? samples->data() + static_cast<std::size_t>(c) * rowCount
                                         : nullptr;
                }
                for (std::uint32_t b = 0; b < bandRows; ++b) {
                    const std::int64_t r = cells.row[top + b];
                    if (!InRange(r, *rows)) continue;
                    const float* line =
                        band.data() + static_cast<std::size_t>(b) * layout.width + j0;
                    for (std::uint32_t k = 0; k < n; ++k)
                        if (columnStart[k])
                            columnStart[k][static_cast<std::size_t>(r)] = HeightOrEmpty(line[k]);
                }
            }
        }
        for (std::uint32_t i = top; i < top + bandRows; ++i)
            progress.SetPos(static_cast<int>(i * 100.0 / layout.length));
    }
    grid.samples = std::move(*samples);
    grid.spacing = spacing;
    grid.west = layout.west;
    grid.south = layout.south;
    grid.columns = *columns;
    grid.rows = *rows;
    grid.isGeographic = 1;
    grid.east = grid.west + (grid.columns - 1) * spacing;
    grid.north = grid.south + (grid.rows - 1) * spacing;
    if (flip)
        range.StoreIn(grid);
    else
        ComputeElevationRange(grid);
    return Outcome::Ok;
}

Outcome Merge(TIFF* tif, const RasterLayout& layout, std::uint64_t fileSize, ElevationGrid& grid,
              plat::Prompter& prompter, plat::Progress& progress, const ReaderSettings& settings) {
    progress.SetText(kStatusAllocatingMerge);
    if (grid.isGeographic != 1) {
        prompter.Message(kMsgGeographicOnUtm);
        return Outcome::Failed;
    }
    if (!CheckMergeSpacing(grid, layout.Spacing(), prompter) ||
        !FileCanHoldRaster(tif, layout, fileSize))
        return Outcome::Failed;

    // The raster is read whole before the grid is widened, so an unreadable scan line
    // leaves the grid as it was instead of half merged.
    std::optional<std::vector<float>> raster = AllocateSamples(layout.width, layout.length);
    if (!raster) {
        prompter.Message(kMsgNoMemoryMerge);
        return Outcome::Failed;
    }
    // The raster holds whole scan lines in file order, so each band decodes straight
    // into its place.
    BandSource source(tif, layout);
    if (!source.Open()) return Outcome::Failed;
    for (std::uint32_t top = 0; top < layout.length; top += source.BandRows())
        if (!source.ReadBand(top, raster->data() + static_cast<std::size_t>(top) * layout.width))
            return Outcome::Failed;

    if (!WidenGridToInclude(grid, {layout.west, layout.south, layout.East(), layout.North()},
                            prompter, &progress))
        return Outcome::Failed;

    progress.SetText(kStatusReading);
    progress.SetPos(0);
    const CellTables cells = MakeCellTables(layout, grid);
    // South to north, as scan lines were placed before, so where two samples share a
    // cell the same one wins.
    for (std::uint32_t k = 0; k < layout.length; ++k) {
        const std::uint32_t i = layout.length - 1 - k;
        const std::int64_t r = cells.row[i];
        const float* line = raster->data() + static_cast<std::size_t>(i) * layout.width;
        if (InRange(r, grid.rows)) {
            for (std::uint32_t j = 0; j < layout.width; ++j) {
                const float v = HeightOrEmpty(line[j]);
                const std::int64_t c = cells.column[j];
                if (!(v > kMissingInput) || !InRange(c, grid.columns)) continue;
                if (settings.mark0 && std::fabs(v) < 0.1f) continue;
                grid.samples[static_cast<std::size_t>(c) * static_cast<std::size_t>(grid.rows) +
                             static_cast<std::size_t>(r)] = v;
            }
        }
        progress.SetPos(static_cast<int>((k + 1) * 100.0 / layout.length));
    }
    ComputeElevationRange(grid);
    return Outcome::Ok;
}

}  // namespace

int ReadGeoTiffDem(const std::string& path, CRavok2Doc& doc, plat::Progress& progress,
                   const ReaderSettings& settings) {
    ElevationGrid& grid = doc.grid();
    plat::Prompter& prompter = doc.prompter();
    QuietLibTiff();

    auto fail = [&] {
        prompter.Message(kMsgTiffFailure);
        return 0;
    };
    // libtiff takes over a descriptor of its own, closed with the TIFF handle. It reads
    // the strips with plain reads ("m": no memory mapping): a mapping's pages are brought
    // in one fault at a time as the decoder first touches them, which costs more than
    // copying each strip once into a buffer that is used again.
    std::optional<plat::RegularFileDescriptor> file = plat::RegularFileDescriptor::Open(path);
    if (!file) return fail();
    std::unique_ptr<TIFF, TiffCloser> tif(XTIFFFdOpen(file->Get(), path.c_str(), "rm"));
    if (!tif) return fail();
    file->Release();  // closed with the TIFF handle from here on
    std::unique_ptr<GTIF, GtifCloser> gtif(GTIFNewEx(tif.get(), &QuietGeoTiff, nullptr));
    if (!gtif) return fail();
    const std::optional<RasterLayout> layout = ReadLayout(tif.get(), gtif.get());
    if (!layout) return fail();
    const std::optional<std::uintmax_t> fileSize = plat::FileSize(path);
    if (!fileSize) return fail();

    const Outcome outcome =
        grid.mergeMode == 1
            ? Merge(tif.get(), *layout, *fileSize, grid, prompter, progress, settings)
            : LoadNew(tif.get(), *layout, *fileSize, grid, prompter, progress);
    if (outcome != Outcome::Ok) return fail();
    return 1;
}

}  // namespace ravok
