#include "editor/model/drawing/patch_blitter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "editor/model/heights/shade_palette.h"
#include "editor/model/terrain/terrain_tile.h"
#include "editor/model/textures/texture_mapping.h"

namespace tilvane {

namespace {

// The fourth byte of every pixel written is 0.
constexpr std::uint32_t kColourBits = 0x00FFFFFF;

std::uint32_t Shade(std::uint32_t pixel, unsigned b) {
    const std::uint32_t blue = (pixel & 0xFF) * b / 256;
    const std::uint32_t green = ((pixel >> 8) & 0xFF) * b / 256;
    const std::uint32_t red = ((pixel >> 16) & 0xFF) * b / 256;
    return blue | (green << 8) | (red << 16);
}

// The rows and columns of a patch at (patchX, patchY), w × h, that fall inside the
// bitmap, in patch coordinates.
struct Visible {
    int x0, y0, x1, y1;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
};
Visible VisiblePart(const plat::PixelBuffer& bitmap, int patchX, int patchY, int w, int h) {
    const std::int64_t px = patchX, py = patchY;
    return {int(std::clamp<std::int64_t>(-px, 0, w)), int(std::clamp<std::int64_t>(-py, 0, h)),
            int(std::clamp<std::int64_t>(bitmap.Width() - px, 0, w)),
            int(std::clamp<std::int64_t>(bitmap.Height() - py, 0, h))};
}

// Writes one pixel of the tile bitmap, shaded when relief is on.
struct PixelWriter {
    const ReliefShading& relief;
    std::uint32_t* row = nullptr;
    const std::uint8_t* normalRow = nullptr;
    bool shade = false;

    void StartRow(plat::PixelBuffer& bitmap, int y) {
        row = bitmap.Pixels32() + std::size_t(y) * std::size_t(bitmap.Width());
        if (shade)
            normalRow = relief.normals + std::size_t(relief.rowSample[std::size_t(y)]) *
                                             std::size_t(relief.gridCount);
    }
    void Put(int x, std::uint32_t texel) {
        row[x] =
            shade
                ? Shade(texel,
                        relief.palette->brightness[normalRow[relief.columnSample[std::size_t(x)]]])
                : (texel & kColourBits);
    }
};

}  // namespace

ReliefShading ReliefShading::ForTile(const std::vector<std::uint8_t>& normals, int gridCount,
                                     const ShadePalette* palette, int tileSide,
                                     plat::Point clipOffset, int width, int height) {
    ReliefShading r;
    if (!palette || gridCount < 1 || tileSide < 1 || width < 0 || height < 0 ||
        normals.size() < std::size_t(gridCount) * std::size_t(gridCount))
        return r;
    const double samplesPerPixel = double(gridCount) / tileSide;
    // A clip widened to one pixel, or patches overlapping past the tile's side, would
    // step outside the grid: the indices are held to its last sample.
    auto sample = [&](int pixel, int offset) {
        const double s = std::trunc(samplesPerPixel * (double(pixel) + offset));
        return int(std::clamp(s, 0.0, double(gridCount - 1)));
    };
    r.columnSample.resize(std::size_t(width));
    r.rowSample.resize(std::size_t(height));
    for (int x = 0; x < width; ++x) r.columnSample[std::size_t(x)] = sample(x, clipOffset.x);
    for (int y = 0; y < height; ++y) r.rowSample[std::size_t(y)] = sample(y, clipOffset.y);
    r.enabled = true;
    r.normals = normals.data();
    r.gridCount = gridCount;
    r.palette = palette;
    return r;
}

int RotationCode(double rotation) {
    constexpr double kPi = std::numbers::pi;
    double r = std::remainder(rotation, 2 * kPi);  // [-pi, pi]
    if (r <= -kPi) r += 2 * kPi;
    const double a = std::fabs(r);
    if (a < 0.2 || a > 6.1) return 0;
    if (a > 3.1) return 2;
    if (r < -1.3) return -1;
    return 1;
}

void BlitPatchTexture(const plat::PixelBuffer& scaled, plat::PixelBuffer& tileBitmap, int code,
                      int signX, int signY, int patchX, int patchY, const ReliefShading& relief) {
    const int s = scaled.Width();
    if (s < 1 || scaled.Height() != s) return;
    if ((code == 1 || code == -1) && (signX < 0) != (signY < 0)) {
        signX = -signX;
        signY = -signY;
    }
    const bool mirrorX = signX < 0, mirrorY = signY < 0;
    // Source texel of patch pixel (x, y): (cx + xx·x + xy·y, cy + yx·x + yy·y).
    int cx = 0, xx = 1, xy = 0, cy = 0, yx = 0, yy = 1;
    const int e = s - 1;
    auto set = [&](int a, int b, int c, int d, int f, int g) {
        cx = a, xx = b, xy = c, cy = d, yx = f, yy = g;
    };
    switch (code) {
    case 2:  // a half turn is the same copy with both mirrors flipped
        if (!mirrorX && !mirrorY)
            set(e, -1, 0, e, 0, -1);
        else if (mirrorX && !mirrorY)
            set(0, 1, 0, e, 0, -1);
        else if (!mirrorX && mirrorY)
            set(e, -1, 0, 0, 0, 1);
        else
            set(0, 1, 0, 0, 0, 1);
        break;
    case 1:
        if (!mirrorX && !mirrorY)
            set(e, 0, -1, 0, 1, 0);  // (s-1-y, x)
        else if (mirrorX && mirrorY)
            set(0, 0, 1, e, -1, 0);  // (y, s-1-x)
        else if (mirrorX)
            set(0, 0, 1, 0, 1, 0);  // (y, x)
        else
            set(e, 0, -1, e, -1, 0);  // (s-1-y, s-1-x)
        break;
    case -1:
        if (!mirrorX && !mirrorY)
            set(0, 0, 1, e, -1, 0);  // (y, s-1-x)
        else if (mirrorX && mirrorY)
            set(e, 0, -1, 0, 1, 0);  // (s-1-y, x)
        else if (mirrorX)
            set(e, 0, -1, e, -1, 0);  // (s-1-y, s-1-x)
        else
            set(0, 0, 1, 0, 1, 0);  // (y, x)
        break;
    default:
        set(mirrorX ? e : 0, mirrorX ? -1 : 1, 0, mirrorY ? e : 0, 0, mirrorY ? -1 : 1);
        break;
    }
    const Visible v = VisiblePart(tileBitmap, patchX, patchY, s, s);
    if (v.Empty()) return;
    const std::uint32_t* src = scaled.Pixels32();
    PixelWriter out{relief};
    out.shade = relief.enabled;
    for (int y = v.y0; y < v.y1; ++y) {
        out.StartRow(tileBitmap, patchY + y);
        for (int x = v.x0; x < v.x1; ++x) {
            const int col = cx + xx * x + xy * y, row = cy + yx * x + yy * y;
            out.Put(patchX + x, src[std::size_t(row) * std::size_t(s) + std::size_t(col)]);
        }
    }
}

void BlitPatchTextureMapped(const plat::PixelBuffer& texture, plat::PixelBuffer& tileBitmap,
                            int patchWidth, int patchHeight, int patchX, int patchY,
                            const TerrainPatch& patch, const ReliefShading& relief) {
    const int w = texture.Width(), h = texture.Height();
    if (w < 1 || h < 1 || patchWidth < 1 || patchHeight < 1) return;
    const Visible v = VisiblePart(tileBitmap, patchX, patchY, patchWidth, patchHeight);
    if (v.Empty()) return;
    const double m00 = TexEntry(patch.matrix, 0, 0), m01 = TexEntry(patch.matrix, 0, 1);
    const double m10 = TexEntry(patch.matrix, 1, 0), m11 = TexEntry(patch.matrix, 1, 1);
    // The texel under a texture coordinate: its fraction, made non-negative, scaled to
    // the side. Pixel corners fall on texel edges, where rounding would pick the texel
    // before (10.999... for 11): a millionth of a texel puts them on the texel they
    // start. A fraction that rounds up to exactly 1 (a tiny negative remainder plus 1), or
    // a coordinate that is no number, would leave the texture: held inside.
    auto texel = [](double coord, int side) {
        const double f = coord - std::floor(coord);
        const double t = std::floor(f * side + 1e-6);
        return t >= 0 && t < side ? int(t) : (t >= side ? side - 1 : 0);
    };
    const std::uint32_t* src = texture.Pixels32();
    PixelWriter out{relief};
    out.shade = relief.enabled;
    for (int y = v.y0; y < v.y1; ++y) {
        out.StartRow(tileBitmap, patchY + y);
        // The patch's own coordinates run 0 to 16 across it; a pixel takes the texel
        // under its top-left corner.
        const double pv = double(y) / patchHeight * 16;
        for (int x = v.x0; x < v.x1; ++x) {
            const double pu = double(x) / patchWidth * 16;
            const int col = texel(patch.u + m00 * pu + m01 * pv, w);
            const int row = texel(patch.v + m10 * pu + m11 * pv, h);
            out.Put(patchX + x, src[std::size_t(row) * std::size_t(w) + std::size_t(col)]);
        }
    }
}

}  // namespace tilvane
