// The map view's mapping between world metres (x east, z north, on the Goode plane) and
// client pixels (x right, y down). Every drawing of the editor goes through these three
// functions so that terrain, markers, outlines and picking agree to the pixel.
#pragma once

#include <cstdint>

#include "editor/model/geometry/drect.h"
#include "platform/pixel_rect.h"

namespace tilvane {

struct ViewTransform {
    double metresPerPixel = 8.0;
    double originX = 0;  // screen offset of the world origin, pixels
    double originZ = 0;
    // Pixels; the map view passes its map height here. The map height and the scroll
    // offsets are 64-bit: at the closest zoom a wide route is billions of pixels across.
    std::int64_t windowHeight = 0;
    std::int64_t offsetX = 0;  // scroll offsets, pixels
    std::int64_t offsetZ = 0;

    // A scale that no drawing can use (zero, negative, not a number).
    bool Usable() const { return metresPerPixel > 0 && metresPerPixel < 1e30; }
};

// sx = trunc(x / metresPerPixel + originX - offsetX);
// sy = windowHeight - trunc(z / metresPerPixel + offsetZ + originZ), rounding towards
// zero. Values far outside the screen are held to +-2^30 so that callers can add tile
// sides to them without overflow.
plat::Point WorldPointToScreen(double x, double z, const ViewTransform& view);

// Both corners through WorldPointToScreen, then ordered (left <= right, top <= bottom).
plat::Rect WorldRectToScreen(const DRect& rect, const ViewTransform& view);

// x = (sx + offsetX - originX) * metresPerPixel;
// z = (windowHeight - offsetZ - sy - originZ) * metresPerPixel.
void ScreenPointToWorld(int sx, int sy, const ViewTransform& view, double& x, double& z);

// The pixels across `sizeInTiles` tiles: size * 2048 / metresPerPixel, rounded up when
// its fractional part exceeds 0.001 and down otherwise (683 at 3 m/pixel, not 682).
int TileSidePixels(int sizeInTiles, const ViewTransform& view);

}  // namespace tilvane
