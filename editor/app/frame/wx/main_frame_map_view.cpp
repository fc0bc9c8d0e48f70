// The main frame's side of the map view: the cursor readout in the status bar, the view
// centre in the position bar, and the property page following the selection and drags.
#include <wx/statusbr.h>

#include "editor/app/frame/wx/main_frame.h"
#include "editor/app/map_view/cursor_readout_text.h"
#include "editor/app/state/tilvane_app.h"

namespace tilvane {

void CMainFrame::ShowCursorReadout(const CursorReadout& readout) {
    const CTilvaneAppSettings& s = TheApp().settings;
    SetStatusText(wxString::FromUTF8(CursorReadoutText(readout, s.angleUnits, s.distanceUnits)), 0);
    // The readout follows the cursor: shown now, not at the next idle paint.
    if (wxStatusBar* bar = GetStatusBar()) bar->Update();
}

void CMainFrame::SetPosition(const ViewCentreReadout& centre) {
    OnSetPosition(centre.latitude, centre.longitude);
}

void CMainFrame::RefreshProperties(const TrackSectionInfo* info) {
    OnRefreshProperties(info);
}

}  // namespace tilvane
