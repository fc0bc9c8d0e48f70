#include "terrain_generator/input/file_open/xyz_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/progress.h"
#include "platform/prompts.h"
#include "terrain_generator/input/grid/grid_merge.h"
#include "terrain_generator/input/grid/terrain_document.h"

namespace ravok {
namespace {

struct Point {
    double x = 0, y = 0, z = 0;
};

// No number is this long; a longer word is not XYZ text (a binary file given the wrong
// name), and it is not gathered up in memory.
constexpr std::size_t kMaxWord = 4096;

// White space as "%lf" skips it, line breaks included, in the C locale.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// One number of the C locale (whatever locale the program runs in): the whole field must
// be the number, and it must be finite.
bool ParseNumber(std::string_view field, double& value) {
    // from_chars takes no leading '+', which "%lf" does.
    if (!field.empty() && field.front() == '+') {
        field.remove_prefix(1);
        if (!field.empty() && (field.front() == '+' || field.front() == '-')) return false;
    }
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    return error == std::errc() && end == field.data() + field.size() && std::isfinite(value);
}

// The points of the file, front to back: a stream of numbers separated by any white
// space, taken three at a time, however the lines break them.
class PointReader {
public:
    explicit PointReader(const std::filesystem::path& path)
        : file_(plat::OpenRegularFileForReading(path), &std::fclose), buffer_(64 * 1024) {}

    bool IsOpen() const { return file_ != nullptr; }

    // The next point; false at the end of the file and at the first word that is not a
    // number (the points read so far stand).
    bool Next(Point& point) {
        if (stopped_) return false;
        double* values[3] = {&point.x, &point.y, &point.z};
        for (double* value : values) {
            std::string_view word;
            if (!NextWord(word) || !ParseNumber(word, *value)) {
                stopped_ = true;
                return false;
            }
        }
        return true;
    }

private:
    // The next run of characters other than white space; false at the end of the file,
    // on a read error and for a word longer than kMaxWord.
    bool NextWord(std::string_view& word) {
        word_.clear();
        for (;;) {
            if (pos_ == end_ && !Fill()) break;
            const char c = buffer_[pos_];
            if (IsSpace(c)) {
                ++pos_;
                if (!word_.empty()) break;
                continue;
            }
            if (word_.size() == kMaxWord) return false;
            word_.push_back(c);
            ++pos_;
        }
        word = word_;
        return !word_.empty();
    }

    bool Fill() {
        if (eof_) return false;
        end_ = std::fread(buffer_.data(), 1, buffer_.size(), file_.get());
        pos_ = 0;
        if (end_ < buffer_.size()) eof_ = true;
        return end_ > 0;
    }

    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_;
    std::vector<char> buffer_;
    std::size_t pos_ = 0, end_ = 0;
    bool eof_ = false;
    bool stopped_ = false;
    std::string word_;
};

// The y step of the first pair of points (read two at a time) that lie in one column
// with y increasing; 0 when no pair does.
double ScanSpacing(PointReader& points) {
    Point first, second;
    while (points.Next(first) && points.Next(second))
        if (second.x == first.x && second.y - first.y > 0) return second.y - first.y;
    return 0;
}

// See ReadXyzFile: the most cells a point may stand for, and the cells any file may ask.
constexpr std::int64_t kXyzCellsPerPoint = 256;
constexpr std::int64_t kXyzSmallGridCells = std::int64_t{1} << 20;
// Once this many different cells hold a point, every grid the size cap allows is dense
// enough, and the cells need no longer be told apart.
constexpr std::size_t kXyzEnoughCells =
    static_cast<std::size_t>(kMaxGridSamples / kXyzCellsPerPoint);

// The different cells that points fall in, counted at the grid's spacing from the first
// point (the grid's own edges are not known until every point has been seen; a cell so
// counted overlaps at most four of the grid's, which the density rule's margin covers).
// A point repeated over and over counts once, however many times the file lists it.
// The memory taken stays within about twice kXyzEnoughCells keys.
class DistinctCells {
public:
    explicit DistinctCells(double spacing) : spacing_(spacing) {}

    void Add(const Point& p) {
        if (Enough()) return;
        if (!haveOrigin_) {
            originX_ = p.x;
            originY_ = p.y;
            haveOrigin_ = true;
        }
        const std::uint64_t key = Key(p);
        if (!keys_.empty() && keys_.back() == key) return;  // the common repeat: cheap
        keys_.push_back(key);
        // Sorted down whenever the keys have doubled since the last time: a file that
        // lists a few points over and over keeps a short list, one of many cells sorts
        // a growing list a logarithmic number of times.
        if (keys_.size() >= compactAt_) {
            Compact();
            compactAt_ = std::max<std::size_t>(kFirstCompaction, 2 * keys_.size());
        }
    }

    std::int64_t Count() {
        if (!Enough()) Compact();
        return Enough() ? static_cast<std::int64_t>(kXyzEnoughCells)
                        : static_cast<std::int64_t>(keys_.size());
    }

private:
    bool Enough() const { return enough_; }

    // One 64-bit key per cell: the two cell numbers mixed, so that far-apart cells do not
    // share a key in practice (a shared key only undercounts, which refuses, never admits).
    std::uint64_t Key(const Point& p) const {
        const double cx = std::floor((p.x - originX_) / spacing_);
        const double cy = std::floor((p.y - originY_) / spacing_);
        auto word = [](double v) {
            // Cells beyond any grid's reach all count as one far cell per axis.
            if (!(std::fabs(v) < 9e18)) return std::uint64_t{0x8000000000000000u};
            return static_cast<std::uint64_t>(static_cast<std::int64_t>(v));
        };
        std::uint64_t h = word(cx) * 0x9E3779B97F4A7C15u;
        h ^= (h >> 29) ^ word(cy);
        h *= 0xBF58476D1CE4E5B9u;
        return h ^ (h >> 32);
    }

    void Compact() {
        std::sort(keys_.begin(), keys_.end());
        keys_.erase(std::unique(keys_.begin(), keys_.end()), keys_.end());
        if (keys_.size() >= kXyzEnoughCells) {
            enough_ = true;
            keys_.clear();
            keys_.shrink_to_fit();
        }
    }

    static constexpr std::size_t kFirstCompaction = 4096;

    double spacing_;
    std::size_t compactAt_ = kFirstCompaction;
    double originX_ = 0, originY_ = 0;
    bool haveOrigin_ = false;
    bool enough_ = false;
    std::vector<std::uint64_t> keys_;
};

struct Bounds {
    GridExtent extent{
        std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    std::int64_t points = 0;
    std::int64_t cells = 0;  // different cells holding a point (see DistinctCells)
};

// Steps the bar once per 100 points; like the window's own step, it starts over past
// the end.
Bounds ScanBounds(PointReader& points, double spacing, plat::Progress& progress) {
    Bounds b;
    DistinctCells cells(spacing);
    Point p;
    int position = 0;
    while (points.Next(p)) {
        b.extent.west = std::min(b.extent.west, p.x);
        b.extent.east = std::max(b.extent.east, p.x);
        b.extent.south = std::min(b.extent.south, p.y);
        b.extent.north = std::max(b.extent.north, p.y);
        cells.Add(p);
        if (++b.points % 100 == 0) {
            position = position >= 100 ? 0 : position + 1;
            progress.SetPos(position);
            progress.Pump();
        }
    }
    b.cells = cells.Count();
    return b;
}

}  // namespace

double HeightUnitDivisor(std::int32_t heightUnits) {
    switch (heightUnits) {
    case 1:
        return 10.0;
    case 2:
        return 100.0;
    case 3:
        return 3.2808;
    default:
        return 1.0;
    }
}

int ReadXyzFile(const std::filesystem::path& path, CRavok2Doc& doc, plat::Progress& progress,
                const ReaderSettings& settings) {
    ElevationGrid& grid = doc.grid();
    plat::Prompter& prompter = doc.prompter();

    double spacing = 0;
    {
        PointReader points(path);
        if (!points.IsOpen()) return 0;
        spacing = ScanSpacing(points);
    }
    if (!IsValidSpacing(spacing)) {
        prompter.Message(kMsgInvalidXyz);
        return 0;
    }
    if (grid.mergeMode == 1) {
        if (!CheckMergeSpacing(grid, spacing, prompter)) return 0;
    } else {
        grid.spacing = spacing;
    }

    progress.SetText(kStatusScanningBounds);
    Bounds bounds;
    {
        PointReader points(path);
        if (!points.IsOpen()) return 0;
        bounds = ScanBounds(points, grid.spacing, progress);
    }
    if (bounds.points == 0) {  // the file changed since the first pass
        prompter.Message(kMsgInvalidXyz);
        return 0;
    }

    // The points' own extent at the grid's spacing is what the file asks for. A mistyped
    // coordinate in a file of nine points asked for 160 million cells; points that fill
    // less than one cell in kXyzCellsPerPoint of their extent are no grid, and the file is
    // refused before anything is allocated. Sparse exports (a corridor along a line, land
    // points only) stay far inside the line. The cells count, not the lines: one point
    // listed a million times fills one cell.
    const auto claimedColumns =
        AxisSampleCount(bounds.extent.east - bounds.extent.west, grid.spacing);
    const auto claimedRows =
        AxisSampleCount(bounds.extent.north - bounds.extent.south, grid.spacing);
    if (claimedColumns && claimedRows &&
        *claimedColumns > (bounds.cells * kXyzCellsPerPoint + kXyzSmallGridCells) / *claimedRows) {
        prompter.Message(kMsgInvalidXyz);
        return 0;
    }

    if (grid.mergeMode == 1) {
        if (!WidenGridToInclude(grid, bounds.extent, prompter, &progress, WidenMode::Always))
            return 0;
    } else {
        grid.west = bounds.extent.west;
        grid.south = bounds.extent.south;
        grid.east = bounds.extent.east;
        grid.north = bounds.extent.north;
        grid.utmZone = -100;
        const auto columns = AxisSampleCount(grid.east - grid.west, grid.spacing);
        const auto rows = AxisSampleCount(grid.north - grid.south, grid.spacing);
        std::optional<std::vector<float>> samples;
        if (columns && rows) {
            grid.columns = *columns;
            grid.rows = *rows;
            samples = AllocateSamples(*columns, *rows);
        }
        if (!samples) {
            prompter.Message(kMsgNoMemory);
            return 0;
        }
        grid.samples = std::move(*samples);
    }

    const double divisor = HeightUnitDivisor(grid.heightUnits);
    const double increment = 100.0 / static_cast<double>(bounds.points);
    progress.SetText(kStatusReadingTerrain);
    progress.SetPos(0);
    PointReader points(path);
    if (!points.IsOpen()) return 0;
    Point p;
    for (std::int64_t count = 1; points.Next(p); ++count) {
        if (count % 100 == 0) {
            progress.SetPos(static_cast<int>(std::min(100.0, std::trunc(count * increment))));
            progress.Pump();
        }
        if (settings.mark0 && std::fabs(p.z) < 0.1) continue;
        const double height = p.z / divisor;
        // A height no float can hold is no height.
        if (!(std::fabs(height) <= std::numeric_limits<float>::max())) continue;
        PlaceSample(grid, p.x, p.y, static_cast<float>(height), CellRule::Truncated, false);
    }
    ComputeElevationRange(grid);
    return 1;
}

}  // namespace ravok
