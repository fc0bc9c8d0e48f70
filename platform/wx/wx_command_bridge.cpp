#include "platform/wx/wx_command_bridge.h"

#include "platform/wx/wx_command_ids.h"

#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

namespace plat {

WxCommandBridge::WxCommandBridge(wxFrame& frame, CommandRouter& router)
    : frame_(frame), router_(router) {
    frame_.Bind(wxEVT_MENU, &WxCommandBridge::OnMenu, this);
    frame_.Bind(wxEVT_UPDATE_UI, &WxCommandBridge::OnUpdateUi, this);
}

WxCommandBridge::~WxCommandBridge() {
    frame_.Unbind(wxEVT_MENU, &WxCommandBridge::OnMenu, this);
    frame_.Unbind(wxEVT_UPDATE_UI, &WxCommandBridge::OnUpdateUi, this);
}

void WxCommandBridge::OnMenu(wxCommandEvent& event) {
    if (!router_.Execute(CommandForWxId(event.GetId()))) event.Skip();
}

void WxCommandBridge::OnUpdateUi(wxUpdateUIEvent& event) {
    // Child windows send update requests with their own ids too; only menu items and
    // tool buttons are commands, so a control is never disabled for lack of a handler.
    wxObject* source = event.GetEventObject();
    if (!wxDynamicCast(source, wxMenu) && !wxDynamicCast(source, wxToolBar)) {
        event.Skip();
        return;
    }
    const CommandUi ui = router_.Update(CommandForWxId(event.GetId()));
    event.Enable(ui.enabled);
    if (ui.checked) event.Check(*ui.checked);
    if (ui.text) event.SetText(wxString::FromUTF8(*ui.text));
}

}  // namespace plat
