/*
 * Tests the track toolbar state. Named track shapes become a sorted choice list, and the length,
 * radius and delta fields are refreshed from a TrackSectionInfo. A typed change is passed to a
 * TrackSectionEditor when a field loses focus, and the position fields show the map centre and
 * give a jump target. FakeEditor records every TrackSectionInfo it receives so the tests can check
 * what reached the edit operation.
 */
#include "editor/app/bars/track_tool_bar_state.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace tilvane {
namespace {

struct FakeEditor : TrackSectionEditor {
    std::vector<TrackSectionInfo> calls;
    // Returns an empty rectangle; only the recorded values matter here.
    DRect SetTrackSectionValues(CTrackPiece&, const TrackSectionInfo& v) override {
        calls.push_back(v);
        return {};
    }
};

// Only an address is needed: the fields never look into the piece.
CTrackPiece* SomePiece() {
    // Static aligned storage gives a stable, non-null pointer to pass as the piece.
    alignas(16) static unsigned char storage[16];
    return reinterpret_cast<CTrackPiece*>(storage);
}

TEST(TrackShapeList, ListsNamedTrackShapesSortedWithTheirIndex) {
    // Nine shapes: unnamed ones and the road shape are left out, and the rest are sorted by name,
    // with "A1t..." before "zz_...".
    std::vector<TrackShape> shapes(9);
    shapes[3].SetFileName("zz_switch.s");
    shapes[5].SetFileName("road.s");
    shapes[5].roadShape = true;
    shapes[7].SetFileName("A1t10mStrt.s");
    const std::vector<ShapeListEntry> entries = TrackShapeListEntries(shapes);
    EXPECT_EQ(entries, (std::vector<ShapeListEntry>{{"A1t10mStrt.s", 7}, {"zz_switch.s", 3}}));
    // The close-up index selects a list entry and yields that shape's own index.
    EXPECT_EQ(ShapeChoiceAfterCloseUp(entries, 0), 7);
    EXPECT_EQ(ShapeChoiceAfterCloseUp(entries, 1), 3);
    EXPECT_EQ(ShapeChoiceAfterCloseUp(entries, -1), -1);  // closed without a selection
    // An index past the end gives -1, as no selection does.
    EXPECT_EQ(ShapeChoiceAfterCloseUp(entries, 2), -1);
}

TEST(TrackToolBarFields, StatesEnableEmptyOrDisable) {
    TrackToolBarFields f;
    EXPECT_EQ(f.length.model.displayUnit, kUnitFeet);
    EXPECT_EQ(f.radius.model.kind, kQuantityCurvature);
    EXPECT_EQ(f.radius.model.displayUnit, kUnitDms);
    EXPECT_EQ(f.delta.model.displayUnit, kUnitDegrees);
    f.radius.model.text = "stale";
    f.length.model.modified = true;
    TrackSectionInfo info;
    info.length = 30.48;
    info.radius = 500;
    info.angle = -0.5;
    // The state numbers map to field behaviour: 2 enables the field with its value, 0 disables it
    // and empties its text, and 1 disables it but still shows the value.
    info.lengthState = 2;
    info.radiusState = 0;
    info.angleState = 1;
    f.Refresh(info);
    EXPECT_TRUE(f.length.enabled);
    EXPECT_EQ(f.length.model.text, FormatUnitValue(kQuantityLength, 30.48, kUnitFeet));
    EXPECT_FALSE(f.radius.enabled);
    EXPECT_EQ(f.radius.model.text, "");
    EXPECT_FALSE(f.delta.enabled);
    // The delta shows as a magnitude.
    EXPECT_DOUBLE_EQ(f.delta.model.value, 0.5);
    EXPECT_EQ(f.delta.model.text, FormatUnitValue(kQuantityAngle, 0.5, kUnitDegrees));
    // Refresh clears the modified flag set before it.
    EXPECT_FALSE(f.length.model.modified);
}

TEST(TrackToolBarFields, OnlyATypedChangeReachesTheEditOperation) {
    TrackToolBarFields f;
    TrackSectionInfo info;
    info.length = 100;
    info.radius = 300;
    info.angle = 0.2;
    info.lengthState = info.radiusState = info.angleState = 2;
    f.Refresh(info);
    FakeEditor editor;

    // Leaving an unchanged Length field: the field commits what it shows.
    f.length.model.OnKillFocus();
    // Without a typed change there is no call, and the result is false.
    EXPECT_FALSE(f.OnTrackValueKillFocus(SomePiece(), editor));
    EXPECT_TRUE(editor.calls.empty());

    // A Delta of -30 deg reaches the operation in radians, the others as they were.
    f.delta.model.OnEditChange("-30 deg");
    f.delta.model.CommitText();
    EXPECT_TRUE(f.OnTrackValueKillFocus(SomePiece(), editor));
    ASSERT_EQ(editor.calls.size(), 1u);
    EXPECT_NEAR(editor.calls[0].angle, -30 * M_PI / 180, 1e-9);
    EXPECT_DOUBLE_EQ(editor.calls[0].length, 100);
    EXPECT_DOUBLE_EQ(editor.calls[0].radius, 300);
    // Every state in the info sent to the editor is 0.
    EXPECT_EQ(editor.calls[0].lengthState, 0);
    EXPECT_EQ(editor.calls[0].radiusState, 0);
    EXPECT_EQ(editor.calls[0].angleState, 0);
    EXPECT_FALSE(f.delta.model.modified);

    f.delta.model.OnEditChange("-10 deg");
    f.delta.model.CommitText();
    // A null piece sends nothing, yet the field's modified flag is still cleared.
    EXPECT_FALSE(f.OnTrackValueKillFocus(nullptr, editor)) << "no piece selected";
    EXPECT_EQ(editor.calls.size(), 1u);
    EXPECT_FALSE(f.delta.model.modified);
}

TEST(PositionToolBarFields, ShowTheCentreAndJumpToTypedText) {
    PositionToolBarFields p;
    p.SetPosition(47.5, -120.25);
    // 0.0174532925199 is pi/180, so latitude 47.5 is stored in radians.
    EXPECT_DOUBLE_EQ(p.latitude.value, 47.5 * 0.0174532925199);
    EXPECT_EQ(p.latitude.text, FormatUnitValue(kQuantityAngle, p.latitude.value, kUnitDegrees));
    p.longitude.OnEditChange("-121");  // still in the field, not committed
    // Uncommitted text is committed first, so the typed -121 becomes the jump longitude.
    const auto jump = p.CommitForJump();
    ASSERT_TRUE(jump);
    const auto [lat, lon] = *jump;
    EXPECT_DOUBLE_EQ(lat, 47.5 * 0.0174532925199);
    EXPECT_NEAR(lon, -121 * M_PI / 180, 1e-9);
}

}  // namespace
}  // namespace tilvane
