// The editor's wx application: starts the program and owns the application's own
// commands (About, Exit). The program's state and settings live in the display-free
// application object; this class only connects it to the windows.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <wx/app.h>

#include "editor/app/start/startup_sequence.h"
#include "platform/command_router.h"
#include "platform/processes/process.h"

namespace plat {
class Prompter;
class SettingsStore;
}  // namespace plat

namespace tilvane {

class CMainFrame;
class CTilvaneApp;
class CTilvaneDoc;
class FrameDocumentLink;
class LinkOpener;
class RouteChooser;

class TilvaneWxApp : public wxApp, private StartupShell {
public:
    TilvaneWxApp();
    ~TilvaneWxApp() override;

    // The start-up sequence with a fresh application state: the settings and the
    // installation from the settings store, the log in the current folder, the
    // document and the main window from the command line. On a failed start the
    // settings are written back here, since wx calls OnExit only after a good one.
    bool OnInit() override;
    // Writes the settings back when they were read.
    int OnExit() override;

    // Creates and shows the main frame with its document: the document's commands
    // after the views', the application's last. Null (and a message) when the window
    // or its views cannot be made.
    CMainFrame* CreateMainFrame();
    CMainFrame* mainFrame() const;
    plat::CommandMap& commands() { return commands_; }
    // The document of the frame made last; null before.
    CTilvaneDoc* document() const { return document_.get(); }

    // Who opens the About box's link and shows its messages (not owned); null, the
    // default: the desktop's opener and wx's message boxes. For tests.
    void UseLinkOpener(LinkOpener* opener) { linkOpener_ = opener; }
    void UsePrompter(plat::Prompter* prompter) { prompter_ = prompter; }
    // The command line start-up reads instead of the program's own (for tests), and
    // the display's colour depth it sees instead of the real one.
    void UseCommandLine(std::vector<std::string> arguments) { commandLine_ = std::move(arguments); }
    void UseDisplayDepth(std::function<int()> depth) { displayDepth_ = std::move(depth); }
    // Makes the next frames' views fail to be created, as a system out of resources would.
    void FailViewCreationForTests(bool fail) { failViews_ = fail; }

    // Help > About: the About box, modally.
    void OnAppAbout();
    // File > New Edit Session: the save question, then the route chooser.
    void OnFileNew();

private:
    // StartupShell
    bool ProcessShellCommand(const CTilvaneCommandLineInfo& info) override;
    int ScreenBitsPerPixel() override;
    void FinishUserInterface() override;

    plat::Prompter& Prompts();
    plat::SettingsStore& Store();
    std::vector<std::string> CommandLineArguments() const;
    void OnAppExit();
    void OnFrameClose(wxCloseEvent& event);

    plat::CommandMap commands_;
    LinkOpener* linkOpener_ = nullptr;
    plat::Prompter* prompter_ = nullptr;
    std::unique_ptr<CTilvaneApp> state_;
    std::unique_ptr<plat::SettingsStore> store_;
    std::optional<std::vector<std::string>> commandLine_;
    std::function<int()> displayDepth_;
    bool exited_ = false;
    bool failViews_ = false;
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
