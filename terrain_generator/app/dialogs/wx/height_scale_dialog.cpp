/*
 * Builds the height-unit dialog: four radio buttons in one group, with ids counting up from
 * kHeightScaleFirstId, beside OK and Cancel. The choice moves between selection_ and the buttons
 * only through the two Transfer methods. wx calls these when the dialog is shown and when OK is
 * pressed.
 */
#include "terrain_generator/app/dialogs/wx/height_scale_dialog.h"

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

namespace ravok {

CHeightScaleDlg::CHeightScaleDlg(wxWindow* parent)
    : ShownAtOnce(parent, wxID_ANY, "Dialog", wxDefaultPosition, wxDefaultSize,
                  wxDEFAULT_DIALOG_STYLE) {
    const char* const labels[] = {"Meters", "Decimeters", "Centimeters", "Feet"};
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, "DEM Height Scale");
    // wxRB_GROUP on the first button starts the group, so the four buttons exclude one another.
    for (int i = 0; i < 4; ++i) {
        units_[i] = new wxRadioButton(box->GetStaticBox(), kHeightScaleFirstId + i, labels[i],
                                      wxDefaultPosition, wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        box->Add(units_[i], 0, wxALL, 3);
    }
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    auto* ok = new wxButton(this, wxID_OK, "OK");
    ok->SetDefault();
    buttons->Add(ok, 0, wxBOTTOM | wxEXPAND, 10);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxEXPAND);

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(box, 1, wxALL | wxEXPAND, 8);
    top->Add(buttons, 0, wxTOP | wxRIGHT | wxBOTTOM, 8);
    SetSizerAndFit(top);
    Centre();
}

bool CHeightScaleDlg::TransferDataToWindow() {
    // An index outside 0..3 falls back to Meters instead of reading past units_.
    const int chosen = selection_ >= 0 && selection_ < 4 ? selection_ : 0;
    units_[chosen]->SetValue(true);
    return true;
}

bool CHeightScaleDlg::TransferDataFromWindow() {
    // Each checked button overwrites selection_, so the last checked one in order decides. Cancel
    // never gets here and leaves the old value.
    for (int i = 0; i < 4; ++i)
        if (units_[i]->GetValue()) selection_ = i;
    return true;
}

}  // namespace ravok
