// Starting the terrain generator inside a GUI test: settings in memory, with an MSTS
// entry unless a test wants none, so that no start-up message waits for an answer.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/settings_store.h"
#include "terrain_generator/app/wx/ravok2_wx_app.h"

namespace ravok::testing {

inline plat::MemorySettingsStore& TestSettings() {
    static plat::MemorySettingsStore store;
    return store;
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
    const std::filesystem::path ini = std::filesystem::temp_directory_path() /
                                      ("ravok2-test-" + std::to_string(::getpid()) + ".ini");
    std::filesystem::remove(ini);
    app->UseRecentFileIni(ini);
    return app;
}

}  // namespace ravok::testing
