// The editor's command and control ids. They keep the program's own numbers, which are
// also the ids of the wx menu items and tool buttons, so a command is the same number
// from the menu to the handler that the router finds.
#pragma once

namespace tilvane::ids {

// Framework commands
inline constexpr int kFileNew = 57600;  // "&New Edit Session\tCtrl+N"
inline constexpr int kEditCopy = 57634;
inline constexpr int kEditPaste = 57637;
inline constexpr int kAppAbout = 57664;  // "&About Tilvane..."
inline constexpr int kAppExit = 57665;
inline constexpr int kHelpTopics = 57667;
inline constexpr int kContextHelp = 57669;
inline constexpr int kHelp = 57670;
inline constexpr int kDefaultHelp = 57671;

// The editor's own commands
inline constexpr int kInsertAceTexture = 136;
inline constexpr int kStandardTerrain = 145;
inline constexpr int kDistantMountainTerrain = 146;
inline constexpr int kWayforgeEditor = 148;
inline constexpr int kTilvaneEditor = 149;
inline constexpr int kSaveRouteEdits = 196;
inline constexpr int kBitmapCopyTextures = 201;
inline constexpr int kSummer = 205;
inline constexpr int kSnow = 206;
inline constexpr int kRouteStats = 207;
inline constexpr int kPropertyBar = 214;

// Status bar panes
inline constexpr int kIndicatorCaps = 59137;
inline constexpr int kIndicatorNum = 59138;
inline constexpr int kIndicatorScrl = 59139;

}  // namespace tilvane::ids
