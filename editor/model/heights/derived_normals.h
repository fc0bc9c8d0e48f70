// Shading indices worked out from a tile's heights, for a tile whose "_n.raw" is gone.
//
// MSTS rebuilds a tile's shading file on its next start after a terrain generator has
// written new heights and deleted the old one; MSTS does not run here, so the editor
// derives the indices itself, in memory, and draws the tile with them. Nothing is
// written: the route keeps the files it had.
#pragma once

#include <cstdint>
#include <span>

namespace tilvane {

// One index per sample of the gridCount × gridCount `heights` (row 0 north, column 0
// west; metres = sample × scale + a floor, which cancels out), `spacing` metres apart:
// the hill-shade palette entry nearest the surface normal at the sample. The slope is
// taken across the sample's two neighbours, or between the sample and its one neighbour
// on the tile's edges, since the tiles beside it need not be loaded. `out` holds
// gridCount² entries.
void DeriveNormalIndices(std::span<const std::uint16_t> heights, int gridCount, double spacing,
                         double scale, std::span<std::uint8_t> out);

}  // namespace tilvane
