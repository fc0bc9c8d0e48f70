#include "editor/app/start/wx/tilvane_wx_app.h"

#include <filesystem>
#include <system_error>

#include <wx/gdicmn.h>
#include <wx/utils.h>

#include "editor/app/document/tilvane_doc.h"
#include "editor/app/document/wx/route_chooser_dialog.h"
#include "editor/app/frame/wx/document_link.h"
#include "editor/app/frame/wx/main_frame.h"
#include "editor/app/help/wx/about_dialog.h"
#include "editor/app/state/command_ids.h"
#include "editor/app/state/tilvane_app.h"
#include "platform/settings/settings_store.h"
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
    link_.reset();
    document_.reset();
    state_ = std::make_unique<CTilvaneApp>();
    SetTheApp(state_.get());
    exited_ = false;
    // Opened afresh for every start: the store's file may have moved since the last.
    store_.reset();
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::current_path(ec);
    StartupEnvironment env{Store(), Prompts(), *this, ec ? std::string() : folder.string(),
                           CommandLineArguments()};
    if (InitInstance(*state_, env)) return true;
    // The start ends here; whatever window it made goes, and the settings read before
    // go back to the store as at every end.
    if (CMainFrame* frame = mainFrame()) {
        SetTopWindow(nullptr);
        frame->Destroy();
    }
    OnExit();
    return false;
}

int TilvaneWxApp::OnExit() {
    if (state_ && !exited_) {
        exited_ = true;
        ExitInstance(*state_, Store());
    }
    return wxApp::OnExit();
}

plat::SettingsStore& TilvaneWxApp::Store() {
    if (!store_)
        store_ = std::make_unique<plat::FileSettingsStore>(plat::FileSettingsStore::DefaultPath());
    return *store_;
}

plat::Prompter& TilvaneWxApp::Prompts() {
    if (prompter_) return *prompter_;
    if (!wxPrompter_) wxPrompter_ = std::make_unique<plat::WxPrompter>(nullptr);
    return *wxPrompter_;
}

std::vector<std::string> TilvaneWxApp::CommandLineArguments() const {
    if (commandLine_) return *commandLine_;
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i].utf8_str());
    return arguments;
}

bool TilvaneWxApp::ProcessShellCommand(const CTilvaneCommandLineInfo& info) {
    // Documents are never opened by name, and there is nothing to print: only a bare
    // start makes the window.
    if (!info.StartsEmpty()) return false;
    return CreateMainFrame() != nullptr;
}

int TilvaneWxApp::ScreenBitsPerPixel() {
    return displayDepth_ ? displayDepth_() : wxDisplayDepth();
}

void TilvaneWxApp::FinishUserInterface() {
    if (CMainFrame* frame = mainFrame()) frame->OnFinishUserInterface();
}

CMainFrame* TilvaneWxApp::CreateMainFrame() {
    link_.reset();
    document_.reset();
    auto* frame = new CMainFrame(failViews_ ? CMainFrame::ViewCreation::FailForTests
                                            : CMainFrame::ViewCreation::Normal);
    if (!frame->Created()) {
        // The window without its views would leave every command nothing to work on.
        Prompts().Message(kMsgFailedToCreateWindow);
        frame->Destroy();
        return nullptr;
    }
    frame->router().SetApp(&commands_);
    SetTopWindow(frame);

    wxPrompter_ = std::make_unique<plat::WxPrompter>(frame);
    plat::Prompter& prompter = prompter_ ? *prompter_ : *wxPrompter_;
    chooser_ = std::make_unique<WxRouteChooser>(prompter, frame);
    document_ = std::make_unique<CTilvaneDoc>(DocumentPlatform{prompter, converter_, *chooser_});
    document_->trackEnvironment.SetGlobalTables(&TheApp().globalTracks);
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
    // The framework's first, empty document: while the application starts it shows no
    // route chooser.
    document_->OnNewDocument();
    frame->PlaceAsStored();
    frame->Show();
    return frame;
}

void TilvaneWxApp::OnFileNew() {
    if (document_) document_->FileNew();
}

void TilvaneWxApp::OnFrameClose(wxCloseEvent& event) {
    // Closing asks to save a modified route; Cancel, or a save that left something
    // unsaved, keeps the program open.
    if (event.CanVeto() && document_ && !document_->CanCloseRoute()) {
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
