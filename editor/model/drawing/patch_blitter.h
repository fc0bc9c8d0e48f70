// The two ways a patch's texture reaches the tile bitmap.
//
// BlitPatchTexture copies a texture already stretched to the patch side, turned by
// quarter turns and mirrored as an orientation code and two signs say: the fast path for
// patches whose mapping is standard. BlitPatchTextureMapped maps every pixel through the
// patch's texture matrix: the path for every other patch. Both write only the part of
// the patch inside the tile bitmap, and both can shade each pixel by the tile's relief.
//
// The mapped path samples the texture at pixel centres, so that for every standard
// mapping it picks exactly the texels of the fast path.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/pixel_buffer.h"
#include "platform/pixel_rect.h"

namespace tilvane {

struct ShadePalette;
struct TerrainPatch;

// Relief shading of one tile bitmap: for its pixel (column, row) the normal sample is
// normals[gridCount × rowSample[row] + columnSample[column]], the sample indices being
// trunc(samples per pixel × (pixel + clip offset)) held inside the grid; the pixel's
// colour bytes become byte × brightness / 256.
struct ReliefShading {
    bool enabled = false;
    const std::uint8_t* normals = nullptr;  // gridCount² indices
    int gridCount = 0;
    const ShadePalette* palette = nullptr;
    std::vector<int> columnSample;  // one per tile bitmap column
    std::vector<int> rowSample;     // one per tile bitmap row

    // Shading for a tile bitmap of the given size whose pixel (0, 0) is pixel
    // `clipOffset` of a tile `tileSide` pixels across. Disabled when any input is
    // missing or does not fit.
    static ReliefShading ForTile(const std::vector<std::uint8_t>& normals, int gridCount,
                                 const ShadePalette* palette, int tileSide, plat::Point clipOffset,
                                 int width, int height);
};

// The orientation code of a standard patch: 0 no turn, 1 a quarter turn, -1 a quarter
// turn the other way, 2 a half turn. The rotation is first brought into (-pi, pi], so
// 3pi/2 draws as -pi/2 and a drag that went round once more draws as it looks.
int RotationCode(double rotation);

// `scaled` is the texture stretched to a square of the patch side; the patch's top left
// lies at (patchX, patchY) of the tile bitmap.
void BlitPatchTexture(const plat::PixelBuffer& scaled, plat::PixelBuffer& tileBitmap, int code,
                      int signX, int signY, int patchX, int patchY, const ReliefShading& relief);

// `texture` at full size; the patch is patchWidth × patchHeight pixels with its top left
// at (patchX, patchY) of the tile bitmap.
void BlitPatchTextureMapped(const plat::PixelBuffer& texture, plat::PixelBuffer& tileBitmap,
                            int patchWidth, int patchHeight, int patchX, int patchY,
                            const TerrainPatch& patch, const ReliefShading& relief);

}  // namespace tilvane
