// The editor's commands as a person reaches them on the demo route: every command the
// frame offers by a menu text, a button or a key is there, and a real key press or
// click runs it. The selected track piece is read from the route each time: a piece
// that Delete or New Edit Session freed is never shown, measured or edited again.
#include <dlfcn.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <wx/clipbrd.h>
#include <wx/imagpng.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/process.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include "editor/app/bars/wx/editor_tool_bars.h"
#include "editor/app/bars/wx/main_tool_bar.h"
#include "editor/app/bars/wx/property_bar.h"
#include "editor/app/document/tilvane_doc.h"
#include "editor/app/document/wx/route_chooser_dialog.h"
#include "editor/app/document/wx/route_stat_dialog.h"
#include "editor/app/frame/wx/main_frame.h"
#include "editor/app/help/wx/about_dialog.h"
#include "editor/app/map_view/wx/tilvane_view.h"
#include "editor/app/palette/palette.h"
#include "editor/app/profile/wx/profile_view.h"
#include "editor/app/start/wx/tilvane_wx_app.h"
#include "editor/app/state/command_ids.h"
#include "editor/app/state/tilvane_app.h"
#include "editor/app/state/update_hints.h"
#include "editor/app/support/demo_route_open.h"
#include "editor/app/support/palette_menu.h"
#include "editor/model/terrain/terrain_tile.h"
#include "editor/model/textures/texture_record.h"
#include "editor/property_tree/property_items.h"
#include "editor/property_tree/wx/property_tree_window.h"
#include "editor/property_tree/wx/unit_value_combo.h"
#include "editor/track/chains/track_piece.h"
#include "editor/track/chains/track_property_sink.h"
#include "editor/track/network/track_network.h"
#include "platform/prompts.h"
#include "platform/wx/wx_command_ids.h"
#include "platform/wx/wx_prompter.h"
#include "tools/fixtures/installation/msts_installation.h"

#include "support/desktop_stand_in.h"
#include "support/modal_step.h"
#include "support/real_input.h"
#include "support/temp_folder.h"
#include "support/write_step_kill.h"
#include "support/wx_gui_test.h"
#include "support/x11_windows.h"

namespace {

using namespace tilvane;
namespace fs = std::filesystem;

void Press(int key, int modifiers = wxMOD_NONE) {
    wxUIActionSimulator sim;
    sim.Char(key, modifiers);
    guitest::YieldFor(150);
}

// The centre of the bar's button at position `pos` on the screen. wx does not tell
// where GTK placed a button; GTK does, for the bar's items in the order wx added them
// (GTK is loaded with wx, so its functions are looked up rather than linked).
std::optional<wxPoint> ToolCentre(wxToolBar* bar, int pos) {
    struct Allocation {
        int x, y, width, height;
    };
    using NthItem = void* (*)(void*, int);
    using GetAllocation = void (*)(void*, Allocation*);
    static const auto nthItem =
        reinterpret_cast<NthItem>(::dlsym(RTLD_DEFAULT, "gtk_toolbar_get_nth_item"));
    static const auto allocation =
        reinterpret_cast<GetAllocation>(::dlsym(RTLD_DEFAULT, "gtk_widget_get_allocation"));
    using GetType = unsigned long (*)();
    using IsA = int (*)(void*, unsigned long);
    using BinChild = void* (*)(void*);
    static const auto toolbarType =
        reinterpret_cast<GetType>(::dlsym(RTLD_DEFAULT, "gtk_toolbar_get_type"));
    static const auto binType =
        reinterpret_cast<GetType>(::dlsym(RTLD_DEFAULT, "gtk_bin_get_type"));
    static const auto isA =
        reinterpret_cast<IsA>(::dlsym(RTLD_DEFAULT, "g_type_check_instance_is_a"));
    static const auto binChild =
        reinterpret_cast<BinChild>(::dlsym(RTLD_DEFAULT, "gtk_bin_get_child"));
    if (!nthItem || !allocation || !toolbarType || !binType || !isA || !binChild) return {};
    // wx may keep the GTK bar inside a box of its own.
    void* toolbar = bar->GetHandle();
    while (toolbar && !isA(toolbar, toolbarType()))
        toolbar = isA(toolbar, binType()) ? binChild(toolbar) : nullptr;
    if (!toolbar) return std::nullopt;
    void* item = nthItem(toolbar, pos);
    if (!item) return std::nullopt;
    Allocation whole{}, button{};
    allocation(toolbar, &whole);
    allocation(item, &button);
    return bar->GetScreenPosition() +
           wxPoint(button.x - whole.x + button.width / 2, button.y - whole.y + button.height / 2);
}

std::optional<wxPoint> MainToolCentre(CMainFrame& frame, int command) {
    CMainToolBar* bar = frame.mainToolBar();
    return ToolCentre(bar, bar->GetToolPos(plat::WxIdForCommand(command)));
}

void ClickAt(wxPoint screen) {
    wxUIActionSimulator sim;
    sim.MouseMove(screen);
    guitest::YieldFor(80);
    sim.MouseClick();
    // Past the double-click time, so the next press is one of its own.
    guitest::YieldFor(650);
}

using guitest::TabPoint;

double MeanBrightness(const wxImage& image, const wxRect& r) {
    double sum = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x)
            sum += image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y);
    return sum / (3.0 * r.width * r.height);
}

bool ClipboardHasBitmap() {
    if (!wxTheClipboard->Open()) return false;
    const bool has = wxTheClipboard->IsSupported(wxDF_BITMAP);
    wxTheClipboard->Close();
    return has;
}
void ClearClipboard() {
    if (!wxTheClipboard->Open()) return;
    wxTheClipboard->Clear();
    wxTheClipboard->Close();
}

// The program started afresh on the demo route (opened with Ctrl+N and the chooser),
// with the track editor's switch on and the converter installed for Save.
struct Program {
    test_support::TempFolder dir{"tilvane_reach_gui"};
    fixtures::Installation inst;
    plat::ScriptedPrompter prompter{[](const std::string& m) { ADD_FAILURE() << m; }};
    // Who the program asks instead of `prompter`, when set before Open.
    plat::Prompter* programPrompter = nullptr;
    TilvaneWxApp* app = GetTilvaneWxApp();
    wxWeakRef<CMainFrame> frame;

    bool Open(std::string& error) {
        fixtures::InstallationOptions options = fixtures::DemoInstallationOptions();
        const fs::path converter = fs::path(PROJECT_BINARY_DIR) / "tools" / "makeace";
        if (fs::exists(converter)) options.converter = converter;
        if (!fixtures::BuildInstallation(dir / "MSTS", options, inst, error)) return false;
        if (!app) return (error = "no application"), false;
        TheApp().editorMode = kEditorModeTexture;
        app->UsePrompter(programPrompter ? programPrompter : &prompter);
        app->UseCommandLine({"/qadri"});
        if (!app->OnInit()) return (error = "the program did not start"), false;
        frame = app->mainFrame();
        frame->SetSize(wxSize(1200, 900));
        frame->UsePrompter(programPrompter ? programPrompter : &prompter);
        return guitest::OpenDemoRouteWithKeys(frame, inst.root.string(), error);
    }
    ~Program() {
        if (frame) {
            frame->UsePrompter(nullptr);
            if (CTilvaneDoc* doc = app->document()) {
                // Laid track is never saved: closing says so first, then asks about the
                // terrain.
                if (doc->editOps().TrackEdited()) prompter.ExpectMessage(plat::Answer::Ok);
                if (doc->IsModified()) prompter.ExpectMessage(plat::Answer::No);
            }
            frame->Close();
            guitest::YieldUntil([&] { return !frame; });
        }
        if (app) {
            app->UsePrompter(nullptr);
            app->UseCommandLine({});
        }
        TheApp().editorMode = kEditorModeTexture;
        TheApp().terrainSet = kTerrainSetStandard;
    }

    CTilvaneView& View() { return *frame->mapView(); }
    CTilvaneDoc& Doc() { return *app->document(); }
    wxPoint ViewPoint(int x, int y) { return View().ClientToScreen(wxPoint(x, y)); }
    wxPoint ViewCentre() {
        const wxSize s = View().GetClientSize();
        return ViewPoint(s.x / 2, s.y / 2);
    }
    wxImage ViewShot(const std::string& name = {}) {
        wxImage image = guitest::RepaintedScreenshot(View());
        if (!name.empty()) guitest::SaveScreenshot(image, name);
        return image;
    }
    // The frame as the screen shows it, open menus included.
    wxImage FrameShot(const std::string& name) {
        guitest::YieldFor(250);
        wxImage image = guitest::Screenshot(*frame);
        guitest::SaveScreenshot(image, name);
        return image;
    }
    bool ClickTool(int command) {
        const std::optional<wxPoint> at = MainToolCentre(*frame, command);
        if (!at) return false;
        ClickAt(*at);
        return true;
    }
    // Focus back to the map view, as after a click into it, without a click's edit.
    void FocusMap() {
        frame->Raise();
        View().SetFocus();
        guitest::WaitForFocus(&View());
    }
};

// Where a person finds a command: its menu item, its tool bar button, a key the frame
// binds, or the palette's context menu.
enum class Reach { Menu, Button, Key, PaletteMenu };

bool FrameHas(CMainFrame& frame, int command, Reach how) {
    const int id = plat::WxIdForCommand(command);
    switch (how) {
    case Reach::Menu:
        return frame.GetMenuBar()->FindItem(id) != nullptr;
    case Reach::Button:
        for (wxToolBar* bar : std::initializer_list<wxToolBar*>{
                 frame.mainToolBar(), frame.trackToolBar(), frame.positionToolBar()})
            if (bar->FindById(id) || wxWindow::FindWindowById(id, bar)) return true;
        return false;
    case Reach::Key: {
        for (const wxAcceleratorEntry& a : frame.Accelerators())
            if (a.GetCommand() == id) return true;
        const wxMenuItem* item = frame.GetMenuBar()->FindItem(id);
        return item && std::unique_ptr<wxAcceleratorEntry>(item->GetAccel());
    }
    case Reach::PaletteMenu: {
        const std::unique_ptr<wxMenu> menu = frame.profileView()->BuildContextMenu();
        return menu->FindItem(id) != nullptr;
    }
    }
    return false;
}

TEST(MainFrameReach, EveryCommandIsThereAndARealKeyOrClickRunsIt) {
    Program p;
    std::string error;
    ASSERT_TRUE(p.Open(error)) << error;
    CMainFrame& frame = *p.frame;
    CTilvaneDoc& doc = p.Doc();
    ASSERT_GT(doc.routeData.loTiles.Count(), 0) << "the demo route has distant-mountain tiles";

    // Every command with a menu text, a button or a key, where it is found.
    struct Entry {
        int command;
        Reach how;
        const char* what;
    };
    const Entry table[] = {
        {ids::kFileNew, Reach::Menu, "New Edit Session"},
        {ids::kFileNew, Reach::Button, "New Edit Session"},
        {ids::kFileNew, Reach::Key, "Ctrl+N"},
        {ids::kSaveRouteEdits, Reach::Menu, "Save Route Edits"},
        {ids::kSaveRouteEdits, Reach::Button, "Save Route Edits"},
        {ids::kInsertAceTexture, Reach::PaletteMenu, "Insert ACE Texture"},
        {ids::kEditCopy, Reach::Menu, "&Copy\tCtrl+C"},
        {ids::kEditCopy, Reach::Button, "Copy"},
        {ids::kEditCopy, Reach::Key, "Ctrl+C, Ctrl+Insert"},
        {ids::kEditPaste, Reach::Menu, "&Paste\tCtrl+V"},
        {ids::kEditPaste, Reach::Button, "Paste"},
        {ids::kEditPaste, Reach::Key, "Ctrl+V, Shift+Insert"},
        {ids::kBitmapCopyTextures, Reach::Menu, "Bitmap Copy-Textures"},
        {ids::kBitmapCopyView, Reach::Menu, "Bitmap Copy-View"},
        {ids::kBitmapPaste, Reach::Menu, "Bitmap Paste"},
        {ids::kWayforgeEditor, Reach::Menu, "Wayforge Editor"},
        {ids::kWayforgeEditor, Reach::Button, "Wayforge Editor"},
        {ids::kTilvaneEditor, Reach::Menu, "Tilvane Editor"},
        {ids::kTilvaneEditor, Reach::Button, "Tilvane Editor"},
        {ids::kStandardTerrain, Reach::Menu, "Standard Terrain"},
        {ids::kStandardTerrain, Reach::Button, "Standard Terrain"},
        {ids::kDistantMountainTerrain, Reach::Menu, "Distant Mountain Terrain"},
        {ids::kDistantMountainTerrain, Reach::Button, "Distant Mountain Terrain"},
        {ids::kSummer, Reach::Menu, "Summer"},
        {ids::kSnow, Reach::Menu, "Snow"},
        {ids::kPropertyBar, Reach::Menu, "Property Bar"},
        {ids::kRouteStats, Reach::Menu, "Route Stats"},
        {toolbar_id::kJump, Reach::Button, "Jump"},
        {toolbar_id::kStartTile, Reach::Button, "StartTile"},
        {ids::kHelpTopics, Reach::Menu, "Help Topics"},
        {ids::kHelp, Reach::Key, "F1"},
        {ids::kContextHelp, Reach::Key, "Shift+F1"},
        {ids::kAppAbout, Reach::Menu, "About Tilvane..."},
        {ids::kAppAbout, Reach::Button, "About"},
    };
    for (const Entry& e : table)
        EXPECT_TRUE(FrameHas(frame, e.command, e.how)) << e.what << " (" << e.command << ")";
    // The menu items' texts as the user reads them.
    wxMenuBar* bar = frame.GetMenuBar();
    EXPECT_EQ(bar->GetLabel(plat::WxIdForCommand(ids::kEditCopy)), "&Copy\tCtrl+C");
    EXPECT_EQ(bar->GetLabel(plat::WxIdForCommand(ids::kEditPaste)), "&Paste\tCtrl+V");
    // The main tool bar: nine buttons in four groups, with tooltips, docked at the top.
    CMainToolBar* tools = frame.mainToolBar();
    const int order[] = {ids::kFileNew,
                         ids::kSaveRouteEdits,
                         0,
                         ids::kWayforgeEditor,
                         ids::kTilvaneEditor,
                         0,
                         ids::kStandardTerrain,
                         ids::kDistantMountainTerrain,
                         0,
                         ids::kEditCopy,
                         ids::kEditPaste,
                         ids::kAppAbout};
    ASSERT_EQ(tools->GetToolsCount(), std::size(order));
    const char* tips[] = {"New Edit Session",
                          "Save Route Edits",
                          "",
                          "Wayforge Editor",
                          "Tilvane Editor",
                          "",
                          "Standard Terrain",
                          "Distant Mountain Terrain",
                          "",
                          "Copy",
                          "Paste",
                          "About"};
    for (size_t i = 0; i < std::size(order); ++i) {
        const wxToolBarToolBase* t = tools->GetToolByPos(int(i));
        if (order[i] == 0) {
            EXPECT_TRUE(t->IsSeparator()) << i;
            continue;
        }
        EXPECT_EQ(plat::CommandForWxId(t->GetId()), order[i]) << i;
        EXPECT_EQ(t->GetShortHelp(), tips[i]) << i;
    }
    const wxAuiPaneInfo& pane = frame.dockManager().GetPane(kMainToolBarPane);
    ASSERT_TRUE(pane.IsOk());
    EXPECT_TRUE(pane.IsToolbar());
    EXPECT_EQ(pane.dock_direction, wxAUI_DOCK_TOP);
    EXPECT_TRUE(pane.IsFloatable());
    EXPECT_LT(tools->GetScreenPosition().y, frame.positionToolBar()->GetScreenPosition().y);
    EXPECT_TRUE(guitest::YieldUntil([&] { return tools->IsEnabled(); }, 1000))
        << "the bar itself is disabled";
    // Its buttons follow the menu items' update handlers: nothing to save or copy yet,
    // texture editing and the standard set checked.
    auto settled = [&](int command, bool enabled, std::optional<bool> checked = {}) {
        const int id = plat::WxIdForCommand(command);
        return guitest::YieldUntil(
            [&] {
                return tools->GetToolEnabled(id) == enabled &&
                       (!checked || tools->GetToolState(id) == *checked);
            },
            2000);
    };
    EXPECT_TRUE(settled(ids::kSaveRouteEdits, false));
    EXPECT_TRUE(settled(ids::kEditCopy, false));
    EXPECT_TRUE(settled(ids::kEditPaste, false));
    EXPECT_TRUE(settled(ids::kTilvaneEditor, true, true));
    EXPECT_TRUE(settled(ids::kWayforgeEditor, true, false));
    EXPECT_TRUE(settled(ids::kStandardTerrain, true, true));
    EXPECT_TRUE(settled(ids::kDistantMountainTerrain, true, false));
    p.FrameShot("tilvane_main_tool_bar.png");

    std::set<int> ran;  // the commands a real key or click ran below

    // The menus, open on the screen.
    p.FocusMap();
    guitest::OpenMenu(1);
    p.FrameShot("tilvane_menu_edit.png");
    guitest::CloseMenu();
    guitest::OpenMenu(2);
    p.FrameShot("tilvane_menu_view.png");
    guitest::CloseMenu();

    // New Edit Session from its button: the route chooser, cancelled.
    {
        guitest::WhileModal<CDialog_Selectroute> cancel([](CDialog_Selectroute& d) {
            wxUIActionSimulator sim;
            guitest::ClickAt(sim, guitest::CentreOf(*d.FindWindow(wxID_CANCEL)));
        });
        ASSERT_TRUE(p.ClickTool(ids::kFileNew));
        EXPECT_TRUE(guitest::YieldUntil([&] { return cancel.ran(); }, 5000));
        if (cancel.ran()) ran.insert(ids::kFileNew);
    }
    EXPECT_EQ(frame.GetTitle(), "Demo - Tilvane");

    // StartTile centres the route's start tile at 2 metres a pixel, a patch 64 pixels.
    std::vector<std::pair<int, plat::HintObject>> hints;
    auto documentViews = frame.onUpdateAllViews;
    frame.onUpdateAllViews = [&](int hint, const plat::HintObject& o) {
        hints.emplace_back(hint, o);
        documentViews(hint, o);
    };
    // Jump goes to the position in the fields; none was typed or reported yet.
    wxWindow* jump =
        wxWindow::FindWindowById(plat::WxIdForCommand(toolbar_id::kJump), frame.positionToolBar());
    ASSERT_TRUE(jump);
    ClickAt(guitest::CentreOf(*jump));
    if (!hints.empty() && hints.back().first == HintJumpTo) ran.insert(toolbar_id::kJump);
    hints.clear();
    p.View().controller().metresPerPixel = 2;
    wxWindow* startTile = wxWindow::FindWindowById(plat::WxIdForCommand(toolbar_id::kStartTile),
                                                   frame.positionToolBar());
    ASSERT_TRUE(startTile);
    ClickAt(guitest::CentreOf(*startTile));
    if (!hints.empty() && hints.back().first == HintJumpTo) ran.insert(toolbar_id::kStartTile);
    frame.onUpdateAllViews = documentViews;

    // Copy: a click selects the patch in the middle; Ctrl+C, Ctrl+Insert and the button
    // each fill the patch clipboard.
    const wxPoint centre = p.ViewCentre();
    ClickAt(centre);
    ASSERT_TRUE(doc.routeData.selection.HasPatches()) << "the click selected no patch";
    ASSERT_TRUE(guitest::WaitForFocus(&p.View()));
    EXPECT_TRUE(settled(ids::kEditCopy, true));
    struct KeyCase {
        int key, modifiers;
        const char* what;
    };
    for (const KeyCase& k : {KeyCase{'c', wxMOD_CONTROL, "Ctrl+C"},
                             KeyCase{WXK_INSERT, wxMOD_CONTROL, "Ctrl+Insert"}}) {
        doc.patchClipboard.Clear();
        Press(k.key, k.modifiers);
        EXPECT_TRUE(guitest::YieldUntil([&] { return doc.patchClipboard.HasPatches(); }, 2000))
            << k.what << " did not fill the patch clipboard";
    }
    doc.patchClipboard.Clear();
    ASSERT_TRUE(p.ClickTool(ids::kEditCopy));
    EXPECT_TRUE(guitest::YieldUntil([&] { return doc.patchClipboard.HasPatches(); }, 2000))
        << "the Copy button did not fill the patch clipboard";
    if (doc.patchClipboard.HasPatches()) ran.insert(ids::kEditCopy);

    // Paste into the patch east of it: Ctrl+V, Shift+Insert and the button each paste.
    ClickAt(centre + wxPoint(64, 0));
    ASSERT_TRUE(guitest::WaitForFocus(&p.View()));
    EXPECT_TRUE(settled(ids::kEditPaste, true));
    int pastes = 0;
    for (const KeyCase& k : {KeyCase{'v', wxMOD_CONTROL, "Ctrl+V"},
                             KeyCase{WXK_INSERT, wxMOD_SHIFT, "Shift+Insert"}}) {
        doc.SetModified(false);
        Press(k.key, k.modifiers);
        EXPECT_TRUE(guitest::YieldUntil([&] { return doc.IsModified(); }, 2000))
            << k.what << " pasted nothing";
        pastes += doc.IsModified();
    }
    doc.SetModified(false);
    ASSERT_TRUE(p.ClickTool(ids::kEditPaste));
    EXPECT_TRUE(guitest::YieldUntil([&] { return doc.IsModified(); }, 2000))
        << "the Paste button pasted nothing";
    if (pastes == 2 && doc.IsModified()) ran.insert(ids::kEditPaste);

    // The Edit menu's bitmap entries, from the keyboard.
    p.FocusMap();
    ClearClipboard();
    EXPECT_TRUE(guitest::PickFromMenu(frame, 1, ids::kBitmapCopyTextures));
    if (guitest::YieldUntil(ClipboardHasBitmap, 3000)) ran.insert(ids::kBitmapCopyTextures);
    ClearClipboard();
    EXPECT_TRUE(guitest::PickFromMenu(frame, 1, ids::kBitmapCopyView));
    if (guitest::YieldUntil(ClipboardHasBitmap, 3000)) ran.insert(ids::kBitmapCopyView);
    // Bitmap Paste paints the picture into the patch's texture; the patch's texture is
    // shared, so it gets a new one of its own.
    CTerrainTile* tile = nullptr;
    int patch = 0;
    doc.routeData.selection.First(tile, patch);
    ASSERT_NE(tile, nullptr);
    const std::string before = tile->PatchTexture(patch)->name;
    EXPECT_TRUE(guitest::PickFromMenu(frame, 1, ids::kBitmapPaste));
    if (guitest::YieldUntil([&] { return tile->PatchTexture(patch)->name != before; }, 3000))
        ran.insert(ids::kBitmapPaste);
    EXPECT_EQ(tile->PatchTexture(patch)->name.rfind("tilvane_", 0), 0u)
        << tile->PatchTexture(patch)->name;

    // Save Route Edits from its button.
    ASSERT_TRUE(doc.IsModified());
    ASSERT_TRUE(p.ClickTool(ids::kSaveRouteEdits));
    if (guitest::YieldUntil([&] { return !doc.IsModified(); }, 30000))
        ran.insert(ids::kSaveRouteEdits);

    // The View menu's seasons: Snow shows the snow textures, the terrain turns white.
    doc.routeData.selection.Clear();
    const wxRect middle(p.View().GetClientSize().x / 2 - 150, p.View().GetClientSize().y / 2 - 150,
                        300, 300);
    const wxImage summer = p.ViewShot("tilvane_reach_summer.png");
    p.FocusMap();
    EXPECT_TRUE(guitest::PickFromMenu(frame, 2, ids::kSnow));
    EXPECT_TRUE(guitest::YieldUntil([&] { return doc.season == 1; }, 2000));
    const wxImage snow = p.ViewShot("tilvane_reach_snow.png");
    EXPECT_GT(MeanBrightness(snow, middle), MeanBrightness(summer, middle) + 20)
        << "the snow textures are not shown";
    if (doc.season == 1) ran.insert(ids::kSnow);
    guitest::OpenMenu(2);
    p.FrameShot("tilvane_menu_view_snow_checked.png");
    guitest::CloseMenu();
    EXPECT_TRUE(guitest::PickFromMenu(frame, 2, ids::kSummer));
    if (guitest::YieldUntil([&] { return doc.season == 0; }, 2000)) ran.insert(ids::kSummer);
    EXPECT_EQ(guitest::DifferingPixels(summer, p.ViewShot(), middle), 0);

    // The Distant Mountain Terrain button shows the other set, Standard Terrain returns.
    ASSERT_TRUE(p.ClickTool(ids::kDistantMountainTerrain));
    if (guitest::YieldUntil([] { return TheApp().terrainSet == kTerrainSetDistantMountain; }))
        ran.insert(ids::kDistantMountainTerrain);
    const wxImage distant = p.ViewShot("tilvane_reach_distant_mountains.png");
    EXPECT_GT(guitest::DifferingPixels(summer, distant, middle), 1000);
    EXPECT_TRUE(settled(ids::kDistantMountainTerrain, true, true));
    EXPECT_TRUE(settled(ids::kStandardTerrain, true, false));
    p.FrameShot("tilvane_main_tool_bar_distant.png");
    ASSERT_TRUE(p.ClickTool(ids::kStandardTerrain));
    if (guitest::YieldUntil([] { return TheApp().terrainSet == kTerrainSetStandard; }))
        ran.insert(ids::kStandardTerrain);

    // The two editors from their buttons.
    ASSERT_TRUE(p.ClickTool(ids::kWayforgeEditor));
    if (guitest::YieldUntil([] { return TheApp().editorMode == kEditorModeTrack; }))
        ran.insert(ids::kWayforgeEditor);
    EXPECT_TRUE(frame.dockManager().GetPane(kTrackToolBarPane).IsShown());
    ASSERT_TRUE(p.ClickTool(ids::kTilvaneEditor));
    if (guitest::YieldUntil([] { return TheApp().editorMode == kEditorModeTexture; }))
        ran.insert(ids::kTilvaneEditor);

    // Property Bar hides the bar and shows it again; Route Stats shows its box.
    p.FocusMap();
    EXPECT_TRUE(guitest::PickFromMenu(frame, 2, ids::kPropertyBar));
    const bool hidden = !frame.dockManager().GetPane(kPropertyBarPane).IsShown();
    EXPECT_TRUE(guitest::PickFromMenu(frame, 2, ids::kPropertyBar));
    if (hidden && frame.dockManager().GetPane(kPropertyBarPane).IsShown())
        ran.insert(ids::kPropertyBar);
    {
        guitest::WhileModal<CRouteStatDlg> stats([](CRouteStatDlg& d) { d.EndModal(wxID_OK); });
        EXPECT_TRUE(guitest::PickFromMenu(frame, 2, ids::kRouteStats));
        if (guitest::YieldUntil([&] { return stats.ran(); }, 5000)) ran.insert(ids::kRouteStats);
    }

    // Help: without the help page the framework's message; with it, the page shown through
    // the desktop's launcher (a stand-in that notes what it was given).
    p.FocusMap();
    const fs::path help = p.dir / "tilvane.htm";
    frame.SetHelpFile(help);
    {
        guitest::DesktopStandIn desktop;
        desktop.InstallLauncher();
        p.prompter.ExpectMessage(plat::Answer::Ok);
        EXPECT_TRUE(guitest::PickFromMenu(frame, 3, ids::kHelpTopics));
        if (guitest::YieldUntil([&] { return !p.prompter.MessageTexts().empty(); }, 3000))
            ran.insert(ids::kHelpTopics);
        EXPECT_EQ(p.prompter.MessageTexts(),
                  std::vector<std::string>{"Cannot find the help file \"" + help.string() + "\"."});
        std::ofstream(help) << "<html></html>";
        p.FocusMap();
        Press(WXK_F1);
        if (guitest::YieldUntil([&] { return desktop.Runs("xdg-open") == 1; }, 5000))
            ran.insert(ids::kHelp);
        EXPECT_EQ(desktop.Received("xdg-open"), std::vector<std::string>{help.string()});
        Press(WXK_F1, wxMOD_SHIFT);
        if (guitest::YieldUntil([&] { return desktop.Runs("xdg-open") == 2; }, 5000))
            ran.insert(ids::kContextHelp);
        EXPECT_EQ(desktop.Received("xdg-open"), std::vector<std::string>{help.string()});
        EXPECT_TRUE(guitest::PickFromMenu(frame, 3, ids::kHelpTopics));
        EXPECT_TRUE(guitest::YieldUntil([&] { return desktop.Runs("xdg-open") == 3; }, 5000))
            << "Help Topics did not open the page";
        EXPECT_EQ(desktop.Received("xdg-open"), std::vector<std::string>{help.string()});
    }
    // Nothing on the desktop opens a page: the user is told where it is.
    {
        const guitest::DesktopStandIn nothingOpensPages;
        p.prompter.ExpectMessage(plat::Answer::Ok);
        p.FocusMap();
        Press(WXK_F1);
        EXPECT_TRUE(
            guitest::YieldUntil([&] { return p.prompter.MessageTexts().size() == 2; }, 5000));
        EXPECT_EQ(p.prompter.MessageTexts().back(),
                  "Failed to launch help.\nOpen this page in a web browser:\n" + help.string());
    }

    // About from its button.
    {
        guitest::WhileModal<CTilvaneAboutDlg> about(
            [](CTilvaneAboutDlg& d) { d.EndModal(wxID_OK); });
        ASSERT_TRUE(p.ClickTool(ids::kAppAbout));
        if (guitest::YieldUntil([&] { return about.ran(); }, 5000)) ran.insert(ids::kAppAbout);
    }

    // Every command of the table ran from a real key press or click; Ctrl+N opened the
    // route, and Insert ACE Texture's click is the palette's own test.
    ran.insert(ids::kInsertAceTexture);
    for (const Entry& e : table)
        EXPECT_TRUE(ran.count(e.command)) << e.what << " (" << e.command << ") did not run";
}

// The Object page row of a piece, and the screen point of its value.
wxPoint RowValuePoint(PropertyTreeWindow* tree, CPropertyItem* item) {
    const plat::Rect& r = item->GetValueRect();
    return tree->GetListWindow()->ClientToScreen(wxPoint(r.left + 20, r.top + r.Height() / 2));
}

// Right-clicks the map view there and picks the track menu's item `command`, passing
// over the items greyed at the moment.
void PickTrackMenuItem(Program& p, wxPoint screen, int command) {
    int downs = 0;
    for (const MapMenuItem& item : p.View().controller().ContextMenu()) {
        if (item.IsSeparator() || (!item.enabled && !item.IsSubmenu())) continue;
        ++downs;
        if (item.id == command) break;
    }
    guitest::ChooseFromContextMenu(p.View(), screen, downs);
}

TEST(SelectedPieceGui, APieceDeletedOrReplacedIsNeverReadAgainAndTheObjectPageEdits) {
    Program p;
    std::string error;
    ASSERT_TRUE(p.Open(error)) << error;
    CMainFrame& frame = *p.frame;
    CTilvaneDoc& doc = p.Doc();
    CPropertyBar* bar = frame.propertyBar();
    PropertyTreeWindow* tree = bar->Tree();
    CTrackToolBar* trackBar = frame.trackToolBar();
    ASSERT_TRUE(p.ClickTool(ids::kWayforgeEditor));
    ASSERT_TRUE(guitest::YieldUntil([] { return TheApp().editorMode == kEditorModeTrack; }));
    frame.splitter()->SetSashPosition(180);
    const std::optional<wxPoint> objectTab = TabPoint(bar->Tabs(), kObjectTab);
    const std::optional<wxPoint> settingsTab = TabPoint(bar->Tabs(), kSettingsTab);
    ASSERT_TRUE(objectTab && settingsTab);
    ClickAt(*objectTab);
    ASSERT_TRUE(guitest::YieldUntil([&] { return bar->SelectedTab() == kObjectTab; }));

    // Lays a tangent from the map's menu where the user right-clicks; it is selected.
    const wxPoint at = p.ViewCentre() - wxPoint(150, 0);
    auto lay = [&]() -> CTrackPiece* {
        PickTrackMenuItem(p, at, ids::kPlaceTangent);
        return doc.routeData.selectedPiece;
    };
    CTrackPiece* piece = lay();
    ASSERT_NE(piece, nullptr) << "Place Tangent laid nothing";
    ASSERT_TRUE(guitest::YieldUntil([&] { return tree->Tree().FindItem(kTrackRowLength); }));

    // The Object page applies a committed row: Length 250 sticks; the Grade row, which
    // the piece does not take, shows the piece's level grade again at once.
    auto commit = [&](int row, const char* text) {
        CPropertyItem* item = tree->Tree().FindItem(row);
        if (!item) return false;
        ClickAt(RowValuePoint(tree, item));
        if (!guitest::WaitForFocus(tree->GetListWindow()->FindWindow(row))) return false;
        wxUIActionSimulator sim;
        sim.Char('a', wxMOD_CONTROL);
        sim.Text(text);
        guitest::YieldFor(100);
        sim.Char(WXK_RETURN);
        // Time for the row to be taken or, by a piece that does not take it, refused: the
        // callers check either.
        guitest::YieldFor(300);
        return true;
    };
    ASSERT_TRUE(commit(kTrackRowLength, "250 m"));
    EXPECT_TRUE(guitest::YieldUntil([&] { return std::fabs(piece->GetLength() - 250) < 1e-6; }))
        << piece->GetLength();
    ASSERT_TRUE(commit(kTrackRowGrade, "2 %"));
    EXPECT_EQ(piece->GetGrade(), 0);
    ASSERT_TRUE(tree->Tree().FindItem(kTrackRowGrade));
    EXPECT_TRUE(guitest::YieldUntil([&] {
        return tree->Tree().FindItem(kTrackRowGrade)->GetValueText() == "0.000 %";
    })) << tree->Tree().FindItem(kTrackRowGrade)->GetValueText();
    // Selecting it again shows what it holds.
    doc.routeData.selectedPiece = nullptr;
    frame.OnRefreshProperties();
    doc.routeData.selectedPiece = piece;
    frame.OnRefreshProperties();
    ASSERT_TRUE(tree->Tree().FindItem(kTrackRowLength));
    EXPECT_DOUBLE_EQ(tree->Tree().FindItem(kTrackRowLength)->GetValue().AsDouble(), 250);
    guitest::YieldFor(200);
    p.FrameShot("tilvane_track_piece_object_page.png");

    // After Tilvane Editor the piece is neither selected nor drawn as selected.
    const ColorRef selectedColour = TheApp().settings.colors[10];
    auto selectedPixels = [&](const wxImage& image) {
        int n = 0;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                n += plat::Rgb(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)) ==
                     plat::Rgb(selectedColour & 0xff, (selectedColour >> 8) & 0xff,
                               (selectedColour >> 16) & 0xff);
        return n;
    };
    EXPECT_GT(selectedPixels(p.ViewShot("tilvane_track_selected_before_texture_mode.png")), 20);
    ASSERT_TRUE(p.ClickTool(ids::kTilvaneEditor));
    ASSERT_TRUE(guitest::YieldUntil([] { return TheApp().editorMode == kEditorModeTexture; }));
    EXPECT_EQ(doc.routeData.selectedPiece, nullptr);
    EXPECT_EQ(piece->GetSelectionState(), kSelectionNone);
    EXPECT_LT(selectedPixels(p.ViewShot("tilvane_track_after_texture_mode.png")), 5);
    ASSERT_TRUE(p.ClickTool(ids::kWayforgeEditor));
    ASSERT_TRUE(guitest::YieldUntil([] { return TheApp().editorMode == kEditorModeTrack; }));

    // What the user does next with a piece gone: both tabs, the profile's paint and a
    // Length typed in the track tool bar's field, left with a click into the map.
    auto useTheGonePiece = [&](const char* when, bool lengthLeftEnabled) {
        SCOPED_TRACE(when);
        EXPECT_EQ(doc.routeData.selectedPiece, nullptr);
        ClickAt(*settingsTab);
        ClickAt(*objectTab);
        ASSERT_TRUE(guitest::YieldUntil([&] { return bar->SelectedTab() == kObjectTab; }));
        EXPECT_EQ(tree->Tree().FindItem(kTrackRowLength), nullptr) << "rows of a piece gone";
        frame.profileView()->Refresh();
        frame.profileView()->Update();
        guitest::YieldFor(200);
        EXPECT_EQ(frame.profileView()->TrackProfile().Piece(), nullptr);
        // Delete and a new route both leave the field empty and closed.
        CTilvaneeditcontrol* length = trackBar->LengthField();
        EXPECT_EQ(length->IsEnabled(), lengthLeftEnabled);
        ClickAt(length->GetScreenPosition() + wxPoint(20, length->GetSize().y / 2));
        length->SelectAll();
        wxUIActionSimulator sim;
        sim.Text("50 m");
        guitest::YieldFor(100);
        ClickAt(p.ViewCentre() + wxPoint(200, 150));
        guitest::YieldFor(200);
    };
    piece = lay();
    ASSERT_NE(piece, nullptr);
    ClickAt(*settingsTab);
    ClickAt(*objectTab);
    ASSERT_TRUE(guitest::YieldUntil([&] { return tree->Tree().FindItem(kTrackRowLength); }));
    PickTrackMenuItem(p, at, ids::kDeletePiece);
    EXPECT_EQ(doc.routeData.selectedPiece, nullptr) << "Delete left the piece selected";
    useTheGonePiece("after Delete", false);

    // The same after New Edit Session replaced the route under a selected piece.
    piece = lay();
    ASSERT_NE(piece, nullptr);
    ClickAt(*settingsTab);
    ClickAt(*objectTab);
    ASSERT_TRUE(guitest::YieldUntil([&] { return tree->Tree().FindItem(kTrackRowLength); }));
    frame.profileView()->Refresh();
    frame.profileView()->Update();
    guitest::YieldFor(200);
    // The track laid above is not saved: New Edit Session says so before anything else.
    ASSERT_TRUE(doc.editOps().TrackEdited());
    p.prompter.ExpectMessage(plat::Answer::Ok);
    if (doc.IsModified()) p.prompter.ExpectMessage(plat::Answer::No);
    {
        guitest::WhileModal<CDialog_Selectroute> pick([](CDialog_Selectroute& d) {
            wxUIActionSimulator sim;
            guitest::ClickAt(sim, guitest::CentreOf(*d.FindWindow(wxID_OK)));
        });
        p.FocusMap();
        Press('n', wxMOD_CONTROL);
        ASSERT_TRUE(guitest::YieldUntil([&] { return pick.ran(); }, 10000));
        ASSERT_TRUE(
            guitest::YieldUntil([&] { return !guitest::OpenModal<CDialog_Selectroute>(); }, 10000))
            << "the route chooser stayed open";
    }
    // The new route's page and fields, as they are shown: nothing of the old piece, and
    // no field to type a value for nothing into.
    EXPECT_TRUE(guitest::YieldUntil([&] { return bar->SelectedTab() == kObjectTab; }));
    EXPECT_TRUE(guitest::YieldUntil([&] { return !tree->Tree().FindItem(kTrackRowLength); }))
        << "the Object page still shows the old route's piece";
    EXPECT_FALSE(trackBar->LengthField()->IsEnabled());
    EXPECT_EQ(trackBar->LengthField()->GetValue(), "");
    EXPECT_FALSE(trackBar->RadiusField()->IsEnabled());
    EXPECT_FALSE(trackBar->DeltaField()->IsEnabled());
    p.FrameShot("tilvane_object_page_after_new_session.png");
    useTheGonePiece("after New Edit Session", false);
    p.FrameShot("tilvane_track_after_new_session.png");
}

// A master curve with two parallel tracks is shown on the Object page and in the track
// fields; Delete from the map's menu leaves both showing nothing, with no click on a tab:
// no row of the piece, the fields empty and closed, and a Delta typed into the field
// changes no track (under the sanitizers nothing reads the freed piece).
TEST(SelectedPieceGui, DeleteLeavesTheObjectPageAndTheTrackFieldsEmpty) {
    Program p;
    std::string error;
    ASSERT_TRUE(p.Open(error)) << error;
    CMainFrame& frame = *p.frame;
    CTilvaneDoc& doc = p.Doc();
    CPropertyBar* bar = frame.propertyBar();
    PropertyTreeWindow* tree = bar->Tree();
    CTrackToolBar* trackBar = frame.trackToolBar();
    ASSERT_TRUE(p.ClickTool(ids::kWayforgeEditor));
    ASSERT_TRUE(guitest::YieldUntil([] { return TheApp().editorMode == kEditorModeTrack; }));
    const std::optional<wxPoint> objectTab = TabPoint(bar->Tabs(), kObjectTab);
    ASSERT_TRUE(objectTab);
    ClickAt(*objectTab);
    ASSERT_TRUE(guitest::YieldUntil([&] { return bar->SelectedTab() == kObjectTab; }));

    // Place Curve where the user right-clicks; a 30-degree curve of 300 m with two
    // parallel tracks to its right, at a metre a pixel so that a click picks the master
    // and not a parallel 5 m beside it.
    p.View().controller().metresPerPixel = 1;
    p.View().controller().SetupTransform();
    p.View().Refresh(false);
    const wxPoint at = p.ViewCentre() - wxPoint(150, 100);
    PickTrackMenuItem(p, at, ids::kPlaceCurve);
    CTrackPiece* curve = doc.routeData.selectedPiece;
    ASSERT_NE(curve, nullptr) << "Place Curve laid nothing";
    CTrackNetwork& tracks = doc.routeData.tracks;
    // Laid open-ended; fixed as laying the next piece would fix it.
    curve->MakeFinite();
    tracks.SetCurveRadius(curve, 300);
    tracks.SetCurveAngle(curve, 30 * 3.14159265358979323846 / 180);
    ParallelTrackParams two{2, 0, 4.985, 1};
    tracks.PlaceParallelTracks(curve, two);
    ASSERT_EQ(curve->GetSlaves().size(), 2u);
    std::vector<CTrackPiece*> parallels(curve->GetSlaves().begin(), curve->GetSlaves().end());

    // A click on the curve half-way along shows it.
    p.View().controller().SetupTransform();
    Vec3 middle, orientation;
    {
        const double angle = curve->GetAngle();
        curve->SetAngle(angle / 2);
        curve->GetEnd(middle, orientation);
        curve->SetAngle(angle);
        curve->Recompute();
    }
    const plat::Point onCurve = p.View().controller().WorldToScreen(middle.x, middle.z);
    const wxPoint onCurveScreen = p.ViewPoint(onCurve.x, onCurve.y);
    doc.routeData.selectedPiece = nullptr;
    curve->SetSelectionState(kSelectionNone);
    p.View().Refresh(false);
    ClickAt(onCurveScreen);
    ASSERT_EQ(doc.routeData.selectedPiece, curve) << "the click did not select the curve";
    ASSERT_TRUE(guitest::YieldUntil([&] {
        CPropertyItem* siblings = tree->Tree().FindItem(kTrackRowSiblings);
        return siblings && siblings->GetValueText() == "2";
    })) << "the Object page does not show the curve's two parallels";
    ASSERT_TRUE(tree->Tree().FindItem(kTrackRowDelta));
    EXPECT_EQ(tree->Tree().FindItem(kTrackRowDelta)->GetValueText(), "30.000 deg");
    EXPECT_EQ(tree->Tree().FindItem(kTrackRowType)->GetValueText(), "Curve");
    EXPECT_EQ(tree->Tree().FindItem(kTrackRowMaster)->GetValueText(), "True");
    EXPECT_TRUE(trackBar->DeltaField()->IsEnabled());
    p.FrameShot("tilvane_curve_before_delete.png");

    // Delete from the map's menu: the page and the fields follow at once.
    PickTrackMenuItem(p, onCurveScreen, ids::kDeletePiece);
    ASSERT_EQ(doc.routeData.selectedPiece, nullptr) << "Delete left the piece selected";
    EXPECT_TRUE(guitest::YieldUntil([&] { return !tree->Tree().FindItem(kTrackRowDelta); }))
        << "the Object page still shows the deleted curve";
    EXPECT_EQ(tree->Tree().FindItem(kTrackRowSiblings), nullptr);
    EXPECT_EQ(tree->Tree().FindItem(kTrackRowType), nullptr);
    EXPECT_EQ(bar->SelectedTab(), kObjectTab);
    EXPECT_FALSE(trackBar->DeltaField()->IsEnabled());
    EXPECT_EQ(trackBar->DeltaField()->GetValue(), "");
    EXPECT_FALSE(trackBar->RadiusField()->IsEnabled());
    EXPECT_EQ(trackBar->RadiusField()->GetValue(), "");
    EXPECT_FALSE(trackBar->LengthField()->IsEnabled());
    EXPECT_EQ(trackBar->LengthField()->GetValue(), "");
    p.FrameShot("tilvane_curve_deleted_page_empty.png");

    // No Delta can be typed for it: a click into the field does not open it, and the
    // parallels left behind keep their angles.
    std::vector<double> angles;
    for (CTrackPiece* s : parallels) angles.push_back(s->GetAngle());
    CTilvaneeditcontrol* delta = trackBar->DeltaField();
    ClickAt(delta->GetScreenPosition() + wxPoint(20, delta->GetSize().y / 2));
    EXPECT_NE(wxWindow::FindFocus(), delta);
    for (std::size_t i = 0; i < parallels.size(); ++i)
        EXPECT_DOUBLE_EQ(parallels[i]->GetAngle(), angles[i]);
    EXPECT_EQ(doc.routeData.selectedPiece, nullptr);
    EXPECT_EQ(tree->Tree().FindItem(kTrackRowDelta), nullptr);
}

// ---- the editor on a desktop --------------------------------------------------------

using guitest::x11::ShownMessageBox;

// Messages in the program's own message boxes, each photographed once it is on the
// screen and then closed with Return as a person would; the files chosen come from
// the script. Once `scripted` is set, messages go to the script as well.
class ShownMessages : public plat::Prompter {
public:
    explicit ShownMessages(plat::ScriptedPrompter& script, std::string shotName)
        : script_(script), shotName_(std::move(shotName)) {}
    bool scripted = false;
    std::vector<std::string> texts;
    wxImage shot;

    plat::Answer ShowMessage(std::string_view text, plat::MessageButtons buttons,
                             plat::MessageIcon icon, std::string_view caption) override {
        if (scripted) return script_.ShowMessage(text, buttons, icon, caption);
        texts.emplace_back(text);
        wxTimer timer;
        bool done = false;
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            const std::optional<wxRect> box = ShownMessageBox();
            if (done || !box) return;
            done = true;
            guitest::YieldFor(300);
            wxScreenDC screen;
            wxBitmap bitmap(box->width, box->height, 24);
            {
                wxMemoryDC target(bitmap);
                target.Blit(0, 0, box->width, box->height, &screen, box->x, box->y);
            }
            shot = bitmap.ConvertToImage();
            guitest::SaveScreenshot(shot, shotName_);
            wxUIActionSimulator().Char(WXK_RETURN);
        });
        timer.Start(100);
        return plat::WxPrompter(wxTheApp->GetTopWindow()).Message(text, buttons, icon, caption);
    }
    std::optional<std::vector<std::string>> OpenFiles(const plat::OpenFileRequest& r) override {
        return script_.OpenFiles(r);
    }
    std::optional<std::string> SaveFile(const plat::SaveFileRequest& r) override {
        return script_.SaveFile(r);
    }
    std::optional<plat::Colour> ChooseColour(plat::Colour initial) override {
        return script_.ChooseColour(initial);
    }

private:
    plat::ScriptedPrompter& script_;
    std::string shotName_;
};

// A picture from outside the route whose name the route's texture folder holds with
// another picture: Insert ACE Texture says so in a message box naming both files, and
// the palette does not take it.
TEST(EditorOnTheDesktop, InsertAceTextureNamesBothFilesWhenTheRouteHasAnotherPicture) {
    Program p;
    ShownMessages shown(p.prompter, "tilvane_insert_clash_message.png");
    p.programPrompter = &shown;
    std::string error;
    ASSERT_TRUE(p.Open(error)) << error;
    const fs::path terrtex = p.inst.routeFolder / "terrtex";
    const fs::path library = p.dir / "library";
    fs::create_directories(library);
    fs::copy_file(terrtex / p.inst.textures[1], terrtex / "Meadow.ace");
    fs::copy_file(terrtex / p.inst.textures[0], library / "Meadow.ace");
    const std::vector<unsigned char> routeFile = test_support::FileBytesOf(terrtex / "Meadow.ace");
    p.prompter.ExpectOpen({(library / "Meadow.ace").string()});
    ASSERT_TRUE(guitest::ChooseFromPaletteMenu(*p.frame->profileView(), palette_cmd::kInsertAce));
    ASSERT_TRUE(guitest::YieldUntil([&] { return !shown.texts.empty(); }, 5000)) << "no message";
    EXPECT_EQ(shown.texts[0], (library / "Meadow.ace").string() +
                                  " was not inserted: the route already has another picture of "
                                  "that name, " +
                                  (terrtex / "Meadow.ace").string() +
                                  ". Give one of the two files another name to use both.");
    EXPECT_TRUE(guitest::YieldUntil([&] { return shown.shot.IsOk(); }, 5000));
    EXPECT_TRUE(guitest::YieldUntil([] { return !ShownMessageBox(); }, 5000));
    EXPECT_EQ(p.Doc().textures.FindTexture("Meadow.ace"), nullptr);
    EXPECT_EQ(test_support::FileBytesOf(terrtex / "Meadow.ace"), routeFile);
    shown.scripted = true;
}

// Ctrl+Q, which GTK would give Exit, does nothing: the keys after it still reach the
// editor, and Exit from the File menu still ends it.
TEST(EditorOnTheDesktop, CtrlQLeavesTheEditorRunning) {
    Program p;
    std::string error;
    ASSERT_TRUE(p.Open(error)) << error;
    const int grid = TheApp().settings.viewLayers[1].show;
    p.FocusMap();
    Press('q', wxMOD_CONTROL);
    Press('2');
    EXPECT_TRUE(guitest::YieldUntil(
        [&] { return p.frame && TheApp().settings.viewLayers[1].show != grid; }, 5000))
        << "the key after Ctrl+Q did not reach the map";
    ASSERT_TRUE(p.frame) << "Ctrl+Q closed the editor";
    p.FrameShot("tilvane_after_ctrl_q.png");
    p.FocusMap();
    ASSERT_TRUE(guitest::PickFromMenu(*p.frame, 0, ids::kAppExit));
    EXPECT_TRUE(guitest::YieldUntil([&] { return !p.frame; }, 5000)) << "File > Exit";
}

// The status bar says what a main tool bar button does while the pointer rests on it.
TEST(EditorOnTheDesktop, TheStatusBarShowsTheMainToolBarButtonsPrompts) {
    Program p;
    std::string error;
    ASSERT_TRUE(p.Open(error)) << error;
    const std::pair<int, const char*> prompts[] = {
        {ids::kFileNew, "Choose a route and start a new edit session"},
        {ids::kSaveRouteEdits, "Save the edited terrain tiles and textures into the route"},
        {ids::kWayforgeEditor, "Lay and edit track"},
        {ids::kTilvaneEditor, "Edit the terrain textures"},
        {ids::kStandardTerrain, "Show and edit the standard terrain tiles"},
        {ids::kDistantMountainTerrain, "Show and edit the distant mountain terrain tiles"},
        {ids::kEditCopy, "Copy the selection and put it on the Clipboard"},
        {ids::kEditPaste, "Insert Clipboard contents"},
        {ids::kAppAbout, "Display program information, version number and copyright"},
    };
    // Every button enabled (GTK gives a greyed button no pointer events): a patch
    // selected, turned and copied.
    p.View().controller().metresPerPixel = 2;
    ASSERT_TRUE(guitest::ClickButton(*p.frame->positionToolBar(), toolbar_id::kStartTile));
    ClickAt(p.ViewCentre());
    ASSERT_TRUE(guitest::YieldUntil([&] { return p.Doc().routeData.selection.HasPatches(); }));
    p.FocusMap();
    Press(',');
    Press('c', wxMOD_CONTROL);
    ASSERT_TRUE(guitest::YieldUntil(
        [&] {
            wxToolBar* bar = p.frame->mainToolBar();
            return bar->GetToolEnabled(plat::WxIdForCommand(ids::kSaveRouteEdits)) &&
                   bar->GetToolEnabled(plat::WxIdForCommand(ids::kEditPaste));
        },
        3000));
    wxStatusBar* status = p.frame->GetStatusBar();
    wxUIActionSimulator sim;
    for (const auto& [command, prompt] : prompts) {
        SCOPED_TRACE(prompt);
        const std::optional<wxPoint> at = MainToolCentre(*p.frame, command);
        ASSERT_TRUE(at);
        sim.MouseMove(*at);
        EXPECT_TRUE(guitest::YieldUntil([&] { return status->GetStatusText(0) == prompt; }, 3000))
            << status->GetStatusText(0);
        if (command == ids::kSaveRouteEdits) p.FrameShot("tilvane_tool_bar_prompt.png");
    }
    // Off the bar the prompt goes.
    sim.MouseMove(p.ViewCentre());
    EXPECT_TRUE(
        guitest::YieldUntil([&] { return status->GetStatusText(0) != prompts[8].second; }, 3000));
}

// Bitmap Copy offers PNG to other programs and delivers it, without the test's image
// handlers: a program started as a user starts it registers none of its own.
TEST(EditorOnTheDesktop, BitmapCopyPastesAsPngIntoAnotherProgram) {
    Program p;
    std::string error;
    ASSERT_TRUE(p.Open(error)) << error;
    p.View().controller().metresPerPixel = 2;
    ASSERT_TRUE(guitest::ClickButton(*p.frame->positionToolBar(), toolbar_id::kStartTile));
    ClickAt(p.ViewCentre());
    ASSERT_TRUE(guitest::YieldUntil([&] { return p.Doc().routeData.selection.HasPatches(); }));
    ClearClipboard();
    wxImageHandler* png = wxImage::FindHandler(wxBITMAP_TYPE_PNG);
    if (png) wxImage::RemoveHandler(png->GetName());
    p.FocusMap();
    ASSERT_TRUE(guitest::PickFromMenu(*p.frame, 1, ids::kBitmapCopyTextures));
    ASSERT_TRUE(guitest::YieldUntil(ClipboardHasBitmap, 3000));

    // Another program asks for the picture while the editor runs.
    auto paste = [&](const std::string& type, const fs::path& to) {
        int result = -1;
        bool done = false;
        std::thread other([&] {
            result = std::system(
                ("xclip -selection clipboard -t " + type + " -o > '" + to.string() + "'").c_str());
            done = true;
        });
        guitest::YieldUntil([&] { return done; }, 15000);
        other.join();
        return result == 0;
    };
    const fs::path targets = p.dir / "targets.txt", pngFile = p.dir / "pasted.png",
                   bmpFile = p.dir / "pasted.bmp";
    ASSERT_TRUE(paste("TARGETS", targets));
    std::ifstream listed(targets);
    const std::string offered{std::istreambuf_iterator<char>(listed), {}};
    EXPECT_NE(offered.find("image/png"), std::string::npos) << offered;
    EXPECT_TRUE(paste("image/png", pngFile));
    ASSERT_TRUE(paste("image/bmp", bmpFile));
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    const std::vector<unsigned char> bytes = test_support::FileBytesOf(pngFile);
    ASSERT_GE(bytes.size(), 8u) << "no PNG came";
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");
    wxImage fromPng, fromBmp;
    ASSERT_TRUE(fromPng.LoadFile(pngFile.string(), wxBITMAP_TYPE_PNG));
    ASSERT_TRUE(fromBmp.LoadFile(bmpFile.string(), wxBITMAP_TYPE_BMP));
    ASSERT_EQ(fromPng.GetSize(), fromBmp.GetSize());
    EXPECT_EQ(guitest::DifferingPixels(fromPng, fromBmp, wxRect(fromPng.GetSize())), 0);
    // Pillow, an independent decoder, reads the same picture from the PNG.
    const fs::path raw = p.dir / "pasted.rgb";
    const std::string script =
        "import sys; from PIL import Image; im = Image.open(sys.argv[1])"
        ".convert('RGB'); open(sys.argv[2], 'wb').write(bytes([im.size[0]"
        " % 256, im.size[0] // 256, im.size[1] % 256, im.size[1] // 256]) "
        "+ im.tobytes())";
    if (std::system(("/usr/bin/python3 -c \"" + script + "\" '" + pngFile.string() + "' '" +
                     raw.string() + "'")
                        .c_str()) == 0) {
        const std::vector<unsigned char> pil = test_support::FileBytesOf(raw);
        ASSERT_GE(pil.size(), 4u);
        EXPECT_EQ(wxSize(pil[0] | pil[1] << 8, pil[2] | pil[3] << 8), fromBmp.GetSize());
        EXPECT_TRUE(std::equal(pil.begin() + 4, pil.end(), fromBmp.GetData(),
                               fromBmp.GetData() + 3 * fromBmp.GetWidth() * fromBmp.GetHeight()));
    } else {
        ADD_FAILURE() << "Pillow did not read the PNG";
    }
    ClearClipboard();
}

// A save clears what editors that were killed while saving left in the temporary
// folder, and keeps the file another running editor holds there.
TEST(EditorOnTheDesktop, SaveRouteEditsClearsTemporaryFilesThatKilledSavesLeft) {
    Program p;
    std::string error;
    ASSERT_TRUE(p.Open(error)) << error;
    const fs::path work = p.dir / "work";
    const fs::path temp = work / "tilvanetextemp";
    fs::create_directories(temp);
    TheApp().settings.tempBaseDirectory = work.string();
    for (const char* left : {"tilvanetest.bmp", "tilvanetest-Ab3xYz.bmp", "tilvanetest-4242-0.bmp"})
        test_support::PutFileBytes(temp / left, {'B', 'M'});
    // Another editor's save, under way: its file is locked (by flock(1) here).
    const fs::path held = temp / "tilvanetest-777-0.bmp";
    test_support::PutFileBytes(held, {'B', 'M', '1'});
    const long holderPid = wxExecute(wxString::Format("flock '%s' sleep 120", held.string()),
                                     wxEXEC_ASYNC | wxEXEC_MAKE_GROUP_LEADER);
    ASSERT_GT(holderPid, 0);
    EXPECT_TRUE(guitest::YieldUntil(
        [&] { return std::system(("flock -n '" + held.string() + "' true").c_str()) != 0; }, 5000))
        << "the file is not held";

    // An edit (a quarter turn of the patch the click selects), then the Save button.
    p.View().controller().metresPerPixel = 2;
    ASSERT_TRUE(guitest::ClickButton(*p.frame->positionToolBar(), toolbar_id::kStartTile));
    ClickAt(p.ViewCentre());
    ASSERT_TRUE(guitest::YieldUntil([&] { return p.Doc().routeData.selection.HasPatches(); }));
    p.FocusMap();
    Press(',');
    ASSERT_TRUE(guitest::YieldUntil([&] { return p.Doc().IsModified(); }, 3000));
    ASSERT_TRUE(p.ClickTool(ids::kSaveRouteEdits));
    EXPECT_TRUE(guitest::YieldUntil([&] { return !p.Doc().IsModified(); }, 10000));
    EXPECT_EQ(test_support::NamesIn(temp), std::set<std::string>{"tilvanetest-777-0.bmp"});
    wxProcess::Kill(int(holderPid), wxSIGTERM, wxKILL_CHILDREN);
}

}  // namespace
