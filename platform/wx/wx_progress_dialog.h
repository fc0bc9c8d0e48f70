// The modeless progress window of long commands: a bar and a line of text. It shows
// itself when created and goes away with the object, which the command keeps on its
// stack for the length of the run.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/weakref.h>

#include "platform/progress.h"
#include "platform/wx/shown_at_once.h"

class wxGauge;
class wxStaticText;

namespace plat {

class WxProgressDialog : public ShownAtOnce<wxDialog>, public Progress {
public:
    // The text is shown from the start, with an empty bar.
    WxProgressDialog(wxWindow* parent, const std::string& caption, const std::string& text);
    ~WxProgressDialog() override;

    void SetText(std::string_view text) override;
    void SetPos(int position) override;
    // Repaints and resizes; commands already queued wait until the run is over, so
    // nothing can free or replace what the run is working on. Keys and clicks that
    // arrived meanwhile are dropped (DropHeldInput).
    void Pump() override;

    // Hands the keys and clicks that arrived since the last pump to the windows they
    // were meant for, all of which but this one are disabled, so they are dropped: held
    // back instead, they would reach the next window with a loop of its own (the run's
    // report, which Return or Escape would close unseen).
    void DropHeldInput();

    // Before a question is asked during the run: waits (repainting, and for a few
    // seconds at most) while a key that would answer it is held, since the key repeats
    // into the question as soon as it is shown, then drops all input as DropHeldInput.
    void ClearInputForQuestion();

    // The progress window on the screen, if any: a question asked during a run belongs
    // over it, or a click on it would bury the question.
    static WxProgressDialog* Showing();

    int position() const;
    std::string text() const;

private:
    void OnClose(wxCloseEvent& event);

    wxGauge* gauge_ = nullptr;
    wxStaticText* label_ = nullptr;
};

// Keeps the user out of every window but `except` (typically the progress dialog)
// while a long command runs, and shows the busy cursor. The application's main window
// has its contents disabled rather than itself: a disabled top-level window never hears
// of the window manager's close request, and the program must (it closes after the run).
class BusyGuard {
public:
    explicit BusyGuard(wxWindow* except = nullptr);
    ~BusyGuard();
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    std::vector<wxWeakRef<wxWindow>> disabled_;
};

}  // namespace plat
