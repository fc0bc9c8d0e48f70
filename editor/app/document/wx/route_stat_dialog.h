// The Route Stats box: the route's statistics in one multi-line edit that fills the
// resizable dialog, shown modally; Escape closes it.
#pragma once

#include <string>

#include <wx/dialog.h>

#include "platform/wx/shown_at_once.h"

class wxTextCtrl;

namespace tilvane {

inline constexpr int kRouteStatDialogId = 208;
inline constexpr int kRouteStatEditId = 1027;

class CRouteStatDlg : public plat::ShownAtOnce<wxDialog> {
public:
    // `text` has CR LF line ends; the edit shows plain line feeds, which GTK draws
    // without stray marks.
    CRouteStatDlg(wxWindow* parent, const std::string& text);

    wxTextCtrl* edit() const { return edit_; }

private:
    wxSize FittingClientSize() const;
    wxTextCtrl* edit_ = nullptr;
};

}  // namespace tilvane
