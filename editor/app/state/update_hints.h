// The editor's document update hints: what a view is told changed. The numbers are the
// program's own; the views' OnUpdate handlers decide what each means for them.
#pragma once

namespace tilvane {

inline constexpr int kHintRepaintAll = 0;
inline constexpr int HintTerrainSetChanged = 10;
inline constexpr int kHintRepaintHover = 12;    // sent by the map view to itself
inline constexpr int HintInvalidateRect = 13;   // the object is a client rectangle
inline constexpr int HintForwardKeyToMap = 14;  // the object is a key code
inline constexpr int HintBackgroundChanged = 15;
inline constexpr int HintJumpTo = 16;  // the object, when any, is latitude and longitude
inline constexpr int HintPaletteChanged = 30;
inline constexpr int kHintRepaintPaletteCell = 31;  // sent by the palette to itself
inline constexpr int HintForwardKeyToPalette = 32;  // the object is a key code

}  // namespace tilvane
