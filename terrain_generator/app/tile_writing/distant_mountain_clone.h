// Builds the heights of one distant-mountain tile (64 samples a side, 4 x 4 patches)
// from the route's selected standard tiles that lie wholly inside it, instead of from
// the elevation grid: the work step of "Clone DM Terrain from Std Terrain".
//
// Each distant-mountain sample takes the standard sample at the west end and the north
// end of the block of standard samples it covers. The output is what the tile height
// writer produces in every shared respect: missing-sample rules, floor and scale, the
// route-check mark, seam filling, the height file, the shading-file deletes and the
// patch ranges.
//
// Everything a write relies on is checked first: the tile must declare 64 samples and
// 4 patches a side, carry floor and scale, and end in its 16 patch records. A refused
// tile keeps all its files. The standard tiles are only read.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "terrain_generator/app/tile_writing/route_records.h"
#include "terrain_generator/app/tile_writing/tile_height_writer.h"

namespace plat {
class Prompter;
}

namespace ravok {

inline constexpr int kDistantTileSide = 64;
inline constexpr int kDistantTilePatchesPerSide = 4;

// The route's standard tiles as the clone reads them.
struct CloneSources {
    std::filesystem::path routeFolder;  // its "tiles" folder holds the standard tiles
    std::vector<RouteTile> routeTiles;  // only the selected ones are used
};

// Clones the tile whose height file `fileName` ("<tile>_y.raw", any case) lies in
// `folder`; fileName loses its "_y.raw". The settings used are retaindata, ignore,
// elev (added to valid heights only), tileseams and deleteBuffers.
//
// Answers 1 when the tile was written (updatedTileCount + 1) or skipped because no
// selected standard tile inside it gave a height (skippedTileCount + 1, nothing
// touched); 0 after a message when the tile or a standard tile cannot be used: the run
// stops there.
int CloneDistantMountainTile(const std::filesystem::path& folder, std::string& fileName,
                             const CloneSources& sources, plat::Prompter& prompter,
                             const TileWriterSettings& settings, TileRunCounters& counters);

}  // namespace ravok
