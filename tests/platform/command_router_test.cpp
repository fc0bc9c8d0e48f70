/*
 * Tests CommandRouter, which passes a command id to the active view, then the document, frame and
 * app, and stops at the first target that handles it. Each target is a CommandMap of handlers and
 * update handlers. Update collects enabled, checked and text state from the first update handler
 * in that order. A command is enabled by a plain handler with no update handler, and disabled if
 * nobody handles it. Execute refuses a command its update disables. A CommandTarget whose
 * OnCommand returns false passes the command on to later targets.
 */
#include "platform/command_router.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Each target logs the commands it ran, so a case can say who got the command.
struct Recorder {
    std::vector<std::string> log;
};

// Handlers capture the recorder by reference, so it must outlive the map; the name and id are
// copied into each handler.
plat::CommandMap Target(Recorder& rec, const std::string& name, std::vector<int> commands) {
    plat::CommandMap map;
    for (int id : commands)
        map.On(id, [&rec, name, id] { rec.log.push_back(name + ":" + std::to_string(id)); });
    return map;
}

TEST(CommandRouter, FirstTargetInViewDocumentFrameAppOrderHandlesTheCommand) {
    struct Case {
        int id;
        std::string expected;  // "" = nobody handled it
    };
    // view: 201, 57637; document: 201, 196; frame: 196, 148; app: 148, 57664
    const std::vector<Case> cases = {
        {201, "view:201"},  // both view and document answer: the view wins
        {57637, "view:57637"}, {196, "document:196"},  // document before frame
        {148, "frame:148"},                            // frame before app
        {57664, "app:57664"},  {999, ""},
    };
    // A fresh recorder and fresh maps for each case keep the log limited to that case's one call.
    for (const Case& c : cases) {
        Recorder rec;
        auto view = Target(rec, "view", {201, 57637});
        auto doc = Target(rec, "document", {201, 196});
        auto frame = Target(rec, "frame", {196, 148});
        auto app = Target(rec, "app", {148, 57664});
        // The setters are called app first and view last, so the order of handling comes from each
        // target's role and not from when it was set.
        plat::CommandRouter router;
        router.SetApp(&app);
        router.SetFrame(&frame);
        router.SetDocument(&doc);
        router.SetActiveView(&view);
        bool handled = router.Execute(c.id);
        EXPECT_EQ(handled, !c.expected.empty()) << c.id;
        if (c.expected.empty()) {
            EXPECT_TRUE(rec.log.empty()) << c.id;
        } else {
            // Exactly one entry: once a target handles the command, later targets are not called.
            EXPECT_EQ(rec.log, std::vector<std::string>{c.expected}) << c.id;
        }
    }
}

TEST(CommandRouter, UpdateRules) {
    bool docChecked = true;
    bool frameEnables = false;
    plat::CommandMap view, doc, frame, app;
    view.On(201, [] {});  // handler, no update handler
    doc.On(201, [] {});
    doc.OnUpdate(201, [](plat::CommandUi& ui) {
        ui.Enable(false);
    });  // view's handler comes first, but
         // the update goes to the first UPDATE handler
    doc.OnUpdate(57634, [&](plat::CommandUi& ui) { ui.SetCheck(docChecked); });
    frame.OnUpdate(207, [&](plat::CommandUi& ui) { ui.Enable(frameEnables); });
    frame.On(207, [] {});
    app.On(57664, [] {});
    frame.OnUpdateRange(
        2024, 3023, [](int id, plat::CommandUi& ui) { ui.SetText("shape " + std::to_string(id)); });
    frame.OnRange(2024, 3023, [](int) {});

    plat::CommandRouter router;
    router.SetActiveView(&view);
    router.SetDocument(&doc);
    router.SetFrame(&frame);
    router.SetApp(&app);

    // The view has a handler for 201 but no update handler, so the document's update handler
    // decides, and it disables the command.
    EXPECT_FALSE(router.Update(201).enabled);
    EXPECT_FALSE(router.Execute(201)) << "a disabled command must not run by accelerator";
    auto copy = router.Update(57634);
    EXPECT_TRUE(copy.enabled);
    // checked is left empty unless an update handler calls SetCheck; here it holds true.
    EXPECT_EQ(copy.checked, std::optional<bool>(true));
    EXPECT_FALSE(router.Update(207).enabled);
    // The update handler reads frameEnables at each call, so the next Update sees the new value.
    frameEnables = true;
    EXPECT_TRUE(router.Update(207).enabled);
    EXPECT_TRUE(router.Update(57664).enabled) << "a handler without update handler enables";
    EXPECT_FALSE(router.Update(57665).enabled) << "a command nobody handles is disabled";
    // The range update handler is given the id it answers, which the text carries.
    EXPECT_EQ(router.Update(2500).text, std::optional<std::string>("shape 2500"));
    // 3024 lies just past the range's upper bound, and no other target handles it.
    EXPECT_FALSE(router.Update(3024).enabled);

    // Switching the active view changes who answers first; no view at all still reaches
    // the document, frame and app.
    plat::CommandMap other;
    other.OnUpdate(57664, [](plat::CommandUi& ui) { ui.Enable(false); });
    router.SetActiveView(&other);
    EXPECT_FALSE(router.Update(57664).enabled);
    // A null active view is allowed: the search starts at the document instead.
    router.SetActiveView(nullptr);
    EXPECT_TRUE(router.Update(57664).enabled);
    EXPECT_FALSE(router.Update(201).enabled);
}

TEST(CommandRouter, HandlerReturningFalsePassesTheCommandOn) {
    struct PassThrough : plat::CommandTarget {
        int seen = 0;
        // Counts the call but reports the command as not handled.
        bool OnCommand(int) override {
            ++seen;
            return false;
        }
        // Declines every update, so the update for 5 falls through to the app's handler, which
        // enables it.
        bool OnUpdateCommandUi(int, plat::CommandUi&) override { return false; }
        bool HasCommandHandler(int) const override { return true; }
    } view;
    int appRan = 0;
    plat::CommandMap app;
    app.On(5, [&] { ++appRan; });
    plat::CommandRouter router;
    router.SetActiveView(&view);
    router.SetApp(&app);
    // Execute answers true because the app ran the command after the view passed it on.
    EXPECT_TRUE(router.Execute(5));
    EXPECT_EQ(view.seen, 1);
    EXPECT_EQ(appRan, 1);
}

}  // namespace
