// The editor as a new user meets it, with real input events throughout: the program
// starts on the demo installation, New Edit Session opens the demo route, patches are
// selected with the mouse, a texture from the palette is assigned and turned, and the
// edits are saved. The saved terrain files and the texture they name are then read back
// with the model's reader and the texture library, and a second start shows the window
// as the first one left it.
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include <wx/splitter.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include "editor/app/bars/wx/editor_tool_bars.h"
#include "editor/app/document/tilvane_doc.h"
#include "editor/app/document/wx/route_chooser_dialog.h"
#include "editor/app/frame/wx/main_frame.h"
#include "editor/app/map_view/wx/tilvane_view.h"
#include "editor/app/palette/palette.h"
#include "editor/app/palette/wx/ace_rename_dialog.h"
#include "editor/app/profile/wx/profile_view.h"
#include "editor/app/start/wx/tilvane_wx_app.h"
#include "editor/app/state/tilvane_app.h"
#include "editor/app/support/palette_menu.h"
#include "editor/model/terrain/terrain_file_reader.h"
#include "editor/model/terrain/terrain_tile.h"
#include "platform/files.h"
#include "platform/prompts.h"
#include "platform/settings/settings_store.h"
#include "texture_reader/pellux.h"
#include "tools/fixtures/installation/msts_installation.h"

#include "support/modal_step.h"
#include "support/real_input.h"
#include "support/temp_folder.h"
#include "support/wx_gui_test.h"

namespace {

namespace fs = std::filesystem;
using namespace tilvane;

using guitest::PressKey;

// The pixels of an ACE file as the texture library delivers them.
std::vector<std::uint8_t> AcePixels(const fs::path& file) {
    const int size = _AceInitLoad(file.c_str());
    if (size <= 0) return {};
    std::vector<std::uint8_t> dib(static_cast<std::size_t>(size));
    if (!_AceLoadBitmap(file.c_str(), dib.data())) return {};
    return dib;
}

// True when green clearly leads in the rectangle's mean colour.
bool Greenish(const wxImage& image, const wxRect& r) {
    long red = 0, green = 0, blue = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) {
            red += image.GetRed(x, y);
            green += image.GetGreen(x, y);
            blue += image.GetBlue(x, y);
        }
    return green > red + 10 * r.width * r.height && green > blue + 10 * r.width * r.height;
}

struct Session {
    plat::ScriptedPrompter prompter{[](const std::string& m) { ADD_FAILURE() << m; }};
    TilvaneWxApp* app = GetTilvaneWxApp();
    wxWeakRef<CMainFrame> frame;

    bool Start() {
        app->UsePrompter(&prompter);
        if (!app->OnInit()) return false;
        frame = app->mainFrame();
        guitest::WaitForPaint(guitest::PaintedFlag(*frame->mapView()), *frame, 0);
        frame->Raise();
        return guitest::WaitForFocus(frame.get());
    }
    void Quit() {
        frame->Close();
        guitest::YieldUntil([&] { return !frame; });
        app->OnExit();
        app->UsePrompter(nullptr);
    }
    CTilvaneView& View() { return *frame->mapView(); }
    wxPoint Screen(wxPoint client) { return View().ClientToScreen(client); }
    // The whole window, bars and all, once its last redraws have had a moment.
    void Shot(const std::string& name) {
        guitest::YieldFor(150);
        guitest::SaveScreenshot(guitest::Screenshot(*frame), name);
    }
};

wxImage ViewShot(Session& s) {
    return guitest::RepaintedScreenshot(s.View());
}

TEST(EditorEndToEnd, ANewUserAssignsAndTurnsATextureSavesAndFindsTheWindowAsLeft) {
    test_support::TempFolder dir("tilvane_end_to_end");
    fixtures::InstallationOptions options = fixtures::DemoInstallationOptions();
    options.converter = fs::path(PROJECT_BINARY_DIR) / "tools" / "makeace";
    fixtures::Installation inst;
    std::string error;
    ASSERT_TRUE(fixtures::BuildInstallation(dir / "MSTS", options, inst, error)) << error;
    {
        // As scripts/run points the programs at the demo.
        plat::FileSettingsStore store(plat::FileSettingsStore::DefaultPath());
        store.Set(plat::kMstsKey, plat::kMstsPathValue,
                  plat::RegValue::FromString(inst.root.string()));
    }

    Session first;
    ASSERT_TRUE(first.Start());
    first.frame->SetSize(60, 40, 1200, 900);
    ASSERT_TRUE(guitest::YieldUntil(
        [&] { return first.frame->GetScreenPosition() == wxPoint(60, 40); }, 3000))
        << "the window did not move";
    first.Shot("tilvane_e2e_1_started.png");

    // New Edit Session with Ctrl+N; the chooser offers the demo, OK opens it.
    {
        guitest::WhileModal<CDialog_Selectroute> pick([&](CDialog_Selectroute& d) {
            guitest::SaveScreenshot(guitest::Screenshot(d), "tilvane_e2e_2_chooser.png");
            wxUIActionSimulator sim;
            guitest::ClickAt(sim, guitest::CentreOf(*d.FindWindow(wxID_OK)));
        });
        first.View().SetFocus();
        ASSERT_TRUE(guitest::WaitForFocus(&first.View()));
        PressKey('n', wxMOD_CONTROL);
        ASSERT_TRUE(guitest::YieldUntil([&] { return first.frame->GetTitle() == "Demo - Tilvane"; },
                                        10000));
    }
    CTilvaneDoc& doc = *first.app->document();
    first.Shot("tilvane_e2e_3_route.png");

    // The palette: Insert ACE Texture from its context menu, the grass texture chosen.
    CProfileView* palette = first.frame->profileView();
    first.frame->splitter()->SetSashPosition(160);
    ASSERT_TRUE(guitest::WaitUntilDrawn(*palette)) << "the palette was not drawn";
    const fs::path grass = inst.routeFolder / "terrtex" / "demo_grass.ace";
    first.prompter.ExpectOpen({grass.string()});
    ASSERT_TRUE(guitest::ChooseFromPaletteMenu(*palette, palette_cmd::kInsertAce));
    ASSERT_TRUE(guitest::YieldUntil([&] { return !palette->Palette().Layout().empty(); }, 5000))
        << "the palette got no texture";
    const PaletteCell cell = palette->Palette().Layout().front();
    {
        wxUIActionSimulator sim;
        guitest::ClickAt(sim, palette->ClientToScreen(palette->CalcScrolledPosition(
                                  wxPoint(cell.cell.left + 30, cell.cell.top + 30))));
    }
    ASSERT_TRUE(guitest::YieldUntil([&] { return doc.currentTexture == cell.record; }, 2000));
    first.Shot("tilvane_e2e_4_palette.png");

    // Rename Selected ACE, the palette's fourth entry: the texture gets a name of its own,
    // which the save must write through the converter.
    {
        guitest::WhileModal<CDialogAcerename> type([&](CDialogAcerename& d) {
            wxUIActionSimulator sim;
            sim.Text("e2e_grass");
            guitest::YieldUntil([&] { return d.Field()->GetValue() == "e2e_grass"; }, 2000);
            guitest::SaveScreenshot(guitest::Screenshot(d), "tilvane_e2e_4b_rename.png");
            sim.Char(WXK_RETURN);
        });
        ASSERT_TRUE(guitest::ChooseFromPaletteMenu(*palette, palette_cmd::kRenameSelectedAce))
            << "Rename Selected ACE is greyed";
        ASSERT_TRUE(guitest::YieldUntil(
            [&] { return type.ran() && cell.record->name == "e2e_grass.ace"; }, 8000))
            << "the texture was not renamed";
    }

    // Two patches in the middle of the start tile, selected with the mouse.
    first.View().controller().metresPerPixel = 2;
    ASSERT_TRUE(guitest::ClickButton(*first.frame->positionToolBar(), toolbar_id::kStartTile));
    const wxSize client = first.View().GetClientSize();
    const wxPoint c(client.x / 2, client.y / 2);
    {
        wxUIActionSimulator sim;
        guitest::ClickAt(sim, first.Screen(c));
        // Past the double-click time, so the next press is a press of its own.
        guitest::YieldFor(700);
        sim.KeyDown(WXK_CONTROL);
        guitest::ClickAt(sim, first.Screen(c + wxPoint(64, 0)));
        sim.KeyUp(WXK_CONTROL);
    }
    const auto selectedCount = [&] {
        std::size_t n = 0;
        for (const PatchSelectionTile& t : doc.routeData.selection.Tiles()) n += t.entries.size();
        return n;
    };
    EXPECT_TRUE(guitest::YieldUntil([&] { return selectedCount() == 2; }, 3000));
    std::vector<std::pair<CTerrainTile*, int>> selected;
    for (const PatchSelectionTile& t : doc.routeData.selection.Tiles())
        for (const PatchSelectionEntry& e : t.entries) selected.emplace_back(t.tile, e.patchIndex);
    ASSERT_EQ(selected.size(), 2u) << "two patches selected with the mouse";
    first.Shot("tilvane_e2e_5_selected.png");
    // The middle of the first patch on the screen, from its place in the world.
    first.View().controller().SetupTransform();
    const DRect world = selected[0].first->GetPatchRect(selected[0].second);
    const plat::Point a = first.View().controller().WorldToScreen(world.x0, world.y0);
    const plat::Point b = first.View().controller().WorldToScreen(world.x1, world.y1);
    const wxRect inPatch((a.x + b.x) / 2 - 8, (a.y + b.y) / 2 - 8, 16, 16);
    EXPECT_FALSE(Greenish(ViewShot(first), inPatch)) << "the patch shows rock before";

    // Enter assigns the palette's texture, '.' turns it a quarter.
    ASSERT_TRUE(guitest::WaitForFocus(&first.View()));
    const auto textureOf = [](const CTerrainTile* tile, int index) {
        const TerrainPatch& patch = tile->patches.at(std::size_t(index));
        return tile->shaders.at(std::size_t(patch.shaderIndex)).slots.at(0).record;
    };
    PressKey(WXK_RETURN);
    EXPECT_TRUE(guitest::YieldUntil(
        [&] {
            for (const auto& [tile, index] : selected)
                if (textureOf(tile, index) != cell.record) return false;
            return true;
        },
        3000));
    std::vector<float> assigned;
    for (const auto& [tile, index] : selected) {
        const TerrainPatch& patch = tile->patches.at(std::size_t(index));
        EXPECT_EQ(tile->shaders.at(std::size_t(patch.shaderIndex)).slots.at(0).record, cell.record)
            << "Enter assigned the palette's texture";
        assigned.push_back(patch.rotation);
    }
    PressKey('.');
    EXPECT_TRUE(guitest::YieldUntil(
        [&] {
            for (std::size_t i = 0; i < selected.size(); ++i)
                if (selected[i].first->patches.at(std::size_t(selected[i].second)).rotation ==
                    assigned[i])
                    return false;
            return true;
        },
        3000))
        << "'.' did not turn the textures";
    EXPECT_TRUE(doc.IsModified());
    first.Shot("tilvane_e2e_6_assigned_turned.png");
    EXPECT_TRUE(Greenish(ViewShot(first), inPatch)) << "the patch shows the grass now";

    // File > Save Route Edits from the keyboard: F10 opens "File", its second item saves.
    PressKey(WXK_F10);
    PressKey(WXK_DOWN);
    PressKey(WXK_DOWN);
    PressKey(WXK_RETURN);
    ASSERT_TRUE(guitest::YieldUntil([&] { return !doc.IsModified(); }, 20000)) << "not saved";
    EXPECT_EQ(first.frame->GetTitle(), "Demo - Tilvane");
    const wxRect placed = first.frame->GetRect();
    const int sash = first.frame->splitter()->GetSashPosition();
    first.Shot("tilvane_e2e_7_saved.png");

    // What the route now holds, read by the model's reader and the texture library.
    for (std::size_t i = 0; i < selected.size(); ++i) {
        const auto& [tile, index] = selected[i];
        SCOPED_TRACE(tile->terrainFile + " patch " + std::to_string(index));
        CTerrainTile saved;
        ASSERT_TRUE(ReadTerrainFile(tile->terrainFile, saved));
        const TerrainPatch& patch = saved.patches.at(std::size_t(index));
        const TerrainShader& shader = saved.shaders.at(std::size_t(patch.shaderIndex));
        ASSERT_FALSE(shader.slots.empty());
        EXPECT_EQ(shader.slots[0].fileName.utf8, "e2e_grass.ace");
        EXPECT_NEAR(std::fabs(std::remainder(double(patch.rotation) - assigned[i], 2 * M_PI)),
                    M_PI / 2, 1e-3)
            << "'.' turned the texture a quarter";
        const std::vector<std::uint8_t> routeTexture = AcePixels(
            plat::ResolvePath(inst.routeFolder / "terrtex", shader.slots[0].fileName.utf8));
        EXPECT_FALSE(routeTexture.empty()) << "the converter wrote the renamed texture";
        EXPECT_EQ(routeTexture, AcePixels(grass)) << "with the pixels of the one it came from";
    }
    first.Quit();

    // The second start: the window where the first one left it.
    Session second;
    ASSERT_TRUE(second.Start());
    EXPECT_TRUE(guitest::YieldUntil([&] { return second.frame->GetRect() == placed; }, 3000));
    EXPECT_EQ(second.frame->GetRect(), placed);
    EXPECT_EQ(second.frame->splitter()->GetSashPosition(), sash);
    second.Shot("tilvane_e2e_8_second_start.png");
    second.Quit();
}

}  // namespace
