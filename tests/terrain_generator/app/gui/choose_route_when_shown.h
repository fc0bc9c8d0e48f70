// Answering Ravok2's route chooser from a test: a timer picks the route from inside the
// chooser's modal loop once it has been on the screen for a moment, as a user would after
// seeing it, and notes the chooser's title.
#pragma once

#include <string>
#include <utility>

#include <wx/timer.h>

#include "terrain_generator/app/wx/route_chooser_dialog.h"

namespace ravok_test {

class ChooseRouteWhenShown {
public:
    explicit ChooseRouteWhenShown(std::string route) : route_(std::move(route)) {
        timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            for (wxWindow* w : wxTopLevelWindows) {
                auto* d = dynamic_cast<ravok::CRouteChooserDlg*>(w);
                if (!d || !d->IsModal() || !d->IsShownOnScreen() || ++ticks_ < 4) continue;
                title = d->GetTitle().utf8_str().data();
                picked = d->routeList()->SetStringSelection(wxString::FromUTF8(route_));
                timer_.Stop();
                d->EndModal(d->Validate() && d->TransferDataFromWindow() ? wxID_OK : wxID_CANCEL);
                return;
            }
        });
        timer_.Start(50);
    }
    std::string title;
    bool picked = false;

private:
    std::string route_;
    wxTimer timer_;
    int ticks_ = 0;
};

}  // namespace ravok_test
