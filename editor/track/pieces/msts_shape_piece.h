// One path of an MSTS track shape (plain track, a switch, a crossing) placed from the
// track tool bar's shape list. A shape of several paths is placed as a group: the
// master lays path 0 and one slave per further path, each placed from the master by
// its path's start and heading. Each shape piece holds a chain of MSTS segments, one
// per section of its path. A group can be reversed, laid from the shape's far end,
// which the toggle operation uses on switches.
#pragma once

#include "editor/track/chains/track_chain.h"
#include "editor/track/chains/track_piece.h"

namespace tilvane {

struct TrackSection;
struct TrackShape;
struct TrackShapePath;

class CMstsShapePiece : public CompoundTrackPiece<CGroupedTrackPiece> {
public:
    // `master` null for the group's master. The children are built from the path and
    // laid from the start.
    CMstsShapePiece(const TrackEnvironment& env, CTrackPiece* master, int shapeIndex, int pathIndex,
                    const Vec3& start, const Vec3& orientation);
    ~CMstsShapePiece() override;

    std::int32_t shapeIndex = 0;
    std::int32_t pathIndex = 0;
    bool reversed = false;

    // One segment per section number of the path, laid end to end from the start.
    void BuildChildren();

    // The shape record and this piece's path, or null when the numbers have none.
    const TrackShape* Shape() const;
    const TrackShapePath* Path() const;

    DRect ComputeBounds() override;
    double NearestPoint(PlanPoint point, double threshold, PlanPoint& foot,
                        PlanPoint& snapped) override;
    void DrawPlan(const DRect& viewRect, plat::Canvas& dc,
                  const ViewTransform& view) const override;
    int GetTurnDirection() const override;
    int DrawProfile(double distance, const ProfileFrame& frame, plat::Canvas& dc, int previousTurn,
                    int direction) const override;
    int GetKind() const override { return kKindMstsShape; }
    DRect Recompute() override;
    bool GetEnd(Vec3& position, Vec3& endOrientation) const override;
    void GetSectionInfo(TrackSectionInfo& info) const override;
    int GetShapeIndex() const override { return shapeIndex; }
    int GetPathIndex() const override { return pathIndex; }
    Vec3 GetOffset() const override;
    double GetHeadingOffset() const override;
    // The member that lays the shape's main route: the master for path 0, else the
    // slave at that position in the master's list (1 the first slave). Null when the
    // group has no such slave; every caller must handle that.
    CTrackPiece* GetPathPiece() override;
    bool IsStraight() const override;
    bool IsReversed() const override { return reversed; }
    // Turns the whole group: this piece re-lays itself, then a slave passes the call to
    // its master and a master to every slave. Nothing happens for the current value.
    bool SetReversed(bool value) override;
    // Re-lays the children for the current direction (this piece only; the callers
    // place the other members).
    void Relay() override;
    void FillProperties(TrackPropertySink& tree, bool refreshOnly) override;

    // The section a reversed path lays in place of curved section n: its mirror image,
    // listed next to it (n + 1 for a left-hand curve, n - 1 for a right-hand one). A
    // straight section, a number without a record, or a mirror number without one
    // keeps n.
    static int MirrorSection(const TrackEnvironment& env, int n);

private:
    // Lays the children end to end from the start, each from the previous one's end.
    void LayChildren();
    // The global record of the first child's section, or null.
    const TrackSection* FirstSection() const;
};

}  // namespace tilvane
