// Compound edits of track with two and more parallel tracks: moving and aiming masters
// and parallels, inserting a switch into a paralleled tangent, deleting a paralleled
// master and then sizing and moving what is left, toggling curves and switches, laying
// at the far end of open-ended track. Each row is a few calls; after every call the
// network's own checker runs, so the first call that tears the track is named.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/track/network/track_network.h"
#include "tests/editor/track/support/network_fixture.h"

namespace tilvane {
namespace {

using test_support::EndOf;

constexpr double kPi = 3.14159265358979323846;
// Spacing given as the third field of every parallel request; rows that reach a parallel by
// coordinates assume the first parallel lies at x = kCentres and the second at 2 * kCentres from a
// master laid along z.
constexpr double kCentres = 4.985;
// Shape index handed to both PlaceAutoslide and PlaceShape, so every switch in these rows has the
// same two paths.
constexpr int kSwitch = 0;  // path 0 two 10 m straights, path 1 a right curve and a straight
// Side field of the parallel request; a row can send one request of each side to get one parallel
// on either hand.
constexpr int kRight = 0, kLeft = 1;
// Scope field of the request: with kAllTracks on run[0] the rows reach S(1, k), so the curve after
// the tangent gets parallels too, while kThisTrack rows only touch the piece asked for.
constexpr int kThisTrack = 1, kAllTracks = 2;

// One fresh Rig per row, so nothing carries over between rows; the network itself comes from
// NetworkFixture as net, and a and b let later steps of the same row reach pieces that an earlier
// step laid.
struct Rig : test_support::NetworkFixture {
    std::vector<CTrackPiece*> run;  // the master run laid north from the origin
    CTrackPiece* a = nullptr;       // pieces the row lays on the way
    CTrackPiece* b = nullptr;

    // Replaces run with whatever the fixture's Run returns, so a second Lay in a row would drop
    // the first run's pointers.
    void Lay(const std::vector<PieceLayout>& specs) { run = Run(specs); }
    // The request is built in field order count, side, spacing, scope; the call's result is not
    // read, so a request that goes wrong only shows through the network checker after the step.
    void Parallels(CTrackPiece* p, int count, int side, int scope) {
        ParallelTrackParams request{count, side, kCentres, scope};
        net.PlaceParallelTracks(p, request);
    }
    // The k-th parallel track of the run's i-th piece.
    CTrackPiece* S(std::size_t i, std::size_t k) const { return run[i]->GetSlaves()[k]; }
};

// what names the step in the failure message; run receives the same Rig that every earlier step of
// the row changed.
struct Step {
    const char* what;
    std::function<void(Rig&)> run;
};

// The steps run in order on one Rig, and the row stops at the first step that fails fatally or
// leaves a fault.
struct Row {
    const char* what;
    std::vector<Step> steps;
};

using P = test_support::NetworkFixture;

// specs is captured by value because the whole table of rows is built before any step runs, long
// after the call that made the Step returns.
Step Lay(std::vector<P::PieceLayout> specs) {
    return {"lay the run", [specs](Rig& r) { r.Lay(specs); }};
}
// The piece index is captured, not the pointer: r.run[i] is read when the step runs, which is
// after Lay has filled run.
Step Parallel(std::size_t i, int count, int side, int scope) {
    return {"parallel tracks", [=](Rig& r) { r.Parallels(r.run[i], count, side, scope); }};
}
// d is an offset {x, y, z}; every row keeps y at zero, so moves stay on the ground plane.
Step Move(std::size_t i, Vec3 d) {
    return {"move the master", [=](Rig& r) { r.net.MovePiece(r.run[i], d); }};
}
// Moves the k-th parallel of run[i] instead of the master; S is read at run time, so the parallels
// must already exist.
Step MoveSlave(std::size_t i, std::size_t k, Vec3 d) {
    return {"move a parallel", [=](Rig& r) { r.net.MovePiece(r.S(i, k), d); }};
}
// x and z are the point the master is aimed at, given as absolute coordinates, not an offset.
Step Aim(std::size_t i, double x, double z) {
    return {"aim the master", [=](Rig& r) { r.net.AimPiece(r.run[i], x, z); }};
}
Step Toggle(std::size_t i) {
    return {"toggle", [=](Rig& r) { r.net.Toggle(r.run[i]); }};
}
// DeletePiece does not change r.run, so run[i] keeps the deleted pointer; every row only uses
// other indices after a Delete, e.g. Delete(1) followed by Length(0, 150) or Length(2, 80).
Step Delete(std::size_t i) {
    return {"delete a master", [=](Rig& r) { r.net.DeletePiece(r.run[i]); }};
}
Step Length(std::size_t i, double length) {
    return {"type a length", [=](Rig& r) { r.net.SetPieceLength(r.run[i], length); }};
}
// The run is laid north from the origin, so {0, 0, z} lies on the first tangent at distance z,
// e.g. 40 m into T(100); the switch is kept in r.a for later steps to slide or delete.
Step Autoslide(double z) {
    return {"insert a switch", [=](Rig& r) {
                r.a = r.net.PlaceAutoslide(r.run[0], {0, 0, z}, kSwitch);
                // A failing ASSERT only returns from this lambda; the row loop notices the fatal
                // failure and stops before a later step uses a null r.a.
                ASSERT_NE(r.a, nullptr);
            }};
}

// Every row lays its own track on a fresh Rig, then the network checker runs after each step, so a
// failure message names the row and the first step that left a fault.
TEST(TrackWithParallels, CompoundEditsKeepEveryChainJoined) {
    // T and C are the fixture's piece-layout factories, copied to locals so the table stays
    // readable.
    const auto T = P::T;
    const auto C = P::C;
    // Rows are independent; order matters only within a row, where each step builds on what the
    // earlier ones left.
    const std::vector<Row> rows = {
        // Moving and aiming.
        {"two parallels All Tracks, the master moved",
         {Lay({T(100), C(300, 0.5)}), Parallel(0, 2, kRight, kAllTracks), Move(0, {10, 0, 5})}},
        {"one right and one left, the master moved",
         {Lay({T(100), C(300, 0.5)}), Parallel(0, 1, kRight, kAllTracks),
          Parallel(0, 1, kLeft, kAllTracks), Move(0, {10, 0, 5})}},
        {"two parallels All Tracks, the first parallel moved",
         {Lay({T(100), C(300, 0.5)}), Parallel(0, 2, kRight, kAllTracks),
          MoveSlave(0, 0, {10, 0, 5})}},
        {"one right and one left, the first parallel moved",
         {Lay({T(100), C(300, 0.5)}), Parallel(0, 1, kRight, kAllTracks),
          Parallel(0, 1, kLeft, kAllTracks), MoveSlave(0, 0, {-4, 0, 7})}},
        {"three parallels All Tracks, the master moved and aimed",
         {Lay({T(100), C(300, 0.5), T(50)}), Parallel(0, 3, kRight, kAllTracks),
          Move(0, {10, 0, 5}), Aim(0, 50, 80)}},
        {"two parallels This Track beside the tangent alone, the master moved",
         {Lay({T(100), C(300, 0.5)}), Parallel(0, 2, kRight, kThisTrack), Move(0, {10, 0, 5})}},
        {"one parallel All Tracks, the master moved",
         {Lay({T(100), C(300, 0.5)}), Parallel(0, 1, kRight, kAllTracks), Move(0, {10, 0, 5})}},
        {"two left of tangent, curve, tangent, the master aimed",
         {Lay({T(100), C(300, 0.5), T(50)}), Parallel(0, 2, kLeft, kAllTracks), Aim(0, 60, 60)}},
        {"curve after curve with two parallels, toggled, then moved",
         {Lay({C(300, 0.3), C(200, 0.4)}), Parallel(0, 2, kRight, kAllTracks), Toggle(0),
          Move(0, {10, 0, 5})}},
        {"curve after curve, one right and one left, the second toggled, then moved",
         {Lay({C(300, 0.3), C(200, 0.4)}), Parallel(0, 1, kRight, kAllTracks),
          Parallel(0, 1, kLeft, kAllTracks), Toggle(1), Move(0, {-6, 0, 3})}},

        // A switch inserted into a paralleled tangent.
        {"autoslide into a tangent with one parallel All Tracks",
         {Lay({T(100), C(300, 0.5)}), Parallel(0, 1, kRight, kAllTracks), Autoslide(40)}},
        {"autoslide into a tangent with two parallels All Tracks",
         {Lay({T(100), C(300, 0.5)}), Parallel(0, 2, kRight, kAllTracks), Autoslide(40)}},
        {"autoslide into a tangent with one right and one left",
         {Lay({T(100), C(300, 0.5)}), Parallel(0, 1, kRight, kAllTracks),
          Parallel(0, 1, kLeft, kAllTracks), Autoslide(60)}},
        {"autoslide into a tangent with a parallel This Track, then the master moved",
         {Lay({T(100), C(300, 0.5)}), Parallel(0, 1, kRight, kThisTrack), Autoslide(40),
          Move(0, {3, 0, 3})}},
        {"autoslide into a parallel track, refused, then the master moved",
         {Lay({T(100), C(300, 0.5)}), Parallel(0, 2, kRight, kAllTracks),
          {"insert a switch into the parallel",
           [](Rig& r) { EXPECT_EQ(r.net.PlaceAutoslide(r.S(0, 0), {kCentres, 0, 40}, kSwitch), nullptr); }},
          Move(0, {3, 0, 3})}},
        {"autoslide with two parallels, then the switch slid and deleted",
         {Lay({T(100), C(300, 0.5)}), Parallel(0, 2, kRight, kAllTracks), Autoslide(40),
          {"slide the switch", [](Rig& r) { r.net.SlideShape(r.a, {0, 60}, kDragNoSnap); }},
          {"delete the switch", [](Rig& r) { r.net.DeletePiece(r.a); }}}},

        // A paralleled master deleted, then what is left sized and moved.
        {"two parallels, the middle curve deleted, the first tangent sized and moved",
         {Lay({T(100), C(300, 0.5), T(50)}), Parallel(0, 2, kRight, kAllTracks), Delete(1),
          Length(0, 150), Move(0, {5, 0, 5})}},
        {"one right and one left, the middle curve deleted, the first tangent sized and moved",
         {Lay({T(100), C(300, 0.5), T(50)}), Parallel(0, 1, kRight, kAllTracks),
          Parallel(0, 1, kLeft, kAllTracks), Delete(1), Length(0, 150), Move(0, {5, 0, 5})}},
        {"one parallel, the middle curve deleted, the first tangent sized and moved",
         {Lay({T(100), C(300, 0.5), T(50)}), Parallel(0, 1, kRight, kAllTracks), Delete(1),
          Length(0, 150), Move(0, {5, 0, 5})}},
        {"three parallels, the middle curve deleted, the first tangent aimed and the last sized",
         {Lay({T(100), C(300, 0.5), T(50)}), Parallel(0, 3, kLeft, kAllTracks), Delete(1),
          Aim(0, 40, 90), Length(2, 80)}},
        {"two parallels, the middle tangent deleted, the curve before it bent",
         {Lay({C(300, 0.3), T(60), C(200, 0.4)}), Parallel(0, 2, kRight, kAllTracks), Delete(1),
          {"bend the curve", [](Rig& r) { r.net.AdjustCurve(r.run[0], 10, 0.05); }},
          Move(0, {2, 0, 2})}},
        {"two parallels, the first tangent deleted, the curve's radius typed",
         {Lay({T(100), C(300, 0.5), T(50)}), Parallel(0, 2, kRight, kAllTracks), Delete(0),
          {"type a radius", [](Rig& r) { r.net.SetCurveRadius(r.run[1], 400); }}}},

        // A parallel whose master continues other track.
        {"the parallel of a tangent after a tangent, moved",
         {Lay({T(50), T(100)}), Parallel(1, 1, kRight, kThisTrack), MoveSlave(1, 0, {10, 0, 5})}},
        {"the parallel of a tangent after a tangent, aimed",
         {Lay({T(50), T(100)}), Parallel(1, 1, kRight, kThisTrack),
          {"aim the parallel",
           [](Rig& r) { r.net.AimPiece(r.S(1, 0), r.S(1, 0)->start.x + 30, 120); }}}},
        {"two parallels of a curve after a tangent, the master's chain moved",
         {Lay({T(50), C(300, 0.5)}), Parallel(1, 2, kLeft, kThisTrack), Move(0, {10, 0, 5})}},

        // Track joined at the far end of an open-ended parallel.
        {"a curve at an open tangent's far end and its parallel",
         {{"lay an open tangent", [](Rig& r) { r.a = r.net.PlaceTangent(nullptr, {0, 0, 0}); }},
          {"parallel tracks", [](Rig& r) { r.Parallels(r.a, 1, kRight, kThisTrack); }},
          {"a curve at 100 km", [](Rig& r) { r.b = r.net.PlaceCurve(r.a, {0, 0, 100000}); }},
          {"a parallel of the curve", [](Rig& r) { r.Parallels(r.b, 1, kRight, kThisTrack); }}}},
        {"a curve at an open tangent's far end and two parallels of it",
         {{"lay an open tangent", [](Rig& r) { r.a = r.net.PlaceTangent(nullptr, {0, 0, 0}); }},
          {"parallel tracks", [](Rig& r) { r.Parallels(r.a, 2, kLeft, kThisTrack); }},
          {"a curve at 100 km", [](Rig& r) { r.b = r.net.PlaceCurve(r.a, {0, 0, 100000}); }},
          {"parallels of the curve", [](Rig& r) { r.Parallels(r.b, 2, kLeft, kThisTrack); }}}},

        // Toggle.
        {"a paralleled master curve toggled where its parallel ends in a node",
         {Lay({T(100), C(300, 0.5)}), Parallel(0, 1, kRight, kAllTracks),
          {"lay a tangent at the parallel's end and delete it",
           [](Rig& r) {
               // The tangent laid and then deleted at the end of run[1]'s parallel leaves a node
               // at that end, which is the state the following Toggle(1) has to cope with.
               r.a = r.net.PlaceTangent(r.S(1, 0), EndOf(r.S(1, 0)));
               ASSERT_NE(r.a, nullptr);
               r.net.DeletePiece(r.a);
           }},
          Toggle(1)}},
        {"two parallels, the curve toggled where the outer parallel ends in a node",
         {Lay({T(100), C(300, 0.5)}), Parallel(0, 2, kRight, kAllTracks),
          {"lay a tangent at the outer parallel's end and delete it",
           [](Rig& r) {
               // Same as the one-parallel case, but at the end of the outer parallel S(1, 1), so
               // the inner one still ends bare.
               r.a = r.net.PlaceTangent(r.S(1, 1), EndOf(r.S(1, 1)));
               ASSERT_NE(r.a, nullptr);
               r.net.DeletePiece(r.a);
           }},
          Toggle(1), Move(0, {4, 0, 4})}},
        {"two parallels, the curve toggled where the run ends in a node",
         {Lay({T(100), C(300, 0.5), T(50)}), Parallel(0, 2, kLeft, kAllTracks), Toggle(1)}},
        {"a paralleled master tangent toggled",
         {Lay({T(100), C(300, 0.5)}), Parallel(0, 2, kRight, kAllTracks), Toggle(0)}},
        {"a spline toggled and its chain moved",
         {{"lay a spline", [](Rig& r) { r.a = r.net.PlaceSpline(nullptr, {0, 0, 0}); }},
          {"a tangent after it",
           [](Rig& r) {
               // The tangent starts at the spline's end so the two form one chain, and is then
               // sized to 80 m before its parallels are laid.
               r.b = r.net.PlaceTangent(r.a, EndOf(r.a));
               ASSERT_NE(r.b, nullptr);
               r.net.SetPieceLength(r.b, 80);
           }},
          {"two parallels of the tangent", [](Rig& r) { r.Parallels(r.b, 2, kRight, kThisTrack); }},
          {"toggle the spline", [](Rig& r) { r.net.Toggle(r.a); }},
          {"move the spline", [](Rig& r) { r.net.MovePiece(r.a, {6, 0, 6}); }},
          {"move a control point", [](Rig& r) { r.net.MoveControlPoint(r.a, {5, 0, 5}, 2); }}}},

        // Switches at the ends of parallel chains.
        {"a switch at a parallel's end, toggled, then the master moved",
         {Lay({T(100)}), Parallel(0, 2, kRight, kThisTrack),
          {"a switch at the outer parallel's end",
           [](Rig& r) {
               // With kThisTrack on a one-piece run the outer parallel is S(0, 1); the switch
               // joins at its far end, not at the master's.
               r.a = r.net.PlaceShape(r.S(0, 1), EndOf(r.S(0, 1)), kSwitch);
               ASSERT_NE(r.a, nullptr);
           }},
          {"toggle the switch", [](Rig& r) { r.net.Toggle(r.a); }}, Move(0, {10, 0, 5}),
          Length(0, 150)}},
        {"a switch at the master's end, toggled, then the master's length typed",
         {Lay({T(100), C(300, 0.5)}), Parallel(0, 2, kRight, kAllTracks),
          {"a switch at the parallel curve's end",
           [](Rig& r) {
               // S(1, 0) is the first parallel of the curve, which has parallels only because the
               // request on run[0] used kAllTracks.
               r.a = r.net.PlaceShape(r.S(1, 0), EndOf(r.S(1, 0)), kSwitch);
               ASSERT_NE(r.a, nullptr);
           }},
          {"toggle the switch", [](Rig& r) { r.net.Toggle(r.a); }}, Length(0, 130),
          Toggle(1)}},
        {"a switch at a parallel's end deleted, then the master moved",
         {Lay({T(100), C(300, 0.5)}), Parallel(0, 2, kLeft, kAllTracks),
          {"a switch at the inner parallel's end",
           [](Rig& r) {
               r.a = r.net.PlaceShape(r.S(1, 0), EndOf(r.S(1, 0)), kSwitch);
               ASSERT_NE(r.a, nullptr);
           }},
          {"delete the switch's other path", [](Rig& r) {
               // The switch's own slaves hold its other path; deleting slave 0 leaves the switch
               // piece in place with only one path.
               r.net.DeletePiece(r.a->GetSlaves()[0]);
           }},
          Move(0, {10, 0, 5})}},

        // A switch laid beyond a paralleled tangent's end stretches the tangent to the
        // click; what is left of a parallel track beyond a switch taken out goes along
        // with the parallels that it continues.
        {"a switch beyond a paralleled tangent, its parallels running on past a switch taken out",
         {Lay({T(100), C(300, 0.5)}), Parallel(0, 2, kRight, kAllTracks), Autoslide(40),
          {"delete the switch", [](Rig& r) { r.net.DeletePiece(r.a); }},
          {"a switch clicked 30 m beyond the tangent's end",
           [](Rig& r) {
               // The end is read before placing, since placing stretches the tangent; the click is
               // 30 m further north, so a switch start at exactly end.z + 30 (to 1e-3) shows the
               // tangent was stretched up to the click.
               const Vec3 end = EndOf(r.run[0]);
               r.b = r.net.PlaceShape(r.run[0], {end.x, 0, end.z + 30}, kSwitch);
               ASSERT_NE(r.b, nullptr);
               test_support::ExpectAt(r.b->start, {end.x, 0, end.z + 30}, 1e-3);
           }}}},
        {"a switch beyond a paralleled tangent, the outer parallel deleted past a switch taken out",
         {Lay({T(100), C(300, 0.5)}), Parallel(0, 2, kRight, kAllTracks), Autoslide(40),
          {"delete the switch", [](Rig& r) { r.net.DeletePiece(r.a); }},
          {"delete the outer parallel", [](Rig& r) { r.net.DeletePiece(r.S(0, 1)); }},
          {"a switch clicked 30 m beyond the tangent's end",
           [](Rig& r) {
               // Same check as the row before, now after the outer parallel S(0, 1) is gone, so
               // only the inner parallel still runs on past where the switch was taken out.
               const Vec3 end = EndOf(r.run[0]);
               r.b = r.net.PlaceShape(r.run[0], {end.x, 0, end.z + 30}, kSwitch);
               ASSERT_NE(r.b, nullptr);
               test_support::ExpectAt(r.b->start, {end.x, 0, end.z + 30}, 1e-3);
           }}}},
        {"a switch beyond a paralleled tangent, the inner parallel deleted past a switch taken out",
         {Lay({T(100), C(300, 0.5)}), Parallel(0, 2, kRight, kAllTracks), Autoslide(40),
          {"delete the switch", [](Rig& r) { r.net.DeletePiece(r.a); }},
          {"delete the inner parallel", [](Rig& r) { r.net.DeletePiece(r.S(0, 0)); }},
          {"a switch clicked 30 m beyond the tangent's end",
           [](Rig& r) {
               // Same check again with the inner parallel S(0, 0) deleted instead, leaving S(0, 1)
               // as the only parallel beside the tangent.
               const Vec3 end = EndOf(r.run[0]);
               r.b = r.net.PlaceShape(r.run[0], {end.x, 0, end.z + 30}, kSwitch);
               ASSERT_NE(r.b, nullptr);
               test_support::ExpectAt(r.b->start, {end.x, 0, end.z + 30}, 1e-3);
           }}}},

        // Splines laid one after another: a spline re-laid behind the one before it keeps
        // its shape, its control points moving with it.
        {"three splines in a row and a paralleled curve, a control-point set added to the first",
         {{"lay three splines and a curve",
           [](Rig& r) {
               // Where a person clicked: re-laid without its control points, the third
               // spline's straights came out all but parallel here.
               CTrackPiece* p =
                   r.net.PlaceSpline(nullptr, {194.54002445563674, 0, 286.05640274472535});
               // Each new spline starts at the previous one's end; the loop stops early if a
               // placement returns null, and the ASSERT below then ends the row, so p is the third
               // spline only on success.
               for (int i = 0; i < 2 && p != nullptr; ++i) p = r.net.PlaceSpline(p, EndOf(p));
               ASSERT_NE(p, nullptr);
               r.a = p;
               r.b = r.net.PlaceCurve(p, EndOf(p));
               ASSERT_NE(r.b, nullptr);
               // The curve is toggled before any parallels are laid, so the parallel steps below
               // work on the toggled form.
               r.net.Toggle(r.b);
           }},
          {"parallels of the curve", [](Rig& r) { r.Parallels(r.b, 2, kLeft, kThisTrack); }},
          {"add a set to the first spline",
           [](Rig& r) {
               // The first piece of the third spline's chain is taken as the first spline; its
               // length is read before AddControlPoints so it can be compared after.
               CTrackPiece* first = r.net.FindChainOfPiece(r.a)->firstPiece;
               const double length = r.a->GetLength();
               r.net.AddControlPoints(first);
               // The third spline must keep its length to 1e-6, which checks that adding a set to
               // the first spline did not reshape the splines after it.
               EXPECT_NEAR(r.a->GetLength(), length, 1e-6) << "the third spline's length";
               // The curve's start must stay within 10000 on x plus z combined; the splines were
               // laid a few hundred metres from the origin, so a larger sum means the curve was
               // thrown far away.
               EXPECT_LT(std::fabs(r.b->start.x) + std::fabs(r.b->start.z), 10000.0);
           }},
          {"one more parallel of the curve",
           [](Rig& r) { r.Parallels(r.b, 1, kRight, kThisTrack); }},
          {"type the curve's radius", [](Rig& r) { r.net.SetCurveRadius(r.b, 400); }},
          {"toggle the curve", [](Rig& r) { r.net.Toggle(r.b); }},
          {"move the first spline's chain",
           [](Rig& r) {
               // The move is applied from the chain's first piece, the piece the second test shows
               // a run moving from.
               r.net.MovePiece(r.net.FindChainOfPiece(r.a)->firstPiece, {3, 0, 4});
           }}}},

        // A switch inserted into open-ended track whose parallel carries other track at its
        // far end: the far end stays where that track is joined.
        {"a switch into an open-ended master whose parallel carries a curve beyond it",
         {{"lay an open tangent", [](Rig& r) { r.a = r.net.PlaceTangent(nullptr, {0, 0, 0}); }},
          {"parallel tracks", [](Rig& r) { r.Parallels(r.a, 2, kRight, kThisTrack); }},
          {"a curve at the outer parallel's far end",
           [](Rig& r) {
               // Slave 1 is the outer parallel; the curve placed at its end is joined there, which
               // is what the switch insertion below must leave untouched.
               r.b = r.net.PlaceCurve(r.a->GetSlaves()[1], EndOf(r.a->GetSlaves()[1]));
               ASSERT_NE(r.b, nullptr);
           }},
          {"delete the inner parallel", [](Rig& r) { r.net.DeletePiece(r.a->GetSlaves()[0]); }},
          {"a switch into the open-ended tangent",
           [](Rig& r) {
               // Both positions are read before the insert so the comparison shows what the insert
               // changed; the tangent starts at the origin, so z = 40 lies on it.
               const Vec3 end = EndOf(r.a);
               const Vec3 curveStart = r.b->start;
               CTrackPiece* s = r.net.PlaceAutoslide(r.a, {0, 0, 40}, kSwitch);
               ASSERT_NE(s, nullptr);
               // s->next is the track after the switch; its end must land where the tangent ended,
               // to 1e-6, and the curve on the outer parallel must not move.
               ASSERT_NE(s->next, nullptr);
               test_support::ExpectAt(EndOf(s->next), end, 1e-6);
               test_support::ExpectAt(r.b->start, curveStart, 1e-6);
           }}}},

        // A parallel track is as long as its master: laying at its end sizes the group.
        {"a switch at an open-ended parallel's end, then a curve at the master's end",
         {{"lay an open tangent", [](Rig& r) { r.a = r.net.PlaceTangent(nullptr, {0, 0, 0}); }},
          {"parallel tracks", [](Rig& r) { r.Parallels(r.a, 2, kRight, kThisTrack); }},
          {"a switch clicked 70 m along the outer parallel",
           [](Rig& r) {
               // Right-hand parallels lie at positive x, so {2 * kCentres, 0, 70} lies on the
               // outer one; the click at 70 m sets the whole group's length, and both the master
               // and the inner parallel are checked to be exactly 70 m.
               CTrackPiece* outer = r.a->GetSlaves()[1];
               r.b = r.net.PlaceShape(outer, {2 * kCentres, 0, 70}, kSwitch);
               ASSERT_NE(r.b, nullptr);
               EXPECT_NEAR(r.a->GetLength(), 70, 1e-6);
               EXPECT_NEAR(r.a->GetSlaves()[0]->GetLength(), 70, 1e-6);
           }},
          {"a curve at the master's end",
           [](Rig& r) { ASSERT_NE(r.net.PlaceCurve(r.a, {0, 0, 120}), nullptr); }},
          {"parallels of the curve",
           [](Rig& r) { r.Parallels(r.a->next, 2, kRight, kThisTrack); }}}},
    };
    // SCOPED_TRACE adds the row's text to every failure raised while this iteration runs.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Rig r;
        for (const Step& step : row.steps) {
            step.run(r);
            // A fatal ASSERT inside a step only left its lambda, so the row is abandoned here
            // rather than running the checker and later steps on a half-built network.
            if (testing::Test::HasFatalFailure()) break;
            // The checker reads the network's chains and nodes directly and returns one text per
            // fault, with an empty list meaning the network is whole.
            const std::vector<std::string> faults =
                test_support::TrackNetworkFaults(r.net.chains, r.net.nodes);
            std::string text;
            // Each fault goes on its own indented line after the step's name in the failure
            // message.
            for (const std::string& f : faults) text += "\n  " + f;
            EXPECT_TRUE(faults.empty()) << "after \"" << step.what << "\":" << text;
            // Only the first step that leaves a fault is reported; later steps would build on
            // broken track and add noise.
            if (!faults.empty()) break;
        }
    }
}

// A parallel track moves only where its master could move: a master that continues a
// tangent holds the group where it is.
TEST(TrackWithParallels, AParallelOfAMasterJoinedAtItsStartStaysWhereItIs) {
    // The run is two tangents, and only the second one gets a parallel, so that parallel's master
    // is joined at its start to run[0].
    Rig r;
    r.Lay({P::T(50), P::T(100)});
    r.Parallels(r.run[1], 1, kRight, kThisTrack);
    CTrackPiece* s = r.S(1, 0);
    const Vec3 start = s->start, masterStart = r.run[1]->start;
    // An empty rectangle from MovePiece and AimPiece means nothing moved; both calls on the
    // parallel are expected to be refused.
    EXPECT_TRUE(DRect::IsEmpty(r.net.MovePiece(s, {10, 0, 5})));
    EXPECT_TRUE(DRect::IsEmpty(r.net.AimPiece(s, start.x + 30, 120)));
    // The parallel's start and its master's start are compared to the positions read before either
    // call.
    test_support::ExpectAt(s->start, start);
    test_support::ExpectAt(r.run[1]->start, masterStart);
    // Sound is the fixture's whole-network check, run after the refused edits as well as after the
    // move.
    EXPECT_TRUE(r.Sound());
    // The run itself moves from its first piece, the parallel with it.
    EXPECT_FALSE(DRect::IsEmpty(r.net.MovePiece(r.run[0], {10, 0, 5})));
    // Moving run[0] by {10, 0, 5} must carry the parallel by exactly the same offset, e.g. a start
    // at (x, 0, z) goes to (x + 10, 0, z + 5).
    test_support::ExpectAt(s->start, {start.x + 10, 0, start.z + 5});
    EXPECT_TRUE(r.Sound());
}

}  // namespace
}  // namespace tilvane
