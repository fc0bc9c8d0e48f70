/*
 * Keeps the main window's menu bar, tool bar and command prompts as constant tables and hands them
 * out read-only. kMenu lists every menu item in display order, each naming its popup by title; the
 * entries of one popup sit next to each other in the order the popups appear. The same Select and
 * Deselect all Route Tiles ids appear under both terrain menus, so both items send one command.
 * The single "Recent File" entry holds the place of the recent-file list. kTools names the
 * tool-bar buttons by command id only. kPrompts pairs ids with prompt texts, which CommandPrompt
 * finds by linear search.
 */
#include "terrain_generator/app/wx/menu_resource.h"

#include "terrain_generator/app/state/command_ids.h"

namespace ravok {

namespace {

using K = ItemKind;

// The long runs of blanks line the step numbers up; they are part of the texts.
constexpr MenuItemEntry kMenu[] = {
    {"&File", "&Open...\tCtrl+O", ids::kFileOpen, K::Normal, false},
    {"&File", "&Merge DEM ...", ids::kMergeDem, K::Normal, false},
    {"&File", "&Save As...", ids::kSaveAs, K::Normal, false},
    {"&File", nullptr, 0, K::Separator, false},
    {"&File", "Select Route...", ids::kSelectRoute, K::Normal, false},
    {"&File", "Refresh Route Tiles", ids::kRefreshRouteTiles, K::Normal, false},
    {"&File", nullptr, 0, K::Separator, false},
    {"&File", "Recent File", ids::kFileMru1, K::Normal, false},
    {"&File", nullptr, 0, K::Separator, false},
    {"&File", "E&xit", ids::kAppExit, K::Normal, false},
    {"&File", nullptr, 0, K::Separator, false},
    {"&Options", "Ravok &Options", ids::kOptions, K::Normal, false},
    {"&Standard Terrain", "Show Standard Terrain Tiles", ids::kShowStandardTiles, K::Check, true},
    {"&Standard Terrain", "Select all Route Tiles", ids::kSelectAllRouteTiles, K::Normal, false},
    {"&Standard Terrain", "Deselect all Route Tiles", ids::kDeselectAllRouteTiles, K::Normal,
     false},
    {"&Standard Terrain", nullptr, 0, K::Separator, false},
    {"&Standard Terrain", "Create Route Terrain", ids::kCreateRouteTerrain, K::Normal, false},
    {"&Standard Terrain", nullptr, 0, K::Separator, false},
    {"&Standard Terrain", "Create Terrain to Specified Directory", ids::kCreateTerrainToDirectory,
     K::Normal, false},
    {"&Distant Mountains Terrain", "Show Distant Mountain Terrain Tiles",
     ids::kShowDistantMountainTiles, K::Check, false},
    {"&Distant Mountains Terrain", "Select all Route Tiles", ids::kSelectAllRouteTiles, K::Normal,
     false},
    {"&Distant Mountains Terrain", "Deselect all Route Tiles", ids::kDeselectAllRouteTiles,
     K::Normal, false},
    {"&Distant Mountains Terrain", nullptr, 0, K::Separator, false},
    {"&Distant Mountains Terrain",
     "Select Temporary Route                                  -Step 0", ids::kSelectTemporaryRoute,
     K::Normal, false},
    {"&Distant Mountains Terrain",
     "Prepare Route                                                 - Step 1", ids::kPrepareRoute,
     K::Normal, false},
    {"&Distant Mountains Terrain", "Create Distant Mountain Terrain                     - Step 3",
     ids::kCreateDistantMountainTerrain, K::Normal, false},
    {"&Distant Mountains Terrain", "Copy DM Tiles back to Route                           - Step 5",
     ids::kCopyDmTilesBack, K::Normal, false},
    {"&Distant Mountains Terrain", nullptr, 0, K::Separator, false},
    {"&Distant Mountains Terrain", "Create Distant Mountain Terrain to Specified Directory",
     ids::kCreateDmTerrainToDirectory, K::Normal, false},
    {"&Distant Mountains Terrain", "Clone DM Terrain from Std Terrain              -alt Step 3",
     ids::kCloneDmTerrain, K::Normal, false},
    {"&Distant Mountains Terrain", nullptr, 0, K::Separator, false},
    {"&View", "&Toolbar", ids::kViewToolbar, K::Check, true},
    {"&View", "&Status Bar", ids::kViewStatusBar, K::Check, true},
    {"&View", "Show DEM", ids::kShowDem, K::Check, true},
    {"&View", "Show Markers", ids::kShowMarkers, K::Check, true},
    {"&Utilities", "Check if Route is Created by RAVOK", ids::kCheckRoute, K::Normal, false},
    {"&Utilities", "Create USAPhotoMaps Markers", ids::kCreateUsaPhotoMapsMarkers, K::Normal,
     false},
    {"&Utilities", "Offset Markers", ids::kOffsetMarkers, K::Normal, false},
    {"&Help", "Help Topics", ids::kHelpTopics, K::Normal, false},
    {"&Help", "&About RAVOK...", ids::kAppAbout, K::Normal, false},
};

// The buttons in their order on the bar, where 0 with Separator marks a gap. The tile-select and
// zoom tools and the two show-tiles buttons are Check buttons, so they can show a pressed state. A
// button has no text of its own; its tool tip is the part of its prompt after "\n".
constexpr ToolButtonEntry kTools[] = {
    {ids::kFileOpen, K::Normal},
    {ids::kMergeDem, K::Normal},
    {ids::kSaveAs, K::Normal},
    {0, K::Separator},
    {ids::kTileSelectTool, K::Check},
    {ids::kZoomTool, K::Check},
    {0, K::Separator},
    {ids::kShowStandardTiles, K::Check},
    {ids::kShowDistantMountainTiles, K::Check},
    {ids::kSelectAllRouteTiles, K::Normal},
    {ids::kDeselectAllRouteTiles, K::Normal},
    {0, K::Separator},
    {ids::kAppAbout, K::Normal},
};

// One command's prompt. For kZoomTool, "Zoom the DEM view in/out\nZoom" gives the status-bar
// prompt "Zoom the DEM view in/out" and the tool tip "Zoom". Texts with no "\n", such as those of
// kHelpTopics and kFileMru1, have a prompt and no tool tip.
struct Prompt {
    int command;
    // Points at a string literal, so the pointer CommandPrompt returns stays valid for the whole
    // run.
    const char* text;
};

// Each named id appears once, so the order does not affect lookup. Commands that are in the menu
// but not listed here, such as kOptions, kShowDem, kShowMarkers or kCloneDmTerrain, have no
// prompt. kFileNew has a prompt although the menu has no New item.
constexpr Prompt kPrompts[] = {
    // The "/n" of this one is in the program's string table as it is.
    {ids::kCreateTerrainToDirectory,
     "Create terrain in a user specified directory/nCreate Terrain to Specified Directory"},
    {ids::kZoomTool, "Zoom the DEM view in/out\nZoom"},
    {ids::kTileSelectTool, "Tile selection tool\nTile Select"},
    {ids::kSelectRoute, "Select the MSTS Route to update\nSelect Route"},
    {ids::kCreateRouteTerrain, "Create terrain on selected route tiles\nCreate Route Terrain"},
    {ids::kSelectAllRouteTiles,
     "Select all tiles in route for terrain creation\nSelect all Route Tiles"},
    {ids::kDeselectAllRouteTiles, "Deselect all tiles in route\nDeselect all Route Tiles"},
    {ids::kPrepareRoute, "Copy and configure route files for Distant Mountains\nPrepare Route"},
    {ids::kCreateDistantMountainTerrain,
     "Create Distant Mountain terrain on selected DM tiles\nCreate Distant Mountain Terrain"},
    {ids::kCopyDmTilesBack,
     "Copy Distant Mountain tiles from temporary route back to route\nCopy DM Tiles back to Route"},
    {ids::kCreateDmTerrainToDirectory,
     "Create Distant Mountain terrain in a user specified directory\nCreate Distant Mountain "
     "Terrain to Specified Directory"},
    {ids::kShowStandardTiles,
     "Show Standard Terrain Tiles for Selection\nShow Standard Terrain Tiles"},
    {ids::kShowDistantMountainTiles,
     "Show Distant Mountain Terrain Tiles for Selection\nShow Distant Mountain Terrain Tiles"},
    {ids::kRefreshRouteTiles, "Refresh list of tiles in selected route\nRefresh Route Tiles"},
    {ids::kSaveAs, "Save the DEM with a new name\nSave As"},
    {ids::kMergeDem, "Merge loaded DEM with a new DEM\nMerge DEM"},
    {ids::kCheckRoute,
     "Check a specified route to see if the route terrain was created with RAVOK\nCheck if Route "
     "is Created by RAVOK"},
    {ids::kHelpTopics, "List Help Topics"},
    {ids::kFileOpen, "Open an existing DEM\nOpen"},
    // The framework's standard prompts.
    {ids::kFileNew, "Create a new document\nNew"},
    {ids::kFileMru1, "Open this document"},
    {ids::kAppAbout, "Display program information, version number and copyright\nAbout"},
    {ids::kAppExit, "Quit the application; prompts to save documents\nExit"},
    {ids::kViewToolbar, "Show or hide the toolbar\nToggle ToolBar"},
    {ids::kViewStatusBar, "Show or hide the status bar\nToggle StatusBar"},
};

}  // namespace

// A span over the static table, valid for the program's life; its entries come in display order.
std::span<const MenuItemEntry> MainMenuItems() {
    return kMenu;
}
// As MainMenuItems, over the tool-bar table.
std::span<const ToolButtonEntry> MainToolBarButtons() {
    return kTools;
}

// Returns the first entry whose id matches. With 25 entries, a plain scan costs little.
const char* CommandPrompt(int command) {
    for (const Prompt& p : kPrompts)
        if (p.command == command) return p.text;
    // Callers must handle null, for example for kOptions or kSelectTemporaryRoute.
    return nullptr;
}

}  // namespace ravok
