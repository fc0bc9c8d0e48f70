/*
 * Checks how a typed texture name becomes an .ace file name, and which renames RenameRefusal turns
 * down, with the reason it gives for each.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "editor/app/ace_rename.h"
#include "support/temp_folder.h"

namespace tilvane {
namespace {

TEST(AceRename, BuildsTheFileName) {
    // The name is lower-cased and ".ace" is appended unless it already ends in it in any case.
    // "rock.acex" therefore gains one, and an empty name stays empty.
    const std::pair<const char*, const char*> cases[] = {
        {"Grass01", "grass01.ace"}, {"Grass01.ACE", "grass01.ace"}, {"rock.acex", "rock.acex.ace"},
        {"ace", "ace.ace"},         {".ace", ".ace"},               {"", ""}};
    for (const auto& [typed, name] : cases) EXPECT_EQ(AceFileNameFromTyped(typed), name) << typed;
}

TEST(AceRename, RefusesUnsafeCollidingAndOverlongNames) {
    test_support::TempFolder route{"ace_rename"};
    const auto terrtex = route.path() / "terrtex";
    std::filesystem::create_directories(terrtex / "snow");
    // The colliding file sits in a sub-folder and has a different case, so the folder check below
    // must search recursively and ignore case.
    std::ofstream(terrtex / "snow" / "Winter.ACE") << "x";
    std::ofstream(terrtex / "mine.ace") << "x";
    CTextureList list;
    list.AddTexture("other.ace");
    CTextureRecord& mine = *list.AddTexture("mine.ace");

    EXPECT_EQ(RenameRefusal("fine.ace", mine, list, terrtex), std::nullopt);
    EXPECT_EQ(RenameRefusal("mine.ace", mine, list, terrtex), std::nullopt) << "its own file";
    for (const char* bad : {"../x.ace", "a/b.ace", "a\\b.ace", "a\"b.ace", "a'b.ace", "a\nb.ace", "x..y.ace"})
        EXPECT_EQ(RenameRefusal(bad, mine, list, terrtex),
                  std::optional<std::string_view>(
                      "A texture name may not contain \"/\", \"\\\", \"..\", quotes or control characters."))
            << bad;
    // The list comparison ignores case: "OTHER.ace" collides with "other.ace".
    EXPECT_EQ(RenameRefusal("OTHER.ace", mine, list, terrtex),
              std::optional<std::string_view>("Another texture of this route already has this name."));
    EXPECT_EQ(RenameRefusal("winter.ace", mine, list, terrtex),
              std::optional<std::string_view>("A texture file of this name already exists in the route's terrtex folder."));
    // 252 + 4 = 256 characters is refused and 255, on the next line, passes.
    EXPECT_EQ(RenameRefusal(std::string(252, 'a') + ".ace", mine, list, terrtex),
              std::optional<std::string_view>("The texture name is too long."));
    EXPECT_EQ(RenameRefusal(std::string(251, 'a') + ".ace", mine, list, terrtex), std::nullopt);
}

}  // namespace
}  // namespace tilvane
