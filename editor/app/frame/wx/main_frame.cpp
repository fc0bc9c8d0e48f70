#include "editor/app/frame/wx/main_frame.h"

#include <algorithm>
#include <optional>

#include <wx/accel.h>
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>
#include <wx/stdpaths.h>
#include <wx/stockitem.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include "editor/app/bars/property_bar_state.h"
#include "editor/app/bars/tile_property_page.h"
#include "editor/app/bars/track_property_page.h"
#include "editor/app/bars/wx/editor_tool_bars.h"
#include "editor/app/bars/wx/main_tool_bar.h"
#include "editor/app/bars/wx/property_bar.h"
#include "editor/app/document/route_stats.h"
#include "editor/app/document/wx/route_stat_dialog.h"
#include "editor/app/edit_ops/route_edit_ops.h"
#include "editor/app/frame/window_placement.h"
#include "editor/app/map_view/wx/tilvane_view.h"
#include "editor/app/profile/wx/profile_view.h"
#include "editor/app/state/command_ids.h"
#include "editor/app/state/tilvane_app.h"
#include "editor/property_tree/property_items.h"
#include "editor/property_tree/tile_property_sheet.h"
#include "editor/property_tree/wx/property_tree_window.h"
#include "editor/property_tree/wx/unit_value_combo.h"
#include "editor/track/network/track_network.h"
#include "editor/track/route/route_data.h"
#include "editor/track/sections/tsection_reader.h"
#include "platform/keys/wx/lock_key_panes.h"
#include "platform/settings/settings_store.h"
#include "platform/wx/wx_command_ids.h"
#include "platform/wx/wx_desktop_open.h"
#include "platform/wx/wx_prompter.h"

namespace tilvane {

namespace {
constexpr char kProgramName[] = "Tilvane";
constexpr char kUntitled[] = "Untitled";
// The label column's least width; pages whose labels this platform's font draws wider
// get the room they need.
constexpr int kDefaultTreeColumn = 100;
// A label keeps a few pixels clear of the divider.
constexpr int kLabelGap = 4;
// The property bar's sizes until stored ones are read, and the least it may have.
constexpr PropertyBarSizes kDefaultBarSizes{{600, 160}, {260, 500}, {260, 450}};
constexpr BarSize kMinimumBarSize{80, 60};

wxSize ToWx(BarSize s) {
    return wxSize(s.cx, s.cy);
}
BarSize FromWx(wxSize s) {
    return {s.x, s.y};
}

// The profile the frame keeps its layout in, in the settings file both programs share.
struct FrameProfile {
    plat::FileSettingsStore store{plat::FileSettingsStore::DefaultPath()};
    plat::Profile profile{store, std::string(kTilvaneProfileApplication)};
};

// The palette pane's height for one row of thumbnails at the first cell size: a cell,
// the pixel between rows and the pane's border. The pane shows no horizontal scroll bar:
// the palette's rows are never wider than the pane.
int PalettePaneHeight(const wxWindow& pane) {
    return kDefaultCellSize + 1 + pane.GetWindowBorderSize().y;
}

// The column at which every label of the page is drawn whole in the tree's font, rows
// under a collapsed category included (they show once it is expanded).
int ColumnFittingLabels(CPropertyTreeCtrl& tree) {
    CPropertyItem* root = tree.GetRootItem();
    int column = kDefaultTreeColumn;
    tree.EnumItems(root, [&](CPropertyItem* item) {
        if (item->IsRootLevel()) return true;
        for (const CPropertyItem* p = item; p && p != root; p = p->GetParent())
            if (p->IsHidden()) return true;
        column = std::max(column, item->GetLabelRight() + kLabelGap);
        return true;
    });
    return column;
}
}  // namespace

CMainFrame::CMainFrame(ViewCreation views)
    : ShownAtOnce(nullptr, wxID_ANY, wxString(), wxDefaultPosition, wxSize(1024, 768)) {
    SetDocumentTitle(kUntitled);
    normalRect_ = GetRect();
    aui_.SetManagedWindow(this);
    CreateMenus();
    CreateAccelerators();
    CreateStatusBarPanes();
    created_ = CreateClient(views);
    if (!created_) {
        aui_.UnInit();
        return;
    }
    CreateMainToolBar();
    CreateEditorToolBars();
    CreatePropertyBar();
    RestoreBarState();
    aui_.Update();
    router_.SetFrame(&commands_);
    helpFile_ = HelpFileFor(
        std::filesystem::path(wxStandardPaths::Get().GetExecutablePath().utf8_string()));
    helpOpener_ = [](const std::string& file, std::function<void()> failed) {
        plat::OpenPageOnDesktop(file, std::move(failed));
    };
    RegisterCommands();
    bridge_ = std::make_unique<plat::WxCommandBridge>(*this, router_);
    Bind(wxEVT_IDLE, &CMainFrame::OnIdle, this);
    Bind(EVT_PROPERTY_TREE, &CMainFrame::OnPropertyTreeEvent, this);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        KeepPlacedSizeUnderTheManagersFrame();
        OnSizeOrMove();
        e.Skip();
    });
    Bind(wxEVT_MOVE, [this](wxMoveEvent& e) {
        OnSizeOrMove();
        e.Skip();
    });
}

CMainFrame::~CMainFrame() {
    if (!created_) return;
    SaveWindowLayout();
    // The views report focus changes while they go; let them go while the router that
    // hears it still exists.
    router_.SetActiveView(nullptr);
    bridge_.reset();
    aui_.UnInit();
    DestroyChildren();
    // The application's global track tables go with the frame.
    TheApp().FreeGlobalTrackSections();
}

GlobalTrackTables& CMainFrame::globalTracks() {
    return TheApp().globalTracks;
}

bool CMainFrame::Destroy() {
    if (created_) SaveWindowLayout();
    return wxFrame::Destroy();
}

void CMainFrame::SetDocumentTitle(const std::string& documentTitle) {
    SetTitle(wxString::FromUTF8(documentTitle) + " - " + kProgramName);
}

void CMainFrame::SetActiveView(plat::CommandTarget* view) {
    router_.SetActiveView(view);
}

void CMainFrame::CreateMenus() {
    // GTK gives a stock item such as Exit its stock key (Ctrl+Q) when its text names
    // none; the program's Exit has no key. Such an item is made under a plain id, so GTK
    // binds nothing, and then takes its command's own. The main tool bar's commands show
    // their prompts in the status bar while highlighted.
    auto append = [](wxMenu* menu, int command, const char* text, wxItemKind kind = wxITEM_NORMAL) {
        const int id = plat::WxIdForCommand(command);
        const bool stock = wxIsStockID(id) && kind == wxITEM_NORMAL;
        wxMenuItem* item = menu->Append(stock ? wxWindow::NewControlId() : id, text,
                                        wxString::FromUTF8(MainToolBarPrompt(command)), kind);
        if (stock) {
            wxWindow::UnreserveControlId(item->GetId());
            item->SetId(id);
        }
    };
    auto check = [&](wxMenu* menu, int command, const char* text) {
        append(menu, command, text, wxITEM_CHECK);
    };
    auto* file = new wxMenu;
    append(file, ids::kFileNew, "&New Edit Session\tCtrl+N");
    append(file, ids::kSaveRouteEdits, "&Save Route Edits");
    file->AppendSeparator();
    append(file, ids::kAppExit, "E&xit");
    auto* edit = new wxMenu;
    append(edit, ids::kEditCopy, "&Copy\tCtrl+C");
    append(edit, ids::kEditPaste, "&Paste\tCtrl+V");
    edit->AppendSeparator();
    append(edit, ids::kBitmapCopyTextures, "Bitmap Copy-Textures");
    append(edit, ids::kBitmapCopyView, "Bitmap Copy-View");
    append(edit, ids::kBitmapPaste, "Bitmap Paste");
    auto* view = new wxMenu;
    check(view, ids::kWayforgeEditor, "Wayforge Editor");
    check(view, ids::kTilvaneEditor, "Tilvane Editor");
    view->AppendSeparator();
    check(view, ids::kStandardTerrain, "Standard Terrain");
    check(view, ids::kDistantMountainTerrain, "Distant Mountain Terrain");
    view->AppendSeparator();
    check(view, ids::kSummer, "Summer");
    check(view, ids::kSnow, "Snow");
    view->AppendSeparator();
    check(view, ids::kPropertyBar, "Property Bar");
    append(view, ids::kRouteStats, "Route Stats");
    auto* help = new wxMenu;
    append(help, ids::kHelpTopics, "&Help Topics");
    help->AppendSeparator();
    append(help, ids::kAppAbout, "&About Tilvane...");
    auto* bar = new wxMenuBar;
    bar->Append(file, "&File");
    bar->Append(edit, "&Edit");
    bar->Append(view, "&View");
    bar->Append(help, "&Help");
    SetMenuBar(bar);
}

// The framework's standard keys beside the menu's own: Ctrl+Insert copies and
// Shift+Insert pastes as Ctrl+C and Ctrl+V do; F1 is Help and Shift+F1 context help.
void CMainFrame::CreateAccelerators() {
    accelerators_ = {
        {wxACCEL_CTRL, WXK_INSERT, plat::WxIdForCommand(ids::kEditCopy)},
        {wxACCEL_SHIFT, WXK_INSERT, plat::WxIdForCommand(ids::kEditPaste)},
        {wxACCEL_NORMAL, WXK_F1, plat::WxIdForCommand(ids::kHelp)},
        {wxACCEL_SHIFT, WXK_F1, plat::WxIdForCommand(ids::kContextHelp)},
    };
    SetAcceleratorTable(wxAcceleratorTable(int(accelerators_.size()), accelerators_.data()));
}

void CMainFrame::CreateMainToolBar() {
    mainToolBar_ = new CMainToolBar(this);
    aui_.AddPane(mainToolBar_, wxAuiPaneInfo()
                                   .Name(kMainToolBarPane)
                                   .Caption("Standard")
                                   .ToolbarPane()
                                   .Top()
                                   .Row(0)
                                   .LeftDockable(false)
                                   .RightDockable(false)
                                   .Gripper(true)
                                   .BestSize(mainToolBar_->GetBestSize())
                                   .MinSize(mainToolBar_->GetBestSize()));
}

void CMainFrame::CreateStatusBarPanes() {
    wxStatusBar* bar = CreateStatusBar(4);
    plat::SetUpLockKeyPanes(*bar);
    SetStatusText("Ready", 0);
}

bool CMainFrame::CreateClient(ViewCreation views) {
    splitter_ = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                     wxSP_3D | wxSP_LIVE_UPDATE);
    splitter_->SetMinimumPaneSize(1);
    // Dragging the bar changes only the upper pane's height; the map view takes the rest.
    splitter_->SetSashGravity(0.0);
    try {
        profileView_ = new CProfileView(splitter_);
        if (views == ViewCreation::Normal) mapView_ = new CTilvaneView(splitter_);
    } catch (const std::bad_alloc&) {
    }
    // Without both views every later command would work on a pane that is not there.
    if (!profileView_ || !profileView_->GetHandle() || !mapView_ || !mapView_->GetHandle()) {
        profileView_ = nullptr;
        mapView_ = nullptr;
        return false;
    }
    // A height the user dragged in an earlier run is kept. The first start shows one
    // whole row of the palette's 128-pixel thumbnails.
    const FrameProfile p;
    splitterHeight_ = p.profile.FindProfileInt(kMainFrameSection, "splitter")
                          ? LoadSplitterHeight(p.profile)
                          : PalettePaneHeight(*profileView_);
    splitter_->SplitHorizontally(profileView_, mapView_, splitterHeight_);
    // wx places the sash only once the splitter has its real size: until then the stored
    // height would be squeezed into the first, small one.
    splitter_->Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        e.Skip();
        if (splitterHeight_ > 0 && e.GetSize().y > splitterHeight_) {
            splitter_->SetSashPosition(splitterHeight_);
            splitterHeight_ = 0;
        }
    });
    auto activate = [this](plat::CommandTarget* view) { SetActiveView(view); };
    profileView_->SetOnActivate(activate);
    mapView_->SetOnActivate(activate);
    // The palette passes the keys that edit patches on to the map view (hint 14) and
    // has the page rebuilt after a rename.
    profileView_->onForwardKey = [this](const plat::HintKey& key) {
        UpdateAllViews(HintForwardKeyToMap, key);
    };
    profileView_->onRefreshProperties = [this] { OnRefreshProperties(); };
    aui_.AddPane(splitter_, wxAuiPaneInfo().Name("views").CenterPane());
    // The map view is where the user works; it answers commands first until another
    // pane is clicked.
    SetActiveView(&mapView_->commands());
    mapView_->SetFocus();
    return true;
}

bool CMainFrame::CreateEditorToolBars() {
    trackToolBar_ = new CTrackToolBar(this);
    positionToolBar_ = new CPositionToolBar(this);
    // A value field refuses text that is no number with the frame's own messages.
    for (CTilvaneeditcontrol* field :
         {trackToolBar_->LengthField(), trackToolBar_->RadiusField(), trackToolBar_->DeltaField(),
          positionToolBar_->LatitudeField(), positionToolBar_->LongitudeField()})
        field->prompts = [this]() -> plat::Prompter& { return Prompts(); };
    // Bars holding 200-pixel combo boxes cannot stand on end: they dock at the top or
    // bottom, or float.
    // Each bar on a row of its own: side by side they are wider than the window.
    auto barPane = [](wxToolBar* bar, const char* name, const char* caption, int row) {
        return wxAuiPaneInfo()
            .Name(name)
            .Caption(caption)
            .ToolbarPane()
            .Top()
            .Row(row)
            .LeftDockable(false)
            .RightDockable(false)
            .Gripper(true)
            .BestSize(bar->GetBestSize())
            .MinSize(bar->GetBestSize());
    };
    aui_.AddPane(trackToolBar_, barPane(trackToolBar_, kTrackToolBarPane, "Track", 1));
    aui_.AddPane(positionToolBar_, barPane(positionToolBar_, kPositionToolBarPane, "Position", 2));
    trackToolBar_->onShapeCloseUp = [this](int selected) { OnTrackShapeCloseUp(selected); };
    trackToolBar_->onValueDone = [this] { OnTrackValueKillFocus(); };
    return true;
}

void CMainFrame::CreatePropertyBar() {
    propertyBar_ = new CPropertyBar(this);
    propertyBar_->onTabChange = [this] { OnPropertyTabChange(); };
    aui_.AddPane(propertyBar_, wxAuiPaneInfo()
                                   .Name(kPropertyBarPane)
                                   .Caption(kPropertyBarTitle)
                                   .Left()
                                   .Layer(1)
                                   .BestSize(ToWx(kDefaultBarSizes.vert))
                                   .MinSize(ToWx(kMinimumBarSize))
                                   .FloatingSize(ToWx(kDefaultBarSizes.floating))
                                   .CloseButton(true)
                                   .MaximizeButton(false));
}

void CMainFrame::RestoreBarState() {
    FrameProfile p;
    const PropertyBarSizes sizes =
        LoadPropertyBarSizes(p.profile, kDefaultBarSizes, kMinimumBarSize);
    wxAuiPaneInfo& pane = aui_.GetPane(kPropertyBarPane);
    pane.FloatingSize(ToWx(sizes.floating));
    const wxRect screen = wxDisplay(0u).GetClientArea();
    const std::optional<PropertyBarLayout> layout =
        LoadPropertyBarLayout(p.profile, sizes, {screen.x, screen.y, screen.width, screen.height});
    const BarDock dock = layout ? layout->dock : BarDock::Left;
    switch (dock) {
    case BarDock::Left:
        pane.Left();
        break;
    case BarDock::Right:
        pane.Right();
        break;
    case BarDock::Top:
        pane.Top();
        break;
    case BarDock::Bottom:
        pane.Bottom();
        break;
    case BarDock::Floating:
        pane.Float().FloatingPosition(layout->floatX, layout->floatY);
        break;
    }
    const bool horizontal = dock == BarDock::Top || dock == BarDock::Bottom;
    pane.BestSize(ToWx(horizontal ? sizes.horz : sizes.vert));
    pane.Show(!layout || layout->visible);
}

void CMainFrame::SaveBarState(plat::Profile& profile) {
    if (barStateSaved_ || !propertyBar_) return;
    barStateSaved_ = true;
    PropertyBarSizes sizes = LoadPropertyBarSizes(profile, kDefaultBarSizes, kMinimumBarSize);
    const wxAuiPaneInfo& pane = aui_.GetPane(kPropertyBarPane);
    PropertyBarLayout layout;
    layout.visible = pane.IsShown();
    if (pane.IsFloating()) {
        layout.dock = BarDock::Floating;
        const wxWindow* floating = propertyBar_->GetParent();
        layout.floatX = floating->GetPosition().x;
        layout.floatY = floating->GetPosition().y;
        sizes.floating = FromWx(floating->GetSize());
    } else {
        const int dir = pane.dock_direction;
        layout.dock = dir == wxAUI_DOCK_RIGHT    ? BarDock::Right
                      : dir == wxAUI_DOCK_TOP    ? BarDock::Top
                      : dir == wxAUI_DOCK_BOTTOM ? BarDock::Bottom
                                                 : BarDock::Left;
        const bool horizontal = layout.dock == BarDock::Top || layout.dock == BarDock::Bottom;
        if (pane.IsShown())
            (horizontal ? sizes.horz : sizes.vert) = FromWx(propertyBar_->GetSize());
    }
    SavePropertyBarSizes(profile, sizes);
    SavePropertyBarLayout(profile, layout);
    // A column fitted to the labels is fitted afresh at the next start, in that start's
    // font; only one the user chose is kept.
    if (columnChosen_)
        profile.WriteProfileInt(kPropertyBarProfileName, "column",
                                propertyBar_->Tree()->Tree().GetColumn());
}

void CMainFrame::RegisterCommands() {
    commands_.On(ids::kWayforgeEditor, [this] { OnWayforgeEditor(); });
    commands_.OnUpdate(ids::kWayforgeEditor, [](plat::CommandUi& ui) {
        ui.enabled = TheApp().settings.trackEditorEnabled != 0;
        ui.checked = TheApp().editorMode == kEditorModeTrack;
    });
    commands_.On(ids::kTilvaneEditor, [this] { OnTilvaneEditor(); });
    commands_.OnUpdate(ids::kTilvaneEditor, [](plat::CommandUi& ui) {
        ui.enabled = true;
        ui.checked = TheApp().editorMode == kEditorModeTexture;
    });
    commands_.On(ids::kPropertyBar, [this] { OnPropertyBar(); });
    commands_.OnUpdate(ids::kPropertyBar, [this](plat::CommandUi& ui) {
        ui.enabled = true;
        ui.checked = aui_.GetPane(kPropertyBarPane).IsShown();
    });
    commands_.On(ids::kRouteStats, [this] { OnRouteStats(); });
    commands_.OnUpdate(ids::kRouteStats, [](plat::CommandUi& ui) { ui.enabled = true; });
    commands_.On(toolbar_id::kJump, [this] { OnJump(); });
    commands_.On(toolbar_id::kStartTile, [this] { OnStartTile(); });
    AddHelpCommands(commands_, [this] { OnHelpTopics(); });
}

void CMainFrame::OnHelpTopics() {
    // The desktop may answer after the window has gone.
    const wxWeakRef<CMainFrame> frame(this);
    OpenHelpFile(helpFile_, helpOpener_, [frame](const std::string& message) {
        if (frame) frame->Prompts().Message(message);
    });
}

CTrackPiece* CMainFrame::SelectedPiece() const {
    return route_ ? route_->selectedPiece : nullptr;
}

void CMainFrame::OnIdle(wxIdleEvent& event) {
    if (wxStatusBar* bar = GetStatusBar()) plat::UpdateLockKeyPanes(*bar);
    event.Skip();
}

plat::Prompter& CMainFrame::Prompts() {
    if (prompter_) return *prompter_;
    if (!ownPrompter_) ownPrompter_ = std::make_unique<plat::WxPrompter>(this);
    return *ownPrompter_;
}

void CMainFrame::UpdateAllViews(int hint, const plat::HintObject& object) {
    if (onUpdateAllViews) {
        onUpdateAllViews(hint, object);
        return;
    }
    // Until the document carries the views' own update handling: the palette takes
    // the keys the map view passes on and a changed palette; everything else repaints.
    if (hint == HintForwardKeyToPalette) {
        if (const auto* key = std::get_if<plat::HintKey>(&object); key && profileView_)
            profileView_->OnForwardedKey(key->virtualKey);
        return;
    }
    if (hint == HintPaletteChanged && profileView_) profileView_->RecalcLayout();
    if (mapView_) mapView_->Refresh();
    if (profileView_) profileView_->Refresh();
}

// ---- start-up ------------------------------------------------------------------------

void CMainFrame::OnFinishUserInterface() {
    uiFinished_ = true;
    if (TheApp().editorMode == kEditorModeTexture) aui_.GetPane(kTrackToolBarPane).Hide();
    FillTrackShapeCombo();
    trackToolBar_->Fields().DisableAll();
    trackToolBar_->ShowFields();
    CPropertyTreeCtrl& tree = propertyBar_->Tree()->Tree();
    tree.DeleteAllItems();
    auto category = std::make_unique<CPropertyItem>();
    category->SetLabelText("Properties");
    category->SetInfoText("Properties");
    tree.InsertItem(std::move(category))->Expand(true);
    propertyBar_->SelectTab(kSettingsTab);
    // One read of the settings file for all that start-up restores here.
    const FrameProfile p;
    if (!placedAsStored_) RestoreWindowPlacement(p.profile);
    // A column the user dragged in an earlier run stays where it was put; otherwise each
    // page moves it right as far as its labels need (OnRefreshProperties).
    if (const std::optional<int> stored =
            p.profile.FindProfileInt(kPropertyBarProfileName, "column")) {
        columnChosen_ = true;
        tree.SetColumn(*stored);
    }
    OnRefreshProperties();
    WidenBarForValues(p.profile);
    aui_.Update();
}

// The divider moved right to show the labels whole; without a width of the user's the
// docked bar grows by what the values then lack, so that a colour row's text stays whole
// too. File paths are as long as they come and are left to the tooltip.
void CMainFrame::WidenBarForValues(const plat::Profile& profile) {
    wxAuiPaneInfo& pane = aui_.GetPane(kPropertyBarPane);
    if (columnChosen_ || pane.IsFloating() || !pane.IsShown()) return;
    const int dir = pane.dock_direction;
    if (dir != wxAUI_DOCK_LEFT && dir != wxAUI_DOCK_RIGHT) return;
    if (profile.FindProfileInt(PropertyBarSizesSection(), "sizeVertCX")) return;
    CPropertyTreeCtrl& tree = propertyBar_->Tree()->Tree();
    int widest = 0;
    tree.EnumItems(tree.GetRootItem(), [&](CPropertyItem* item) {
        if (!item->IsRootLevel() && !item->IsHidden() && !dynamic_cast<CFilePropertyItem*>(item))
            widest = std::max(widest, item->GetValueOffset() + item->GetValueWidth());
        return true;
    });
    const wxWindow* list = propertyBar_->Tree()->GetListWindow();
    // The value area starts 5 pixels right of the divider; the list's frame takes 2.
    const int lacking = tree.GetColumn() + 5 + widest + kLabelGap + 2 - list->GetClientSize().x;
    if (lacking <= 0) return;
    const wxSize now = propertyBar_->GetSize();
    pane.BestSize(now.x + lacking, pane.best_size.y);
    // A dock keeps the width of its first layout; it takes its panes' best width again
    // only while they are fixed.
    pane.Fixed();
    aui_.Update();
    pane.Resizable();
}

// ---- window layout -------------------------------------------------------------------

namespace {
WindowRect ToWindowRect(const wxRect& r) {
    return {r.x, r.y, r.x + r.width, r.y + r.height};
}
}  // namespace

void CMainFrame::OnSizeOrMove() {
    if (IsShown() && !IsMaximized() && !IsIconized()) normalRect_ = GetRect();
}

// A window shown before its manager's frame is known takes the stored outer size as the
// size of its inside; when the frame becomes known, wx adds it to the window's size, and
// each run would store a window larger by the frame. That first growth (the inside kept
// its size) puts the stored size back, now with the frame taken off.
void CMainFrame::KeepPlacedSizeUnderTheManagersFrame() {
    if (!placedBeforeShow_ || !IsShown() || IsMaximized() || IsIconized()) return;
    const wxSize inside = GetClientSize();
    if (GetSize() == placedBeforeShow_->GetSize()) {
        insideWhenPlaced_ = inside;
        return;
    }
    const wxRect placed = *placedBeforeShow_;
    placedBeforeShow_.reset();
    // Any other change (the user's, or no manager at all) is left as it is.
    if (!insideWhenPlaced_ || inside != *insideWhenPlaced_) return;
    // After this size event: a resize from inside it is undone by the manager's answer
    // to the window's first size, still on its way.
    CallAfter([this, placed] {
        SetSize(placed);
        normalRect_ = placed;
    });
}

void CMainFrame::PlaceAsStored() {
    placedAsStored_ = true;
    const FrameProfile p;
    RestoreWindowPlacement(p.profile);
}

void CMainFrame::RestoreWindowPlacement(const plat::Profile& profile) {
    WindowPlacement current;
    current.showCmd = IsIconized() ? kShowMinimized : IsMaximized() ? kShowMaximized : kShowNormal;
    current.normal = ToWindowRect(normalRect_);
    // The primary display first: an unreachable rectangle is moved onto it.
    std::vector<ScreenArea> displays;
    for (unsigned i = 0; i < wxDisplay::GetCount(); ++i) {
        const wxRect g = wxDisplay(i).GetGeometry();
        const ScreenArea area{g.x, g.y, g.width, g.height};
        if (wxDisplay(i).IsPrimary())
            displays.insert(displays.begin(), area);
        else
            displays.push_back(area);
    }
    const std::optional<WindowPlacement> apply =
        PlacementToApply(LoadWindowPlacement(profile, current), displays);
    if (!apply) return;
    const WindowRect& r = apply->normal;
    if (IsMaximized()) Maximize(false);
    SetSize(r.left, r.top, r.right - r.left, r.bottom - r.top);
    normalRect_ = wxRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    if (!IsShown()) {
        placedBeforeShow_ = normalRect_;
        insideWhenPlaced_.reset();
    }
    if (apply->showCmd == kShowMaximized) Maximize(true);
}

void CMainFrame::SaveWindowLayout() {
    // A start that failed before the window was finished shows no layout of the user's:
    // the stored one stays for the next start.
    if (layoutSaved_ || !uiFinished_) return;
    layoutSaved_ = true;
    FrameProfile p;
    // Some twenty values, written to the file once rather than once each.
    plat::SettingsWriteGroup group(p.store);
    WindowPlacement placement;
    placement.showCmd = IsIconized()    ? kShowMinimized
                        : IsMaximized() ? kShowMaximized
                                        : kShowNormal;
    placement.normal = ToWindowRect(normalRect_);
    // A minimised window keeps the placement stored before.
    SaveWindowPlacement(p.profile, placement);
    if (splitter_ && splitter_->IsSplit())
        SaveSplitterHeight(p.profile, splitter_->GetSashPosition());
    SaveBarState(p.profile);
}

void CMainFrame::OnRouteStats() {
    CRouteStatDlg dialog(this, RouteStatsText(TheApp().document, TheApp().settings.distanceUnits));
    dialog.ShowModal();
}

// ---- tool bars -----------------------------------------------------------------------

void CMainFrame::OnRouteReplaced() {
    // At start-up the page is built once the user interface is finished.
    if (!uiFinished_) return;
    trackToolBar_->Fields().Refresh(TrackSectionInfo{});
    trackToolBar_->ShowFields();
    OnRefreshProperties();
}

void CMainFrame::FillTrackShapeCombo() {
    trackToolBar_->SetShapeEntries(TrackShapeListEntries(TheApp().globalTracks.trackShapes));
    // A choice made in the old list would index the new table.
    TheApp().trackShapeChoice = -1;
}

void CMainFrame::OnTrackShapeCloseUp(int selected) {
    TheApp().trackShapeChoice = ShapeChoiceAfterCloseUp(trackToolBar_->ShapeEntries(), selected);
}

void CMainFrame::OnTrackValueKillFocus() {
    static struct : TrackSectionEditor {
        DRect SetTrackSectionValues(CTrackPiece&, const TrackSectionInfo&) override { return {}; }
    } none;
    if (trackToolBar_->Fields().OnTrackValueKillFocus(SelectedPiece(),
                                                      trackEditor_ ? *trackEditor_ : none))
        UpdateAllViews(kHintRepaintAll, {});
}

void CMainFrame::OnSetPosition(double latitudeDegrees, double longitudeDegrees) {
    positionToolBar_->Fields().SetPosition(latitudeDegrees, longitudeDegrees);
    positionToolBar_->ShowFields();
    positionToolBar_->Update();
}

void CMainFrame::OnJump() {
    const auto position = positionToolBar_->CommitForJump();
    if (!position) return;
    UpdateAllViews(HintJumpTo, plat::HintPoint{position->first, position->second});
}

void CMainFrame::OnStartTile() {
    UpdateAllViews(HintJumpTo, {});
}

void CMainFrame::OnWayforgeEditor() {
    TheApp().editorMode = kEditorModeTrack;
    aui_.GetPane(kTrackToolBarPane).Show();
    aui_.Update();
    UpdateAllViews(kHintRepaintAll, {});
}

void CMainFrame::OnTilvaneEditor() {
    aui_.GetPane(kTrackToolBarPane).Hide();
    aui_.Update();
    TheApp().editorMode = kEditorModeTexture;
    // The piece is no longer drawn as selected either.
    if (CTrackPiece* piece = SelectedPiece()) piece->SetSelectionState(kSelectionNone);
    if (route_) route_->selectedPiece = nullptr;
    UpdateAllViews(kHintRepaintAll, {});
}

void CMainFrame::OnPropertyBar() {
    wxAuiPaneInfo& pane = aui_.GetPane(kPropertyBarPane);
    pane.Show(!pane.IsShown());
    aui_.Update();
}

// ---- property bar --------------------------------------------------------------------

void CMainFrame::OnRefreshProperties(const TrackSectionInfo* info) {
    CPropertyTreeCtrl& tree = propertyBar_->Tree()->Tree();
    CTilvaneApp& app = TheApp();
    if (propertyBar_->SelectedTab() == kSettingsTab) {
        if (IsSettingsPageShown(tree)) {
            RefreshSettingsPageLayers(tree, app.settings);
        } else {
            BuildSettingsPage(tree, app.settings);
            // The piece's rows are gone: its next page is built afresh.
            if (network_) network_->propertyPiece = nullptr;
        }
    } else {
        if (app.editorMode == kEditorModeTrack && info) {
            trackToolBar_->Fields().Refresh(*info);
            trackToolBar_->ShowFields();
        }
        if (app.editorMode == kEditorModeTexture && ops_) {
            ShowTileProperties(ops_->Parts().selection, ops_->Parts().textures, tree,
                               TilePropertyOptionsFrom(app.settings));
            FitColumnToLabels();
            tree.RefreshItems();
            tree.Refresh();
            return;
        }
        if (CTrackPiece* piece = SelectedPiece();
            app.editorMode == kEditorModeTrack && network_ && piece) {
            TreeTrackPropertySink sink(tree);
            network_->FillProperties(piece, sink);
            FitColumnToLabels();
            tree.RefreshItems();
            tree.Refresh();
            return;
        }
        if (network_) network_->propertyPiece = nullptr;
        tree.DeleteAllItems();
        auto category = std::make_unique<CPropertyItem>();
        category->SetLabelText("Properties");
        category->SetInfoText("Properties");
        tree.InsertItem(std::move(category))->Expand(true);
    }
    FitColumnToLabels();
    tree.RefreshItems();
    tree.Refresh();
}

void CMainFrame::FitColumnToLabels() {
    if (columnChosen_) return;
    CPropertyTreeCtrl& tree = propertyBar_->Tree()->Tree();
    // Only ever to the right: switching pages does not make the divider jump back and forth.
    const int fitted = ColumnFittingLabels(tree);
    if (fitted > tree.GetColumn()) tree.SetColumn(fitted);
}

void CMainFrame::SetRouteEditOps(CRouteEditOps* ops) {
    ops_ = ops;
    if (ops_)
        profileView_->onRenameTexture = [this](CTextureRecord& texture, const std::string& name) {
            return ops_ ? ops_->RenameTexture(texture, name) : TextureRenameResult{};
        };
    else
        profileView_->onRenameTexture = nullptr;
}

void CMainFrame::SetTrackNetwork(CTrackNetwork* network) {
    network_ = network;
    profileView_->SetTrackNetwork(network,
                                  [this]() -> const CTrackPiece* { return SelectedPiece(); });
}

void CMainFrame::OnPropertyTabChange() {
    OnRefreshProperties();
}

int CMainFrame::OnPropertyChanged(CPropertyItem* item) {
    if (!item) return 0;
    if (propertyBar_->SelectedTab() == kSettingsTab) {
        ApplySettingsRow(*item, TheApp().settings, *this);
    } else if (TheApp().editorMode == kEditorModeTexture && ops_) {
        // Nothing changes, and the page stays, while no patch is selected.
        if (ApplyTilePropertyRow(*ops_, *item)) {
            // The page is rebuilt once the tree has finished with the row that reported.
            CallAfter([this] {
                OnRefreshProperties();
                UpdateAllViews(kHintRepaintAll, {});
            });
        }
    } else if (TheApp().editorMode == kEditorModeTrack && ops_) {
        if (CTrackPiece* piece = SelectedPiece()) {
            const PropertyValue value = item->GetValue();
            const double number = value.AsDouble();
            ops_->SetTrackProperty(piece, item->GetID(),
                                   value.kind() == PropertyValue::Kind::Double ? &number : nullptr);
            // The rows and the track fields show what the piece now holds (a row the
            // piece does not take shows its value again), once the tree has finished
            // with the row. The piece is asked for again then.
            CallAfter([this] {
                if (CTrackPiece* now = SelectedPiece()) {
                    TrackSectionInfo info;
                    now->GetSectionInfo(info);
                    OnRefreshProperties(&info);
                } else {
                    OnRefreshProperties();
                }
                UpdateAllViews(kHintRepaintAll, {});
            });
        }
    }
    return 0;
}

int CMainFrame::OnPropertyItemExpanding(CPropertyItem* item) {
    if (item && propertyBar_->SelectedTab() == kSettingsTab)
        OnSettingsCategoryExpanding(item->GetID(), TheApp().settings);
    return 0;
}

void CMainFrame::OnPropertyTreeEvent(PropertyTreeEvent& event) {
    if (event.GetId() != kPropertyTreeId) {
        event.Skip();
        return;
    }
    if (event.GetCode() == PTCN_ITEMCHANGED)
        event.SetReply(OnPropertyChanged(event.GetItem()));
    else if (event.GetCode() == PTCN_ITEMEXPANDING)
        event.SetReply(OnPropertyItemExpanding(event.GetItem()));
    else if (event.GetCode() == PTCN_COLUMNCLICK)
        columnChosen_ = true;  // the user drags the divider: the column is theirs from now on
    else
        event.Skip();
}

// ---- what the settings page asks -----------------------------------------------------

void CMainFrame::BuildShadePalette() {
    // The shading palette belongs to the document; without one there is nothing to build.
    if (onBuildShadePalette) onBuildShadePalette();
}

bool CMainFrame::RouteLoaded() const {
    return isRouteLoaded && isRouteLoaded();
}

void CMainFrame::ShowMessage(std::string_view text) {
    Prompts().Message(text);
}

void CMainFrame::ReloadTrackTables() {
    TheApp().FreeGlobalTrackSections();
    TheApp().LoadGlobalTrackSections();
    FillTrackShapeCombo();
}

}  // namespace tilvane
