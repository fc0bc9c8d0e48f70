// A tile's sample grids and the elevation queries over a tile set.
//
// "_y.raw" holds gridCount² unsigned 16-bit little-endian heights, row 0 at the tile's
// north edge, column 0 at its west edge; metres = sample × scale + floor. "_n.raw" holds
// one hill-shade palette index per sample in the same order. Sample (c, r) lies at
// world x = x × 2048 + c × spacing, z = (z + size) × 2048 − r × spacing with spacing =
// size × 2048 / gridCount, so the east column and south row of samples belong to the
// neighbouring tiles.
#pragma once

#include <filesystem>
#include <span>
#include <vector>

#include "editor/model/terrain/terrain_tile.h"

namespace tilvane {

class CTileIndex;
class CTileList;

inline constexpr double kNoTileSample = -22000.0;  // no loaded tile covers the point
inline constexpr double kNoElevation = -21000.0;   // a sample of the four is missing

// Loads the tile's heights and shading indices (both files complete, else nothing is
// kept and the answer is false with tile.sampleProblem set; a tile without any shading
// file is shaded from its heights, see derived_normals.h) and, for the season (0
// summer, 1 snow), the textures its slots use from the route's "terrtex" or
// "terrtex/snow" folder; every slot's record gains one use. An unreadable tile does not
// load. A tile already loaded answers true and counts nothing again.
bool LoadSamples(CTerrainTile& tile, const std::filesystem::path& routeFolder, int season);

// The inverse: every slot's record loses its use (its pictures are released when none is
// left) and the grids are freed. Nothing happens for a tile that is not loaded, so uses
// are given back exactly once.
void ReleaseTileTextures(CTerrainTile& tile);

inline double Lerp(double t, double a, double b) {
    return a + (b - a) * t;
}

// The elevation of the sample at or next (by the offsets, 0 or 1) to world point (x, z),
// with its world position; kNoTileSample when no loaded tile has it.
double GetTerrainSample(double x, double z, const CTileList& tiles, int columnOffset, int rowOffset,
                        double* sampleX, double* sampleZ);

// The terrain elevation at (x, z), interpolated between the four samples around it;
// kNoElevation when one of them is missing or the list is empty.
double GetTerrainElevation(double x, double z, const CTileList& tiles);

// The same two queries for a caller that asks many times (the water overlay asks once a
// pixel): the tile set's index is taken once, and the last cell's tiles are remembered,
// since neighbouring points nearly always lie in the same tile. The answers are those
// of the functions above. The tiles must keep their places while it is used; their
// samples may load and unload.
class CTerrainElevationFinder {
public:
    explicit CTerrainElevationFinder(const CTileList& tiles);

    double Sample(double x, double z, int columnOffset, int rowOffset, double* sampleX,
                  double* sampleZ);
    double Elevation(double x, double z);

    // The first loaded tile of the list covering the tile cell of world point (x, z).
    const CTerrainTile* LoadedTileAt(double x, double z);

    // A row of points that share their z, as a screen row does, asked row after row:
    // what depends on x alone is worked out once per column and kept while the column's
    // tile stays the same.
    class Columns {
    public:
        explicit Columns(std::vector<double> xs);
        const std::vector<double>& xs() const { return xs_; }

    private:
        friend class CTerrainElevationFinder;
        std::vector<double> xs_;
        std::vector<double> cellX_;              // the tile cell of each x
        std::vector<const CTerrainTile*> tile_;  // the tile the rest was worked out for
        std::vector<double> west_, east_;        // its sample columns either side of x
        std::vector<double> fraction_;           // where x lies between them
    };
    // out[i] = Elevation(columns.xs()[i], z) for every column.
    void ElevationRow(double z, Columns& columns, double* out);

private:
    const CTileList& tiles_;
    const CTileIndex& index_;
    bool haveCell_ = false;
    int cellX_ = 0, cellZ_ = 0;
    std::span<const int> cellTiles_;
};

}  // namespace tilvane
