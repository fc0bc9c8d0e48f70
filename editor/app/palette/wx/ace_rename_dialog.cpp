/*
 * Builds the rename dialog's controls at sizes given in dialog units, so they scale with the
 * dialog font, and lays them out with sizers. The field is created holding the old name and is
 * focused. Name reads the field back as UTF-8 once the modal loop has ended.
 */
#include "editor/app/palette/wx/ace_rename_dialog.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

namespace tilvane {

CDialogAcerename::CDialogAcerename(wxWindow* parent, const std::string& name)
    : ShownAtOnce(parent, wxID_ANY, "New ACE Filename") {
    // The original's layout in dialog units: a 111 x 12 field over two 50 x 14 buttons.
    field_ = new wxTextCtrl(this, kAceNameFieldId, wxString::FromUTF8(name), wxDefaultPosition,
                            ConvertDialogToPixels(wxSize(111, 12)));
    auto* ok =
        new wxButton(this, wxID_OK, "OK", wxDefaultPosition, ConvertDialogToPixels(wxSize(50, 14)));
    auto* cancel = new wxButton(this, wxID_CANCEL, "Cancel", wxDefaultPosition,
                                ConvertDialogToPixels(wxSize(50, 14)));
    ok->SetDefault();
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(ok, 0, wxRIGHT, ConvertDialogToPixels(wxSize(11, 0)).x);
    buttons->Add(cancel);
    auto* top = new wxBoxSizer(wxVERTICAL);
    const int margin = ConvertDialogToPixels(wxSize(7, 7)).x;
    top->Add(field_, 0, wxEXPAND | wxALL, margin);
    top->Add(buttons, 0, wxLEFT | wxRIGHT | wxBOTTOM, margin);
    // SetSizerAndFit also shrinks the dialog to what the sizer needs.
    SetSizerAndFit(top);
    // Typing replaces the old name.
    field_->SetFocus();
    // Selecting everything, caret at the end, then SetSelection(-1, -1) makes the first keystroke
    // replace the whole old name.
    field_->SelectAll();
    field_->SetInsertionPointEnd();
    field_->SetSelection(-1, -1);
}

// Returns the raw text. Lower-casing and adding the extension are left to AceFileNameFromTyped.
std::string CDialogAcerename::Name() const {
    return field_->GetValue().utf8_string();
}

}  // namespace tilvane
