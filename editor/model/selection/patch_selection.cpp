/*
 * Keeps the selection as a list of tiles, each with a list of entries, plus bounds that grow with
 * every add. Find is the lookup most members go through. AddPatch, RemovePatch and TogglePatch
 * change the lists, and First and Next walk them with two cursors that RemovePatch moves forward
 * when it erases what they stand on. A saved texture state belongs to its entry and is freed with
 * it.
 */
#include "editor/model/selection/patch_selection.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "editor/model/terrain/terrain_tile.h"

namespace tilvane {

namespace {

bool IsPatchOf(const CTerrainTile* tile, int index) {
    return tile && index >= 0 && std::size_t(index) < tile->patches.size();
}

DRect EmptyRect() {
    return DRect{};
}

}  // namespace

PatchSelectionEntry* CPatchSelection::Find(const CTerrainTile* tile, int index) {
    for (PatchSelectionTile& t : tiles_) {
        if (t.tile != tile) continue;
        for (PatchSelectionEntry& e : t.entries)
            if (e.patchIndex == index) return &e;
        // A tile occurs at most once in tiles_, so the search ends at the first matching tile.
        return nullptr;
    }
    return nullptr;
}

const PatchSelectionEntry* CPatchSelection::Find(const CTerrainTile* tile, int index) const {
    return const_cast<CPatchSelection*>(this)->Find(tile, index);
}

DRect CPatchSelection::FindPatch(const CTerrainTile* tile, int index) const {
    return Find(tile, index) ? tile->GetPatchRect(index) : EmptyRect();
}

DRect CPatchSelection::AddPatch(CTerrainTile* tile, int index) {
    // Indices outside the tile's patches and pairs already present are refused, so no duplicate
    // enters and the bounds stay unchanged for them.
    if (!IsPatchOf(tile, index) || Find(tile, index)) return EmptyRect();
    auto t = std::find_if(tiles_.begin(), tiles_.end(),
                          [&](const PatchSelectionTile& s) { return s.tile == tile; });
    // A tile seen for the first time goes to the front, keeping the tiles newest first.
    if (t == tiles_.end()) t = tiles_.insert(tiles_.begin(), PatchSelectionTile{tile, {}});
    t->entries.push_front(PatchSelectionEntry{tile, index, nullptr});
    const DRect rect = tile->GetPatchRect(index);
    DRect::Union(bounds_, bounds_, rect);
    return rect;
}

DRect CPatchSelection::RemovePatch(const CTerrainTile* tile, int index) {
    for (auto t = tiles_.begin(); t != tiles_.end(); ++t) {
        if (t->tile != tile) continue;
        auto e = std::find_if(t->entries.begin(), t->entries.end(),
                              [&](const PatchSelectionEntry& s) { return s.patchIndex == index; });
        if (e == t->entries.end()) return EmptyRect();
        // An iteration standing on this pair goes on with the one after it.
        const bool cursorHere = tileCursor_ == t && entryCursor_ == e;
        auto after = t->entries.erase(e);
        if (cursorHere) entryCursor_ = after;
        // An emptied tile is erased, so tiles_ keeps only tiles with entries. A cursor on that
        // tile continues from the next tile's first entry.
        if (t->entries.empty()) {
            const bool cursorOnTile = tileCursor_ == t;
            auto nextTile = tiles_.erase(t);
            if (cursorOnTile) {
                tileCursor_ = nextTile;
                if (tileCursor_ != tiles_.end()) entryCursor_ = tileCursor_->entries.begin();
            }
        } else if (cursorHere && after == t->entries.end()) {
            // The cursor stood on the tile's last entry, so the walk moves to the next tile's
            // first entry.
            ++tileCursor_;
            if (tileCursor_ != tiles_.end()) entryCursor_ = tileCursor_->entries.begin();
        }
        return tile->GetPatchRect(index);
    }
    return EmptyRect();
}

DRect CPatchSelection::TogglePatch(CTerrainTile* tile, int index) {
    return Find(tile, index) ? RemovePatch(tile, index) : AddPatch(tile, index);
}

DRect CPatchSelection::Clear() {
    const DRect old = bounds_;
    tiles_.clear();
    // With the cursor at end, a Next after Clear answers no pair instead of following an erased
    // iterator.
    tileCursor_ = tiles_.end();
    bounds_ = EmptyRect();
    return old;
}

DRect CPatchSelection::Answer(CTerrainTile*& tile, int& index) {
    if (tileCursor_ == tiles_.end()) {
        tile = nullptr;
        index = 0;
        return EmptyRect();
    }
    tile = entryCursor_->tile;
    index = entryCursor_->patchIndex;
    // Stepping past a tile's last entry moves to the next tile's first entry, which exists because
    // listed tiles are never empty.
    if (++entryCursor_ == tileCursor_->entries.end()) {
        ++tileCursor_;
        if (tileCursor_ != tiles_.end()) entryCursor_ = tileCursor_->entries.begin();
    }
    return tile->GetPatchRect(index);
}

DRect CPatchSelection::First(CTerrainTile*& tile, int& index) {
    // First restarts the walk; Next only continues from where the cursors stand.
    tileCursor_ = tiles_.begin();
    if (tileCursor_ != tiles_.end()) entryCursor_ = tileCursor_->entries.begin();
    return Answer(tile, index);
}

DRect CPatchSelection::Next(CTerrainTile*& tile, int& index) {
    return Answer(tile, index);
}

bool CPatchSelection::GetCurrentState(const CTerrainTile* tile, int index,
                                      PatchTextureState& out) const {
    if (!Find(tile, index)) return false;
    // Only AddPatch inserts pairs, and it checks IsPatchOf, so the index lies within
    // tile->patches.
    const TerrainPatch& patch = tile->patches[std::size_t(index)];
    out.u = patch.u;
    out.v = patch.v;
    out.matrix = patch.matrix;
    out.texture = tile->PatchTexture(index);
    return true;
}

bool CPatchSelection::SaveState(const CTerrainTile* tile, int index,
                                const PatchTextureState& state) {
    PatchSelectionEntry* entry = Find(tile, index);
    if (!entry) return false;
    // Any earlier copy is replaced and freed by the unique_ptr.
    entry->savedState = std::make_unique<PatchTextureState>(state);
    return true;
}

bool CPatchSelection::GetSavedState(const CTerrainTile* tile, int index,
                                    PatchTextureState& out) const {
    const PatchSelectionEntry* entry = Find(tile, index);
    if (!entry || !entry->savedState) return false;
    out = *entry->savedState;
    return true;
}

bool CPatchSelection::CopyFrom(const CPatchSelection& source) {
    // Taken first, so that copying a set onto itself does not clear what it reads.
    struct Pair {
        CTerrainTile* tile;
        int index;
        PatchTextureState state;
    };
    std::vector<Pair> pairs;
    for (const PatchSelectionTile& t : source.tiles_)
        for (const PatchSelectionEntry& e : t.entries) {
            Pair p{e.tile, e.patchIndex, {}};
            source.GetCurrentState(e.tile, e.patchIndex, p.state);
            pairs.push_back(p);
        }
    // Each pair is re-added in the source's iteration order, going to the front each time. The
    // copy therefore lists tiles and entries in reverse order, and its bounds are rebuilt from the
    // added patches.
    Clear();
    for (const Pair& p : pairs) {
        AddPatch(p.tile, p.index);
        SaveState(p.tile, p.index, p.state);
    }
    return true;
}

void CPatchSelection::DrawOutlines(const DRect& visible, plat::Canvas& dc,
                                   const ViewTransform& view,
                                   const MapDrawSettings& settings) const {
    // DrawPatchOutline does the visibility test and restores the pen for each patch separately.
    for (const PatchSelectionTile& t : tiles_)
        for (const PatchSelectionEntry& e : t.entries)
            DrawPatchOutline(*e.tile, e.patchIndex, visible, dc, view, settings);
}

}  // namespace tilvane
