// The terrain generator's main window: the menu bar, tool bar and status bar of the
// program's resources around the view. Commands from its menus and bar go through its
// router: view, document, frame, application.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/frame.h>

#include "platform/command_router.h"
#include "platform/document_hints.h"
#include "platform/wx/shown_at_once.h"
#include "platform/wx/wx_command_bridge.h"

namespace ravok {

class CDistantMountainCommands;
class CGridFileCommands;
class CRavok2View;
class CTerrainCommands;
class WxRouteChooser;
struct GridCursorReadout;

class CMainFrame : public plat::ShownAtOnce<wxFrame> {
public:
    CMainFrame();
    ~CMainFrame() override;

    plat::CommandRouter& router() { return router_; }
    plat::CommandMap& commands() { return commands_; }
    CRavok2View* view() const { return view_; }

    // The title is the document's title followed by the program's name.
    void SetDocumentTitle(const std::string& documentTitle);

    // The File menu's recent-file entries, newest first; none shows the greyed
    // "Recent File" placeholder.
    void SetRecentFileItems(const std::vector<std::string>& texts);

    // The merged grid's save question before the grid is replaced or the program ends;
    // false when the user keeps the grid.
    bool SaveModified();

    // Runs the Options dialog, then repaints the view whether it ended with OK or not.
    void OnOptions();

    // The document's update of all views (the program has the one view).
    void UpdateAllViews(int hint, const plat::HintObject& object = {});

    // A run disables the view, and a disabled window loses the keyboard for good: the
    // window system does not hand it back, while the program's own idea of where the
    // keyboard is still names the view. Called as a run's status window goes, this
    // gives it back; without it Ctrl+N (the frame's key, looked up from the window with
    // the keyboard) does nothing until the user clicks, as after a start on a file.
    void GiveViewTheKeyboard();

    // The status bar's message pane shows the readout at once.
    void OnCursorReadout(const GridCursorReadout& readout);

    // Help Topics opens the help page in the user's browser through the desktop; tests
    // may put in an opener of their own. The opener calls `failed` (later) when nothing
    // could show the page.
    using HelpOpener = std::function<void(const std::string& page, std::function<void()> failed)>;
    void SetHelpOpener(HelpOpener opener) { helpOpener_ = std::move(opener); }
    void OnHelpTopics();

    // The command prompt of the menu item or tool-bar button under the pointer in the
    // status bar, and the idle prompt "Ready" once the pointer leaves it.
    void DoGiveHelp(const wxString& text, bool show) override;

protected:
    // While a long command runs, menu and tool-bar commands are refused (their windows
    // are disabled too, but a command may already be queued).
    bool TryBefore(wxEvent& event) override;

private:
    void CreateMenus();
    void CreateBars();
    void OnIdle(wxIdleEvent& event);
    void OnActivate(wxActivateEvent& event);
    void FocusViewIfKeyboardLost();
    void OnClose(wxCloseEvent& event);
    void ToggleToolBar();
    void ToggleStatusBar();
    void CreateDocumentCommands();
    void CreateFrameCommands();
    void ShowToolCursors();
    void CloseIfAskedDuringRun();

    plat::CommandRouter router_;
    plat::CommandMap commands_;
    std::unique_ptr<plat::WxCommandBridge> bridge_;
    CRavok2View* view_ = nullptr;
    // The document's commands, in the document's place of the routing.
    plat::CommandMap documentCommands_;
    std::unique_ptr<WxRouteChooser> chooser_;
    std::unique_ptr<CTerrainCommands> terrainCommands_;
    std::unique_ptr<CGridFileCommands> gridFileCommands_;
    std::unique_ptr<CDistantMountainCommands> distantMountainCommands_;
    // Closing was asked for while a long command ran: the program closes once it ends.
    bool closeAfterRun_ = false;
    HelpOpener helpOpener_;
};

}  // namespace ravok
