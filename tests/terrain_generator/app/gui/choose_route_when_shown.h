// Answering Ravok2's route chooser from a test: a timer picks the route from inside the
// chooser's modal loop once it has been on the screen for a moment, as a user would after
// seeing it, and notes the chooser's title.
#pragma once

#include <string>
#include <utility>

#include <wx/choice.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "terrain_generator/app/dialogs/wx/route_chooser_dialog.h"

#include "support/modal_step.h"
#include "support/real_input.h"

namespace ravok_test {

// Through the X server, as a person does it: the keyboard in the route list, Home and Down until
// the route is the one shown, then a click on OK (on Cancel when the list does not hold the route).
class PickRouteWhenShown {
public:
    explicit PickRouteWhenShown(std::string route) : route_(std::move(route)) {
        timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            if (busy_) return;  // the keys below let the timer in again
            for (wxWindow* w : wxTopLevelWindows) {
                auto* d = dynamic_cast<ravok::CRouteChooserDlg*>(w);
                if (!d || !d->IsModal() || !d->IsShownOnScreen() || ++ticks_ < 4) continue;
                busy_ = true;
                timer_.Stop();
                Pick(*d);
                busy_ = false;
                return;
            }
        });
        timer_.Start(50);
    }
    std::string title;
    bool picked = false;
    bool answered = false;  // OK or Cancel clicked

private:
    void Pick(ravok::CRouteChooserDlg& d) {
        title = d.GetTitle().utf8_str().data();
        wxChoice* list = d.routeList();
        const int wanted = list->FindString(wxString::FromUTF8(route_), true);
        if (wanted != wxNOT_FOUND && guitest::GiveKeyboardTo(*list)) {
            guitest::PressKey(WXK_HOME);
            for (unsigned i = 0; i < list->GetCount() && list->GetSelection() != wanted; ++i)
                guitest::PressKey(WXK_DOWN);
        }
        picked = wanted != wxNOT_FOUND && list->GetSelection() == wanted;
        wxUIActionSimulator sim;
        guitest::ClickAt(sim, guitest::CentreOf(*d.FindWindow(picked ? wxID_OK : wxID_CANCEL)));
        answered = true;
    }

    std::string route_;
    wxTimer timer_;
    int ticks_ = 0;
    bool busy_ = false;
};

}  // namespace ravok_test
