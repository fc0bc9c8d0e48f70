/*
 * Loads a terrain tile's height and shading grids from its raw files and takes a use count on each
 * texture its shaders name, and ReleaseTileTextures undoes both. A tile is sampled only once
 * LoadSamples has marked it loaded. GetTerrainElevation asks GetTerrainSample for the four grid
 * samples around a point, following onto neighbour tiles at east and south edges, and blends them
 * bilinearly.
 */
#include "editor/model/height_samples.h"

#include <cmath>
#include <fstream>
#include <new>

#include "editor/model/texture_record.h"
#include "editor/model/tile_list.h"
#include "platform/byte_reader.h"
#include "platform/files.h"

namespace tilvane {
namespace {

// Reads exactly `count` bytes from the start of `file`; a shorter file is a failure, so
// no part of a grid is ever left unfilled.
bool ReadExactly(const std::filesystem::path& file, std::size_t count, std::uint8_t* out,
                 std::string& problem) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        problem = "cannot open " + file.string();
        return false;
    }
    in.read(reinterpret_cast<char*>(out), std::streamsize(count));
    if (std::size_t(in.gcount()) != count) {
        problem = file.string() + " is shorter than the tile's " + std::to_string(count) + " bytes";
        return false;
    }
    return true;
}

// "<tile>_y.raw" with its last six characters replaced, found without regard to case.
std::filesystem::path ShadingFileOf(const std::filesystem::path& heightFile) {
    std::string name = heightFile.filename().string();
    // For "abc_y.raw" the name becomes "abc" and the shading file "abc_n.raw"; a name shorter than
    // six characters is kept whole.
    if (name.size() >= 6) name.resize(name.size() - 6);
    return plat::ResolvePath(heightFile.parent_path(), name + "_n.raw");
}

bool LoadGrids(CTerrainTile& tile) {
    const std::size_t count = std::size_t(tile.gridCount) * std::size_t(tile.gridCount);
    std::vector<std::uint8_t> raw;
    std::vector<std::uint16_t> heights;
    std::vector<std::uint8_t> normals;
    try {
        // Two bytes per height sample and one shading byte per sample, all taken before any
        // reading, so a failed allocation leaves the tile untouched.
        raw.resize(count * 2);
        heights.resize(count);
        normals.resize(count);
    } catch (const std::bad_alloc&) {
        tile.sampleProblem = "not enough memory for the tile's samples";
        return false;
    }
    if (!ReadExactly(tile.heightFile, raw.size(), raw.data(), tile.sampleProblem)) return false;
    plat::ByteReader samples(raw);
    for (std::uint16_t& height : heights) samples.ReadInteger(height);
    if (!ReadExactly(ShadingFileOf(tile.heightFile), count, normals.data(), tile.sampleProblem))
        return false;
    // The grids replace the tile's own only after both files were read in full.
    tile.heights = std::move(heights);
    tile.normals = std::move(normals);
    return true;
}

template <typename F>
void ForEachSlotRecord(CTerrainTile& tile, F f) {
    for (TerrainShader& shader : tile.shaders)
        for (TextureSlot& slot : shader.slots)
            if (slot.record != nullptr) f(*slot.record);
}

}  // namespace

bool LoadSamples(CTerrainTile& tile, const std::filesystem::path& routeFolder, int season) {
    // An already loaded tile takes no second use count, which keeps the counts paired with
    // ReleaseTileTextures' decrements.
    if (tile.loaded) return true;
    if (!tile.readable) {
        tile.sampleProblem = "the tile's terrain file was not read";
        return false;
    }
    if (season < 0 || season > 1) return false;
    if (tile.gridCount < 1 || tile.heightFile.empty()) return false;
    tile.sampleProblem.clear();
    if (!LoadGrids(tile)) return false;

    const std::filesystem::path textureFolder =
        plat::ResolvePath(routeFolder, season == kSeasonSnow ? "terrtex/snow" : "terrtex");
    ForEachSlotRecord(tile, [&](CTextureRecord& record) {
        if (record.status[season] == kTextureNotLoaded) LoadAceTexture(textureFolder, record, season);
        // Counted once per slot, even for a texture already loaded, so a record named by two slots
        // is counted twice and is released by both.
        ++record.useCount;
    });
    tile.loaded = true;
    return true;
}

void ReleaseTileTextures(CTerrainTile& tile) {
    if (!tile.loaded) return;
    ForEachSlotRecord(tile, [](CTextureRecord& record) {
        if (--record.useCount == 0) record.ReleaseBitmaps();
    });
    tile.heights = {};
    tile.normals = {};
    tile.loaded = false;
}

namespace {

const CTerrainTile* FindLoadedTile(double x, double z, const CTileList& tiles) {
    const double tx = std::floor(x / 2048.0);
    // The 0.01 m shift sends a point exactly on a tile's north edge to the tile south of it: z =
    // 2048 gives cell 0, not 1. The first loaded tile in list order whose cells cover the point is
    // returned.
    const double tz = std::floor((z - 0.01) / 2048.0);
    for (const CTerrainTile& t : tiles.tiles)
        if (t.loaded && t.x <= tx && tx < t.x + t.size && t.z <= tz && tz < t.z + t.size)
            return &t;
    return nullptr;
}

}  // namespace

double GetTerrainSample(double x, double z, const CTileList& tiles, int columnOffset,
                        int rowOffset, double* sampleX, double* sampleZ) {
    // A sample beyond the tile's east or south edge belongs to the neighbour: the search
    // moves onto it once per direction, never more.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const CTerrainTile* t = FindLoadedTile(x, z, tiles);
        if (t == nullptr) return kNoTileSample;
        const int n = t->gridCount;
        const std::size_t count = std::size_t(n) * std::size_t(n);
        if (t->heights.size() < count) return kNoTileSample;
        const double spacing = t->size * 2048.0 / n;
        double column = std::floor((x / 2048.0 - t->x) / t->size * n) + columnOffset;
        // Rows count south from the tile's north edge. For a one-cell tile at (0, 0) with 256
        // samples 8 m apart, x = 20 and z = 2000 give column floor(2.5) = 2 and row 6.
        double row = std::floor((t->z + t->size - z / 2048.0) / t->size * n) + rowOffset;
        // Within 0.01 m north of the edge the tile search still picks this tile, and the
        // row would come out as -1: its nearest sample is row 0.
        if (column < 0) column = 0;
        if (row < 0) row = 0;
        const double west = t->x * 2048.0;
        const double north = (t->z + t->size) * 2048.0;
        if (column < n && row < n) {
            if (sampleX) *sampleX = west + column * spacing;
            if (sampleZ) *sampleZ = north - row * spacing;
            const std::size_t i = std::size_t(row) * std::size_t(n) + std::size_t(column);
            return t->heights[i] * double(t->scale) + double(t->floor);
        }
        // A column or row of n lies on the neighbour's edge: the point moves there and, with the
        // offset now spent, the next pass finds the east or south neighbour.
        x = west + column * spacing;
        z = north - row * spacing;
        columnOffset = rowOffset = 0;
    }
    return kNoTileSample;
}

double GetTerrainElevation(double x, double z, const CTileList& tiles) {
    if (tiles.tiles.empty()) return kNoElevation;
    // Column and row offsets of the four corners: south-west, north-west, north-east, south-east.
    static constexpr int kOffsets[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    double h[4], sx[4], sz[4];
    for (int i = 0; i < 4; ++i) {
        h[i] = GetTerrainSample(x, z, tiles, kOffsets[i][0], kOffsets[i][1], &sx[i], &sz[i]);
        if (h[i] < -20000) return kNoElevation;
    }
    // Zero when both samples coincide, as when clamping put two corners on the same sample,
    // instead of dividing by zero.
    auto fraction = [](double v, double a, double b) { return a == b ? 0.0 : (v - a) / (b - a); };
    const double north = Lerp(fraction(x, sx[1], sx[2]), h[1], h[2]);
    const double south = Lerp(fraction(x, sx[0], sx[3]), h[0], h[3]);
    return Lerp(fraction(z, sz[0], sz[1]), south, north);
}

}  // namespace tilvane
