// The editor's main window: menu bar, status bar, the main, track and position tool
// bars, the dockable property bar with its settings and object pages, and a splitter with
// the palette and profile view above the map view. Commands from its menus and bars go
// through its router: active view, document, frame, application.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <wx/accel.h>
#include <wx/aui/framemanager.h>
#include <wx/frame.h>

#include "editor/app/bars/settings_page.h"
#include "editor/app/bars/track_tool_bar_state.h"
#include "editor/app/help/help_commands.h"
#include "editor/app/map_view/map_view_ports.h"
#include "editor/track/sections/track_section.h"
#include "platform/command_router.h"
#include "platform/document_hints.h"
#include "platform/wx/shown_at_once.h"
#include "platform/wx/wx_command_bridge.h"

class wxSplitterWindow;

namespace plat {
class Profile;
class Prompter;
}  // namespace plat

namespace tilvane {

class CMainToolBar;
class CPositionToolBar;
class CProfileView;
class CPropertyBar;
class CPropertyItem;
class CRouteData;
class CRouteEditOps;
class CTrackNetwork;
class CTilvaneView;
class CTrackToolBar;
class PropertyTreeEvent;

// The property bar's pane name and title.
inline constexpr char kPropertyBarPane[] = "property bar";
inline constexpr char kPropertyBarTitle[] = "Properties Bar";
inline constexpr char kTrackToolBarPane[] = "track tool bar";
inline constexpr char kPositionToolBarPane[] = "position tool bar";

class CMainFrame : public plat::ShownAtOnce<wxFrame>,
                   public MapViewFrame,
                   private SettingsPageHost {
public:
    // Tests make a frame whose views cannot be created, as a system out of resources
    // would.
    enum class ViewCreation { Normal, FailForTests };
    explicit CMainFrame(ViewCreation views = ViewCreation::Normal);
    ~CMainFrame() override;

    // False when the splitter or a view could not be made: the frame is then of no use
    // and start-up fails.
    bool Created() const { return created_; }
    // Saves the window's layout, then lets the window go.
    bool Destroy() override;

    plat::CommandRouter& router() { return router_; }
    plat::CommandMap& commands() { return commands_; }
    CTilvaneView* mapView() const { return mapView_; }
    CProfileView* profileView() const { return profileView_; }
    wxSplitterWindow* splitter() const { return splitter_; }
    CMainToolBar* mainToolBar() const { return mainToolBar_; }
    CTrackToolBar* trackToolBar() const { return trackToolBar_; }
    CPositionToolBar* positionToolBar() const { return positionToolBar_; }
    CPropertyBar* propertyBar() const { return propertyBar_; }
    wxAuiManager& dockManager() { return aui_; }
    // The frame's keys beside those its menu items name.
    const std::vector<wxAcceleratorEntry>& Accelerators() const { return accelerators_; }

    // The title is the document's title followed by the program's name.
    void SetDocumentTitle(const std::string& documentTitle);
    // Routes commands to this view first from now on.
    void SetActiveView(plat::CommandTarget* view);

    // The installation's track-section and track-shape tables, owned by the frame
    // (released with it) and read again when the MSTS path changes.
    GlobalTrackTables& globalTracks();
    // Who gets the track fields' edits (not owned; none until the document's edit
    // operations exist). The piece they change is the route's selected one.
    void SetTrackSectionEditor(TrackSectionEditor* editor) { trackEditor_ = editor; }
    // The document's edit operations (not owned; none until a document exists): the
    // object page of texture editing shows and edits their patch selection, and the
    // palette's rename goes through them.
    void SetRouteEditOps(CRouteEditOps* ops);
    // The route's track network (not owned): the object page of track editing shows the
    // selected piece's rows and the profile view its path.
    void SetTrackNetwork(CTrackNetwork* network);
    // Where messages go; null for wx's message boxes.
    void UsePrompter(plat::Prompter* prompter) { prompter_ = prompter; }
    // The help file the help commands open (named after the program, beside it, unless
    // set) and who opens it (the desktop's opener unless set).
    void SetHelpFile(std::filesystem::path file) { helpFile_ = std::move(file); }
    const std::filesystem::path& HelpFile() const { return helpFile_; }
    void SetHelpOpener(HelpOpener opener) { helpOpener_ = std::move(opener); }
    void OnHelpTopics();
    // Update hints to all views (the document's, until it exists); onUpdateAllViews,
    // when set, takes them instead.
    void UpdateAllViews(int hint, const plat::HintObject& object);
    std::function<void(int hint, const plat::HintObject& object)> onUpdateAllViews;

    // Before the window is first shown: the stored placement, so that a window manager
    // maps the window where it was (one moves a window it has placed only as it likes).
    void PlaceAsStored();

    // Once, when the application has started: hides the track tool bar in texture
    // editing, fills the shape list, restores the tree's column and shows the settings
    // page.
    void OnFinishUserInterface();
    // A route was loaded in place of another (or emptied): the old route's piece and its
    // rows are gone, so the track fields are emptied and disabled and the page is built
    // afresh from the new route's selection.
    void OnRouteReplaced();
    void FillTrackShapeCombo();
    void OnTrackShapeCloseUp(int selected);
    void OnTrackValueKillFocus();
    // With a piece's record in track editing the track fields show it; the page is
    // rebuilt (or, on the settings page, its layers' Show boxes refreshed).
    void OnRefreshProperties(const TrackSectionInfo* info = nullptr);
    void OnPropertyTabChange();
    int OnPropertyChanged(CPropertyItem* item);
    int OnPropertyItemExpanding(CPropertyItem* item);
    // The view centre, in degrees.
    void OnSetPosition(double latitudeDegrees, double longitudeDegrees);
    void OnJump();
    void OnStartTile();
    void OnWayforgeEditor();
    void OnTilvaneEditor();
    void OnPropertyBar();
    // The statistics of the document's route in a modal box.
    void OnRouteStats();

    // Writes the bar's sizes and layout and the tree's column into `profile`, once, when
    // the frame goes.
    void SaveBarState(plat::Profile& profile);
    // Writes the window's placement (unless it is minimised), the splitter's height and
    // the bar state; once, when the frame goes.
    void SaveWindowLayout();

    // What the map view reports (main_frame_map_view.cpp); the route (not owned, none
    // without a document) gives the selected piece the property page, the track fields
    // and the profile show. It is asked each time: the piece may have been freed since.
    void SetRoute(CRouteData* route) { route_ = route; }
    // The document's answers for the settings page; none without a document.
    std::function<bool()> isRouteLoaded;
    std::function<void()> onBuildShadePalette;
    void ShowCursorReadout(const CursorReadout& readout) override;
    void SetPosition(const ViewCentreReadout& centre) override;
    void RefreshProperties(const TrackSectionInfo* info) override;

private:
    void CreateMenus();
    void CreateAccelerators();
    void CreateMainToolBar();
    void CreateStatusBarPanes();
    bool CreateClient(ViewCreation views);
    void RestoreWindowPlacement(const plat::Profile& profile);
    void OnSizeOrMove();
    void KeepPlacedSizeUnderTheManagersFrame();
    bool CreateEditorToolBars();
    void CreatePropertyBar();
    void RestoreBarState();
    // Moves the property tree's divider right of the widest label of the page, unless
    // the user has chosen a column.
    void FitColumnToLabels();
    void WidenBarForValues(const plat::Profile& profile);
    void RegisterCommands();
    void OnIdle(wxIdleEvent& event);
    void OnPropertyTreeEvent(PropertyTreeEvent& event);
    plat::Prompter& Prompts();
    CTrackPiece* SelectedPiece() const;

    // SettingsPageHost
    void UpdateAllViews(int hint) override { UpdateAllViews(hint, {}); }
    void BuildShadePalette() override;
    bool RouteLoaded() const override;
    void ShowMessage(std::string_view text) override;
    void ReloadTrackTables() override;

    plat::CommandRouter router_;
    plat::CommandMap commands_;
    std::unique_ptr<plat::WxCommandBridge> bridge_;
    wxAuiManager aui_;
    wxSplitterWindow* splitter_ = nullptr;
    CProfileView* profileView_ = nullptr;
    CTilvaneView* mapView_ = nullptr;
    CMainToolBar* mainToolBar_ = nullptr;
    CTrackToolBar* trackToolBar_ = nullptr;
    CPositionToolBar* positionToolBar_ = nullptr;
    CPropertyBar* propertyBar_ = nullptr;
    TrackSectionEditor* trackEditor_ = nullptr;
    CRouteEditOps* ops_ = nullptr;
    CTrackNetwork* network_ = nullptr;
    CRouteData* route_ = nullptr;
    plat::Prompter* prompter_ = nullptr;
    std::unique_ptr<plat::Prompter> ownPrompter_;
    std::vector<wxAcceleratorEntry> accelerators_;
    std::filesystem::path helpFile_;
    HelpOpener helpOpener_;
    bool barStateSaved_ = false;
    bool layoutSaved_ = false;
    bool uiFinished_ = false;
    bool placedAsStored_ = false;
    // The property tree's column is the user's: stored by an earlier run or dragged.
    bool columnChosen_ = false;
    bool created_ = false;
    // The window's rectangle when last neither maximised nor minimised: what a
    // maximised window returns to, and what is stored.
    wxRect normalRect_;
    // The stored place given before the window was first shown, and the inside it had
    // then, until the window manager's frame around it is known (see
    // KeepPlacedSizeUnderTheManagersFrame).
    std::optional<wxRect> placedBeforeShow_;
    std::optional<wxSize> insideWhenPlaced_;
    int splitterHeight_ = 100;
};

}  // namespace tilvane
