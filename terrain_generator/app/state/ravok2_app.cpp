/*
 * Holds the installed application pointer; TheApp answers it, or a built-in instance while none is
 * installed.
 */
#include "terrain_generator/app/state/ravok2_app.h"

namespace ravok {
namespace {

CRavok2App*& Installed() {
    static CRavok2App* app = nullptr;
    return app;
}

}  // namespace

CRavok2App& TheApp() {
    static CRavok2App builtIn;
    CRavok2App* app = Installed();
    return app != nullptr ? *app : builtIn;
}

CRavok2App* SetTheApp(CRavok2App* app) {
    CRavok2App* previous = Installed();
    Installed() = app;
    return previous;
}

}  // namespace ravok
