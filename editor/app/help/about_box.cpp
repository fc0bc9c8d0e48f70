/*
 * Paints the About picture column by column. Each column gets a far and a near ridge row from
 * Ridge, and each pixel in it takes the valley, near-hill, snow, rock or sky colour by where it
 * lies against those rows, with Mix shading the hills and sky. A Canvas over the same buffer then
 * draws the track band and the program's name on top of the finished landscape.
 */
#include "editor/app/help/about_box.h"

#include <algorithm>
#include <cmath>

#include "platform/canvas.h"

namespace tilvane {
namespace {

// Blends each channel from a towards b and rounds to the nearest value. The fraction is clamped
// first, so values outside 0 to 1 give an end colour; t = 0.5 between 0 and 200 gives 100.
plat::Colour Mix(plat::Colour a, plat::Colour b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    auto channel = [t](std::uint8_t x, std::uint8_t y) {
        return std::uint8_t(std::lround(x + (y - x) * t));
    };
    return plat::Rgb(channel(plat::GetRValue(a), plat::GetRValue(b)),
                     channel(plat::GetGValue(a), plat::GetGValue(b)),
                     channel(plat::GetBValue(a), plat::GetBValue(b)));
}

// Height of a ridge line above the picture's bottom, as a fraction of its height.
double Ridge(double u, double base, double phase) {
    // Three sines of rising frequency and falling amplitude sum to at most 0.22, so the line stays
    // within base plus or minus 0.22. The phase sets the far and near ridges apart.
    return base + 0.12 * std::sin(u * 7.0 + phase) + 0.07 * std::sin(u * 17.0 + 2 * phase) +
           0.03 * std::sin(u * 41.0 + 3 * phase);
}

}  // namespace

void DrawAboutPicture(plat::PixelBuffer& picture) {
    const int w = picture.Width(), h = picture.Height();
    // An empty buffer is left untouched.
    if (w <= 0 || h <= 0) return;
    const plat::Colour skyTop = plat::Rgb(70, 120, 200), skyLow = plat::Rgb(200, 225, 245);
    const plat::Colour farRock = plat::Rgb(120, 130, 150), snow = plat::Rgb(245, 245, 250);
    const plat::Colour nearHill = plat::Rgb(70, 120, 60), valley = plat::Rgb(110, 160, 70);
    // The bottom fifth is flat valley; for h = 100 it starts at row 80.
    const int valleyTop = h * 4 / 5;
    for (int x = 0; x < w; ++x) {
        const double u = double(x) / w;
        // Ridge measures up from the bottom, so subtracting from h turns it into a row counted
        // from the top. The near ridge samples u * 0.7 for broader hills.
        const int farLine = h - int(Ridge(u, 0.62, 0.4) * h);
        const int nearLine = h - int(Ridge(u * 0.7, 0.38, 2.1) * h);
        for (int y = 0; y < h; ++y) {
            plat::Colour c;
            // The order of the tests sets what hides what: the valley covers the near hills, and
            // the near hills cover the far rock and the sky.
            if (y >= valleyTop)
                c = valley;
            else if (y >= nearLine)
                c = Mix(nearHill, valley, double(y - nearLine) / std::max(1, valleyTop - nearLine));
            else if (y >= farLine)
                c = y < farLine + h / 14 ? snow : farRock;
            else
                c = Mix(skyTop, skyLow, double(y) / std::max(1, farLine));
            picture.SetPixel(x, y, c);
        }
    }
    // The track: ballast, sleepers and two rails across the valley floor.
    plat::Canvas dc(picture);
    // The track runs along the middle of the valley band; for h = 100 it lies at row 90.
    const int railY = valleyTop + (h - valleyTop) / 2;
    dc.FillRect({0, railY - 3, w, railY + 4}, plat::Rgb(150, 140, 125));
    // Sleepers every 6 pixels, drawn over the ballast and under the rails.
    for (int x = 2; x < w; x += 6)
        dc.FillRect({x, railY - 3, x + 3, railY + 4}, plat::Rgb(90, 60, 40));
    dc.FillRect({0, railY - 2, w, railY - 1}, plat::Rgb(60, 60, 60));
    dc.FillRect({0, railY + 2, w, railY + 3}, plat::Rgb(60, 60, 60));
    dc.SetTransparentText(true);
    dc.SetTextColour(plat::Rgb(255, 255, 255));
    dc.TextOut({8, 6}, "Tilvane");
}

}  // namespace tilvane
