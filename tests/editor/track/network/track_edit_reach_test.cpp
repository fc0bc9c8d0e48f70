// An edit moves only what it touches: Reproject of a piece whose group carries track
// after one of its members, and the bend of a curve that a deleted master left in front
// of another master's parallel track. Each row lays a run with parallel tracks, deletes
// what it says, then makes the edit; the network's checker runs after every step, and
// after the edit no piece may lie elsewhere that the edit did not reach (for Reproject:
// nothing beyond the piece's own group).
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/track/network/track_network.h"
#include "tests/editor/track/support/network_fixture.h"

namespace tilvane {
namespace {

using test_support::EndOf;
using test_support::Reach;

constexpr double kCentres = 4.985;
constexpr int kRight = 0, kLeft = 1;
constexpr int kThisTrack = 1, kAllTracks = 2;

struct Rig : test_support::NetworkFixture {
    std::vector<CTrackPiece*> run;  // the master run laid north from the origin
    CTrackPiece* laid = nullptr;    // a piece a row lays after a parallel track

    // The k-th parallel track of the run's i-th piece (0 the nearest, in the order laid).
    CTrackPiece* S(std::size_t i, std::size_t k) const { return run[i]->GetSlaves()[k]; }
};

using P = test_support::NetworkFixture;
using Pick = std::function<CTrackPiece*(Rig&)>;

struct Step {
    std::string what;
    std::function<void(Rig&)> run;
};

Step Lay(std::vector<P::PieceLayout> specs) {
    return {"lay the run", [specs](Rig& r) { r.run = r.Run(specs); }};
}
Step Parallel(std::size_t i, int count, int side, int scope) {
    return {"parallel tracks", [=](Rig& r) {
                ParallelTrackParams request{count, side, kCentres, scope};
                r.net.PlaceParallelTracks(r.run[i], request);
                ASSERT_EQ(r.run[i]->GetSlaves().size(), std::size_t(count));
            }};
}
// A curve or a tangent laid at the free end of the piece picked, as Place Curve and
// Place Tangent lay them, then made 60 m or 0.2 rad long.
Step CurveAfter(const char* what, Pick pick) {
    return {std::string("a curve after ") + what, [pick](Rig& r) {
                CTrackPiece* p = pick(r);
                r.laid = r.net.PlaceCurve(p, EndOf(p));
                ASSERT_NE(r.laid, nullptr);
                r.net.SetCurveAngle(r.laid, 0.2);
            }};
}
Step TangentAfter(const char* what, Pick pick) {
    return {std::string("a tangent after ") + what, [pick](Rig& r) {
                CTrackPiece* p = pick(r);
                r.laid = r.net.PlaceTangent(p, EndOf(p));
                ASSERT_NE(r.laid, nullptr);
                r.net.SetPieceLength(r.laid, 60);
            }};
}
Step Delete(std::size_t i) {
    return {"delete master " + std::to_string(i), [=](Rig& r) { r.net.DeletePiece(r.run[i]); }};
}
Step DeleteSlave(std::size_t i, std::size_t k) {
    return {"delete parallel " + std::to_string(k) + " of master " + std::to_string(i),
            [=](Rig& r) { r.net.DeletePiece(r.S(i, k)); }};
}

// The edit the row is about: what it touches and how far that reaches.
struct Edit {
    std::string what;
    Pick touched;
    Reach reach;
    std::function<void(Rig&, CTrackPiece*)> run;
};

Edit Reproject(const char* what, Pick pick) {
    return {std::string("reproject ") + what, pick, Reach::GroupOnly,
            [](Rig& r, CTrackPiece* p) { r.net.Reproject(p); }};
}
// The bending drag of a curve by the angle change (a right-drag upwards is negative).
Edit Bend(const char* what, Pick pick, double da) {
    return {std::string("bend ") + what, pick, Reach::GroupAndTrackAfter,
            [da](Rig& r, CTrackPiece* c) {
                // A drag comes as mouse steps: four of them.
                for (int i = 0; i < 4; ++i) r.net.AdjustCurve(c, 0, da / 4);
            }};
}

struct Row {
    std::string what;
    std::vector<Step> steps;
    Edit edit;
};

Pick Master(std::size_t i) {
    return [i](Rig& r) { return r.run[i]; };
}
Pick Slave(std::size_t i, std::size_t k) {
    return [i, k](Rig& r) { return r.S(i, k); };
}
// The k-th parallel of a master the row deleted: a plain curve now, kept by its chain.
// It is picked before the delete and remembered in `laid`.
Step KeepSlave(std::size_t i, std::size_t k) {
    return {"remember the parallel", [=](Rig& r) { r.laid = r.S(i, k); }};
}
CTrackPiece* Kept(Rig& r) {
    return r.laid;
}

void RunRows(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Rig r;
        auto sound = [&](const std::string& after) {
            const std::vector<std::string> faults =
                test_support::TrackNetworkFaults(r.net.chains, r.net.nodes);
            std::string text;
            for (const std::string& f : faults) text += "\n  " + f;
            EXPECT_TRUE(faults.empty()) << "after \"" << after << "\":" << text;
            return faults.empty();
        };
        bool ok = true;
        for (const Step& step : row.steps) {
            step.run(r);
            if (testing::Test::HasFatalFailure() || !(ok = sound(step.what))) break;
        }
        if (!ok || testing::Test::HasFatalFailure()) continue;
        CTrackPiece* touched = row.edit.touched(r);
        ASSERT_NE(touched, nullptr);
        const test_support::PiecePlaces before = test_support::RecordPlaces(r.net.chains);
        const std::set<const CTrackPiece*> reach =
            test_support::Reached(r.net, {touched}, row.edit.reach);
        row.edit.run(r, touched);
        if (!sound(row.edit.what)) continue;
        EXPECT_TRUE(
            test_support::MovesOnlyWhatItTouches(before, reach, r.net, {touched}, row.edit.reach))
            << "after \"" << row.edit.what << "\"";
    }
}

// Reproject throws a piece's end 100 km away, and its parallel tracks' ends with it: it is
// made only where no member of the group has track after it, whichever member is chosen.
TEST(TrackEditReach, ReprojectMovesNothingJoinedAfterAnyMemberOfTheGroup) {
    const auto T = P::T;
    const auto C = P::C;
    const std::vector<Row> rows = {
        {"one parallel right This Track, a curve after it",
         {Lay({T(150)}), Parallel(0, 1, kRight, kThisTrack),
          CurveAfter("the parallel", Slave(0, 0))},
         Reproject("the master tangent", Master(0))},
        {"one parallel left This Track, a curve after it",
         {Lay({T(150)}), Parallel(0, 1, kLeft, kThisTrack),
          CurveAfter("the parallel", Slave(0, 0))},
         Reproject("the master tangent", Master(0))},
        {"one parallel right This Track, a tangent after it",
         {Lay({T(150)}), Parallel(0, 1, kRight, kThisTrack),
          TangentAfter("the parallel", Slave(0, 0))},
         Reproject("the master tangent", Master(0))},
        {"two parallels right, a curve after the outer",
         {Lay({T(150)}), Parallel(0, 2, kRight, kThisTrack),
          CurveAfter("the outer parallel", Slave(0, 1))},
         Reproject("the master tangent", Master(0))},
        {"two parallels right, a curve after the outer",
         {Lay({T(150)}), Parallel(0, 2, kRight, kThisTrack),
          CurveAfter("the outer parallel", Slave(0, 1))},
         Reproject("the inner parallel, its sibling continued", Slave(0, 0))},
        {"two parallels left, a curve after the inner",
         {Lay({T(150)}), Parallel(0, 2, kLeft, kThisTrack),
          CurveAfter("the inner parallel", Slave(0, 0))},
         Reproject("the outer parallel, its sibling continued", Slave(0, 1))},
        {"three parallels right, a tangent after the middle one",
         {Lay({T(150)}), Parallel(0, 3, kRight, kThisTrack),
          TangentAfter("the middle parallel", Slave(0, 1))},
         Reproject("the master tangent", Master(0))},
        {"three parallels right, a tangent after the middle one",
         {Lay({T(150)}), Parallel(0, 3, kRight, kThisTrack),
          TangentAfter("the middle parallel", Slave(0, 1))},
         Reproject("the outermost parallel", Slave(0, 2))},
        {"three parallels left, a curve after the outermost",
         {Lay({T(150)}), Parallel(0, 3, kLeft, kThisTrack),
          CurveAfter("the outermost parallel", Slave(0, 2))},
         Reproject("the inner parallel", Slave(0, 0))},
        {"the master continued by a curve, one parallel right",
         {Lay({T(150)}), Parallel(0, 1, kRight, kThisTrack), CurveAfter("the master", Master(0))},
         Reproject("the parallel, its master continued", Slave(0, 0))},
        {"the master continued by a tangent, two parallels left",
         {Lay({T(150)}), Parallel(0, 2, kLeft, kThisTrack), TangentAfter("the master", Master(0))},
         Reproject("the outer parallel, its master continued", Slave(0, 1))},
        {"tangent and curve, one parallel right All Tracks, the master curve deleted",
         {Lay({T(150), C(300, 0.3)}), Parallel(0, 1, kRight, kAllTracks), Delete(1)},
         Reproject("the master tangent, its parallel going on", Master(0))},
        {"tangent and curve, two parallels left All Tracks, the master curve deleted",
         {Lay({T(150), C(300, 0.3)}), Parallel(0, 2, kLeft, kAllTracks), Delete(1)},
         Reproject("the master tangent, its parallels going on", Master(0))},
        {"tangent and curve, two parallels right All Tracks, the master curve deleted",
         {Lay({T(150), C(300, 0.3)}), Parallel(0, 2, kRight, kAllTracks), Delete(1)},
         Reproject("the outer parallel tangent, going on", Slave(0, 1))},
    };
    RunRows(rows);
}

// A parallel track moves only with its master: a curve left in front of another master's
// parallel (its own master deleted) bends alone, and the parallel after it is laid on
// from its end with its master, never given a share of the bend.
TEST(TrackEditReach, ABendNeverBendsAnotherMastersParallel) {
    const auto T = P::T;
    const auto C = P::C;
    const std::vector<Row> rows = {
        {"T C C, one parallel right All Tracks, the first curve deleted",
         {Lay({T(50), C(300, 0.3), C(300, 0.3)}), Parallel(0, 1, kRight, kAllTracks),
          KeepSlave(1, 0), Delete(1)},
         Bend("the freed curve", Kept, -0.04)},
        {"T C C, one parallel left All Tracks, the first curve deleted",
         {Lay({T(50), C(300, 0.3), C(300, 0.3)}), Parallel(0, 1, kLeft, kAllTracks),
          KeepSlave(1, 0), Delete(1)},
         Bend("the freed curve", Kept, -0.04)},
        {"T C C, one parallel right All Tracks, the first curve deleted, bent the other way",
         {Lay({T(50), C(300, 0.3), C(300, 0.3)}), Parallel(0, 1, kRight, kAllTracks),
          KeepSlave(1, 0), Delete(1)},
         Bend("the freed curve", Kept, 0.04)},
        // With more parallels the other freed curves hold the second master's group where
        // it is (a bend there is not made at all); with them deleted, it goes along.
        {"T C C, two parallels right All Tracks, the first curve and its outer parallel deleted",
         {Lay({T(50), C(300, 0.3), C(300, 0.3)}), Parallel(0, 2, kRight, kAllTracks),
          DeleteSlave(1, 1), KeepSlave(1, 0), Delete(1)},
         Bend("the inner freed curve", Kept, -0.04)},
        {"T C C, two parallels right All Tracks, the first curve and its inner parallel deleted",
         {Lay({T(50), C(300, 0.3), C(300, 0.3)}), Parallel(0, 2, kRight, kAllTracks),
          DeleteSlave(1, 0), KeepSlave(1, 0), Delete(1)},
         Bend("the outer freed curve", Kept, -0.04)},
        {"T C C, three parallels left All Tracks, the first curve and two of its parallels deleted",
         {Lay({T(50), C(300, 0.3), C(300, 0.3)}), Parallel(0, 3, kLeft, kAllTracks),
          DeleteSlave(1, 2), DeleteSlave(1, 0), KeepSlave(1, 0), Delete(1)},
         Bend("the middle freed curve", Kept, -0.04)},
        {"C C C, one parallel right All Tracks, the middle curve deleted",
         {Lay({C(300, 0.2), C(300, 0.2), C(300, 0.2)}), Parallel(0, 1, kRight, kAllTracks),
          KeepSlave(1, 0), Delete(1)},
         Bend("the freed middle curve", Kept, -0.04)},
        {"C C, two parallels left All Tracks, the first curve deleted",
         {Lay({C(400, 0.25), C(400, 0.25)}), Parallel(0, 2, kLeft, kAllTracks), KeepSlave(0, 0),
          Delete(0)},
         Bend("the inner freed curve", Kept, 0.05)},
    };
    RunRows(rows);
}

}  // namespace
}  // namespace tilvane
