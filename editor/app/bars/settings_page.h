// The settings page of the property bar ("Tilvane" tab): builds the program settings
// as rows of the property tree and applies each value the user commits straight into
// the application's settings. Display-free: the page works on the tree model, and what
// it needs of the program around it (repaints, the shading palette, messages, the
// track-section tables) it asks of a SettingsPageHost.
#pragma once

#include <string>
#include <string_view>

#include "editor/app/state/tilvane_app_settings.h"
#include "editor/app/state/update_hints.h"
#include "editor/property_tree/property_tree.h"

namespace tilvane {

class CPropertyItem;

// Row ids of the settings page.
namespace settings_row {
inline constexpr int kGeneral = 349;
inline constexpr int kCopyResolution = 330;
inline constexpr int kSunAzimuth = 331;
inline constexpr int kSunAngle = 332;
inline constexpr int kDefaultScale = 333;
inline constexpr int kMstsPath = 334;
inline constexpr int kMakeacePath = 335;
inline constexpr int kDistanceUnits = 336;
inline constexpr int kAngleUnits = 337;
// Our own row: the key besides Alt that starts a texture drag.
inline constexpr int kTextureDragKey = 338;
inline constexpr int kView = 348;
inline constexpr int kFirstLayer = 310;  // 310 ... 320: view layers 0 ... 10
inline constexpr int kColor = 347;
inline constexpr int kFirstColor = 350;  // 350 ... 363: colours 0 ... 13
inline constexpr int kBackground = 362;
}  // namespace settings_row

// The page's messages.
inline constexpr std::string_view kMstsPathLockedMessage =
    "MSTS Installation Path cannot be changed while a route is loaded in Tilvane";
inline constexpr std::string_view kMstsDefaultUsedMessage =
    "Tilvane could not locate MSTS in designated location.\n The default installation will be "
    "used.";
inline constexpr std::string_view kMstsNotFoundMessage =
    "Tilvane could not locate MSTS.\n The MSTS installation location must be set in Tilvane "
    "Properties\n before a route may be edited.";

class SettingsPageHost {
public:
    virtual ~SettingsPageHost() = default;
    // All views of the document, with the hint.
    virtual void UpdateAllViews(int hint) = 0;
    // The document rebuilds its hill-shade palette from the sun's settings.
    virtual void BuildShadePalette() = 0;
    virtual bool RouteLoaded() const = 0;
    // A plain message box with an OK button.
    virtual void ShowMessage(std::string_view text) = 0;
    // The global track-section and track-shape tables are freed and read again from the
    // MSTS folder, the shape list refilled and the chosen shape reset.
    virtual void ReloadTrackTables() = 0;
};

// Empties the tree and builds the three categories with their rows, in page order,
// values from the settings.
void BuildSettingsPage(CPropertyTreeCtrl& tree, const CTilvaneAppSettings& settings);

// Whether the tree holds the settings page (its Copy Resolution row).
bool IsSettingsPageShown(const CPropertyTreeCtrl& tree);

// The map view toggles layers with keys: only the "Show" boxes of the layer rows are
// set again, everything else keeps its state.
void RefreshSettingsPageLayers(CPropertyTreeCtrl& tree, const CTilvaneAppSettings& settings);

// A committed row: stores its value in the settings, as the row says, then repaints
// all views. Rows of another page are ignored.
void ApplySettingsRow(CPropertyItem& item, CTilvaneAppSettings& settings, SettingsPageHost& host);

// The expansion of a category changes: its remembered flag flips.
void OnSettingsCategoryExpanding(int id, CTilvaneAppSettings& settings);

// The folder of a chosen file, cut at its last separator; empty when the path has no
// separator or only a leading one.
std::string FolderOfChosenFile(std::string_view path);

// Whether the folder holds the MSTS program train.exe (its name in any case).
bool FolderHoldsTrainExe(std::string_view folder);

}  // namespace tilvane
