// What start-up says about the installation's and the converter's places, start after
// start, in the message boxes a person sees: a first start with nothing set stores empty
// paths at its end, and those name no location, so the next start (the installation's
// entry made meanwhile) says nothing; a folder the user did name that lacks train.exe
// is still reported, and the installation's folder used instead.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <wx/weakref.h>

#include "editor/app/frame/wx/main_frame.h"
#include "editor/app/map_view/wx/tilvane_view.h"
#include "editor/app/start/wx/tilvane_wx_app.h"
#include "platform/settings/settings_store.h"

#include "support/gtk_message_box.h"
#include "support/temp_folder.h"
#include "support/wx_gui_test.h"

namespace {

namespace fs = std::filesystem;

std::string LogText() {
    std::ifstream in(fs::current_path() / "tilvane.log", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

plat::Profile Tilvane(plat::FileSettingsStore& store) {
    return plat::Profile(store, "Tilvane");
}

// One run of the program as main() makes it: start-up with the real message boxes, the
// main window, its close and the program's end.
std::vector<std::string> RunOnce(const std::string& shotName) {
    guitest::MessageBoxesClosedWithReturn boxes(shotName);
    tilvane::TilvaneWxApp* app = tilvane::GetTilvaneWxApp();
    app->UsePrompter(&boxes);
    app->UseCommandLine({});
    const bool started = app->OnInit();
    wxWeakRef<tilvane::CMainFrame> frame(app->mainFrame());
    EXPECT_TRUE(started);
    EXPECT_TRUE(frame);
    if (frame) {
        guitest::WaitForPaint(guitest::PaintedFlag(*frame->mapView()), *frame, 200);
        guitest::SaveScreenshot(guitest::Screenshot(*frame), shotName + "-window.png");
        frame->Close();
        guitest::YieldUntil([&] { return !frame; });
    }
    app->OnExit();
    app->UsePrompter(nullptr);
    EXPECT_EQ(boxes.shots.size(), boxes.texts.size()) << "every message was on the screen";
    return boxes.texts;
}

TEST(TilvaneStartupPaths, AnEmptySavedPathIsNoDesignatedLocation) {
    const fs::path registry = plat::FileSettingsStore::DefaultPath();
    std::string installation;
    {
        plat::FileSettingsStore store(registry);
        installation =
            plat::ReadStringValue(store, plat::kMstsKey, plat::kMstsPathValue).value_or("");
    }
    ASSERT_FALSE(installation.empty()) << "the test's installation is registered";

    // A first start on a machine where nothing is set.
    fs::remove(registry);
    EXPECT_EQ(RunOnce("tilvane_start_nothing_set"),
              (std::vector<std::string>{
                  "Error - Can't locate the MSTS Registry Entry.",
                  "Tilvane could not locate MSTS.\n The MSTS installation location must be set "
                  "in Tilvane Properties\n before a route may be edited.",
                  "Tilvane could not locate MAKEACE.EXE\n Texture changes will not be saved "
                  "until the MAKEACE location\n is set in Tilvane Properties."}));
    {
        plat::FileSettingsStore store(registry);
        EXPECT_EQ(Tilvane(store).GetProfileString("generalsettings", "mstspath", "unset"), "");
        EXPECT_EQ(Tilvane(store).GetProfileString("generalsettings", "makeacepath", "unset"), "");
        // The installation's setup makes its entry.
        ASSERT_TRUE(store.Set(plat::kMstsKey, plat::kMstsPathValue,
                              plat::RegValue::FromString(installation)));
    }

    // The next start finds the installation and says nothing.
    EXPECT_EQ(RunOnce("tilvane_start_after_nothing_set"), std::vector<std::string>{});
    EXPECT_NE(LogText().find("MSTS path:" + installation + "\n"), std::string::npos) << LogText();
    EXPECT_EQ(LogText().find("Cant locate"), std::string::npos) << LogText();
    {
        plat::FileSettingsStore store(registry);
        EXPECT_EQ(Tilvane(store).GetProfileString("generalsettings", "mstspath"), installation);
        EXPECT_EQ(fs::path(Tilvane(store).GetProfileString("generalsettings", "makeacepath"))
                      .parent_path()
                      .parent_path(),
                  fs::path(installation));
    }

    // A folder the user named that holds no installation is still named as such, and so
    // is a converter that is gone.
    const test_support::TempFolder elsewhere("tilvane-designated");
    {
        plat::FileSettingsStore store(registry);
        Tilvane(store).WriteProfileString("generalsettings", "mstspath", elsewhere.path().string());
        Tilvane(store).WriteProfileString("generalsettings", "makeacepath",
                                          (elsewhere / "makeace.exe").string());
    }
    EXPECT_EQ(RunOnce("tilvane_start_designated_gone"),
              (std::vector<std::string>{
                  "Tilvane could not locate MSTS in designated location.\n The default "
                  "installation will be used.",
                  "Tilvane could not locate MAKEACE.EXE in designated location.\n The default "
                  "installation will be used instead."}));
    plat::FileSettingsStore store(registry);
    EXPECT_EQ(Tilvane(store).GetProfileString("generalsettings", "mstspath"), installation);
}

}  // namespace
