// The shape list and the value fields of the track and position tool bars.
#include "editor/app/bars/track_tool_bar_state.h"

#include <algorithm>
#include <cmath>

#include "platform/files.h"

namespace tilvane {

namespace {
// This is pi / 180.
constexpr double kDegreesToRadians = 0.0174532925199;

void Setup(UnitValueEdit& m, int kind, int unit) {
    m.kind = kind;
    m.displayUnit = unit;
    // Each field starts at zero and shows it, so its text matches its value from the start.
    m.value = 0;
    m.ShowValue();
}
}  // namespace

std::vector<ShapeListEntry> TrackShapeListEntries(const std::vector<TrackShape>& shapes) {
    std::vector<ShapeListEntry> out;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const TrackShape& s = shapes[i];
        // Shapes with no file name, an empty one, or a road shape are left out. index keeps the
        // position in the full vector, so a list choice maps back to its shape.
        if (!s.fileName || s.fileName->empty() || s.roadShape) continue;
        out.push_back({*s.fileName, int(i)});
    }
    // The sort is stable, so names equal in any case keep their shape order.
    std::stable_sort(out.begin(), out.end(), [](const ShapeListEntry& a, const ShapeListEntry& b) {
        return plat::NameLessNoCase(a.name, b.name);
    });
    return out;
}

int ShapeChoiceAfterCloseUp(const std::vector<ShapeListEntry>& entries, int selected) {
    // A negative selection (none chosen) or one past the list gives -1.
    if (selected < 0 || std::size_t(selected) >= entries.size()) return -1;
    return entries[std::size_t(selected)].index;
}

TrackToolBarFields::TrackToolBarFields() {
    Setup(length.model, kQuantityLength, kUnitFeet);
    // The radius field holds a curvature and shows it in the DMS unit.
    Setup(radius.model, kQuantityCurvature, kUnitDms);
    Setup(delta.model, kQuantityAngle, kUnitDegrees);
}

void TrackToolBarFields::DisableAll() {
    length.enabled = radius.enabled = delta.enabled = false;
}

void TrackToolBarFields::Refresh(const TrackSectionInfo& info) {
    const auto show = [](ValueField& f, int state, double value) {
        // A field is enabled only for kTrackValueEnabled, and a disabled-empty field loses its
        // text while its value is untouched. modified is reset so that a refresh never counts as
        // an edit.
        f.enabled = state == kTrackValueEnabled;
        if (state != kTrackValueDisabledEmpty) {
            f.model.value = value;
            f.model.RefreshFromValue();
        } else {
            f.model.text.clear();
        }
        f.model.modified = false;
    };
    show(length, info.lengthState, info.length);
    // Only magnitudes are shown; the sign of the radius and the angle is dropped.
    show(radius, info.radiusState, std::fabs(info.radius));
    show(delta, info.angleState, std::fabs(info.angle));
}

bool TrackToolBarFields::OnTrackValueKillFocus(CTrackPiece* selectedPiece,
                                               TrackSectionEditor& editor) {
    const bool changed = length.model.modified || radius.model.modified || delta.model.modified;
    bool called = false;
    // Edits made with no selected piece are dropped, but the flags below are still cleared.
    if (changed && selectedPiece) {
        // The states travel zeroed: the network reads only the values.
        TrackSectionInfo values;
        values.length = length.model.value;
        values.radius = radius.model.value;
        values.angle = delta.model.value;
        editor.SetTrackSectionValues(*selectedPiece, values);
        called = true;
    }
    // The flags are cleared in every case, so one edit is never sent twice.
    length.model.modified = radius.model.modified = delta.model.modified = false;
    return called;
}

PositionToolBarFields::PositionToolBarFields() {
    Setup(latitude, kQuantityAngle, kUnitDegrees);
    Setup(longitude, kQuantityAngle, kUnitDegrees);
}

void PositionToolBarFields::SetPosition(double latitudeDegrees, double longitudeDegrees) {
    // The fields hold radians and the caller gives degrees; for example, 90 becomes about 1.5708.
    latitude.value = latitudeDegrees * kDegreesToRadians;
    longitude.value = longitudeDegrees * kDegreesToRadians;
    latitude.RefreshFromValue();
    longitude.RefreshFromValue();
}

std::optional<std::pair<double, double>> PositionToolBarFields::CommitForJump() {
    // Both fields are marked typed and their refusals cleared, so each refusal read below comes
    // from this commit.
    latitude.typed = true;
    longitude.typed = true;
    latitude.refused.clear();
    longitude.refused.clear();
    latitude.CommitText();
    longitude.CommitText();
    // Both fields are committed before the check, and a refusal in either one cancels the jump.
    // The pair is latitude then longitude, as the fields hold them.
    if (!latitude.refused.empty() || !longitude.refused.empty()) return std::nullopt;
    return std::pair{latitude.value, longitude.value};
}

}  // namespace tilvane
