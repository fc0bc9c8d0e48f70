// The circular arc laid in the track editor. Like the tangent it can be open-ended
// (negative radius) while it is being laid, when, selected, it shows its straight
// continuation of 100 km. Its parallel tracks are slave curves whose radius differs
// from the master's by the track-centre offset, so the group stays concentric.
#pragma once

#include <vector>

#include "editor/track/chains/track_piece.h"

namespace tilvane {

class CCurvePiece : public COffsetTrackPiece {
public:
    // A master curve; a negative radius makes it open-ended (the editor uses -500.0).
    CCurvePiece(const TrackEnvironment& env, double radius, double angle, const Vec3& start,
                const Vec3& orientation);
    // A slave curve of `master` at `offset`, with the master's angle and the radius the
    // slave rule gives, placed from the master.
    CCurvePiece(const TrackEnvironment& env, CTrackPiece& master, const Vec3& offset);

    double radius = 0;  // magnitude the arc's radius; negative: open-ended
    double angle = 0;   // central angle; positive turns right

    // The slave rule: d + x when the turn and the master's radius d have opposite signs
    // (an open-ended master), else d - x, so a track inside the turn gets the smaller
    // radius.
    static double SlaveRadius(double masterRadius, double angle, double offsetX);
    // Whether a slave at track-centre offset x keeps the master's radius sign with a
    // magnitude above 0; a slave that does not would fold through the curve's centre.
    static bool SlaveRadiusUsable(double masterRadius, double angle, double offsetX);

    bool IsOpenEnded() const { return radius < 0; }

    double GetLength() const override;
    DRect ComputeBounds() override;
    double NearestPoint(PlanPoint point, double threshold, PlanPoint& foot,
                        PlanPoint& snapped) override;
    // The arc length from the start to the foot on the nearest chord (0 when none).
    double DistanceAlong(PlanPoint point) override;
    void DrawPlan(const DRect& viewRect, plat::Canvas& dc,
                  const ViewTransform& view) const override;
    int GetTurnDirection() const override { return angle > 0 ? 1 : -1; }
    int DrawProfile(double distance, const ProfileFrame& frame, plat::Canvas& dc, int previousTurn,
                    int direction) const override;
    int GetKind() const override { return kKindCurve; }
    DRect Recompute() override { return ComputeBounds(); }
    bool GetEnd(Vec3& position, Vec3& endOrientation) const override;
    // The four end setters ignore their arguments: the curve becomes finite with its
    // radius and angle.
    void SetEndAtPoint(const Vec3& point) override;
    void DragEndTo(PlanPoint point, unsigned dragFlags) override;
    void SetLength(double value) override;
    void MakeFinite() override;
    void GetSectionInfo(TrackSectionInfo& info) const override;
    void SetSize(const TrackSectionInfo& info) override;
    void SetAngle(double value) override;
    void SetRadius(double value) override;
    double GetAngle() const override { return angle; }
    double GetRadius() const override { return radius; }
    void FillProperties(TrackPropertySink& tree, bool refreshOnly) override;

    // The start and the arc's sample points, world coordinates.
    void ArcPoints(std::vector<Vec3>& points) const;
    // The end of the open-ended continuation, 100 km beyond the arc's end.
    Vec3 ProjectionEnd() const;

private:
    void BecomeFinite();
};

}  // namespace tilvane
