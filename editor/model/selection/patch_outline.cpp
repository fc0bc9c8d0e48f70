// Patch squares on the screen and the selection's outlines.
#include <cstdint>

#include "editor/model/selection/patch_selection.h"
#include "editor/model/terrain/terrain_tile.h"

namespace tilvane {

// Column c and row r come from the index; the 64-bit products keep p·c from overflowing, and
// square c's right edge uses the same formula as square c+1's left edge, so neighbours meet
// without gaps. For p = 100, n = 3 and index 4: c = 1, r = 1, so x runs from left+33 to left+66.
plat::Rect PatchScreenRect(const plat::Point& tileTopLeft, int tileSidePixels, int n, int index) {
    // Clamping n to at least 1 keeps the divisions below from dividing by zero.
    if (n < 1) n = 1;
    const std::int64_t p = tileSidePixels, c = index % n, r = index / n;
    return {int(tileTopLeft.x + p * c / n), int(tileTopLeft.y + p * r / n),
            int(tileTopLeft.x + p * (c + 1) / n), int(tileTopLeft.y + p * (r + 1) / n)};
}

void DrawPatchOutline(const CTerrainTile& tile, int index, const DRect& visible, plat::Canvas& dc,
                      const ViewTransform& view, const MapDrawSettings& settings) {
    if (!view.Usable()) return;
    DRect overlap;
    if (DRect::Intersect(overlap, tile.GetWorldRect(), visible) != 1) return;
    const plat::Rect tileRect = WorldRectToScreen(tile.GetWorldRect(), view);
    const plat::Rect r = PatchScreenRect(
        {tileRect.left, tileRect.top}, TileSidePixels(tile.size, view), tile.patchesPerSide, index);
    const plat::Pen old = dc.SetPen(plat::Pen::Solid(settings.Color(kColorSelectionBorders)));
    // Five points, the last repeating the first, so the polyline closes the square.
    const plat::Point outline[] = {{r.left, r.top},
                                   {r.right, r.top},
                                   {r.right, r.bottom},
                                   {r.left, r.bottom},
                                   {r.left, r.top}};
    dc.Polyline(outline);
    dc.SetPen(old);
}

}  // namespace tilvane
