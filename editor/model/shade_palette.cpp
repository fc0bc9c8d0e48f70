/*
 * Builds a 256-entry brightness table for a sun given in radians (azimuth from +z toward +x,
 * elevation toward +y). Entry 0 is a straight-up normal. Entries 1–255 step 12 degrees around
 * rings at the elevations of kRingElevation. Each entry is that normal's dot product with the sun,
 * scaled to 0–255.
 */
#include "editor/model/shade_palette.h"

#include <cmath>
#include <numbers>

#include "editor/model/vec3.h"

namespace tilvane {
namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
// Elevation above the horizon of each ring's normals, degrees.
constexpr double kRingElevation[9] = {85, 80, 72, 64, 55, 45, 35, 25, 15};

std::uint8_t Brightness(const Vec3& normal, const Vec3& sun) {
    const double b = std::trunc(normal.Dot(sun) * 256.0);
    // Shadowed normals and NaN give 0. A full-facing dot of 1.0 gives 256, clamped to 255, while
    // 0.5 gives 128.
    if (!(b > 0)) return 0;
    return b > 255 ? 255 : std::uint8_t(b);
}

}  // namespace

ShadePalette BuildShadePalette(double sunAzimuth, double sunAngle) {
    Vec3 sun{std::cos(sunAngle) * std::sin(sunAzimuth), std::sin(sunAngle),
             std::cos(sunAngle) * std::cos(sunAzimuth)};
    sun.Normalize();
    ShadePalette palette;
    palette.brightness[0] = Brightness(Vec3{0, 1, 0}, sun);
    for (int i = 1; i < 256; ++i) {
        // 255 entries fill eight rings of 30, so the ninth ring (15 degrees) gets only 15 entries,
        // azimuths 0–168 degrees.
        const double e = kRingElevation[(i - 1) / 30] * kDegree;
        const double azimuth = ((i - 1) % 30) * 12 * kDegree;
        Vec3 normal{std::cos(e) * std::sin(azimuth), std::sin(e), std::cos(e) * std::cos(azimuth)};
        normal.Normalize();
        palette.brightness[std::size_t(i)] = Brightness(normal, sun);
    }
    return palette;
}

}  // namespace tilvane
