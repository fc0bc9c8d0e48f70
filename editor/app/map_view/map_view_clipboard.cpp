// The map view's clipboard commands: Paste repeats the patch clipboard's texture
// assignments over the selection; Bitmap Copy-Textures and Bitmap Copy-View put a
// picture of the selected patches on the system clipboard; Bitmap Paste paints the
// clipboard's picture into the selected patches' textures, making new textures where a
// texture is shared with other patches.
#include "editor/app/map_view/map_view_clipboard.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "editor/app/edit_ops/route_edit_ops.h"
#include "editor/app/map_view/map_view_controller.h"
#include "editor/app/state/tilvane_app.h"
#include "editor/app/state/tilvane_app_settings.h"
#include "editor/app/state/update_hints.h"
#include "editor/model/drawing/tile_renderer.h"
#include "editor/model/heights/height_samples.h"
#include "editor/model/selection/patch_selection.h"
#include "editor/model/terrain/terrain_tile.h"
#include "editor/model/terrain/tile_list.h"
#include "editor/model/textures/texture_record.h"
#include "editor/track/route/route_data.h"
#include "msts/tile_coord.h"
#include "platform/canvas.h"
#include "platform/clipboard.h"
#include "platform/prompts.h"

namespace tilvane {

namespace {

constexpr int kLargestFixedResolution = 10;  // settings 0..10 give 1..1024 pixels a patch
constexpr int kLargestPastedResolution = 1024;

// Toward zero into 64 bits, held at the limit (0 for NaN) instead of undefined.
std::int64_t Trunc64(double v) {
    if (std::isnan(v)) return 0;
    return std::int64_t(std::trunc(std::clamp(v, -4.0e18, 4.0e18)));
}

// The rectangle around the patches selected now. (The selection's own bounds keep
// growing while patches are toggled out, which would move the paste's and the
// picture's corner away from what the user sees selected.)
DRect SelectedBounds(const CPatchSelection& selection) {
    DRect out{};
    bool first = true;
    for (const PatchSelectionTile& t : selection.Tiles())
        for (const PatchSelectionEntry& e : t.entries) {
            const DRect r = t.tile->GetPatchRect(e.patchIndex);
            if (first)
                out = r;
            else
                DRect::Union(out, out, r);
            first = false;
        }
    return out;
}

int FixedResolution(int setting) {
    return 1 << setting;
}
bool IsFixedResolution(int setting) {
    return setting >= 0 && setting <= kLargestFixedResolution;
}

bool IsPastedResolution(std::int64_t n) {
    return n >= 2 && n <= kLargestPastedResolution && (n & (n - 1)) == 0;
}

}  // namespace

std::string BitmapPasteTextureName(int number) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%04d", number);
    return "tilvane_" + std::string(digits) + ".ace";
}

void CMapViewController::Busy(bool on) {
    if (commandPlatform_.busy) commandPlatform_.busy(on);
}

void CMapViewController::Tell(std::string_view message) {
    if (commandPlatform_.prompter) commandPlatform_.prompter->Message(message);
}

// ---- patch paste ----------------------------------------------------------------------

void CMapViewController::OnEditPaste() {
    if (!document_) return;
    CRouteData& route = document_->Route();
    Busy(true);
    if (!route.selection.HasPatches()) {
        Busy(false);
        return;
    }
    CPatchSelection* clipboard = document_->PatchClipboard();
    if (clipboard && clipboard->HasPatches()) {
        const DRect s = SelectedBounds(route.selection);
        const DRect c = SelectedBounds(*clipboard);
        const double w = c.x1 - c.x0, h = c.y1 - c.y0;
        CRouteEditOps& ops = document_->TextureOps();
        for (const PatchSelectionTile& t : route.selection.Tiles()) {
            for (const PatchSelectionEntry& e : t.entries) {
                const DRect r = t.tile->GetPatchRect(e.patchIndex);
                // The copied block repeats from the selection's north-west corner; the
                // match is exact, so a block off the selection's grid matches nothing.
                const double dx = std::fmod(r.x0 - s.x0, w);
                const double dz = std::fmod(s.y1 - r.y1, h);
                const PatchSelectionEntry* match = nullptr;
                for (const PatchSelectionTile& ct : clipboard->Tiles()) {
                    for (const PatchSelectionEntry& ce : ct.entries) {
                        const DRect q = ct.tile->GetPatchRect(ce.patchIndex);
                        if (q.x0 - c.x0 == dx && c.y1 - q.y1 == dz) {
                            match = &ce;
                            break;
                        }
                    }
                    if (match) break;
                }
                if (match && match->savedState)
                    ops.PastePatchState(*t.tile, e.patchIndex, *match->savedState);
            }
        }
    }
    Busy(false);
    frame_->RefreshProperties(nullptr);
    OnUpdate(this, kHintRepaintAll, {});
    document_->Views().UpdateAllViews(this, kHintRepaintAll);
}

// ---- bitmap copy ----------------------------------------------------------------------

void CMapViewController::CopyBitmapToClipboard(int mode) {
    if (!document_) return;
    CRouteData& route = document_->Route();
    Busy(true);
    struct Done {
        CMapViewController& view;
        ~Done() { view.Busy(false); }
    } done{*this};
    CPatchSelection& selection = route.selection;
    if (!selection.HasPatches()) return;
    const int season = document_->Season();
    CTileList& tiles = app_.terrainSet == kTerrainSetDistantMountain ? route.loTiles : route.tiles;

    // Pixels a patch: the setting's, or the widest main texture of the selected patches.
    std::int64_t n = 1;
    const int setting = app_.settings.copyResolution;
    if (IsFixedResolution(setting)) {
        n = FixedResolution(setting);
    } else {
        for (const PatchSelectionTile& t : selection.Tiles()) {
            if (!t.tile->loaded) LoadSamples(*t.tile, document_->RouteFolder(), season);
            for (const PatchSelectionEntry& e : t.entries) {
                const CTextureRecord* texture = t.tile->PatchTexture(e.patchIndex);
                if (texture && season >= 0 && season <= 1)
                    n = std::max<std::int64_t>(n, texture->bitmap[season].Width());
            }
        }
    }

    // A transform of that scale whose north-west corner of the selection is pixel (0, 0).
    const CTerrainTile& firstTile = *selection.Tiles().front().tile;
    const double m =
        firstTile.size * msts::kTileSizeMetres / std::max(1, firstTile.patchesPerSide) / double(n);
    const DRect s = SelectedBounds(selection);
    MapTileExtent extent = document_->TileExtent();
    if (extent.Empty()) extent = {};
    ViewTransform local;
    local.metresPerPixel = m;
    local.originX = -double(extent.minX) * msts::kTileSizeMetres / m;
    local.originZ = -double(extent.minZ) * msts::kTileSizeMetres / m;
    std::int64_t mapWidth = 0, mapHeight = 0;
    MapSize(mapWidth, mapHeight);
    local.windowHeight = mapHeight;
    local.offsetX = Trunc64(s.x0 / m + local.originX);
    local.offsetZ = Trunc64(double(mapHeight) - (s.y1 / m + local.originZ));
    const plat::Rect picture = tilvane::WorldRectToScreen(s, local);
    const std::int64_t width = std::int64_t(picture.right) - picture.left;
    const std::int64_t height = std::int64_t(picture.bottom) - picture.top;

    plat::PixelBuffer bitmap;
    if (!local.Usable() || !plat::ClipboardPictureFits(width, height) ||
        !bitmap.Reset(int(width), int(height))) {
        Tell(kMsgCopyNoMemory);
        return;
    }
    const plat::Colour background = app_.settings.colors[kColorBackground];
    bitmap.Fill(background);
    plat::Canvas dc(bitmap);
    dc.SetWindowOrigin({picture.left, picture.top});
    dc.SetBackgroundColour(background);

    MapDrawSettings settings = MapDrawSettingsFrom(app_.settings);
    if (mode == 0) {
        settings.show.fill(false);
        settings.show[std::size_t(kLayerTerrainTextures)] = true;
    } else {
        settings.show[std::size_t(kLayerSelectedTiles)] = false;
    }
    if (settings.Shows(kLayerTerrainTextures)) {
        TileDrawContext context;
        context.update = picture;
        context.target = &dc;
        context.view = &local;
        context.settings = settings;
        context.routeFolder = document_->RouteFolder();
        context.season = season;
        context.shadePalette = document_->Shading();
        context.editorMode = app_.editorMode;
        context.tileBitmap = &tileScratch_;
        context.tiles = &tiles;
        context.showWaitCursor = commandPlatform_.busy;
        // Tile by tile rather than the list's draw, which would also unload every tile
        // far from the picture, the ones the view shows among them.
        for (CTerrainTile& tile : tiles.tiles) DrawTerrainTile(tile, context);
    }
    DRect visible{};
    ScreenPointToWorld(picture.left - 1, picture.bottom + 1, local, visible.x0, visible.y0);
    ScreenPointToWorld(picture.right + 1, picture.top - 1, local, visible.x1, visible.y1);
    visible.Normalize();
    const plat::Pen pen0 = dc.GetPen();
    const plat::Brush brush0 = dc.GetBrush();
    route.markers.Draw(visible, dc, local, settings);
    if (settings.Shows(kLayerTracks)) route.tracks.Draw(visible, dc, local);
    if (settings.Shows(kLayerRoads)) route.roads.Draw(visible, dc, local);
    dc.SetPen(pen0);
    dc.SetBrush(brush0);

    // Cells of n x n pixels whose centre lies in no selected patch take the background.
    const int cell = int(n);
    const int columns = int((width + n - 1) / n), rows = int((height + n - 1) / n);
    const bool mask = mode == 0 || (columns <= kViewCopyMaskLimit && rows <= kViewCopyMaskLimit);
    if (mask) {
        // The mapping is separable: a column's centre has one world x, a row's one z.
        // The centre is taken half a cell into it, not at the pixel n / 2 rounded down:
        // a cell of one pixel would have its corner as its centre, on the edge of the
        // patch before it, and count as selected with it.
        std::vector<double> xs(static_cast<std::size_t>(columns));
        std::vector<double> zs(static_cast<std::size_t>(rows));
        const double half = double(n) / 2 * m;
        double unused = 0;
        for (int c = 0; c < columns; ++c) {
            ScreenPointToWorld(picture.left + c * cell, 0, local, xs[std::size_t(c)], unused);
            xs[std::size_t(c)] += half;
        }
        for (int r = 0; r < rows; ++r) {
            ScreenPointToWorld(0, picture.top + r * cell, local, unused, zs[std::size_t(r)]);
            zs[std::size_t(r)] -= half;
        }
        std::vector<std::uint8_t> inside(std::size_t(columns) * std::size_t(rows), 0);
        for (const PatchSelectionTile& t : selection.Tiles()) {
            for (const PatchSelectionEntry& e : t.entries) {
                const DRect p = t.tile->GetPatchRect(e.patchIndex);
                // xs grows and zs falls; edges count as inside.
                const auto c0 = std::lower_bound(xs.begin(), xs.end(), p.x0) - xs.begin();
                const auto c1 = std::upper_bound(xs.begin(), xs.end(), p.x1) - xs.begin();
                const auto r0 =
                    std::partition_point(zs.begin(), zs.end(), [&](double z) { return z > p.y1; }) -
                    zs.begin();
                const auto r1 = std::partition_point(zs.begin(), zs.end(),
                                                     [&](double z) { return z >= p.y0; }) -
                                zs.begin();
                for (auto r = r0; r < r1; ++r)
                    for (auto c = c0; c < c1; ++c)
                        inside[std::size_t(r) * std::size_t(columns) + std::size_t(c)] = 1;
            }
        }
        const std::uint32_t fill = plat::PixelFromColour(background);
        for (int r = 0; r < rows; ++r) {
            const int y0 = r * cell, y1 = int(std::min<std::int64_t>(height, y0 + n));
            for (int c = 0; c < columns; ++c) {
                if (inside[std::size_t(r) * std::size_t(columns) + std::size_t(c)]) continue;
                const int x0 = c * cell, x1 = int(std::min<std::int64_t>(width, x0 + n));
                for (int y = y0; y < y1; ++y) {
                    std::uint32_t* row = bitmap.Pixels32() + std::size_t(y) * std::size_t(width);
                    std::fill(row + x0, row + x1, fill);
                }
            }
        }
    }

    if (!commandPlatform_.clipboard) return;
    switch (commandPlatform_.clipboard->PutImage(bitmap)) {
    case plat::ClipboardStatus::Ok:
        return;
    case plat::ClipboardStatus::CannotOpen:
        Tell(kMsgCannotOpenClipboard);
        return;
    default:
        Tell(kMsgCannotCopy);
        return;
    }
}

// ---- bitmap paste ---------------------------------------------------------------------

void CMapViewController::OnBitmapPaste() {
    if (!document_) return;
    CRouteData& route = document_->Route();
    Busy(true);
    CPatchSelection& selection = route.selection;
    if (!selection.HasPatches()) {
        Busy(false);
        return;
    }
    // The selection on the first patch's grid: whole metres a patch, whole patches across.
    const CTerrainTile& firstTile = *selection.Tiles().front().tile;
    const std::int64_t a =
        std::int64_t(firstTile.size) * 2048 / std::max(1, firstTile.patchesPerSide);
    const DRect s = SelectedBounds(selection);
    const std::int64_t g = Trunc64(s.x1 - s.x0), k = Trunc64(s.y1 - s.y0);
    const std::int64_t columns = a > 0 ? g / a : 0, rows = a > 0 ? k / a : 0;

    auto finish = [&] {
        Busy(false);
        frame_->RefreshProperties(nullptr);
        OnUpdate(this, kHintRepaintAll, {});
        document_->Views().UpdateAllViews(this, kHintRepaintAll);
    };
    // The largest picture the paste can use, asked for before the picture is decoded:
    // with automatic resolution one of at most 1024 pixels a patch (anything larger
    // gives more than 1024 or no whole number), with a fixed one the selection at that
    // resolution with a patch to spare each way. A larger picture is refused from its
    // header with the message its size calls for, never decoded.
    const int setting = app_.settings.copyResolution;
    const bool fixed = IsFixedResolution(setting);
    const std::int64_t most = fixed ? FixedResolution(setting) : kLargestPastedResolution;
    plat::PictureRequest request;
    if (columns > 0 && rows > 0) {
        request.maxWidth = fixed ? (columns + 1) * most : columns * (most + 1) - 1;
        request.maxHeight = fixed ? (rows + 1) * most : rows * (most + 1) - 1;
    } else {
        request.maxWidth = request.maxHeight = 0;
    }
    plat::PixelBuffer picture;
    const plat::ClipboardStatus got = commandPlatform_.clipboard
                                          ? commandPlatform_.clipboard->GetImage(picture, request)
                                          : plat::ClipboardStatus::CannotOpen;
    if (got == plat::ClipboardStatus::CannotOpen) {
        Busy(false);
        Tell(kMsgNoClipboard);
        return;
    }
    if (got == plat::ClipboardStatus::NoImage || columns <= 0 || rows <= 0) {
        finish();
        return;
    }
    if (got == plat::ClipboardStatus::Damaged || got == plat::ClipboardStatus::Failed) {
        Busy(false);
        Tell(kMsgPasteUnreadable);
        return;
    }

    std::int64_t n = 0;
    if (fixed) {
        n = FixedResolution(setting);
    } else {
        n = request.height / rows;
        if (n != request.width / columns) {
            Busy(false);
            Tell(kMsgPasteMismatch);
            return;
        }
        if (!IsPastedResolution(n)) {
            Busy(false);
            Tell(kMsgPasteNotPowerOfTwo);
            return;
        }
    }
    if (got == plat::ClipboardStatus::TooLarge && fixed) {
        Busy(false);
        Tell(kMsgPasteMismatch);
        return;
    }
    if (got != plat::ClipboardStatus::Ok ||
        !plat::ClipboardPictureFits(picture.Width(), picture.Height())) {
        // A picture this program refuses to hold: nothing changes.
        finish();
        return;
    }

    CRouteEditOps& ops = document_->TextureOps();
    RouteEditParts& parts = ops.Parts();
    for (const PatchSelectionTile& t : selection.Tiles()) {
        for (const PatchSelectionEntry& e : t.entries) {
            CTerrainTile& tile = *t.tile;
            const DRect r = tile.GetPatchRect(e.patchIndex);
            const std::int64_t px = Trunc64(r.x0 - s.x0) * n * columns / g;
            const std::int64_t py = Trunc64(s.y1 - r.y1) * n * rows / k;
            if (px < 0 || py < 0 || px + n > picture.Width() || py + n > picture.Height()) continue;
            const int x0 = int(px), y0 = int(py), x1 = int(px + n), y1 = int(py + n);
            CTextureRecord* texture = tile.PatchTexture(e.patchIndex);
            if (texture && IsTextureUnshared(texture->name, parts.tiles, parts.distantTiles)) {
                ops.ResetTransform(tile, e.patchIndex);
                ops.PasteBitmapIntoTexture(x0, y0, x1, y1, picture, *texture);
                continue;
            }
            const int number = document_->FindFreeTextureNumber();
            if (number < 0) {
                Tell(kMsgNoUniqueAce);
                // The patches pasted so far have changed: show them.
                finish();
                return;
            }
            CTextureRecord* created = parts.textures.AddTexture(BitmapPasteTextureName(number));
            ops.ResetTransform(tile, e.patchIndex);
            ops.PasteBitmapIntoTexture(x0, y0, x1, y1, picture, *created);
            ops.AssignTexture(tile, e.patchIndex, created, app_.terrainSet);
        }
    }
    finish();
}

}  // namespace tilvane
