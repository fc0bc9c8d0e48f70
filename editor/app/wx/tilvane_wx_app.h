// The editor's wx application: starts the program and owns the application's own
// commands (About, Exit). The program's state and settings live in the display-free
// application object; this class only connects it to the windows.
#pragma once

#include "platform/command_router.h"

#include <wx/app.h>

namespace plat {
class Prompter;
}

namespace tilvane {

class CMainFrame;
class LinkOpener;

class TilvaneWxApp : public wxApp {
public:
    TilvaneWxApp();

    bool OnInit() override;
    int OnExit() override;

    // Creates and shows the main frame, with the application's commands last in its
    // routing. Null when the window cannot be created.
    CMainFrame* CreateMainFrame();
    CMainFrame* mainFrame() const;
    plat::CommandMap& commands() { return commands_; }

    // Who opens the About box's link and shows its messages (not owned); null, the
    // default: the desktop's opener and wx's message boxes. For tests.
    void UseLinkOpener(LinkOpener* opener) { linkOpener_ = opener; }
    void UsePrompter(plat::Prompter* prompter) { prompter_ = prompter; }

    // Help > About: the About box, modally.
    void OnAppAbout();

private:
    void OnAppExit();

    plat::CommandMap commands_;
    LinkOpener* linkOpener_ = nullptr;
    plat::Prompter* prompter_ = nullptr;
};

// The running application; null when another wxApp runs (no wxGetApp here: the
// program's entry point defines that, and tests have their own).
TilvaneWxApp* GetTilvaneWxApp();

}  // namespace tilvane
