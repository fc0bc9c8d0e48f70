#include "terrain_generator/app/wx/status_dialog.h"

#include <wx/app.h>
#include <wx/gauge.h>
#include <wx/stattext.h>

#include "platform/wx/wx_progress_dialog.h"
#include "terrain_generator/app/dialogs/wx/height_scale_dialog.h"
#include "terrain_generator/app/wx/main_frame.h"

namespace ravok {
namespace {

// Often enough to look alive, seldom enough not to slow a reader down.
constexpr auto kPumpInterval = std::chrono::milliseconds(50);

}  // namespace

CStatusDlg::CStatusDlg(CRavok2App& app, std::string_view text)
    : running_(app),
      // The main window is its parent, so it is centred over it and stays above it (a
      // window manager keeps it there while the run goes on) instead of going under it
      // as soon as the main window is brought forward.
      dialog_(new plat::WxProgressDialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr,
                                         std::string(kStatusCaption), std::string(text))),
      guard_(std::make_unique<plat::BusyGuard>(dialog_)),
      lastPump_(std::chrono::steady_clock::now()) {
    // The bar and the text keep the ids the program's dialog gave them.
    for (wxWindow* child : dialog_->GetChildren()) {
        if (wxDynamicCast(child, wxGauge))
            child->SetId(kStatusProgressBarId);
        else if (wxDynamicCast(child, wxStaticText))
            child->SetId(kStatusTextId);
    }
}

CStatusDlg::~CStatusDlg() {
    guard_.reset();  // the other windows come back before this one goes
    if (auto* frame = dynamic_cast<CMainFrame*>(wxTheApp ? wxTheApp->GetTopWindow() : nullptr))
        frame->GiveViewTheKeyboard();
    // A top-level window is hidden at once and deleted when the loop is idle again.
    dialog_->Destroy();
}

void CStatusDlg::SetText(std::string_view text) {
    dialog_->SetText(text);
    PumpNowAndThen();
}

void CStatusDlg::SetPos(int position) {
    dialog_->SetPos(position);
    PumpNowAndThen();
}

void CStatusDlg::Pump() {
    dialog_->Pump();
    lastPump_ = std::chrono::steady_clock::now();
}

void CStatusDlg::PumpNowAndThen() {
    if (std::chrono::steady_clock::now() - lastPump_ >= kPumpInterval) Pump();
}

wxWindow* CStatusDlg::window() const {
    return dialog_;
}
std::string CStatusDlg::text() const {
    return dialog_->text();
}
int CStatusDlg::position() const {
    return dialog_->position();
}

std::optional<std::int32_t> WxStatusWindows::AskHeightScale() {
    CHeightScaleDlg dialog(nullptr);
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    return dialog.selection();
}

std::unique_ptr<plat::Progress> WxStatusWindows::OpenStatus(std::string_view text) {
    return std::make_unique<CStatusDlg>(app_, text);
}

}  // namespace ravok
