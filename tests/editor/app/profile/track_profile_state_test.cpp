#include "editor/app/profile/track_profile_state.h"

#include <cmath>

#include <gtest/gtest.h>

#include "editor/track/chains/track_chain.h"
#include "editor/track/chains/track_environment.h"
#include "editor/track/network/track_network.h"
#include "editor/track/pieces/tangent_piece.h"
#include "editor/track/pieces/track_profile.h"
#include "platform/canvas.h"

namespace tilvane {
namespace {

// Identities only: the state never looks into a piece.
const CTrackPiece* PieceAt(int i) {
    alignas(16) static unsigned char storage[4][16];
    return reinterpret_cast<const CTrackPiece*>(storage[i]);
}

TEST(TrackProfileState, MeasuresANewPieceAndScrollsAtTenMetresAPixel) {
    TrackProfileState s;
    EXPECT_FALSE(s.NeedsMeasure(nullptr));
    EXPECT_TRUE(s.NeedsMeasure(PieceAt(0)));
    const ProfileScroll scroll = s.Remember(PieceAt(0), {1234.5, 400.2, 512.9, 5678.0});
    EXPECT_EQ(scroll, (ProfileScroll{123, 567, 112 + 60}));
    EXPECT_DOUBLE_EQ(s.MaxElevation(), 512.9) << "the origin is the path's highest point";
    EXPECT_FALSE(s.NeedsMeasure(PieceAt(0)));
    EXPECT_TRUE(s.NeedsMeasure(PieceAt(1)));
}

TEST(TrackProfileState, ForgetsADeletedPieceSoItsAddressIsMeasuredAgain) {
    TrackProfileState s;
    s.Remember(PieceAt(0), {0, 10, 20, 100});
    s.OnPieceDeleted(PieceAt(1));
    EXPECT_EQ(s.Piece(), PieceAt(0));
    s.OnPieceDeleted(PieceAt(0));
    EXPECT_EQ(s.Piece(), nullptr);
    EXPECT_TRUE(s.NeedsMeasure(PieceAt(0)));
    s.Remember(PieceAt(0), {0, 10, 20, 100});
    s.Forget();  // deselection, route reset
    EXPECT_TRUE(s.NeedsMeasure(PieceAt(0)));
}

TEST(TrackProfileState, AnEmptyPathsRangeGivesAFlatStrip) {
    TrackProfileState s;
    // What an empty chain reports: min 10 000 000, max -10 000 000.
    EXPECT_EQ(s.Remember(PieceAt(2), {0, 1e7, -1e7, 0}).height, 60);
    EXPECT_EQ(s.Remember(PieceAt(2), {0, -1e7, 1e7, 0}).height, 60);
    EXPECT_EQ(s.Remember(PieceAt(2), {0, 100, 100, 0}).height, 60);
}

}  // namespace
}  // namespace tilvane

namespace tilvane {
namespace {

// A 1000 m tangent climbing from 100 m: the profile origin is its top, 10 m a pixel.
TEST(TrackProfilePaint, DrawsAFixturePathAtTenMetresAPixelFromItsMaximum) {
    TrackEnvironment env;
    CTrackNetwork network(env);
    const double pitch = std::atan(0.05);  // 5 % up over the plan distance
    auto* tangent = new CTangentPiece(env, 1000, {0, 100, 0}, {pitch, M_PI, 0});
    tangent->Recompute();
    CTrackChain* chain = network.AddChain(tangent);
    ASSERT_TRUE(chain);
    network.AddStartNode(chain);
    network.AddEndNode(chain);

    TrackProfileState state;
    plat::PixelBuffer pixels(200, 200);
    pixels.Fill(plat::Rgb(255, 255, 255));
    plat::Canvas canvas(pixels);
    const std::optional<ProfileScroll> scroll =
        PaintTrackProfile(state, network, tangent, canvas, {0, 0, 200, 200});
    ASSERT_TRUE(scroll) << "a new piece is measured first";
    const double top = 100 + 1000 * std::sin(pitch);
    EXPECT_NEAR(state.MaxElevation(), top, 1e-9);
    EXPECT_EQ(scroll->width, 100);  // 1000 m at 10 m a pixel
    EXPECT_EQ(scroll->height, int(std::trunc(top - 100)) + 60);
    EXPECT_EQ(scroll->x, 0);
    EXPECT_FALSE(PaintTrackProfile(state, network, tangent, canvas, {0, 0, 200, 200}));
    // The track line: y = origin + 40 - h, so the start at h = 100 and the top at y = 40.
    auto redNear = [&](int x, int y) {
        for (int dy = -2; dy <= 2; ++dy)
            if (pixels.GetPixel(x, y + dy) == kProfileTrackColour) return true;
        return false;
    };
    EXPECT_TRUE(redNear(0, int(std::lround(top + 40 - 100))));
    EXPECT_TRUE(redNear(99, 40));
    EXPECT_TRUE(redNear(50, int(std::lround(top + 40 - (100 + 500 * std::sin(pitch))))));

    // The network frees the chain: the remembered piece is forgotten with it.
    network.AddChainFreedListener([&](const CTrackChain& c) { state.OnChainFreed(c); });
    network.Clear();
    EXPECT_EQ(state.Piece(), nullptr);
    EXPECT_FALSE(PaintTrackProfile(state, network, nullptr, canvas, {0, 0, 200, 200}))
        << "nothing selected";
}

}  // namespace
}  // namespace tilvane
