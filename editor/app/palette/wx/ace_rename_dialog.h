// The small modal dialog that asks for a palette texture's new ACE file name: one
// edit field, opened with the old name fully selected, OK and Cancel.
#pragma once

#include <string>

#include <wx/dialog.h>

#include "platform/wx/shown_at_once.h"

class wxTextCtrl;

namespace tilvane {

inline constexpr int kAceNameFieldId = 1026;

class CDialogAcerename : public plat::ShownAtOnce<wxDialog> {
public:
    CDialogAcerename(wxWindow* parent, const std::string& name);

    std::string Name() const;
    wxTextCtrl* Field() const { return field_; }

private:
    wxTextCtrl* field_ = nullptr;
};

}  // namespace tilvane
