/*
 * Gives the base piece the default behaviour of its optional slots and packs the selection state
 * into flags. Property rows are filled through TrackPropertySink in two passes: with refreshOnly
 * false they are added and then valued, and with true only rows that Find already knows get new
 * values. PlaceLocal and PlaceFromMaster turn a slave's offset from its master into a world start
 * and orientation, then Recompute. Grouped pieces form a ring that NextInGroup walks: master, then
 * slaves, then master again. GroupMembers, GroupMemberList and the sibling count stop after the
 * master's slave count plus one steps, so a broken ring cannot loop.
 */
#include "editor/track/chains/track_piece.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "editor/model/geometry/matrix4.h"
#include "editor/track/chains/track_chain.h"
#include "editor/track/chains/track_environment.h"
#include "editor/track/chains/track_property_sink.h"
#include "editor/track/sections/track_section.h"

namespace tilvane {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The text of the read-only yes/no rows.
const char* TrueFalse(bool value) {
    return value ? "True" : "False";
}

}  // namespace

CTrackPiece::CTrackPiece(const TrackEnvironment& environment) : environment_(&environment) {}

// The base behaviours of the slots that not every kind overrides.
void CTrackPiece::SetSize(const TrackSectionInfo&) {}
void CTrackPiece::SetAngle(double) {}
void CTrackPiece::SetRadius(double) {}
double CTrackPiece::GetAngle() const {
    return 0.0;
}
double CTrackPiece::GetRadius() const {
    return 0.0;
}
int CTrackPiece::GetShapeIndex() const {
    return 0;
}
int CTrackPiece::GetPathIndex() const {
    return 0;
}
int CTrackPiece::GetSectionIndex() const {
    return 0;
}
void CTrackPiece::SetSectionIndex(int) {}

// The state sits in bits 3-4; for example, flags 0x0D gives (0x0D & 0x18) >> 3 = 1.
int CTrackPiece::GetSelectionState() const {
    return int((flags & kTrackSelectionMask) >> kTrackSelectionShift);
}

void CTrackPiece::SetSelectionBits(int state) {
    // Only the low two bits of state are stored and every other flag bit is kept; state 5 stores
    // 1.
    flags = (flags & ~kTrackSelectionMask) | ((std::uint32_t(state) & 3u) << kTrackSelectionShift);
}

int CTrackPiece::SetSelectionState(int state) {
    SetSelectionBits(state);
    // The return is masked the same way, so callers see what was stored.
    return state & 3;
}

void CTrackPiece::GetElevationRange(double& min, double& max) const {
    min = elevationMin;
    max = elevationMax;
}

// The base kind has no control points: 0 means no hit, and point is left as it was.
int CTrackPiece::HitControlPoint(const DRect&, PlanPoint&) {
    return 0;
}
void CTrackPiece::MoveControlPoint(const Vec3&, int) {}
CTrackPiece* CTrackPiece::GetMaster() const {
    return nullptr;
}
void CTrackPiece::SetMaster(CTrackPiece*) {}
std::span<CTrackPiece* const> CTrackPiece::GetSlaves() const {
    return {};
}
bool CTrackPiece::AddSlave(CTrackPiece*) {
    return false;
}
void CTrackPiece::RemoveSlave(CTrackPiece*) {}
CTrackChain* CTrackPiece::GetChain() {
    return nullptr;
}
Vec3 CTrackPiece::GetOffset() const {
    return {};
}
double CTrackPiece::GetHeadingOffset() const {
    return 0.0;
}
bool CTrackPiece::AddControlPoints() {
    return false;
}
CTrackPiece* CTrackPiece::GetPathPiece() {
    return this;
}
bool CTrackPiece::IsStraight() const {
    return false;
}
CTrackPiece* CTrackPiece::NextInGroup() {
    // A piece without a group is a ring of one, so walks over it end after the piece itself.
    return this;
}
bool CTrackPiece::IsSameGroup(const CTrackPiece* piece) {
    return piece == this;
}
bool CTrackPiece::IsReversed() const {
    return false;
}
bool CTrackPiece::SetReversed(bool) {
    return false;
}
void CTrackPiece::Relay() {}
double CTrackPiece::GetGrade() const {
    // The grade is the pitch, orientation.x, with positive values climbing.
    return orientation.x;
}

void CTrackPiece::FillProperties(TrackPropertySink& tree, bool refreshOnly) {
    FillBaseProperties(tree, refreshOnly);
}

void CTrackPiece::FillTypeProperty(TrackPropertySink& tree, bool refreshOnly,
                                   std::string_view type) {
    // Rows are added only on a full fill; the Find checks make a refresh of a page without the row
    // do nothing.
    if (!refreshOnly) tree.AddStatic(kTrackRowType, "Track Type", "Track Type");
    if (tree.Find(kTrackRowType)) {
        tree.SetText(kTrackRowType, type);
        tree.SetReadOnly(kTrackRowType, true);
    }
}

void CTrackPiece::FillBaseProperties(TrackPropertySink& tree, bool refreshOnly) {
    if (!refreshOnly) {
        tree.AddUnitValue(kTrackRowHeight, "Height", "Track Piece Beginpoint Elevation",
                          TrackQuantity::Length, kDisplayUnitLength);
        tree.AddUnitValue(kTrackRowGrade, "Grade", "Grade of Track Piece", TrackQuantity::Grade,
                          kDisplayUnitGrade);
        tree.AddStatic(kTrackRowCompiled, "Compiled", "Track Piece Has Been Compiled");
    }
    if (tree.Find(kTrackRowHeight)) {
        // The height row shows the start elevation.
        tree.SetDouble(kTrackRowHeight, start.y);
        tree.SetReadOnly(kTrackRowHeight, true);
    }
    if (tree.Find(kTrackRowGrade)) {
        tree.SetDouble(kTrackRowGrade, GetGrade());
        // Grade stays editable only while the piece is not compiled from a track database.
        tree.SetReadOnly(kTrackRowGrade, IsCompiled());
    }
    if (tree.Find(kTrackRowCompiled)) {
        tree.SetText(kTrackRowCompiled, TrueFalse(IsCompiled()));
        tree.SetReadOnly(kTrackRowCompiled, true);
    }
}

void CTrackPiece::FillSectionSizeProperties(TrackPropertySink& tree, bool refreshOnly,
                                            const TrackSection* section) {
    // A null section counts as straight, so only the length row appears.
    const bool curved = section != nullptr && !section->IsStraight();
    if (!refreshOnly) {
        tree.AddUnitValue(kTrackRowLength, "Length", "MSTS Segment Length", TrackQuantity::Length,
                          kDisplayUnitLength);
        if (curved) {
            tree.AddUnitValue(kTrackRowRadius, "Radius", "MSTS Segment Radius",
                              TrackQuantity::Curvature, kDisplayUnitRadius);
            tree.AddUnitValue(kTrackRowDelta, "Delta", "MSTS Segment Angle", TrackQuantity::Angle,
                              kDisplayUnitAngle);
        }
    }
    if (tree.Find(kTrackRowLength)) {
        tree.SetDouble(kTrackRowLength, GetLength());
        tree.SetReadOnly(kTrackRowLength, true);
    }
    if (curved && tree.Find(kTrackRowRadius)) {
        // Radius and angle are shown as magnitudes, without their sign.
        tree.SetDouble(kTrackRowRadius, std::fabs(section->radius));
        tree.SetReadOnly(kTrackRowRadius, true);
    }
    if (curved && tree.Find(kTrackRowDelta)) {
        tree.SetDouble(kTrackRowDelta, std::fabs(section->angle));
        tree.SetReadOnly(kTrackRowDelta, true);
    }
}

void CTrackPiece::GetSectionSizeInfo(TrackSectionInfo& info, const TrackSection* section) const {
    info.length = GetLength();
    // Unlike the property page, the tool bar gets the signed values.
    info.radius = section != nullptr ? section->radius : 0;
    info.angle = section != nullptr ? section->angle : 0;
    // State 1 means shown but not editable; radius and angle get 1 for an arc and 0, blank,
    // otherwise.
    info.lengthState = 1;
    const int curved = section != nullptr && !section->IsStraight() ? 1 : 0;
    info.radiusState = curved;
    info.angleState = curved;
}

void CTrackPiece::SetRoad(bool road) {
    flags = road ? (flags | kTrackFlagRoad) : (flags & ~kTrackFlagRoad);
}

double CTrackPiece::DistanceFromChainStart() const {
    double sum = 0;
    // Walks back over every earlier piece on each call; the first piece in a chain gives 0.
    for (const CTrackPiece* p = previous; p != nullptr; p = p->previous) sum += p->GetLength();
    return sum;
}

Vec3 CTrackPiece::PlaceLocal(const Vec3& from, const Vec3& o, const Vec3& local) {
    // A rotation about `from`: translate there, rotate by heading + pi, -pitch and -roll,
    // translate back. Applied to from + local, this leaves from plus the rotated offset.
    Matrix4 m;
    m.SetTranslation(from.x, from.y, from.z);
    m.RotateY(o.y + kPi);
    m.RotateX(-o.x);
    m.RotateZ(-o.z);
    m.TranslateBack(from);
    Vec3 in;
    from.Sum(in, local);
    Vec3 out;
    m.TransformPoint(out, in);
    return out;
}

Vec3 CTrackPiece::TurnedAbout(const Vec3& o) {
    // For example, (0.01, 0, 0) becomes (-0.01, pi, 0): a piece heading south now heads north,
    // with its pitch reversed.
    return {-o.x, o.y + kPi, -o.z};
}

void CTrackPiece::PlaceFromMaster(CTrackPiece& slave, CTrackPiece& master) {
    Vec3 p = master.start;
    Vec3 o = master.orientation;
    const bool reversed = master.IsReversed();
    if (reversed) {
        // A reversed shape is laid from its far end: the group hangs off the master's
        // end, turned about.
        Vec3 endPosition, endOrientation;
        // If GetEnd fails (a compound piece without children), the start is kept but is still
        // turned about.
        if (master.GetEnd(endPosition, endOrientation)) {
            p = endPosition;
            o = endOrientation;
        }
        o = TurnedAbout(o);
    }
    // The master is neither moved nor recomputed; the anchor computed above matters only for
    // slaves.
    if (&slave == &master) return;

    // pathEnd stays zero and pathHeading 0 unless the master is reversed and both the shape and
    // the slave's path index are found.
    Vec3 pathEnd;
    double pathHeading = 0;
    if (reversed) {
        const TrackEnvironment& env = master.Environment();
        const TrackShape* shape = env.FindShape(master.GetShapeIndex());
        const int path = slave.GetPathIndex();
        if (shape != nullptr && path >= 0 && path < shape->pathCount())
            shape->paths[std::size_t(path)].GetEnd(env.GlobalTables(), pathEnd, pathHeading);
    }
    Vec3 r;
    slave.GetOffset().Difference(r, master.GetOffset());
    // r combines the two offsets and the reversed path's end, and is laid out in the frame o
    // below.
    r.Subtract(pathEnd);
    // Placing from the origin yields only the rotated offset; adding p moves it onto the anchor.
    Vec3 newStart = PlaceLocal(Vec3{}, o, r);
    newStart.Add(p);
    Vec3 newOrientation{
        o.x, o.y - master.GetHeadingOffset() + slave.GetHeadingOffset() + pathHeading, o.z};
    // Undoes the earlier turn for a reversed master: heading minus pi, pitch and roll negated
    // back.
    if (reversed) newOrientation = {-newOrientation.x, newOrientation.y - kPi, -newOrientation.z};
    slave.start = newStart;
    slave.orientation = newOrientation;
    slave.Recompute();
}

std::vector<CTrackPiece*> GroupMembers(CTrackPiece& piece) {
    CTrackPiece* root = piece.GetMaster() != nullptr ? piece.GetMaster() : &piece;
    const std::size_t limit = root->GetSlaves().size() + 1;
    std::vector<CTrackPiece*> members;
    CTrackPiece* p = root;
    for (std::size_t step = 0; step < limit && p != nullptr; ++step) {
        // A piece met twice ends the walk instead of being listed again.
        if (std::find(members.begin(), members.end(), p) != members.end()) break;
        members.push_back(p);
        // NextInGroup returns null for a broken ring, which ends the loop.
        p = p->NextInGroup();
    }
    // A slave that its master does not list is still a member of its own group.
    if (std::find(members.begin(), members.end(), &piece) == members.end())
        members.push_back(&piece);
    return members;
}

GroupMemberList::GroupMemberList(CTrackPiece& piece) {
    CTrackPiece* root = piece.GetMaster() != nullptr ? piece.GetMaster() : &piece;
    const std::size_t limit = root->GetSlaves().size() + 1;
    // Room for the ring and for the piece itself when its master does not list it.
    if (limit + 1 > kInline) {
        more_ = GroupMembers(piece);
        // more_ is never empty here, because GroupMembers always adds the piece, so data() reads
        // from it.
        size_ = more_.size();
        return;
    }
    auto holds = [this](const CTrackPiece* p) {
        return std::find(inline_, inline_ + size_, p) != inline_ + size_;
    };
    CTrackPiece* p = root;
    for (std::size_t step = 0; step < limit && p != nullptr; ++step) {
        if (holds(p)) break;
        inline_[size_++] = p;
        p = p->NextInGroup();
    }
    // At most limit + 1 entries are written, which the test above keeps within kInline.
    if (!holds(&piece)) inline_[size_++] = &piece;
}

bool CGroupedTrackPiece::AddSlave(CTrackPiece* slave) {
    try {
        // Duplicates are not checked; adding a slave twice lists it twice.
        slaves.push_back(slave);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void CGroupedTrackPiece::RemoveSlave(CTrackPiece* slave) {
    const auto it = std::find(slaves.begin(), slaves.end(), slave);
    // Only the first occurrence is removed.
    if (it != slaves.end()) slaves.erase(it);
}

CTrackPiece* CGroupedTrackPiece::NextInGroup() {
    if (master != nullptr) {
        const std::span<CTrackPiece* const> list = master->GetSlaves();
        const auto it = std::find(list.begin(), list.end(), this);
        // A slave its master does not list breaks the ring.
        if (it == list.end()) return nullptr;
        // After the last slave the ring comes back to the master.
        return it + 1 != list.end() ? *(it + 1) : master;
    }
    // A master's ring continues at its first slave, or at itself when it has none.
    return slaves.empty() ? this : slaves.front();
}

bool CGroupedTrackPiece::IsSameGroup(const CTrackPiece* piece) {
    // Builds the full member list on every call.
    const std::vector<CTrackPiece*> members = GroupMembers(*this);
    return std::find(members.begin(), members.end(), piece) != members.end();
}

int CGroupedTrackPiece::SetSelectionState(int state) {
    for (CTrackPiece* m : GroupMembers(*this)) {
        const int s =
            m == this ? state : (state == kSelectionSelected ? kSelectionGroupMember : state);
        m->SetSelectionBits(s);
        // Compound members pass the same state on to their child chain.
        if (CTrackChain* chain = m->GetChain()) chain->SetSelectionState(s);
    }
    return state & 3;
}

void CGroupedTrackPiece::FillGroupProperties(TrackPropertySink& tree, bool refreshOnly) {
    if ((GetKind() & kKindBitMstsShape) != 0) return;
    // The Track Center row exists only for a nonzero track-centre distance.
    const bool offsetRow = GetOffset().x != 0;
    if (!refreshOnly) {
        if (offsetRow)
            tree.AddUnitValue(kTrackRowTrackCenter, "Track Center", "Track Center from Master",
                              TrackQuantity::Length, kDisplayUnitLength);
        tree.AddStatic(kTrackRowMaster, "Master", "Track Piece is Master");
        tree.AddStatic(kTrackRowSiblings, "Siblings", "Number of Track Pieces Slaved to This");
    }
    if (offsetRow && tree.Find(kTrackRowTrackCenter)) {
        tree.SetDouble(kTrackRowTrackCenter, GetOffset().x);
        tree.SetReadOnly(kTrackRowTrackCenter, true);
    }
    if (tree.Find(kTrackRowMaster)) {
        // A piece reports True when it has no master.
        tree.SetText(kTrackRowMaster, TrueFalse(GetMaster() == nullptr));
        tree.SetReadOnly(kTrackRowMaster, true);
    }
    if (tree.Find(kTrackRowSiblings)) {
        // Walk the ring from this piece until it comes back; a broken ring stops the
        // count where it breaks, and no ring is walked further than it has members.
        CTrackPiece* root = GetMaster() != nullptr ? GetMaster() : this;
        const std::size_t limit = root->GetSlaves().size() + 1;
        int others = 0;
        CTrackPiece* p = NextInGroup();
        // Counts the others from this piece round to itself; with two slaves, both the master and
        // either slave count 2.
        for (std::size_t step = 0; step < limit && p != nullptr && p != this; ++step) {
            ++others;
            p = p->NextInGroup();
        }
        // A walk that hits null or the step limit without returning reports 0.
        if (p != this) others = 0;  // never came back: no ring to count
        tree.SetText(kTrackRowSiblings, std::to_string(others));
        tree.SetReadOnly(kTrackRowSiblings, true);
    }
}

}  // namespace tilvane
