// The modeless progress window of long commands: a bar and a line of text. It shows
// itself when created and goes away with the object, which the command keeps on its
// stack for the length of the run.
#pragma once

#include <memory>
#include <string>

#include <wx/dialog.h>

#include "platform/progress.h"

class wxGauge;
class wxStaticText;
class wxWindowDisabler;

namespace plat {

class WxProgressDialog : public wxDialog, public Progress {
public:
    // The text is shown from the start, with an empty bar.
    WxProgressDialog(wxWindow* parent, const std::string& caption, const std::string& text);
    ~WxProgressDialog() override;

    void SetText(std::string_view text) override;
    void SetPos(int position) override;
    // Repaints and resizes only: user input and commands wait until the run is over,
    // so nothing can free or replace what the run is working on.
    void Pump() override;

    int position() const;
    std::string text() const;

private:
    void OnClose(wxCloseEvent& event);

    wxGauge* gauge_ = nullptr;
    wxStaticText* label_ = nullptr;
};

// Keeps the user out of every window but `except` (typically the progress dialog)
// while a long command runs, and shows the busy cursor.
class BusyGuard {
public:
    explicit BusyGuard(wxWindow* except = nullptr);
    ~BusyGuard();
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    std::unique_ptr<wxWindowDisabler> disabler_;
};

}  // namespace plat
