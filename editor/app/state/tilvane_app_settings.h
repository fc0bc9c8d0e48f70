// The route editor's user settings: view layers, colours, units, paths, the hill-shade
// light and the default texture scale. Read from the profile once at start-up and
// written back once at exit; in between the settings page and the keys change them in
// memory and every drawing reads them from here.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "editor/model/view/map_draw_settings.h"
#include "editor/model/view/map_layers.h"
#include "platform/settings/settings_store.h"

namespace tilvane {

extern const std::array<std::string_view, kViewLayerCount> kViewLayerNames;
extern const std::array<int, kViewLayerCount> kDefaultViewLayerShow;
// The names the settings page shows for the colours.
extern const std::array<std::string_view, kColorCount> kColorNames;
extern const std::array<ColorRef, kColorCount> kDefaultColors;

inline constexpr int kDefaultCopyResolution = 11;  // 2^n pixels a patch for 0..10; 11 automatic
inline constexpr std::uint32_t kDefaultScaleBits = 0x3F7F0004;  // 0.99609399f
inline constexpr int kDefaultDistanceUnits = 2;                 // metres
inline constexpr int kDefaultAngleUnits = 6;                    // degrees

// The key that, besides Alt, starts the map view's texture drags: most window managers
// take Alt with a drag for moving and resizing windows.
inline constexpr int kTextureDragAlt = 0;
inline constexpr int kTextureDragAltOrSuper = 1;
// Where that choice is kept: a key of our own, beside the program's stored values.
inline constexpr std::string_view kOwnSettingsCompany = "MSTS Route Tools";
inline constexpr std::string_view kMapViewSection = "Map View";
inline constexpr std::string_view kTextureDragKeyEntry = "texture drag key";

struct ViewLayerSetting {
    int show = 0;       // 0/1: the layer is drawn
    int tab = 0;        // 0/1: the Tab key toggles it with the others so marked
    std::string label;  // "3 Selected Tiles", "ctrl-1 Water": built at load
};

// "ctrl-" for slots 10 and above, the digit (slot + 1) mod 10, a blank and the name.
std::string ViewLayerLabel(int slot);

float DefaultTextureScale();

class CTilvaneAppSettings {
public:
    // Holds the defaults until Load.
    CTilvaneAppSettings();

    std::array<ViewLayerSetting, kViewLayerSlots> viewLayers;
    std::array<ColorRef, kColorCount> colors;
    int copyResolution = kDefaultCopyResolution;
    double sunAzimuth = kDefaultSunAzimuth;  // radians
    double sunAngle = kDefaultSunAngle;      // radians
    float defaultScale;                      // texture scale of a reset patch transform
    std::string mstsPath;
    std::string defaultMstsPath;  // not stored: the registry's MSTS folder
    std::string makeacePath;
    std::string defaultMakeacePath;  // not stored: the MSTS folder's utils/makeace.exe
    std::string tempBaseDirectory;   // not stored: the current folder at start-up
    std::uint8_t expandView = 1;
    std::uint8_t expandColor = 1;
    std::uint8_t expandGeneral = 1;
    int trackEditorEnabled = 0;  // not stored: from the command line
    int distanceUnits = kDefaultDistanceUnits;
    int angleUnits = kDefaultAngleUnits;
    // kTextureDragAlt or kTextureDragAltOrSuper; stored under kOwnSettingsCompany.
    int textureDragKey = kTextureDragAlt;

    // Missing values, and values of the wrong type or size, take their defaults; the
    // two paths default to what the fields hold when Load is called.
    void Load(const plat::Profile& profile);

    // Writes every stored value, changed or not. Settings that were never loaded are
    // not written, so an early failure at start-up cannot replace the user's settings
    // with defaults. False when nothing was written or a write failed.
    bool Save(plat::Profile& profile) const;

    bool Loaded() const { return loaded_; }

private:
    bool loaded_ = false;
};

// The drawing settings of one paint, taken from the application's settings.
inline MapDrawSettings MapDrawSettingsFrom(const CTilvaneAppSettings& settings) {
    MapDrawSettings out;
    for (int i = 0; i < kViewLayerCount; ++i)
        out.show[std::size_t(i)] = settings.viewLayers[std::size_t(i)].show != 0;
    for (int i = 0; i < kColorCount; ++i)
        out.colors[std::size_t(i)] = settings.colors[std::size_t(i)];
    return out;
}

}  // namespace tilvane
