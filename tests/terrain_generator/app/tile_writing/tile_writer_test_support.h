// Tiles on disk and elevation grids around them, for the tile writer's tests: a tile's
// files written from a terrain-file layout and heights, the writer's sample positions
// computed from the tile grid's own definition, planar grids, and the heights read back
// with the editor's terrain-file reader.
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/model/terrain/terrain_file_reader.h"
#include "editor/model/terrain/terrain_tile.h"
#include "msts/goode_projection.h"
#include "terrain_generator/input/geodesy/utm.h"
#include "terrain_generator/input/grid/elevation_grid.h"
#include "tests/terrain_generator/app/tile_writing/terrain_file_builder.h"
#include "tools/fixtures/installation/terrain_file_writer.h"
#include "tools/fixtures/installation/tile_names.h"

namespace writer_test {

struct TilePlace {
    int x = 0, z = 0, size = 1;
    bool distant = false;
    int n = 256, p = 16;
    std::string name;
};

// The standard tile, or the size-2 distant-mountain tile, that holds a point.
inline TilePlace TileAt(double lon, double lat, bool distant) {
    const auto t = fixtures::LatLongToTile(lon, lat);
    TilePlace place;
    place.x = int(std::floor(t->x));
    place.z = int(std::floor(t->z));
    place.distant = distant;
    if (distant) {
        place.size = 2;
        place.x -= (place.x + 16384) % 2;
        place.z -= (place.z + 16384) % 2;
        place.n = 64;
        place.p = 4;
    }
    place.name = fixtures::EncodeTileName(
        place.x, place.z, place.size,
        distant ? fixtures::TileKind::DistantMountain : fixtures::TileKind::Standard);
    return place;
}

struct LonLat {
    double lon = 0, lat = 0;
};

// Where the writer samples tile sample (column, row): column 1 on the west edge, a
// standard tile's row 1 on its south edge, a distant-mountain tile's row n on its north
// edge; dc and dr move the sample by whole samples (east, south).
inline LonLat SamplePosition(const TilePlace& t, int column, int row, int dc = 0, int dr = 0) {
    const std::int64_t c0 = (std::int64_t(t.x) + 16384) * 256 + 1;
    const std::int64_t r0 = (16384 - std::int64_t(t.z)) * 256 + 1;
    const std::int64_t s = 256 / t.n * t.size;
    const std::int64_t c = c0 + (column - 1) * s + dc;
    const std::int64_t r = r0 + (1 - row - (t.distant ? 1 : 0)) * s + dr;
    double lon = 0, lat = 0;
    EXPECT_EQ(
        msts::GoodeInverse(double(c - 1) * 8 - 20015000, 8673000 - double(r - 1) * 8, lon, lat),
        msts::GoodeStatus::Ok);
    return {lon * 57.2957795131, lat * 57.2957795131};
}

// The tile's geographic box, from its corners.
struct GeoBox {
    double west = 1e9, east = -1e9, south = 1e9, north = -1e9;
};
inline GeoBox TileGeoBox(const TilePlace& t) {
    GeoBox b;
    for (int i = 0; i <= 1; ++i)
        for (int j = 0; j <= 1; ++j) {
            const auto ll = fixtures::TileToLatLong(t.x + i * t.size, t.z + j * t.size);
            b.west = std::min(b.west, ll->longitude);
            b.east = std::max(b.east, ll->longitude);
            b.south = std::min(b.south, ll->latitude);
            b.north = std::max(b.north, ll->latitude);
        }
    return b;
}

using HeightFn = std::function<double(double x, double y)>;

// A grid of `columns` x `rows` samples from (west, south) at `spacing`, each sample the
// function at its position.
inline ravok::ElevationGrid MakeGrid(bool geographic, double west, double south, double spacing,
                                     int columns, int rows, const HeightFn& height) {
    ravok::ElevationGrid g;
    g.isGeographic = geographic ? 1 : 0;
    g.utmZone = geographic ? -1 : 32;
    g.west = west;
    g.south = south;
    g.spacing = spacing;
    g.columns = columns;
    g.rows = rows;
    g.east = west + (columns - 1) * spacing;
    g.north = south + (rows - 1) * spacing;
    g.samples.resize(std::size_t(columns) * std::size_t(rows));
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r)
            g.At(c, r) = float(height(west + c * spacing, south + r * spacing));
    ravok::ComputeElevationRange(g);
    return g;
}

// A geographic grid (arc-seconds) reaching `margin` arc-seconds beyond the tile's box.
inline ravok::ElevationGrid GeoGridOver(const TilePlace& t, double spacing, double margin,
                                        const HeightFn& height) {
    const GeoBox b = TileGeoBox(t);
    const double west = std::floor(b.west * 3600 - margin),
                 south = std::floor(b.south * 3600 - margin);
    const int columns = int((b.east * 3600 + margin - west) / spacing) + 1;
    const int rows = int((b.north * 3600 + margin - south) / spacing) + 1;
    return MakeGrid(true, west, south, spacing, columns, rows, height);
}

// Grid coordinates of a position: arc-seconds, or UTM zone 32 metres.
inline std::pair<double, double> GridXY(const ravok::ElevationGrid& g, LonLat p) {
    if (g.isGeographic) return {p.lon * 3600, p.lat * 3600};
    double n = 0, e = 0;
    ravok::LatLongToUtm(ravok::kUtmWgs84, p.lat, p.lon, n, e, g.utmZone);
    return {e, n};
}

struct TileFiles {
    std::filesystem::path folder;
    std::string fileName;  // "<name>_y.raw"
    std::filesystem::path height, terrain, shading, buffer;

    std::map<std::string, std::vector<std::uint8_t>> Snapshot() const {
        std::map<std::string, std::vector<std::uint8_t>> files;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            if (e.is_regular_file())
                files[e.path().filename().string()] = terrain_test::ReadBytes(e.path());
        return files;
    }
};

// Height file bytes of n x n samples, all `raw` (file order).
inline std::vector<std::uint8_t> FlatHeightFile(int n, std::uint16_t raw) {
    std::vector<std::uint8_t> bytes;
    for (int k = 0; k < n * n; ++k) {
        bytes.push_back(std::uint8_t(raw));
        bytes.push_back(std::uint8_t(raw >> 8));
    }
    return bytes;
}

inline TileFiles WriteTileFiles(const std::filesystem::path& folder, const TilePlace& t,
                                const std::vector<std::uint8_t>& terrainFile,
                                const std::vector<std::uint8_t>& heightFile) {
    TileFiles f;
    f.folder = folder;
    f.fileName = t.name + "_y.raw";
    f.height = folder / f.fileName;
    f.terrain = folder / (t.name + ".t");
    f.shading = folder / (t.name + "_n.raw");
    f.buffer = folder / (t.name + "_e.raw");
    terrain_test::WriteBytes(f.terrain, terrainFile);
    terrain_test::WriteBytes(f.height, heightFile);
    terrain_test::WriteBytes(f.shading, std::vector<std::uint8_t>(std::size_t(t.n) * t.n, 7));
    terrain_test::WriteBytes(f.buffer, std::vector<std::uint8_t>(64, 3));
    return f;
}

// The ".t" an MSTS route carries for the tile, from the independent fixture writer.
inline std::vector<std::uint8_t> RouteTerrainFile(const TilePlace& t, float floor = 600,
                                                  float scale = 0.02f) {
    fixtures::TerrainFileLayout layout;
    layout.gridCount = t.n;
    layout.patchesPerSide = t.p;
    layout.floor = floor;
    layout.scale = scale;
    layout.gridSpacing = float(t.size * 2048 / t.n);
    layout.textures = {"grass.ace", "rock.ace"};
    layout.shortWaterRecord = true;
    layout.waterLevel = std::array<float, 4>{1390, 1390, 1390, 1390};
    layout.block11A = std::vector<std::uint8_t>{0, 1, 2, 3, 4, 5, 6, 7, 8};
    return fixtures::EncodeTerrainFile(layout);
}

// A tile's heights as the editor reads them back: the ".t" through its reader, the raw
// samples straight from the height file.
struct ReadBack {
    tilvane::CTerrainTile tile;
    std::vector<std::uint16_t> raw;
    int n = 0;
    std::uint16_t Raw(int column, int row) const {
        return raw[std::size_t(n - row) * n + (column - 1)];
    }
    double Height(int column, int row) const {
        return double(Raw(column, row)) * tile.scale + tile.floor;
    }
    static float Bits(std::uint32_t bits) {
        float f = 0;
        std::memcpy(&f, &bits, 4);
        return f;
    }
};

inline ReadBack ReadTile(const TileFiles& f) {
    ReadBack rb;
    EXPECT_TRUE(tilvane::ReadTerrainFile(f.terrain, rb.tile)) << rb.tile.problem;
    rb.n = rb.tile.gridCount;
    const auto bytes = terrain_test::ReadBytes(f.height);
    EXPECT_EQ(bytes.size(), std::size_t(rb.n) * rb.n * 2);
    for (std::size_t k = 0; k + 1 < bytes.size(); k += 2)
        rb.raw.push_back(std::uint16_t(bytes[k] | bytes[k + 1] << 8));
    return rb;
}

}  // namespace writer_test
