#include "editor/model/heights/shade_palette.h"

#include <cmath>
#include <numbers>

#include "editor/model/geometry/vec3.h"

namespace tilvane {
namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
// Elevation above the horizon of each ring's normals, degrees.
constexpr double kRingElevation[9] = {85, 80, 72, 64, 55, 45, 35, 25, 15};

std::uint8_t Brightness(const Vec3& normal, const Vec3& sun) {
    const double b = std::trunc(normal.Dot(sun) * 256.0);
    if (!(b > 0)) return 0;
    return b > 255 ? 255 : std::uint8_t(b);
}

}  // namespace

ShadePalette BuildShadePalette(double sunAzimuth, double sunAngle) {
    Vec3 sun{std::cos(sunAngle) * std::sin(sunAzimuth), std::sin(sunAngle),
             std::cos(sunAngle) * std::cos(sunAzimuth)};
    sun.Normalize();
    ShadePalette palette;
    for (int i = 0; i < 256; ++i)
        palette.brightness[std::size_t(i)] = Brightness(ShadePaletteNormal(i), sun);
    return palette;
}

Vec3 ShadePaletteNormal(int index) {
    if (index <= 0 || index > 255) return Vec3{0, 1, 0};
    const double e = kRingElevation[(index - 1) / 30] * kDegree;
    const double azimuth = ((index - 1) % 30) * 12 * kDegree;
    Vec3 normal{std::cos(e) * std::sin(azimuth), std::sin(e), std::cos(e) * std::cos(azimuth)};
    normal.Normalize();
    return normal;
}

// On one ring the entry nearest a direction is the one nearest its azimuth, so each
// ring is asked only for the two entries either side of it; the last ring holds only
// 15 entries (0° to 168°) and is asked whole. Every candidate is measured by the angle
// itself, so the answer is the nearest of all 256 entries.
int NearestShadeIndex(const Vec3& normal) {
    Vec3 n = normal;
    n.Normalize();
    double azimuth = std::atan2(n.x, n.z) / kDegree;
    if (!std::isfinite(azimuth) || !std::isfinite(n.y)) return 0;
    if (azimuth < 0) azimuth += 360;
    int best = 0;
    double bestDot = n.Dot(ShadePaletteNormal(0));
    const auto consider = [&](int index) {
        const double dot = n.Dot(ShadePaletteNormal(index));
        if (dot > bestDot || (dot == bestDot && index < best)) {
            best = index;
            bestDot = dot;
        }
    };
    const int below = int(azimuth / 12) % 30;
    for (int ring = 0; ring < 8; ++ring) {
        consider(1 + ring * 30 + below);
        consider(1 + ring * 30 + (below + 1) % 30);
    }
    for (int index = 241; index < 256; ++index) consider(index);
    return best;
}

}  // namespace tilvane
