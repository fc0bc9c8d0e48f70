#include "terrain_generator/app/wx/ravok2_wx_app.h"

#include <filesystem>
#include <new>
#include <system_error>

#include "terrain_generator/app/dialogs/wx/about_dialog.h"
#include "terrain_generator/app/state/command_ids.h"
#include "terrain_generator/app/state/elevation_file_open.h"
#include "terrain_generator/app/state/ravok2_app_settings.h"
#include "terrain_generator/app/wx/main_frame.h"
#include "terrain_generator/app/wx/ravok2_view.h"
#include "terrain_generator/input/file_open/elevation_dispatch.h"

namespace ravok {

namespace {

constexpr char kUntitled[] = "Untitled";

// The title part of a path: its name after the last separator of either kind.
std::string DocumentTitle(const std::string& path) {
    const std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

std::string CurrentFolder() {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    return error ? std::string() : folder.string();
}

Ravok2WxApp::Ravok2WxApp() {
    SetAppName("RAVOK");
    SetAppDisplayName("RAVOK");
    InstallFileLoader();
    document_.SetModifiedListener([this](bool) { ShowTitle(); });
    commands_.On(ids::kFileNew, [this] { OnFileNew(); });
    commands_.On(ids::kFileOpen, [this] { OnFileOpen(); });
    commands_.On(ids::kAppAbout, [this] { OnAppAbout(); });
    commands_.On(ids::kAppExit, [this] { OnAppExit(); });
    const int lastRecent = kFirstRecentFileCommand + static_cast<int>(kRecentFileCount) - 1;
    commands_.OnRange(kFirstRecentFileCommand, lastRecent,
                      [this](int id) { OnOpenRecentFile(id); });
    commands_.OnUpdateRange(
        kFirstRecentFileCommand, lastRecent, [this](int id, plat::CommandUi& ui) {
            const std::size_t index = static_cast<std::size_t>(id - kFirstRecentFileCommand);
            // An empty list shows the greyed placeholder, as the framework's list does.
            ui.Enable(index < recent_.files().size());
        });
}

Ravok2WxApp::~Ravok2WxApp() {
    if (&TheApp() == &state_) SetTheApp(nullptr);
}

plat::SettingsStore& Ravok2WxApp::settings() {
    if (!store_) {
        fileStore_ =
            std::make_unique<plat::FileSettingsStore>(plat::FileSettingsStore::DefaultPath());
        store_ = fileStore_.get();
    }
    return *store_;
}

void Ravok2WxApp::InstallFileLoader() {
    // Every open, merge and command-line file reads through the dispatch by name and
    // contents, with the readers' settings as they are at the time of the load.
    document_.SetFileLoader(MakeElevationFileLoader([this] { return state_.readerSettings(); }));
}

void Ravok2WxApp::UsePrompter(plat::Prompter* prompter) {
    prompter_ = prompter ? prompter : &wxPrompter_;
}

void Ravok2WxApp::ResetState() {
    if (state_.busy()) return;  // a long command still uses the route's lists
    // CRavok2App holds no references and is not copyable: rebuilt in place, so that
    // everything holding its address (the status windows, the global instance) stays valid.
    state_.~CRavok2App();
    new (&state_) CRavok2App();
}

bool Ravok2WxApp::OnInit() {
    // No wxApp::OnInit: a file named on the command line is elevation data to open, and
    // wx's parser would take an absolute path for one of its own options.
    SetTheApp(&state_);
    document_.SetStatusWindows(&statusWindows_);
    LoadStartUpSettings(state_, settings(), prompter(), CurrentFolder());
    recent_ = RecentFileList(recentIni_ ? *recentIni_ : RecentFileList::DefaultIniPath());
    recent_.Load();

    CMainFrame* frame = CreateMainFrame();
    if (!frame) return false;
    ShowRecentFiles();
    const std::optional<std::string> file = CommandLineFile(CommandLineArguments());
    if (!file) {
        NewDocument();
        return true;
    }
    // Declining the file's question ends the start, as a document that cannot be
    // opened from the command line does. A file that is not there has been named with
    // the reason; the program runs on, empty, so the user can open another.
    if (OpenDocumentFile(*file) == LoadOutcome::Cancelled) {
        frame->Destroy();
        return false;
    }
    return true;
}

int Ravok2WxApp::OnExit() {
    // The route's records belong to the application and go with it.
    state_.routeTiles.clear();
    state_.distantTiles.clear();
    state_.markers.clear();
    return wxApp::OnExit();
}

CMainFrame* Ravok2WxApp::CreateMainFrame() {
    auto* frame = new CMainFrame();
    frame->router().SetApp(&commands_);
    SetTopWindow(frame);
    frame->Show();
    return frame;
}

CMainFrame* Ravok2WxApp::mainFrame() const {
    return dynamic_cast<CMainFrame*>(GetTopWindow());
}

Ravok2WxApp* GetRavok2WxApp() {
    return dynamic_cast<Ravok2WxApp*>(wxTheApp);
}

std::vector<std::string> Ravok2WxApp::CommandLineArguments() const {
    if (commandLine_) return *commandLine_;
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i].utf8_str());
    return arguments;
}

LoadOutcome Ravok2WxApp::OpenDocumentFile(const std::string& path) {
    const LoadOutcome outcome = document_.OpenDocument(path);
    if (outcome == LoadOutcome::Cancelled || outcome == LoadOutcome::CannotOpen) {
        // The grid has already been emptied: the window shows what it now holds, an
        // untitled document as after New (with the route drawn over it), not the name
        // of a file that was never read. A file that could not even be opened does not
        // join the recent-file list.
        NewDocument();
        return outcome;
    }
    recent_.Add(path);
    ShowRecentFiles();
    title_ = DocumentTitle(path);
    ShowTitle();
    if (CMainFrame* frame = mainFrame()) frame->view()->OnInitialUpdate();
    return outcome;
}

void Ravok2WxApp::NewDocument() {
    document_.OnNewDocument();
    title_ = kUntitled;
    ShowTitle();
    if (CMainFrame* frame = mainFrame()) frame->view()->OnInitialUpdate();
}

void Ravok2WxApp::ShowTitle() {
    // The modified mark follows the name, as the editor shows it.
    if (CMainFrame* frame = mainFrame())
        frame->SetDocumentTitle(document_.IsModified() ? title_ + "*" : title_);
}

bool Ravok2WxApp::SaveModified() {
    CMainFrame* frame = mainFrame();
    return !frame || frame->SaveModified();
}

void Ravok2WxApp::OnFileOpen() {
    const std::optional<std::string> path =
        ChooseElevationFile(state_, prompter(), settings(), CurrentFolder());
    // The merged grid's question comes once the file is chosen, as the framework's open
    // asks it.
    if (path && SaveModified()) OpenDocumentFile(*path);
}

void Ravok2WxApp::OnFileNew() {
    if (SaveModified()) NewDocument();
}

void Ravok2WxApp::OnOpenRecentFile(int command) {
    const std::size_t index = static_cast<std::size_t>(command - kFirstRecentFileCommand);
    if (index >= recent_.files().size()) return;
    const std::string path = recent_.files()[index];
    if (!SaveModified()) return;
    // As the framework does, an entry that could not be opened leaves the list.
    const LoadOutcome outcome = OpenDocumentFile(path);
    if (outcome == LoadOutcome::Cancelled || outcome == LoadOutcome::CannotOpen) {
        recent_.Remove(index);
        ShowRecentFiles();
    }
}

void Ravok2WxApp::ShowRecentFiles() {
    CMainFrame* frame = mainFrame();
    if (!frame) return;
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < recent_.files().size(); ++i)
        texts.push_back(RecentFileList::MenuText(i, recent_.files()[i]));
    frame->SetRecentFileItems(texts);
}

void Ravok2WxApp::OnAppAbout() {
    CRavokAboutDlg dialog(GetTopWindow());
    dialog.ShowModal();
}

void Ravok2WxApp::OnAppExit() {
    if (wxWindow* top = GetTopWindow()) top->Close();
}

}  // namespace ravok
