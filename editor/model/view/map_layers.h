// The map's view layers and drawing colours (the slots the settings keep them in) and
// the hill-shade light's default. The model draws by these; the application stores and
// edits their values.
#pragma once

#include <cstdint>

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

// The hill-shade light until the user moves it.
inline constexpr double kDefaultSunAzimuth = 2.3561944901865;  // 135 degrees
inline constexpr double kDefaultSunAngle = 0.7853981633955;    // 45 degrees

}  // namespace tilvane
