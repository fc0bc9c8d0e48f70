// The route editor's user settings: view layers, colours, units, paths, the hill-shade
// light and the default texture scale. Read from the profile once at start-up and
// written back once at exit; in between the settings page and the keys change them in
// memory and every drawing reads them from here.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/settings_store.h"

namespace tilvane {

using ColorRef = std::uint32_t;  // 0x00BBGGRR, as the profile stores colours

inline constexpr int kViewLayerSlots = 20;  // slots kept; only the first 11 are used
inline constexpr int kViewLayerCount = 11;
inline constexpr int kColorCount = 14;

// View layer slots.
enum ViewLayer : int {
    kLayerTileBorders = 0,
    kLayerSubtileGrid = 1,
    kLayerSelectedTiles = 2,
    kLayerMarkers = 3,
    kLayerMarkerNames = 4,
    kLayerNodes = 5,
    kLayerTracks = 6,
    kLayerRoads = 7,
    kLayerTerrainTextures = 8,
    kLayerTerrainRelief = 9,
    kLayerWater = 10,
};

// Colour indices.
enum ColorIndex : int {
    kColorTileBorders = 0,
    kColorSelectionBorders = 1,
    kColorMarkerCenters = 2,
    kColorMarkerEdges = 3,
    kColorMarkerText = 4,
    kColorMarkerTextShadows = 5,
    kColorRoads = 6,
    kColorMstsTrack = 7,
    kColorTilvaneTrack = 8,
    kColorCompiledTrack = 9,
    kColorSelectedTrack = 10,
    kColorProjectedTrack = 11,
    kColorBackground = 12,
    kColorWater = 13,
};

extern const std::array<std::string_view, kViewLayerCount> kViewLayerNames;
extern const std::array<int, kViewLayerCount> kDefaultViewLayerShow;
// The names the settings page shows for the colours.
extern const std::array<std::string_view, kColorCount> kColorNames;
extern const std::array<ColorRef, kColorCount> kDefaultColors;

inline constexpr int kDefaultCopyResolution = 11;  // 2^n pixels a patch for 0..10; 11 automatic
inline constexpr double kDefaultSunAzimuth = 2.3561944901865;  // 135 degrees
inline constexpr double kDefaultSunAngle = 0.7853981633955;    // 45 degrees
inline constexpr std::uint32_t kDefaultScaleBits = 0x3F7F0004;   // 0.99609399f
inline constexpr int kDefaultDistanceUnits = 2;                 // metres
inline constexpr int kDefaultAngleUnits = 6;                    // degrees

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
    std::string defaultMstsPath;      // not stored: the registry's MSTS folder
    std::string makeacePath;
    std::string defaultMakeacePath;   // not stored: the MSTS folder's utils/makeace.exe
    std::string tempBaseDirectory;    // not stored: the current folder at start-up
    std::uint8_t expandView = 1;
    std::uint8_t expandColor = 1;
    std::uint8_t expandGeneral = 1;
    int trackEditorEnabled = 0;  // not stored: from the command line
    int distanceUnits = kDefaultDistanceUnits;
    int angleUnits = kDefaultAngleUnits;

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

}  // namespace tilvane
