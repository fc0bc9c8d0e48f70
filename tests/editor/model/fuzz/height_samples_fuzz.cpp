// libFuzzer target over the editor's reading of a tile's "_y.raw" heights and "_n.raw"
// shading indices. The first two bytes give the tile's grid count (from the terrain
// file, 2 to 4096) and the next three where the height file ends and the shading file
// begins (with the top bit of the third set there is no shading file, and the tile is
// shaded from its heights); the rest are the two files, written into a scratch folder in
// the current folder. A tile that loads must have both grids whole; the elevation queries over it
// must stay inside them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "editor/model/heights/height_samples.h"
#include "editor/model/terrain/terrain_file_reader.h"
#include "editor/model/terrain/tile_list.h"
#include "tests/support/fuzz_files.h"

using fuzz_support::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5) return 0;
    static const fuzz_support::WatchedTempFolder temp;
    static const fuzz_support::ScratchFolder scratch("raw_fuzz");
    // Small grids mostly, so a tile's files can be whole; when the second byte is 0xFF,
    // any count up to the largest (its grids take 84 MB, so rarely).
    const int gridCount =
        data[1] == 0xFF ? tilvane::kMinGridCount + data[0] * (tilvane::kMaxGridCount - 1) / 255
                        : tilvane::kMinGridCount + (data[0] | (data[1] << 8)) % 63;
    const std::size_t split =
        std::min<std::size_t>(data[2] | (data[3] << 8) | ((data[4] & 0x7F) << 16), size - 5);
    const bool shadingFile = (data[4] & 0x80) == 0;
    const std::uint8_t* files = data + 5;
    scratch.Write("-00010_00020_y.raw", files, split);
    if (shadingFile) scratch.Write("-00010_00020_n.raw", files + split, size - 5 - split);

    tilvane::CTileList list;
    list.tiles.emplace_back();
    tilvane::CTerrainTile& tile = list.tiles.back();
    tile.readable = true;
    tile.gridCount = gridCount;
    tile.x = -10;
    tile.z = 20;
    tile.heightFile = scratch.path() / "-00010_00020_y.raw";
    const bool loaded = tilvane::LoadSamples(tile, scratch.path(), 0);
    const std::size_t count = std::size_t(gridCount) * std::size_t(gridCount);
    if (loaded) {
        Check(tile.loaded && tile.heights.size() == count && tile.normals.size() == count);
        // Corners, edges and the middle of the tile, and just outside it.
        const double x0 = tile.x * 2048.0, z0 = tile.z * 2048.0;
        for (double fx : {-0.001, 0.0, 0.37, 0.999, 1.0})
            for (double fz : {-0.001, 0.0, 0.61, 0.999, 1.0})
                (void)tilvane::GetTerrainElevation(x0 + fx * 2048.0 * tile.size,
                                                   z0 + fz * 2048.0 * tile.size, list);
        tilvane::ReleaseTileTextures(tile);
        Check(!tile.loaded && tile.heights.empty());
    } else {
        Check(!tile.loaded && tile.heights.empty() && !tile.sampleProblem.empty());
    }
    scratch.Clear();
    temp.Check();
    return 0;
}
