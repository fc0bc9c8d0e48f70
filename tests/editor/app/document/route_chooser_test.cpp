/*
 * Tests OpenRouteChooser without a window. Given a searchPattern from RouteSearchPattern, it fills
 * RouteChooserState's routes and selection, and it tells the prompter only when the Routes folder
 * cannot be read. One test checks which entries count as routes and their order; the other goes
 * through an empty, a file-only, a missing and an unreadable folder.
 */
#include "editor/app/document/route_chooser.h"

#include <unistd.h>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/prompts.h"

#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using tilvane::OpenRouteChooser;
using tilvane::RouteChooserState;
using tilvane::RouteSearchPattern;

// The callback turns any message it gets into a test failure.
plat::ScriptedPrompter StrictPrompter() {
    return plat::ScriptedPrompter([](const std::string& m) { ADD_FAILURE() << m; });
}

TEST(RouteChooser, OffersFoldersOnlySkipsDotNamesAndSortsWithoutCase) {
    test_support::TempFolder root("tilvane_chooser");
    // The installation as copied from Windows: "ROUTES" in capitals.
    for (const char* name : {"zurich", "Alpine", "demo", "Bern_Line", ".hidden", ".", "b"})
        fs::create_directories(root / "ROUTES" / name);
    root.Write("ROUTES/readme.txt", "not a route");
    root.Write("ROUTES/.profile", "");
    // A link to a folder is a route as it is on the disk; a dangling one is not.
    fs::create_directory_symlink(root / "ROUTES" / "demo", root / "ROUTES" / "Linked");
    fs::create_symlink(root / "nowhere", root / "ROUTES" / "Dangling");

    RouteChooserState state;
    state.searchPattern = RouteSearchPattern(root.path().string());
    EXPECT_EQ(state.searchPattern, root.path().string() + "/Routes/*");
    plat::ScriptedPrompter prompter = StrictPrompter();
    ASSERT_TRUE(OpenRouteChooser(state, prompter));
    EXPECT_EQ(state.routes,
              (std::vector<std::string>{"Alpine", "b", "Bern_Line", "demo", "Linked", "zurich"}));
    // When the list has routes, the first one is selected.
    EXPECT_EQ(state.selection, 0);
    EXPECT_TRUE(prompter.shown().empty());
    EXPECT_EQ(state.searchPattern, root.path().string() + "/Routes/*")
        << "the caller's pattern changed";
}

// Only a folder that cannot be read is worth a message: an installation without routes
// yet opens an empty list silently, and the user may still type a name.
TEST(RouteChooser, SaysSoOnlyWhenTheFolderCannotBeRead) {
    test_support::TempFolder root("tilvane_chooser");
    fs::create_directories(root / "Empty" / "Routes");
    fs::create_directories(root / "Files" / "Routes");
    root.Write("Files/Routes/notes.txt", "");
    fs::create_directories(root / "Locked" / "Routes" / "Demo");
    // Root ignores permission bits, so the Locked case is run only for another user.
    const bool asRoot = ::geteuid() == 0;
    ::chmod((root / "Locked" / "Routes").c_str(), 0);

    struct Case {
        std::string mstsFolder;
        bool readable;
    };
    std::vector<Case> cases = {{"Empty", true}, {"Files", true}, {"Missing", false}};
    if (!asRoot) cases.push_back({"Locked", false});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mstsFolder);
        RouteChooserState state;
        state.searchPattern = RouteSearchPattern((root / c.mstsFolder).string());
        plat::ScriptedPrompter prompter = StrictPrompter();
        if (!c.readable) prompter.ExpectMessage(plat::Answer::Ok);
        EXPECT_EQ(OpenRouteChooser(state, prompter), c.readable);
        EXPECT_TRUE(state.routes.empty());
        // An empty list leaves nothing selected.
        EXPECT_EQ(state.selection, -1);
        if (c.readable) {
            EXPECT_TRUE(prompter.shown().empty());
        } else {
            ASSERT_EQ(prompter.MessageTexts().size(), 1u);
            EXPECT_EQ(prompter.MessageTexts()[0],
                      (root / c.mstsFolder).string() + "/Routes/*  Can't locate routes.");
            EXPECT_EQ(state.searchPattern, (root / c.mstsFolder).string() + "/Routes/*");
        }
    }
    ::chmod((root / "Locked" / "Routes").c_str(), 0755);
}

}  // namespace
