/*
 * Implements a shape path piece that owns a chain of MSTS segments, one per section number of its
 * path, each looked up in the global table. LayChildren moves the existing segments end to end
 * from the start, and Recompute is LayChildren then ComputeBounds, which stores the group's
 * rectangle in every member. SetReversed flips a member, relays it and passes the call along the
 * group. Relay renumbers the segments, reversed and mirrored when reversed is set, without
 * changing how many there are.
 */
#include "editor/track/pieces/msts_shape_piece.h"

#include <new>
#include <vector>

#include "editor/track/chains/track_environment.h"
#include "editor/track/chains/track_property_sink.h"
#include "editor/track/pieces/msts_segment_piece.h"
#include "editor/track/pieces/track_profile.h"
#include "editor/track/sections/track_section.h"

namespace tilvane {

CMstsShapePiece::CMstsShapePiece(const TrackEnvironment& env, CTrackPiece* masterPiece, int shape,
                                 int path, const Vec3& at, const Vec3& orient)
    : CompoundTrackPiece(env), shapeIndex(shape), pathIndex(path) {
    master = masterPiece;
    start = at;
    orientation = orient;
    BuildChildren();
    Recompute();
}

CMstsShapePiece::~CMstsShapePiece() {
    // The chain's segments are deleted here and before every rebuild.
    children.DeletePieces();
}

const TrackShape* CMstsShapePiece::Shape() const {
    return Environment().FindShape(shapeIndex);
}

const TrackShapePath* CMstsShapePiece::Path() const {
    const TrackShape* shape = Shape();
    // A negative or too large path number gives no path.
    if (shape == nullptr || pathIndex < 0 || pathIndex >= shape->pathCount()) return nullptr;
    return &shape->paths[std::size_t(pathIndex)];
}

void CMstsShapePiece::BuildChildren() {
    children.DeletePieces();
    if (const TrackShapePath* path = Path()) {
        Vec3 at = start, orient = orientation;
        for (std::int32_t number : path->sections) {
            auto* segment = new CMstsSegmentPiece(Environment(), number, at, orient,
                                                  CMstsSegmentPiece::Table::Global);
            // Each segment starts at the end of the one before it.
            segment->GetEnd(at, orient);
            children.AppendPiece(segment);
        }
    }
    children.Recompute();
}

void CMstsShapePiece::LayChildren() {
    Vec3 at = start, orient = orientation;
    // Keeps the segments and their numbers and moves each from the end of the one before, so a
    // moved or turned start carries the whole path along.
    for (CTrackPiece* p = children.firstPiece; p != nullptr; p = p->next) {
        p->start = at;
        p->orientation = orient;
        p->Recompute();
        p->GetEnd(at, orient);
    }
    children.Recompute();
}

DRect CMstsShapePiece::ComputeBounds() {
    bounds = children.ComputeBounds();
    children.GetElevationRange(start.y, elevationMin, elevationMax);
    // The group's rectangle: every member's children, stored in every member.
    const std::vector<CTrackPiece*> members = GroupMembers(*this);
    DRect group;
    DRect::SetEmpty(group);
    for (CTrackPiece* m : members)
        if (const CTrackChain* chain = m->GetChain()) DRect::Union(group, group, chain->bounds);
    for (CTrackPiece* m : members) m->bounds = group;
    return group;
}

double CMstsShapePiece::NearestPoint(PlanPoint p, double threshold, PlanPoint& foot,
                                     PlanPoint& snapped) {
    return children.NearestPoint(p, threshold, foot, snapped);
}

void CMstsShapePiece::DrawPlan(const DRect& viewRect, plat::Canvas& dc,
                               const ViewTransform& view) const {
    DRect overlap;
    if (!DRect::Intersect(overlap, bounds, viewRect)) return;
    children.Draw(viewRect, dc, view);
}

int CMstsShapePiece::GetTurnDirection() const {
    return children.GetTurnDirection();
}

int CMstsShapePiece::DrawProfile(double distance, const ProfileFrame& frame, plat::Canvas& dc,
                                 int previousTurn, int direction) const {
    // Outside the view the piece reports turn 0.
    if (!ProfileSpanVisible(frame, distance, GetLength(), direction)) return 0;
    // Run backwards the piece spans the length before `distance`; the children's chain
    // is handed the near end of that span and draws from its far end itself.
    const double from = direction < 0 ? distance - GetLength() : distance;
    return children.DrawProfile(from, frame, dc, previousTurn, direction);
}

DRect CMstsShapePiece::Recompute() {
    LayChildren();
    return ComputeBounds();
}

bool CMstsShapePiece::GetEnd(Vec3& position, Vec3& endOrientation) const {
    return children.GetEnd(position, endOrientation);
}

const TrackSection* CMstsShapePiece::FirstSection() const {
    if (children.firstPiece == nullptr) return nullptr;
    // Global lookup, as the children were built with Table::Global.
    return Environment().FindGlobalSection(children.firstPiece->GetSectionIndex());
}

void CMstsShapePiece::GetSectionInfo(TrackSectionInfo& info) const {
    GetSectionSizeInfo(info, FirstSection());
}

Vec3 CMstsShapePiece::GetOffset() const {
    const TrackShapePath* path = Path();
    return path != nullptr ? path->start : Vec3{};
}

double CMstsShapePiece::GetHeadingOffset() const {
    const TrackShapePath* path = Path();
    return path != nullptr ? path->heading : 0.0;
}

CTrackPiece* CMstsShapePiece::GetPathPiece() {
    CTrackPiece* root = GetMaster() != nullptr ? GetMaster() : this;
    const TrackShape* shape = Shape();
    // A shape without a usable main route lays it along path 0 (the reader keeps 0).
    const int mainRoute =
        shape != nullptr && shape->MainRoutePath() != nullptr ? shape->mainRoute : 0;
    if (mainRoute == 0) return root;
    const std::span<CTrackPiece* const> slaves = root->GetSlaves();
    if (std::size_t(mainRoute) > slaves.size()) return nullptr;
    // Main route 2 is slaves[1], the second slave; with only one slave the result is null.
    return slaves[std::size_t(mainRoute) - 1];
}

bool CMstsShapePiece::IsStraight() const {
    if (children.firstPiece == nullptr) return false;
    for (const CTrackPiece* p = children.firstPiece; p != nullptr; p = p->next)
        if (!p->IsStraight()) return false;
    return true;
}

bool CMstsShapePiece::SetReversed(bool value) {
    if (reversed == value) return reversed;
    // Set before the group is told: the master's loop then calls this slave again, and that call
    // returns at once because the value already matches.
    reversed = value;
    Relay();
    if (CTrackPiece* m = GetMaster()) {
        m->SetReversed(value);
    } else {
        // A copy: a member's call may not change this list, but the walk must not
        // depend on that.
        const std::vector<CTrackPiece*> list(slaves.begin(), slaves.end());
        for (CTrackPiece* s : list) s->SetReversed(value);
    }
    return reversed;
}

int CMstsShapePiece::MirrorSection(const TrackEnvironment& env, int n) {
    const TrackSection* s = env.FindGlobalSection(n);
    if (s == nullptr || s->IsStraight()) return n;
    // Section 40 with a negative angle mirrors to 41; with a positive angle it mirrors to 39.
    // Widening to long long keeps n + 1 and n - 1 from overflowing, and a mirror below 0 or above
    // the int range keeps n.
    const long long mirror = s->angle < 0 ? (long long)n + 1 : (long long)n - 1;
    if (mirror < 0 || mirror > 2147483647LL) return n;
    return env.FindGlobalSection(int(mirror)) != nullptr ? int(mirror) : n;
}

void CMstsShapePiece::Relay() {
    std::vector<std::int32_t> numbers;
    if (const TrackShapePath* path = Path()) numbers = path->sections;
    if (reversed) {
        // A path of 10, 21, 30 is laid as 30, 21, 10, each number mirrored.
        std::vector<std::int32_t> backwards(numbers.rbegin(), numbers.rend());
        for (std::int32_t& n : backwards) n = MirrorSection(Environment(), n);
        numbers.swap(backwards);
    }
    std::size_t i = 0;
    for (CTrackPiece* p = children.firstPiece; p != nullptr; p = p->next, ++i)
        if (i < numbers.size()) p->SetSectionIndex(numbers[i]);
    LayChildren();
    ComputeBounds();
}

void CMstsShapePiece::FillProperties(TrackPropertySink& tree, bool refreshOnly) {
    FillTypeProperty(tree, refreshOnly, "MSTS Segment");
    if (!refreshOnly) {
        // The section row is added only on a full fill but is refreshed whenever it exists.
        tree.AddStatic(kTrackRowSection, "Track Section", "MSTS Track Section Shape");
    }
    FillSectionSizeProperties(tree, refreshOnly, FirstSection());
    if (tree.Find(kTrackRowSection)) {
        const TrackShape* shape = Shape();
        // The shape's file name, or empty text when there is no shape or no name.
        tree.SetText(kTrackRowSection, shape != nullptr && shape->fileName ? *shape->fileName : "");
        tree.SetReadOnly(kTrackRowSection, true);
    }
    FillBaseProperties(tree, refreshOnly);
}

}  // namespace tilvane
