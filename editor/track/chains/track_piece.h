// The track piece interface: what every piece of track shares (its record of start,
// orientation, bounds and flags, and the virtual operations through which networks and
// views use pieces without knowing their kind), and the group bases that tie a master
// piece to its slave pieces (parallel tracks, the other paths of a switch).
//
// Geometry: metres, x east, y up, z north, radians. A piece's local frame has x to the
// right, y up and z forward; a local offset becomes a world point by the rotations
// about z by -roll, about x by -pitch and about y by heading + pi, added to the start.
// Heading pi therefore runs north, heading 0 south; a positive curve angle turns right.
//
// Pieces live in chains (track_chain.h), which own them; a piece's destructor does not
// unlink it from its chain or its group, the network operations do that.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "editor/model/geometry/drect.h"
#include "editor/model/geometry/vec3.h"
#include "platform/pixel_rect.h"

namespace plat {
class Canvas;
}

namespace tilvane {

class CTrackChain;
class TrackEnvironment;
class TrackPropertySink;
struct TrackSection;
struct ViewTransform;

// A plan point: world x and world z.
struct PlanPoint {
    double x = 0;
    double z = 0;
};

// What a piece reports to the track tool bar and the property page, and takes back:
// length, radius, angle (metres, radians) and the state of each box: 2 editable, 1
// shown but not editable, 0 blank.
struct TrackSectionInfo {
    double length = 0;
    double radius = 0;
    double angle = 0;
    std::int32_t lengthState = 0;
    std::int32_t radiusState = 0;
    std::int32_t angleState = 0;
};

// The profile view's frame, passed down to every piece's profile drawing: a piece
// draws elevation h at pixel y = verticalOrigin + 40 - h and distance u at pixel x =
// u / metresPerPixel.
struct ProfileFrame {
    plat::Rect clip;
    double verticalOrigin = 0;  // the path's highest elevation
    double metresPerPixel = 1;
    double unused = 0;
};

// Kind codes (GetKind).
inline constexpr int kKindMstsSegment = 1;
inline constexpr int kKindGrouped = 0x1000;
inline constexpr int kKindTangent = 0x1002;
inline constexpr int kKindCurve = 0x1004;
inline constexpr int kKindSpline = 0x1008;
inline constexpr int kKindMstsShape = 0x1010;
// The bits that tell the grouped kinds apart.
inline constexpr int kKindBitTangent = 0x2;
inline constexpr int kKindBitCurve = 0x4;
inline constexpr int kKindBitSpline = 0x8;
inline constexpr int kKindBitMstsShape = 0x10;

// Flag bits.
inline constexpr std::uint32_t kTrackFlagRoad = 1u;          // bit 0
inline constexpr std::uint32_t kTrackFlagCompiledMask = 6u;  // bits 1-2
inline constexpr std::uint32_t kTrackFlagCompiledMsts = 2u;  // bit 1 set, bit 2 clear
inline constexpr int kTrackSelectionShift = 3;               // bits 3-4
inline constexpr std::uint32_t kTrackSelectionMask = 3u << kTrackSelectionShift;

// Selection states.
inline constexpr int kSelectionNone = 0;
inline constexpr int kSelectionSelected = 1;
inline constexpr int kSelectionGroupMember = 2;

// DragEndTo flag: take the foot of the perpendicular, do not snap.
inline constexpr unsigned kDragNoSnap = 8u;

class CTrackPiece {
public:
    explicit CTrackPiece(const TrackEnvironment& environment);
    virtual ~CTrackPiece() = default;
    CTrackPiece(const CTrackPiece&) = delete;
    CTrackPiece& operator=(const CTrackPiece&) = delete;

    // The piece record. The chain and network operations edit these directly.
    CTrackPiece* next = nullptr;      // following piece in the same chain
    CTrackPiece* previous = nullptr;  // preceding piece in the same chain
    DRect bounds;                     // plan rectangle as ComputeBounds left it
    double elevationMin = 0;
    double elevationMax = 0;
    Vec3 start;
    Vec3 orientation;  // x pitch (positive climbs), y heading, z roll
    std::uint32_t flags = 0;

    // The virtual operations, in the order of the interface.
    virtual double GetLength() const = 0;
    // Stores bounds and the elevation range; returns the rectangle.
    virtual DRect ComputeBounds() = 0;
    // What NearestPoint returns for a point not within the threshold of the piece.
    static constexpr double kNotNear = 200000.0;

    // The plan distance to the piece when below threshold, with the foot and the
    // snapped point; kNotNear (outputs untouched) otherwise.
    virtual double NearestPoint(PlanPoint point, double threshold, PlanPoint& foot,
                                PlanPoint& snapped) = 0;
    virtual double DistanceAlong(PlanPoint point) = 0;
    virtual void DrawPlan(const DRect& viewRect, plat::Canvas& dc,
                          const ViewTransform& view) const = 0;
    // 0 straight, +1 turns right, -1 turns left.
    virtual int GetTurnDirection() const = 0;
    // Draws along the profile from `distance` in `direction` (+1 or -1); returns this
    // piece's turn, from which the next piece's alignment step starts.
    virtual int DrawProfile(double distance, const ProfileFrame& frame, plat::Canvas& dc,
                            int previousTurn, int direction) const = 0;
    virtual int GetKind() const = 0;
    // Recomputes what is derived, then ComputeBounds.
    virtual DRect Recompute() = 0;
    // False, outputs untouched, for a compound piece without children.
    virtual bool GetEnd(Vec3& position, Vec3& endOrientation) const = 0;
    virtual void SetEndAtPoint(const Vec3& point) = 0;
    virtual void DragEndTo(PlanPoint point, unsigned dragFlags) = 0;
    virtual void SetLength(double length) = 0;
    virtual void MakeFinite() = 0;
    virtual void GetSectionInfo(TrackSectionInfo& info) const = 0;
    virtual void SetSize(const TrackSectionInfo& info);
    virtual void SetAngle(double angle);
    virtual void SetRadius(double radius);
    virtual double GetAngle() const;
    virtual double GetRadius() const;
    virtual int GetShapeIndex() const;
    virtual int GetPathIndex() const;
    virtual int GetSectionIndex() const;
    virtual void SetSectionIndex(int section);
    virtual int GetSelectionState() const;
    // Returns state & 3.
    virtual int SetSelectionState(int state);
    virtual void GetElevationRange(double& min, double& max) const;
    // The 1-based index of the control point inside the query rectangle, 0 for none.
    virtual int HitControlPoint(const DRect& query, PlanPoint& point);
    virtual void MoveControlPoint(const Vec3& displacement, int index);
    virtual CTrackPiece* GetMaster() const;
    virtual void SetMaster(CTrackPiece* master);
    // The slaves in the order they were added; empty for a piece without a group.
    virtual std::span<CTrackPiece* const> GetSlaves() const;
    // False when the piece keeps no group or the link cannot be allocated.
    virtual bool AddSlave(CTrackPiece* slave);
    virtual void RemoveSlave(CTrackPiece* slave);
    // The child chain of a compound piece, null for the others.
    virtual CTrackChain* GetChain();
    const CTrackChain* GetChain() const { return const_cast<CTrackPiece*>(this)->GetChain(); }
    virtual Vec3 GetOffset() const;
    virtual double GetHeadingOffset() const;
    virtual bool AddControlPoints();
    // The group member that lays a shape's main route; this piece for other kinds.
    virtual CTrackPiece* GetPathPiece();
    virtual bool IsStraight() const;
    // The next member of the group ring: master, slaves in order, master again. Null
    // when the ring is broken (a slave its master does not list).
    virtual CTrackPiece* NextInGroup();
    virtual bool IsSameGroup(const CTrackPiece* piece);
    virtual bool IsReversed() const;
    virtual bool SetReversed(bool reversed);
    virtual void Relay();
    // The kind's own rows, then the group rows, then the base rows.
    virtual void FillProperties(TrackPropertySink& tree, bool refreshOnly);
    virtual double GetGrade() const;

    // Non-virtual helpers.
    DRect GetBounds() const { return bounds; }
    void SetRoad(bool road);
    bool IsRoad() const { return (flags & kTrackFlagRoad) != 0; }
    // Read from a track database: bits 1-2 not both zero.
    bool IsCompiled() const { return (flags & kTrackFlagCompiledMask) != 0; }
    // The sum of the lengths of the pieces before this one in its chain.
    double DistanceFromChainStart() const;
    // Places a group member from its master, then runs its Recompute.
    static void PlaceFromMaster(CTrackPiece& slave, CTrackPiece& master);

    // The world point of a local offset (x right, y up, z forward) from a start with
    // the given orientation.
    static Vec3 PlaceLocal(const Vec3& start, const Vec3& orientation, const Vec3& local);
    Vec3 PlaceLocal(const Vec3& local) const { return PlaceLocal(start, orientation, local); }
    // The orientation turned about: heading + pi, pitch and roll negated.
    static Vec3 TurnedAbout(const Vec3& orientation);

    const TrackEnvironment& Environment() const { return *environment_; }

    // Sets this piece's own selection bits only, not its group's or children's.
    void SetSelectionBits(int state);

protected:
    // The read-only "Track Type" row naming the piece's kind, the first row of its page.
    void FillTypeProperty(TrackPropertySink& tree, bool refreshOnly, std::string_view type);
    // The base rows: "Height", "Grade", "Compiled".
    void FillBaseProperties(TrackPropertySink& tree, bool refreshOnly);
    // The read-only size rows of a piece whose geometry a section record fixes: "Length",
    // and for an arc "Radius" and "Delta" from the record. A null record (a number
    // without one) gives the length row alone.
    void FillSectionSizeProperties(TrackPropertySink& tree, bool refreshOnly,
                                   const TrackSection* section);
    // The same sizes for the track tool bar, shown but not editable; the radius and angle
    // boxes are blank but for an arc.
    void GetSectionSizeInfo(TrackSectionInfo& info, const TrackSection* section) const;

private:
    const TrackEnvironment* environment_;
};

// A piece that can be a master with slaves, or a slave of a master (MSTS shapes).
class CGroupedTrackPiece : public CTrackPiece {
public:
    using CTrackPiece::CTrackPiece;

    CTrackPiece* master = nullptr;     // null: this piece is a master
    std::vector<CTrackPiece*> slaves;  // not owned; in the order they were added

    int GetKind() const override { return kKindGrouped; }
    CTrackPiece* GetMaster() const override { return master; }
    void SetMaster(CTrackPiece* newMaster) override { master = newMaster; }
    std::span<CTrackPiece* const> GetSlaves() const override { return slaves; }
    bool AddSlave(CTrackPiece* slave) override;
    void RemoveSlave(CTrackPiece* slave) override;
    CTrackPiece* NextInGroup() override;
    bool IsSameGroup(const CTrackPiece* piece) override;
    int SetSelectionState(int state) override;

protected:
    // The group rows: "Track Center", "Master", "Siblings" (none for MSTS shapes).
    void FillGroupProperties(TrackPropertySink& tree, bool refreshOnly);
};

// A grouped piece placed at an offset from its master (tangents, curves, splines).
class COffsetTrackPiece : public CGroupedTrackPiece {
public:
    using CGroupedTrackPiece::CGroupedTrackPiece;

    // This piece's start relative to its master's start, in the master's frame; x is
    // the signed track-centre distance, positive to the right.
    Vec3 offset;
    double headingOffset = 0;

    Vec3 GetOffset() const override { return offset; }
    double GetHeadingOffset() const override { return headingOffset; }
};

// The members of a piece's group ring, from its master, each once; a broken or
// inconsistent ring ends the walk instead of looping (at most the master's slave
// count + 1 members).
std::vector<CTrackPiece*> GroupMembers(CTrackPiece& piece);

// The same members, held without a heap block while the group is small: placing a long
// chain asks for the group of every piece it places.
class GroupMemberList {
public:
    explicit GroupMemberList(CTrackPiece& piece);
    CTrackPiece* const* begin() const { return data(); }
    CTrackPiece* const* end() const { return data() + size_; }

private:
    static constexpr std::size_t kInline = 8;
    CTrackPiece* const* data() const { return more_.empty() ? inline_ : more_.data(); }
    CTrackPiece* inline_[kInline] = {};
    std::vector<CTrackPiece*> more_;
    std::size_t size_ = 0;
};

}  // namespace tilvane
