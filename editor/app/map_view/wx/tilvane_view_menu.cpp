// The map view's keys and context menus in wx: key presses become the virtual keys the
// controller handles, and the controller's menu of the moment becomes a popup menu
// whose commands come back to the view's command table. Also the platform the
// commands use: the system clipboard, message boxes and the wait cursor.
#include <wx/menu.h>
#include <wx/utils.h>

#include "editor/app/map_view/wx/tilvane_view.h"
#include "platform/wx/wx_clipboard.h"
#include "platform/wx/wx_command_ids.h"
#include "platform/wx/wx_prompter.h"

namespace tilvane {

namespace {

void AppendItems(wxMenu& menu, const std::vector<MapMenuItem>& items) {
    for (const MapMenuItem& item : items) {
        if (item.IsSeparator()) {
            menu.AppendSeparator();
        } else if (item.IsSubmenu()) {
            auto* sub = new wxMenu;
            AppendItems(*sub, item.submenu);
            menu.Append(plat::WxIdForCommand(item.id), wxString::FromUTF8(item.text), sub);
        } else {
            wxMenuItem* added =
                menu.Append(plat::WxIdForCommand(item.id), wxString::FromUTF8(item.text));
            added->Enable(item.enabled);
        }
    }
}

}  // namespace

// Shift with comma and full stop is reported as '<' and '>' on some layouts.
int MapViewVirtualKey(const wxKeyEvent& e) {
    const int code = e.GetKeyCode();
    switch (code) {
    case WXK_TAB:
        return 9;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        return 13;
    case WXK_LEFT:
        return 37;
    case WXK_UP:
        return 38;
    case WXK_RIGHT:
        return 39;
    case WXK_DOWN:
        return 40;
    case ',':
    case '<':
        return 188;
    case '.':
    case '>':
        return 190;
    default:
        return code >= '0' && code <= '9' ? code : 0;
    }
}

void CTilvaneView::InstallKeysAndMenus() {
    clipboard_ = std::make_unique<plat::WxClipboard>();
    prompter_ = std::make_unique<plat::WxPrompter>(this);
    controller_->SetCommandPlatform({clipboard_.get(), prompter_.get(), [](bool on) {
                                         if (on)
                                             wxBeginBusyCursor();
                                         else if (wxIsBusy())
                                             wxEndBusyCursor();
                                     }});
    controller_->AddCommands(commands_);
    Bind(wxEVT_KEY_DOWN, &CTilvaneView::OnKeyDown, this);
    Bind(wxEVT_MENU, &CTilvaneView::OnMenuCommand, this);
}

void CTilvaneView::OnKeyDown(wxKeyEvent& e) {
    const int key = MapViewVirtualKey(e);
    if (key == 0) {
        e.Skip();
        return;
    }
    // Handled here and not passed on: Tab and the arrows would move the focus away.
    controller_->OnKeyDown(key, {e.ShiftDown(), e.ControlDown(), e.AltDown()});
}

void CTilvaneView::OnMenuCommand(wxCommandEvent& e) {
    if (!commands_.OnCommand(plat::CommandForWxId(e.GetId()))) e.Skip();
}

void CTilvaneView::ShowContextMenu(plat::Point point) {
    // Built afresh each time, enabled as the moment has it.
    wxMenu menu;
    AppendItems(menu, controller_->ContextMenu());
    PopupMenu(&menu, point.x, point.y);
}

}  // namespace tilvane
