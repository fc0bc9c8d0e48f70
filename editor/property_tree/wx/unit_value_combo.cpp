#include "editor/property_tree/wx/unit_value_combo.h"

#include <wx/window.h>

#include "platform/text.h"
#include "platform/wx/wx_prompter.h"

namespace tilvane {

CTilvaneeditcontrol::CTilvaneeditcontrol(wxWindow* parent, wxWindowID id, UnitValueEdit* model,
                                         const wxPoint& pos, const wxSize& size)
    : wxComboBox(parent, id, wxString(), pos, size, 0, nullptr, wxCB_DROPDOWN | wxTE_PROCESS_ENTER),
      model_(model ? model : &own_) {
    Bind(wxEVT_TEXT, &CTilvaneeditcontrol::OnEditChange, this);
    Bind(wxEVT_COMBOBOX_DROPDOWN, &CTilvaneeditcontrol::OnDropDown, this);
    Bind(wxEVT_COMBOBOX_CLOSEUP, &CTilvaneeditcontrol::OnCloseUp, this);
    Bind(wxEVT_COMBOBOX, &CTilvaneeditcontrol::OnSelChange, this);
    Bind(wxEVT_KILL_FOCUS, &CTilvaneeditcontrol::OnKillFocus, this);
    Bind(wxEVT_TEXT_ENTER, &CTilvaneeditcontrol::OnEnter, this);
}

void CTilvaneeditcontrol::ShowValue() {
    model_->ShowValue();
    showing_ = true;
    ChangeValue(wxString::FromUTF8(model_->text));
    showing_ = false;
    // GTK greys the button of a combo without entries, and a click on it opens
    // nothing: the list is there before the user reaches for it. A list that a commit
    // made stale while it is open is rebuilt at the next drop-down.
    if (!listOpen_) FillList();
}

void CTilvaneeditcontrol::RefreshFromValue() {
    model_->RefreshFromValue();
    ShowValue();
}

void CTilvaneeditcontrol::PullText() {
    const std::string now = GetValue().utf8_string();
    if (now != model_->text) model_->OnEditChange(now);
}

bool CTilvaneeditcontrol::CommitText() {
    PullText();
    model_->CommitText();
    ShowValue();
    const bool refused = !model_->refused.empty();
    TellRefusal();
    return !refused;
}

void CTilvaneeditcontrol::TellRefusal() {
    if (model_->refused.empty()) return;
    const std::string message = plat::NotANumberMessage(model_->refused);
    model_->refused.clear();
    if (prompts) {
        prompts().Message(message, plat::MessageButtons::Ok, plat::MessageIcon::Warning);
    } else {
        plat::WxPrompter own(wxGetTopLevelParent(this));
        own.Message(message, plat::MessageButtons::Ok, plat::MessageIcon::Warning);
    }
}

void CTilvaneeditcontrol::FillList() {
    if (!model_->FillUnitList()) return;
    showing_ = true;
    Clear();
    for (const UnitEntry& e : model_->entries) Append(wxString::FromUTF8(e.text));
    ChangeValue(wxString::FromUTF8(model_->text));
    showing_ = false;
}

void CTilvaneeditcontrol::OnEditChange(wxCommandEvent& event) {
    if (!showing_) model_->OnEditChange(GetValue().utf8_string());
    event.Skip();
}

void CTilvaneeditcontrol::OnDropDown(wxCommandEvent& event) {
    listOpen_ = true;
    CommitText();
    FillList();
    event.Skip();
}

void CTilvaneeditcontrol::OnCloseUp(wxCommandEvent& event) {
    listOpen_ = false;
    const int sel = GetSelection();
    if (sel != wxNOT_FOUND) {
        model_->OnCloseUp(sel);
        ShowValue();
    } else {
        CommitText();
    }
    event.Skip();
}

void CTilvaneeditcontrol::OnSelChange(wxCommandEvent& event) {
    // GTK may report the pick before or after the list closes: switch the unit here
    // so the owner sees the new unit either way.
    const int sel = GetSelection();
    if (sel != wxNOT_FOUND) {
        model_->OnCloseUp(sel);
        ShowValue();
    }
    event.Skip();
    if (onDone) onDone();
}

void CTilvaneeditcontrol::OnKillFocus(wxFocusEvent& event) {
    event.Skip();
    // GTK moves the focus into the drop-down list while it is open, and focus events
    // come late: decide once the focus has settled.
    CallAfter([this] {
        if (listOpen_) return;
        wxWindow* focus = wxWindow::FindFocus();
        for (wxWindow* w = focus; w; w = w->GetParent())
            if (w == this) return;
        CommitText();
        if (onDone) onDone();
    });
}

void CTilvaneeditcontrol::OnEnter(wxCommandEvent& event) {
    CommitText();
    event.Skip();
    if (onDone) onDone();
}

}  // namespace tilvane
