// The texture palette without its window: the grid of square thumbnails of the
// textures the user collected, its layout, the current texture and how mouse, keys and
// the palette's commands move it, and the painting of the cells into a canvas.
//
// Membership lives in the texture records (a negative use count), the current texture
// in the document; the controller works on both through references, and what must
// happen on the screen (repaint a cell, forward a key to the map view, new scroll
// sizes) it asks of a PaletteHost.
#pragma once

#include <vector>

#include "editor/model/textures/texture_record.h"
#include "platform/canvas.h"
#include "platform/pixel_rect.h"

namespace tilvane {

// Palette commands.
namespace palette_cmd {
inline constexpr int kInsertAce = 136;
inline constexpr int kIncreaseAceSize = 140;
inline constexpr int kDecreaseAceSize = 142;
inline constexpr int kRemoveSelectedAce = 209;
inline constexpr int kRemoveAllAces = 210;
inline constexpr int kRenameSelectedAce = 211;
}  // namespace palette_cmd

// Virtual keys the palette handles.
inline constexpr int kVkTab = 9;
inline constexpr int kVkReturn = 13;
inline constexpr int kVkLeft = 37;
inline constexpr int kVkUp = 38;
inline constexpr int kVkRight = 39;
inline constexpr int kVkDown = 40;
inline constexpr int kVkComma = 188;
inline constexpr int kVkPeriod = 190;

inline constexpr int kDefaultCellSize = 128;
// Doubling stops here: larger thumbnails would overflow the layout's arithmetic and
// stretch every texture to no use.
inline constexpr int kMaxCellSize = 2048;

struct PaletteCell {
    CTextureRecord* record = nullptr;
    int col = 0;
    int row = 0;
    plat::Rect cell;  // s x s at (step x col, step x row)
    plat::Rect hit;   // the step x step square at the same corner
};

// The palette members of the list in list order, laid out for a client width.
std::vector<PaletteCell> LayoutPalette(const CTextureList& textures, int cellSize, int clientWidth);

struct PaletteScrollSize {
    int width = 0;
    int height = 0;
    bool operator==(const PaletteScrollSize&) const = default;
};
PaletteScrollSize PaletteScrollSizeFor(int memberCount, int cellSize, int clientWidth);

// What the palette and profile pane does with a document update hint.
enum class PaneHintAction {
    Ignore,        // nothing (the map view's own repaints, the terrain set)
    RecalcLayout,  // the palette changed: new layout and scroll sizes, then repaint
    RepaintCell,   // invalidate the hint's rectangle, without erasing
    PaletteKey,    // the key the map view passed on, as if pressed in the palette
    RepaintAll,
};
// In texture editing hints 10 to 13 concern the map view alone and the palette ignores
// them, as it does its own key for the map view (14); in track editing the profile
// repaints on every hint.
PaneHintAction PaneActionForHint(int hint, bool textureEditing);

class PaletteHost {
public:
    virtual ~PaletteHost() = default;
    // Repaint a cell (view coordinates, before scrolling) without erasing.
    virtual void RepaintCell(const plat::Rect& cell) = 0;
    // Update hint 14 with the key: the map view rotates, mirrors or assigns.
    virtual void ForwardKeyToMap(int virtualKey) = 0;
    // New scroll sizes; the whole view repaints.
    virtual void SetScrollSizes(const PaletteScrollSize& size) = 0;
};

class PaletteController {
public:
    PaletteController(CTextureList& textures, CTextureRecord*& currentTexture, PaletteHost& host)
        : textures_(textures), current_(currentTexture), host_(host) {}

    int CellSize() const { return cellSize_; }
    void SetClientWidth(int width) { clientWidth_ = width; }
    int ClientWidth() const { return clientWidth_; }
    std::vector<PaletteCell> Layout() const {
        return LayoutPalette(textures_, cellSize_, clientWidth_);
    }
    CTextureRecord* Current() const { return current_; }
    const CTextureList& Textures() const { return textures_; }

    void RecalcLayout();
    // A click (view coordinates, scroll already added) makes the member hit current.
    void OnLButtonDown(plat::Point viewPoint);
    // Arrow keys move the current texture; Tab, Enter, ',' and '.' go to the map view.
    void OnKeyDown(int virtualKey);
    // The member whose cell holds the point: the tooltip's texture; null over no cell.
    CTextureRecord* TextureAt(plat::Point viewPoint) const;

    void OnIncreaseAceSize();
    void OnDecreaseAceSize();
    void OnRemoveSelectedAce();
    void OnRemoveAllAces();
    // Items 209 and 211 are greyed while there is no current texture.
    bool IsCommandEnabled(int command) const;

    // Paints the cells that meet `update` (view coordinates) into the canvas, whose
    // window origin the caller has set to the scroll position. Textures whose bitmap
    // for the season is not loaded keep their empty cell, so what is drawn is where the
    // mouse and the keys find it. The current texture gets a 1-pixel outline.
    void Draw(plat::Canvas& canvas, const plat::Rect& update, int season,
              plat::Colour selectionColour) const;

private:
    void MakeCurrent(CTextureRecord* record, const std::vector<PaletteCell>& layout);
    void RepaintRecord(const CTextureRecord* record, const std::vector<PaletteCell>& layout);

    CTextureList& textures_;
    CTextureRecord*& current_;
    PaletteHost& host_;
    int cellSize_ = kDefaultCellSize;
    int clientWidth_ = 0;
};

}  // namespace tilvane
