#include "platform/wx/wx_progress_dialog.h"

#include <chrono>
#include <optional>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "platform/keys/wx/held_keys.h"

namespace plat {

namespace {

constexpr long kPumpedEvents = wxEVT_CATEGORY_UI | wxEVT_CATEGORY_TIMER;
// How long a question waits for a held key: a key that stays down longer is stuck, and
// the question must come up all the same.
constexpr auto kHeldKeyWait = std::chrono::seconds(5);

std::vector<wxWeakRef<wxWindow>> DisableAllBut(wxWindow* except) {
    std::vector<wxWeakRef<wxWindow>> disabled;
    const auto disable = [&disabled](wxWindow* window) {
        if (!window->IsThisEnabled()) return;  // not ours to enable again
        window->Disable();
        disabled.emplace_back(window);
    };
    wxWindow* main = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    for (wxWindow* top : wxTopLevelWindows) {
        if (top == except || !top->IsShown()) continue;
        if (top != main) {
            disable(top);
            continue;
        }
        // The progress window, a window of the main window's own, is not part of it.
        for (wxWindow* child : top->GetChildren())
            if (!child->IsTopLevel()) disable(child);
        if (auto* frame = dynamic_cast<wxFrame*>(top); frame && frame->GetMenuBar())
            disable(frame->GetMenuBar());
    }
    return disabled;
}

void EnableAgain(std::vector<wxWeakRef<wxWindow>>& disabled) {
    for (auto it = disabled.rbegin(); it != disabled.rend(); ++it)
        if (wxWindow* window = it->get()) window->Enable();
    disabled.clear();
}

// The windows but one kept out of the user's reach for a pump.
class OthersOff {
public:
    explicit OthersOff(wxWindow* except) : disabled_(DisableAllBut(except)) {}
    ~OthersOff() { EnableAgain(disabled_); }
    OthersOff(const OthersOff&) = delete;
    OthersOff& operator=(const OthersOff&) = delete;

private:
    std::vector<wxWeakRef<wxWindow>> disabled_;
};

}  // namespace

WxProgressDialog::WxProgressDialog(wxWindow* parent, const std::string& caption,
                                   const std::string& text)
    : ShownAtOnce(parent, wxID_ANY, wxString::FromUTF8(caption), wxDefaultPosition, wxDefaultSize,
                  wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX) {
    // Laid out as the original 186 x 95 dialog-unit window: a wide bar, the text below it.
    gauge_ = new wxGauge(this, wxID_ANY, 100, wxDefaultPosition,
                         ConvertDialogToPixels(wxSize(155, 20)), wxGA_HORIZONTAL | wxGA_SMOOTH);
    label_ = new wxStaticText(this, wxID_ANY, wxString::FromUTF8(text), wxDefaultPosition,
                              ConvertDialogToPixels(wxSize(143, 23)),
                              wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(gauge_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP,
               ConvertDialogToPixels(wxSize(15, 0)).x);
    sizer->AddSpacer(ConvertDialogToPixels(wxSize(0, 26)).y);
    sizer->Add(label_, 0, wxALIGN_CENTRE_HORIZONTAL | wxLEFT | wxRIGHT | wxBOTTOM,
               ConvertDialogToPixels(wxSize(21, 10)).x);
    SetSizerAndFit(sizer);
    Bind(wxEVT_CLOSE_WINDOW, &WxProgressDialog::OnClose, this);
    Centre();
    Show();
    Pump();
}

WxProgressDialog::~WxProgressDialog() = default;

void WxProgressDialog::SetText(std::string_view text) {
    label_->SetLabel(wxString::FromUTF8(text.data(), text.size()));
}

void WxProgressDialog::SetPos(int position) {
    gauge_->SetValue(position < 0 ? 0 : position > 100 ? 100 : position);
}

int WxProgressDialog::position() const {
    return gauge_->GetValue();
}

std::string WxProgressDialog::text() const {
    return std::string(label_->GetLabel().utf8_str());
}

void WxProgressDialog::Pump() {
    if (!wxTheApp) return;
    // A run started before the main loop (a file named on the command line) still has
    // to paint its window.
    std::optional<wxEventLoop> own;
    std::optional<wxEventLoopActivator> active;
    if (!wxEventLoopBase::GetActive()) {
        own.emplace();
        active.emplace(&*own);
    }
    {
        // Not SafeYieldFor: it disables the main window itself, which would then never
        // hear of a close request arriving now.
        const OthersOff others(this);
        wxEventLoopBase::GetActive()->YieldFor(kPumpedEvents);
    }
    DropHeldInput();
}

void WxProgressDialog::DropHeldInput() {
    if (!wxTheApp || !wxEventLoopBase::GetActive()) return;
    const OthersOff others(this);
    // Only the input the window system holds goes now; the program's own queued events
    // (a command among them) keep waiting for the end of the run.
    wxTheApp->SuspendProcessingOfPendingEvents();
    wxEventLoopBase::GetActive()->YieldFor(wxEVT_CATEGORY_USER_INPUT);
    wxTheApp->ResumeProcessingOfPendingEvents();
}

void WxProgressDialog::ClearInputForQuestion() {
    if (!wxTheApp || !wxEventLoopBase::GetActive()) return;
    const auto end = std::chrono::steady_clock::now() + kHeldKeyWait;
    while (IsAnsweringKeyDown() && std::chrono::steady_clock::now() < end) {
        {
            const OthersOff others(this);
            wxEventLoopBase::GetActive()->YieldFor(kPumpedEvents);
        }
        DropHeldInput();
        wxMilliSleep(10);
    }
    DropHeldInput();
}

WxProgressDialog* WxProgressDialog::Showing() {
    WxProgressDialog* found = nullptr;
    for (wxWindow* top : wxTopLevelWindows)
        if (auto* progress = dynamic_cast<WxProgressDialog*>(top); progress && progress->IsShown())
            found = progress;  // the newest
    return found;
}

void WxProgressDialog::OnClose(wxCloseEvent& event) {
    // The run owns the window and ends it itself; the close box must not pull it away.
    if (event.CanVeto())
        event.Veto();
    else
        event.Skip();
}

BusyGuard::BusyGuard(wxWindow* except) : disabled_(DisableAllBut(except)) {
    wxBeginBusyCursor();
}

BusyGuard::~BusyGuard() {
    wxEndBusyCursor();
    EnableAgain(disabled_);
}

}  // namespace plat
