// The program started with an SRTM tile on its command line, as a route builder does
// from a file manager: the real readers load it and the view paints its grey relief.
#include <algorithm>
#include <filesystem>
#include <set>

#include <wx/weakref.h>

#include "terrain_generator/app/gui/ravok2_test_start.h"
#include "terrain_generator/app/wx/main_frame.h"
#include "terrain_generator/app/wx/ravok2_view.h"
#include "terrain_generator/app/wx/ravok2_wx_app.h"
#include "tools/fixtures/elevation/elevation_fixtures.h"

#include "support/temp_folder.h"
#include "support/wx_gui_test.h"

namespace {

namespace fs = std::filesystem;

TEST(CommandLineOpen, AnHgtTileNamedOnTheCommandLineIsLoadedAndShown) {
    test_support::TempFolder dir("ravok_cmdline_hgt");
    const fs::path hgt = dir.path() / "N45W122.hgt";
    ASSERT_TRUE(fixtures::GunzipFile(
        fs::path(TEST_SOURCE_DIR) / "../../input/file_open/elevation_files/N45W122.hgt.gz", hgt));

    ravok::Ravok2WxApp* app = ravok::testing::PrepareStart();
    ASSERT_TRUE(app);
    app->UseCommandLine({hgt.string()});
    // Earlier tests of this program may have switched the picture off.
    app->state().showdem = 1;
    ASSERT_TRUE(app->OnInit());
    wxWeakRef<ravok::CMainFrame> frame(app->mainFrame());
    ASSERT_TRUE(frame);

    // A three-arc-second tile: 1201 x 1201 samples, one degree square.
    const ravok::ElevationGrid& grid = app->document().grid();
    ASSERT_TRUE(grid.IsLoaded());
    EXPECT_EQ(grid.columns, 1201);
    EXPECT_EQ(grid.rows, 1201);
    EXPECT_EQ(grid.spacing, 3.0);
    EXPECT_EQ(grid.isGeographic, 1);
    EXPECT_NEAR(grid.west, -122.0 * 3600, 1e-6);
    EXPECT_NEAR(grid.south, 45.0 * 3600, 1e-6);
    EXPECT_LT(grid.minElevation, grid.maxElevation);
    EXPECT_EQ(frame->GetTitle(), "N45W122.hgt - RAVOK");
    EXPECT_FALSE(ravok::TheApp().busy());

    frame->SetSize(900, 700);
    EXPECT_TRUE(guitest::YieldUntil([&] { return frame->IsShownOnScreen(); }));
    ravok::CRavok2View& view = *frame->view();
    EXPECT_EQ(view.scrollSize(), wxSize(1201, 1201));
    guitest::RepaintedScreenshot(view);  // the grid drawn, then the whole window
    const wxImage shot = guitest::Screenshot(*frame);
    guitest::SaveScreenshot(shot, "ravok2_command_line_hgt.png");

    // The tile holds a ramp of a few hundred metres and a diagonal of near 30000 m
    // spikes from its north-west corner: dark grey bands crossed by a white line.
    const wxPoint at = view.GetScreenPosition() - frame->GetScreenPosition();
    const wxSize size = view.GetClientSize();
    ASSERT_GT(size.x, 500);
    ASSERT_GT(size.y, 500);
    const auto grey = [&](int x, int y) {
        x += at.x, y += at.y;
        const int r = shot.GetRed(x, y), g = shot.GetGreen(x, y), b = shot.GetBlue(x, y);
        return r == g && g == b ? r : -1;
    };
    std::set<int> levels;
    for (int y = 0; y < size.y; y += 2)
        for (int x = 0; x < size.x; x += 2) levels.insert(grey(x, y));
    levels.erase(-1);
    EXPECT_GE(levels.size(), 8u) << "no grey picture of the tile in the view";
    for (int k : {50, 200, 450}) {
        SCOPED_TRACE(k);
        EXPECT_GT(std::max({grey(k - 1, k), grey(k, k), grey(k + 1, k)}), 220)
            << "the spike diagonal";
        const int beside = grey(k + 30, k);
        EXPECT_GE(beside, 0);
        EXPECT_LT(beside, 100);
    }

    frame->Destroy();
    guitest::YieldUntil([&] { return !frame; });
}

}  // namespace
