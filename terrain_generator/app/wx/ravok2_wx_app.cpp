#include "terrain_generator/app/wx/ravok2_wx_app.h"

#include "terrain_generator/app/command_ids.h"
#include "terrain_generator/app/wx/main_frame.h"

#include <wx/msgdlg.h>

namespace ravok {

Ravok2WxApp::Ravok2WxApp() {
    SetAppName("RAVOK");
    SetAppDisplayName("RAVOK");
    commands_.On(ids::kAppAbout, [this] { OnAppAbout(); });
    commands_.On(ids::kAppExit, [this] { OnAppExit(); });
}

bool Ravok2WxApp::OnInit() {
    // No wxApp::OnInit: a file named on the command line is elevation data to open, and
    // wx's parser would take an absolute path for one of its own options.
    return CreateMainFrame() != nullptr;
}

int Ravok2WxApp::OnExit() { return wxApp::OnExit(); }

CMainFrame* Ravok2WxApp::CreateMainFrame() {
    auto* frame = new CMainFrame();
    frame->router().SetApp(&commands_);
    SetTopWindow(frame);
    frame->Show();
    return frame;
}

CMainFrame* Ravok2WxApp::mainFrame() const { return dynamic_cast<CMainFrame*>(GetTopWindow()); }

Ravok2WxApp* GetRavok2WxApp() { return dynamic_cast<Ravok2WxApp*>(wxTheApp); }

void Ravok2WxApp::OnAppAbout() {
    wxMessageBox("RAVOK\nTerrain generator for MSTS routes", "About RAVOK",
                 wxOK | wxICON_INFORMATION, GetTopWindow());
}

void Ravok2WxApp::OnAppExit() {
    if (wxWindow* top = GetTopWindow()) top->Close();
}

}  // namespace ravok
