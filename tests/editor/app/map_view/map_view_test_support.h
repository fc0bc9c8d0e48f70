// Fakes around the map view's controller: a window that records what is invalidated,
// a frame that records the readouts, a document over a route data container, and track
// edits that record their calls. Tests drive the controller with mouse scripts.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "editor/app/edit_ops/route_edit_ops.h"
#include "editor/app/map_view/map_view_controller.h"
#include "editor/app/state/tilvane_app.h"
#include "editor/app/state/tilvane_app_settings.h"
#include "editor/model/textures/texture_record.h"
#include "editor/track/chains/track_environment.h"
#include "editor/track/chains/track_piece.h"
#include "editor/track/route/route_data.h"

namespace map_view_test {

using namespace tilvane;

// Records each call the controller makes on its window instead of drawing. The counters and
// vectors only grow, so a test reads them as totals since the rig was built.
struct FakeWindow : MapViewWindow {
    // 400 by 300 by default; a test may change it before the controller asks for ClientSize.
    plat::Size client{400, 300};
    // Every rectangle passed to Invalidate, in call order, with duplicates kept.
    std::vector<plat::Rect> invalidated;
    int updates = 0;
    int captures = 0, releases = 0, beeps = 0;
    std::vector<MapCursor> cursors;
    std::vector<plat::Point> menus;

    plat::Size ClientSize() const override { return client; }
    void Invalidate(const plat::Rect& r) override { invalidated.push_back(r); }
    void UpdateNow() override { ++updates; }
    void SetCursor(MapCursor c) override { cursors.push_back(c); }
    void CaptureMouse() override { ++captures; }
    void ReleaseMouse() override { ++releases; }
    void ShowContextMenu(plat::Point p) override { menus.push_back(p); }
    void Beep() override { ++beeps; }
    // True if any recorded rectangle exactly equals the whole client area as it is now. With the
    // default size only {0, 0, 400, 300} matches; a larger rectangle, or one recorded before
    // `client` changed, does not.
    bool InvalidatedAll() const {
        for (const plat::Rect& r : invalidated)
            if (r == plat::Rect{0, 0, client.cx, client.cy}) return true;
        return false;
    }
};

struct FakeFrame : MapViewFrame {
    std::vector<CursorReadout> readouts;
    std::vector<ViewCentreReadout> centres;
    // One entry per RefreshProperties call, true when info was given; `lastInfo` keeps the last
    // non-null info and is left alone by a null call.
    std::vector<bool> propertyCallsWithInfo;
    TrackSectionInfo lastInfo;

    void ShowCursorReadout(const CursorReadout& r) override { readouts.push_back(r); }
    void SetPosition(const ViewCentreReadout& c) override { centres.push_back(c); }
    void RefreshProperties(const TrackSectionInfo* info) override {
        propertyCallsWithInfo.push_back(info != nullptr);
        if (info) lastInfo = *info;
    }
};

// Another view of the document: what it was told.
struct RecordingView : plat::HintObserver {
    // Hint number and object in the order received; the sender pointer is dropped.
    std::vector<std::pair<int, plat::HintObject>> hints;
    void OnUpdate(plat::HintObserver*, int hint, const plat::HintObject& o) override {
        hints.emplace_back(hint, o);
    }
};

// The document's state lives in plain members that tests set directly. Declaration order matters:
// `environment` comes before `route`, and the route, texture list, season and folder come before
// `parts`, which comes before `ops`, because each initializer uses the members above it.
struct FakeDocument : MapViewDocument {
    TrackEnvironment environment;
    CRouteData route{environment};
    CTextureList textures;
    int season = 0;
    std::filesystem::path folder;
    bool loaded = true;
    // All zero until LoadRouteTiles sets it.
    MapTileExtent extent{0, 0, 0, 0};
    // While false, RouteStart reports no start, though it still writes startX and startZ.
    bool hasStart = false;
    int startX = 0, startZ = 0;
    const ShadePalette* shading = nullptr;
    CTextureRecord* current = nullptr;
    bool modified = false;
    // The edit parts refer to the route's tiles, low tiles and selection and to this document's
    // textures, season and folder. The two lambdas write and read this document's `modified` flag.
    RouteEditParts parts{route.tiles,
                         route.loTiles,
                         route.selection,
                         textures,
                         season,
                         folder,
                         [this](bool m) { modified = m; },
                         [this] { return modified; }};
    // Built from `parts`, so texture edits made through TextureOps touch the same tiles and the
    // same modified flag.
    CRouteEditOps ops{parts};
    plat::HintSource views;

    CRouteData& Route() override { return route; }
    bool RouteLoaded() const override { return loaded; }
    MapTileExtent TileExtent() const override { return extent; }
    bool RouteStart(int& x, int& z) const override {
        x = startX;
        z = startZ;
        return hasStart;
    }
    const std::filesystem::path& RouteFolder() const override { return folder; }
    int Season() const override { return season; }
    const ShadePalette* Shading() const override { return shading; }
    CTextureRecord* CurrentTexture() const override { return current; }
    CRouteEditOps& TextureOps() override { return ops; }
    plat::HintSource& Views() override { return views; }

    // Shows a fixture route's tiles as a loaded route does: the tiles, their extent, the
    // route folder and the shading. Answers the tile list's own answer (1 when loaded).
    int LoadRouteTiles(const std::filesystem::path& routeFolder, const ShadePalette* palette) {
        // The bounds start inverted at ±2^30. Whatever Load leaves in them becomes the extent,
        // even when it loads nothing.
        int minX = 1 << 30, minZ = 1 << 30, maxX = -(1 << 30), maxZ = -(1 << 30);
        const int loaded =
            route.tiles.Load(routeFolder / "tiles", minX, minZ, maxX, maxZ, textures);
        extent = {minX, minZ, maxX, maxZ};
        folder = routeFolder;
        shading = palette;
        return loaded;
    }
};

// Records each track edit with its arguments and answers a fixed rectangle.
struct FakeTrackOps : MapViewTrackOps {
    // Edit names in call order. BeginPieceDrag adds a name but no argument, so `calls` and
    // `arguments` can differ in length.
    std::vector<std::string> calls;
    std::vector<Vec3> arguments;
    // Only DragPreviousEnd and SlideShape add here.
    std::vector<unsigned> flags;
    // Every edit returns this same rectangle; a test may change it first.
    DRect answer{1000, 1000, 1016, 1016};

    DRect MovePiece(CTrackPiece*, const Vec3& d) override { return Note("MovePiece", d); }
    // The two numbers are packed into a Vec3 as x and z with y 0; AdjustCurve packs dr and da the
    // same way.
    DRect AimPiece(CTrackPiece*, double x, double z) override {
        return Note("AimPiece", {x, 0, z});
    }
    DRect AdjustCurve(CTrackPiece*, double dr, double da) override {
        return Note("AdjustCurve", {dr, 0, da});
    }
    DRect MoveControlPoint(CTrackPiece*, const Vec3& d, int index) override {
        // The index becomes part of the name, for example "MoveControlPoint2".
        return Note("MoveControlPoint" + std::to_string(index), d);
    }
    void BeginPieceDrag(CTrackPiece*) override { calls.push_back("BeginPieceDrag"); }
    DRect DragPreviousEnd(CTrackPiece*, const Vec3& d, unsigned f) override {
        flags.push_back(f);
        return Note("DragPreviousEnd", d);
    }
    DRect SlideShape(CTrackPiece*, const Vec3& d, unsigned f) override {
        flags.push_back(f);
        return Note("SlideShape", d);
    }
    DRect Note(std::string name, const Vec3& v) {
        calls.push_back(std::move(name));
        arguments.push_back(v);
        return answer;
    }
};

// A controller over a fake document, window and frame, with the app state it reads.
struct Rig {
    CTilvaneAppSettings settings;
    // Texture editing by default. These three members are declared before `view`, so they exist
    // when its app state is built.
    int editorMode = kEditorModeTexture;
    int terrainSet = kTerrainSetStandard;
    FakeWindow window;
    FakeFrame frame;
    FakeDocument doc;
    FakeTrackOps trackOps;
    // Declared after the window, frame and document it uses, so those are built first and
    // destroyed last.
    CMapViewController view{MapViewAppState{settings, editorMode, terrainSet}, window, frame};

    Rig() {
        // Every view layer's show is set to 0 before the controller gets its document.
        for (auto& layer : settings.viewLayers) layer.show = 0;
        view.SetDocument(&doc);
        view.SetTrackOps(&trackOps);
        // Makes the controller an observer of the document's views, so hints sent through the
        // document reach it.
        doc.views.AddObserver(&view);
    }
    // Left or right press, moves and release at the given points.
    static MapMouseEvent At(int x, int y, unsigned buttons = 0) {
        // Builds one event at (x, y) with the given button bits; every other field keeps its
        // default.
        MapMouseEvent e;
        e.x = x;
        e.y = y;
        e.buttons = buttons;
        return e;
    }
};

}  // namespace map_view_test
