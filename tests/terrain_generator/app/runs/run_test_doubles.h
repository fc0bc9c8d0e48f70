// The test doubles of the runs' and their commands' tests: a route chooser that opens
// like the real one and then follows a script, and status windows that record what a
// run showed in them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/progress.h"
#include "platform/prompts.h"
#include "terrain_generator/app/route/route_chooser.h"
#include "terrain_generator/input/grid/status_windows.h"

namespace run_test {

// A chooser that opens like the real one and then picks a listed route by name, picks
// a ".trk" manually, or cancels, as the script says.
class ScriptedChooser : public ravok::RouteChooser {
public:
    struct Step {
        std::string route;   // the entry to select; empty: keep the first
        std::string manual;  // a ".trk" path picked with "Manual Select..."
        bool ok = true;
    };
    ScriptedChooser(plat::Prompter& prompter, std::string mstsPath)
        : prompter_(prompter), mstsPath_(std::move(mstsPath)) {}

    void Pick(std::string route) { steps.push_back({std::move(route), "", true}); }
    void Manual(std::string trk) { steps.push_back({"", std::move(trk), true}); }
    void Cancel() { steps.push_back({"", "", false}); }

    ravok::RouteChoice Choose(std::string_view caption, std::string_view pattern) override {
        captions.emplace_back(caption);
        ravok::RouteChooserState state;
        state.caption = std::string(caption);
        state.searchPattern = std::string(pattern);
        ravok::OpenRouteChooser(state, prompter_);
        if (steps.empty()) {
            ADD_FAILURE() << "unexpected chooser " << caption;
            return {};
        }
        const Step step = steps.front();
        steps.erase(steps.begin());
        for (std::size_t i = 0; i < state.routes.size(); ++i)
            if (state.routes[i] == step.route) state.selection = int(i);
        if (!step.manual.empty()) {
            plat::ScriptedPrompter pick;
            pick.ExpectOpen({step.manual});
            return ravok::ChoiceOf(state, ravok::ManualSelectRoute(state, pick, mstsPath_));
        }
        if (step.ok) ravok::EndRouteChooserWithOk(state);
        return ravok::ChoiceOf(state, step.ok);
    }

    std::vector<Step> steps;
    std::vector<std::string> captions;

private:
    plat::Prompter& prompter_;
    std::string mstsPath_;
};

// The status windows of a run, recorded; the record outlives the window.
class TestWindows : public ravok::StatusWindows {
public:
    std::optional<std::int32_t> AskHeightScale() override { return ravok::kHeightMetres; }
    std::unique_ptr<plat::Progress> OpenStatus(std::string_view text) override {
        opened.emplace_back(text);
        return std::make_unique<Forward>(progress);
    }
    plat::RecordingProgress progress;
    std::vector<std::string> opened;

private:
    struct Forward : plat::Progress {
        explicit Forward(plat::RecordingProgress& to) : to_(to) {}
        void SetText(std::string_view t) override { to_.SetText(t); }
        void SetPos(int p) override { to_.SetPos(p); }
        void Pump() override { to_.Pump(); }
        plat::RecordingProgress& to_;
    };
};

}  // namespace run_test
