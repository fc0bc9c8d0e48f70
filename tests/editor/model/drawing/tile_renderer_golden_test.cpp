// Pictures of a generated 2 × 2-tile route compared pixel for pixel with the PNG files
// in golden/.
//
// To regenerate them after an intended change of the drawing, run
//   TILVANE_UPDATE_GOLDEN=1 build/tests/editor_model_tests --gtest_filter='TileRendererGolden*'
// which writes the pictures into tests/editor/model/drawing/golden/ instead of comparing;
// look at them before committing.
//
// The demo route picture is always written to the build tree (tests/demo_route.png, or
// the file named by TILVANE_DEMO_PNG) for a person to look at.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "editor/model/drawing/tile_renderer.h"
#include "editor/model/markers/marker_list.h"
#include "platform/png_file.h"

#include "tile_renderer_test_support.h"

namespace tilvane {
namespace {

using render_test::RenderRoute;

bool Updating() {
    const char* v = std::getenv("TILVANE_UPDATE_GOLDEN");
    return v && *v && std::string(v) != "0";
}

struct GoldenCase {
    const char* file;
    double metresPerPixel;
    // The part of the route drawn, in pixels from its north-west corner.
    plat::Rect area;
};

// Draws `area` of the route as the map view does: a buffer the size of the area whose
// logical origin is the area's top left.
plat::PixelBuffer DrawArea(RenderRoute& route, double mpp, const plat::Rect& area,
                           const MapDrawSettings& settings) {
    plat::PixelBuffer picture(area.Width(), area.Height());
    plat::Canvas dc(picture);
    dc.SetWindowOrigin({area.left, area.top});
    dc.FillRect(area, plat::Rgb(255, 255, 255));
    const ViewTransform view = route.View(mpp);
    TileDrawContext context;
    context.update = area;
    context.target = &dc;
    context.view = &view;
    context.settings = settings;
    context.routeFolder = route.installation.routeFolder;
    context.shadePalette = &route.palette;
    DrawTileList(route.tiles, context);
    return picture;
}

TEST(TileRendererGolden, RouteAtThreeScales) {
    RenderRoute route;
    std::string error;
    ASSERT_TRUE(route.Build(error)) << error;
    // Each shows tile borders, patch grid lines and part of the lake: 8 m/pixel the
    // middle of the route with the corner where the four tiles meet, 3 m/pixel that
    // corner and the lake's north end, 0.5 m/pixel the lake's west shore.
    const GoldenCase cases[] = {
        {"route_8m.png", 8, {128, 128, 384, 384}},
        {"route_3m.png", 3, {600, 650, 900, 950}},
        {"route_0.5m.png", 0.5, {4080, 5480, 4400, 5720}},
    };
    for (const GoldenCase& c : cases) {
        const plat::PixelBuffer picture =
            DrawArea(route, c.metresPerPixel, c.area, render_test::AllTerrainLayers());
        const std::filesystem::path golden =
            std::filesystem::path(TEST_SOURCE_DIR) / "golden" / c.file;
        if (Updating()) {
            ASSERT_TRUE(plat::SavePng(picture, golden)) << golden;
            continue;
        }
        plat::PixelBuffer expected;
        ASSERT_TRUE(plat::LoadPng(golden, expected)) << golden << " (see the top of this file)";
        ASSERT_EQ(expected.Width(), picture.Width()) << c.file;
        ASSERT_EQ(expected.Height(), picture.Height()) << c.file;
        int differing = 0;
        for (int y = 0; y < picture.Height(); ++y)
            for (int x = 0; x < picture.Width(); ++x)
                differing += picture.GetPixel(x, y) != expected.GetPixel(x, y);
        EXPECT_EQ(differing, 0) << c.file << ": pixels differ from the golden picture";
        if (differing)
            plat::SavePng(picture, std::filesystem::path(PROJECT_BINARY_DIR) / "tests" / c.file);
    }
}

// The demo installation's route with its markers, for a person to judge; it is checked
// here only for having terrain, water and markers at all.
TEST(TileRendererGolden, DemoRoutePicture) {
    RenderRoute route;
    std::string error;
    ASSERT_TRUE(route.Build(error, 2, 2, 128, false)) << error;
    const double mpp = 4;
    const plat::Rect area{0, 0, route.Width(mpp), route.Height(mpp)};
    MapDrawSettings settings = render_test::AllTerrainLayers();
    settings.show[kLayerSubtileGrid] = false;
    plat::PixelBuffer picture = DrawArea(route, mpp, area, settings);

    CMarkerList markers;
    ASSERT_EQ(markers.Load(route.installation.routeFolder / "Demo.mkr"), 1);
    EXPECT_GT(markers.Count(), 0);
    plat::Canvas dc(picture);
    const ViewTransform view = route.View(mpp);
    DRect visible;
    DRect::Set(visible, route.minX * 2048.0, route.minZ * 2048.0, route.maxX * 2048.0,
               route.maxZ * 2048.0);
    markers.Draw(visible, dc, view, settings);

    const char* named = std::getenv("TILVANE_DEMO_PNG");
    const std::filesystem::path out =
        named && *named ? std::filesystem::path(named)
                        : std::filesystem::path(PROJECT_BINARY_DIR) / "tests" / "demo_route.png";
    ASSERT_TRUE(plat::SavePng(picture, out))
        << out << " " << picture.Width() << "x" << picture.Height();

    // Every patch textured (shadows of steep slopes away from the sun are black, but
    // never most of the picture), and the lake.
    int water = 0, black = 0;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            water += picture.GetPixel(x, y) == settings.colors[kColorWater];
            black += picture.GetPixel(x, y) == 0;
        }
    EXPECT_GT(water, 1000);
    EXPECT_LT(black, picture.Width() * picture.Height() / 5);
}

}  // namespace
}  // namespace tilvane
