// A small generated route for the renderer's tests and benchmark: the demo's alpine
// landscape cut into standard tiles with ".t" files whose patches carry the textures of
// their height band, a lake with the water overlay, and a spread of quarter turns,
// mirrors and repeated (non-standard) mappings so that both blitters draw.
#pragma once

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <numbers>
#include <string>

#include "editor/model/heights/shade_palette.h"
#include "editor/model/terrain/tile_list.h"
#include "editor/model/textures/texture_mapping.h"
#include "editor/model/textures/texture_record.h"
#include "editor/model/view/map_draw_settings.h"
#include "editor/model/view/view_transform.h"
#include "tests/support/temp_folder.h"
#include "tools/fixtures/installation/msts_installation.h"
#include "tools/fixtures/installation/terrain_file_writer.h"

namespace render_test {

namespace fs = std::filesystem;

// Water stands this much above the landscape's lake surface, so the lake shows.
inline constexpr double kWaterAboveLake = 3.0;

// The patch's mapping by its index: mostly plain, some turned or mirrored, some showing
// the texture twice across (which only the per-pixel mapping draws).
inline void VaryMapping(int index, fixtures::TerrainPatchLayout& p) {
    const float q = 0.0625f;
    float sx = q, sy = q, rotation = 0;
    switch (index % 11) {
    case 3:
        rotation = float(std::numbers::pi / 2);
        break;
    case 5:
        rotation = float(std::numbers::pi);
        break;
    case 7:
        rotation = float(-std::numbers::pi / 2);
        break;
    case 8:
        sx = -q;
        break;
    case 9:
        sy = 2 * q;
        sx = 2 * q;
        break;  // repeats
    case 10:
        rotation = 0.3f;
        break;  // a slanted texture
    default:
        break;
    }
    tilvane::Matrix4 m;
    const float uv[2] = {0, 0};
    tilvane::ComposeTextureMatrix(&m, uv, sx, sy, 0, 0, rotation, nullptr);
    p.matrix = {float(tilvane::TexEntry(m, 0, 0)), float(tilvane::TexEntry(m, 0, 1)),
                float(tilvane::TexEntry(m, 1, 0)), float(tilvane::TexEntry(m, 1, 1))};
}

inline fixtures::TerrainFileWriter RouteTerrainWriter(bool varyMappings) {
    return [varyMappings](const fs::path& folder, const fixtures::TileSamples& tile,
                          std::string& error) {
        fixtures::TerrainFileLayout fixture = fixtures::TerrainFileLayoutForTile(
            tile, {"demo_grass.ace", "demo_rock.ace", "demo_snow.ace"}, 1300, 2900);
        const double water = 1390.0 + kWaterAboveLake;
        fixture.waterLevel =
            std::array<float, 4>{float(water), float(water), float(water), float(water)};
        const int n = fixture.patchesPerSide, per = tile.gridCount / n;
        for (int i = 0; i < n * n; ++i) {
            fixtures::TerrainPatchLayout& p = fixture.patches[std::size_t(i)];
            double lowest = 1e9;
            for (int r = (i / n) * per; r < (i / n + 1) * per; ++r)
                for (int c = (i % n) * per; c < (i % n + 1) * per; ++c)
                    lowest = std::min(lowest, tile.Elevation(c, r));
            if (lowest < water) p.flags |= 0xFF000000u;
            if (varyMappings) VaryMapping(i, p);
        }
        return fixtures::WriteTerrainFile(folder / (tile.name + ".t"), fixture, error);
    };
}

class RenderRoute {
public:
    // The demo route's place and size; false with `error` set when it cannot be built.
    bool Build(std::string& error, int tilesEast = 2, int tilesNorth = 2, int textureSide = 32,
               bool varyMappings = true) {
        fixtures::InstallationOptions o = fixtures::DemoInstallationOptions();
        o.tilesEast = tilesEast;
        o.tilesNorth = tilesNorth;
        o.distantMountains = false;
        o.textureSide = textureSide;
        o.terrainFiles = RouteTerrainWriter(varyMappings);
        if (!fixtures::BuildInstallation(root_.path(), o, installation, error)) return false;
        // The extent grows from an empty one.
        minX = minZ = std::numeric_limits<int>::max();
        maxX = maxZ = std::numeric_limits<int>::min();
        if (tiles.Load(installation.routeFolder / "tiles", minX, minZ, maxX, maxZ, textures) != 1) {
            error = "the tile list did not load";
            return false;
        }
        palette =
            tilvane::BuildShadePalette(tilvane::kDefaultSunAzimuth, tilvane::kDefaultSunAngle);
        return true;
    }

    // The whole route at `mpp`, its north-west corner at pixel (0, 0), as the map view
    // sets it up.
    tilvane::ViewTransform View(double mpp) const {
        tilvane::ViewTransform v;
        v.metresPerPixel = mpp;
        v.originX = -minX * 2048.0 / mpp;
        v.originZ = -minZ * 2048.0 / mpp;
        v.windowHeight = int((maxZ - minZ) * 2048.0 / mpp);
        return v;
    }
    int Width(double mpp) const { return int((maxX - minX) * 2048.0 / mpp); }
    int Height(double mpp) const { return int((maxZ - minZ) * 2048.0 / mpp); }

    fixtures::Installation installation;
    tilvane::CTextureList textures;
    tilvane::CTileList tiles;
    int minX = 0, minZ = 0, maxX = 0, maxZ = 0;
    tilvane::ShadePalette palette;

private:
    test_support::TempFolder root_{"tile_renderer"};
};

// Every terrain layer on, in the texture editor's colours.
inline tilvane::MapDrawSettings AllTerrainLayers() {
    tilvane::MapDrawSettings s;
    for (int layer : {tilvane::kLayerTileBorders, tilvane::kLayerSubtileGrid,
                      tilvane::kLayerTerrainTextures, tilvane::kLayerTerrainRelief,
                      tilvane::kLayerWater, tilvane::kLayerMarkers, tilvane::kLayerMarkerNames})
        s.show[std::size_t(layer)] = true;
    s.colors[tilvane::kColorTileBorders] = 0xFF0000;  // blue
    s.colors[tilvane::kColorWater] = 0xD0E040;
    s.colors[tilvane::kColorMarkerEdges] = 0x000000;
    s.colors[tilvane::kColorMarkerCenters] = 0xFFFFFF;
    s.colors[tilvane::kColorMarkerText] = 0xFFFFFF;
    s.colors[tilvane::kColorMarkerTextShadows] = 0x000000;
    return s;
}

}  // namespace render_test
