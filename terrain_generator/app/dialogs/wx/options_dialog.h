// "Ravok OPTIONS": the datum shift, the tile writer's options and the selective offset.
// Opening it shows the application's settings; OK applies and stores them (see
// options_dialog_data.h), unless a number field holds text that is no number, which is
// refused and left for the user to mend; Cancel changes nothing.
#pragma once

#include <wx/dialog.h>

#include "platform/wx/shown_at_once.h"
#include "terrain_generator/app/state/options_dialog_data.h"

class wxCheckBox;
class wxTextCtrl;

namespace plat {
class Prompter;
class SettingsStore;
}

namespace ravok {

class CRavok2App;

class COptionsDlg : public plat::ShownAtOnce<wxDialog> {
public:
    // `prompter` refuses typed text that is no number.
    COptionsDlg(wxWindow* parent, CRavok2App& app, plat::SettingsStore& store,
                plat::Prompter& prompter);

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

private:
    wxTextCtrl* AddField(wxWindow* box, wxSizer* grid, int id, const char* label, const char* unit);
    wxCheckBox* AddCheck(wxWindow* parent, wxSizer* sizer, int id, const char* label);

    CRavok2App& app_;
    plat::SettingsStore& store_;
    plat::Prompter& prompter_;
    wxTextCtrl* east_ = nullptr;
    wxTextCtrl* north_ = nullptr;
    wxTextCtrl* elev_ = nullptr;
    wxTextCtrl* longOffset_ = nullptr;
    wxTextCtrl* latOffset_ = nullptr;
    wxTextCtrl* threshold_ = nullptr;
    wxTextCtrl* elevation_ = nullptr;
    wxCheckBox* mark0_ = nullptr;
    wxCheckBox* fillseams_ = nullptr;
    wxCheckBox* ignore_ = nullptr;
    wxCheckBox* delete_ = nullptr;
    wxCheckBox* retaindata_ = nullptr;
    wxCheckBox* tileseams_ = nullptr;
    wxCheckBox* backup_ = nullptr;
    wxCheckBox* selective_ = nullptr;
};

}  // namespace ravok
