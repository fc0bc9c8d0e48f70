// Writes the heights of the loaded elevation grid into one MSTS terrain tile: samples
// the grid at every height sample of the tile, writes the tile's "_y.raw" with a new
// floor and scale, patches floor, scale and every patch's height range into its ".t"
// file, and optionally deletes the tile's derived shading files. Serves standard tiles
// ("tiles", 256 samples a side) and distant-mountain tiles ("lo_tiles", 64), whichever
// the tile's own ".t" file describes.
//
// Everything that could stop the tile half-way is checked before the first byte is
// written: the tokens, the tile's layout (gridcount and subtilecount), and that the
// patch records lie where the ranges will go. A refused tile keeps every one of its
// files as it was. The height file, the terrain file (with its new floor, scale and patch
// ranges) and the removal of the shading files are committed as one unit (see
// FileReplacementBatch): after a crash, a kill or a failing write the tile is wholly old
// or wholly new, its heights never beside a floor and scale of another run.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "terrain_generator/input/grid/elevation_grid.h"

namespace plat {
class FileReplacementBatch;
class Prompter;
struct ReplacementFailure;
}  // namespace plat

namespace ravok {

class CRavok2Doc;

// The application settings the writer reads, named after their registry values.
struct TileWriterSettings {
    double latoffset = 0.0;          // degrees added to every latitude before the grid lookup
    double longoffset = 0.0;         // degrees added to every longitude
    std::int32_t east = 0;           // datum shift east, whole metres (8 m per sample)
    std::int32_t north = 0;          // datum shift north, whole metres
    std::int32_t elev = 0;           // metres added to every height taken from the grid
    std::int32_t retaindata = 0;     // keep existing heights where the grid has none
    std::int32_t ignore = 0;         // keep every existing height; fill only the missing ones
    std::int32_t fillseams = 0;      // estimate missing grid samples from their neighbours
    std::int32_t tileseams = 0;      // fill the tile's missing samples after sampling
    std::int32_t deleteBuffers = 1;  // "delete": remove "_n.raw" and "_e.raw"
    std::int32_t selectiveOffsetEnabled = 0;
    float selectiveThreshold = 0;  // grid heights below this ...
    float selectiveElevation = 0;  // ... become this
};

// The counts a terrain run reports at its end.
struct TileRunCounters {
    int updatedTileCount = 0;
    int skippedTileCount = 0;
};

inline constexpr std::string_view kMsgNoGridCount = "can't find tile gridcount";
inline constexpr std::string_view kMsgNoGridSpacing = "can't find tile gridspacing";
inline constexpr std::string_view kMsgNoSubtileCount = "can't find tile subtilecount";
inline constexpr std::string_view kMsgNoFloor = "can't find tile floor";

// The message of a tile whose files could not be written: the tile, the file, the
// system's reason, and that the tile (with the other `tilesInCommit` - 1 tiles committed
// with it) was kept as it was, or is put back by the folder's next user.
std::string TileWriteFailureText(std::string_view tileName, const plat::ReplacementFailure& failure,
                                 int tilesInCommit);

// Writes one tile. `folder` is the tile folder, `fileName` the tile's height file name
// ("<tile name>_y.raw", any case); the writer cuts the suffix off fileName, leaving the
// tile name. isDistantMountain places the samples as for a distant-mountain tile.
//
// Answers 1 when the tile was written (updatedTileCount + 1) or skipped because it lies
// outside the grid or no sample could be computed (skippedTileCount + 1, no file
// touched); 0 after a message when the tile cannot be written: the run stops there.
//
// With a `batch`, the tile's files are not written yet but queued in it: the new height
// file, the terrain file with its new floor, scale and patch ranges (replaced whole, so
// it too is old or new after a crash), and the shading files' removal. The tile counts
// as updated when it is queued; the caller commits the batch (see FileReplacementBatch).
int GenerateTileTerrain(const std::filesystem::path& folder, std::string& fileName,
                        const ElevationGrid& grid, plat::Prompter& prompter, int isDistantMountain,
                        const TileWriterSettings& settings, TileRunCounters& counters,
                        plat::FileReplacementBatch* batch = nullptr);

class TileWorkBuffer;

// The closing steps of both tile writers, once every sample of `buffer` is known and
// the tile's floor and scale were found: checks that the patch records end the terrain
// file (`terrainBytes`, as read), quantises and stamps the heights, joins the seams when
// asked, replaces the height file and the terrain file with its new floor, scale and
// patch ranges (each through a temporary file), then deletes the shading files when
// asked. 1 with updatedTileCount + 1, or 0 after a message.
int WriteTileFiles(const std::filesystem::path& folder, const std::string& tileName,
                   const std::filesystem::path& heightFile,
                   const std::filesystem::path& terrainFile,
                   std::span<const std::uint8_t> terrainBytes, std::int32_t patchesPerSide,
                   TileWorkBuffer& buffer, double min, double max,
                   const TileWriterSettings& settings, plat::Prompter& prompter,
                   TileRunCounters& counters, plat::FileReplacementBatch* batch = nullptr);

// The same on the document's grid, with its prompter.
int GenerateTileTerrain(const std::filesystem::path& folder, std::string& fileName,
                        CRavok2Doc& document, int isDistantMountain,
                        const TileWriterSettings& settings, TileRunCounters& counters,
                        plat::FileReplacementBatch* batch = nullptr);

}  // namespace ravok
