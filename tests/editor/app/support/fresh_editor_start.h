// The editor started as a person starts it, from the state of a new program: default
// settings, texture editing, no shape chosen; its main window shown and holding the
// keyboard. And a click of the real pointer at a point of the screen. For the GUI tests
// of the bars, which start the program themselves.
#pragma once

#include <wx/gdicmn.h>
#include <wx/uiaction.h>

#include "editor/app/frame/wx/main_frame.h"
#include "editor/app/start/wx/tilvane_wx_app.h"
#include "editor/app/state/tilvane_app.h"

#include "support/wx_gui_test.h"

namespace guitest {

inline tilvane::CMainFrame* StartFreshEditor() {
    tilvane::CTilvaneApp& app = tilvane::TheApp();
    app.editorMode = tilvane::kEditorModeTexture;
    app.trackShapeChoice = -1;
    app.settings = tilvane::CTilvaneAppSettings();
    tilvane::TilvaneWxApp* wxApp = tilvane::GetTilvaneWxApp();
    if (!wxApp || !wxApp->OnInit()) return nullptr;
    tilvane::CMainFrame* frame = wxApp->mainFrame();
    if (!frame) return nullptr;
    YieldUntil([&] { return frame->IsShownOnScreen(); });
    frame->Raise();
    WaitForFocus(frame);
    return frame;
}

// Moves the pointer there, waits until the server has it there, and clicks.
inline void ClickAtScreenPoint(wxUIActionSimulator& sim, wxPoint screen) {
    sim.MouseMove(screen);
    YieldUntil([&] { return wxGetMousePosition() == screen; }, 500);
    sim.MouseClick();
}

}  // namespace guitest
