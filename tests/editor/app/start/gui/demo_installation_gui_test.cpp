// The demo installation as make-demo-msts writes it for a new user, opened in the editor
// as a person opens it: every texture its tiles name is there, in both seasons.
#include <filesystem>
#include <set>
#include <string>

#include <wx/weakref.h>

#include "editor/app/bars/wx/editor_tool_bars.h"
#include "editor/app/document/tilvane_doc.h"
#include "editor/app/frame/wx/main_frame.h"
#include "editor/app/map_view/wx/tilvane_view.h"
#include "editor/app/start/wx/tilvane_wx_app.h"
#include "editor/app/state/tilvane_app.h"
#include "editor/app/support/demo_route_open.h"
#include "editor/model/terrain/terrain_tile.h"
#include "editor/model/textures/texture_record.h"
#include "platform/processes/process.h"
#include "platform/prompts.h"

#include "support/real_input.h"
#include "support/temp_folder.h"
#include "support/wx_gui_test.h"

namespace {

namespace fs = std::filesystem;
using namespace tilvane;

TEST(DemoInstallation, EveryTextureTheDemoTilesNameIsInTheRoute) {
    test_support::TempFolder dir("tilvane_demo_installation");
    const fs::path demo = dir / "demo";
    plat::PosixProcessRunner runner;
    const plat::ProcessResult made = runner.RunAndWait(
        {(fs::path(PROJECT_BINARY_DIR) / "tools" / "make-demo-msts").string(), demo.string()});
    ASSERT_TRUE(made.Succeeded()) << "make-demo-msts did not run";

    plat::ScriptedPrompter prompter([](const std::string& m) { ADD_FAILURE() << m; });
    TilvaneWxApp* app = GetTilvaneWxApp();
    ASSERT_TRUE(app);
    app->UsePrompter(&prompter);
    ASSERT_TRUE(app->OnInit());
    wxWeakRef<CMainFrame> frame = app->mainFrame();
    std::string error;
    ASSERT_TRUE(guitest::OpenDemoRouteWithKeys(frame, demo.string(), error)) << error;
    CTilvaneView& view = *frame->mapView();
    view.controller().metresPerPixel = 10;
    EXPECT_TRUE(guitest::ClickButton(*frame->positionToolBar(), toolbar_id::kStartTile));
    guitest::RepaintedScreenshot(view);  // the start tile drawn, then the whole window
    guitest::SaveScreenshot(guitest::Screenshot(*frame), "tilvane_demo_installation.png");

    // Every name in every standard tile's shaders is a texture file of the route's, for
    // the summer and the snow season alike.
    CTilvaneDoc& doc = *app->document();
    std::set<std::string> named;
    for (const CTerrainTile& tile : doc.routeData.tiles.tiles)
        for (const TerrainShader& shader : tile.shaders)
            for (const TextureSlot& slot : shader.slots) named.insert(slot.fileName.utf8);
    EXPECT_TRUE(named.count("microtex.ace")) << "the demo's tiles name their detail texture";
    for (const std::string& name : named)
        for (const char* folder : {"terrtex", "terrtex/snow"})
            EXPECT_TRUE(fs::is_regular_file(doc.routeFolder / folder / name))
                << name << " is missing from " << folder;
    // The editor read them.
    for (const auto& record : doc.textures.Records())
        EXPECT_NE(record->status[kSeasonSummer], kTextureMissing) << record->name;

    frame->Close();
    guitest::YieldUntil([&] { return !frame; });
    app->UsePrompter(nullptr);
}

}  // namespace
