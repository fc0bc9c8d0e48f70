/*
 * Tests how TrackProfileState decides whether a track piece needs measuring, turns a measurement
 * into a ProfileScroll, and drops the piece on deletion or reset.
 */
#include <gtest/gtest.h>

#include "editor/app/track_profile_state.h"

namespace tilvane {
namespace {

// Identities only: the state never looks into a piece.
const CTrackPiece* PieceAt(int i) {
    // Four aligned static buffers give distinct addresses that are never dereferenced.
    alignas(16) static unsigned char storage[4][16];
    return reinterpret_cast<const CTrackPiece*>(storage[i]);
}

TEST(TrackProfileState, MeasuresANewPieceAndScrollsAtTenMetresAPixel) {
    TrackProfileState s;
    EXPECT_FALSE(s.NeedsMeasure(nullptr));
    EXPECT_TRUE(s.NeedsMeasure(PieceAt(0)));
    const ProfileScroll scroll = s.Remember(PieceAt(0), {1234.5, 400.2, 512.9, 5678.0});
    // 1234.5 / 10 and 5678.0 / 10 truncate to 123 and 567; the height is 512.9 - 400.2 = 112.7,
    // truncated to 112, plus 60.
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
    // Reversed sentinels and a zero range both leave only the 60-pixel margin.
    EXPECT_EQ(s.Remember(PieceAt(2), {0, -1e7, 1e7, 0}).height, 60);
    EXPECT_EQ(s.Remember(PieceAt(2), {0, 100, 100, 0}).height, 60);
}

}  // namespace
}  // namespace tilvane
