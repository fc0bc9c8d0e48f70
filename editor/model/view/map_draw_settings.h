// The part of the editor's settings that the model's drawing reads: which view layers
// are shown and the drawing colours. The map view fills it from the application's
// settings for each paint (MapDrawSettingsFrom, beside those settings), so the model
// draws without reaching into the application and tests state exactly what they draw.
#pragma once

#include <array>

#include "editor/model/view/map_layers.h"
#include "platform/pixel_buffer.h"

namespace tilvane {

struct MapDrawSettings {
    std::array<bool, kViewLayerCount> show{};        // by ViewLayer slot
    std::array<plat::Colour, kColorCount> colors{};  // by ColorIndex, 0x00BBGGRR

    bool Shows(ViewLayer layer) const { return show[std::size_t(layer)]; }
    plat::Colour Color(ColorIndex index) const { return colors[std::size_t(index)]; }
};

}  // namespace tilvane
