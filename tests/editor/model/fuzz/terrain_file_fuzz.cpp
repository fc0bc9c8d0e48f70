// libFuzzer target over the terrain file reader: any bytes as a ".t" file. Sanitizers
// catch reads outside the input; the checks below catch a tile accepted in a state the
// rest of the editor cannot use, a write that does not read back as written, and a file
// that the damage rules shared with the terrain generator judge otherwise than the reader.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "editor/model/terrain/terrain_file_reader.h"
#include "editor/model/terrain/terrain_file_writer.h"
#include "msts/terrain_file_check.h"

namespace {

using namespace tilvane;

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CTerrainTile tile;
    const bool parsed = ParseTerrainFile(data, size, tile);
    // The terrain generator refuses exactly the files the reader refuses.
    Check(msts::IsReadableTerrainFile({data, size}) == parsed);
    if (!parsed) {
        Check(!tile.readable && !tile.problem.empty());
        Check(tile.patches.empty() && tile.shaders.empty());
        return 0;
    }
    const int n = tile.patchesPerSide;
    Check(n >= 1 && n <= kMaxPatchesPerSide);
    Check(tile.patches.size() == std::size_t(n) * std::size_t(n));
    Check(tile.gridCount >= kMinGridCount && tile.gridCount <= kMaxGridCount);
    Check(!tile.IsStandard() || tile.ShaderCount() % 2 == 0);
    for (const TerrainPatch& p : tile.patches)
        Check(p.shaderIndex >= 0 && p.shaderIndex < tile.ShaderCount());

    const std::vector<std::uint8_t> written = EncodeTerrainFile(tile);
    CTerrainTile again;
    Check(ParseTerrainFile(written.data(), written.size(), again));
    Check(EncodeTerrainFile(again) == written);

    // The model's own operations on what was accepted.
    for (int i = 0; i < n * n; ++i) {
        (void)tile.GetPatchRect(i);
        (void)tile.PatchTexture(i);
    }
    tile.CountTextureUses("grass.ace");
    tile.patches[0].shaderIndex = 0;
    tile.DropUnusedShaders();
    for (const TerrainPatch& p : tile.patches)
        Check(p.shaderIndex >= 0 && p.shaderIndex < tile.ShaderCount());
    return 0;
}
