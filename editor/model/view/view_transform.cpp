#include "editor/model/view/view_transform.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "msts/tile_coord.h"

namespace tilvane {

namespace {

constexpr double kScreenLimit = double(1 << 30);

// trunc() into an int: a huge value (a far zoom, a corrupt position) or NaN would make
// the conversion undefined, so it is held to the limit; NaN lands at 0.
int TruncPixel(double v) {
    if (std::isnan(v)) return 0;
    return int(std::trunc(std::clamp(v, -kScreenLimit, kScreenLimit)));
}

}  // namespace

plat::Point WorldPointToScreen(double x, double z, const ViewTransform& view) {
    const double mpp = view.metresPerPixel;
    // In doubles (exact for the 64-bit map sizes that occur), saturated once at the end.
    const double sx = x / mpp + view.originX - double(view.offsetX);
    const double up = z / mpp + double(view.offsetZ) + view.originZ;
    const double sy = double(view.windowHeight) - (std::isnan(up) ? 0.0 : std::trunc(up));
    return {TruncPixel(sx), TruncPixel(sy)};
}

plat::Rect WorldRectToScreen(const DRect& rect, const ViewTransform& view) {
    const plat::Point a = WorldPointToScreen(rect.x0, rect.y0, view);
    const plat::Point b = WorldPointToScreen(rect.x1, rect.y1, view);
    return plat::Rect{a.x, a.y, b.x, b.y}.Normalized();
}

void ScreenPointToWorld(int sx, int sy, const ViewTransform& view, double& x, double& z) {
    x = (double(sx) + double(view.offsetX) - view.originX) * view.metresPerPixel;
    z = (double(view.windowHeight) - double(view.offsetZ) - sy - view.originZ) *
        view.metresPerPixel;
}

int TileSidePixels(int sizeInTiles, const ViewTransform& view) {
    const double exact = double(sizeInTiles) * msts::kTileSizeMetres / view.metresPerPixel;
    if (!(exact > 0)) return 0;
    const double whole = std::floor(std::min(exact, kScreenLimit));
    const double side = exact - whole > 0.001 ? whole + 1 : whole;
    return int(std::min(side, kScreenLimit));
}

}  // namespace tilvane
