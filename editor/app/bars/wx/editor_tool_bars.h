// The editor's two tool bars whose slots hold controls: the track tool bar (the shape
// list and the Length, Radius and Delta fields of the selected section) and the
// position tool bar (latitude, longitude, Jump, StartTile). Their rules are the
// display-free TrackToolBarFields and PositionToolBarFields; these windows show them.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <wx/toolbar.h>

#include "editor/app/bars/track_tool_bar_state.h"
#include "editor/app/bars/wx/shape_list_combo.h"

class wxFont;

namespace tilvane {

class CTilvaneeditcontrol;

class CTrackToolBar : public wxToolBar {
public:
    explicit CTrackToolBar(wxWindow* parent);
    ~CTrackToolBar() override;

    TrackToolBarFields& Fields() { return fields_; }
    ShapeListCombo* ShapeCombo() const { return shapeCombo_; }
    CTilvaneeditcontrol* LengthField() const { return length_; }
    CTilvaneeditcontrol* RadiusField() const { return radius_; }
    CTilvaneeditcontrol* DeltaField() const { return delta_; }
    // The three buttons after the fields, which no command handles.
    const std::vector<wxToolBarToolBase*>& NoHandlerButtons() const { return noHandlerButtons_; }

    // Empties the shape list and fills it with these entries, in their order.
    void SetShapeEntries(std::vector<ShapeListEntry> entries);
    const std::vector<ShapeListEntry>& ShapeEntries() const { return entries_; }
    // Shows the fields' state: enabled flags and texts.
    void ShowFields();

    // Called when the shape list closes (with the selected position, -1 for none) and
    // when one of the value fields is done.
    std::function<void(int selected)> onShapeCloseUp;
    std::function<void()> onValueDone;

private:
    TrackToolBarFields fields_;
    std::vector<ShapeListEntry> entries_;
    std::unique_ptr<wxFont> font_;
    ShapeListCombo* shapeCombo_ = nullptr;
    CTilvaneeditcontrol* length_ = nullptr;
    CTilvaneeditcontrol* radius_ = nullptr;
    CTilvaneeditcontrol* delta_ = nullptr;
    std::vector<wxToolBarToolBase*> noHandlerButtons_;
};

class CPositionToolBar : public wxToolBar {
public:
    explicit CPositionToolBar(wxWindow* parent);
    ~CPositionToolBar() override;

    PositionToolBarFields& Fields() { return fields_; }
    CTilvaneeditcontrol* LatitudeField() const { return latitude_; }
    CTilvaneeditcontrol* LongitudeField() const { return longitude_; }
    // The fields show their values again (after SetPosition).
    void ShowFields();
    // Takes the typed text of both fields, also of the one with the focus.
    std::optional<std::pair<double, double>> CommitForJump();

private:
    PositionToolBarFields fields_;
    std::unique_ptr<wxFont> font_;
    CTilvaneeditcontrol* latitude_ = nullptr;
    CTilvaneeditcontrol* longitude_ = nullptr;
};

}  // namespace tilvane
