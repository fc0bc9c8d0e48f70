// A set of selected terrain patches, possibly on several tiles: per tile the patch
// indices, each optionally with a saved copy of the patch's texture state, and the
// bounding world rectangle of everything added since the last clear. The route keeps one
// as the user's selection; the document keeps another as the patch clipboard.
//
// Tiles are listed newest first and so are the entries of a tile; iteration follows that
// order. A tile is listed only while it has entries, and a (tile, patch) pair occurs at
// most once. The bounds only grow until Clear.
#pragma once

#include <list>
#include <memory>

#include "editor/model/geometry/drect.h"
#include "editor/model/textures/texture_mapping.h"
#include "editor/model/view/map_draw_settings.h"
#include "editor/model/view/view_transform.h"
#include "platform/canvas.h"

namespace tilvane {

class CTerrainTile;
class CTextureRecord;

struct PatchTextureState {
    float u = 0;
    float v = 0;
    TextureMatrix matrix;
    CTextureRecord* texture = nullptr;  // the main texture (slot 0 of the patch's shader)
};

struct PatchSelectionEntry {
    CTerrainTile* tile = nullptr;
    int patchIndex = 0;
    std::unique_ptr<PatchTextureState> savedState;  // null when none was saved
};

struct PatchSelectionTile {
    CTerrainTile* tile = nullptr;
    std::list<PatchSelectionEntry> entries;  // newest first
};

class CPatchSelection {
public:
    CPatchSelection() = default;
    CPatchSelection(const CPatchSelection&) = delete;
    CPatchSelection& operator=(const CPatchSelection&) = delete;

    // Empty bounds, no tiles.
    void Init() { Clear(); }

    // The patch's world rectangle when selected, else an empty one.
    DRect FindPatch(const CTerrainTile* tile, int index) const;
    // Adds the pair and widens the bounds: the patch's rectangle, or an empty one when it
    // was selected already (or is no patch of the tile).
    DRect AddPatch(CTerrainTile* tile, int index);
    // Removes the pair with its saved state: the patch's rectangle, or an empty one when
    // it was not selected. The bounds stay.
    DRect RemovePatch(const CTerrainTile* tile, int index);
    DRect TogglePatch(CTerrainTile* tile, int index);
    // Frees everything; answers the bounds as they were and empties them.
    DRect Clear();

    bool HasPatches() const { return !tiles_.empty(); }
    const DRect& Bounds() const { return bounds_; }
    const std::list<PatchSelectionTile>& Tiles() const { return tiles_; }

    // Iteration over every pair: each call answers the pair's patch rectangle; past the
    // last pair the tile is null, the index 0 and the rectangle empty. Removing pairs
    // while iterating is safe: the iteration goes on with the pair after the removed one.
    DRect First(CTerrainTile*& tile, int& index);
    DRect Next(CTerrainTile*& tile, int& index);

    // The selected patch's present U, V, matrix and main texture; false when the pair
    // is not selected.
    bool GetCurrentState(const CTerrainTile* tile, int index, PatchTextureState& out) const;
    // Stores a copy with the selected pair (replacing an earlier one); false when the
    // pair is not selected.
    bool SaveState(const CTerrainTile* tile, int index, const PatchTextureState& state);
    // The saved copy; false when the pair is not selected or has none.
    bool GetSavedState(const CTerrainTile* tile, int index, PatchTextureState& out) const;

    // This set becomes the source's pairs, each with the source patch's present state
    // saved; always true. Copying a set onto itself keeps its pairs.
    bool CopyFrom(const CPatchSelection& source);

    // The outline of every selected patch (see DrawPatchOutline).
    void DrawOutlines(const DRect& visible, plat::Canvas& dc, const ViewTransform& view,
                      const MapDrawSettings& settings) const;

private:
    using TileIt = std::list<PatchSelectionTile>::iterator;
    using EntryIt = std::list<PatchSelectionEntry>::iterator;

    PatchSelectionEntry* Find(const CTerrainTile* tile, int index);
    const PatchSelectionEntry* Find(const CTerrainTile* tile, int index) const;
    DRect Answer(CTerrainTile*& tile, int& index);

    DRect bounds_{};
    std::list<PatchSelectionTile> tiles_;  // newest first
    // The pair that Next answers: tile and entry, tileCursor_ == end() when done.
    TileIt tileCursor_ = tiles_.end();
    EntryIt entryCursor_{};
};

// The closed outline of one patch in the "Selection Borders" colour, when the tile meets
// `visible`; the canvas's pen is restored afterwards.
void DrawPatchOutline(const CTerrainTile& tile, int index, const DRect& visible, plat::Canvas& dc,
                      const ViewTransform& view, const MapDrawSettings& settings);

// The patch's screen square: left + p·c/n to left + p·(c+1)/n across and top + p·r/n to
// top + p·(r+1)/n down, p being the tile's side in pixels (integer arithmetic).
plat::Rect PatchScreenRect(const plat::Point& tileTopLeft, int tileSidePixels, int n, int index);

}  // namespace tilvane
