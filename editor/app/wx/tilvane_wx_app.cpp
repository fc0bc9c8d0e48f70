#include "editor/app/wx/tilvane_wx_app.h"

#include <wx/utils.h>

#include "editor/app/command_ids.h"
#include "editor/app/tilvane_app.h"
#include "editor/app/tilvane_doc.h"
#include "editor/app/wx/about_dialog.h"
#include "editor/app/wx/document_link.h"
#include "editor/app/wx/main_frame.h"
#include "editor/app/wx/route_chooser_dialog.h"
#include "platform/wx/wx_prompter.h"

namespace tilvane {

TilvaneWxApp::TilvaneWxApp() {
    SetAppName("Tilvane");
    SetAppDisplayName("Tilvane");
    commands_.On(ids::kAppAbout, [this] { OnAppAbout(); });
    commands_.On(ids::kAppExit, [this] { OnAppExit(); });
    commands_.On(ids::kFileNew, [this] { OnFileNew(); });
}

TilvaneWxApp::~TilvaneWxApp() {
    link_.reset();
    document_.reset();
    if (state_) SetTheApp(nullptr);
}

bool TilvaneWxApp::OnInit() {
    // No wxApp::OnInit: the editor's command line follows its own rules, and wx's
    // parser would take "/qadri"-style switches and absolute paths for its own options.
    return CreateMainFrame() != nullptr;
}

int TilvaneWxApp::OnExit() {
    return wxApp::OnExit();
}

CMainFrame* TilvaneWxApp::CreateMainFrame() {
    link_.reset();
    document_.reset();
    state_ = std::make_unique<CTilvaneApp>();
    SetTheApp(state_.get());
    auto* frame = new CMainFrame();
    frame->router().SetApp(&commands_);
    SetTopWindow(frame);

    wxPrompter_ = std::make_unique<plat::WxPrompter>(frame);
    plat::Prompter& prompter = prompter_ ? *prompter_ : *wxPrompter_;
    chooser_ = std::make_unique<WxRouteChooser>(prompter, frame);
    document_ = std::make_unique<CTilvaneDoc>(DocumentPlatform{prompter, converter_, *chooser_});
    link_ = std::make_unique<FrameDocumentLink>(*document_, *frame);
    documentCommands_ = plat::CommandMap();
    document_->AddTo(documentCommands_);
    frame->router().SetDocument(&documentCommands_);
    document_->SetTitleListener(
        [frame](const std::string& title) { frame->SetDocumentTitle(title); });
    document_->SetBusyListener([](bool busy) { busy ? wxBeginBusyCursor() : wxEndBusyCursor(); });
    frame->Bind(wxEVT_CLOSE_WINDOW, &TilvaneWxApp::OnFrameClose, this);
    frame->Bind(wxEVT_DESTROY, [this, frame](wxWindowDestroyEvent& event) {
        // The document outlives its frame until the next one: it must not show its title
        // in a window that has gone.
        if (event.GetEventObject() == frame && document_) document_->SetTitleListener({});
        event.Skip();
    });
    // The framework's first, empty document: no route chooser at start-up.
    state_->initialising = 1;
    document_->OnNewDocument();
    state_->initialising = 0;

    frame->Show();
    // The end of start-up: the frame finishes its bars and pages.
    frame->OnFinishUserInterface();
    return frame;
}

void TilvaneWxApp::OnFileNew() {
    if (document_) document_->FileNew();
}

void TilvaneWxApp::OnFrameClose(wxCloseEvent& event) {
    // Closing asks to save a modified route; Cancel, or a save that left something
    // unsaved, keeps the program open.
    if (event.CanVeto() && document_ && !document_->SaveModified()) {
        event.Veto();
        return;
    }
    event.Skip();
}

TilvaneWxApp* GetTilvaneWxApp() {
    return dynamic_cast<TilvaneWxApp*>(wxTheApp);
}

CMainFrame* TilvaneWxApp::mainFrame() const {
    return dynamic_cast<CMainFrame*>(GetTopWindow());
}

void TilvaneWxApp::OnAppAbout() {
    CTilvaneAboutDlg about(GetTopWindow(), linkOpener_, prompter_);
    about.ShowModal();
}

void TilvaneWxApp::OnAppExit() {
    // As the framework's exit: ask the main window to close, which lets it save first.
    if (wxWindow* top = GetTopWindow()) top->Close();
}

}  // namespace tilvane
