// Drawing a tile set into the map view's buffer: tiles are loaded when they meet the
// update rectangle and unloaded when they leave a margin of 10240 metres' worth of pixels
// around it; each visible tile is composed in a tile bitmap from its patches' textures
// (relief-shaded when that layer is shown), copied to the target, and overlaid with
// water, the patch grid and the tile border.
//
// Everything happens in memory: the target is a plat::Canvas, the wait cursor a callback.
#pragma once

#include <filesystem>
#include <functional>

#include "editor/model/view/map_draw_settings.h"
#include "editor/model/view/view_transform.h"
#include "platform/canvas.h"
#include "platform/pixel_buffer.h"
#include "platform/pixel_rect.h"

namespace tilvane {

class CTerrainTile;
class CTileList;
struct ShadePalette;

inline constexpr int kEditorModeTextures = 1;       // the texture editor draws grid and borders
inline constexpr int kMaxTexturedPatchSide = 3000;  // larger patches stay black
inline constexpr double kUnloadMarginMetres = 10240.0;

struct TileDrawContext {
    plat::Rect update;  // logical pixels of the target to repaint
    plat::Canvas* target = nullptr;
    const ViewTransform* view = nullptr;
    MapDrawSettings settings;
    std::filesystem::path routeFolder;  // textures come from its terrtex folders
    int season = 0;                     // 0 summer, 1 snow
    const ShadePalette* shadePalette = nullptr;
    int editorMode = kEditorModeTextures;
    // Scratch bitmap shared by the tiles of one draw, so a repaint allocates once; a
    // private one is used when null.
    plat::PixelBuffer* tileBitmap = nullptr;
    // The tiles whose elevations the water overlay reads; DrawTileList sets its own list.
    const CTileList* tiles = nullptr;
    // Called with true before a tile's samples are loaded and with false after, so the
    // program can show its wait cursor. May be empty.
    std::function<void(bool)> showWaitCursor;
};

// Draws the tiles that meet the update rectangle and unloads the loaded tiles that lie
// beyond the margin; tiles in between are left as they are. The target's clip is cut to
// the update rectangle while drawing and restored afterwards.
void DrawTileList(CTileList& list, const TileDrawContext& context);

// Draws one tile (loading its samples first when needed). A tile whose samples do not
// load is not drawn; the next paint tries again. A patch whose texture file is missing
// or unreadable, or that is 3000 pixels or more across, stays black; a patch that has no
// texture at all shows a white cross.
void DrawTerrainTile(CTerrainTile& tile, const TileDrawContext& context);

// A patch's side in pixels for a tile `tileSide` pixels across with n patches a side:
// p / n rounded up when its fractional part exceeds 0.0001, at least 1 (16 at 8 m/pixel,
// 43 at 3 m/pixel). Neighbouring patches may overlap by a pixel.
int PatchSidePixels(int tileSide, int n);

// The tile's screen square: its north-west corner from WorldRectToScreen, the side from
// TileSidePixels.
plat::Rect TileScreenRect(const CTerrainTile& tile, const ViewTransform& view);

}  // namespace tilvane
