// A document over scripted platform parts, an installed application state, and the
// installation the document tests load: the demo, written by the fixture builder that
// shares no code with the editor's readers.
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/app/document/route_chooser.h"
#include "editor/app/document/tilvane_doc.h"
#include "editor/app/state/tilvane_app.h"
#include "platform/processes/process.h"
#include "platform/prompts.h"
#include "tools/fixtures/installation/msts_installation.h"
#include "tools/fixtures/installation/msts_text.h"

#include "support/temp_folder.h"

namespace doc_test {

using namespace tilvane;
namespace fs = std::filesystem;

struct FakeChooser : RouteChooser {
    std::optional<std::string> answer;
    std::vector<std::string> patterns;
    std::optional<std::string> Choose(std::string_view pattern) override {
        patterns.emplace_back(pattern);
        return answer;
    }
};

inline bool WriteText(const fs::path& file, const std::string& utf8) {
    const std::vector<std::uint8_t> bytes = fixtures::MstsUnicodeText(utf8);
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// The demo installation under `root`, with its track and road databases and the
// route's own tsection.dat.
inline fixtures::Installation BuildDemo(
    const fs::path& root,
    fixtures::InstallationOptions options = fixtures::DemoInstallationOptions()) {
    fixtures::Installation inst;
    std::string error;
    EXPECT_TRUE(fixtures::BuildInstallation(root, options, inst, error)) << error;
    return inst;
}

// The application state the document reads, installed for the test's lifetime.
struct AppScope {
    CTilvaneApp app;
    CTilvaneApp* previous;
    AppScope() { previous = SetTheApp(&app); }
    ~AppScope() { SetTheApp(previous); }
};

struct HintLog : plat::HintObserver {
    std::vector<int> hints;
    void OnUpdate(plat::HintObserver*, int hint, const plat::HintObject&) override {
        hints.push_back(hint);
    }
};

// Runs the converter through whichever runner the test chose.
struct ChosenRunner : plat::ProcessRunner {
    plat::ProcessRunner* runner = nullptr;
    plat::ProcessResult RunAndWait(const std::vector<std::string>& argv,
                                   const fs::path& workingDir) override {
        return runner->RunAndWait(argv, workingDir);
    }
};

// A document with scripted prompts, a recording converter (or the real one: UseRealConverter)
// and a scripted chooser.
struct Doc {
    AppScope scope;
    plat::ScriptedPrompter prompter{[](const std::string& m) { ADD_FAILURE() << m; }};
    plat::FakeProcessRunner converter;
    plat::PosixProcessRunner realConverter;
    ChosenRunner runner;
    FakeChooser chooser;
    CTilvaneDoc doc{DocumentPlatform{prompter, runner, chooser}};

    void UseRealConverter() { runner.runner = &realConverter; }
    HintLog views;
    std::vector<std::string> titles;

    Doc() {
        runner.runner = &converter;
        doc.AddObserver(&views);
        doc.SetTitleListener([this](const std::string& t) { titles.push_back(t); });
    }
    CTilvaneApp& app() { return scope.app; }

    // New Edit Session on `route` of the installation at `msts`.
    bool Open(const fs::path& msts, const std::string& route) {
        app().settings.mstsPath = msts.string();
        chooser.answer = route;
        return doc.FileNew();
    }
};

inline std::vector<std::uint8_t> FileBytes(const fs::path& file) {
    std::vector<std::uint8_t> bytes;
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return bytes;
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back(std::uint8_t(c));
    std::fclose(f);
    return bytes;
}

}  // namespace doc_test
