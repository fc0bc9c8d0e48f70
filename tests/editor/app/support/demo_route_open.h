// Opening the demo route as a user does, for the GUI tests that start from it: the
// frame shown, then Ctrl+N in the map view and OK in the route chooser.
#pragma once

#include <string>

#include <wx/uiaction.h>
#include <wx/weakref.h>

#include "editor/app/document/wx/route_chooser_dialog.h"
#include "editor/app/frame/wx/main_frame.h"
#include "editor/app/map_view/wx/tilvane_view.h"
#include "editor/app/state/tilvane_app.h"

#include "support/modal_step.h"
#include "support/wx_gui_test.h"

namespace guitest {

// `frame` is the started program's main frame, `mstsRoot` the demo installation.
inline bool OpenDemoRouteWithKeys(wxWeakRef<tilvane::CMainFrame>& frame,
                                  const std::string& mstsRoot, std::string& error) {
    if (!YieldUntil([&] { return frame->IsShownOnScreen(); }))
        return (error = "the main window was not shown"), false;
    tilvane::TheApp().settings.mstsPath = mstsRoot;
    WhileModal<tilvane::CDialog_Selectroute> pick([](tilvane::CDialog_Selectroute& d) {
        wxUIActionSimulator sim;
        ClickAt(sim, CentreOf(*d.FindWindow(wxID_OK)));
    });
    frame->Raise();
    frame->mapView()->SetFocus();
    if (!WaitForFocus(frame->mapView()))
        return (error = "the map view did not get the focus"), false;
    wxUIActionSimulator keys;
    keys.Char('n', wxMOD_CONTROL);
    if (!YieldUntil([&] { return frame && frame->GetTitle() == "Demo - Tilvane"; }, 10000))
        return (error = "the demo route did not open"), false;
    // The route on the screen: the map view's paint after the chooser has gone.
    if (!YieldUntil([&] { return !OpenModal<tilvane::CDialog_Selectroute>(); }))
        return (error = "the route chooser stayed open"), false;
    if (!WaitUntilDrawn(*frame->mapView()))
        return (error = "the map view did not paint the route"), false;
    return true;
}

}  // namespace guitest
