/*
 * Tests the route chooser from opening to the folder its caller loads. RouteSearchPattern builds
 * the search from the MSTS path. OpenRouteChooser fills the route list, the selection and the
 * window caption, and reports a missing routes folder through the prompter. The chooser then ends
 * with OK or a manual pick, and ChoiceOf copies its state into a RouteChoice. ChosenRouteFolder
 * turns that choice into a folder to load, or into none. The prompter fails the test on any prompt
 * it was not scripted for.
 */
#include "terrain_generator/app/route/route_chooser.h"

#include <gtest/gtest.h>

#include "platform/prompts.h"
#include "tests/terrain_generator/app/tile_writing/terrain_file_builder.h"

namespace {

namespace fs = std::filesystem;
using ravok::RouteChoice;
using ravok::RouteChooserState;

// Any prompt that was not scripted becomes a test failure, so a test that scripts nothing also
// checks that no message or dialog appeared.
plat::ScriptedPrompter Prompter() {
    return plat::ScriptedPrompter([](const std::string& m) { ADD_FAILURE() << m; });
}

TEST(RouteChooser, ListsTheRouteFoldersSortedWithoutHiddenOnesOrFiles) {
    terrain_test::TempFolder msts("chooser");
    const fs::path routes = msts.path() / "ROUTES";  // found whatever its case
    // ".hidden" starts with a dot and "aaa.txt" is a file, so neither may be listed, although
    // "aaa.txt" would sort first if files counted.
    for (const char* folder : {"zeta", "Alpha", ".hidden", "beta"})
        fs::create_directories(routes / folder);
    terrain_test::WriteBytes(routes / "aaa.txt", {1});

    auto prompter = Prompter();
    RouteChooserState state;
    state.caption = std::string(ravok::kCaptionSelectRoute);
    state.searchPattern = ravok::RouteSearchPattern(msts.path().string());
    // A found route list opens with true and no prompt, with the first entry selected and the
    // caption taken from kCaptionSelectRoute.
    EXPECT_TRUE(ravok::OpenRouteChooser(state, prompter));
    EXPECT_EQ(state.routes, (std::vector<std::string>{"Alpha", "beta", "zeta"}));
    EXPECT_EQ(state.selection, 0);
    EXPECT_EQ(state.windowCaption, "Select MSTS Route");
    EXPECT_TRUE(prompter.shown().empty());

    // With "beta" (index 1) accepted, the folder is built under "ROUTES" as it is spelled on disk,
    // not under the "Routes" of the search pattern.
    state.selection = 1;
    ravok::EndRouteChooserWithOk(state);
    const RouteChoice choice = ravok::ChoiceOf(state, true);
    EXPECT_EQ(ravok::ChosenRouteFolder(choice, msts.path().string()), (routes / "beta").string());
}

TEST(RouteChooser, NoRoutesFolderShowsThePatternWithTheMessageAndOpensEmpty) {
    terrain_test::TempFolder msts("noroutes");
    auto prompter = Prompter();
    prompter.ExpectMessage(plat::Answer::Ok);
    RouteChooserState state;
    state.caption = std::string(ravok::kCaptionCheckRoute);
    state.searchPattern = ravok::RouteSearchPattern(msts.path().string());
    // With no routes folder, opening fails after exactly one OK message: the pattern followed by "
    // Can't locate routes."
    EXPECT_FALSE(ravok::OpenRouteChooser(state, prompter));
    ASSERT_EQ(prompter.MessageTexts().size(), 1u);
    EXPECT_EQ(prompter.MessageTexts()[0], msts.path().string() + "/Routes/*  Can't locate routes.");
    // The pattern field is overwritten with the message text, so whatever shows the pattern now
    // shows the error.
    EXPECT_EQ(state.searchPattern, prompter.MessageTexts()[0]);
    EXPECT_TRUE(state.routes.empty());
    // An empty list has no selected entry, so the selection is -1, not 0.
    EXPECT_EQ(state.selection, -1);
    EXPECT_EQ(state.windowCaption, "Select Route");

    // OK on the empty list is no choice.
    ravok::EndRouteChooserWithOk(state);
    EXPECT_EQ(state.selectedRoute, "");
    EXPECT_FALSE(ravok::ChosenRouteFolder(ravok::ChoiceOf(state, true), msts.path().string()));
}

TEST(RouteChooser, AnEmptyRoutesFolderOpensAnEmptyListWithoutAMessage) {
    // Its search still finds "." and "..", so the routes are not missing: just none yet.
    terrain_test::TempFolder msts("emptyroutes");
    fs::create_directories(msts.path() / "Routes");
    auto prompter = Prompter();
    RouteChooserState state;
    state.caption = std::string(ravok::kCaptionSelectRoute);
    state.searchPattern = ravok::RouteSearchPattern(msts.path().string());
    EXPECT_TRUE(ravok::OpenRouteChooser(state, prompter));
    EXPECT_TRUE(prompter.shown().empty());
    EXPECT_EQ(state.searchPattern, msts.path().string() + "/Routes/*");
    EXPECT_TRUE(state.routes.empty());
    EXPECT_EQ(state.selection, -1);
    EXPECT_EQ(state.windowCaption, "Select MSTS Route");
    ravok::EndRouteChooserWithOk(state);
    EXPECT_FALSE(ravok::ChosenRouteFolder(ravok::ChoiceOf(state, true), msts.path().string()));
}

// The first call meets a cancelled file dialog and leaves the state untouched; the second call
// takes the picked ".trk" file.
TEST(RouteChooser, ManualSelectTakesTheTrackFilesFolderAndEndsTheChooser) {
    auto prompter = Prompter();
    prompter.ExpectCancel(plat::ScriptedPrompter::Kind::OpenFiles);
    prompter.ExpectOpen({"/other/Routes/Test/Test.trk"});
    RouteChooserState state;
    state.routes = {"Demo"};
    state.selection = 0;

    EXPECT_FALSE(ravok::ManualSelectRoute(state, prompter, "/msts"));
    EXPECT_EQ(state.manualSelection, 0);
    EXPECT_EQ(state.chosenFolder, "");

    EXPECT_TRUE(ravok::ManualSelectRoute(state, prompter, "/msts"));
    // The chosen folder is the parent of the picked file, so "/other/Routes/Test/Test.trk" gives
    // "/other/Routes/Test", wherever the MSTS path lies.
    EXPECT_EQ(state.chosenFolder, "/other/Routes/Test");
    EXPECT_EQ(state.manualSelection, 1);
    EXPECT_EQ(state.selectedRoute, "Demo");  // the list's text is taken as with OK

    const auto& asked = prompter.shown().back();
    ASSERT_TRUE(asked.open);
    EXPECT_EQ(asked.open->title, "Select Route");
    EXPECT_EQ(asked.open->defaultExtension, "TRK");
    ASSERT_EQ(asked.open->filters.size(), 1u);
    EXPECT_EQ(asked.open->filters[0].label, "Route Track File");
    EXPECT_EQ(asked.open->filters[0].patterns, "*.trk");
    // The dialog opens at the MSTS path plus "/Routes/" with a trailing slash, so "/msts" becomes
    // "/msts/Routes/".
    EXPECT_EQ(asked.open->initialFolder, "/msts/Routes/");
    EXPECT_TRUE(asked.open->mustExist);
}

// Each RouteChoice lists, in order: ended with OK, the manual-pick flag, the picked folder and the
// list's text. A cancelled chooser never yields a folder. OK with a manual pick yields the picked
// folder, even when the list is empty. OK without one yields "/msts/Routes/<name>", or nothing
// when the name is empty.
TEST(RouteChooser, TheCallersFolderFollowsHowTheChooserEnded) {
    struct Case {
        const char* what;
        RouteChoice choice;
        std::optional<std::string> folder;
    } cases[] = {
        {"cancelled", {false, 0, "", "Demo"}, std::nullopt},
        {"cancelled after a manual pick", {false, 1, "/x/Test", ""}, std::nullopt},
        {"a route of the list", {true, 0, "", "Demo"}, "/msts/Routes/Demo"},
        {"OK on an empty list", {true, 0, "", ""}, std::nullopt},
        {"a manual pick", {true, 1, "/x/Test", "Demo"}, "/x/Test"},
        // The user was told to pick manually because no route could be listed.
        {"a manual pick with an empty list", {true, 1, "/x/Test", ""}, "/x/Test"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ravok::ChosenRouteFolder(c.choice, "/msts"), c.folder) << c.what;
}

}  // namespace
