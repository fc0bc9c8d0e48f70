// One numbered MSTS track section laid at a start point: the track and road databases
// arrive as chains of segments, and every path of an MSTS track shape is a chain of
// them. Its geometry comes entirely from its section record (a straight of a length,
// or an arc of a radius and signed angle); the user cannot resize it. A number without
// a record gives a segment of length 0 that draws nothing and cannot be hit.
#pragma once

#include <vector>

#include "editor/track/chains/track_piece.h"
#include "platform/pixel_buffer.h"

namespace tilvane {

struct TrackSection;

class CMstsSegmentPiece : public CTrackPiece {
public:
    // Where the section number is looked up: database track follows the section lookup
    // rule (global table, then the route's), shape paths hold global numbers.
    enum class Table { Lookup, Global };

    CMstsSegmentPiece(const TrackEnvironment& env, int sectionIndex, const Vec3& start,
                      const Vec3& orientation, Table table = Table::Lookup);

    std::int32_t sectionIndex = 0;

    // The record, or null when the number has none.
    const TrackSection* Section() const;

    double GetLength() const override;
    DRect ComputeBounds() override;
    double NearestPoint(PlanPoint point, double threshold, PlanPoint& foot,
                        PlanPoint& snapped) override;
    double DistanceAlong(PlanPoint point) override;
    void DrawPlan(const DRect& viewRect, plat::Canvas& dc,
                  const ViewTransform& view) const override;
    int GetTurnDirection() const override;
    int DrawProfile(double distance, const ProfileFrame& frame, plat::Canvas& dc, int previousTurn,
                    int direction) const override;
    int GetKind() const override { return kKindMstsSegment; }
    DRect Recompute() override { return ComputeBounds(); }
    bool GetEnd(Vec3& position, Vec3& endOrientation) const override;
    void SetEndAtPoint(const Vec3&) override {}
    void DragEndTo(PlanPoint, unsigned) override {}
    void SetLength(double) override {}
    void MakeFinite() override {}
    void GetSectionInfo(TrackSectionInfo& info) const override;
    int GetSectionIndex() const override { return sectionIndex; }
    void SetSectionIndex(int section) override { sectionIndex = section; }
    bool IsStraight() const override;
    void FillProperties(TrackPropertySink& tree, bool refreshOnly) override;

    // The plan colour: by selection state, and unselected by where the track came from
    // (road, read from a database, laid in the editor).
    plat::Colour PlanColour() const;

private:
    // The points the segment is drawn and hit through: start and end for a straight,
    // start and the arc samples for a curve; empty without geometry.
    void Points(std::vector<Vec3>& points) const;

    Table table_;
    // The plan points as the last ComputeBounds laid them, for drawing and picking:
    // a repaint draws many segments and should not lay them again.
    std::vector<PlanPoint> plan_;
};

}  // namespace tilvane
