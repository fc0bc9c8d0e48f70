// The terrain generator's command ids. They keep the program's own numbers; the wx
// layer turns them into menu ids (platform/wx/wx_command_ids.h), so handlers see these.
#pragma once

namespace ravok::ids {

// Framework commands
inline constexpr int kFileNew = 57600;
inline constexpr int kFileOpen = 57601;
inline constexpr int kFileMru1 = 57616;  // "Recent File"
inline constexpr int kAppAbout = 57664;  // "&About RAVOK..."
inline constexpr int kAppExit = 57665;
inline constexpr int kViewToolbar = 59392;
inline constexpr int kViewStatusBar = 59393;

// The program's own commands
inline constexpr int kOptions = 32771;
inline constexpr int kShowDem = 32772;
inline constexpr int kCreateTerrainToDirectory = 32773;
inline constexpr int kZoomTool = 32777;
inline constexpr int kTileSelectTool = 32778;
inline constexpr int kSelectRoute = 32779;
inline constexpr int kCreateRouteTerrain = 32781;
inline constexpr int kSelectAllRouteTiles = 32783;
inline constexpr int kDeselectAllRouteTiles = 32787;
inline constexpr int kPrepareRoute = 32788;
inline constexpr int kCreateDistantMountainTerrain = 32789;
inline constexpr int kCopyDmTilesBack = 32790;
inline constexpr int kCreateDmTerrainToDirectory = 32791;
inline constexpr int kShowStandardTiles = 32792;
inline constexpr int kShowDistantMountainTiles = 32793;
inline constexpr int kRefreshRouteTiles = 32797;
inline constexpr int kSaveAs = 32798;
inline constexpr int kMergeDem = 32799;
inline constexpr int kCheckRoute = 32802;
inline constexpr int kHelpTopics = 32803;
inline constexpr int kShowMarkers = 32805;
inline constexpr int kCloneDmTerrain = 32807;
inline constexpr int kCreateUsaPhotoMapsMarkers = 32808;
inline constexpr int kSelectTemporaryRoute = 32809;
inline constexpr int kOffsetMarkers = 32810;

// Status bar panes
inline constexpr int kIndicatorCaps = 59137;
inline constexpr int kIndicatorNum = 59138;
inline constexpr int kIndicatorScrl = 59139;

}  // namespace ravok::ids
