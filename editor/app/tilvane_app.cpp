/*
 * Holds the application state the editor reads: TheApp answers the instance installed by
 * SetTheApp, or a built-in default while none is installed.
 */
#include "editor/app/tilvane_app.h"

namespace tilvane {
namespace {

CTilvaneApp*& Installed() {
    static CTilvaneApp* app = nullptr;
    return app;
}

}  // namespace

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
