/*
 * Draws terrain tiles into a canvas. DrawTileList walks a tile list, releases the textures of
 * loaded tiles that lie far outside the update rectangle, and hands each tile that meets it to
 * DrawTerrainTile. DrawTerrainTile works out the tile's screen square and its visible part, loads
 * the tile's samples if needed, and composes the patch textures into a bitmap the size of that
 * visible part. It then copies that bitmap to the target and draws water, grid and border straight
 * onto the target. One scratch bitmap, passed through the context, is reused by every tile of a
 * list draw.
 */
#include "editor/model/drawing/tile_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "editor/model/drawing/patch_blitter.h"
#include "editor/model/drawing/water_overlay.h"
#include "editor/model/heights/height_samples.h"
#include "editor/model/selection/patch_selection.h"
#include "editor/model/terrain/terrain_tile.h"
#include "editor/model/terrain/tile_list.h"
#include "editor/model/textures/texture_record.h"
#include "platform/files.h"

namespace tilvane {

namespace {

// A rectangle of no width or height still counts as the pixel it stands on.
plat::Rect AtLeastOnePixel(plat::Rect r) {
    // Example: {5, 5, 5, 9} becomes {5, 5, 6, 9}, so a tile thinner than a pixel at a far zoom is
    // still tested and drawn.
    if (r.right - r.left < 1) r.right = r.left + 1;
    if (r.bottom - r.top < 1) r.bottom = r.top + 1;
    return r;
}

// Two rectangles meet when their overlap is not empty, as plat::Rect judges emptiness.
bool Meets(const plat::Rect& a, const plat::Rect& b) {
    return !a.Intersect(b).IsEmpty();
}

bool SamplesUsable(const CTerrainTile& tile) {
    // The product is taken in size_t so a large grid count cannot overflow int. ReliefShading
    // indexes normals as gridCount × row + column, so both vectors must hold gridCount² entries,
    // e.g. 289 for a grid of 17.
    const std::size_t count = std::size_t(tile.gridCount) * std::size_t(tile.gridCount);
    return tile.loaded && tile.gridCount > 0 && tile.heights.size() == count &&
           tile.normals.size() == count;
}

// Calls the callback with true when constructed and with false when destroyed, so the cursor is
// turned back even when LoadSamples fails and the draw returns early.
class WaitCursor {
public:
    explicit WaitCursor(const std::function<void(bool)>& show) : show_(show) {
        if (show_) show_(true);
    }
    ~WaitCursor() {
        if (show_) show_(false);
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    // A reference, so the callback must outlive this object; in DrawTerrainTile it is the
    // context's own member.
    const std::function<void(bool)>& show_;
};

// The white cross of a patch whose texture could not be brought in at all.
void DrawCross(plat::PixelBuffer& bitmap, const plat::Rect& patch) {
    plat::Canvas dc(bitmap);
    dc.SetPen(plat::Pen::Solid(plat::Rgb(255, 255, 255)));
    dc.MoveTo({patch.left, patch.top});
    dc.LineTo({patch.right, patch.bottom});
    // The second diagonal runs from right - 1 to left - 1, which mirrors the first across the
    // patch's columns.
    dc.MoveTo({patch.right - 1, patch.top});
    dc.LineTo({patch.left - 1, patch.bottom});
}

// The texture stretched to side × side, rebuilt only when the side changed.
const plat::PixelBuffer* ScaledTexture(CTextureRecord& record, int season, int side) {
    plat::PixelBuffer& scaled = record.scaledBitmap[season];
    // The cache is rebuilt when either the recorded side or the buffer's real size differs, so a
    // buffer changed elsewhere is not reused at the wrong size.
    if (record.cachedWidth[season] != side || scaled.Width() != side || scaled.Height() != side) {
        const plat::PixelBuffer& full = record.bitmap[season];
        // A failed allocation returns null, and the caller then skips the patch.
        if (!scaled.Reset(side, side)) return nullptr;
        plat::Canvas dc(scaled);
        dc.StretchCopy({0, 0, side, side}, full, {0, 0, full.Width(), full.Height()});
        record.cachedWidth[season] = side;
        record.cachedHeight[season] = side;
    }
    // The pointer refers into the record and stays valid until the next rebuild for this season.
    return &scaled;
}

struct TileLayout {
    plat::Rect screen;  // left, top, left + p, top + p
    int side = 0;       // p
    int n = 1;          // patches a side
    // From PatchSidePixels, so it can exceed side / n by a pixel and neighbouring patches overlap.
    int patchSide = 1;
};

void ComposePatches(CTerrainTile& tile, const TileLayout& layout, const plat::Rect& clip,
                    plat::PixelBuffer& bitmap, const TileDrawContext& context) {
    // Any season other than snow draws the summer textures.
    const int season = context.season == kSeasonSnow ? kSeasonSnow : kSeasonSummer;
    // Tells the relief shading which tile pixel is bitmap pixel (0, 0).
    const plat::Point clipOffset{clip.left - layout.screen.left, clip.top - layout.screen.top};
    ReliefShading relief;
    if (context.settings.Shows(kLayerTerrainRelief))
        relief = ReliefShading::ForTile(tile.normals, tile.gridCount, context.shadePalette,
                                        layout.side, clipOffset, bitmap.Width(), bitmap.Height());
    std::filesystem::path textureFolder;  // resolved when a texture first needs loading
    // Both the patch grid and the patch vector bound the loop, so a tile with fewer patches than
    // n² is drawn without reading past the vector.
    const int count = std::min<int>(layout.n * layout.n, int(tile.patches.size()));
    for (int index = 0; index < count; ++index) {
        const plat::Rect square =
            PatchScreenRect({layout.screen.left, layout.screen.top}, layout.side, layout.n, index);
        // The rectangle takes patchSide rather than the square's own width, so every patch is
        // drawn at the same size.
        const plat::Rect patchRect{square.left, square.top, square.left + layout.patchSide,
                                   square.top + layout.patchSide};
        if (!Meets(patchRect, clip)) continue;
        // Bitmap pixel (0, 0) is the clip's top left, so px and py are negative for a patch that
        // starts above or left of the clip; the blitters write only the part inside.
        const int px = patchRect.left - clip.left, py = patchRect.top - clip.top;
        CTextureRecord* record = tile.PatchTexture(index);
        // A load is tried only for a texture never loaded; the folder is resolved once per tile
        // and only when a load is needed.
        if (record && record->status[season] == kTextureNotLoaded) {
            if (textureFolder.empty())
                textureFolder = plat::ResolvePath(
                    context.routeFolder, season == kSeasonSnow ? "terrtex/snow" : "terrtex");
            LoadAceTexture(textureFolder, *record, season);
        }
        // After a load attempt, a status still at kTextureNotLoaded is treated like a patch with
        // no texture.
        if (!record || record->status[season] == kTextureNotLoaded) {
            DrawCross(bitmap, {px, py, px + layout.patchSide, py + layout.patchSide});
            continue;
        }
        if (!(record->status[season] & kTextureLoaded) ||
            layout.patchSide >= kMaxTexturedPatchSide || record->bitmap[season].Empty())
            continue;  // missing texture or a patch too large to texture: stays black
        const TerrainPatch& patch = tile.patches[std::size_t(index)];
        // Standard mappings use the cached stretched copy with a turn and two mirror signs.
        // Example: a tile of 128 pixels with 8 patches gives 16 × 16 copies. Every other mapping
        // samples the full texture through the patch's matrix.
        if (patch.standardMapping) {
            const plat::PixelBuffer* scaled = ScaledTexture(*record, season, layout.patchSide);
            if (!scaled) continue;
            BlitPatchTexture(*scaled, bitmap, RotationCode(patch.rotation),
                             patch.scaleX < 0 ? -1 : 1, patch.scaleY < 0 ? -1 : 1, px, py, relief);
        } else {
            BlitPatchTextureMapped(record->bitmap[season], bitmap, layout.patchSide,
                                   layout.patchSide, px, py, patch, relief);
        }
    }
}

void DrawGridAndBorder(const TileLayout& layout, const TileDrawContext& context) {
    plat::Canvas& dc = *context.target;
    const plat::Rect& s = layout.screen;
    const plat::Pen oldPen = dc.SetPen(plat::Pen::Solid(context.settings.Color(kColorTileBorders)));
    if (context.settings.Shows(kLayerSubtileGrid)) {
        // Invert mode keeps the grid visible on any texture; the old mode is restored before the
        // border is drawn.
        const plat::DrawMode oldMode = dc.SetDrawMode(plat::DrawMode::Invert);
        for (int i = 0; i < layout.n; ++i) {
            const int at = int(std::int64_t(layout.side) * i / layout.n);
            dc.MoveTo({s.left, s.top + at});
            dc.LineTo({s.right, s.top + at});
            dc.MoveTo({s.left + at, s.top});
            dc.LineTo({s.left + at, s.bottom});
        }
        dc.SetDrawMode(oldMode);
    }
    if (context.settings.Shows(kLayerTileBorders)) {
        // Closed, so that every tile shows its whole border whichever neighbour is
        // drawn after it and covers the shared edge.
        const plat::Point outline[] = {{s.left, s.top},
                                       {s.right, s.top},
                                       {s.right, s.bottom},
                                       {s.left, s.bottom},
                                       {s.left, s.top}};
        dc.Polyline(outline);
    }
    // Restores the caller's pen so later drawing on the target is unaffected.
    dc.SetPen(oldPen);
}

}  // namespace

int PatchSidePixels(int tileSide, int n) {
    if (n < 1) n = 1;
    // Examples: 128 / 8 = 16 exactly gives 16; 130 / 8 = 16.25 gives 17; 1 / 8 = 0.125 gives 1.
    // The 0.0001 tolerance keeps floating error on an exact quotient from adding a pixel, and
    // max(1, …) covers a side of 0.
    const double exact = double(tileSide) / n;
    const double whole = std::floor(exact);
    return std::max(1, int(exact - whole > 0.0001 ? whole + 1 : whole));
}

plat::Rect TileScreenRect(const CTerrainTile& tile, const ViewTransform& view) {
    const plat::Rect r = WorldRectToScreen(tile.GetWorldRect(), view);
    const std::int64_t p = TileSidePixels(tile.size, view);
    // Start plus side is summed in 64 bits and capped at INT32_MAX so a huge zoom cannot overflow.
    // Width and height both come from p, so the result is square.
    auto end = [p](int start) { return int(std::min<std::int64_t>(start + p, INT32_MAX)); };
    return {r.left, r.top, end(r.left), end(r.top)};
}

void DrawTerrainTile(CTerrainTile& tile, const TileDrawContext& context) {
    if (!context.target || !context.view || !context.view->Usable()) return;
    const ViewTransform& view = *context.view;
    TileLayout layout;
    layout.screen = TileScreenRect(tile, view);
    layout.side = layout.screen.Width();
    layout.n = std::max(1, tile.patchesPerSide);
    // The tile is narrower than a pixel, and there is nothing to compose.
    if (layout.side < 1) return;
    layout.patchSide = PatchSidePixels(layout.side, layout.n);

    plat::Rect clip = layout.screen.Intersect(context.update);
    if (clip.IsEmpty()) return;
    clip = AtLeastOnePixel(clip);

    // The wait cursor is shown only while samples load. A failed load returns and leaves the tile
    // unloaded, so the next paint tries again.
    if (!tile.loaded) {
        WaitCursor wait(context.showWaitCursor);
        if (!LoadSamples(tile, context.routeFolder, context.season)) return;
    }
    // A tile can be marked loaded yet hold samples of the wrong size; such a tile is not drawn.
    if (!SamplesUsable(tile)) return;

    plat::PixelBuffer privateBitmap;
    plat::PixelBuffer& bitmap = context.tileBitmap ? *context.tileBitmap : privateBitmap;
    // The bitmap covers only the clip, which is why ComposePatches subtracts clip.left and
    // clip.top and the copy below places it at the clip's corner.
    if (!bitmap.Reset(clip.Width(), clip.Height())) return;
    ComposePatches(tile, layout, clip, bitmap, context);
    context.target->CopyRect({clip.left, clip.top}, bitmap,
                             {0, 0, bitmap.Width(), bitmap.Height()});

    // Water and grid go onto the target after the copy, so the copy does not paint over them.
    if (context.settings.Shows(kLayerWater) && context.tiles)
        DrawWaterOverlay(tile, layout.screen, layout.n, context.update, *context.tiles, view,
                         context.settings.Color(kColorWater), *context.target);
    if (context.editorMode == kEditorModeTextures) DrawGridAndBorder(layout, context);
}

void DrawTileList(CTileList& list, const TileDrawContext& context) {
    if (!context.target || !context.view || !context.view->Usable()) return;
    const ViewTransform& view = *context.view;
    // A copy, so the caller's context is untouched while tiles points at this list and the tiles
    // share one scratch bitmap. That bitmap lives in this frame and is valid only for this call.
    TileDrawContext own = context;
    own.tiles = &list;
    plat::PixelBuffer shared;
    if (!own.tileBitmap) own.tileBitmap = &shared;

    // Example: at 8 m/pixel the margin is 1280 pixels. The cap at 2^29 keeps a tiny metresPerPixel
    // from overflowing int.
    const double exactMargin = std::trunc(kUnloadMarginMetres / view.metresPerPixel);
    const int margin = int(std::min(exactMargin, double(1 << 29)));
    const plat::Rect& u = context.update;
    // Each edge is moved in 64 bits and clamped to the int range, so an update rectangle near the
    // limits still inflates.
    const plat::Rect inflated{
        int(std::max<std::int64_t>(std::int64_t(u.left) - margin, INT32_MIN)),
        int(std::max<std::int64_t>(std::int64_t(u.top) - margin, INT32_MIN)),
        int(std::min<std::int64_t>(std::int64_t(u.right) + margin, INT32_MAX)),
        int(std::min<std::int64_t>(std::int64_t(u.bottom) + margin, INT32_MAX))};

    plat::Canvas& dc = *context.target;
    const plat::Rect oldClip = dc.Clip();
    // Cut to the update rectangle for the whole loop and restored after it.
    dc.SetClip(oldClip.Intersect(u));
    for (CTerrainTile& tile : list.tiles) {
        const plat::Rect screen = AtLeastOnePixel(WorldRectToScreen(tile.GetWorldRect(), view));
        // Three cases. A tile beyond the margin has its textures released. A tile meeting the
        // update rectangle is drawn. A tile in between keeps its state, so a tile just out of view
        // keeps its textures.
        if (!Meets(screen, inflated)) {
            if (tile.loaded) ReleaseTileTextures(tile);
        } else if (Meets(screen, u)) {
            DrawTerrainTile(tile, own);
        }
    }
    dc.SetClip(oldClip);
}

}  // namespace tilvane
