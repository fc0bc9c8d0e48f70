/*
 * Drives the real program window with simulated mouse and keys to check the texture palette pane,
 * its rename dialog, and the track profile with its object page. DemoPalette builds a demo
 * installation in a temporary folder and loads its ground textures into a list. SetPalette hands
 * that list to the profile view, which writes its current texture back through `demo.current`.
 * StartProgram starts the app and waits until the frame is on screen and has the focus. Painting
 * and input arrive through the event loop, so each check polls with YieldUntil, reading
 * screenshots of the frame. Each test ends with CloseAndWait.
 */
#include <cmath>

#include <wx/splitter.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include "editor/app/bars/wx/property_bar.h"
#include "editor/app/document/tilvane_doc.h"
#include "editor/app/frame/wx/main_frame.h"
#include "editor/app/map_view/wx/tilvane_view.h"
#include "editor/app/palette/palette.h"
#include "editor/app/palette/wx/ace_rename_dialog.h"
#include "editor/app/profile/wx/profile_view.h"
#include "editor/app/start/wx/tilvane_wx_app.h"
#include "editor/app/state/tilvane_app.h"
#include "editor/app/state/update_hints.h"
#include "editor/app/support/palette_menu.h"
#include "editor/model/textures/texture_record.h"
#include "editor/property_tree/wx/property_tree_window.h"
#include "editor/track/chains/track_chain.h"
#include "editor/track/chains/track_environment.h"
#include "editor/track/chains/track_property_sink.h"
#include "editor/track/network/track_network.h"
#include "editor/track/pieces/tangent_piece.h"
#include "editor/track/route/route_data.h"
#include "platform/prompts.h"
#include "platform/wx/wx_command_ids.h"
#include "tools/fixtures/installation/msts_installation.h"

#include "support/modal_step.h"
#include "support/real_input.h"
#include "support/temp_folder.h"
#include "support/wx_gui_test.h"

namespace {

using tilvane::CMainFrame;

// The demo installation's ground textures, loaded through the texture reader into a
// palette of the route's texture list.
struct DemoPalette {
    test_support::TempFolder dir{"tilvane_palette_gui"};
    fixtures::Installation inst;
    tilvane::CTextureList list;
    tilvane::CTextureRecord* current = nullptr;
    std::vector<tilvane::CTextureRecord*> members;
    DemoPalette() {
        // Small 64-pixel textures and no distant mountains.
        fixtures::InstallationOptions options = fixtures::DemoInstallationOptions();
        options.distantMountains = false;
        options.textureSide = 64;
        std::string error;
        // On failure the builder's error text is shown with the failed expectation.
        EXPECT_TRUE(fixtures::BuildInstallation(dir.path() / "MSTS", options, inst, error))
            << error;
        // The textures are added from last to first. `members` follows the list's own order, so
        // tests index by that order, not by `inst.textures`.
        for (auto it = inst.textures.rbegin(); it != inst.textures.rend(); ++it) {
            tilvane::CTextureRecord* r = list.AddTexture(*it);
            // Each record gets its summer texture from the route's terrtex folder, then joins the
            // palette.
            EXPECT_TRUE(
                tilvane::LoadAceTexture(inst.routeFolder / "terrtex", *r, tilvane::kSeasonSummer))
                << *it;
            r->PutInPalette();
        }
        // Every record in the list; here all of them are palette members.
        for (const auto& r : list.Records()) members.push_back(r.get());
    }
};

// Texture editing is set before OnInit, so the program starts in it. Returns null if there is no
// app, OnInit fails or there is no frame; callers assert on the result.
CMainFrame* StartProgram() {
    tilvane::TheApp().editorMode = tilvane::kEditorModeTexture;
    tilvane::TilvaneWxApp* app = tilvane::GetTilvaneWxApp();
    if (!app || !app->OnInit()) return nullptr;
    CMainFrame* frame = app->mainFrame();
    if (!frame) return nullptr;
    guitest::YieldUntil([&] { return frame->IsShownOnScreen(); });
    frame->Raise();
    guitest::WaitForFocus(frame);  // raised: the keyboard comes with it
    return frame;
}

using guitest::CloseAndWait;

// Turns a cell's logical position plus an offset (by default 40, 40, inside a 128-pixel cell) into
// screen coordinates. It undoes the scrolling, then maps client to screen, because the simulator
// works in screen coordinates.
wxPoint CellPoint(tilvane::CProfileView* view, const tilvane::PaletteCell& c, int dx = 40,
                  int dy = 40) {
    return view->ClientToScreen(
        view->CalcScrolledPosition(wxPoint(c.cell.left + dx, c.cell.top + dy)));
}

TEST(PaletteGui, ShowsTheDemoTexturesAndFollowsMouseAndKeys) {
    DemoPalette demo;
    ASSERT_GE(demo.members.size(), 3u);
    // A weak reference, so `frame` reads as null once the window is destroyed.
    wxWeakRef<CMainFrame> frame(StartProgram());
    ASSERT_TRUE(frame);
    tilvane::CProfileView* view = frame->profileView();
    view->SetPalette(demo.list, demo.current);
    ASSERT_TRUE(guitest::WaitUntilDrawn(*view)) << "the palette was not drawn";
    wxUIActionSimulator sim;
    {
        // A first start's pane shows a whole row of the 128-pixel thumbnails: the
        // current texture's outline, whose lower edge is 127 pixels below the cell's
        // top, is on the screen all round.
        const std::vector<tilvane::PaletteCell> row = view->Palette().Layout();
        ASSERT_FALSE(row.empty());
        EXPECT_EQ(row[0].cell.Height(), 128);
        // Clicking inside the first cell makes its texture current.
        guitest::ClickAt(sim, CellPoint(view, row[0]));
        EXPECT_TRUE(guitest::YieldUntil([&] { return demo.current == demo.members[0]; }, 2000));
        // The cell's top-left corner in screenshot coordinates: its screen position minus the
        // frame's.
        const wxPoint corner = view->ClientToScreen(view->CalcScrolledPosition(
                                   wxPoint(row[0].cell.left, row[0].cell.top))) -
                               frame->GetScreenPosition();
        // The selection's green outline on the screen.
        wxImage shot;
        EXPECT_TRUE(guitest::YieldUntil(
            [&] {
                shot = guitest::Screenshot(*frame);
                // Waits until the outline's lower edge, 127 pixels below the cell's top, reads
                // pure green.
                return shot.GetGreen(corner.x + 20, corner.y + 127) == 255;
            },
            3000));
        guitest::SaveScreenshot(shot, "tilvane_palette_first_start.png");
        EXPECT_GE(view->GetClientSize().y, 129);
        // Three points along that lower edge must be pure green with no red.
        for (int x : {20, 64, 100}) {
            EXPECT_EQ(shot.GetGreen(corner.x + x, corner.y + 127), 255) << x;
            EXPECT_EQ(shot.GetRed(corner.x + x, corner.y + 127), 0) << x;
        }
        // At least four colours in a 100 by 16 strip just above the lower edge means the thumbnail
        // is drawn down to there.
        EXPECT_GE(guitest::DistinctColours(shot, wxRect(corner.x + 10, corner.y + 110, 100, 16)),
                  4u)
            << "the thumbnail's lower part is not shown";
    }
    // Moving the sash resizes the pane, so the palette is laid out and drawn again before the
    // cells are read.
    frame->splitter()->SetSashPosition(300);
    std::vector<std::pair<int, plat::HintObject>> hints;
    // Collects every hint the frame sends to all views.
    frame->onUpdateAllViews = [&](int hint, const plat::HintObject& o) {
        hints.emplace_back(hint, o);
    };
    ASSERT_TRUE(guitest::WaitUntilDrawn(*view)) << "the palette was not drawn again";

    const std::vector<tilvane::PaletteCell> cells = view->Palette().Layout();
    // One cell for each demo member.
    ASSERT_EQ(cells.size(), demo.members.size());
    guitest::ClickAt(sim, CellPoint(view, cells[1]));
    EXPECT_TRUE(guitest::YieldUntil([&] { return demo.current == demo.members[1]; }, 2000));
    // The new current texture is marked as selected.
    EXPECT_EQ(demo.members[1]->paletteSelected, 1);
    // The current texture's outline in the "Selection Borders" green, the thumbnail inside.
    const wxPoint corner = view->ClientToScreen(view->CalcScrolledPosition(
                               wxPoint(cells[1].cell.left, cells[1].cell.top))) -
                           frame->GetScreenPosition();
    wxImage shot;
    EXPECT_TRUE(guitest::YieldUntil(
        [&] {
            shot = guitest::Screenshot(*frame);
            // This time the top edge of the outline, at the cell's top row.
            return shot.GetGreen(corner.x + 20, corner.y) == 255;
        },
        3000));
    guitest::SaveScreenshot(shot, "tilvane_palette.png");
    EXPECT_EQ(shot.GetGreen(corner.x + 20, corner.y), 255);
    EXPECT_EQ(shot.GetRed(corner.x + 20, corner.y), 0);
    EXPECT_GE(guitest::DistinctColours(shot, wxRect(corner.x + 10, corner.y + 10, 100, 100)), 4u)
        << "no thumbnail in the cell";

    // Keys go to the palette when it has the focus.
    EXPECT_TRUE(guitest::YieldUntil([&] { return wxWindow::FindFocus() == view; }, 1000));
    // Right makes the next member current and Left goes back, without touching the mouse.
    sim.Char(WXK_RIGHT);
    EXPECT_TRUE(guitest::YieldUntil([&] { return demo.current == demo.members[2]; }, 2000));
    sim.Char(WXK_LEFT);
    EXPECT_TRUE(guitest::YieldUntil([&] { return demo.current == demo.members[1]; }, 2000));
    // '.' is not a palette key. The frame passes it on as hint 14, whose object holds the key code
    // and three modifier flags, all false here.
    sim.Char('.');
    EXPECT_TRUE(guitest::YieldUntil([&] { return !hints.empty(); }, 2000))
        << "'.' did not go to the map view";
    if (!hints.empty()) {
        EXPECT_EQ(hints.back().first, 14);
        EXPECT_EQ(std::get<plat::HintKey>(hints.back().second),
                  (plat::HintKey{tilvane::kVkPeriod, false, false, false}));
    }
    // With Shift the map view mirrors instead of turning: the Shift goes with the key.
    hints.clear();
    sim.Char('.', wxMOD_SHIFT);
    EXPECT_TRUE(guitest::YieldUntil([&] { return !hints.empty(); }, 2000))
        << "Shift+'.' did not go to the map view";
    if (!hints.empty()) {
        EXPECT_EQ(std::get<plat::HintKey>(hints.back().second),
                  (plat::HintKey{tilvane::kVkPeriod, true, false, false}));
    }

    // Keys the map view passes on (hint 32) move the palette's selection too.
    frame->onUpdateAllViews = nullptr;
    // With the map view holding the keyboard, Right and Left still move the palette's current
    // texture.
    ASSERT_TRUE(guitest::GiveKeyboardTo(*frame->mapView()));
    sim.Char(WXK_RIGHT);
    EXPECT_TRUE(guitest::YieldUntil([&] { return demo.current == demo.members[2]; }, 2000));
    sim.Char(WXK_LEFT);
    EXPECT_TRUE(guitest::YieldUntil([&] { return demo.current == demo.members[1]; }, 2000));
    // The hook goes back in to watch the rest of the test.
    frame->onUpdateAllViews = [&](int hint, const plat::HintObject& o) {
        hints.emplace_back(hint, o);
    };

    // The tooltip names the texture under the pointer.
    sim.MouseMove(CellPoint(view, cells[0], 30, 30));
    guitest::YieldFor(100);
    sim.MouseMove(CellPoint(view, cells[0], 35, 35));
    EXPECT_TRUE(guitest::YieldUntil([&] { return view->IsTooltipShown(); }, 2000));
    guitest::SaveScreenshot(guitest::Screenshot(*frame), "tilvane_palette_tooltip.png");
    // Moving the pointer over the map view hides the tooltip.
    sim.MouseMove(frame->mapView()->GetScreenPosition() + wxPoint(200, 200));
    EXPECT_TRUE(guitest::YieldUntil([&] { return !view->IsTooltipShown(); }, 2000));

    // The context menu greys what needs a current texture.
    EXPECT_TRUE(view->BuildContextMenu()->IsEnabled(
        plat::WxIdForCommand(tilvane::palette_cmd::kRemoveSelectedAce)));
    // Chosen from the palette's own menu, as a person does.
    ASSERT_TRUE(guitest::ChooseFromPaletteMenu(*view, tilvane::palette_cmd::kRemoveSelectedAce));
    // Removing the current texture makes the next member current and takes the removed one out of
    // the palette.
    EXPECT_EQ(demo.current, demo.members[2]);
    EXPECT_FALSE(demo.members[1]->InPalette());
    ASSERT_TRUE(guitest::ChooseFromPaletteMenu(*view, tilvane::palette_cmd::kRemoveAllAces));
    // After Remove All there is no current texture, so Rename is greyed.
    EXPECT_EQ(demo.current, nullptr);
    EXPECT_FALSE(view->BuildContextMenu()->IsEnabled(
        plat::WxIdForCommand(tilvane::palette_cmd::kRenameSelectedAce)));
    // Cleared before closing, so no hint sent while the window closes reaches the lambda.
    frame->onUpdateAllViews = nullptr;
    CloseAndWait(frame);
}

TEST(PaletteGui, RenameDialogOpensWithTheOldNameSelected) {
    DemoPalette demo;
    wxWeakRef<CMainFrame> frame(StartProgram());
    ASSERT_TRUE(frame);
    tilvane::CProfileView* view = frame->profileView();
    view->SetPalette(demo.list, demo.current);
    ASSERT_TRUE(guitest::GiveKeyboardTo(*view));
    wxUIActionSimulator keys;
    // With no current texture, an arrow makes the first one current.
    keys.Char(WXK_RIGHT);  // the first becomes current
    ASSERT_TRUE(guitest::YieldUntil([&] { return demo.current == demo.members[0]; }, 2000));
    // Copied now, because the rename below changes the record's name.
    const std::string oldName = demo.members[0]->name;
    std::vector<std::string> renamed;
    // The operation's stand-in: refuses another texture's name as the real one does.
    view->onRenameTexture = [&](tilvane::CTextureRecord& r,
                                const std::string& name) -> tilvane::TextureRenameResult {
        for (const auto& other : demo.list.Records())
            if (other.get() != &r && other->name == name) return {false, "taken"};
        renamed.push_back(name);
        r.name = name;
        return {true, {}};
    };
    // Any prompt the script does not expect fails the test with its text.
    plat::ScriptedPrompter prompter([](const std::string& m) { ADD_FAILURE() << m; });
    view->UsePrompter(&prompter);

    {
        // The helper must exist before the menu is chosen, because the modal dialog blocks until
        // it is closed. The check runs while the dialog is up: the old name is fully selected, so
        // the typed text replaces it, and Enter accepts.
        guitest::WhileModal<tilvane::CDialogAcerename> type([&](tilvane::CDialogAcerename& d) {
            long from = 0, to = 0;
            d.Field()->GetSelection(&from, &to);
            EXPECT_EQ(d.Field()->GetValue(), oldName);
            EXPECT_EQ(from, 0);
            EXPECT_EQ(to, long(oldName.size())) << "the old name is not fully selected";
            wxUIActionSimulator sim;
            sim.Text("Grass01");
            guitest::YieldUntil([&] { return d.Field()->GetValue() == "Grass01"; }, 2000);
            guitest::SaveScreenshot(guitest::Screenshot(d), "tilvane_ace_rename.png");
            sim.Char(WXK_RETURN);
        });
        ASSERT_TRUE(guitest::ChooseFromPaletteMenu(*view, tilvane::palette_cmd::kRenameSelectedAce))
            << "Rename Selected ACE is greyed";
        EXPECT_TRUE(guitest::YieldUntil([&] { return type.ran(); }, 5000));
    }
    // "Grass01" reaches the operation as "grass01.ace", the same name AceFileNameFromTyped gives
    // for it.
    EXPECT_EQ(renamed, (std::vector<std::string>{"grass01.ace"}));

    // A refused name shows the operation's message and changes nothing.
    const std::string taken = demo.members[1]->name;
    // Exactly one message is expected, answered with Ok.
    prompter.ExpectMessage(plat::Answer::Ok);
    {
        guitest::WhileModal<tilvane::CDialogAcerename> type([&](tilvane::CDialogAcerename& d) {
            wxUIActionSimulator sim;
            sim.Text(taken.c_str());
            guitest::YieldUntil([&] { return d.Field()->GetValue() == taken; }, 2000);
            sim.Char(WXK_RETURN);
        });
        ASSERT_TRUE(guitest::ChooseFromPaletteMenu(*view, tilvane::palette_cmd::kRenameSelectedAce))
            << "Rename Selected ACE is greyed";
        EXPECT_TRUE(guitest::YieldUntil([&] { return type.ran(); }, 5000));
    }
    // Nothing new was renamed, the hook's text was shown, and the first texture keeps its earlier
    // name.
    EXPECT_EQ(renamed.size(), 1u);
    EXPECT_EQ(prompter.MessageTexts(), (std::vector<std::string>{"taken"}));
    EXPECT_EQ(demo.members[0]->name, "grass01.ace");
    CloseAndWait(frame);
}

}  // namespace

namespace {

TEST(ProfileViewGui, ShowsTheSelectedPiecesPathInTrackEditing) {
    tilvane::TrackEnvironment env;
    tilvane::CTrackNetwork network(env);
    // A rise of 0.05 per unit length along the ground.
    const double pitch = std::atan(0.05);
    // A 1500-long straight piece starting at height 100, turned by π. It is recomputed before it
    // joins the network.
    auto* first = new tilvane::CTangentPiece(env, 1500, {0, 100, 0}, {pitch, M_PI, 0});
    first->Recompute();
    // Null means the chain was not added, which ends the test.
    tilvane::CTrackChain* chain = network.AddChain(first);
    ASSERT_TRUE(chain);
    network.AddStartNode(chain);
    network.AddEndNode(chain);

    wxWeakRef<CMainFrame> frame(StartProgram());
    ASSERT_TRUE(frame);
    tilvane::TheApp().editorMode = tilvane::kEditorModeTrack;
    frame->splitter()->SetSashPosition(250);
    tilvane::CProfileView* view = frame->profileView();
    tilvane::CRouteData& route = tilvane::GetTilvaneWxApp()->document()->routeData;
    // The piece is selected before the network is attached, so the profile can find it when
    // SetTrackNetwork runs.
    route.selectedPiece = first;
    frame->SetTrackNetwork(&network);
    ASSERT_TRUE(guitest::YieldUntil([&] { return view->TrackProfile().Piece() == first; }, 2000));
    // The highest point is the start height plus the climb, 100 + 1500·sin(atan 0.05) ≈ 100 +
    // 74.91 = 174.91.
    EXPECT_NEAR(view->TrackProfile().MaxElevation(), 100 + 1500 * std::sin(pitch), 1e-9);
    // The track line in the profile's red where the path's top is drawn (y = 40), once the
    // profile has painted.
    const wxPoint top = view->GetScreenPosition() - frame->GetScreenPosition() + wxPoint(149, 40);
    wxImage shot;
    const auto redAtTop = [&] {
        shot = guitest::Screenshot(*frame);
        // Searches a 3 by 5 pixel patch ending at that point for pure red without green, allowing
        // for a line a pixel or two off.
        for (int dx = -2; dx <= 0; ++dx)
            for (int dy = -2; dy <= 2; ++dy)
                if (shot.GetRed(top.x + dx, top.y + dy) == 255 &&
                    shot.GetGreen(top.x + dx, top.y + dy) == 0)
                    return true;
        return false;
    };
    EXPECT_TRUE(guitest::YieldUntil(redAtTop, 3000)) << "no track line at the path's top";
    guitest::SaveScreenshot(shot, "tilvane_track_profile.png");

    // The object page shows the piece's rows.
    frame->propertyBar()->SelectTab(tilvane::kObjectTab);
    frame->OnRefreshProperties();
    tilvane::CPropertyTreeCtrl& tree = frame->propertyBar()->Tree()->Tree();
    ASSERT_TRUE(tree.FindItem(tilvane::kTrackRowLength));
    EXPECT_DOUBLE_EQ(tree.FindItem(tilvane::kTrackRowLength)->GetValue().AsDouble(), 1500);
    // The network remembers which piece its property rows show.
    EXPECT_EQ(network.propertyPiece, first);
    guitest::YieldFor(200);
    guitest::SaveScreenshot(guitest::Screenshot(*frame), "tilvane_track_object_page.png");

    // Deleting the track forgets the remembered piece.
    route.selectedPiece = nullptr;
    // The profile and the network forget the piece at once, without waiting on the event loop.
    network.Clear();
    EXPECT_EQ(view->TrackProfile().Piece(), nullptr);
    EXPECT_EQ(network.propertyPiece, nullptr);
    frame->OnRefreshProperties();
    // Once refreshed, the object page no longer has the length row.
    EXPECT_EQ(tree.FindItem(tilvane::kTrackRowLength), nullptr);
    frame->SetTrackNetwork(nullptr);
    // The network is detached and texture editing restored before the window closes.
    tilvane::TheApp().editorMode = tilvane::kEditorModeTexture;
    CloseAndWait(frame);
}

}  // namespace
