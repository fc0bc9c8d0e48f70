#include "terrain_generator/app/tile_writing/distant_mountain_clone.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>

#include "msts/route_folders.h"
#include "msts/tile_name.h"
#include "platform/files.h"
#include "platform/prompts.h"
#include "terrain_generator/app/tile_writing/route_check_stamp.h"
#include "terrain_generator/app/tile_writing/terrain_patch_ranges.h"
#include "terrain_generator/app/tile_writing/terrain_tokens.h"
#include "terrain_generator/app/tile_writing/tile_work_buffer.h"

namespace ravok {
namespace {

namespace fs = std::filesystem;
using Id = TerrainTokenId;

constexpr std::uintmax_t kMaxTerrainFileBytes = 64u << 20;
constexpr std::size_t kSuffixLength = 6;  // "_y.raw"
constexpr int kStandardSide = 256;
// The range starts outside every real height, so a tile wholly below sea level keeps
// its own top.
constexpr double kRangeMaxStart = -21000.0;
constexpr double kRangeMinStart = 21000.0;

int Refuse(plat::Prompter& prompter, std::string_view text) {
    prompter.Message(text);
    return 0;
}

struct TileBox {
    int x = 0, z = 0, size = 0;
};

// Copies the standard tile's samples that the distant-mountain tile takes into
// `buffer`. Answers false (after no message) when the tile's floor or scale is missing.
bool CloneFromStandardTile(const fs::path& tilesFolder, const std::string& tileName,
                           const TileBox& dm, const TileBox& std_,
                           const TileWriterSettings& settings, TileWorkBuffer& buffer,
                           int& computed) {
    const fs::path terrainFile = plat::ResolvePath(tilesFolder, tileName + ".t");
    float floor = 0, scale = 0;
    if (!ReadTerrainToken(terrainFile, Id::Floor, &floor, nullptr) ||
        !ReadTerrainToken(terrainFile, Id::Scale, &scale, nullptr))
        return false;
    TileWorkBuffer source(kStandardSide);  // 1-based: standard column c, row r at (c+1, r+1)
    ReadExistingTileHeights(plat::ResolvePath(tilesFolder, tileName + "_y.raw"), floor, scale,
                            source);

    const int ratio = dm.size / std_.size;      // standard tiles per side, a power of two
    const int q = kStandardSide / (4 * ratio);  // distant-mountain samples per standard side
    const int dx = std_.x - dm.x, dz = std_.z - dm.z;
    for (int i = 0; i < q; ++i) {
        for (int j = 0; j < q; ++j) {
            const int c = j + (dx * kDistantTileSide) / dm.size + 1;
            const int r = i + (dz * kDistantTileSide) / dm.size + 1;
            double& cell = buffer.At(c, r);
            if (settings.ignore == 1 && cell >= kNoHeightBelow) continue;
            const int sc = 4 * ((j * dm.size) / std_.size);
            const int sr = 4 * (((i + 1) * dm.size) / std_.size) - 1;
            const double v = source.At(sc + 1, sr + 1);
            // No height stays no height whatever the offset.
            cell = v > kNoHeightBelow ? v + settings.elev : kMissingHeight;
            if (cell > kNoHeightBelow) ++computed;
        }
    }
    return true;
}

}  // namespace

int CloneDistantMountainTile(const fs::path& folder, std::string& fileName,
                             const CloneSources& sources, plat::Prompter& prompter,
                             const TileWriterSettings& settings, TileRunCounters& counters) {
    // What a write killed half-way left in the folder is put back before anything is read.
    plat::RecoverReplacements(folder);
    const std::string heightFileName = fileName;
    const auto tileName = msts::TileNameOfHeightFile(heightFileName);
    fileName.resize(fileName.size() >= kSuffixLength ? fileName.size() - kSuffixLength : 0);
    if (!tileName) return Refuse(prompter, "can't decode tile name " + heightFileName);
    const fs::path heightFile = plat::ResolvePath(folder, heightFileName);
    const fs::path terrainFile = plat::ResolvePath(folder, *tileName + ".t");
    TileBox dm;
    dm.size = msts::DecodeTileName(dm.x, dm.z, *tileName);

    // The tile's layout, before anything is read into it.
    plat::FileBytes terrain = plat::ReadWholeFile(terrainFile, kMaxTerrainFileBytes);
    if (terrain.status != plat::ReadStatus::Ok) terrain.bytes.clear();
    const std::span<const std::uint8_t> tFile(terrain.bytes);
    const auto n = IntTerrainToken(tFile, Id::GridCount);
    if (!n) return Refuse(prompter, kMsgNoGridCount);
    const auto p = IntTerrainToken(tFile, Id::PatchesPerSide);
    if (!p) return Refuse(prompter, kMsgNoSubtileCount);
    if (*n != kDistantTileSide || *p != kDistantTilePatchesPerSide)
        return Refuse(prompter, "can't clone tile " + *tileName + ": gridcount " +
                                    std::to_string(*n) + " with subtilecount " +
                                    std::to_string(*p) +
                                    " is not a distant-mountain tile of 64 samples and 4 patches");
    const auto oldFloor = FloatTerrainToken(tFile, Id::Floor);
    const auto oldScale = FloatTerrainToken(tFile, Id::Scale);

    TileWorkBuffer buffer(kDistantTileSide, -32768.0);
    if (settings.retaindata == 1 || settings.ignore == 1) {
        if (!oldFloor || !oldScale) return Refuse(prompter, kMsgNoFloor);
        ReadExistingTileHeights(heightFile, *oldFloor, *oldScale, buffer);
    }

    const fs::path tilesFolder = plat::ResolvePath(sources.routeFolder, msts::kStandardTileFolder);
    int computed = 0;
    for (const RouteTile& tile : sources.routeTiles) {
        if (tile.selected != 1) continue;
        const auto name = msts::TileNameOfHeightFile(tile.fileName);
        if (!name) continue;
        TileBox st;
        st.size = msts::DecodeTileName(st.x, st.z, *name);
        const bool inside = dm.x <= st.x && st.x + st.size <= dm.x + dm.size && dm.z <= st.z &&
                            st.z + st.size <= dm.z + dm.size;
        // A standard tile finer than a quarter of a distant-mountain sample adds nothing.
        if (!inside || dm.size / st.size > kStandardSide / 4) continue;
        if (!CloneFromStandardTile(tilesFolder, *name, dm, st, settings, buffer, computed))
            return Refuse(prompter, kMsgNoFloor);
    }

    double max = kRangeMaxStart, min = kRangeMinStart;
    for (int row = 1; row <= kDistantTileSide; ++row)
        for (int column = 1; column <= kDistantTileSide; ++column) {
            const double h = buffer.At(column, row);
            if (h >= kNoHeightBelow) {
                max = std::max(max, h);
                min = std::min(min, h);
            }
        }
    if (computed == 0) {
        ++counters.skippedTileCount;
        return 1;
    }

    // Everything the writes below rely on, before the first of them.
    if (!oldFloor || !oldScale) return Refuse(prompter, kMsgNoFloor);
    return WriteTileFiles(folder, *tileName, heightFile, terrainFile, tFile, *p, buffer, min, max,
                          settings, prompter, counters);
}

}  // namespace ravok
