// The terrain generator's wx application: starts the program and owns the
// application's own commands (About, Exit). The program's state and settings live in the
// display-free application object; this class only connects it to the windows.
#pragma once

#include "platform/command_router.h"

#include <wx/app.h>

namespace ravok {

class CMainFrame;

class Ravok2WxApp : public wxApp {
public:
    Ravok2WxApp();

    bool OnInit() override;
    int OnExit() override;

    // Creates and shows the main frame, with the application's commands last in its
    // routing. Null when the window cannot be created.
    CMainFrame* CreateMainFrame();
    CMainFrame* mainFrame() const;
    plat::CommandMap& commands() { return commands_; }

private:
    void OnAppAbout();
    void OnAppExit();

    plat::CommandMap commands_;
};

// The running application; null when another wxApp runs.
Ravok2WxApp* GetRavok2WxApp();

}  // namespace ravok
