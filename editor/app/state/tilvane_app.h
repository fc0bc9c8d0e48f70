// The route editor's editor-wide state: the terrain set and editor mode shown, the
// chosen track shape, the document, the display depth, the global track-section tables
// and the user settings. The model and the views read it directly through TheApp();
// the windowing layer owns the object and installs it with SetTheApp.
#pragma once

#include <string>
#include <string_view>

#include "editor/app/state/tilvane_app_settings.h"
#include "editor/track/sections/track_section.h"

namespace tilvane {

class CTilvaneDoc;  // the document (route loading and saving)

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

    // The counts of the global tables of global/tsection.dat, as their headers declare
    // them; 0 until the tables are read.
    int trackSectionCount = 0;
    int trackShapeCount = 0;
    // The tables themselves, indexed by section id and shape number; empty until read.
    GlobalTrackTables globalTracks;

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

    // Reads global/tsection.dat of the MSTS folder in the settings into globalTracks
    // and takes its counts: 1, or 0 when it could not be read (the tables then stay
    // as they were). A file that is there but refused puts the message saying why in
    // `problem`.
    int LoadGlobalTrackSections(std::string* problem = nullptr);
    // Empties the tables and their counts.
    void FreeGlobalTrackSections();
};

// The current application state. Whoever owns the application installs it; until then
// (and after SetTheApp(nullptr)) a built-in instance holding the defaults answers, so
// model code never meets a missing application.
CTilvaneApp& TheApp();
// Installs `app` (not owned) and answers the one installed before, nullptr for the
// built-in instance.
CTilvaneApp* SetTheApp(CTilvaneApp* app);

}  // namespace tilvane
