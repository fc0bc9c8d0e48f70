/*
 * Lays out the Marker Offset dialog and fills it: a datum drop-down built from kMarkerDatumEntries
 * and east and north offset fields, beside OK and Cancel. The dialog edits the caller's
 * MarkerOffsetDialogData in place. TransferDataToWindow copies the data in when the dialog is
 * shown. TransferDataFromWindow copies it back only after both fields pass the number check.
 * RunMarkerOffsetDialog wraps the modal run.
 */
#include "terrain_generator/app/dialogs/wx/marker_offset_dialog.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "platform/wx/typed_number_fields.h"
#include "terrain_generator/app/markers/marker_tools_offset.h"

namespace ravok {

namespace {

wxString Wx(std::string_view text) {
    return wxString::FromUTF8(text.data(), text.size());
}

}  // namespace

CMarkerOffsetDlg::CMarkerOffsetDlg(wxWindow* parent, MarkerOffsetDialogData& data,
                                   plat::Prompter& prompter)
    : ShownAtOnce(parent, wxID_ANY, Wx(kMarkerOffsetCaption)), data_(data), prompter_(prompter) {
    namespace id = marker_offset_ids;
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(new wxStaticText(this, wxID_ANY, "Marker Source Datum"), 0, wxBOTTOM, 2);
    wxArrayString entries;
    for (std::string_view entry : kMarkerDatumEntries) entries.Add(Wx(entry));
    datum_ = new wxChoice(this, id::kSourceDatum, wxDefaultPosition, wxDefaultSize, entries);
    left->Add(datum_, 0, wxEXPAND | wxBOTTOM, 8);

    auto* offsets = new wxStaticBoxSizer(wxVERTICAL, this, "Marker Offset");
    wxWindow* box = offsets->GetStaticBox();
    auto* grid = new wxFlexGridSizer(3, wxSize(6, 4));
    // Adds one row of the three-column grid (label, text field, unit), with all three controls
    // parented to the static box. The field is returned so it can be kept.
    const auto field = [&](int fieldId, const char* label, const char* unit) {
        grid->Add(new wxStaticText(box, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        auto* text = new wxTextCtrl(box, fieldId, wxString(), wxDefaultPosition, wxSize(80, -1));
        grid->Add(text);
        grid->Add(new wxStaticText(box, wxID_ANY, unit), 0, wxALIGN_CENTER_VERTICAL);
        return text;
    };
    east_ = field(id::kEastOffset, "East Offset:", "Degrees Longitude");
    north_ = field(id::kNorthOffset, "North Offset:", "Degrees Latitude");
    offsets->Add(grid, 0, wxALL, 4);
    left->Add(offsets, 0, wxEXPAND);

    auto* buttons = new wxBoxSizer(wxVERTICAL);
    auto* ok = new wxButton(this, wxID_OK, "OK");
    ok->SetDefault();
    buttons->Add(ok, 0, wxBOTTOM, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"));

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(left, 1, wxALL, 8);
    top->Add(buttons, 0, wxALL, 8);
    SetSizerAndFit(top);
    CentreOnParent();
}

bool CMarkerOffsetDlg::TransferDataToWindow() {
    // A datum index outside the list, such as -1 or one equal to count, selects the first entry
    // instead.
    const int count = static_cast<int>(datum_->GetCount());
    datum_->SetSelection(data_.datumIndex >= 0 && data_.datumIndex < count ? data_.datumIndex : 0);
    // ChangeValue fills the field without sending a text-changed event.
    east_->ChangeValue(wxString::FromUTF8(data_.eastText));
    north_->ChangeValue(wxString::FromUTF8(data_.northText));
    return true;
}

bool CMarkerOffsetDlg::TransferDataFromWindow() {
    // One field that is not a number fails the whole transfer. The dialog then stays open and
    // data_ keeps its old values.
    if (!plat::FieldsHoldNumbers({east_, north_}, prompter_)) return false;
    data_.datumIndex = datum_->GetSelection();
    // The offsets are kept as the typed text. They are only checked here, never converted.
    data_.eastText = std::string(east_->GetValue().utf8_str());
    data_.northText = std::string(north_->GetValue().utf8_str());
    return true;
}

bool RunMarkerOffsetDialog(wxWindow* parent, MarkerOffsetDialogData& data,
                           plat::Prompter& prompter) {
    CMarkerOffsetDlg dialog(parent, data, prompter);
    // data is changed only when OK passed the checks, since Cancel does not transfer anything
    // back.
    return dialog.ShowModal() == wxID_OK;
}

}  // namespace ravok
