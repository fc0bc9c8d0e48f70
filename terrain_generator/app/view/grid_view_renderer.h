// The terrain generator's view picture: the elevation grid in grey over a blue
// background, the outlines of the displayed route tiles (red, green where a tile
// crosses into another UTM zone) with a cross over each selected tile, and the route's
// markers as green 2 x 2 dots.
//
// The grey level of a sample v is trunc((v - min) / g) with g one 256th of the
// elevation range, held to 0..255; a grid whose range is empty (a flat grid) is black.
// Samples of -32760 and below (empty cells, missing data) leave the background.
#pragma once

#include "platform/pixel_buffer.h"
#include "platform/pixel_rect.h"

namespace ravok {

class CRavok2App;
struct ElevationGrid;

inline constexpr plat::Colour kViewBackground = plat::Rgb(0, 0, 255);
inline constexpr plat::Colour kTileOutline = plat::Rgb(255, 0, 0);
inline constexpr plat::Colour kZoneCrossingOutline = plat::Rgb(0, 255, 0);
inline constexpr plat::Colour kMarkerColour = plat::Rgb(0, 255, 0);

// Samples above this are drawn.
inline constexpr float kLowestDrawnSample = -32760.0f;

// Draws the view's area whose top-left pixel is `origin` (view pixels, scrolled) into
// `target`, which covers that area. With "Show DEM" off nothing at all is drawn and the
// answer is false; the target is then left as it was.
bool DrawGridView(plat::PixelBuffer& target, plat::Point origin, const ElevationGrid& grid,
                  const CRavok2App& app);

}  // namespace ravok
