// The editor's start-up, as the user waits for it: from the start of the program's own
// start-up steps (settings, installation checks, the global tsection.dat, the window
// with its views and bars, the shape list) to the first painted map view, without a
// route. Twice: with the demo installation's small tsection.dat, and with one of a real
// installation's size (15,000 shapes with names as MSTS and the add-on track sets give
// them, 7,500 sections); the ratio of the two is printed at the end. Runs on an X
// display (xvfb-run -a -s "-screen 0 1600x1200x24" build/tests/startup_bench).
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include "editor/app/bars/wx/editor_tool_bars.h"
#include "editor/app/frame/wx/main_frame.h"
#include "editor/app/map_view/wx/tilvane_view.h"
#include "editor/app/start/wx/tilvane_wx_app.h"
#include "platform/prompts.h"
#include "platform/settings/settings_store.h"
#include "platform/wx/wx_clipboard.h"
#include "tools/fixtures/images/ace_writer.h"
#include "tools/fixtures/installation/msts_installation.h"
#include "tools/fixtures/installation/msts_text.h"
#include "tools/fixtures/installation/real_size_tsection.h"

#include "support/bench_support.h"

namespace {

namespace fs = std::filesystem;

bool YieldUntil(const std::function<bool()>& done, int timeoutMs = 120000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
    }
    return true;
}

fs::path g_registry;
// The demo installation, and the same with a global tsection.dat of real size.
std::array<fs::path, 2> g_msts;
constexpr std::array<const char*, 2> kInstallationNames = {"demo", "real_size_tsection"};
// Mean start-up time of each, milliseconds, for the ratio.
std::array<double, 2> g_meanMs{};

void ResetSettings(const fs::path& msts) {
    std::error_code ec;
    fs::remove(g_registry, ec);
    plat::FileSettingsStore store(g_registry);
    store.Set(plat::kMstsKey, plat::kMstsPathValue, plat::RegValue::FromString(msts.string()));
}

void BM_StartupToFirstPaint(benchmark::State& state) {
    const std::size_t which = std::size_t(state.range(0));
    auto* app = tilvane::GetTilvaneWxApp();
    plat::ScriptedPrompter prompter(
        [](const std::string& m) { std::fprintf(stderr, "unexpected message: %s\n", m.c_str()); });
    app->UsePrompter(&prompter);
    app->UseCommandLine({});
    double totalMs = 0;
    unsigned listed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ResetSettings(g_msts[which]);  // a first run each time: no stored layout
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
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
        totalMs +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        state.PauseTiming();
        listed = frame->trackToolBar()->ShapeCombo()->GetCount();
        frame->Destroy();
        YieldUntil([&] { return !frame; });
        app->OnExit();
        state.ResumeTiming();
    }
    app->UsePrompter(nullptr);
    state.counters["shapes_listed"] = listed;
    if (state.iterations() > 0) g_meanMs[which] = totalMs / double(state.iterations());
}

// Pictures another program left on the clipboard, as Bitmap Paste over one patch takes
// them (at most 1024 pixels a side): a 54-byte BMP declaring 13000 x 13000 and a PNG
// whose header declares 10000 x 10000, each refused from its header; with the peak
// memory the refusal took.
std::vector<std::uint8_t> HostilePicture(bool png) {
    auto be32 = [](std::vector<std::uint8_t>& b, std::uint32_t v) {
        for (int i = 3; i >= 0; --i) b.push_back(std::uint8_t(v >> (8 * i)));
    };
    if (png) {
        std::vector<std::uint8_t> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                       0,    0,   0,   13,  'I',  'H',  'D',  'R'};
        be32(b, 10000);
        be32(b, 10000);
        for (std::uint8_t v : {8, 2, 0, 0, 0}) b.push_back(v);
        b.resize(b.size() + 200, 0x77);
        return b;
    }
    std::vector<std::uint8_t> b(54, 0);
    auto le32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    le32(2, 54);
    le32(10, 54);
    le32(14, 40);
    le32(18, 13000);
    le32(22, 13000);
    b[26] = 1;
    b[28] = 24;
    return b;
}

void BM_HostileClipboardPicture(benchmark::State& state) {
    const bool png = state.range(0) == 1;
    const std::vector<std::uint8_t> bytes = HostilePicture(png);
    if (!wxTheClipboard->Open()) {
        state.SkipWithError("no clipboard");
        return;
    }
    auto* data = new wxCustomDataObject(wxDataFormat(png ? "image/png" : "image/bmp"));
    data->SetData(bytes.size(), bytes.data());
    wxTheClipboard->SetData(data);
    wxTheClipboard->Close();
    plat::WxClipboard clipboard;
    bench_support::ResetPeakMemory();
    bool refused = true;
    for (auto _ : state) {
        plat::PictureRequest request;
        request.maxWidth = request.maxHeight = 1024;
        plat::PixelBuffer picture;
        refused =
            clipboard.GetImage(picture, request) == plat::ClipboardStatus::TooLarge && refused;
    }
    if (!refused) state.SkipWithError("not refused as too large");
    state.counters["bytes"] = double(bytes.size());
    state.counters["peak_MiB"] = bench_support::PeakMemoryMiB();
}

bool BuildInstallations(const fs::path& home, std::string& error) {
    fixtures::InstallationOptions options = fixtures::DemoInstallationOptions();
    const fs::path converter = fs::path(PROJECT_BINARY_DIR) / "tools" / "makeace";
    if (fs::exists(converter)) options.converter = converter;
    for (std::size_t i = 0; i < g_msts.size(); ++i) {
        g_msts[i] = home / kInstallationNames[i] / "MSTS";
        fixtures::Installation inst;
        if (!fixtures::BuildInstallation(g_msts[i], options, inst, error)) return false;
    }
    // The real-size table replaces the demo's in the second installation.
    return fixtures::WriteFileBytes(
        g_msts[1] / "global" / "tsection.dat",
        fixtures::MstsUnicodeText(fixtures::RealSizeGlobalTsectionText()));
}

}  // namespace

int main(int argc, char** argv) {
    bench_support::TakeQuickFlag(argc, argv);
    bool clean = false;
    const fs::path startFolder = fs::current_path();
    {
        test_support::TmpdirFolder folder("startup-bench");
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
        const fs::path home = bench_support::FixtureFolder("home");
        g_registry = home / "registry.reg";
        ::setenv("MSTS_TOOLS_REGISTRY", g_registry.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        std::string error;
        if (!BuildInstallations(home, error)) {
            std::fprintf(stderr, "cannot build the installations: %s\n", error.c_str());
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
        std::printf("wx and GTK start, once: %.1f ms\n",
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                              toolkitStart)
                        .count());
        benchmark::RegisterBenchmark("BM_StartupToFirstPaint", BM_StartupToFirstPaint)
            ->ArgName("real_size_tsection")
            ->Arg(0)
            ->Arg(1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(bench_support::Iterations(10));
        for (int png : {0, 1})
            benchmark::RegisterBenchmark(png ? "BM_HostileClipboardPicture/PngHeaderOf10000"
                                             : "BM_HostileClipboardPicture/BmpOf54Bytes",
                                         BM_HostileClipboardPicture)
                ->Arg(png)
                ->Unit(benchmark::kMillisecond);
        {
            wxEventLoop loop;
            wxEventLoopActivator active(&loop);
            benchmark::RunSpecifiedBenchmarks();
        }
        wxEntryCleanup();
        benchmark::Shutdown();
        if (g_meanMs[0] > 0 && g_meanMs[1] > 0)
            std::printf(
                "start-up to first paint: demo %.1f ms, real-size tsection.dat %.1f ms, "
                "%.2f times the demo's\n",
                g_meanMs[0], g_meanMs[1], g_meanMs[1] / g_meanMs[0]);
        fs::current_path(startFolder);
        clean = bench_support::FinishRun(folder);
    }
    return clean ? 0 : 1;
}
