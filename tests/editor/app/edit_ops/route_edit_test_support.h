// A small route for the edit-operation tests: tiles made by the fixture writer (which
// shares no code with the editor's reader and writer) and read by the editor's reader,
// with the parts the edit operations are given.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/app/edit_ops/route_edit_ops.h"
#include "editor/model/selection/patch_selection.h"
#include "editor/model/terrain/terrain_file_reader.h"
#include "editor/model/terrain/terrain_file_writer.h"
#include "editor/model/terrain/terrain_tile.h"
#include "editor/model/terrain/tile_list.h"
#include "editor/model/textures/texture_record.h"
#include "tools/fixtures/installation/terrain_file_writer.h"

namespace route_edit_test {

using namespace tilvane;

// A texture name of `count` repeated letters and ".ace". Built step by step: GCC 12
// warns falsely about the bounds of a temporary string joined with "+" here.
inline std::string AceName(std::size_t count, char letter) {
    std::string name(count, letter);
    name.append(".ace");
    return name;
}

// A tile from a fixture spec, its slots bound to the route's records.
inline CTerrainTile ReadTile(const fixtures::TerrainFileLayout& spec, CTextureList& textures,
                             int x = 0, int z = 0) {
    CTerrainTile tile;
    const std::vector<std::uint8_t> bytes = fixtures::EncodeTerrainFile(spec);
    EXPECT_TRUE(ParseTerrainFile(bytes.data(), bytes.size(), tile)) << tile.problem;
    tile.x = x;
    tile.z = z;
    tile.size = 1;
    tile.tileName =
        std::string("t").append(std::to_string(x)).append("_").append(std::to_string(z));
    tile.fileName = tile.tileName + "_y.raw";
    BindTextureRecords(tile, textures);
    return tile;
}

// As a sample load counts them: one use of every slot's record.
inline void MarkLoaded(CTerrainTile& tile) {
    for (TerrainShader& s : tile.shaders)
        for (TextureSlot& slot : s.slots)
            if (slot.record) ++slot.record->useCount;
    tile.loaded = true;
}

// A spec whose patches use the given textures (indices into spec.textures) in turn.
inline fixtures::TerrainFileLayout FileLayout(int patchesPerSide, std::vector<std::string> textures,
                                              std::vector<int> pattern) {
    fixtures::TerrainFileLayout spec;
    spec.patchesPerSide = patchesPerSide;
    spec.textures = std::move(textures);
    const int n = patchesPerSide * patchesPerSide;
    for (int i = 0; i < n; ++i) {
        fixtures::TerrainPatchLayout p;
        p.texture = pattern[std::size_t(i) % pattern.size()];
        spec.patches.push_back(p);
    }
    return spec;
}

// The parts of a route as the document will hold them.
struct Route {
    CTileList tiles;
    CTileList distantTiles;
    CPatchSelection selection;
    CTextureList textures;
    int season = 0;
    std::filesystem::path folder;
    bool modified = false;
    int modifiedCalls = 0;

    RouteEditParts Parts() {
        return RouteEditParts{tiles,
                              distantTiles,
                              selection,
                              textures,
                              season,
                              folder,
                              [this](bool m) {
                                  modified = m;
                                  ++modifiedCalls;
                              },
                              [this] { return modified; }};
    }

    // Reserves room so that tiles keep their addresses while tests add them.
    Route() {
        tiles.tiles.reserve(8);
        distantTiles.tiles.reserve(8);
    }

    CTerrainTile& AddTile(const fixtures::TerrainFileLayout& spec, int x = 0, int z = 0) {
        CTileList& list = spec.patchesPerSide == 16 ? tiles : distantTiles;
        list.tiles.push_back(ReadTile(spec, textures, x, z));
        return list.tiles.back();
    }
};

inline std::vector<std::string> ShaderNames(const CTerrainTile& tile) {
    std::vector<std::string> names;
    for (const TerrainShader& s : tile.shaders) names.push_back(s.name.utf8);
    return names;
}

inline std::vector<std::string> MainTextures(const CTerrainTile& tile) {
    std::vector<std::string> names;
    for (const TerrainShader& s : tile.shaders)
        names.push_back(s.slots.empty() ? "" : s.slots[0].fileName.utf8);
    return names;
}

}  // namespace route_edit_test
