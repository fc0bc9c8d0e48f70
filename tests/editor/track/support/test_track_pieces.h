// A plain straight piece for tests of the interface, the groups, chains and nodes,
// before and beside the real piece kinds: it lays `length` metres along its start
// orientation, reports a configurable kind, turn and shape, and records the profile
// calls it gets.
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "editor/track/chains/track_chain.h"
#include "editor/track/chains/track_piece.h"
#include "editor/track/chains/track_property_sink.h"

namespace test_support {

class TestStraightPiece : public tilvane::COffsetTrackPiece {
public:
    TestStraightPiece(const tilvane::TrackEnvironment& env, double length,
                      tilvane::Vec3 startAt = {}, tilvane::Vec3 orient = {})
        : COffsetTrackPiece(env), length_(length) {
        start = startAt;
        orientation = orient;
        // Bounds are computed only after start and orientation are set, because End places the far
        // point from them.
        ComputeBounds();
    }

    // Tests set these public fields directly, and the matching getters below return them
    // unchanged.
    int kind = tilvane::kKindTangent;
    int turn = 0;
    bool reversed = false;
    int shapeIndex = 0;
    int pathIndex = 0;
    // The distances and directions its DrawProfile was called with.
    mutable std::vector<double> profileDistances;
    // The three vectors grow together, one entry per DrawProfile call, so index i in each
    // describes the same call; they are mutable because DrawProfile is const.
    mutable std::vector<int> profileDirections;
    mutable std::vector<int> profilePreviousTurns;

    double GetLength() const override { return length_; }
    // The far end lies length_ metres along the local z axis of the start frame, placed by
    // PlaceLocal; a piece of length 10 at the origin with zero orientation ends at local (0, 0,
    // 10).
    tilvane::Vec3 End() const { return PlaceLocal({0, 0, length_}); }
    tilvane::DRect ComputeBounds() override {
        tilvane::DRect::SetEmpty(bounds);
        const tilvane::Vec3 e = End();
        bounds.Include(start.x, start.z);
        bounds.Include(e.x, e.z);
        elevationMin = start.y;
        elevationMax = e.y;
        return bounds;
    }
    // Projects p onto the plan segment from start to end and clamps the parameter to [0, 1], so
    // points past either end snap to that end; for start (0, 0), end (0, 10) and p (3, 12), t =
    // 120 / 100 = 1.2 is clamped to 1, the foot is (0, 10) and d ≈ 3.61.
    double NearestPoint(tilvane::PlanPoint p, double threshold, tilvane::PlanPoint& foot,
                        tilvane::PlanPoint& snapped) override {
        const tilvane::Vec3 e = End();
        const double dx = e.x - start.x, dz = e.z - start.z;
        const double len2 = dx * dx + dz * dz;
        // A piece of zero length has len2 0, so t falls back to 0 and the foot is the start, with
        // no division.
        double t = len2 > 0 ? ((p.x - start.x) * dx + (p.z - start.z) * dz) / len2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        const tilvane::PlanPoint f{start.x + t * dx, start.z + t * dz};
        const double d = std::hypot(p.x - f.x, p.z - f.z);
        // At or beyond the threshold the result is 200000 and foot and snapped keep whatever the
        // caller passed in.
        if (d >= threshold) return 200000.0;
        foot = f;
        snapped = f;
        return d;
    }
    double DistanceAlong(tilvane::PlanPoint) override { return 0; }
    void DrawPlan(const tilvane::DRect&, plat::Canvas&,
                  const tilvane::ViewTransform&) const override {}
    int GetTurnDirection() const override { return turn; }
    // Draws nothing and returns turn, which a caller drawing a chain can hand to the next piece as
    // its previousTurn.
    int DrawProfile(double distance, const tilvane::ProfileFrame&, plat::Canvas&, int previousTurn,
                    int direction) const override {
        profileDistances.push_back(distance);
        profileDirections.push_back(direction);
        profilePreviousTurns.push_back(previousTurn);
        return turn;
    }
    int GetKind() const override { return kind; }
    tilvane::DRect Recompute() override { return ComputeBounds(); }
    // A straight does not turn, so its end keeps the start orientation, and an end is always
    // reported.
    bool GetEnd(tilvane::Vec3& position, tilvane::Vec3& endOrientation) const override {
        position = End();
        endOrientation = orientation;
        return true;
    }
    void SetEndAtPoint(const tilvane::Vec3&) override {}
    void DragEndTo(tilvane::PlanPoint, unsigned) override {}
    void SetLength(double length) override {
        length_ = length;
        Recompute();
    }
    void MakeFinite() override {}
    void GetSectionInfo(tilvane::TrackSectionInfo& info) const override { info.length = length_; }
    bool IsStraight() const override { return true; }
    bool IsReversed() const override { return reversed; }
    int GetShapeIndex() const override { return shapeIndex; }
    int GetPathIndex() const override { return pathIndex; }
    // A full fill adds the type row; a refresh only rewrites its text, and only if the row is
    // already in the sink.
    void FillProperties(tilvane::TrackPropertySink& tree, bool refreshOnly) override {
        if (!refreshOnly) tree.AddStatic(tilvane::kTrackRowType, "Track Type", "Track Type");
        if (tree.Find(tilvane::kTrackRowType)) tree.SetText(tilvane::kTrackRowType, "Test");
        FillGroupProperties(tree, refreshOnly);
        FillBaseProperties(tree, refreshOnly);
    }

private:
    double length_;
};

// A piece without geometry, as a compound piece without children is.
class TestEmptyPiece : public TestStraightPiece {
public:
    // ComputeBounds is called again here because, during the base constructor, the virtual call
    // runs TestStraightPiece's version, not this override.
    explicit TestEmptyPiece(const tilvane::TrackEnvironment& env) : TestStraightPiece(env, 0) {
        ComputeBounds();
    }
    tilvane::DRect ComputeBounds() override {
        tilvane::DRect::SetEmpty(bounds);
        elevationMin = elevationMax = 0;
        return bounds;
    }
};

// A chain of test straights laid end to end northwards from `from`.
inline std::unique_ptr<tilvane::CTrackChain> StraightChain(const tilvane::TrackEnvironment& env,
                                                           std::vector<double> lengths,
                                                           tilvane::Vec3 from = {}) {
    auto chain = std::make_unique<tilvane::CTrackChain>();
    tilvane::Vec3 at = from;
    for (double length : lengths) {
        // Each piece starts where the one before it ended, so consecutive pieces meet exactly.
        auto* p = new TestStraightPiece(env, length, at, {0, 3.14159265358979323846, 0});
        at = p->End();
        chain->AppendPiece(p);
    }
    chain->Recompute();
    return chain;
}

}  // namespace test_support
