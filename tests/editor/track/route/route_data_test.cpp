/*
 * Checks that a CRouteData built from an environment starts empty, and that Reset empties its
 * markers, both tile sets, the track and road networks, the patch selection and both
 * selected-piece pointers together. It also checks that removing a chain clears the route's
 * selected piece only when that piece lies in the removed chain. Each test fills the route through
 * its public members, then checks the result with the shared network soundness check.
 */
#include "editor/track/route/route_data.h"

#include <gtest/gtest.h>

#include "editor/model/terrain/terrain_tile.h"
#include "editor/track/chains/track_environment.h"
#include "tests/editor/track/support/test_track_pieces.h"
#include "tests/editor/track/support/track_network_invariants.h"

namespace tilvane {
namespace {

using test_support::TestStraightPiece;

void ExpectEmpty(const CRouteData& route) {
    EXPECT_EQ(route.markers.Count(), 0);
    EXPECT_EQ(route.tiles.Count(), 0u);
    EXPECT_EQ(route.loTiles.Count(), 0u);
    EXPECT_EQ(route.tracks.chains, nullptr);
    EXPECT_EQ(route.tracks.nodes, nullptr);
    EXPECT_EQ(route.roads.chains, nullptr);
    EXPECT_EQ(route.roads.nodes, nullptr);
    EXPECT_FALSE(route.tracks.IsRoad());
    EXPECT_TRUE(route.roads.IsRoad());
    EXPECT_FALSE(route.selection.HasPatches());
    EXPECT_EQ(route.selectedPiece, nullptr);
    EXPECT_EQ(route.tracks.propertyPiece, nullptr);
}

// 16 patches per side need 16 * 16 = 256 patch entries, so patch index 5 used below lies inside
// the tile.
CTerrainTile Tile(int x) {
    CTerrainTile t;
    t.x = x;
    t.readable = true;
    t.patchesPerSide = 16;
    t.patches.resize(256);
    t.shaders = {TerrainShader{}};
    return t;
}

TEST(RouteData, StartsEmptyAndResetsEverythingTogether) {
    TrackEnvironment env;
    CRouteData route(env);
    ExpectEmpty(route);
    route.Reset();
    ExpectEmpty(route);

    // As after a route load and some work in it.
    route.markers.markers.push_back(MapMarker{});
    route.tiles.tiles.push_back(Tile(1));
    route.loTiles.tiles.push_back(Tile(2));
    // This points into the tiles vector, and no tile is pushed afterwards, so the pointer stays
    // valid until Reset.
    route.selection.AddPatch(&route.tiles.tiles[0], 5);
    ASSERT_TRUE(route.selection.HasPatches());
    CTrackChain* track = route.tracks.AddChain(new TestStraightPiece(env, 10));
    route.tracks.AddEndNode(track);
    route.roads.AddStartNode(route.roads.AddChain(new TestStraightPiece(env, 20)));
    // Both pointers refer into the track chain, so Reset has to clear them along with the chains
    // or they would dangle.
    route.selectedPiece = track->firstPiece;
    route.tracks.propertyPiece = track->firstPiece;
    EXPECT_TRUE(test_support::TrackNetworkIsSound(route.tracks.chains, route.tracks.nodes));

    route.Reset();
    ExpectEmpty(route);
}

TEST(RouteData, ASelectedPieceGoesWithItsChain) {
    TrackEnvironment env;
    CRouteData route(env);
    CTrackChain* kept = route.tracks.AddChain(new TestStraightPiece(env, 10));
    CTrackChain* freed = route.tracks.AddChain(new TestStraightPiece(env, 10));
    route.selectedPiece = kept->firstPiece;
    // Removing another chain leaves the selection alone, while removing the selected piece's own
    // chain must clear it.
    route.tracks.RemoveChain(freed);
    EXPECT_EQ(route.selectedPiece, kept->firstPiece);
    route.tracks.RemoveChain(kept);
    EXPECT_EQ(route.selectedPiece, nullptr);
    EXPECT_TRUE(test_support::TrackNetworkIsSound(route.tracks.chains, route.tracks.nodes));
}

}  // namespace
}  // namespace tilvane
