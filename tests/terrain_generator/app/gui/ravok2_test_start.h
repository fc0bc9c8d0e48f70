// Starting the terrain generator inside a GUI test: settings in memory, with an MSTS
// entry unless a test wants none, so that no start-up message waits for an answer.
#pragma once

#include <filesystem>
#include <string>

#include "platform/settings/settings_store.h"
#include "terrain_generator/app/wx/ravok2_wx_app.h"
#include "tests/support/temp_folder.h"

namespace ravok::testing {

inline plat::MemorySettingsStore& TestSettings() {
    static plat::MemorySettingsStore store;
    return store;
}

// The recent-file list's file of this test program, in a folder that the program's exit
// removes, so no run leaves it in the temporary folder.
inline const std::filesystem::path& RecentFileIni() {
    static const test_support::TempFolder folder("ravok2-test");
    static const std::filesystem::path file = folder / "recent.ini";
    return file;
}

// A fresh start: the application's state as a new program has it, settings holding
// only an MSTS entry, an empty recent-file list and an empty command line. Every GUI
// test starts through this, so no test sees what an earlier one left.
inline Ravok2WxApp* PrepareStart(const std::string& mstsFolder = "/tmp/msts") {
    Ravok2WxApp* app = GetRavok2WxApp();
    if (!app) return nullptr;
    app->ResetState();
    TestSettings().Clear();
    TestSettings().Set(plat::kMstsKey, plat::kMstsPathValue,
                       plat::RegValue::FromString(mstsFolder));
    app->UseSettingsStore(&TestSettings());
    app->UseCommandLine({});
    app->UsePrompter(nullptr);
    std::filesystem::remove(RecentFileIni());
    app->UseRecentFileIni(RecentFileIni());
    return app;
}

}  // namespace ravok::testing
