// The state of the editor's two tool bars that hold fields instead of buttons, without
// their windows: the list of MSTS track shapes to place, the Length, Radius and Delta
// fields of the selected track section, and the Latitude and Longitude fields of the
// position bar. Edits go out through TrackSectionEditor, which the document's
// edit-operations object implements.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "editor/model/geometry/drect.h"
#include "editor/property_tree/unit_value.h"
#include "editor/track/chains/track_piece.h"
#include "editor/track/sections/track_section.h"

namespace tilvane {

// Control ids of the track tool bar and the position tool bar.
namespace toolbar_id {
inline constexpr int kTrackToolBar = 168;
inline constexpr int kPositionToolBar = 169;
inline constexpr int kShapeCombo = 32774;
inline constexpr int kLengthStatic = 32775;
inline constexpr int kLengthField = 32776;
inline constexpr int kRadiusStatic = 32777;
inline constexpr int kRadiusField = 32782;
inline constexpr int kDeltaStatic = 32779;
inline constexpr int kDeltaField = 32780;
inline constexpr int kNoHandler = 32785;
inline constexpr int kLatitudeStatic = 32794;
inline constexpr int kLatitudeField = 32792;
inline constexpr int kLongitudeStatic = 32795;
inline constexpr int kLongitudeField = 32793;
inline constexpr int kJump = 32791;
inline constexpr int kStartTile = 32796;
}  // namespace toolbar_id

// Box states of a TrackSectionInfo value.
inline constexpr int kTrackValueDisabledEmpty = 0;
inline constexpr int kTrackValueEnabled = 2;

// One entry of the shape list: the shape's file name and its index in the table.
struct ShapeListEntry {
    std::string name;
    int index = 0;
    bool operator==(const ShapeListEntry&) const = default;
};

// Every shape with a file name that is not a road shape, sorted by name without regard
// to case (as the sorted combo box shows them), with its table index.
std::vector<ShapeListEntry> TrackShapeListEntries(const std::vector<TrackShape>& shapes);

// The shape choice after the list closes: the selected entry's index, -1 for none.
int ShapeChoiceAfterCloseUp(const std::vector<ShapeListEntry>& entries, int selected);

// The edit operation the Length, Radius and Delta fields call.
class TrackSectionEditor {
public:
    virtual ~TrackSectionEditor() = default;
    // Gives the piece the record's length, radius and delta; answers the changed
    // world rectangle.
    virtual DRect SetTrackSectionValues(CTrackPiece& piece, const TrackSectionInfo& values) = 0;
};

struct ValueField {
    UnitValueEdit model;
    bool enabled = true;
};

class TrackToolBarFields {
public:
    // Length in feet, Radius as a degree of curve in degrees-minutes-seconds, Delta in
    // decimal degrees; all 0.
    TrackToolBarFields();

    ValueField length;
    ValueField radius;
    ValueField delta;

    // At start-up: the three fields are disabled until a piece reports its values.
    void DisableAll();
    // A piece's record: state 2 enables the field; any state but 0 shows the value
    // (radius and delta as magnitudes), 0 empties the field. The modified flags are
    // cleared.
    void Refresh(const TrackSectionInfo& info);
    // A field lost the focus (its text already committed): when one of the three was
    // changed by typing and a piece is selected, the editor gets the three values.
    // The modified flags are cleared in any case. True when the editor was called.
    bool OnTrackValueKillFocus(CTrackPiece* selectedPiece, TrackSectionEditor& editor);
};

// The position tool bar's fields: latitude and longitude as angles in degrees.
class PositionToolBarFields {
public:
    PositionToolBarFields();

    UnitValueEdit latitude;
    UnitValueEdit longitude;

    // The view centre moved (degrees): the fields show it.
    void SetPosition(double latitudeDegrees, double longitudeDegrees);
    // Jump: both fields take what is typed in them, even in the field that still has
    // the focus. Answers latitude and longitude in radians; none when a field refused
    // its text as no number (there is no position to jump to).
    std::optional<std::pair<double, double>> CommitForJump();
};

}  // namespace tilvane
