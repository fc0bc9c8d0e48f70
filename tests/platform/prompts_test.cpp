/*
 * Checks the prompt helpers that split a filter list into label and pattern pairs, add the other
 * letter case to file patterns and append a default extension. It also checks the scripted
 * prompter, which answers prompts from a queue of expected steps and reports any prompt it cannot
 * answer.
 */
#include "platform/prompts.h"

#include <gtest/gtest.h>

namespace {

TEST(Prompts, FilterListParsing) {
    auto f = plat::ParseFilterList(
        "Any valid DEM data|*.XYZ;*.DEM;*.sdts.tar.gz|RAVOK RVK data|*.RVK||");
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].label, "Any valid DEM data");
    EXPECT_EQ(f[0].patterns, "*.XYZ;*.DEM;*.sdts.tar.gz");
    EXPECT_EQ(f[1].label, "RAVOK RVK data");
    EXPECT_EQ(f[1].patterns, "*.RVK");
    EXPECT_EQ(plat::ParseFilterList("ACE texture files|*.ace||").size(), 1u);
    EXPECT_EQ(plat::ParseFilterList("Route Track File|*.trk").size(), 1u);
    EXPECT_TRUE(plat::ParseFilterList("").empty());
    // A label with no patterns yields no filter.
    EXPECT_TRUE(plat::ParseFilterList("dangling").empty());
}

TEST(Prompts, PatternsInBothCases) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"*.ace", "*.ace;*.ACE"},
        {"*.XYZ", "*.XYZ;*.xyz"},
        {"*.sdts.tar.gz;*.sdts.tar", "*.sdts.tar.gz;*.SDTS.TAR.GZ;*.sdts.tar;*.SDTS.TAR"},
        {"*.Raw", "*.Raw;*.raw;*.RAW"},
        {"*.xyz;*.XYZ", "*.xyz;*.XYZ"},
        {"*", "*"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(plat::BothCasePatterns(c.in), c.out) << c.in;
}

TEST(Prompts, DefaultExtensionOnlyForNamesWithout) {
    struct Case {
        const char* path;
        const char* ext;
        const char* out;
    };
    const Case cases[] = {
        {"/data/grid", "RVK", "/data/grid.RVK"},
        {"/data/grid.rvk", "RVK", "/data/grid.rvk"},
        {"/data/grid.xyz", "RVK", "/data/grid.xyz"},      // the user's own extension stays
        {"/data.old/grid", "MKR", "/data.old/grid.MKR"},  // a dot in a folder is no extension
        {"/data/.hidden", "MKR", "/data/.hidden.MKR"},
        {"/data/grid", "", "/data/grid"},
        {"/data/", "RVK", "/data/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::WithDefaultExtension(c.path, c.ext), c.out) << c.path;
}

TEST(ScriptedPrompter, AnswersInOrderAndReportsWhatWasNotScripted) {
    std::vector<std::string> failures;
    plat::ScriptedPrompter p([&](const std::string& m) { failures.push_back(m); });
    p.ExpectMessage(plat::Answer::Yes);
    p.ExpectSave("/tmp/out");
    p.ExpectCancel(plat::ScriptedPrompter::Kind::OpenFiles);

    EXPECT_EQ(p.Message("Save changes?", plat::MessageButtons::YesNoCancel), plat::Answer::Yes);
    plat::SaveFileRequest save;
    save.title = "Save DEM data";
    save.defaultExtension = "RVK";
    // The scripted path gets the request's default extension, so /tmp/out becomes /tmp/out.RVK.
    EXPECT_EQ(p.SaveFile(save), std::optional<std::string>("/tmp/out.RVK"));
    EXPECT_EQ(p.OpenFiles({}), std::nullopt);
    EXPECT_TRUE(failures.empty());
    // remaining counts the scripted steps not yet used.
    EXPECT_EQ(p.remaining(), 0u);

    // Exhausted: the answer is Cancel and the failure names the text.
    EXPECT_EQ(p.Message("Loading DEM data failed"), plat::Answer::Cancel);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("Loading DEM data failed"), std::string::npos);
    // Wrong kind of prompt for the next step: reported, the step stays for its prompt.
    p.ExpectColour(0x00FF0000);
    // The step is not consumed, so ChooseColour below still gets its answer.
    EXPECT_EQ(p.OpenFiles({}), std::nullopt);
    EXPECT_EQ(failures.size(), 2u);
    EXPECT_EQ(p.ChooseColour(0), std::optional<plat::Colour>(0x00FF0000));
    // MessageTexts holds every message asked, scripted or not.
    EXPECT_EQ(p.MessageTexts(),
              (std::vector<std::string>{"Save changes?", "Loading DEM data failed"}));
}

}  // namespace
