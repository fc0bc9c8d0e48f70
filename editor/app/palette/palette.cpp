// The palette's layout, selection, keys, commands and painting.
#include "editor/app/palette/palette.h"

#include <algorithm>

#include "editor/app/state/update_hints.h"

namespace tilvane {

// Walks the list in order and places each palette member left to right, one pixel of gap after
// each cell (step = size + 1), wrapping when the next cell would pass the client width. With size
// 128 and width 300, cells land at x 0 and 129; the third needs 3 × 129 = 387 > 300 and opens row
// 1.
std::vector<PaletteCell> LayoutPalette(const CTextureList& textures, int s, int w) {
    std::vector<PaletteCell> out;
    const int step = s + 1;
    int col = 0, row = 0;
    for (const auto& rec : textures.Records()) {
        if (!rec->InPalette()) continue;
        // The s < w test keeps a first cell in a row from wrapping. When the width holds no full
        // cell, the wrap happens after each cell instead (line below), so every member gets its
        // own row and no row is left empty.
        if ((col + 1) * step > w && s < w) {
            ++row;
            col = 0;
        }
        PaletteCell c;
        c.record = rec.get();
        c.col = col;
        c.row = row;
        c.cell = {step * col, step * row, step * col + s, step * row + s};
        c.hit = {step * col, step * row, step * col + step, step * row + step};
        out.push_back(c);
        ++col;
        if (w <= s) {
            ++row;
            col = 0;
        }
    }
    return out;
}

// The number of columns matches the layout's: at least one, else width / step. The height is count
// / perRow + 1 rows, so 5 members at 2 a row give 3 × 129 = 387 pixels.
PaletteScrollSize PaletteScrollSizeFor(int count, int s, int w) {
    const int step = s + 1;
    const int perRow = std::max(1, w / step);
    return {step * perRow, std::max(1, (count / perRow + 1) * step)};
}

PaneHintAction PaneActionForHint(int hint, bool textureEditing) {
    if (!textureEditing) return PaneHintAction::RepaintAll;
    // This range check comes before the switch, so any hint from 10 to 13 is ignored whatever the
    // switch says.
    if (hint >= HintTerrainSetChanged && hint <= HintInvalidateRect) return PaneHintAction::Ignore;
    switch (hint) {
    case HintForwardKeyToMap:
        // Sent by the palette itself; the map view acts on it.
        return PaneHintAction::Ignore;
    case HintPaletteChanged:
        return PaneHintAction::RecalcLayout;
    case kHintRepaintPaletteCell:
        return PaneHintAction::RepaintCell;
    case HintForwardKeyToPalette:
        return PaneHintAction::PaletteKey;
    default:
        return PaneHintAction::RepaintAll;
    }
}

void PaletteController::RecalcLayout() {
    int count = 0;
    for (const auto& rec : textures_.Records()) count += rec->InPalette() ? 1 : 0;
    host_.SetScrollSizes(PaletteScrollSizeFor(count, cellSize_, clientWidth_));
}

void PaletteController::RepaintRecord(const CTextureRecord* record,
                                      const std::vector<PaletteCell>& layout) {
    for (const PaletteCell& c : layout)
        if (c.record == record) host_.RepaintCell(c.cell);
}

// current_ is a reference to the document's pointer, so the assignment changes the document's
// current texture too. The old flag is cleared and its cell repainted first, so that only one
// record ever carries paletteSelected = 1 and its outline is gone from the screen.
void PaletteController::MakeCurrent(CTextureRecord* record,
                                    const std::vector<PaletteCell>& layout) {
    if (current_) {
        current_->paletteSelected = 0;
        RepaintRecord(current_, layout);
    }
    current_ = record;
    if (current_) {
        current_->paletteSelected = 1;
        RepaintRecord(current_, layout);
    }
}

void PaletteController::OnLButtonDown(plat::Point p) {
    // The layout is computed once and passed down, so the hit test and the repaints use the same
    // cell positions.
    const std::vector<PaletteCell> layout = Layout();
    for (const PaletteCell& c : layout)
        if (c.hit.Contains(p.x, p.y)) {
            MakeCurrent(c.record, layout);
            return;
        }
}

void PaletteController::OnKeyDown(int key) {
    const std::vector<PaletteCell> layout = Layout();
    const bool arrow = key >= kVkLeft && key <= kVkDown;
    if (arrow && !layout.empty()) {
        auto at = std::find_if(layout.begin(), layout.end(),
                               [&](const PaletteCell& c) { return c.record == current_; });
        CTextureRecord* next = nullptr;
        // When no member is current, whether none was chosen or the current one has left the
        // palette, any arrow picks the first member.
        if (at == layout.end()) {
            next = layout.front().record;
        } else if (key == kVkLeft) {
            if (at != layout.begin()) next = (at - 1)->record;
        } else if (key == kVkRight) {
            if (at + 1 != layout.end()) next = (at + 1)->record;
        } else {
            // Up and down look for the same column in the next row. Under a short last row nothing
            // is found, and the current texture stays where it is.
            const int row = at->row + (key == kVkDown ? 1 : -1);
            for (const PaletteCell& c : layout)
                if (c.row == row && c.col == at->col) next = c.record;
        }
        // When no move is possible, the current cell is still repainted.
        if (next)
            MakeCurrent(next, layout);
        else if (current_)
            RepaintRecord(current_, layout);
    }
    // These keys go to the map view whether or not an arrow moved the selection. An empty palette
    // still forwards them.
    if (key == kVkTab || key == kVkReturn || key == kVkComma || key == kVkPeriod)
        host_.ForwardKeyToMap(key);
}

CTextureRecord* PaletteController::TextureAt(plat::Point p) const {
    // Only the s × s cell counts here, not the hit square, so the gap between cells shows no
    // tooltip.
    for (const PaletteCell& c : Layout())
        if (c.cell.Contains(p.x, p.y)) return c.record;
    return nullptr;
}

void PaletteController::OnIncreaseAceSize() {
    cellSize_ = std::min(cellSize_ * 2, kMaxCellSize);
    RecalcLayout();
}

void PaletteController::OnDecreaseAceSize() {
    cellSize_ /= 2;
    RecalcLayout();
}

// The next current texture is the member after the removed one, or the one before it when it was
// last. It is looked up before TakeOutOfPalette, while the record is still a member.
void PaletteController::OnRemoveSelectedAce() {
    if (current_) {
        std::vector<CTextureRecord*> members;
        for (const auto& rec : textures_.Records())
            if (rec->InPalette()) members.push_back(rec.get());
        const auto at = std::find(members.begin(), members.end(), current_);
        CTextureRecord* next = nullptr;
        if (at != members.end()) {
            if (at + 1 != members.end())
                next = *(at + 1);
            else if (at != members.begin())
                next = *(at - 1);
        }
        current_->TakeOutOfPalette();
        current_->paletteSelected = 0;
        current_ = next;
        if (current_) current_->paletteSelected = 1;
    }
    // The layout is recalculated even with nothing current. The host's new scroll sizes repaint
    // the whole view.
    RecalcLayout();
}

void PaletteController::OnRemoveAllAces() {
    // Every record is taken out, members or not, and the palette is left with no current texture.
    for (const auto& rec : textures_.Records()) rec->TakeOutOfPalette();
    if (current_) current_->paletteSelected = 0;
    current_ = nullptr;
    RecalcLayout();
}

bool PaletteController::IsCommandEnabled(int command) const {
    // All other commands, Insert ACE included, are always enabled.
    if (command == palette_cmd::kRemoveSelectedAce || command == palette_cmd::kRenameSelectedAce)
        return current_ != nullptr;
    return true;
}

void PaletteController::Draw(plat::Canvas& canvas, const plat::Rect& update, int season,
                             plat::Colour selectionColour) const {
    const int s = cellSize_;
    const int step = s + 1;
    for (const PaletteCell& c : Layout()) {
        if (c.hit.Intersect(update).IsEmpty()) continue;
        // Index 1 holds the snow bitmap and index 0 is used for every other season. The status
        // test below uses the same index.
        const plat::PixelBuffer& bitmap = c.record->bitmap[season == kSeasonSnow ? 1 : 0];
        // The s > 0 test keeps a halved-down cell size of 0 from stretching into an empty cell.
        if (s > 0 && (c.record->status[season == kSeasonSnow ? 1 : 0] & kTextureLoaded) &&
            bitmap.Width() > 0 && bitmap.Height() > 0)
            canvas.StretchCopy(c.cell, bitmap, {0, 0, bitmap.Width(), bitmap.Height()});
        if (c.record == current_) {
            canvas.SetPen(plat::Pen::Solid(selectionColour));
            const int x0 = step * c.col, y0 = step * c.row;
            // The outline runs from the cell's corner to step × (col + 1) − 2, the cell's last
            // pixel. For size 128 in column 1 that is x 129 to 256, i.e. 129 + 127, so the outline
            // covers the cell's outer pixels and not the gap. The first point is repeated to close
            // it.
            const plat::Point outline[] = {{x0, y0},
                                           {step * (c.col + 1) - 2, y0},
                                           {step * (c.col + 1) - 2, step * (c.row + 1) - 2},
                                           {x0, step * (c.row + 1) - 2},
                                           {x0, y0}};
            canvas.Polyline(outline);
        }
    }
}

}  // namespace tilvane
