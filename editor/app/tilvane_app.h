// The route editor's editor-wide state: the terrain set and editor mode shown, the
// chosen track shape, the document, the display depth, the global track-section tables
// and the user settings. The model and the views read it directly through TheApp();
// the windowing layer owns the object and installs it with SetTheApp.
#pragma once

#include <memory>
#include <string_view>

#include "editor/app/tilvane_app_settings.h"

namespace tilvane {

class CTilvaneDoc;    // the document (route loading and saving)
struct TrackSection;  // a record of tsection.dat's track sections
struct TrackShape;    // a record of tsection.dat's track shapes

// The profile's application name: the settings live under
// "HKCU\Software\Local AppWizard-Generated Applications\Tilvane\<section>".
inline constexpr std::string_view kTilvaneProfileApplication = "Tilvane";

inline constexpr int kTerrainSetStandard = 0;         // the route's "tiles" folder
inline constexpr int kTerrainSetDistantMountain = 1;  // its "lo_tiles" folder
inline constexpr int kEditorModeTrack = 0;            // the Wayforge track editor
inline constexpr int kEditorModeTexture = 1;

class CTilvaneApp {
public:
    CTilvaneApp() = default;
    CTilvaneApp(const CTilvaneApp&) = delete;
    CTilvaneApp& operator=(const CTilvaneApp&) = delete;

    // The global tables of global/tsection.dat, indexed by section id and shape
    // number; filled by the track-section reader, empty until then.
    int trackSectionCount = 0;
    int trackShapeCount = 0;
    std::shared_ptr<TrackSection[]> trackSections;
    std::shared_ptr<TrackShape[]> trackShapes;

    // 1 while start-up processes the command line and builds the windows; the
    // document then loads no route.
    int initialising = 0;
    int terrainSet = kTerrainSetStandard;
    int editorMode = kEditorModeTexture;
    // Index into trackShapes chosen in the track tool bar, -1 for none.
    int trackShapeChoice = -1;
    // Stored by the document's new-document handling; not owned.
    CTilvaneDoc* document = nullptr;
    CTilvaneAppSettings settings;
    // Colour depth of the display, read at start-up.
    int screenBitsPerPixel = 0;
};

// The current application state. Whoever owns the application installs it; until then
// (and after SetTheApp(nullptr)) a built-in instance holding the defaults answers, so
// model code never meets a missing application.
CTilvaneApp& TheApp();
// Installs `app` (not owned) and answers the one installed before, nullptr for the
// built-in instance.
CTilvaneApp* SetTheApp(CTilvaneApp* app);

}  // namespace tilvane
