// A map view for tests of track drawing: a pixel buffer with its canvas, a view
// transform that puts a chosen world point at the buffer's centre, and the world
// rectangle the map view would pass to the pieces (the buffer one pixel larger), with
// small queries over the drawn pixels.
#pragma once

#include <algorithm>
#include <vector>

#include "editor/model/geometry/drect.h"
#include "editor/model/view/view_transform.h"
#include "platform/canvas.h"
#include "platform/pixel_buffer.h"

namespace test_support {

inline constexpr plat::Colour kBackground = plat::Rgb(255, 255, 255);

struct PlanView {
    plat::PixelBuffer buffer;
    plat::Canvas dc;
    tilvane::ViewTransform view;
    tilvane::DRect viewRect;

    PlanView(double centreX, double centreZ, double metresPerPixel, int width = 400,
             int height = 300)
        : buffer(width, height), dc(buffer) {
        buffer.Fill(kBackground);
        view.metresPerPixel = metresPerPixel;
        view.windowHeight = height;
        view.originX = width / 2.0 - centreX / metresPerPixel;
        view.originZ = height / 2.0 - centreZ / metresPerPixel;
        double x0, z0, x1, z1;
        tilvane::ScreenPointToWorld(-1, height + 1, view, x0, z0);
        tilvane::ScreenPointToWorld(width + 1, -1, view, x1, z1);
        tilvane::DRect::Set(viewRect, x0, z0, x1, z1);
        viewRect.Normalize();
    }

    std::vector<plat::Point> PixelsOf(plat::Colour c) const {
        std::vector<plat::Point> out;
        for (int y = 0; y < buffer.Height(); ++y)
            for (int x = 0; x < buffer.Width(); ++x)
                if (buffer.GetPixel(x, y) == c) out.push_back({x, y});
        return out;
    }
    int Count(plat::Colour c) const { return int(PixelsOf(c).size()); }
    // Pixels that are not the background.
    int Drawn() const { return buffer.Width() * buffer.Height() - Count(kBackground); }
};

}  // namespace test_support
