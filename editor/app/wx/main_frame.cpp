#include "editor/app/wx/main_frame.h"

#include "editor/app/command_ids.h"
#include "editor/app/wx/profile_view.h"
#include "editor/app/wx/tilvane_view.h"
#include "platform/wx/lock_key_panes.h"
#include "platform/wx/wx_command_ids.h"

#include <wx/menu.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>

namespace tilvane {

namespace {
constexpr char kProgramName[] = "Tilvane";
constexpr char kUntitled[] = "Untitled";
// Height of the palette pane until the stored splitter height is read.
constexpr int kDefaultSplitterHeight = 100;
}  // namespace

CMainFrame::CMainFrame()
    : wxFrame(nullptr, wxID_ANY, wxString(), wxDefaultPosition, wxSize(1024, 768)) {
    SetDocumentTitle(kUntitled);
    CreateMenus();
    CreateStatusBarPanes();
    CreateClient();
    router_.SetFrame(&commands_);
    bridge_ = std::make_unique<plat::WxCommandBridge>(*this, router_);
    Bind(wxEVT_IDLE, &CMainFrame::OnIdle, this);
}

CMainFrame::~CMainFrame() {
    // The views report focus changes while they go; let them go while the router that
    // hears it still exists.
    router_.SetActiveView(nullptr);
    bridge_.reset();
    DestroyChildren();
}

void CMainFrame::SetDocumentTitle(const std::string& documentTitle) {
    SetTitle(wxString::FromUTF8(documentTitle) + " - " + kProgramName);
}

void CMainFrame::SetActiveView(plat::CommandTarget* view) { router_.SetActiveView(view); }

void CMainFrame::CreateMenus() {
    auto* file = new wxMenu;
    file->Append(plat::WxIdForCommand(ids::kFileNew), "&New Edit Session\tCtrl+N");
    file->Append(plat::WxIdForCommand(ids::kSaveRouteEdits), "&Save Route Edits");
    file->AppendSeparator();
    file->Append(plat::WxIdForCommand(ids::kAppExit), "E&xit");
    auto* help = new wxMenu;
    help->Append(plat::WxIdForCommand(ids::kAppAbout), "&About Tilvane...");
    auto* bar = new wxMenuBar;
    bar->Append(file, "&File");
    bar->Append(help, "&Help");
    SetMenuBar(bar);
}

void CMainFrame::CreateStatusBarPanes() {
    wxStatusBar* bar = CreateStatusBar(4);
    plat::SetUpLockKeyPanes(*bar);
    SetStatusText("Ready", 0);
}

void CMainFrame::CreateClient() {
    splitter_ = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                     wxSP_3D | wxSP_LIVE_UPDATE);
    splitter_->SetMinimumPaneSize(1);
    // Dragging the bar changes only the upper pane's height; the map view takes the rest.
    splitter_->SetSashGravity(0.0);
    profileView_ = new CProfileView(splitter_);
    mapView_ = new CTilvaneView(splitter_);
    splitter_->SplitHorizontally(profileView_, mapView_, kDefaultSplitterHeight);
    auto activate = [this](plat::CommandTarget* view) { SetActiveView(view); };
    profileView_->SetOnActivate(activate);
    mapView_->SetOnActivate(activate);
    // The map view is where the user works; it answers commands first until another
    // pane is clicked.
    SetActiveView(&mapView_->commands());
    mapView_->SetFocus();
}

void CMainFrame::OnIdle(wxIdleEvent& event) {
    if (wxStatusBar* bar = GetStatusBar()) plat::UpdateLockKeyPanes(*bar);
    event.Skip();
}

}  // namespace tilvane
