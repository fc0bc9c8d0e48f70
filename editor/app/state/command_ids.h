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

// The map view's commands (its context menus, its keys and the Edit menu's bitmap
// entries); 165 becomes the switch-shape submenu, whose items take 2024 onwards.
inline constexpr int kPlaceTangent = 156;
inline constexpr int kPlaceCurve = 158;
inline constexpr int kDeletePiece = 161;
inline constexpr int kPlaceSpline = 162;
inline constexpr int kAddControlPoint = 163;
inline constexpr int kPlaceAutoslideSwitch = 165;
inline constexpr int kPlaceMstsTrack = 170;
inline constexpr int kToggle = 171;
inline constexpr int kPlaceParallelTrack = 173;
inline constexpr int kReproject = 174;
inline constexpr int kSetEndpoint = 175;
inline constexpr int kAddAceToPalette = 187;
inline constexpr int kAssignSelectedAce = 188;
inline constexpr int kRotate90 = 189;
inline constexpr int kRotate180 = 190;
inline constexpr int kRotate270 = 191;
inline constexpr int kMirrorHorizontal = 192;
inline constexpr int kMirrorVertical = 193;
inline constexpr int kResetTransformation = 194;
inline constexpr int kAddAllAcesToPalette = 197;
inline constexpr int kAssignKeepOrientation = 202;
inline constexpr int kRandomize = 203;
inline constexpr int kBitmapCopyView = 204;
inline constexpr int kBitmapPaste = 213;
inline constexpr int kFirstSwitchShape = 2024;
inline constexpr int kLastSwitchShape = 3023;

// Status bar panes
inline constexpr int kIndicatorCaps = 59137;
inline constexpr int kIndicatorNum = 59138;
inline constexpr int kIndicatorScrl = 59139;

}  // namespace tilvane::ids
