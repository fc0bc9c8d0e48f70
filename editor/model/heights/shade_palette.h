// The hill-shade palette: 256 grey levels, one per surface-normal index of the "_n.raw"
// files, lit by the sun of the settings. Entry 0 is level ground; entries 1..255 lie on
// nine rings of 30 directions (12° apart), the rings tilted 5°, 10°, 18°, 26°, 35°,
// 45°, 55°, 65° and 75° from the vertical.
#pragma once

#include <array>
#include <cstdint>

#include "editor/model/geometry/vec3.h"
#include "platform/pixel_buffer.h"

namespace tilvane {

struct ShadePalette {
    std::array<std::uint8_t, 256> brightness{};

    // The entry as a grey colour.
    plat::Colour Colour(int index) const {
        const std::uint8_t b = brightness[std::size_t(index) & 0xFF];
        return plat::Rgb(b, b, b);
    }
};

// The sun at altitude `sunAngle` above the horizon and azimuth `sunAzimuth` (radians, 0
// north, turning east).
ShadePalette BuildShadePalette(double sunAzimuth, double sunAngle);

// The surface normal an index stands for: unit length, x east, y up, z north.
Vec3 ShadePaletteNormal(int index);

// The index whose normal makes the smallest angle with `normal` (any length, not zero);
// of equally near entries the lowest index.
int NearestShadeIndex(const Vec3& normal);

}  // namespace tilvane
