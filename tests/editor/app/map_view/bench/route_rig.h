// The map view benchmarks' rig: the controller over a document that holds a generated
// route of the given size, with the editor's default layers.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "editor/app/state/tilvane_app_settings.h"
#include "tests/editor/app/map_view/map_view_test_support.h"
#include "tests/editor/model/drawing/tile_renderer_test_support.h"

namespace map_view_test {

struct RouteRig : Rig {
    render_test::RenderRoute source;
    // A route that cannot be built ends the program: no figure would mean anything.
    RouteRig(int tilesEast, int tilesNorth, int textureSide) {
        std::string error;
        if (!source.Build(error, tilesEast, tilesNorth, textureSide)) {
            std::fprintf(stderr, "route: %s\n", error.c_str());
            std::exit(1);
        }
        doc.LoadRouteTiles(source.installation.routeFolder, &source.palette);
        for (int i = 0; i < tilvane::kViewLayerCount; ++i)
            settings.viewLayers[std::size_t(i)].show =
                tilvane::kDefaultViewLayerShow[std::size_t(i)];
    }
};

}  // namespace map_view_test
