// The rows a track piece puts on the property page, through a narrow interface: the
// model stays free of the property tree and its windows, and an adapter over the tree
// (or a fake in tests) takes the rows.
//
// Rows are created under the page's category row (the first child of the root) in the
// order they are added, then found by id and given their values; a page that is only
// refreshed finds the rows it made before and sets their values again.
#pragma once

#include <string_view>

namespace tilvane {

// The quantity a unit-value row edits; the display unit codes are the unit-value
// control's (1 feet, 5 radius, 6 degrees, 8 percent grade).
enum class TrackQuantity { Length, Curvature, Angle, Grade };

// Row ids of the track property page.
enum TrackPropertyId : int {
    kTrackRowType = 11,
    kTrackRowSection = 12,
    kTrackRowLength = 13,
    kTrackRowRadius = 14,
    kTrackRowDelta = 15,
    kTrackRowGrade = 16,
    kTrackRowCompiled = 17,
    kTrackRowFreeEnds = 18,
    kTrackRowControlPoints = 19,
    kTrackRowMaster = 20,
    kTrackRowSiblings = 21,
    kTrackRowTrackCenter = 22,
    kTrackRowHeight = 23,
    kTrackRowTotalLength = 24,
};

inline constexpr int kDisplayUnitLength = 1;
inline constexpr int kDisplayUnitRadius = 5;
inline constexpr int kDisplayUnitAngle = 6;
inline constexpr int kDisplayUnitGrade = 8;

class TrackPropertySink {
public:
    virtual ~TrackPropertySink() = default;

    // Empties the page.
    virtual void Clear() = 0;
    // A plain, expanded category row at the root.
    virtual void AddCategory(std::string_view label, std::string_view info) = 0;
    // A read-only text row.
    virtual void AddStatic(int id, std::string_view label, std::string_view info) = 0;
    // A quantity row shown in the given display unit; values are metres or radians.
    virtual void AddUnitValue(int id, std::string_view label, std::string_view info,
                              TrackQuantity quantity, int displayUnit) = 0;

    // Whether a row of this id is on the page; the setters do nothing for a missing row.
    virtual bool Find(int id) const = 0;
    virtual void SetText(int id, std::string_view text) = 0;
    virtual void SetDouble(int id, double value) = 0;
    virtual void SetReadOnly(int id, bool readOnly) = 0;
};

}  // namespace tilvane
