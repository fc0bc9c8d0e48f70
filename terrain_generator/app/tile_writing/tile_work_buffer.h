// A tile's heights while a tile writer works on them, and the steps both tile writers
// share: reading the tile's existing heights, the floor and scale of the 16-bit height
// file, filling missing samples from the tile's own samples, and the height file's bytes.
//
// Samples are addressed by tile column 1..n from the west edge and tile row 1..n from
// the south edge, with a margin of one sample on every side. The height file holds row
// n first and row 1 last, each row from column 1 to n, as unsigned 16-bit little-endian
// values; 0 means no height.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "terrain_generator/app/tile_writing/neighbour_fill.h"

namespace ravok {

// The largest gridcount a tile writer accepts; 256 / gridcount must be whole.
inline constexpr int kMaxTileGridCount = 256;
// Heights below this are no height.
inline constexpr double kNoHeightBelow = -20000.0;

class TileWorkBuffer {
public:
    // n is 1..kMaxTileGridCount; every cell starts as `fill`.
    explicit TileWorkBuffer(int n, double fill = kMissingHeight)
        : n_(n), stride_(std::size_t(n) + 2), cells_(stride_ * stride_, fill) {}

    int n() const { return n_; }
    // column and row 0..n+1 (the margin included).
    double& At(int column, int row) {
        return cells_[std::size_t(row) * stride_ + std::size_t(column)];
    }
    double At(int column, int row) const {
        return cells_[std::size_t(row) * stride_ + std::size_t(column)];
    }

private:
    int n_;
    std::size_t stride_;
    std::vector<double> cells_;
};

// True for gridcount n and subtilecount p that the writers can fill: n in 1..256
// dividing 256, p at least 1 dividing n.
bool IsWritableTileLayout(std::int32_t n, std::int32_t p);

// Reads the tile's existing height file into `buffer` (h = raw * scale + floor). Raw 0,
// a height within 0.2 m of 1.0 m, and whatever lies beyond a file that ends early or
// cannot be read become missing (-32765).
void ReadExistingTileHeights(const std::filesystem::path& heightFile, float floor, float scale,
                             TileWorkBuffer& buffer);

// Floor, top and scale of a tile whose valid heights span [min, max]: floor =
// trunc(min - 20), top = trunc(max + 20), scale = (top - floor) / 65536 in float32.
struct HeightQuantisation {
    double floor = 0;
    double top = 0;
    float scale = 1;
};
HeightQuantisation QuantisationForRange(double min, double max);

// The stored value of a height: 0 for no height, else trunc((h - floor) / scale) kept
// within 0..65535.
std::uint16_t QuantiseHeight(double height, const HeightQuantisation& q);

// The estimate for tile sample (column, row) from the tile's samples 1..n.
double FillMissingTileSample(int n, const TileWorkBuffer& buffer, int column, int row);

// Fills every missing sample, visiting rows n down to 1 and each row west to east; a
// filled sample counts as valid for the samples visited after it.
void FillTileSeams(TileWorkBuffer& buffer);

// The height file's bytes.
std::vector<std::uint8_t> EncodeHeightFile(const TileWorkBuffer& buffer,
                                           const HeightQuantisation& q);

}  // namespace ravok
