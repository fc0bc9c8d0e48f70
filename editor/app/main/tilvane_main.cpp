// The tilvane program: the editor's wx application and nothing else, so that GUI tests
// can link everything but this entry point.
#include "editor/app/start/wx/tilvane_wx_app.h"

wxIMPLEMENT_APP(tilvane::TilvaneWxApp);
