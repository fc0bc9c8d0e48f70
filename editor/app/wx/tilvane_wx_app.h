// The editor's wx application: starts the program and owns the application's own
// commands (About, Exit). The program's state and settings live in the display-free
// application object; this class only connects it to the windows.
#pragma once

#include <memory>

#include <wx/app.h>

#include "platform/command_router.h"
#include "platform/process.h"

namespace plat {
class Prompter;
}

namespace tilvane {

class CMainFrame;
class CTilvaneApp;
class CTilvaneDoc;
class FrameDocumentLink;
class LinkOpener;
class RouteChooser;

class TilvaneWxApp : public wxApp {
public:
    TilvaneWxApp();
    ~TilvaneWxApp() override;

    bool OnInit() override;
    int OnExit() override;

    // Creates and shows the main frame with a fresh application state and document: the
    // document's commands after the views', the application's last. Null when the window
    // cannot be created.
    CMainFrame* CreateMainFrame();
    CMainFrame* mainFrame() const;
    plat::CommandMap& commands() { return commands_; }
    // The document of the frame made last; null before.
    CTilvaneDoc* document() const { return document_.get(); }

    // Who opens the About box's link and shows its messages (not owned); null, the
    // default: the desktop's opener and wx's message boxes. For tests.
    void UseLinkOpener(LinkOpener* opener) { linkOpener_ = opener; }
    void UsePrompter(plat::Prompter* prompter) { prompter_ = prompter; }

    // Help > About: the About box, modally.
    void OnAppAbout();
    // File > New Edit Session: the save question, then the route chooser.
    void OnFileNew();

private:
    void OnAppExit();
    void OnFrameClose(wxCloseEvent& event);

    plat::CommandMap commands_;
    LinkOpener* linkOpener_ = nullptr;
    plat::Prompter* prompter_ = nullptr;
    std::unique_ptr<CTilvaneApp> state_;
    std::unique_ptr<plat::Prompter> wxPrompter_;
    plat::PosixProcessRunner converter_;
    std::unique_ptr<RouteChooser> chooser_;
    std::unique_ptr<CTilvaneDoc> document_;
    std::unique_ptr<FrameDocumentLink> link_;  // goes before the document
    plat::CommandMap documentCommands_;
};

// The running application; null when another wxApp runs (no wxGetApp here: the
// program's entry point defines that, and tests have their own).
TilvaneWxApp* GetTilvaneWxApp();

}  // namespace tilvane
