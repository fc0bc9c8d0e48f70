#include "editor/model/heights/height_samples.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <optional>
#include <string>
#include <system_error>

#include "editor/model/heights/derived_normals.h"
#include "editor/model/terrain/tile_list.h"
#include "editor/model/textures/texture_record.h"
#include "platform/byte_reader.h"
#include "platform/files.h"

namespace tilvane {
namespace {

std::string ShortFileProblem(const std::filesystem::path& file, std::size_t count) {
    return file.string() + " is shorter than the tile's " + std::to_string(count) + " bytes";
}

// Opens `file` when it holds at least `count` bytes, so that a terrain file claiming a
// larger grid than its sample files hold is refused before any memory is taken for it.
std::optional<plat::RandomAccessFile> OpenWhole(const std::filesystem::path& file,
                                                std::size_t count, std::string& problem) {
    // Through the platform's open of regular files: a pipe in place of a tile's file is
    // refused instead of holding the editor.
    std::optional<plat::RandomAccessFile> in =
        plat::RandomAccessFile::Open(file, plat::RandomAccessFile::Mode::Read);
    if (!in) {
        problem = "cannot open " + file.string();
        return std::nullopt;
    }
    if (in->Size() < count) {
        problem = ShortFileProblem(file, count);
        return std::nullopt;
    }
    return in;
}

// "<tile>_y.raw" with its last six characters replaced, found without regard to case.
std::filesystem::path ShadingFileOf(const std::filesystem::path& heightFile) {
    std::string name = heightFile.filename().string();
    if (name.size() >= 6) name.resize(name.size() - 6);
    return plat::ResolvePath(heightFile.parent_path(), name + "_n.raw");
}

// Nothing of that name at all: a file that exists but cannot be read is a failure.
bool IsMissing(const std::filesystem::path& file) {
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::symlink_status(file, ec);
    return status.type() == std::filesystem::file_type::not_found;
}

bool LoadGrids(CTerrainTile& tile) {
    const std::size_t count = std::size_t(tile.gridCount) * std::size_t(tile.gridCount);
    const std::optional<plat::RandomAccessFile> heightsIn =
        OpenWhole(tile.heightFile, count * 2, tile.sampleProblem);
    if (!heightsIn) return false;
    const std::filesystem::path shadingFile = ShadingFileOf(tile.heightFile);
    // Gone after new heights were written, for MSTS to rebuild: the tile is shaded from
    // its heights instead of being left undrawn.
    const bool shadeFromHeights = IsMissing(shadingFile);
    std::optional<plat::RandomAccessFile> shadingIn;
    if (!shadeFromHeights) {
        shadingIn = OpenWhole(shadingFile, count, tile.sampleProblem);
        if (!shadingIn) return false;
    }
    std::vector<std::uint16_t> heights;
    std::vector<std::uint8_t> normals;
    // The heights are read in pieces, so that their bytes are never held twice.
    std::vector<std::uint8_t> piece;
    try {
        heights.resize(count);
        normals.resize(count);
        piece.resize(std::min<std::size_t>(count * 2, 1 << 16));
    } catch (const std::bad_alloc&) {
        tile.sampleProblem = "not enough memory for the tile's samples";
        return false;
    }
    // A file may still shrink between its size and its reading.
    for (std::size_t done = 0; done < count;) {
        const std::size_t samples = std::min(count - done, piece.size() / 2);
        const std::span<std::uint8_t> bytes(piece.data(), samples * 2);
        if (heightsIn->ReadUpTo(done * 2, bytes) != bytes.size()) {
            tile.sampleProblem = ShortFileProblem(tile.heightFile, count * 2);
            return false;
        }
        plat::ByteReader reader(bytes);
        for (std::size_t i = 0; i < samples; ++i) reader.ReadInteger(heights[done + i]);
        done += samples;
    }
    if (shadeFromHeights) {
        DeriveNormalIndices(heights, tile.gridCount, tile.size * 2048.0 / tile.gridCount,
                            double(tile.scale), normals);
    } else if (shadingIn->ReadUpTo(0, std::span<std::uint8_t>(normals)) != count) {
        tile.sampleProblem = ShortFileProblem(shadingFile, count);
        return false;
    }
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
        if (record.status[season] == kTextureNotLoaded)
            LoadAceTexture(textureFolder, record, season);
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
    // Given back to the heap: `= {}` would take the initializer-list assignment, which
    // empties the grids but keeps their memory for every tile ever drawn.
    std::vector<std::uint16_t>().swap(tile.heights);
    std::vector<std::uint8_t>().swap(tile.normals);
    tile.loaded = false;
}

namespace {

// The lookups below share one body whatever finds the tile: a search of the list for a
// single question, the index for many.
template <typename FindTile>
double SampleAt(double x, double z, int columnOffset, int rowOffset, double* sampleX,
                double* sampleZ, FindTile&& findLoadedTile) {
    // A sample beyond the tile's east or south edge belongs to the neighbour: the search
    // moves onto it once per direction, never more.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const CTerrainTile* t = findLoadedTile(x, z);
        if (t == nullptr) return kNoTileSample;
        const int n = t->gridCount;
        const std::size_t count = std::size_t(n) * std::size_t(n);
        if (t->heights.size() < count) return kNoTileSample;
        const double spacing = t->size * 2048.0 / n;
        double column = std::floor((x / 2048.0 - t->x) / t->size * n) + columnOffset;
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
        x = west + column * spacing;
        z = north - row * spacing;
        columnOffset = rowOffset = 0;
    }
    return kNoTileSample;
}

double Fraction(double v, double a, double b) {
    return a == b ? 0.0 : (v - a) / (b - a);
}

template <typename FindTile>
double ElevationAt(double x, double z, FindTile&& findLoadedTile) {
    static constexpr int kOffsets[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    double h[4], sx[4], sz[4];
    for (int i = 0; i < 4; ++i) {
        h[i] = SampleAt(x, z, kOffsets[i][0], kOffsets[i][1], &sx[i], &sz[i], findLoadedTile);
        if (h[i] < -20000) return kNoElevation;
    }
    const double north = Lerp(Fraction(x, sx[1], sx[2]), h[1], h[2]);
    const double south = Lerp(Fraction(x, sx[0], sx[3]), h[0], h[3]);
    return Lerp(Fraction(z, sz[0], sz[1]), south, north);
}

// The tile cell of a world point. A point on a tile's north edge counts to the tile
// below it, so the edge row of samples is read where it is stored.
double CellX(double x) {
    return std::floor(x / 2048.0);
}
double CellZ(double z) {
    return std::floor((z - 0.01) / 2048.0);
}

bool Covers(const CTerrainTile& t, double tx, double tz) {
    return t.x <= tx && tx < t.x + t.size && t.z <= tz && tz < t.z + t.size;
}

struct ListSearch {
    const CTileList& tiles;
    const CTerrainTile* operator()(double x, double z) const {
        const double tx = CellX(x), tz = CellZ(z);
        for (const CTerrainTile& t : tiles.tiles)
            if (t.loaded && Covers(t, tx, tz)) return &t;
        return nullptr;
    }
};

}  // namespace

double GetTerrainSample(double x, double z, const CTileList& tiles, int columnOffset, int rowOffset,
                        double* sampleX, double* sampleZ) {
    return SampleAt(x, z, columnOffset, rowOffset, sampleX, sampleZ, ListSearch{tiles});
}

double GetTerrainElevation(double x, double z, const CTileList& tiles) {
    if (tiles.tiles.empty()) return kNoElevation;
    return ElevationAt(x, z, ListSearch{tiles});
}

CTerrainElevationFinder::CTerrainElevationFinder(const CTileList& tiles)
    : tiles_(tiles), index_(tiles.Index()) {}

const CTerrainTile* CTerrainElevationFinder::LoadedTileAt(double x, double z) {
    const double tx = CellX(x), tz = CellZ(z);
    // Also false for NaN; no tile lies beyond an int's range.
    if (!(tx >= -2147483648.0 && tx <= 2147483647.0 && tz >= -2147483648.0 && tz <= 2147483647.0))
        return nullptr;
    const int cx = int(tx), cz = int(tz);
    if (!haveCell_ || cx != cellX_ || cz != cellZ_) {
        cellTiles_ = index_.TilesAt(cx, cz);
        cellX_ = cx;
        cellZ_ = cz;
        haveCell_ = true;
    }
    const CTerrainTile* found = nullptr;
    int foundAt = int(tiles_.tiles.size());
    for (int i : cellTiles_)
        if (tiles_.tiles[std::size_t(i)].loaded) {
            found = &tiles_.tiles[std::size_t(i)];
            foundAt = i;
            break;
        }
    // A large tile earlier in the list wins, as the list's own order says.
    for (int i : index_.LargeTiles()) {
        if (i >= foundAt) break;
        const CTerrainTile& t = tiles_.tiles[std::size_t(i)];
        if (t.loaded && Covers(t, tx, tz)) return &t;
    }
    return found;
}

double CTerrainElevationFinder::Sample(double x, double z, int columnOffset, int rowOffset,
                                       double* sampleX, double* sampleZ) {
    return SampleAt(x, z, columnOffset, rowOffset, sampleX, sampleZ,
                    [this](double px, double pz) { return LoadedTileAt(px, pz); });
}

double CTerrainElevationFinder::Elevation(double x, double z) {
    if (tiles_.tiles.empty()) return kNoElevation;
    return ElevationAt(x, z, [this](double px, double pz) { return LoadedTileAt(px, pz); });
}

CTerrainElevationFinder::Columns::Columns(std::vector<double> xs)
    : xs_(std::move(xs)),
      cellX_(xs_.size()),
      tile_(xs_.size(), nullptr),
      west_(xs_.size()),
      east_(xs_.size()),
      fraction_(xs_.size()) {
    for (std::size_t i = 0; i < xs_.size(); ++i) cellX_[i] = CellX(xs_[i]);
}

// The four samples around a point usually lie in the tile that covers it; only then is
// the row taken here, with every value computed by the very expressions of SampleAt and
// ElevationAt, so the answers are the same to the last bit. A point whose samples reach
// into a neighbour tile (the tile's east column or south row), or a tile without its
// grid, goes the general way.
void CTerrainElevationFinder::ElevationRow(double z, Columns& columns, double* out) {
    const std::size_t count = columns.xs_.size();
    if (tiles_.tiles.empty()) {
        std::fill(out, out + count, kNoElevation);
        return;
    }
    std::size_t i = 0;
    while (i < count) {
        // A run of columns in one tile cell shares its tile.
        std::size_t end = i + 1;
        while (end < count && columns.cellX_[end] == columns.cellX_[i]) ++end;
        const CTerrainTile* t = LoadedTileAt(columns.xs_[i], z);
        if (t == nullptr) {
            std::fill(out + i, out + end, kNoElevation);
            i = end;
            continue;
        }
        const int n = t->gridCount;
        const bool usable =
            n >= 1 && t->size > 0 && t->heights.size() >= std::size_t(n) * std::size_t(n);
        double rowNear = 0, rowFar = 0;
        if (usable) {
            const double row = std::floor((t->z + t->size - z / 2048.0) / t->size * n);
            rowNear = std::max(row + 0, 0.0);
            rowFar = std::max(row + 1, 0.0);
        }
        if (!usable || !(rowFar < n)) {
            for (; i < end; ++i) out[i] = Elevation(columns.xs_[i], z);
            continue;
        }
        const double spacing = t->size * 2048.0 / n;
        const double north = (t->z + t->size) * 2048.0;
        const double szNear = north - rowNear * spacing;
        const double szFar = north - rowFar * spacing;
        const double fz = Fraction(z, szFar, szNear);
        const double scale = double(t->scale), floor = double(t->floor);
        const std::uint16_t* nearRow = t->heights.data() + std::size_t(rowNear) * std::size_t(n);
        const std::uint16_t* farRow = t->heights.data() + std::size_t(rowFar) * std::size_t(n);
        const double west = t->x * 2048.0;
        // Neighbouring columns mostly share their four samples (a sample cell spans many
        // pixels at a close zoom).
        double cachedWest = -1, cachedEast = -1;
        double h0 = 0, h1 = 0, h2 = 0, h3 = 0;
        bool missing = false;
        for (; i < end; ++i) {
            const double x = columns.xs_[i];
            if (columns.tile_[i] != t) {
                const double column = std::floor((x / 2048.0 - t->x) / t->size * n);
                columns.tile_[i] = t;
                columns.west_[i] = std::max(column + 0, 0.0);
                columns.east_[i] = std::max(column + 1, 0.0);
                columns.fraction_[i] = Fraction(x, west + columns.west_[i] * spacing,
                                                west + columns.east_[i] * spacing);
            }
            const double cw = columns.west_[i], ce = columns.east_[i];
            if (!(ce < n)) {
                out[i] = Elevation(x, z);
                continue;
            }
            if (cw != cachedWest || ce != cachedEast) {
                cachedWest = cw;
                cachedEast = ce;
                h0 = farRow[std::size_t(cw)] * scale + floor;
                h1 = nearRow[std::size_t(cw)] * scale + floor;
                h2 = nearRow[std::size_t(ce)] * scale + floor;
                h3 = farRow[std::size_t(ce)] * scale + floor;
                missing = h0 < -20000 || h1 < -20000 || h2 < -20000 || h3 < -20000;
            }
            if (missing) {
                out[i] = kNoElevation;
                continue;
            }
            const double fx = columns.fraction_[i];
            out[i] = Lerp(fz, Lerp(fx, h0, h3), Lerp(fx, h1, h2));
        }
    }
}

}  // namespace tilvane
