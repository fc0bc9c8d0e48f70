/*
 * Keeps the application state that the editor reads through TheApp. It holds a pointer installed
 * by SetTheApp and falls back to a built-in instance while none is installed. It also loads and
 * frees the global track-section tables, copying their counts into the state's own fields.
 */
#include "editor/app/state/tilvane_app.h"

#include "editor/track/sections/tsection_reader.h"

namespace tilvane {
namespace {

CTilvaneApp*& Installed() {
    static CTilvaneApp* app = nullptr;
    return app;
}

}  // namespace

int CTilvaneApp::LoadGlobalTrackSections(std::string* problem) {
    // No folder is no installation: the reader would look at the file system's root.
    if (settings.mstsPath.empty()) return 0;
    // The counts are copied from globalTracks after the read, whatever the result, so they match
    // what the tables hold after the call.
    const int result = tilvane::LoadGlobalTrackSections(settings.mstsPath, globalTracks, problem);
    trackSectionCount = globalTracks.trackSectionCount;
    trackShapeCount = globalTracks.trackShapeCount;
    return result;
}

void CTilvaneApp::FreeGlobalTrackSections() {
    globalTracks.Free();
    trackSectionCount = 0;
    trackShapeCount = 0;
}

CTilvaneApp& TheApp() {
    static CTilvaneApp builtIn;
    CTilvaneApp* app = Installed();
    return app != nullptr ? *app : builtIn;
}

CTilvaneApp* SetTheApp(CTilvaneApp* app) {
    CTilvaneApp* previous = Installed();
    Installed() = app;
    return previous;
}

}  // namespace tilvane
