// The ravok2 program: the terrain generator's wx application and nothing else, so that
// GUI tests can link everything but this entry point.
#include "terrain_generator/app/wx/ravok2_wx_app.h"

wxIMPLEMENT_APP(ravok::Ravok2WxApp);
