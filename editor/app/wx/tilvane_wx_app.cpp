#include "editor/app/wx/tilvane_wx_app.h"

#include "editor/app/command_ids.h"
#include "editor/app/wx/about_dialog.h"
#include "editor/app/wx/main_frame.h"

namespace tilvane {

TilvaneWxApp::TilvaneWxApp() {
    SetAppName("Tilvane");
    SetAppDisplayName("Tilvane");
    commands_.On(ids::kAppAbout, [this] { OnAppAbout(); });
    commands_.On(ids::kAppExit, [this] { OnAppExit(); });
}

bool TilvaneWxApp::OnInit() {
    // No wxApp::OnInit: the editor's command line follows its own rules, and wx's
    // parser would take "/qadri"-style switches and absolute paths for its own options.
    return CreateMainFrame() != nullptr;
}

int TilvaneWxApp::OnExit() { return wxApp::OnExit(); }

CMainFrame* TilvaneWxApp::CreateMainFrame() {
    auto* frame = new CMainFrame();
    frame->router().SetApp(&commands_);
    SetTopWindow(frame);
    frame->Show();
    // The end of start-up: the frame finishes its bars and pages.
    frame->OnFinishUserInterface();
    return frame;
}

TilvaneWxApp* GetTilvaneWxApp() { return dynamic_cast<TilvaneWxApp*>(wxTheApp); }

CMainFrame* TilvaneWxApp::mainFrame() const { return dynamic_cast<CMainFrame*>(GetTopWindow()); }

void TilvaneWxApp::OnAppAbout() {
    CTilvaneAboutDlg about(GetTopWindow(), linkOpener_, prompter_);
    about.ShowModal();
}

void TilvaneWxApp::OnAppExit() {
    // As the framework's exit: ask the main window to close, which lets it save first.
    if (wxWindow* top = GetTopWindow()) top->Close();
}

}  // namespace tilvane
