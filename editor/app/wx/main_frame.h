// The editor's main window: menu bar, status bar, and a splitter with the palette and
// profile view above the map view. Commands from its menus and bars go through its
// router: active view, document, frame, application.
#pragma once

#include "platform/command_router.h"
#include "platform/wx/wx_command_bridge.h"

#include <memory>
#include <string>

#include <wx/frame.h>

class wxSplitterWindow;

namespace tilvane {

class CProfileView;
class CTilvaneView;

class CMainFrame : public wxFrame {
public:
    CMainFrame();
    ~CMainFrame() override;

    plat::CommandRouter& router() { return router_; }
    plat::CommandMap& commands() { return commands_; }
    CTilvaneView* mapView() const { return mapView_; }
    CProfileView* profileView() const { return profileView_; }
    wxSplitterWindow* splitter() const { return splitter_; }

    // The title is the document's title followed by the program's name.
    void SetDocumentTitle(const std::string& documentTitle);
    // Routes commands to this view first from now on.
    void SetActiveView(plat::CommandTarget* view);

private:
    void CreateMenus();
    void CreateStatusBarPanes();
    void CreateClient();
    void OnIdle(wxIdleEvent& event);

    plat::CommandRouter router_;
    plat::CommandMap commands_;
    std::unique_ptr<plat::WxCommandBridge> bridge_;
    wxSplitterWindow* splitter_ = nullptr;
    CProfileView* profileView_ = nullptr;
    CTilvaneView* mapView_ = nullptr;
};

}  // namespace tilvane
