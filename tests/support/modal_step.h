// Driving a modal dialog from a test: the test starts the code that shows the dialog,
// and a timer runs the test's steps inside the dialog's own modal loop once it is on the
// screen and has painted.
#pragma once

#include <functional>

#include <wx/dialog.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "support/wx_gui_test.h"

namespace guitest {

template <class Dialog>
Dialog* OpenModal() {
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<Dialog*>(w); d && d->IsModal()) return d;
    return nullptr;
}

// Runs `step` once, on the first modal Dialog that has been shown for a few ticks.
template <class Dialog>
class WhileModal {
public:
    explicit WhileModal(std::function<void(Dialog&)> step) : step_(std::move(step)) {
        timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            Dialog* dialog = OpenModal<Dialog>();
            if (running_) return;  // the step's own waiting lets the timer in again
            if (done_) {
                // A step that failed half-way must not leave the test waiting for ever.
                if (dialog && ++ticksAfter_ > 40) {
                    ADD_FAILURE() << "the dialog was still open after the test's step";
                    dialog->EndModal(wxID_CANCEL);
                }
                return;
            }
            if (!dialog || !dialog->IsShownOnScreen() || ++ticks_ < 4) return;
            done_ = running_ = true;
            step_(*dialog);
            running_ = false;
        });
        timer_.Start(50);
    }
    ~WhileModal() { timer_.Stop(); }
    bool ran() const { return done_; }

private:
    std::function<void(Dialog&)> step_;
    wxTimer timer_;
    int ticks_ = 0;
    int ticksAfter_ = 0;
    bool done_ = false;
    bool running_ = false;
};

inline wxPoint CentreOf(wxWindow& w) {
    return w.GetScreenPosition() + wxPoint(w.GetSize().x / 2, w.GetSize().y / 2);
}

// A real click: the pointer moves there, then the button goes down and up.
inline void ClickAt(wxUIActionSimulator& sim, wxPoint screen) {
    sim.MouseMove(screen);
    YieldFor(60);
    sim.MouseClick();
    YieldFor(60);
}

// Closes `dialog` as a person does, with a click on Cancel, or on OK when that is its only
// button; false when it has neither.
inline bool ClickCloseButton(wxDialog& dialog) {
    wxWindow* close = dialog.FindWindow(wxID_CANCEL);
    if (!close) close = dialog.FindWindow(wxID_OK);
    if (!close) return false;
    wxUIActionSimulator sim;
    ClickAt(sim, CentreOf(*close));
    return true;
}

}  // namespace guitest
