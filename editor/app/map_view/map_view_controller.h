// The map view without its window: the world-to-screen mapping with scroll and zoom,
// the layered paint of terrain, markers, selection, networks, nodes and hover marker
// into a pixel buffer, the first placement on the route start, the document update
// hints, and the mouse editing (pan, zoom, selection, texture and track drags). The wx
// view forwards its paint, mouse and size events here and only shows the buffer.
//
// Scroll positions and the map size are 64-bit: at the closest zoom a route a few
// hundred tiles wide is more pixels across than an int holds.
#pragma once

#include <cstdint>
#include <vector>

#include "editor/app/map_view/map_view_commands.h"
#include "editor/app/map_view/map_view_ports.h"
#include "editor/model/view/view_transform.h"
#include "platform/document_hints.h"
#include "platform/pixel_buffer.h"
#include "platform/pixel_rect.h"

namespace plat {
class CommandMap;
}

namespace tilvane {

class CTilvaneAppSettings;
class CTrackPiece;

inline constexpr double kInitialMetresPerPixel = 8.0;
inline constexpr double kClosestMetresPerPixel = 0.0005;
inline constexpr int kClickSlopPixels = 4;  // a move this far or less is still a click
inline constexpr int kPickPixels = 5;       // half the side of the pick square
// The radius of the circle drawn at a track node, in pixels.
inline constexpr int kNodeCirclePixels = 5;
inline constexpr int kDefaultMapWidth = 800;  // before a route gives an extent
inline constexpr int kDefaultMapHeight = 900;

// The application state the view reads for every paint and pick.
struct MapViewAppState {
    // Not const: the keys show and hide its layers.
    CTilvaneAppSettings& settings;
    const int& editorMode;  // kEditorModeTrack or kEditorModeTexture
    const int& terrainSet;  // kTerrainSetStandard or kTerrainSetDistantMountain
};

inline constexpr unsigned kMouseLeft = 1u;
inline constexpr unsigned kMouseRight = 2u;

// One mouse message: the client point, the buttons down after it, the modifiers.
struct MapMouseEvent {
    int x = 0;
    int y = 0;
    unsigned buttons = 0;
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    bool super = false;  // the Super (Windows) key
};

// The modifiers held with a key.
struct MapKeyModifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

// Which key besides Alt starts a texture drag: many window managers take Alt+drag for
// moving and resizing windows.
enum class TextureDragKey { AltOnly, AltOrSuper };

class CMapViewController : public plat::HintObserver {
public:
    CMapViewController(MapViewAppState app, MapViewWindow& window, MapViewFrame& frame);

    // The document shown; null before one exists (then only the background is drawn).
    void SetDocument(MapViewDocument* document) { document_ = document; }
    MapViewDocument* Document() const { return document_; }
    // The track edits of the drags; without them track drags do nothing.
    void SetTrackOps(MapViewTrackOps* ops) { trackOps_ = ops; }
    // The frame that hears the readouts from now on.
    void SetFrame(MapViewFrame& frame) { frame_ = &frame; }
    void SetTextureDragKey(TextureDragKey key) { textureDragKey_ = key; }
    TextureDragKey GetTextureDragKey() const { return textureDragKey_; }

    // --- Mapping ---
    void SetupTransform();
    const ViewTransform& Transform() const { return transform; }
    plat::Point WorldToScreen(double x, double z) const;
    plat::Rect WorldRectToScreen(const DRect& rect) const;
    void ScreenToWorld(plat::Point point, double& x, double& z) const;
    DRect ScreenRectToWorld(const plat::Rect& rect) const;
    // The map's size in pixels at the present zoom, from the document's tile extent.
    void MapSize(std::int64_t& width, std::int64_t& height) const;
    void GetScrollPosition(std::int64_t& x, std::int64_t& y) const {
        x = scrollX;
        y = scrollY;
    }
    // A changed pair is stored and repaints everything; the same pair does nothing.
    void SetScrollPosition(std::int64_t x, std::int64_t y);

    // --- Drawing ---
    // Paints the client rectangle `clipBox` into `buffer`, which is resized to it; the
    // buffer's pixel (0, 0) is the clip box's top left.
    void OnDraw(plat::PixelBuffer& buffer, const plat::Rect& clipBox);
    void OnInitialUpdate();
    void OnUpdate(plat::HintObserver* sender, int hint, const plat::HintObject& object) override;

    // --- Mouse ---
    void OnLButtonDown(const MapMouseEvent& e);
    void OnRButtonDown(const MapMouseEvent& e);
    void OnMouseMove(const MapMouseEvent& e);
    void OnLButtonUp(const MapMouseEvent& e);
    void OnRButtonUp(const MapMouseEvent& e);
    void OnLButtonDblClk(const MapMouseEvent& e);
    // The window lost the mouse: the drag under way ends as a release would end it.
    void OnCaptureLost();

    // --- Keys, commands and clipboard (map_view_keys.cpp, map_view_commands.cpp,
    // map_view_clipboard.cpp) ---
    void OnKeyDown(int virtualKey, const MapKeyModifiers& modifiers);
    // The view's command table: its context menus' commands, the switch shapes and the
    // clipboard commands, each with the update handler its menu's table gives.
    void AddCommands(plat::CommandMap& map);
    bool RunCommand(int id);
    bool IsCommandEnabled(int id) const;
    // The current editor's context menu, built afresh.
    std::vector<MapMenuItem> ContextMenu() const;
    std::vector<MapMenuItem> FillSwitchShapeMenu() const;
    // The index into the shape table of the switch-shape item `command`; -1 for none.
    int ShapeIndexForCommand(int command) const;
    void SetCommandPlatform(MapViewCommandPlatform platform) {
        commandPlatform_ = std::move(platform);
    }
    void OnEditPaste();
    void CopyBitmapToClipboard(int mode);  // 0 the textures, 1 the view
    void OnBitmapPaste();

    // The view's state (read by the commands and by tests).
    ViewTransform transform;
    int dragState = 0;
    plat::Point downPoint{};
    int leftButtonDown = 0;
    double metresPerPixel = kInitialMetresPerPixel;
    plat::Point lastPoint{};
    std::int64_t scrollX = 0;
    std::int64_t scrollY = 0;
    int rightButtonDown = 0;
    double hoverX = 0, hoverZ = 0;
    double placeX = 0, placeZ = 0;
    double zoomAnchorX = 0, zoomAnchorZ = 0;
    int dragMode = 0;
    int hitKind = 0;

private:
    void CentreOn(double x, double z);
    void CentreOnRouteStart();
    CTrackPiece* SelectedPiece() const;
    bool IsTrackEditor() const;
    bool IsTextureKeyHeld(const MapMouseEvent& e) const;
    bool FromDatabase(CTrackPiece* piece) const;
    DRect PickSquare(double x, double z) const;
    void Press(const MapMouseEvent& e);
    void ChooseLeftDragMode(const MapMouseEvent& e, double x, double z);
    void ChooseRightDragMode(const MapMouseEvent& e, double x, double z);
    void SendCursorReadout(double x, double z);
    void ReportViewCentre();
    void Hover(double x, double z);
    void RepaintHoverSquare();
    void LiveRepaint(const DRect& changed, int margin, bool notify, plat::Point point);
    void RightDrag(const MapMouseEvent& e);
    void LeftDrag(const MapMouseEvent& e);
    void EndDrag();
    void ClickTrack(double x, double z);
    void ClickTexture(const MapMouseEvent& e, double x, double z);
    void RepaintPiece(CTrackPiece* piece);
    bool Captured() const { return captured_; }
    // The commands' shared steps.
    void RepaintWorldRect(const DRect& changed, int margin);
    void RefreshAfterLayerChange();
    void RunTextureCommand(int id);
    void RunPlacement(int id);
    void RunPieceCommand(int id);
    void RunRectangleCommand(int id);
    void RunDelete();
    void RunPaletteCommand(int id);
    bool TrackCommandEnabled(int id) const;
    bool TextureCommandEnabled(int id) const;
    bool HasFreeEnd(CTrackPiece* piece) const;
    void Busy(bool on);
    void Tell(std::string_view message);

    MapViewAppState app_;
    MapViewWindow& window_;
    MapViewFrame* frame_;
    MapViewDocument* document_ = nullptr;
    MapViewTrackOps* trackOps_ = nullptr;
    TextureDragKey textureDragKey_ = TextureDragKey::AltOnly;
    bool captured_ = false;
    plat::PixelBuffer tileScratch_;
    MapViewCommandPlatform commandPlatform_;
};

}  // namespace tilvane
