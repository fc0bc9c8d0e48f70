// The combo box that edits one quantity in a chosen unit: the user types a number with
// or without a unit word, or opens the list, which shows the value in every unit of the
// quantity and switches the shown unit when an entry is picked. The rules are
// UnitValueEdit's (editor/property_tree/unit_value.h); this window only shows them.
#pragma once

#include <functional>

#include <wx/combobox.h>

#include "editor/property_tree/unit_value.h"

namespace plat {
class Prompter;
}

namespace tilvane {

class CTilvaneeditcontrol : public wxComboBox {
public:
    // With no model the control keeps its own state.
    CTilvaneeditcontrol(wxWindow* parent, wxWindowID id, UnitValueEdit* model = nullptr,
                        const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);

    UnitValueEdit& Model() { return *model_; }
    void ShowValue();
    void RefreshFromValue();
    // False when the text was refused as no number (the user has been told).
    bool CommitText();

    // Called after a pick and after the focus left the control for good (not into
    // its own drop-down list): the owner's chance to take the value.
    std::function<void()> onDone;
    // Where the control tells the user that typed text was no number; a message box of
    // its own when unset.
    std::function<plat::Prompter&()> prompts;
    // Tells the user of text the model refused at its last commit, once.
    void TellRefusal();

    void OnEditChange(wxCommandEvent& event);
    void OnDropDown(wxCommandEvent& event);
    void OnCloseUp(wxCommandEvent& event);
    void OnSelChange(wxCommandEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    void OnEnter(wxCommandEvent& event);

    bool IsListOpen() const { return listOpen_; }
    // Rebuilds a stale list now. GTK misdraws a list whose entries change while it
    // opens, so the owner fills it before the user can open it.
    void FillList();

private:
    void PullText();

    UnitValueEdit own_;
    UnitValueEdit* model_;
    bool listOpen_ = false;
    bool showing_ = false;  // our own text changes are not the user's typing
};

}  // namespace tilvane
