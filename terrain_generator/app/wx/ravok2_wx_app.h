// The terrain generator's wx application: starts the program and owns the
// application's own commands (New, Open, About, Exit). The program's state and settings
// live in the display-free application object and the one persistent document, both
// held here for the whole run; this class connects them to the windows.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <wx/app.h>

#include "platform/command_router.h"
#include "platform/prompts.h"
#include "platform/settings/settings_store.h"
#include "platform/wx/wx_prompter.h"
#include "terrain_generator/app/state/ravok2_app.h"
#include "terrain_generator/app/state/recent_file_list.h"
#include "terrain_generator/app/wx/status_dialog.h"
#include "terrain_generator/input/grid/terrain_document.h"

namespace ravok {

class CMainFrame;

class Ravok2WxApp : public wxApp {
public:
    Ravok2WxApp();
    ~Ravok2WxApp() override;

    // Start-up: the settings and the MSTS folder, the main window, then the command
    // line (a file named there is opened as elevation data). False ends the program.
    bool OnInit() override;
    int OnExit() override;

    // Creates and shows the main frame, with the application's commands last in its
    // routing. Null when the window cannot be created.
    CMainFrame* CreateMainFrame();
    CMainFrame* mainFrame() const;
    plat::CommandMap& commands() { return commands_; }

    CRavok2App& state() { return state_; }
    CRavok2Doc& document() { return document_; }
    plat::SettingsStore& settings();
    plat::Prompter& prompter() { return *prompter_; }

    // For tests, before OnInit: questions go to `prompter` instead of wx's dialogs
    // (null: wx's again), settings to `store` instead of the settings file, and the
    // command line is `arguments` instead of the program's own.
    void UsePrompter(plat::Prompter* prompter);
    void UseSettingsStore(plat::SettingsStore* store) { store_ = store; }
    void UseCommandLine(std::vector<std::string> arguments) { commandLine_ = std::move(arguments); }
    // Gives the document the program's own file loader (the dispatch to the readers),
    // as construction does; tests that put in a loader of their own restore it so.
    void InstallFileLoader();
    // For tests, before OnInit: the application's state (settings, route, display mode,
    // tool, counters) as a newly started program has it, since one test program starts
    // the program many times over one wx application.
    void ResetState();
    // The recent-file list's file instead of the one beside the settings file.
    void UseRecentFileIni(std::filesystem::path ini) { recentIni_ = std::move(ini); }
    const RecentFileList& recentFiles() const { return recent_; }

    // The framework's open path: the document reads the file; when it stays open the
    // title names the file, the file heads the recent-file list and the view repaints.
    // When the user cancelled, or the file could not be opened at all, the emptied
    // document is an untitled one and the list is left as it was.
    LoadOutcome OpenDocumentFile(const std::string& path);
    // No grid loaded, "Untitled".
    void NewDocument();
    // Before the grid is replaced or the program ends: a merged grid that was not saved
    // is offered to Save As. False when the user keeps it (Cancel, or a save that did
    // not happen).
    bool SaveModified();

private:
    // The document keeps the prompter it was built with; this one follows UsePrompter.
    class CurrentPrompter : public plat::Prompter {
    public:
        explicit CurrentPrompter(Ravok2WxApp& app) : app_(app) {}
        plat::Answer ShowMessage(std::string_view text, plat::MessageButtons buttons,
                                 plat::MessageIcon icon, std::string_view caption) override {
            return app_.prompter().ShowMessage(text, buttons, icon, caption);
        }
        std::optional<std::vector<std::string>> OpenFiles(const plat::OpenFileRequest& r) override {
            return app_.prompter().OpenFiles(r);
        }
        std::optional<std::string> SaveFile(const plat::SaveFileRequest& r) override {
            return app_.prompter().SaveFile(r);
        }
        std::optional<plat::Colour> ChooseColour(plat::Colour initial) override {
            return app_.prompter().ChooseColour(initial);
        }

    private:
        Ravok2WxApp& app_;
    };

    std::vector<std::string> CommandLineArguments() const;
    void OnFileOpen();
    void OnOpenRecentFile(int command);
    void ShowRecentFiles();
    void OnFileNew();
    void OnAppAbout();
    void OnAppExit();
    void ShowTitle();

    plat::CommandMap commands_;
    plat::WxPrompter wxPrompter_;
    plat::Prompter* prompter_ = &wxPrompter_;
    CurrentPrompter documentPrompter_{*this};
    std::unique_ptr<plat::FileSettingsStore> fileStore_;
    plat::SettingsStore* store_ = nullptr;
    std::optional<std::vector<std::string>> commandLine_;
    std::optional<std::filesystem::path> recentIni_;
    RecentFileList recent_{std::filesystem::path()};
    std::string title_ = "Untitled";
    CRavok2App state_;
    WxStatusWindows statusWindows_{state_};
    CRavok2Doc document_{documentPrompter_};
};

// The running application; null when another wxApp runs.
Ravok2WxApp* GetRavok2WxApp();

// The folder the program was started in (empty when it cannot be read).
std::string CurrentFolder();

}  // namespace ravok
