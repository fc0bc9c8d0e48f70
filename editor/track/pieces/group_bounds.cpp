#include "editor/track/pieces/group_bounds.h"

#include <algorithm>
#include <vector>

#include "editor/track/chains/track_chain.h"
#include "editor/track/chains/track_piece.h"
#include "editor/track/pieces/track_geometry.h"

namespace tilvane {
namespace {

struct Extent {
    DRect rect;
    double min = 100000.0;
    double max = -1000.0;

    void TakeElevation(double y) {
        min = std::min(min, y);
        max = std::max(max, y);
    }
};

// `points` is the caller's, reused from member to member.
void AddMember(CTrackPiece& m, Extent& e, std::vector<Vec3>& points) {
    if (CTrackChain* chain = m.GetChain()) {
        const DRect r = chain->ComputeBounds();
        DRect::Union(e.rect, e.rect, r);
        if (chain->HasElevationRange()) {
            e.TakeElevation(chain->elevationMin);
            e.TakeElevation(chain->elevationMax);
        }
        return;
    }
    if ((m.GetKind() & kKindBitCurve) != 0) {
        const double angle = m.GetAngle();
        const double radius = m.GetRadius();
        SampleArc(m.start, m.orientation, radius, angle, ArcSampleCount(angle, 100), points);
        for (const Vec3& p : points) e.rect.Include(p.x, p.z);
        e.TakeElevation(points.front().y);
        e.TakeElevation(points.back().y);
        if (radius < 0) {
            const Vec3 level{0, m.orientation.y + angle, 0};
            const Vec3 far =
                CTrackPiece::PlaceLocal(points.back(), level, {0, 0, kProjectionLength});
            e.rect.Include(far.x, far.z);
        }
        return;
    }
    const Vec3 end = m.PlaceLocal({0, 0, m.GetLength()});
    e.rect.Include(m.start.x, m.start.z);
    e.rect.Include(end.x, end.z);
    e.TakeElevation(m.start.y);
    e.TakeElevation(end.y);
}

}  // namespace

DRect ComputeGroupBounds(CTrackPiece& piece) {
    Extent e;
    DRect::SetEmpty(e.rect);
    // This piece first, then the rest of its ring. Every placement of a piece asks for
    // this, so neither the members nor the arc points take a heap block of their own.
    const GroupMemberList members(piece);
    std::vector<Vec3> points;
    AddMember(piece, e, points);
    for (CTrackPiece* m : members)
        if (m != &piece) AddMember(*m, e, points);
    for (CTrackPiece* m : members) {
        m->bounds = e.rect;
        m->elevationMin = e.min;
        m->elevationMax = e.max;
    }
    return e.rect;
}

}  // namespace tilvane
