// The straight piece laid in the track editor. A tangent can be open-ended (negative
// length): while it is being laid its end follows the mouse, and until it is fixed it
// stands for a straight line of 100 km, drawn dashed. Its parallel tracks are slave
// tangents at a track-centre offset that keep their master's length: sizing one sizes
// the whole group.
#pragma once

#include "editor/track/chains/track_piece.h"

namespace tilvane {

// The length an open-ended tangent stands for.
inline constexpr double kOpenEndedLength = 100000.0;
// Above this a length counts as open-ended in every editing operation.
inline constexpr double kOpenEndedLimit = 50000.0;

class CTangentPiece : public COffsetTrackPiece {
public:
    // A master tangent; a negative length makes it open-ended (the editor uses -1.0).
    CTangentPiece(const TrackEnvironment& env, double length, const Vec3& start,
                  const Vec3& orientation);
    // A slave tangent of `master` at `offset` (in the master's frame), placed from it;
    // open-ended when its master is.
    CTangentPiece(const TrackEnvironment& env, CTrackPiece& master, const Vec3& offset);

    double length = 0;  // negative: open-ended

    bool IsOpenEnded() const { return length < 0; }

    double GetLength() const override;
    DRect ComputeBounds() override;
    double NearestPoint(PlanPoint point, double threshold, PlanPoint& foot,
                        PlanPoint& snapped) override;
    // The plan distance from the start to the point's foot, along the slope.
    double DistanceAlong(PlanPoint point) override;
    void DrawPlan(const DRect& viewRect, plat::Canvas& dc,
                  const ViewTransform& view) const override;
    int GetTurnDirection() const override { return 0; }
    int DrawProfile(double distance, const ProfileFrame& frame, plat::Canvas& dc, int previousTurn,
                    int direction) const override;
    int GetKind() const override { return kKindTangent; }
    DRect Recompute() override { return ComputeBounds(); }
    bool GetEnd(Vec3& position, Vec3& endOrientation) const override;
    void SetEndAtPoint(const Vec3& point) override;
    void DragEndTo(PlanPoint point, unsigned dragFlags) override;
    void SetLength(double value) override;
    void MakeFinite() override;
    void SetSize(const TrackSectionInfo& info) override;
    void GetSectionInfo(TrackSectionInfo& info) const override;
    bool IsStraight() const override { return true; }
    void FillProperties(TrackPropertySink& tree, bool refreshOnly) override;

private:
    // The length a slave tangent of `master` takes: -1.0 when the master is open-ended,
    // else the master's length.
    static double LengthBeside(const CTrackPiece& master);
    // The length for a plan distance from the start, along the slope.
    double LengthForPlanDistance(double planDistance) const;
    // Every length setter ends here: a master takes the length (and passes it on), a
    // parallel track hands it to its master.
    void Resize(double value);
    // A master's length change reaches its slave tangents, which keep its length
    // (open-ended when it is), then the group's bounds are recomputed.
    void LengthChanged();
};

}  // namespace tilvane
