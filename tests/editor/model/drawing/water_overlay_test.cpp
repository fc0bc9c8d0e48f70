// The water overlay against the plain rule it follows: each pixel of a water patch whose
// terrain, asked point by point, lies below the tile's surface takes the water colour.
#include "editor/model/drawing/water_overlay.h"

#include <gtest/gtest.h>

#include "editor/model/drawing/tile_renderer.h"
#include "editor/model/heights/height_samples.h"
#include "editor/model/selection/patch_selection.h"
#include "tests/editor/model/drawing/tile_renderer_test_support.h"

namespace {

using namespace tilvane;

// The rule, one lookup a pixel, as the overlay did before it worked by rows.
void ReferenceOverlay(const CTerrainTile& tile, const plat::Rect& tileScreen, int n,
                      const plat::Rect& update, const CTileList& tiles, const ViewTransform& view,
                      plat::Colour water, plat::Canvas& dc) {
    // Patches are visited in row order up to n × n, stopping early when the tile holds fewer
    // patches, so a short patch list is never read past its end.
    for (int index = 0; index < std::min<int>(n * n, int(tile.patches.size())); ++index) {
        if (!tile.patches[std::size_t(index)].DrawsWater()) continue;
        // Only the part of the patch inside the update rectangle is tested; pixels outside it keep
        // whatever the canvas already holds.
        const plat::Rect visit =
            PatchScreenRect({tileScreen.left, tileScreen.top}, tileScreen.Width(), n, index)
                .Intersect(update);
        for (int sy = visit.top; sy < visit.bottom; ++sy)
            for (int sx = visit.left; sx < visit.right; ++sx) {
                double x = 0, z = 0;
                // Each pixel is mapped to the world at its top-left corner, the same point the
                // row-based overlay has to reproduce.
                ScreenPointToWorld(sx, sy, view, x, z);
                const double ground = GetTerrainElevation(x, z, tiles);
                // Ground at or below -20000 m counts as no answer and leaves the pixel dry. The
                // comparison is strict, so terrain exactly at the surface gets no water.
                if (ground > -20000.0 && ground < WaterLevelAt(tile, x, z))
                    dc.SetPixel({sx, sy}, water);
            }
    }
}

TEST(WaterOverlay, PaintsThePixelsThePlainRuleDoesWhateverTheClipAndOrigin) {
    render_test::RenderRoute route;
    std::string error;
    ASSERT_TRUE(route.Build(error, 2, 2, 16)) << error;
    for (CTerrainTile& tile : route.tiles.tiles) {
        ASSERT_TRUE(LoadSamples(tile, route.installation.routeFolder, kSeasonSummer))
            << tile.sampleProblem;
        // Water on every other patch, its surface sloping through the terrain's heights.
        for (std::size_t i = 0; i < tile.patches.size(); i += 2)
            tile.patches[i].flags |= 0x01000000u;
        // The four corner levels differ, so the surface slopes and crosses the terrain partway
        // through patches rather than flooding or missing them whole.
        tile.waterLevel = {1500, 2600, 2100, 1800};
    }
    // One tile's samples unloaded: the pixels that need them stay dry.
    ReleaseTileTextures(route.tiles.tiles[3]);

    struct Case {
        double mpp;
        plat::Point origin;
        // An empty rectangle means no clip is set on either canvas.
        plat::Rect clip;  // empty: none
        plat::Rect update;
    };
    const Case cases[] = {
        {8, {0, 0}, {}, {0, 0, 512, 512}},
        {3, {0, 0}, {100, 50, 900, 1000}, {0, 0, 1000, 1100}},
        {1.5, {200, 150}, {300, 300, 1000, 900}, {250, 200, 1100, 950}},
        {0.5, {3000, 3200}, {}, {3000, 3200, 3500, 3600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mpp);
        const ViewTransform view = route.View(c.mpp);
        // Buffers are capped at 1800 × 1600. At 0.5 m/pixel the route would be 8192 pixels across,
        // so only the part near the origin is compared.
        const int w = std::min(route.Width(c.mpp), 1800), h = std::min(route.Height(c.mpp), 1600);
        plat::PixelBuffer ours(w, h), reference(w, h);
        plat::Canvas dcOurs(ours), dcReference(reference);
        for (plat::Canvas* dc : {&dcOurs, &dcReference}) {
            // Both canvases get the same origin and clip, so any difference comes from the overlay
            // itself.
            dc->SetWindowOrigin(c.origin);
            if (!c.clip.IsEmpty()) dc->SetClip(c.clip);
        }
        int painted = 0;
        for (const CTerrainTile& tile : route.tiles.tiles) {
            const plat::Rect screen = TileScreenRect(tile, view);
            DrawWaterOverlay(tile, screen, tile.patchesPerSide, c.update, route.tiles, view,
                             0x00FF00, dcOurs);
            ReferenceOverlay(tile, screen, tile.patchesPerSide, c.update, route.tiles, view,
                             0x00FF00, dcReference);
        }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // The assertion ends the case at the first differing pixel and reports its
                // position.
                ASSERT_EQ(ours.GetPixel(x, y), reference.GetPixel(x, y)) << x << "," << y;
                painted += ours.GetPixel(x, y) == 0x00FF00;
            }
        // A case painting 100 pixels or fewer would let two empty pictures agree, so this count
        // proves water was actually compared.
        EXPECT_GT(painted, 100) << "the case paints no water: it shows nothing";
    }
}

}  // namespace
