#include "platform/wx/wx_command_bridge.h"

#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

#include "platform/wx/wx_command_ids.h"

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
    auto* menu = wxDynamicCast(source, wxMenu);
    auto* tools = wxDynamicCast(source, wxToolBar);
    if (!menu && !tools) {
        event.Skip();
        return;
    }
    // A tool bar also asks for its own state (under its own id) and for the controls it
    // holds; neither is a command, and answering them would disable the whole bar or the
    // control for want of a handler.
    if (tools) {
        const wxToolBarToolBase* tool = tools->FindById(event.GetId());
        if (event.GetId() == tools->GetId() || !tool || tool->IsControl()) {
            event.Skip();
            return;
        }
    }
    const CommandUi ui = router_.Update(CommandForWxId(event.GetId()));
    event.Enable(ui.enabled);
    // wx refuses a check mark on a plain item; one handler serves menu and button alike,
    // and only the checkable one shows it.
    bool checkable = false;
    if (menu) {
        const wxMenuItem* item = menu->FindItem(event.GetId());
        checkable = item && item->IsCheckable();
    } else {
        checkable = tools->FindById(event.GetId())->CanBeToggled();
    }
    if (ui.checked && checkable) event.Check(*ui.checked);
    if (ui.text) event.SetText(wxString::FromUTF8(*ui.text));
}

}  // namespace plat
