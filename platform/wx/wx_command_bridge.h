// Feeds a frame's menu and tool-bar commands, and their update requests, into a
// CommandRouter, so the router's order and its "nobody handles it: disabled" rule hold
// for every menu item and tool button.
#pragma once

#include "platform/command_router.h"

class wxCommandEvent;
class wxFrame;
class wxUpdateUIEvent;

namespace plat {

class WxCommandBridge {
public:
    // Binds to the frame's wxEVT_MENU and wxEVT_UPDATE_UI; both must outlive the bridge's
    // use (the frame unbinds nothing: keep the bridge as long as the frame).
    WxCommandBridge(wxFrame& frame, CommandRouter& router);
    ~WxCommandBridge();
    WxCommandBridge(const WxCommandBridge&) = delete;
    WxCommandBridge& operator=(const WxCommandBridge&) = delete;

private:
    void OnMenu(wxCommandEvent& event);
    void OnUpdateUi(wxUpdateUIEvent& event);

    wxFrame& frame_;
    CommandRouter& router_;
};

}  // namespace plat
