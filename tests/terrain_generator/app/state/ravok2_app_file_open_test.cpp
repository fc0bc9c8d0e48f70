/*
 * Tests choosing the elevation file: the open request that ChooseElevationFile shows, the chosen
 * file's folder kept in dempath and written to the settings store at once, a cancelled choice that
 * stores nothing, and the helpers that cut a path down to its folder and pick the file from the
 * command line. Each test gives ChooseElevationFile a ScriptedPrompter that expects one open or
 * one cancel, and a memory settings store that is read back directly or through LoadSettings.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/prompts.h"
#include "platform/settings/settings_store.h"
#include "terrain_generator/app/state/elevation_file_open.h"
#include "terrain_generator/app/state/ravok2_app.h"
#include "terrain_generator/app/state/ravok2_app_settings.h"

namespace ravok {
namespace {

// Any message the prompter shows fails the test, so a choice here must go through without
// reporting anything.
plat::ScriptedPrompter Prompter() {
    return plat::ScriptedPrompter([](const std::string& m) { ADD_FAILURE() << m; });
}

TEST(ElevationFileOpen, RemembersTheChosenFolderInDempathAndStoresItAtOnce) {
    CRavok2App app;
    plat::MemorySettingsStore store;
    plat::ScriptedPrompter prompter = Prompter();
    prompter.ExpectOpen({"/data/n40w105.hgt"});
    EXPECT_EQ(ChooseElevationFile(app, prompter, store, "/home/user"), "/data/n40w105.hgt");

    ASSERT_EQ(prompter.shown().size(), 1u);
    const plat::OpenFileRequest& asked = *prompter.shown()[0].open;
    EXPECT_EQ(asked.title, "Select DEM data");
    EXPECT_EQ(asked.defaultExtension, "DEM");
    EXPECT_EQ(asked.initialFolder, "/home/user") << "no folder remembered: the current one";
    EXPECT_TRUE(asked.mustExist);
    EXPECT_EQ(asked.filterIndex, 0);
    ASSERT_EQ(asked.filters.size(), 7u);
    EXPECT_EQ(asked.filters[0].label, "Any valid DEM data");
    EXPECT_EQ(asked.filters[0].patterns, "*.XYZ;*.DEM;*.RVK;*.sdts.tar.gz;*.sdts.tar;*.tif;*.hgt");
    EXPECT_EQ(asked.filters[6].label, "SDTS DEM data");

    // The folder keeps its trailing separator: "/data/n40w105.hgt" gives "/data/", and the store
    // holds the same text.
    EXPECT_EQ(app.dempath, "/data/");
    EXPECT_EQ(plat::ReadStringValue(store, kRavokKey, "dempath"), "/data/");

    // The next start begins there, and so does the next File Open.
    CRavok2App restarted;
    LoadSettings(restarted, store);
    EXPECT_EQ(restarted.dempath, "/data/");
    prompter.ExpectCancel(plat::ScriptedPrompter::Kind::OpenFiles);
    // The cancel is queued on the same prompter, so its request is shown().back() and must open in
    // the folder read back from the store.
    EXPECT_EQ(ChooseElevationFile(restarted, prompter, store, "/home/user"), std::nullopt);
    EXPECT_EQ(prompter.shown().back().open->initialFolder, "/data/");
    EXPECT_EQ(restarted.dempath, "/data/") << "a cancelled choice changes nothing";
}

TEST(ElevationFileOpen, CancellingStoresNothing) {
    CRavok2App app;
    plat::MemorySettingsStore store;
    plat::ScriptedPrompter prompter = Prompter();
    prompter.ExpectCancel(plat::ScriptedPrompter::Kind::OpenFiles);
    EXPECT_EQ(ChooseElevationFile(app, prompter, store, "/home/user"), std::nullopt);
    EXPECT_FALSE(store.Get(kRavokKey, "dempath"));
}

TEST(ElevationFileOpen, FoldersAndTheCommandLineFile) {
    const std::pair<const char*, const char*> folders[] = {
        {"/data/n40w105.hgt", "/data/"},
        {"C:\\data\\n40w105.hgt", "C:\\data\\"},
        {"/n40w105.hgt", "/"},
        {"n40w105.hgt", ""},
    };
    // A Windows path keeps its backslash, a file at the root gives "/", and a bare name gives an
    // empty folder.
    for (const auto& [path, folder] : folders) EXPECT_EQ(FolderWithSeparator(path), folder) << path;

    using Args = std::vector<std::string>;
    // Going by these cases, an argument starting with '-' is not a file, and of the rest the first
    // is taken: "b.hgt" wins over "c.hgt".
    EXPECT_EQ(CommandLineFile({}), std::nullopt);
    EXPECT_EQ(CommandLineFile(Args{"-sync"}), std::nullopt);
    EXPECT_EQ(CommandLineFile(Args{"/data/a.dem"}), "/data/a.dem") << "an absolute path is a file";
    EXPECT_EQ(CommandLineFile(Args{"-x", "b.hgt", "c.hgt"}), "b.hgt");
}

}  // namespace
}  // namespace ravok
