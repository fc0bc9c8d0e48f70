/*
 * Builds the Ravok OPTIONS dialog and moves values between it and the application. AddField
 * creates each number field as a row of label, text and unit in a three-column grid, and AddCheck
 * creates the check boxes. When the dialog is shown, TransferDataToWindow takes an
 * OptionsDialogData snapshot from the app and fills every control. On OK, TransferDataFromWindow
 * checks the seven number fields, gathers every control into a new OptionsDialogData and hands it
 * to ApplyOptionsDialog together with the settings store. Field contents stay text throughout this
 * file.
 */
#include "terrain_generator/app/dialogs/wx/options_dialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "platform/wx/typed_number_fields.h"
#include "terrain_generator/app/state/ravok2_app.h"

namespace ravok {
namespace {

// Returns the field's text as UTF-8, the form the dialog data holds.
std::string Text(const wxTextCtrl* field) {
    return std::string(field->GetValue().utf8_str());
}
void SetText(wxTextCtrl* field, const std::string& text) {
    // ChangeValue fills the field without sending a text-changed event.
    field->ChangeValue(wxString::FromUTF8(text));
}

}  // namespace

COptionsDlg::COptionsDlg(wxWindow* parent, CRavok2App& app, plat::SettingsStore& store,
                         plat::Prompter& prompter)
    : ShownAtOnce(parent, wxID_ANY,
                  wxString::FromUTF8(kOptionsCaption.data(), kOptionsCaption.size()),
                  wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE),
      app_(app),
      store_(store),
      prompter_(prompter) {
    namespace id = options_ids;

    auto* datum = new wxStaticBoxSizer(wxVERTICAL, this, "Datum Shift");
    wxWindow* datumBox = datum->GetStaticBox();
    auto* datumGrid = new wxFlexGridSizer(3, wxSize(6, 4));
    east_ = AddField(datumBox, datumGrid, id::kEastOffset, "East Offset:", "Meters");
    north_ = AddField(datumBox, datumGrid, id::kNorthOffset, "North Offset:", "Meters");
    elev_ = AddField(datumBox, datumGrid, id::kElevOffset, "Elev. Offset:", "Meters");
    // The two degree fields have empty labels, so their rows show only the field and its unit
    // under the metre rows.
    longOffset_ = AddField(datumBox, datumGrid, id::kLongOffset, "", "deg lon");
    latOffset_ = AddField(datumBox, datumGrid, id::kLatOffset, "", "deg lat");
    datum->Add(datumGrid, 0, wxALL, 4);

    auto* checks = new wxBoxSizer(wxVERTICAL);
    // The seven option boxes belong to the dialog itself and stack in one column to the right of
    // the datum box.
    mark0_ = AddCheck(this, checks, id::kMark0, "Mark 0 elevations as missing data");
    fillseams_ = AddCheck(this, checks, id::kFillSeams, "Fill Seams");
    ignore_ = AddCheck(this, checks, id::kIgnore, "Ignore Current Data");
    delete_ = AddCheck(this, checks, id::kDeleteBuffers, "Delete Terrain Buffer Files");
    retaindata_ = AddCheck(this, checks, id::kRetainData, "Retain Existing Data at edges");
    tileseams_ = AddCheck(this, checks, id::kTileSeams, "Fill tile seams after extraction");
    backup_ = AddCheck(this, checks, id::kBackup, "Backup Tiles");

    auto* selective = new wxStaticBoxSizer(wxVERTICAL, this, "Selective Offset");
    wxWindow* selectiveBox = selective->GetStaticBox();
    // The Enable box belongs to the static box and sits above the grid of threshold and elevation
    // rows.
    selective_ = AddCheck(selectiveBox, selective, id::kSelectiveEnable, "Enable");
    auto* selectiveGrid = new wxFlexGridSizer(3, wxSize(6, 4));
    threshold_ = AddField(selectiveBox, selectiveGrid, id::kSelectiveThreshold, "If Elev <",
                          "Meters then...");
    elevation_ = AddField(selectiveBox, selectiveGrid, id::kSelectiveElevation, "Elev =", "Meters");
    selective->Add(selectiveGrid, 0, wxALL, 4);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(this, wxID_OK, "OK");
    ok->SetDefault();
    buttons->Add(ok, 0, wxRIGHT, 8);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"));

    auto* upper = new wxBoxSizer(wxHORIZONTAL);
    upper->Add(datum, 0, wxRIGHT | wxEXPAND, 10);
    upper->Add(checks, 0, wxTOP, 8);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(upper, 0, wxALL, 10);
    top->Add(selective, 0, wxLEFT | wxRIGHT | wxEXPAND, 10);
    top->Add(buttons, 0, wxALL | wxALIGN_RIGHT, 10);
    SetSizerAndFit(top);
    Centre();
}

wxTextCtrl* COptionsDlg::AddField(wxWindow* box, wxSizer* grid, int fieldId, const char* label,
                                  const char* unit) {
    grid->Add(new wxStaticText(box, wxID_ANY, label), 0, wxALIGN_CENTRE_VERTICAL);
    // The width is 90 device-independent pixels passed through FromDIP, so the field keeps its
    // size on high-DPI screens.
    auto* field =
        new wxTextCtrl(box, fieldId, wxString(), wxDefaultPosition, wxSize(box->FromDIP(90), -1));
    grid->Add(field, 0, wxALIGN_CENTRE_VERTICAL);
    grid->Add(new wxStaticText(box, wxID_ANY, unit), 0, wxALIGN_CENTRE_VERTICAL);
    return field;
}

wxCheckBox* COptionsDlg::AddCheck(wxWindow* parent, wxSizer* sizer, int checkId,
                                  const char* label) {
    auto* check = new wxCheckBox(parent, checkId, label);
    // Only a bottom border is set, so the boxes stack 6 pixels apart.
    sizer->Add(check, 0, wxBOTTOM, 6);
    return check;
}

bool COptionsDlg::TransferDataToWindow() {
    // The values come fresh from the app each time the dialog is shown, so edits from a cancelled
    // run do not linger.
    const OptionsDialogData d = OptionsDialogFromApp(app_);
    SetText(east_, d.east);
    SetText(north_, d.north);
    SetText(elev_, d.elev);
    SetText(longOffset_, d.longOffset);
    SetText(latOffset_, d.latOffset);
    SetText(threshold_, d.selectiveThreshold);
    SetText(elevation_, d.selectiveElevation);
    // The flags are ints, and any non-zero value shows as checked.
    mark0_->SetValue(d.mark0 != 0);
    fillseams_->SetValue(d.fillseams != 0);
    ignore_->SetValue(d.ignore != 0);
    delete_->SetValue(d.deleteBuffers != 0);
    retaindata_->SetValue(d.retaindata != 0);
    tileseams_->SetValue(d.tileseams != 0);
    backup_->SetValue(d.backup != 0);
    selective_->SetValue(d.selectiveOffsetEnabled != 0);
    return true;
}

bool COptionsDlg::TransferDataFromWindow() {
    // All seven fields are checked before anything is read. A bad entry therefore changes no
    // setting and keeps the dialog open.
    if (!plat::FieldsHoldNumbers(
            {east_, north_, elev_, longOffset_, latOffset_, threshold_, elevation_}, prompter_))
        return false;
    // The data is built from the controls alone, not from the app's current values.
    OptionsDialogData d;
    d.east = Text(east_);
    d.north = Text(north_);
    d.elev = Text(elev_);
    d.longOffset = Text(longOffset_);
    d.latOffset = Text(latOffset_);
    d.selectiveThreshold = Text(threshold_);
    d.selectiveElevation = Text(elevation_);
    // Each check goes back as 1 or 0, so a stored non-zero value other than 1 becomes 1 after OK.
    d.mark0 = mark0_->GetValue() ? 1 : 0;
    d.fillseams = fillseams_->GetValue() ? 1 : 0;
    d.ignore = ignore_->GetValue() ? 1 : 0;
    d.deleteBuffers = delete_->GetValue() ? 1 : 0;
    d.retaindata = retaindata_->GetValue() ? 1 : 0;
    d.tileseams = tileseams_->GetValue() ? 1 : 0;
    d.backup = backup_->GetValue() ? 1 : 0;
    d.selectiveOffsetEnabled = selective_->GetValue() ? 1 : 0;
    // Nothing in the app changes until this call, which both applies the values and stores them.
    ApplyOptionsDialog(app_, d, store_);
    return true;
}

}  // namespace ravok
