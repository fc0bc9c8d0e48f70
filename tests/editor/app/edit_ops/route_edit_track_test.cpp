/*
 * Tests CRouteEditOps on track and road networks built in memory, with no terrain loaded.
 * TrackRoute builds a route and shared section tables, then two networks on one environment, the
 * second marked as road, and points the edit operations at the first. Its parallel-track dialog is
 * a script: it records the data each call shows, replaces it with `answer`, and returns
 * `answerOk`. The environment's notices are collected in `messages`. Each test lays a tangent and
 * a curve with Run, calls the operations, and ends by checking that the track network is still
 * sound.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/app/edit_ops/route_edit_ops.h"
#include "editor/track/chains/track_environment.h"
#include "editor/track/pieces/curve_piece.h"
#include "editor/track/pieces/tangent_piece.h"
#include "tests/editor/app/edit_ops/route_edit_test_support.h"
#include "tests/editor/track/support/section_tables.h"
#include "tests/editor/track/support/track_network_invariants.h"

namespace tilvane {
namespace {

// Used as the first tangent's heading; the first test expects a 100 m tangent laid this way to end
// at z = 100.
constexpr double kNorth = 3.14159265358979323846;

// The edit operations over a route's track and road networks.
struct TrackRoute {
    route_edit_test::Route route;
    // Members are built in declaration order: `env` takes the address of `tables`, the networks
    // take `env`, and `ops` takes callbacks that point into `route`, so each must come after what
    // it uses.
    GlobalTrackTables tables = test_support::SectionTables();
    TrackEnvironment env{&tables, nullptr};
    CTrackNetwork tracks{env};
    CTrackNetwork roads{env};
    CRouteEditOps ops{route.Parts()};
    std::vector<std::string> messages;
    // What the dialog was shown with, and how it is answered.
    std::vector<ParallelDialogData> shown;
    ParallelDialogData answer;
    bool answerOk = true;

    TrackRoute() {
        test_support::AddShapes(tables);
        roads.SetRoad(true);
        env.SetNotifier([this](std::string_view m) { messages.emplace_back(m); });
        ops.SetTrackNetwork(&tracks);
        // The test can check what the dialog was preset with even after the answer has overwritten
        // `data`.
        ops.SetParallelDialog([this](ParallelDialogData& data) {
            shown.push_back(data);
            data = answer;
            return answerOk;
        });
    }
    ::testing::AssertionResult Sound() const {
        return test_support::TrackNetworkIsSound(tracks.chains, tracks.nodes);
    }

    // A tangent of `length` and a curve after it, laid north from the origin.
    std::vector<CTrackPiece*> Run(CTrackNetwork& net, double length = 100) {
        auto* t = new CTangentPiece(env, length, {}, {0, kNorth, 0});
        Vec3 end, orientation;
        t->GetEnd(end, orientation);
        // The curve starts at the tangent's end and heading, so the two pieces join.
        auto* c = new CCurvePiece(env, 300, 0.2, end, orientation);
        CTrackChain* chain = net.AddChain(t);
        chain->AppendPiece(c);
        // After appending, the chain is recomputed before nodes are added at its ends.
        chain->Recompute();
        net.AddStartNode(chain);
        net.AddEndNode(chain);
        // Pieces are marked as road only when the network is a road network, so road tests get
        // road pieces.
        if (net.IsRoad()) {
            t->SetRoad(true);
            c->SetRoad(true);
        }
        return {t, c};
    }
};

TEST(TrackEditOps, AnchoredDragsHandTheNetworkTheStartPlusTheSumOfTheSteps) {
    TrackRoute r;
    auto run = r.Run(r.tracks);
    r.ops.BeginPieceDrag(run[1]);
    // The anchor starts at the curve's start, which is the tangent's end.
    EXPECT_EQ(r.ops.anchor.z, 100);
    const Vec3 steps[] = {{1, 0, 5}, {0.5, 7, 3}, {-1, 0, 2.4}};
    for (const Vec3& step : steps) r.ops.DragPreviousEnd(run[1], step, kDragNoSnap);
    // Only x and z add up: 1 + 0.5 - 1 = 0.5, and 100 + 5 + 3 + 2.4 = 110.4.
    EXPECT_NEAR(r.ops.anchor.x, 0.5, 1e-12);
    EXPECT_EQ(r.ops.anchor.y, 0);  // the steps' heights do not count
    EXPECT_NEAR(r.ops.anchor.z, 110.4, 1e-12);
    EXPECT_NEAR(run[0]->GetLength(), 110.4, 1e-9);
    EXPECT_TRUE(r.Sound());
    // Without Ctrl the tangent snaps to 10 m; a new drag starts from the start again.
    r.ops.BeginPieceDrag(run[1]);
    r.ops.DragPreviousEnd(run[1], {0, 0, 3}, 0);
    // The expected 110 is a multiple of the 10 m snap.
    EXPECT_NEAR(run[0]->GetLength(), 110, 1e-9);

    // An inserted switch slides the same way.
    CTrackPiece* q = r.ops.PlaceTangent(nullptr, {50, 0, 0});
    q->SetLength(100);
    r.tracks.FindChainOfPiece(q)->Recompute();
    // The switch is placed 40 m along q; four 2.5 m slides move it 10 m, so q's first part becomes
    // 40 + 10 = 50 m long.
    CTrackPiece* main = r.ops.PlaceAutoslide(q, {50, 0, 40}, 0);
    ASSERT_NE(main, nullptr);
    r.ops.BeginPieceDrag(main);
    for (int i = 0; i < 4; ++i) r.ops.SlideShape(main, {0, 0, 2.5}, kDragNoSnap);
    EXPECT_NEAR(q->GetLength(), 50, 1e-9);
    EXPECT_TRUE(r.Sound());
}

TEST(TrackEditOps, PropertyRowsApplyLengthRadiusAndDeltaOnly) {
    TrackRoute r;
    auto run = r.Run(r.tracks);
    const double grade = 0.05;
    // Rows 16 and 999 change nothing and return an empty rectangle; only rows 13 (length), 14
    // (radius) and 15 (delta) are applied.
    EXPECT_TRUE(DRect::IsEmpty(r.ops.SetTrackProperty(run[0], 16, &grade)));
    EXPECT_TRUE(DRect::IsEmpty(r.ops.SetTrackProperty(run[0], 999, &grade)));
    EXPECT_EQ(run[0]->orientation.x, 0);
    EXPECT_EQ(run[0]->GetLength(), 100);
    const double length = 80, radius = 250, delta = 0.4;
    EXPECT_FALSE(DRect::IsEmpty(r.ops.SetTrackProperty(run[0], 13, &length)));
    EXPECT_FALSE(DRect::IsEmpty(r.ops.SetTrackProperty(run[1], 14, &radius)));
    EXPECT_FALSE(DRect::IsEmpty(r.ops.SetTrackProperty(run[1], 15, &delta)));
    EXPECT_EQ(run[0]->GetLength(), 80);
    EXPECT_EQ(run[1]->GetRadius(), 250);
    EXPECT_EQ(run[1]->GetAngle(), 0.4);
    // Shortening the tangent to 80 m moves the curve's start with it.
    EXPECT_NEAR(run[1]->start.z, 80, 1e-9);
    // A null value changes nothing.
    EXPECT_TRUE(DRect::IsEmpty(r.ops.SetTrackProperty(run[0], 13, nullptr)));
    // The tool bar's three values: a tangent takes the length, a curve the others.
    r.ops.SetTrackSectionValues(run[0], 70, 1, 1);
    r.ops.SetTrackSectionValues(run[1], 5, 320, 0.25);
    EXPECT_EQ(run[0]->GetLength(), 70);
    EXPECT_EQ(run[1]->GetRadius(), 320);
    EXPECT_EQ(run[1]->GetAngle(), 0.25);
    EXPECT_TRUE(r.Sound());
}

TEST(TrackEditOps, TheParallelDialogIsPresetAndItsAnswerBecomesTheRequest) {
    struct Case {
        std::string number;
        int alignment, scope;
        bool ok;
        int laid;  // slaves beside the tangent
    };
    // Each case gives the typed count, the side, the scope, whether OK was pressed, and how many
    // parallels the tangent should get. A cancelled dialog and negative, non-numeric or zero
    // counts lay nothing. Counts above 50 are refused with a message, and 50 itself is laid.
    const Case cases[] = {
        {"2", 1, 0, true, 2},       {"1", 0, 1, true, 1},   {"3", 0, 0, false, 0},
        {"-3", 0, 0, true, 0},      {"abc", 0, 0, true, 0}, {"0", 0, 0, true, 0},
        {"1000000", 0, 0, true, 0}, {"51", 0, 0, true, 0},  {"50", 0, 0, true, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        TrackRoute r;
        auto run = r.Run(r.tracks);
        r.answer = {c.number, c.alignment, c.scope, 4.985};
        r.answerOk = c.ok;
        const DRect changed = r.ops.PlaceParallelTracks(run[0]);
        ASSERT_EQ(r.shown.size(), 1u);
        EXPECT_EQ(r.shown[0].numberText, "1");
        EXPECT_EQ(r.shown[0].alignment, 0);
        EXPECT_EQ(r.shown[0].scope, 0);
        EXPECT_EQ(r.shown[0].spacing, 4.985);
        EXPECT_EQ(int(run[0]->GetSlaves().size()), c.laid);
        EXPECT_EQ(DRect::IsEmpty(changed), c.laid == 0);
        if (c.laid > 0) {
            // Alignment 1 puts the parallel at the negative offset.
            EXPECT_EQ(run[0]->GetSlaves()[0]->GetOffset().x, c.alignment == 1 ? -4.985 : 4.985);
        }
        // "All Tracks" went on to the curve.
        if (c.scope == 1) {
            EXPECT_EQ(run[1]->GetSlaves().size(), 1u);
        }
        const bool refused = c.number == "1000000" || c.number == "51";
        EXPECT_EQ(r.messages.size(), refused ? 1u : 0u);
        if (refused) {
            EXPECT_EQ(r.messages[0], "No more than 50 parallel tracks can be created at one time.");
        }
        EXPECT_TRUE(r.Sound());
    }
    // The request itself: cancelled is all zero; counts are held to 0 to 100.
    const ParallelTrackParams cancelled = CRouteEditOps::ParallelRequest({"5", 1, 1, 4.985}, false);
    EXPECT_EQ(cancelled.count, 0);
    EXPECT_EQ(cancelled.side, 0);
    EXPECT_EQ(cancelled.spacing, 0);
    EXPECT_EQ(cancelled.scope, 0);
    // The count is capped at 100 before the operations see it, so 51 to 100 reach them and are
    // refused there.
    EXPECT_EQ(CRouteEditOps::ParallelRequest({"99999999999999999999", 0, 0, 1}, true).count, 100);
    const ParallelTrackParams ok = CRouteEditOps::ParallelRequest({"7", 1, 1, 9.5}, true);
    EXPECT_EQ(ok.count, 7);
    EXPECT_EQ(ok.side, 1);
    EXPECT_EQ(ok.spacing, 9.5);
    // Dialog scope 1 becomes request scope 2.
    EXPECT_EQ(ok.scope, 2);
}

TEST(TrackEditOps, TheRoadNetworkIsNeverEdited) {
    TrackRoute r;
    auto road = r.Run(r.roads);
    const Vec3 start = road[0]->start;
    const double one = 1;
    // Every operation on a road piece returns an empty rectangle, null or false, and the checks
    // after the calls show that the pieces kept their values.
    EXPECT_TRUE(DRect::IsEmpty(r.ops.MovePiece(road[0], {5, 0, 5})));
    EXPECT_TRUE(DRect::IsEmpty(r.ops.AimPiece(road[0], 100, 0)));
    EXPECT_TRUE(DRect::IsEmpty(r.ops.AdjustCurve(road[1], 1, 0.1)));
    EXPECT_TRUE(DRect::IsEmpty(r.ops.Reproject(road[0])));
    EXPECT_TRUE(DRect::IsEmpty(r.ops.Toggle(road[1])));
    EXPECT_TRUE(DRect::IsEmpty(r.ops.SetTrackProperty(road[0], 13, &one)));
    EXPECT_TRUE(DRect::IsEmpty(r.ops.PlaceParallelTracks(road[0])));
    EXPECT_EQ(r.ops.PlaceTangent(road[1], {0, 0, 0}), nullptr);
    EXPECT_FALSE(r.ops.DeletePiece(road[0]));
    EXPECT_TRUE(r.shown.empty());
    EXPECT_EQ(road[0]->start.x, start.x);
    EXPECT_EQ(road[0]->GetLength(), 100);
    EXPECT_EQ(road[1]->GetAngle(), 0.2);
    EXPECT_TRUE(road[0]->GetSlaves().empty());
    EXPECT_EQ(road[0]->next, road[1]);
    // Without a track network nothing is edited either.
    CRouteEditOps bare{r.route.Parts()};
    auto run = r.Run(r.tracks);
    EXPECT_TRUE(DRect::IsEmpty(bare.MovePiece(run[0], {1, 0, 0})));
    EXPECT_EQ(bare.PlaceTangent(nullptr, {0, 0, 0}), nullptr);
    EXPECT_EQ(run[0]->start.x, 0);
    // The track network's own pieces are edited through the same calls.
    EXPECT_FALSE(DRect::IsEmpty(r.ops.MovePiece(run[0], {1, 0, 0})));
    EXPECT_EQ(run[0]->start.x, 1);
    EXPECT_TRUE(r.ops.DeletePiece(run[1]));
    EXPECT_TRUE(r.Sound());
}

}  // namespace
}  // namespace tilvane
