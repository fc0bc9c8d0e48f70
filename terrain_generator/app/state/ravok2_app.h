// The terrain generator's application state: every option of the Options dialog, the
// view toggles, the remembered folders, the MSTS folder, the selected route with its
// tile lists and markers, the mouse tool and the counters of the last terrain run. The
// commands, the tile writer, the readers' settings, the view and the main frame read
// and write it through TheApp(); the windowing layer owns the object and installs it.
//
// Members that hold a stored setting bear the name of its value under
// "HKCU\SOFTWARE\RAVOK" (see ravok2_app_settings.h), except "delete", a C++ keyword.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "terrain_generator/app/tile_writing/route_records.h"
#include "terrain_generator/input/grid/reader_settings.h"

namespace ravok {

inline constexpr std::int32_t kTileDisplayStandard = 0;         // the route's "tiles"
inline constexpr std::int32_t kTileDisplayDistantMountain = 1;  // its "lo_tiles"
inline constexpr std::int32_t kToolTileSelect = 0;
inline constexpr std::int32_t kToolZoom = 1;

// The cursors the tool commands choose; the windowing layer maps them to its own.
enum class ToolCursor { None, Arrow, Zoom };

class CRavok2App {
public:
    CRavok2App() = default;
    CRavok2App(const CRavok2App&) = delete;
    CRavok2App& operator=(const CRavok2App&) = delete;

    // Degrees added to every latitude and longitude before the grid is looked up; the
    // Options dialog shows and takes their negation.
    double latoffset = 0.0;
    double longoffset = 0.0;
    // The selective offset: grid heights below the threshold become the elevation.
    // Kept for the run only.
    float selectiveElevation = 0.0f;
    float selectiveThreshold = 0.0f;
    std::int32_t selectiveOffsetEnabled = 0;

    // Corner bounds of the loaded route's tiles, degrees (set by the route loader).
    double routeMaxLongitude = 0.0;
    double routeMaxLatitude = 0.0;
    double routeMinLongitude = 0.0;
    double routeMinLatitude = 0.0;

    std::string usapath;           // folder of the last USAPhotoMaps waypoint file
    std::int32_t showmarkers = 1;  // the view draws the route's markers
    std::vector<RouteMarker> markers;
    std::string startFolder;  // the current folder when the program started
    std::string dempath;      // folder last used for elevation data
    std::int32_t tileDisplayMode = kTileDisplayStandard;
    std::string mstsPath;     // the MSTS installation; empty when unknown
    std::int32_t backup = 0;  // back each tile up before it is written
    std::vector<RouteTile> distantTiles;
    std::vector<RouteTile> routeTiles;
    std::string routeFolder;  // without a trailing separator; empty: no route
    ToolCursor arrowCursor = ToolCursor::None;
    ToolCursor toolCursor = ToolCursor::None;  // None until a tool command has run
    std::int32_t currentTool = kToolTileSelect;
    std::int32_t tileseams = 0;  // fill the tile's missing samples after extraction
    std::int32_t skippedTileCount = 0;
    std::int32_t updatedTileCount = 0;
    std::int32_t retaindata = 0;     // keep existing heights at the grid's edges
    std::int32_t showdem = 1;        // the view draws anything at all
    std::int32_t north = 0;          // datum shift north, whole metres
    std::int32_t mark0 = 0;          // readers take 0 elevations for missing data
    std::int32_t ignore = 0;         // keep current heights, fill only missing ones
    std::int32_t fillseams = 0;      // fill missing grid samples from their neighbours
    std::int32_t elev = 0;           // metres added to every height from the grid
    std::int32_t east = 0;           // datum shift east, whole metres
    std::int32_t deleteBuffers = 1;  // "delete": remove a written tile's _n.raw, _e.raw
    std::string temporarypath;       // the temporary route of the distant-mountain steps

    std::int32_t routeTileCount() const { return static_cast<std::int32_t>(routeTiles.size()); }
    std::int32_t distantTileCount() const { return static_cast<std::int32_t>(distantTiles.size()); }
    std::int32_t markerCount() const { return static_cast<std::int32_t>(markers.size()); }
    // The tiles the view shows and the tile commands use.
    std::vector<RouteTile>& displayedTiles() {
        return tileDisplayMode != kTileDisplayStandard ? distantTiles : routeTiles;
    }

    // What the elevation readers take from the application.
    ReaderSettings readerSettings() const { return ReaderSettings{mark0 != 0}; }

    // True while a long command runs (a load, a merge, a terrain run): the commands
    // that could free or replace the grid or the route lists must wait, and the main
    // window must not close.
    bool busy() const { return busyDepth_ > 0; }

private:
    friend class LongCommandScope;
    int busyDepth_ = 0;
};

// Marks a long command as running for as long as it lives.
class LongCommandScope {
public:
    explicit LongCommandScope(CRavok2App& app) : app_(app) { ++app_.busyDepth_; }
    ~LongCommandScope() { --app_.busyDepth_; }
    LongCommandScope(const LongCommandScope&) = delete;
    LongCommandScope& operator=(const LongCommandScope&) = delete;

private:
    CRavok2App& app_;
};

// The current application state. Whoever owns the application installs it; until then
// (and after SetTheApp(nullptr)) a built-in instance holding the start values answers,
// so no caller ever meets a missing application.
CRavok2App& TheApp();
// Installs `app` (not owned) and answers the one installed before, nullptr for the
// built-in instance.
CRavok2App* SetTheApp(CRavok2App* app);

}  // namespace ravok
