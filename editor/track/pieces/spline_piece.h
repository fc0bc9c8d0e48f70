// A run of track laid by dragging control points instead of typing lengths and radii.
// The spline holds a chain of its own children, alternating tangents and curves: the
// first tangent, then for each set of three control points (P0, P1, P2) a curve and the
// tangent after it. Whenever a control point moves the fit lays the children again:
// each curve becomes the fillet between the incoming straight and the straight along
// P1 -> P2, with the radius that takes the arc as close as it can to P0.
#pragma once

#include <cstdint>
#include <vector>

#include "editor/track/chains/track_chain.h"
#include "editor/track/chains/track_piece.h"

namespace tilvane {

class CSplinePiece : public CompoundTrackPiece<COffsetTrackPiece> {
public:
    // The first tangent (length 0) at the start, then one set of control points with
    // its curve and tangent, fitted.
    CSplinePiece(const TrackEnvironment& env, const Vec3& start, const Vec3& orientation);
    ~CSplinePiece() override;

    // Three per set: set k is points 3k (P0, which the curve passes near), 3k + 1 and
    // 3k + 2 (P1 -> P2, the straight after the curve).
    std::vector<PlanPoint> controlPoints;
    // 1-based index of the control point last moved, 0 for none.
    std::int32_t selectedControlPoint = 0;

    int ControlPointCount() const { return int(controlPoints.size()); }

    // Lays the children from the control points (see the file's comment). A spline
    // whose start or heading changed since the last fit first takes its control points
    // along. A set whose straight is parallel to the incoming one (or passes through the
    // point the incoming one starts from, or meets it beyond 50 km) is skipped, and the next set is fitted onto the same
    // children; children that no set was fitted onto are laid end to end after the
    // last one fitted, so the spline stays continuous.
    void Fit();

    // The search's bound on centres tried per set, far beyond what any real set needs:
    // nearly parallel straights put the corner almost at infinity, and a drag must not
    // freeze on them.
    static constexpr int kMaxFitSteps = 1000000;

    // The children's rectangle grown by every control point; the children's elevation
    // range.
    DRect ComputeBounds() override;
    double NearestPoint(PlanPoint point, double threshold, PlanPoint& foot,
                        PlanPoint& snapped) override;
    void DrawPlan(const DRect& viewRect, plat::Canvas& dc,
                  const ViewTransform& view) const override;
    int GetTurnDirection() const override;
    int DrawProfile(double distance, const ProfileFrame& frame, plat::Canvas& dc, int previousTurn,
                    int direction) const override;
    int GetKind() const override { return kKindSpline; }
    DRect Recompute() override;
    bool GetEnd(Vec3& position, Vec3& endOrientation) const override;
    void GetSectionInfo(TrackSectionInfo& info) const override;
    // The spline and its group, then every child in the spline's resulting state;
    // state 0 also forgets the selected control point.
    int SetSelectionState(int state) override;
    int HitControlPoint(const DRect& query, PlanPoint& point) override;
    // Moves the control point (1-based) in plan; a P1 takes the P2 after it along, so
    // the set's straight keeps its direction. Then the fit. An index outside the
    // points moves nothing.
    void MoveControlPoint(const Vec3& displacement, int index) override;
    // Three more points beyond the spline's end, curving gently right, with a curve
    // and a tangent for them; then the fit. False, nothing changed, when out of memory.
    bool AddControlPoints() override;
    void FillProperties(TrackPropertySink& tree, bool refreshOnly) override;

    // Child number n (from 0), null when there are fewer.
    CTrackPiece* Child(int n) const;

private:
    // The control points move and turn with the spline from where its start was.
    void CarryControlPoints(const Vec3& fromStart, double fromHeading);
    // Lays each child from the end of the one before it, from `from` on.
    void LayChildrenFrom(CTrackPiece* from);
};

}  // namespace tilvane
