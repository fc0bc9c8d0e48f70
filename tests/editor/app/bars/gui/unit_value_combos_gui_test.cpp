// The unit-value combos of both tool bars open their list on the first click, with
// their entries: GTK greys the button of an empty combo, and a click on it opens nothing.
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include "editor/app/bars/wx/editor_tool_bars.h"
#include "editor/app/bars/wx/property_bar.h"
#include "editor/app/frame/wx/main_frame.h"
#include "editor/app/map_view/wx/tilvane_view.h"
#include "editor/app/start/wx/tilvane_wx_app.h"
#include "editor/app/state/command_ids.h"
#include "editor/app/state/tilvane_app.h"
#include "editor/app/support/fresh_editor_start.h"
#include "editor/property_tree/wx/unit_value_combo.h"

#include "support/real_input.h"
#include "support/wx_gui_test.h"

namespace {

using tilvane::CMainFrame;
using tilvane::CTilvaneeditcontrol;

// The point on the field's drop-down button.
wxPoint ArrowOf(wxWindow& combo) {
    return combo.GetScreenPosition() + wxPoint(combo.GetSize().x - 10, combo.GetSize().y / 2);
}

// Clicks the combo's button and waits for its list; answers whether it opened. The list
// is closed again with Escape.
bool OpensOnFirstClick(wxUIActionSimulator& sim, CTilvaneeditcontrol& combo, CMainFrame& frame,
                       const std::string& screenshot) {
    guitest::ClickAtScreenPoint(sim, ArrowOf(combo));
    const bool opened = guitest::YieldUntil([&] { return combo.IsListOpen(); }, 2000);
    if (opened) {
        guitest::YieldFor(150);  // the list drawn, for the picture
        guitest::SaveScreenshot(guitest::Screenshot(frame), screenshot);
        sim.Char(WXK_ESCAPE);
        guitest::YieldUntil([&] { return !combo.IsListOpen(); }, 2000);
    }
    return opened;
}

std::vector<std::string> Entries(const CTilvaneeditcontrol& combo) {
    std::vector<std::string> out;
    for (unsigned i = 0; i < combo.GetCount(); ++i) out.push_back(combo.GetString(i).utf8_string());
    return out;
}

TEST(UnitValueCombos, OpenOnTheirFirstClickWithTheirEntries) {
    wxWeakRef<CMainFrame> frame(guitest::StartFreshEditor());
    ASSERT_TRUE(frame);
    wxUIActionSimulator sim;
    tilvane::CPositionToolBar* position = frame->positionToolBar();
    for (CTilvaneeditcontrol* field : {position->LatitudeField(), position->LongitudeField()}) {
        ASSERT_TRUE(guitest::YieldUntil([&] { return field->IsShownOnScreen(); }));
        EXPECT_TRUE(OpensOnFirstClick(sim, *field, *frame, "tilvane_position_unit_list.png"))
            << "a click on the button of a fresh position field opened nothing";
        // The field's angle in degrees, degrees-minutes-seconds and radians.
        const double a = field->Model().value;
        EXPECT_EQ(Entries(*field), (std::vector<std::string>{tilvane::FormatUnitValue(2, a, 6),
                                                             tilvane::FormatUnitValue(2, a, 5),
                                                             tilvane::FormatUnitValue(2, a, 7)}));
        EXPECT_EQ(field->GetCount(), 3u);
    }

    // The track tool bar's fields, once track editing is on.
    tilvane::TheApp().settings.trackEditorEnabled = 1;
    ASSERT_TRUE(guitest::GiveKeyboardTo(*frame->mapView()));
    ASSERT_TRUE(guitest::PickFromMenu(*frame, tilvane::ids::kWayforgeEditor));
    tilvane::CTrackToolBar* track = frame->trackToolBar();
    ASSERT_TRUE(guitest::YieldUntil([&] { return track->LengthField()->IsShownOnScreen(); }, 3000));
    // WM_USER+3's record enables the fields with a piece's values, as selecting one does.
    tilvane::TrackSectionInfo info;
    info.length = 100;
    info.radius = 1746.4;
    info.angle = 0.25;
    info.lengthState = info.radiusState = info.angleState = 2;
    frame->propertyBar()->SelectTab(tilvane::kObjectTab);
    frame->OnRefreshProperties(&info);
    struct Field {
        CTilvaneeditcontrol* combo;
        std::vector<std::string> entries;
    };
    const Field fields[] = {
        {track->LengthField(), {"328.084 ft", "100.000 m", "0.062 mi", "0.100 km"}},
        {track->RadiusField(),
         {"1d 0' 0\"", "1.000 deg", "5729.659 ft", "1746.400 m", "1.085 mi", "1.746 km"}},
        {track->DeltaField(), {"14.324 deg", "14 deg 19' 26\"", "0.250 rad"}},
    };
    for (const Field& f : fields) {
        ASSERT_TRUE(guitest::YieldUntil([&] { return f.combo->IsEnabled(); }, 2000));
        EXPECT_TRUE(OpensOnFirstClick(sim, *f.combo, *frame, "tilvane_track_unit_list.png"))
            << "a click on the button of a track field opened nothing";
        EXPECT_EQ(Entries(*f.combo), f.entries);
    }
    tilvane::TheApp().settings.trackEditorEnabled = 0;
    tilvane::TheApp().editorMode = tilvane::kEditorModeTexture;
    guitest::CloseAndWait(frame);
}

}  // namespace
