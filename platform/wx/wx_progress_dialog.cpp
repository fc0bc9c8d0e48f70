#include "platform/wx/wx_progress_dialog.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

namespace plat {

namespace {
constexpr long kPumpedEvents = wxEVT_CATEGORY_UI | wxEVT_CATEGORY_TIMER;
}

WxProgressDialog::WxProgressDialog(wxWindow* parent, const std::string& caption,
                                   const std::string& text)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8(caption), wxDefaultPosition, wxDefaultSize,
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
    if (wxEventLoopBase::GetActive()) {
        wxTheApp->SafeYieldFor(this, kPumpedEvents);
        return;
    }
    // A run started before the main loop (a file named on the command line) still has
    // to paint its window.
    wxEventLoop loop;
    wxEventLoopActivator active(&loop);
    wxTheApp->SafeYieldFor(this, kPumpedEvents);
}

void WxProgressDialog::OnClose(wxCloseEvent& event) {
    // The run owns the window and ends it itself; the close box must not pull it away.
    if (event.CanVeto())
        event.Veto();
    else
        event.Skip();
}

BusyGuard::BusyGuard(wxWindow* except) : disabler_(std::make_unique<wxWindowDisabler>(except)) {
    wxBeginBusyCursor();
}

BusyGuard::~BusyGuard() {
    wxEndBusyCursor();
}

}  // namespace plat
