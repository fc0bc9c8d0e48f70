// The editor's start-up, as the user waits for it: from the start of the program's own
// start-up steps (settings, installation checks, the global tsection.dat, the window
// with its views and bars) to the first painted map view, without a route. Runs on an X
// display (xvfb-run -a -s "-screen 0 1600x1200x24" build/tests/startup_bench).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include "editor/app/wx/main_frame.h"
#include "editor/app/wx/tilvane_view.h"
#include "editor/app/wx/tilvane_wx_app.h"
#include "platform/prompts.h"
#include "platform/settings_store.h"
#include "tools/fixtures/msts_installation.h"

namespace {

namespace fs = std::filesystem;

bool YieldUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
    }
    return true;
}

fs::path g_registry;
fs::path g_msts;

void ResetSettings() {
    std::error_code ec;
    fs::remove(g_registry, ec);
    plat::FileSettingsStore store(g_registry);
    store.Set(plat::kMstsKey, plat::kMstsPathValue, plat::RegValue::FromString(g_msts.string()));
}

void BM_StartupToFirstPaint(benchmark::State& state) {
    auto* app = tilvane::GetTilvaneWxApp();
    plat::ScriptedPrompter prompter(
        [](const std::string& m) { std::fprintf(stderr, "unexpected message: %s\n", m.c_str()); });
    app->UsePrompter(&prompter);
    app->UseCommandLine({});
    for (auto _ : state) {
        state.PauseTiming();
        ResetSettings();  // a first run each time: no stored layout
        state.ResumeTiming();
        if (!app->OnInit()) {
            state.SkipWithError("start-up failed");
            break;
        }
        wxWeakRef<tilvane::CMainFrame> frame(app->mainFrame());
        auto painted = std::make_shared<bool>(false);
        frame->mapView()->Bind(wxEVT_PAINT, [painted](wxPaintEvent& e) {
            *painted = true;
            e.Skip();
        });
        if (!YieldUntil([&] { return *painted; })) {
            state.SkipWithError("the map view never painted");
            break;
        }
        state.PauseTiming();
        frame->Destroy();
        YieldUntil([&] { return !frame; });
        app->OnExit();
        state.ResumeTiming();
    }
    app->UsePrompter(nullptr);
}
BENCHMARK(BM_StartupToFirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const fs::path home =
        fs::temp_directory_path() / ("startup-bench-" + std::to_string(::getpid()));
    fs::create_directories(home);
    g_registry = home / "registry.reg";
    g_msts = home / "MSTS";
    ::setenv("MSTS_TOOLS_REGISTRY", g_registry.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    fixtures::InstallationOptions options = fixtures::DemoInstallationOptions();
    const fs::path converter = fs::path(PROJECT_BINARY_DIR) / "tools" / "makeace";
    if (fs::exists(converter)) options.converter = converter;
    fixtures::Installation inst;
    std::string error;
    if (!fixtures::BuildInstallation(g_msts, options, inst, error)) {
        std::fprintf(stderr, "cannot build the installation: %s\n", error.c_str());
        return 1;
    }
    // The log goes into the benchmark's own folder.
    fs::current_path(home);

    // The toolkit's own start comes before the program's steps and happens once a
    // process: timed once and printed beside the benchmark.
    const auto toolkitStart = std::chrono::steady_clock::now();
    wxApp::SetInstance(new tilvane::TilvaneWxApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "cannot start wx (is there an X display?)\n");
        return 1;
    }
    std::printf(
        "wx and GTK start, once: %.1f ms\n",
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - toolkitStart)
            .count());
    {
        wxEventLoop loop;
        wxEventLoopActivator active(&loop);
        benchmark::RunSpecifiedBenchmarks();
    }
    wxEntryCleanup();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(home, ec);
    return 0;
}
