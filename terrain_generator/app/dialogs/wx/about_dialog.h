// The About box: the program's icon, its name and version, and OK.
#pragma once

#include <string_view>

#include <wx/dialog.h>

#include "platform/wx/shown_at_once.h"

namespace ravok {

inline constexpr std::string_view kAboutCaption = "About RAVOK";
inline constexpr std::string_view kAboutVersionText = "RAVOK Version 1.0";

class CRavokAboutDlg : public plat::ShownAtOnce<wxDialog> {
public:
    explicit CRavokAboutDlg(wxWindow* parent);
};

}  // namespace ravok
