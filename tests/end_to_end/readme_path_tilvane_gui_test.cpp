// The README's second half: the editor opens the demo route that Ravok2 has just written
// (New Edit Session with Ctrl+N, OK in the route chooser) and draws every tile with its
// relief, although Ravok2 deleted the tiles' shading files. The reference is the same
// route as make-demo-msts left it, shading files and all, opened the same way: the
// textures are the same, the relief differs only as far as the new heights do.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include <wx/uiaction.h>
#include <wx/weakref.h>

#include "editor/app/bars/wx/editor_tool_bars.h"
#include "editor/app/document/tilvane_doc.h"
#include "editor/app/document/wx/route_chooser_dialog.h"
#include "editor/app/frame/wx/main_frame.h"
#include "editor/app/map_view/map_view_controller.h"
#include "editor/app/map_view/wx/tilvane_view.h"
#include "editor/app/start/wx/tilvane_wx_app.h"
#include "platform/prompts.h"
#include "platform/settings/settings_store.h"

#include "end_to_end/readme_path.h"
#include "support/modal_step.h"
#include "support/real_input.h"
#include "support/wx_gui_test.h"

namespace {

namespace fs = std::filesystem;
using namespace tilvane;

struct TileShot {
    std::string name;
    wxRect rect;  // in the view's screenshot
};

struct RouteShot {
    fs::path routeFolder;  // the route the editor opened
    wxImage view;
    std::vector<TileShot> tiles;
};

// Starts the editor on `installation`, opens its route as a new user does and
// photographs the map view with all four tiles in it.
RouteShot OpenAndShoot(const fs::path& installation, const std::string& shotName) {
    {
        // A first start each time: the editor keeps the installation it used among its
        // own settings, and that would win over the MSTS entry.
        std::error_code ignored;
        fs::remove(plat::FileSettingsStore::DefaultPath(), ignored);
        plat::FileSettingsStore store(plat::FileSettingsStore::DefaultPath());
        store.Set(plat::kMstsKey, plat::kMstsPathValue,
                  plat::RegValue::FromString(installation.string()));
    }
    RouteShot shot;
    plat::ScriptedPrompter prompter([](const std::string& m) { ADD_FAILURE() << m; });
    TilvaneWxApp* app = GetTilvaneWxApp();
    app->UsePrompter(&prompter);
    EXPECT_TRUE(app->OnInit());
    wxWeakRef<CMainFrame> frame = app->mainFrame();
    if (!frame) return shot;
    frame->SetSize(60, 40, 1200, 900);
    guitest::YieldUntil([&] { return frame->IsShownOnScreen(); });
    frame->Raise();
    EXPECT_TRUE(guitest::WaitForFocus(frame)) << "the window was not raised";
    CTilvaneView& view = *frame->mapView();

    {
        guitest::WhileModal<CDialog_Selectroute> pick([&](CDialog_Selectroute& d) {
            wxUIActionSimulator sim;
            guitest::ClickAt(sim, guitest::CentreOf(*d.FindWindow(wxID_OK)));
        });
        view.SetFocus();
        EXPECT_TRUE(guitest::WaitForFocus(&view));
        wxUIActionSimulator sim;
        sim.Char('n', wxMOD_CONTROL);
        EXPECT_TRUE(
            guitest::YieldUntil([&] { return frame->GetTitle() == "Demo - Tilvane"; }, 10000));
    }
    // The whole route in the view: 10 metres a pixel, the route's start in the middle.
    view.controller().metresPerPixel = 10;
    EXPECT_TRUE(guitest::ClickButton(*frame->positionToolBar(), toolbar_id::kStartTile));
    shot.view = guitest::RepaintedScreenshot(view);
    guitest::SaveScreenshot(guitest::Screenshot(*frame), shotName);
    view.controller().SetupTransform();
    shot.routeFolder = app->document()->routeFolder;
    for (const CTerrainTile& t : app->document()->routeData.tiles.tiles) {
        const plat::Point a =
            view.controller().WorldToScreen(t.x * 2048.0, (t.z + t.size) * 2048.0);
        const plat::Point b =
            view.controller().WorldToScreen((t.x + t.size) * 2048.0, t.z * 2048.0);
        // A few pixels in from the edges, clear of the tile borders.
        shot.tiles.push_back(
            {t.tileName, wxRect(wxPoint(a.x + 3, a.y + 3), wxPoint(b.x - 4, b.y - 4))});
    }
    frame->Close();
    guitest::YieldUntil([&] { return !frame; });
    app->OnExit();
    app->UsePrompter(nullptr);
    return shot;
}

double Luma(const wxImage& image, int x, int y) {
    return 0.299 * image.GetRed(x, y) + 0.587 * image.GetGreen(x, y) + 0.114 * image.GetBlue(x, y);
}

struct TileCompare {
    double drawn = 0;         // share of pixels that are terrain, not the empty view
    double reliefSpread = 0;  // standard deviation of the brightness
    double correlation = 0;   // of the brightness with the reference's
    double near = 0;          // share of pixels within 48 of the reference in every channel
};

TileCompare Compare(const wxImage& shown, const wxImage& reference, const wxRect& r,
                    const wxColour& empty) {
    TileCompare c;
    double n = 0, sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0, drawn = 0, near = 0;
    for (int y = r.y; y <= r.GetBottom(); ++y)
        for (int x = r.x; x <= r.GetRight(); ++x) {
            const double a = Luma(shown, x, y), b = Luma(reference, x, y);
            n += 1;
            sa += a;
            sb += b;
            saa += a * a;
            sbb += b * b;
            sab += a * b;
            drawn += !(shown.GetRed(x, y) == empty.Red() && shown.GetGreen(x, y) == empty.Green() &&
                       shown.GetBlue(x, y) == empty.Blue());
            near += std::abs(shown.GetRed(x, y) - reference.GetRed(x, y)) <= 48 &&
                    std::abs(shown.GetGreen(x, y) - reference.GetGreen(x, y)) <= 48 &&
                    std::abs(shown.GetBlue(x, y) - reference.GetBlue(x, y)) <= 48;
        }
    if (n == 0) return c;
    const double va = saa / n - (sa / n) * (sa / n), vb = sbb / n - (sb / n) * (sb / n);
    c.drawn = drawn / n;
    c.reliefSpread = std::sqrt(std::max(va, 0.0));
    c.correlation = va > 0 && vb > 0 ? (sab / n - sa / n * sb / n) / std::sqrt(va * vb) : 0;
    c.near = near / n;
    return c;
}

TEST(ReadmePath, TheEditorDrawsEveryTileOfTheWrittenRouteWithRelief) {
    ASSERT_TRUE(fs::is_directory(readme_path::Written() / "Routes" / "Demo" / "tiles"))
        << "the Ravok2 half of this path runs first";
    const RouteShot reference =
        OpenAndShoot(readme_path::Before(), "readme_path_4_editor_before.png");
    const RouteShot written =
        OpenAndShoot(readme_path::Written(), "readme_path_5_editor_written.png");
    std::error_code ec;
    ASSERT_TRUE(fs::equivalent(reference.routeFolder, readme_path::Before() / "Routes/Demo", ec));
    ASSERT_TRUE(fs::equivalent(written.routeFolder, readme_path::Written() / "Routes/Demo", ec));
    ASSERT_EQ(reference.tiles.size(), 4u);
    ASSERT_EQ(written.tiles.size(), 4u);
    ASSERT_EQ(reference.view.GetSize(), written.view.GetSize());
    // The empty view: its top-left corner lies beyond the route.
    const wxColour empty(written.view.GetRed(1, 1), written.view.GetGreen(1, 1),
                         written.view.GetBlue(1, 1));
    for (std::size_t i = 0; i < written.tiles.size(); ++i) {
        const TileShot& tile = written.tiles[i];
        SCOPED_TRACE(tile.name);
        ASSERT_EQ(tile.rect, reference.tiles[i].rect);
        ASSERT_GT(tile.rect.width, 100);
        const TileCompare before = Compare(reference.view, reference.view, tile.rect, empty);
        const TileCompare c = Compare(written.view, reference.view, tile.rect, empty);
        EXPECT_GT(before.drawn, 0.99) << "the reference shows the tile";
        EXPECT_GT(c.drawn, 0.99) << "the tile is not drawn";
        EXPECT_GT(c.reliefSpread, 0.7 * before.reliefSpread) << "the tile is drawn flat";
        EXPECT_GT(c.correlation, 0.8) << "the relief is not the route's";
        EXPECT_GT(c.near, 0.9) << "the tile looks unlike the route before";
        std::printf("%s: drawn %.3f, relief %.1f (before %.1f), correlation %.3f, near %.3f\n",
                    tile.name.c_str(), c.drawn, c.reliefSpread, before.reliefSpread, c.correlation,
                    c.near);
    }
}

}  // namespace

int main(int argc, char** argv) {
    return guitest::RunGuiTests<tilvane::TilvaneWxApp>(argc, argv);
}
