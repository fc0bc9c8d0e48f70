#include "terrain_generator/app/wx/main_frame.h"

#include <filesystem>
#include <string>

#include <wx/accel.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>
#include <wx/stdpaths.h>
#include <wx/stockitem.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include "platform/keys/wx/lock_key_panes.h"
#include "platform/wx/wx_command_ids.h"
#include "platform/wx/wx_desktop_open.h"
#include "terrain_generator/app/commands/frame_commands.h"
#include "terrain_generator/app/commands/grid_file_commands.h"
#include "terrain_generator/app/dialogs/wx/marker_offset_dialog.h"
#include "terrain_generator/app/dialogs/wx/options_dialog.h"
#include "terrain_generator/app/dialogs/wx/route_chooser_dialog.h"
#include "terrain_generator/app/markers/marker_tools.h"
#include "terrain_generator/app/runs/create_terrain_commands.h"
#include "terrain_generator/app/runs/distant_mountain_steps_commands.h"
#include "terrain_generator/app/runs/route_check.h"
#include "terrain_generator/app/state/command_ids.h"
#include "terrain_generator/app/state/ravok2_app.h"
#include "terrain_generator/app/view/grid_cursor_readout.h"
#include "terrain_generator/app/view/grid_view_geometry.h"
#include "terrain_generator/app/wx/menu_resource.h"
#include "terrain_generator/app/wx/ravok2_view.h"
#include "terrain_generator/app/wx/ravok2_wx_app.h"
#include "terrain_generator/app/wx/tool_bar_images.h"

namespace ravok {

namespace {

constexpr char kProgramName[] = "RAVOK";
constexpr char kUntitled[] = "Untitled";
constexpr char kIdlePrompt[] = "Ready";

// The prompt's two parts: the status-bar text and, after "\n", the tool tip.
void SplitPrompt(int command, wxString& help, wxString& tip) {
    const char* prompt = CommandPrompt(command);
    if (!prompt) return;
    const std::string text = prompt;
    const std::size_t nl = text.find('\n');
    help = wxString::FromUTF8(text.substr(0, nl));
    tip = nl == std::string::npos ? wxString() : wxString::FromUTF8(text.substr(nl + 1));
}

}  // namespace

CMainFrame::CMainFrame()
    : ShownAtOnce(nullptr, wxID_ANY, wxString(), wxDefaultPosition, wxSize(1024, 768)) {
    SetDocumentTitle(kUntitled);
    CreateMenus();
    CreateBars();
    view_ = new CRavok2View(this);
    // The program has one view; it stays the active one.
    router_.SetActiveView(&view_->commands());
    router_.SetFrame(&commands_);

    // The framework's own bar toggles.
    commands_.On(ids::kViewToolbar, [this] { ToggleToolBar(); });
    commands_.OnUpdate(ids::kViewToolbar, [this](plat::CommandUi& ui) {
        ui.SetCheck(GetToolBar() && GetToolBar()->IsShown());
    });
    commands_.On(ids::kViewStatusBar, [this] { ToggleStatusBar(); });
    commands_.OnUpdate(ids::kViewStatusBar, [this](plat::CommandUi& ui) {
        ui.SetCheck(GetStatusBar() && GetStatusBar()->IsShown());
    });

    commands_.On(ids::kOptions, [this] { OnOptions(); });
    CreateFrameCommands();
    CreateDocumentCommands();
    helpOpener_ = [](const std::string& page, std::function<void()> failed) {
        plat::OpenPageOnDesktop(page, std::move(failed));
    };

    bridge_ = std::make_unique<plat::WxCommandBridge>(*this, router_);
    Bind(wxEVT_IDLE, &CMainFrame::OnIdle, this);
    Bind(wxEVT_ACTIVATE, &CMainFrame::OnActivate, this);
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
    view_->SetFocus();
}

CMainFrame::~CMainFrame() {
    router_.SetActiveView(nullptr);
    router_.SetDocument(nullptr);
    bridge_.reset();
    DestroyChildren();
}

void CMainFrame::SetDocumentTitle(const std::string& documentTitle) {
    SetTitle(wxString::FromUTF8(documentTitle) + " - " + kProgramName);
}

void CMainFrame::CreateMenus() {
    auto* bar = new wxMenuBar;
    wxMenu* menu = nullptr;
    std::string current;
    for (const MenuItemEntry& item : MainMenuItems()) {
        if (!menu || current != item.menu) {
            menu = new wxMenu;
            current = item.menu;
            bar->Append(menu, wxString::FromUTF8(item.menu));
        }
        if (item.kind == ItemKind::Separator) {
            menu->AppendSeparator();
            continue;
        }
        wxString help, tip;
        SplitPrompt(item.command, help, tip);
        const int id = plat::WxIdForCommand(item.command);
        // GTK gives a stock item such as Exit its stock key (Ctrl+Q) when the text names
        // none; the program's Exit has no key. The item is made under a plain id, so GTK
        // binds nothing, and then takes the command's own.
        const bool stock = wxIsStockID(id) && item.kind == ItemKind::Normal;
        wxMenuItem* added =
            menu->Append(stock ? wxWindow::NewControlId() : id, wxString::FromUTF8(item.text), help,
                         item.kind == ItemKind::Check ? wxITEM_CHECK : wxITEM_NORMAL);
        if (stock) {
            wxWindow::UnreserveControlId(added->GetId());
            added->SetId(id);
        }
        if (item.checked) added->Check(true);
    }
    SetMenuBar(bar);
    // Ctrl+O comes with its menu item; Ctrl+N has none.
    wxAcceleratorEntry keys[] = {
        wxAcceleratorEntry(wxACCEL_CTRL, 'N', plat::WxIdForCommand(ids::kFileNew)),
    };
    SetAcceleratorTable(wxAcceleratorTable(1, keys));
}

void CMainFrame::CreateBars() {
    wxToolBar* tools = CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT | wxTB_DOCKABLE);
    tools->SetToolBitmapSize(wxSize(16, 15));
    for (const ToolButtonEntry& tool : MainToolBarButtons()) {
        if (tool.kind == ItemKind::Separator) {
            tools->AddSeparator();
            continue;
        }
        wxString help, tip;
        SplitPrompt(tool.command, help, tip);
        tools->AddTool(plat::WxIdForCommand(tool.command), tip, ToolBarImage(tool.command),
                       wxNullBitmap, tool.kind == ItemKind::Check ? wxITEM_CHECK : wxITEM_NORMAL,
                       tip, help);
    }
    tools->Realize();

    wxStatusBar* status = CreateStatusBar(4);
    plat::SetUpLockKeyPanes(*status);
    SetStatusText(kIdlePrompt, 0);
}

void CMainFrame::ToggleToolBar() {
    if (wxToolBar* tools = GetToolBar()) {
        tools->Show(!tools->IsShown());
        SendSizeEvent();
    }
}

void CMainFrame::ToggleStatusBar() {
    if (wxStatusBar* status = GetStatusBar()) {
        status->Show(!status->IsShown());
        SendSizeEvent();
    }
}

void CMainFrame::SetRecentFileItems(const std::vector<std::string>& texts) {
    wxMenuBar* bar = GetMenuBar();
    wxMenu* file = nullptr;
    wxMenuItem* first = bar ? bar->FindItem(wxID_FILE1, &file) : nullptr;
    if (!first || !file) return;
    for (int id = wxID_FILE2; id <= wxID_FILE9; ++id)
        if (file->FindChildItem(id)) file->Destroy(id);
    first->SetItemLabel(texts.empty() ? wxString("Recent File") : wxString::FromUTF8(texts[0]));
    size_t at = 0;
    file->FindChildItem(wxID_FILE1, &at);
    for (std::size_t i = 1; i < texts.size() && i < 9; ++i)
        file->Insert(at + i, wxID_FILE1 + static_cast<int>(i), wxString::FromUTF8(texts[i]));
}

void CMainFrame::CreateFrameCommands() {
    Ravok2WxApp* app = GetRavok2WxApp();
    if (!app) return;
    view_->SetDocument(&app->document(), &app->state());
    view_->SetReadoutSink([this](const GridCursorReadout& r) { OnCursorReadout(r); });
    view_->SetUpdateAllViews(
        [this](int hint, const plat::HintObject& object) { UpdateAllViews(hint, object); });

    CRavok2App& state = app->state();
    RegisterFrameCommandStates(commands_, state);
    commands_.On(ids::kShowDem, [this, app] {
        ShowDemCommand(app->state(), app->settings());
        UpdateAllViews(0);
    });
    commands_.On(ids::kZoomTool, [this, &state] {
        SelectZoomTool(state);
        ShowToolCursors();
    });
    commands_.On(ids::kTileSelectTool, [this, &state] {
        SelectTileTool(state);
        ShowToolCursors();
    });
    commands_.On(ids::kHelpTopics, [this] { OnHelpTopics(); });

    // The marker commands ask through the document's prompter, which follows the
    // program's (or a test's) current one.
    commands_.On(ids::kOffsetMarkers, [this, app] {
        OffsetMarkersCommand(
            app->state(), app->document().prompter(), [this, app](MarkerOffsetDialogData& data) {
                return RunMarkerOffsetDialog(this, data, app->document().prompter());
            });
    });
    commands_.On(ids::kCreateUsaPhotoMapsMarkers, [app] {
        CreateUsaPhotoMapsMarkersCommand(app->state(), app->document().prompter(), app->settings(),
                                         CurrentFolder());
    });
    commands_.On(ids::kShowMarkers, [this, app] {
        ShowMarkersCommand(app->state(), app->settings());
        UpdateAllViews(0);
    });
    commands_.OnUpdate(ids::kShowMarkers,
                       [&state](plat::CommandUi& ui) { ui.SetCheck(state.showmarkers != 0); });
}

void CMainFrame::CreateDocumentCommands() {
    Ravok2WxApp* app = GetRavok2WxApp();
    if (!app) return;
    chooser_ = std::make_unique<WxRouteChooser>(app->state(), app->document().prompter(), this);
    terrainCommands_ = std::make_unique<CTerrainCommands>(
        app->state(), app->document(), *chooser_,
        TerrainCommandHooks{[this](int hint) { UpdateAllViews(hint); },
                            [this] {
                                closeAfterRun_ = false;
                                Close();
                            }});
    terrainCommands_->Register(documentCommands_);
    distantMountainCommands_ = std::make_unique<CDistantMountainCommands>(
        app->state(), app->document(), *chooser_, app->settings(),
        [this] { CloseIfAskedDuringRun(); });
    distantMountainCommands_->Register(documentCommands_);
    RegisterRouteCheck(documentCommands_, app->state(), app->document(), *chooser_,
                       [this] { CloseIfAskedDuringRun(); });
    // After a merge the grid may have grown: the scroll size follows it, as after a
    // change of scale, so the merged part can be scrolled to.
    gridFileCommands_ = std::make_unique<CGridFileCommands>(
        app->state(), app->document(), app->settings(),
        GridFileHooks{[this] { UpdateAllViews(kHintScaleChanged); },
                      [] { return CurrentFolder(); }});
    gridFileCommands_->Register(documentCommands_);
    router_.SetDocument(&documentCommands_);
}

void CMainFrame::CloseIfAskedDuringRun() {
    if (!closeAfterRun_ || TheApp().busy()) return;
    closeAfterRun_ = false;
    Close();
}

void CMainFrame::ShowToolCursors() {
    // Once a tool is chosen the window's own areas show the arrow; the view shows the
    // tool's cursor (and takes it at once, before the mouse moves).
    if (GetToolBar()) GetToolBar()->SetCursor(wxCursor(wxCURSOR_ARROW));
    if (GetStatusBar()) GetStatusBar()->SetCursor(wxCursor(wxCURSOR_ARROW));
    SetCursor(wxCursor(wxCURSOR_ARROW));
    const ToolCursor tool = TheApp().toolCursor;
    view_->SetCursor(wxCursor(tool == ToolCursor::Zoom ? wxCURSOR_MAGNIFIER : wxCURSOR_ARROW));
}

void CMainFrame::UpdateAllViews(int hint, const plat::HintObject& object) {
    if (view_) view_->OnUpdate(nullptr, hint, object);
}

void CMainFrame::OnCursorReadout(const GridCursorReadout& readout) {
    wxStatusBar* status = GetStatusBar();
    if (!status) return;
    status->SetStatusText(wxString::FromUTF8(FormatCursorReadout(readout)), 0);
    status->Update();
}

void CMainFrame::DoGiveHelp(const wxString& text, bool show) {
    wxStatusBar* status = GetStatusBar();
    if (!status) return;
    status->SetStatusText(show ? text : wxString(kIdlePrompt), 0);
}

void CMainFrame::OnHelpTopics() {
    const std::filesystem::path programFolder =
        std::filesystem::path(std::string(wxStandardPaths::Get().GetExecutablePath().utf8_str()))
            .parent_path();
    const std::filesystem::path page = FindHelpPage(TheApp().startFolder, programFolder);
    // Without a page, or without a desktop program to show it, the user would otherwise
    // see nothing happen at all. The desktop may answer after the window has gone.
    const auto tell = [](const std::string& message) {
        if (Ravok2WxApp* app = GetRavok2WxApp())
            app->prompter().Message(message, plat::MessageButtons::Ok, plat::MessageIcon::Warning);
    };
    if (page.empty()) {
        tell(std::string(kMsgHelpNotOpened));
        return;
    }
    const auto failed = [tell, page] { tell(HelpPageNotShownMessage(page)); };
    if (helpOpener_)
        helpOpener_(page.string(), failed);
    else
        failed();
}

void CMainFrame::OnOptions() {
    Ravok2WxApp* app = GetRavok2WxApp();
    if (!app) return;
    COptionsDlg dialog(this, app->state(), app->settings(), app->prompter());
    dialog.ShowModal();
    UpdateAllViews(0);
}

bool CMainFrame::TryBefore(wxEvent& event) {
    if (event.GetEventType() == wxEVT_MENU && TheApp().busy()) return true;
    return wxFrame::TryBefore(event);
}

void CMainFrame::OnClose(wxCloseEvent& event) {
    // The running command works on the grid and the route lists until it ends; the
    // program closes once it is done.
    if (TheApp().busy() && event.CanVeto()) {
        if (terrainCommands_) terrainCommands_->QueryClose();  // remembered by its run
        closeAfterRun_ = true;
        event.Veto();
        return;
    }
    // Exit and the window's close both come here: a merged grid is not lost unasked.
    if (event.CanVeto() && !SaveModified()) {
        event.Veto();
        return;
    }
    event.Skip();
}

bool CMainFrame::SaveModified() {
    return !gridFileCommands_ || gridFileCommands_->SaveModified();
}

void CMainFrame::OnActivate(wxActivateEvent& event) {
    if (event.GetActive()) FocusViewIfKeyboardLost();
    event.Skip();
}

void CMainFrame::GiveViewTheKeyboard() {
    if (view_ && view_->IsEnabled() && IsShown()) view_->SetFocus();
}

void CMainFrame::FocusViewIfKeyboardLost() {
    // The frame's keys (Ctrl+N) are looked up from the window that has the keyboard. At
    // the start, and after a run's status window, which takes the keyboard with it, no
    // window of the program has it; as the framework hands a frame's focus to its view,
    // the view takes it then. A window that has it (a dialog, a field) keeps it.
    if (view_ && view_->IsEnabled() && !FindFocus()) view_->SetFocus();
}

void CMainFrame::OnIdle(wxIdleEvent& event) {
    // Whatever the run was (a load, a merge, a terrain run), a close asked for during it
    // happens once nothing runs any more.
    CloseIfAskedDuringRun();
    if (IsActive()) FocusViewIfKeyboardLost();
    if (wxStatusBar* bar = GetStatusBar()) plat::UpdateLockKeyPanes(*bar);
    event.Skip();
}

}  // namespace ravok
