// The map view's commands: the enabling tables of both context menus for a set of
// selected pieces, the menus' texts and order, the switch-shape submenu and its inverse,
// the palette commands and a placement.
#include <functional>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "editor/app/state/command_ids.h"
#include "editor/app/state/update_hints.h"
#include "editor/track/chains/track_chain.h"
#include "editor/track/network/track_network.h"
#include "editor/track/pieces/curve_piece.h"
#include "editor/track/pieces/spline_piece.h"
#include "editor/track/pieces/tangent_piece.h"
#include "platform/command_router.h"
#include "tests/editor/app/document/doc_test_support.h"
#include "tests/editor/app/map_view/map_view_command_support.h"
#include "tests/editor/track/support/section_tables.h"

namespace {

using namespace tilvane;
using map_view_command_test::CommandRig;

constexpr double kNorth = 3.14159265358979323846;
const std::vector<int> kTrackIds = {156, 158, 162, 165, 170, 173, 171, 161, 163, 174, 175};

// A rig in the track editor over the test section and shape tables.
struct TrackRig : CommandRig {
    GlobalTrackTables tables = test_support::SectionTables();
    TrackRig() {
        editorMode = kEditorModeTrack;
        test_support::AddShapes(tables);
        // A switch that would qualify but whose file gave no main route.
        TrackShape noMain = tables.trackShapes[0];
        noMain.fileName = "nomain.s";
        noMain.mainRoutePathCount = 0;
        tables.trackShapes.push_back(noMain);
        tables.trackShapeCount = int(tables.trackShapes.size());
        doc.environment.SetGlobalTables(&tables);
        doc.extent = {0, 0, 1, 1};
    }
    // A chain of the pieces laid one after the other from (100, 100) northwards, with
    // open nodes at both ends; the first piece becomes the selected piece.
    CTrackChain* Lay(std::vector<CTrackPiece*> pieces, bool fromDatabase = false) {
        CTrackChain* chain = doc.route.tracks.AddChain(pieces[0]);
        for (std::size_t i = 1; i < pieces.size(); ++i) chain->AppendPiece(pieces[i]);
        chain->Recompute();
        chain->fromDatabase = fromDatabase ? 1 : 0;
        doc.route.tracks.AddStartNode(chain);
        doc.route.tracks.AddEndNode(chain);
        doc.route.selectedPiece = pieces[0];
        pieces[0]->SetSelectionState(kSelectionSelected);
        return chain;
    }
    CTangentPiece* Tangent(double length) {
        return new CTangentPiece(doc.environment, length, {100, 0, 100}, {0, kNorth, 0});
    }
    std::set<int> EnabledTrackItems() {
        std::set<int> on;
        for (const MapMenuItem& item : view.ContextMenu())
            if (item.enabled) on.insert(item.id);
        return on;
    }
};

TEST(MapViewCommands, TheTrackMenusEnablingFollowsTheSelectedPiece) {
    struct Case {
        const char* name;
        std::function<void(TrackRig&)> make;
        std::set<int> enabled;
    };
    const Case cases[] = {
        {"nothing selected", [](TrackRig&) {}, {156, 158, 162}},
        {"a lone tangent",
         [](TrackRig& r) { r.Lay({r.Tangent(100)}); },
         {158, 162, 165, 173, 171, 161, 174}},
        {"the same tangent from the database",
         [](TrackRig& r) { r.Lay({r.Tangent(100)}, true); },
         {158, 162, 165, 173, 171, 174}},
        {"an open-ended tangent",
         [](TrackRig& r) { r.Lay({r.Tangent(-1)}); },
         {158, 162, 165, 173, 171, 161, 175}},
        {"a tangent with a curve after it",
         [](TrackRig& r) {
             CTangentPiece* t = r.Tangent(100);
             Vec3 end, orientation;
             t->GetEnd(end, orientation);
             r.Lay({t, new CCurvePiece(r.doc.environment, 300, 0.2, end, orientation)});
         },
         // Not a switch to toggle, and not the last piece to reproject.
         {158, 162, 165, 173, 161}},
        // Reproject throws the group's ends 100 km away: not where any member of the
        // group carries track, whichever member is selected.
        {"a master tangent whose parallel track has a curve after it",
         [](TrackRig& r) {
             CTangentPiece* t = r.Tangent(150);
             r.Lay({t});
             ParallelTrackParams one{1, 0, 4.985, 1};
             r.doc.route.tracks.PlaceParallelTracks(t, one);
             CTrackPiece* parallel = t->GetSlaves()[0];
             Vec3 end, orientation;
             parallel->GetEnd(end, orientation);
             ASSERT_NE(r.doc.route.tracks.PlaceCurve(parallel, end), nullptr);
         },
         {158, 162, 165, 173, 161}},
        {"a parallel track whose master has a curve after it",
         [](TrackRig& r) {
             CTangentPiece* t = r.Tangent(150);
             r.Lay({t});
             ParallelTrackParams one{1, 1, 4.985, 1};
             r.doc.route.tracks.PlaceParallelTracks(t, one);
             Vec3 end, orientation;
             t->GetEnd(end, orientation);
             ASSERT_NE(r.doc.route.tracks.PlaceCurve(t, end), nullptr);
             t->SetSelectionState(kSelectionNone);
             r.doc.route.selectedPiece = t->GetSlaves()[0];
             t->GetSlaves()[0]->SetSelectionState(kSelectionSelected);
         },
         {158, 162, 165, 161}},
        {"a lone curve",
         [](TrackRig& r) {
             r.Lay({new CCurvePiece(r.doc.environment, 300, 0.2, {100, 0, 100}, {0, kNorth, 0})});
         },
         {156, 158, 162, 173, 171, 161, 174}},
        {"a spline",
         [](TrackRig& r) {
             r.Lay({new CSplinePiece(r.doc.environment, {100, 0, 100}, {0, kNorth, 0})});
         },
         {156, 158, 162, 171, 161, 163}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrackRig rig;
        c.make(rig);
        EXPECT_EQ(rig.EnabledTrackItems(), c.enabled);
        // A shape chosen in the tool bar adds Place MSTS Track wherever a piece can be
        // laid at all.
        doc_test::AppScope app;
        app.app.trackShapeChoice = 0;
        std::set<int> withShape = c.enabled;
        if (c.enabled.count(158)) withShape.insert(170);
        EXPECT_EQ(rig.EnabledTrackItems(), withShape);
    }
}

TEST(MapViewCommands, TheTrackMenuListsItsItemsInOrderWithTheirTexts) {
    TrackRig rig;
    rig.Lay({rig.Tangent(100)});
    const std::vector<MapMenuItem> menu = rig.view.ContextMenu();
    ASSERT_EQ(menu.size(), kTrackIds.size());
    const std::map<int, std::string> texts = {{156, "Place Tangent"},
                                              {158, "Place Curve"},
                                              {162, "Place Spline"},
                                              {165, "Place Autoslide Switch"},
                                              {170, "Place MSTS Track"},
                                              {173, "Place Parallel Track"},
                                              {171, "Toggle"},
                                              {161, "Delete"},
                                              {163, "Add Control Point"},
                                              {174, "Reproject"},
                                              {175, "Set Endpoint"}};
    for (std::size_t i = 0; i < menu.size(); ++i) {
        EXPECT_EQ(menu[i].id, kTrackIds[i]);
        EXPECT_EQ(menu[i].text, texts.at(kTrackIds[i]));
    }
    // Over a tangent the switch item is a submenu of the eligible shapes in table order:
    // those with a main route whose first section is a straight.
    const MapMenuItem& switches = menu[3];
    ASSERT_TRUE(switches.IsSubmenu());
    ASSERT_EQ(switches.submenu.size(), 2u);
    EXPECT_EQ(switches.submenu[0].id, 2024);
    EXPECT_EQ(switches.submenu[0].text, "switch.s");
    EXPECT_EQ(switches.submenu[1].id, 2025);
    EXPECT_EQ(switches.submenu[1].text, "double.s");
    EXPECT_EQ(rig.view.ShapeIndexForCommand(2024), 0);
    EXPECT_EQ(rig.view.ShapeIndexForCommand(2025), 5);
    for (int none : {2023, 2026, 3023, 3024}) EXPECT_EQ(rig.view.ShapeIndexForCommand(none), -1);
    // The command table enables the submenu and its shapes as the menu does (a menu's
    // update would grey out an item that nobody updates).
    plat::CommandMap map;
    rig.view.AddCommands(map);
    for (int id : {165, 2024, 2025}) {
        plat::CommandUi ui;
        EXPECT_TRUE(map.OnUpdateCommandUi(id, ui)) << id;
        EXPECT_TRUE(ui.enabled) << id;
    }
    plat::CommandUi none;
    map.OnUpdateCommandUi(2026, none);
    EXPECT_FALSE(none.enabled);
    // Over anything else it stays a plain, disabled item.
    TrackRig curve;
    curve.Lay({new CCurvePiece(curve.doc.environment, 300, 0.2, {100, 0, 100}, {0, kNorth, 0})});
    EXPECT_FALSE(curve.view.ContextMenu()[3].IsSubmenu());
    EXPECT_FALSE(curve.view.ContextMenu()[3].enabled);
}

TEST(MapViewCommands, TheTextureMenuNeedsPatchesAndForAssignAPaletteTexture) {
    CommandRig rig;
    rig.AddTiles(1, {"a.ace"}, {0});
    auto menu = [&] { return rig.view.ContextMenu(); };
    const std::vector<std::pair<int, std::string>> items = {
        {187, "Add Ace to Palette"},
        {197, "Add All Aces to Palette"},
        {0, ""},
        {188, "Assign Selected Ace                        Enter"},
        {202, "Assign Selected Ace - Keep Orientation"},
        {0, ""},
        {189, "Rotate 90 degrees Clockwise                >"},
        {190, "Rotate 180 degrees Clockwise"},
        {191, "Rotate 270 degrees Clockwise              <"},
        {192, "Mirror Horizontal                          Shift+>"},
        {193, "Mirror Vertical                              Shift+< "},
        {194, "Reset Transformation"},
        {203, "Randomize"}};
    struct Case {
        bool patches, current;
        std::set<int> enabled;
    };
    const Case cases[] = {
        {false, false, {197}},
        {false, true, {197}},
        {true, false, {187, 197, 189, 190, 191, 192, 193, 194, 203}},
        {true, true, {187, 197, 188, 202, 189, 190, 191, 192, 193, 194, 203}},
    };
    for (const Case& c : cases) {
        rig.doc.route.selection.Clear();
        if (c.patches) rig.doc.route.selection.AddPatch(&rig.Tile(0), 3);
        rig.doc.current = c.current ? rig.doc.textures.FindTexture("a.ace") : nullptr;
        const std::vector<MapMenuItem> m = menu();
        ASSERT_EQ(m.size(), items.size());
        std::set<int> on;
        for (std::size_t i = 0; i < m.size(); ++i) {
            EXPECT_EQ(m[i].id, items[i].first);
            EXPECT_EQ(m[i].text, items[i].second);
            if (!m[i].IsSeparator() && m[i].enabled) on.insert(m[i].id);
        }
        EXPECT_EQ(on, c.enabled) << c.patches << c.current;
    }
}

TEST(MapViewCommands, AddAllAcesTwiceLowersEachLoadedTextureOnceAndTellsThePalette) {
    CommandRig rig;
    rig.AddTiles(1, {"a.ace", "b.ace", "c.ace"}, {0, 1, 2});
    CTextureRecord* a = rig.doc.textures.FindTexture("a.ace");
    CTextureRecord* b = rig.doc.textures.FindTexture("b.ace");
    CTextureRecord* c = rig.doc.textures.FindTexture("c.ace");
    c->status[0] = kTextureMissing;  // not loaded for the season: stays out
    const int uses = a->useCount;
    plat::CommandMap map;
    rig.view.AddCommands(map);
    ASSERT_TRUE(map.OnCommand(ids::kAddAllAcesToPalette));
    ASSERT_TRUE(map.OnCommand(ids::kAddAllAcesToPalette));
    EXPECT_EQ(a->useCount, uses - 100000);
    EXPECT_EQ(b->useCount, uses - 100000);
    EXPECT_EQ(c->useCount, uses);
    ASSERT_EQ(rig.other.hints.size(), 2u);
    EXPECT_EQ(rig.other.hints[0].first, HintPaletteChanged);
    // Add Ace to Palette takes the selected patches' main textures only.
    a->useCount = b->useCount = c->useCount = uses;
    rig.doc.route.selection.AddPatch(&rig.Tile(0), 1);  // b
    rig.doc.route.selection.AddPatch(&rig.Tile(0), 4);  // b again
    rig.doc.route.selection.AddPatch(&rig.Tile(0), 2);  // c
    map.OnCommand(ids::kAddAceToPalette);
    EXPECT_EQ(a->useCount, uses);
    EXPECT_EQ(b->useCount, uses - 100000);
    EXPECT_EQ(c->useCount, uses - 100000);
}

TEST(MapViewCommands, TheCommandTableUpdatesItemsByTheSameRules) {
    CommandRig rig;
    rig.AddTiles(1, {"a.ace"}, {0});
    plat::CommandMap map;
    rig.view.AddCommands(map);
    auto enabled = [&](int id) {
        plat::CommandUi ui;
        EXPECT_TRUE(map.OnUpdateCommandUi(id, ui)) << id;
        return ui.enabled;
    };
    for (int id : {57637, 201, 204, 213, 189, 188}) EXPECT_FALSE(enabled(id)) << id;
    EXPECT_TRUE(enabled(197));
    rig.doc.route.selection.AddPatch(&rig.Tile(0), 0);
    EXPECT_TRUE(enabled(201));
    EXPECT_TRUE(enabled(204));
    EXPECT_TRUE(enabled(189));
    EXPECT_FALSE(enabled(57637));  // the patch clipboard is empty
    EXPECT_FALSE(enabled(213));    // and so is the system's
    rig.doc.patchClipboard.CopyFrom(rig.doc.route.selection);
    rig.clipboard.PutImage(plat::PixelBuffer(2, 2));
    EXPECT_TRUE(enabled(57637));
    EXPECT_TRUE(enabled(213));
    rig.clipboard.failOpen = true;
    EXPECT_FALSE(enabled(213));
}

TEST(MapViewCommands, APlacementSelectsTheNewPieceAndSendsItsSizes) {
    TrackRig rig;
    rig.view.placeX = 300;
    rig.view.placeZ = 400;
    plat::CommandMap map;
    rig.view.AddCommands(map);
    ASSERT_TRUE(map.OnCommand(ids::kPlaceTangent));
    CTrackPiece* placed = rig.doc.route.selectedPiece;
    ASSERT_NE(placed, nullptr);
    EXPECT_TRUE(placed->GetKind() & kKindBitTangent);
    // No terrain is loaded under the point: the track goes at 0, not at -21000.
    EXPECT_EQ(placed->start.x, 300);
    EXPECT_EQ(placed->start.y, 0);
    EXPECT_EQ(placed->start.z, 400);
    EXPECT_EQ(rig.frame.propertyCallsWithInfo, std::vector<bool>{true});
    ASSERT_FALSE(rig.other.hints.empty());
    EXPECT_EQ(rig.other.hints.back().first, HintInvalidateRect);
    // A curve at the tangent's free end: the tangent is no longer selected.
    ASSERT_TRUE(map.OnCommand(ids::kPlaceCurve));
    EXPECT_NE(rig.doc.route.selectedPiece, placed);
    EXPECT_TRUE(rig.doc.route.selectedPiece->GetKind() & kKindBitCurve);
    // Delete removes the new piece and empties the selection.
    ASSERT_TRUE(map.OnCommand(ids::kDeletePiece));
    EXPECT_EQ(rig.doc.route.selectedPiece, nullptr);
}

// After Delete the property page and the track tool bar are rebuilt for no piece: the
// record sent has all three boxes blank, so nothing of the piece is shown and no value
// can be typed for it.
TEST(MapViewCommands, DeleteRefreshesThePageAndTheTrackFieldsForNoPiece) {
    struct Case {
        const char* name;
        std::function<CTrackPiece*(TrackRig&)> make;  // the piece to select and delete
    };
    const auto curveWithParallels = [](TrackRig& r, int count, int side) {
        auto* c = new CCurvePiece(r.doc.environment, 300, 0.5236, {100, 0, 100}, {0, kNorth, 0});
        r.Lay({c});
        ParallelTrackParams request{count, side, 4.985, 1};
        r.doc.route.tracks.PlaceParallelTracks(c, request);
        return c;
    };
    const Case cases[] = {
        {"a lone tangent",
         [](TrackRig& r) -> CTrackPiece* {
             CTangentPiece* t = r.Tangent(100);
             r.Lay({t});
             return t;
         }},
        {"a master curve with two parallels right",
         [&](TrackRig& r) { return curveWithParallels(r, 2, 0); }},
        {"a master curve with one parallel left",
         [&](TrackRig& r) { return curveWithParallels(r, 1, 1); }},
        {"the outer parallel of a curve",
         [&](TrackRig& r) { return curveWithParallels(r, 2, 0)->GetSlaves()[1]; }},
        {"the first of two tangents",
         [](TrackRig& r) -> CTrackPiece* {
             CTangentPiece* t = r.Tangent(100);
             r.Lay({t, new CTangentPiece(r.doc.environment, 50, {100, 0, 200}, {0, kNorth, 0})});
             return t;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrackRig rig;
        CTrackPiece* piece = c.make(rig);
        CTrackPiece* old = rig.doc.route.selectedPiece;
        if (old != piece) old->SetSelectionState(kSelectionNone);
        rig.doc.route.selectedPiece = piece;
        piece->SetSelectionState(kSelectionSelected);
        plat::CommandMap map;
        rig.view.AddCommands(map);
        rig.frame.propertyCallsWithInfo.clear();
        rig.frame.lastInfo.lengthState = rig.frame.lastInfo.radiusState =
            rig.frame.lastInfo.angleState = 2;
        ASSERT_TRUE(map.OnCommand(ids::kDeletePiece));
        EXPECT_EQ(rig.doc.route.selectedPiece, nullptr);
        EXPECT_EQ(rig.doc.route.tracks.propertyPiece, nullptr);
        EXPECT_EQ(rig.frame.propertyCallsWithInfo, std::vector<bool>{true});
        EXPECT_EQ(rig.frame.lastInfo.lengthState, 0);
        EXPECT_EQ(rig.frame.lastInfo.radiusState, 0);
        EXPECT_EQ(rig.frame.lastInfo.angleState, 0);
    }
}

}  // namespace
