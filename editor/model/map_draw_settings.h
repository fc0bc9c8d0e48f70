// The part of the editor's settings that the model's drawing reads: which view layers
// are shown and the drawing colours. The map view fills it from the application's
// settings for each paint (MapDrawSettingsFrom), so the model draws without reaching
// into the application object and tests can state exactly what they draw with.
#pragma once

#include <array>

#include "editor/app/tilvane_app_settings.h"
#include "platform/pixel_buffer.h"

namespace tilvane {

struct MapDrawSettings {
    std::array<bool, kViewLayerCount> show{};       // by ViewLayer slot
    std::array<plat::Colour, kColorCount> colors{};  // by ColorIndex, 0x00BBGGRR

    bool Shows(ViewLayer layer) const { return show[std::size_t(layer)]; }
    plat::Colour Color(ColorIndex index) const { return colors[std::size_t(index)]; }
};

inline MapDrawSettings MapDrawSettingsFrom(const CTilvaneAppSettings& settings) {
    MapDrawSettings out;
    for (int i = 0; i < kViewLayerCount; ++i)
        out.show[std::size_t(i)] = settings.viewLayers[std::size_t(i)].show != 0;
    for (int i = 0; i < kColorCount; ++i) out.colors[std::size_t(i)] = settings.colors[std::size_t(i)];
    return out;
}

}  // namespace tilvane
