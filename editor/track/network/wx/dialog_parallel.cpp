/*
 * Builds the Create Parallel Tracks dialog in wxWidgets and moves a ParallelDialogData through it.
 * TransferDataToWindow fills the controls from the public data member when the dialog opens.
 * TransferDataFromWindow writes them back only when both the count and the spacing hold numbers.
 * The two up-down buttons only rewrite their fields' text or value. MakeParallelDialogRunner wraps
 * one modal showing, so a caller's data changes only on OK.
 */
#include "editor/track/network/wx/dialog_parallel.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "editor/property_tree/wx/unit_value_combo.h"
#include "platform/text.h"
#include "platform/wx/typed_number_fields.h"
#include "platform/wx/wx_prompter.h"

namespace tilvane {
namespace {

// Clamps the typed count into the up-down's range so stepping continues from it. Text that is no
// number counts as 0, and the cast truncates, so "3.7" gives 3 when 3 is in range.
int SpinPosition(const wxString& text) {
    const double n = plat::ParseTypedNumber(text.utf8_string()).value_or(0.0);
    return int(std::clamp<double>(n, kParallelSpinMin, kParallelSpinMax));
}

}  // namespace

CDialogParallel::CDialogParallel(wxWindow* parent)
    : ShownAtOnce(parent, wxID_ANY, "Create Parallel Tracks") {
    namespace id = parallel_ids;
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* count = new wxBoxSizer(wxHORIZONTAL);
    count->Add(new wxStaticText(this, wxID_ANY, "Number of Tracks"), 0,
               wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    number_ = new wxTextCtrl(this, id::kNumber, "", wxDefaultPosition, FromDIP(wxSize(60, -1)));
    count->Add(number_, 0, wxALIGN_CENTER_VERTICAL);
    numberSpin_ =
        new wxSpinButton(this, id::kNumberSpin, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    numberSpin_->SetRange(kParallelSpinMin, kParallelSpinMax);
    count->Add(numberSpin_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 2);
    top->Add(count, 0, wxALL, 10);

    auto* choices = new wxBoxSizer(wxHORIZONTAL);
    auto* alignment = new wxStaticBoxSizer(wxVERTICAL, this, "Alignment");
    // wxRB_GROUP starts a new group, so the side and the scope are chosen independently of each
    // other.
    right_ = new wxRadioButton(alignment->GetStaticBox(), id::kRight, "Right", wxDefaultPosition,
                               wxDefaultSize, wxRB_GROUP);
    left_ = new wxRadioButton(alignment->GetStaticBox(), id::kLeft, "Left");
    alignment->Add(right_, 0, wxALL, 4);
    alignment->Add(left_, 0, wxALL, 4);
    choices->Add(alignment, 1, wxEXPAND | wxRIGHT, 10);
    auto* create = new wxStaticBoxSizer(wxVERTICAL, this, "Create");
    thisTrack_ = new wxRadioButton(create->GetStaticBox(), id::kThisTrack, "This Track",
                                   wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    allTracks_ = new wxRadioButton(create->GetStaticBox(), id::kAllTracks, "All Tracks");
    create->Add(thisTrack_, 0, wxALL, 4);
    create->Add(allTracks_, 0, wxALL, 4);
    choices->Add(create, 1, wxEXPAND);
    top->Add(choices, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);

    auto* spacing = new wxBoxSizer(wxHORIZONTAL);
    spacing->Add(new wxStaticText(this, wxID_ANY, "Track Centers:"), 0,
                 wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    centers_ = new CTilvaneeditcontrol(this, id::kCenters, nullptr, wxDefaultPosition,
                                       FromDIP(wxSize(140, -1)));
    // The model value is in metres, as ShowSpacing writes it; feet is only the unit it is first
    // shown in.
    centers_->Model().kind = kQuantityLength;
    centers_->Model().displayUnit = kUnitFeet;
    spacing->Add(centers_, 0, wxALIGN_CENTER_VERTICAL);
    centersSpin_ =
        new wxSpinButton(this, id::kCentersSpin, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    centersSpin_->SetRange(kParallelSpinMin, kParallelSpinMax);
    spacing->Add(centersSpin_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 2);
    spacing->Add(new wxButton(this, id::kSetDefaultCenters, "Set Default Centers"), 0,
                 wxALIGN_CENTER_VERTICAL | wxLEFT, 10);
    top->Add(spacing, 0, wxALL, 10);

    top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 10);
    SetSizerAndFit(top);

    numberSpin_->Bind(wxEVT_SPIN, &CDialogParallel::OnDeltaposNumberSpin, this);
    centersSpin_->Bind(wxEVT_SPIN, &CDialogParallel::OnDeltaposCentersSpin, this);
    Bind(wxEVT_BUTTON, &CDialogParallel::OnSetDefaultCenters, this, id::kSetDefaultCenters);
}

bool CDialogParallel::TransferDataToWindow() {
    number_->ChangeValue(wxString::FromUTF8(data.numberText));
    // ChangeValue sends no text event, and the up-down is then placed from that text. Any
    // alignment or scope other than 1 selects Right or This Track.
    numberSpin_->SetValue(SpinPosition(number_->GetValue()));
    (data.alignment == 1 ? left_ : right_)->SetValue(true);
    (data.scope == 1 ? allTracks_ : thisTrack_)->SetValue(true);
    // The spacing up-down restarts at its minimum rather than from data.spacing, so its first step
    // shows a multiple of the default centres counted from there.
    centersSpin_->SetValue(kParallelSpinMin);
    ShowSpacing(data.spacing);
    return true;
}

bool CDialogParallel::TransferDataFromWindow() {
    // What was typed into the spacing and not yet left counts; text that is no number
    // in either field is refused, and the dialog stays for a correction.
    plat::WxPrompter prompter(this);
    // The count is checked before the spacing is parsed, and it is then stored as text, not as a
    // number.
    if (!plat::FieldsHoldNumbers({number_}, prompter)) return false;
    if (!centers_->CommitText()) return false;
    data.numberText = number_->GetValue().utf8_str().data();
    data.alignment = left_->GetValue() ? 1 : 0;
    data.scope = allTracks_->GetValue() ? 1 : 0;
    data.spacing = centers_->Model().value;
    return true;
}

void CDialogParallel::ShowSpacing(double metres) {
    centers_->Model().value = metres;
    centers_->RefreshFromValue();
    // The model is flagged modified on every call, including for the value shown when the dialog
    // opens.
    centers_->Model().modified = true;
}

void CDialogParallel::OnDeltaposNumberSpin(wxSpinEvent& event) {
    number_->ChangeValue(wxString::Format("%i", event.GetPosition()));
}

void CDialogParallel::OnDeltaposCentersSpin(wxSpinEvent& event) {
    // Position 3, for example, gives three times kDefaultTrackCenters; the clamp bounds the
    // multiple to the spin range.
    const int position = std::clamp(event.GetPosition(), kParallelSpinMin, kParallelSpinMax);
    ShowSpacing(kDefaultTrackCenters * position);
}

void CDialogParallel::OnSetDefaultCenters(wxCommandEvent&) {
    // Only the value resets; the up-down keeps its position, so its next step multiplies from
    // there.
    ShowSpacing(kDefaultTrackCenters);
}

ParallelDialogRunner MakeParallelDialogRunner(wxWindow* parent) {
    return [parent](ParallelDialogData& values) {
        // One dialog per call, destroyed when the lambda returns. values is written back only on
        // OK, so Cancel returns false and leaves it unchanged. parent must still exist when the
        // runner is called.
        CDialogParallel dialog(parent);
        dialog.data = values;
        if (dialog.ShowModal() != wxID_OK) return false;
        values = dialog.data;
        return true;
    };
}

}  // namespace tilvane
