/*
 * Checks CTrackChain, a linked run of track pieces built by test_support::StraightChain over a
 * TrackEnvironment: its length, plan bounds, elevation range and end, handing a run to another
 * chain, profile drawing, hit testing and selection. Derived fields are read only after Recompute,
 * as in the empty-piece case. The test pieces record what the chain passes them (profile
 * distances, previous turns, directions), so the profile cases compare those records rather than
 * pixels.
 */
#include "editor/track/chains/track_chain.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/track/chains/track_environment.h"
#include "platform/canvas.h"
#include "platform/pixel_buffer.h"
#include "tests/editor/track/support/test_track_pieces.h"

namespace tilvane {
namespace {

using test_support::TestEmptyPiece;
using test_support::TestStraightPiece;

constexpr double kPi = 3.14159265358979323846;

TEST(TrackChain, LengthBoundsAndEnd) {
    TrackEnvironment env;
    // Pieces of 10, 20 and 5 m from (100, 7, 50) running along +z: the far end is at z = 50 + 35 =
    // 85, and the plan bounds use z as their y axis.
    auto chain = test_support::StraightChain(env, {10, 20, 5}, {100, 7, 50});
    EXPECT_EQ(chain->PieceCount(), 3);
    EXPECT_DOUBLE_EQ(chain->GetLength(), 35);
    EXPECT_DOUBLE_EQ(chain->bounds.x0, 100);
    EXPECT_DOUBLE_EQ(chain->bounds.y0, 50);
    EXPECT_DOUBLE_EQ(chain->bounds.y1, 85);
    EXPECT_DOUBLE_EQ(chain->elevationMin, 7);
    EXPECT_DOUBLE_EQ(chain->elevationMax, 7);
    Vec3 end, orientation;
    ASSERT_TRUE(chain->GetEnd(end, orientation));
    EXPECT_NEAR(end.z, 85, 1e-9);
    // The last piece starts after 10 + 20 m, at z = 50 + 30 = 80, which is also its distance from
    // the chain start.
    EXPECT_EQ(chain->GetLastPiece()->start.z, 80);
    EXPECT_DOUBLE_EQ(chain->GetLastPiece()->DistanceFromChainStart(), 30);
    EXPECT_DOUBLE_EQ(chain->firstPiece->DistanceFromChainStart(), 0);

    // InitFromPiece takes a run of pieces and clears ids and nodes.
    CTrackChain other;
    other.databaseId = 12;
    other.fromDatabase = 1;
    CTrackNode node;
    other.startNode = &node;
    // The run is detached from chain first so that only other reaches the pieces; DeletePieces
    // later leaves other's firstPiece null.
    CTrackPiece* run = chain->firstPiece;
    chain->firstPiece = nullptr;
    other.InitFromPiece(run);
    EXPECT_EQ(other.databaseId, 0);
    EXPECT_EQ(other.fromDatabase, 0);
    EXPECT_EQ(other.startNode, nullptr);
    EXPECT_DOUBLE_EQ(other.GetLength(), 35);
    other.DeletePieces();
    EXPECT_EQ(other.firstPiece, nullptr);
}

TEST(TrackChain, EmptyChainsAndEmptyPiecesAddNoElevation) {
    TrackEnvironment env;
    CTrackChain empty;
    empty.Recompute();
    EXPECT_DOUBLE_EQ(empty.GetLength(), 0);
    EXPECT_FALSE(empty.HasElevationRange());
    EXPECT_TRUE(DRect::IsEmpty(empty.bounds));
    // Sentinel values: a failed GetEnd must leave both outputs as they were.
    Vec3 end{1, 2, 3}, orientation{4, 5, 6};
    EXPECT_FALSE(empty.GetEnd(end, orientation));
    EXPECT_EQ(end.x, 1);  // untouched
    EXPECT_EQ(empty.GetLastPiece(), nullptr);

    // A piece without geometry between two at 300 m does not pull the range to 0.
    auto chain = test_support::StraightChain(env, {10}, {0, 300, 0});
    chain->AppendPiece(new TestEmptyPiece(env));
    // The third piece starts at z = 10, where the 10 m piece ends, at 320 m, so the range runs
    // from 300 to 320.
    chain->AppendPiece(new TestStraightPiece(env, 10, {0, 320, 10}, {0, kPi, 0}));
    // The elevation range is read only after Recompute has run over the appended pieces.
    chain->Recompute();
    ASSERT_TRUE(chain->HasElevationRange());
    EXPECT_DOUBLE_EQ(chain->elevationMin, 300);
    EXPECT_DOUBLE_EQ(chain->elevationMax, 320);
}

TEST(TrackChain, ProfileRunsThePiecesInTheDirectionOfThePath) {
    TrackEnvironment env;
    // An 8 by 8 buffer is enough because the checks read what the pieces record, not pixels.
    plat::PixelBuffer pixels(8, 8);
    plat::Canvas dc(pixels);
    struct Case {
        const char* what;
        double distance;
        int direction;
        plat::Rect clip;
        // Recorded profile distances of pieces 0, 1 and 2 in turn; empty when no piece was drawn.
        std::vector<double> distances;  // given to the pieces, first to last
        int result;
    };
    // Pieces of 10, 20 and 5 m with turns 0, +1, -1; 1 m per pixel.
    const Case cases[] = {
        {"forwards", 100, 1, {0, 0, 1000, 100}, {100, 110, 130}, -1},
        {"backwards from the far end", 100, -1, {0, 0, 1000, 100}, {135, 125, 105}, -1},
        {"left of the clip", 100, 1, {200, 0, 300, 100}, {}, 7},
        {"right of the clip", 100, 1, {0, 0, 99, 100}, {}, 7},
        {"touching the clip", 100, 1, {135, 0, 300, 100}, {100, 110, 130}, -1},
    };
    // Forwards, each piece gets 100 plus its distance from the chain start: 100, 110, 130.
    // Backwards, each gets 100 plus the chain length less that distance: 135 - 0, 135 - 10, 135 -
    // 30. The chain spans pixels 100 to 135, so a clip ending before 100 or starting after 135
    // draws nothing, and a clip starting at 135 still draws.
    for (const Case& c : cases) {
        // A fresh chain for each case, so the recorded vectors hold only this case's calls.
        auto chain = test_support::StraightChain(env, {10, 20, 5});
        std::vector<TestStraightPiece*> pieces;
        for (CTrackPiece* p = chain->firstPiece; p != nullptr; p = p->next)
            pieces.push_back(static_cast<TestStraightPiece*>(p));
        pieces[1]->turn = 1;
        pieces[2]->turn = -1;
        ProfileFrame frame;
        frame.clip = c.clip;
        frame.metresPerPixel = 1;
        // The 7 is the turn before the chain; when nothing is drawn it comes back unchanged,
        // otherwise the result is piece 2's -1 in either direction.
        EXPECT_EQ(chain->DrawProfile(c.distance, frame, dc, 7, c.direction), c.result) << c.what;
        std::vector<double> got;
        for (TestStraightPiece* p : pieces)
            for (double d : p->profileDistances) got.push_back(d);
        EXPECT_EQ(got, c.distances) << c.what;
        if (!c.distances.empty()) {
            // Each piece starts from the turn of the one before it.
            EXPECT_EQ(pieces[0]->profilePreviousTurns, std::vector<int>{7}) << c.what;
            // Piece 2 receives piece 1's +1 even when drawing runs backwards, so turns are handed
            // on in chain order, not in drawing order.
            EXPECT_EQ(pieces[2]->profilePreviousTurns, std::vector<int>{1}) << c.what;
            EXPECT_EQ(pieces[1]->profileDirections, std::vector<int>{c.direction}) << c.what;
        }
    }
}

TEST(TrackChain, HitTestKeepsTheNearestBelowTheThreshold) {
    TrackEnvironment env;
    auto chain = test_support::StraightChain(env, {10, 10}, {0, 0, 0});  // x = 0, z 0 to 20
    struct Case {
        const char* what;
        PlanPoint point;
        double threshold;
        int piece;  // -1 none
        double best;
    };
    const Case cases[] = {
        {"beside the second piece", {3, 15}, 10, 1, 3},
        {"beside the first", {-2, 4}, 10, 0, 2},
        {"farther than the threshold", {3, 15}, 3, -1, 3},
        {"outside the chain's bounds", {500, 500}, 1e9, -1, 1e9},
    };
    for (const Case& c : cases) {
        // best enters as the threshold and is lowered only by a strictly closer hit: at distance 3
        // with threshold 3 nothing is taken and best stays 3.
        double best = c.threshold;
        PlanPoint foot{-1, -1}, snapped{-1, -1};
        // A 10 by 10 query box around the point; in the far case it misses the chain's bounds, so
        // nothing is hit and best stays 1e9 despite the huge threshold.
        DRect query{c.point.x - 5, c.point.z - 5, c.point.x + 5, c.point.z + 5};
        CTrackPiece* hit = chain->HitTest(c.point, query, best, foot, snapped);
        // Maps the case's piece number to the chain's first or second piece, or to null for no
        // hit.
        CTrackPiece* want = c.piece < 0    ? nullptr
                            : c.piece == 0 ? chain->firstPiece
                                           : chain->firstPiece->next;
        EXPECT_EQ(hit, want) << c.what;
        EXPECT_NEAR(best, c.best, 1e-9) << c.what;
        if (hit != nullptr) {
            // The foot is the perpendicular foot on the line x = 0, so it keeps the point's z.
            EXPECT_NEAR(foot.x, 0, 1e-9) << c.what;
            EXPECT_NEAR(foot.z, c.point.z, 1e-9) << c.what;
        } else {
            // On a miss the foot output is left as it was passed in.
            EXPECT_EQ(foot.x, -1) << c.what;
        }
    }
}

TEST(TrackChain, SelectionMarksEveryPiece) {
    TrackEnvironment env;
    auto chain = test_support::StraightChain(env, {1, 2, 3});
    // Setting the chain's state sets each piece's, and 0 clears them all.
    chain->SetSelectionState(1);
    for (CTrackPiece* p = chain->firstPiece; p != nullptr; p = p->next)
        EXPECT_EQ(p->GetSelectionState(), 1);
    chain->SetSelectionState(0);
    for (CTrackPiece* p = chain->firstPiece; p != nullptr; p = p->next)
        EXPECT_EQ(p->GetSelectionState(), 0);
}

}  // namespace
}  // namespace tilvane
