// "Marker Offset": the source datum of a marker file and the offsets in degrees that
// Offset Markers adds after moving the markers to WGS 84. Shows and takes back the
// display-free dialog data of marker_tools.h.
#pragma once

#include <wx/dialog.h>

#include "platform/wx/shown_at_once.h"
#include "terrain_generator/app/markers/marker_tools.h"

class wxChoice;
class wxTextCtrl;

namespace plat {
class Prompter;
}

namespace ravok {

class CMarkerOffsetDlg : public plat::ShownAtOnce<wxDialog> {
public:
    // `prompter` refuses an offset typed as text that is no number.
    CMarkerOffsetDlg(wxWindow* parent, MarkerOffsetDialogData& data, plat::Prompter& prompter);

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

private:
    MarkerOffsetDialogData& data_;
    plat::Prompter& prompter_;
    wxChoice* datum_ = nullptr;
    wxTextCtrl* east_ = nullptr;
    wxTextCtrl* north_ = nullptr;
};

// Runs the dialog modally over the data; true when it ended with OK.
bool RunMarkerOffsetDialog(wxWindow* parent, MarkerOffsetDialogData& data,
                           plat::Prompter& prompter);

}  // namespace ravok
